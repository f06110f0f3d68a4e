/*
 * Translates the texts shown in Qt windows through TranslateText, using the English text as the
 * key. The first time TranslateWindow visits the dialog or any descendant, it marks that widget
 * with a property, so later calls skip it. Labels, buttons, group boxes and non-editable combo
 * boxes get new texts; widgets that hold data are left alone. TranslateMenu walks menus
 * recursively and sets no mark.
 */
#include "translation/window_translation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTextEdit>

#include "i18n/language.h"

namespace {
const char* const kTranslatedProperty = "translatedOnce";

// Marks the widget as handled; false when it already was. A property on the
// object, unlike a list of addresses, cannot match a new widget that reuses
// the address of a destroyed one.
bool FirstVisit(QObject* object) {
  // A widget whose property is already true was translated before. Looking it up again would use
  // its translated text as the key.
  if (object->property(kTranslatedProperty).toBool()) return false;
  object->setProperty(kTranslatedProperty, true);
  return true;
}

bool HoldsData(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractItemView*>(widget) ||
         qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
         qobject_cast<const QPlainTextEdit*>(widget);
}

// The translation, or an empty text when the label must stay.
QString TranslatedLabel(const QString& text) {
  if (text.isEmpty() || text == QLatin1String("...")) return QString();
  return Tr(text);
}

void TranslateCombo(QComboBox* combo) {
  const int selected = combo->currentIndex();
  // Blocks the combo's signals, so neither the changed item texts nor the restored index emit
  // change signals to connected slots.
  const QSignalBlocker quiet(combo);
  for (int i = 0; i < combo->count(); ++i) {
    const QString text = combo->itemText(i);
    if (text.isEmpty()) continue;
    const QString translated = Tr(text);
    if (!translated.isEmpty()) combo->setItemText(i, translated);
  }
  // Restores the index read before, as long as it still exists.
  if (selected >= 0 && selected < combo->count()) combo->setCurrentIndex(selected);
}

void TranslateWidget(QWidget* widget) {
  // The mark is set even on data widgets before they are skipped, so later calls pass over them at
  // once.
  if (!FirstVisit(widget) || HoldsData(widget)) return;
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    if (!combo->isEditable()) TranslateCombo(combo);
    return;
  }
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    const QString translated = TranslatedLabel(label->text());
    if (!translated.isEmpty()) label->setText(translated);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    const QString translated = TranslatedLabel(button->text());
    if (!translated.isEmpty()) button->setText(translated);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    const QString translated = TranslatedLabel(group->title());
    if (!translated.isEmpty()) group->setTitle(translated);
  }
}
}  // namespace

// Both forms go through std::string. The QString form converts with toStdString, which yields
// UTF-8.
QString Tr(const char* english) { return QString::fromStdString(TranslateText(english)); }

QString Tr(const QString& english) {
  return QString::fromStdString(TranslateText(english.toStdString()));
}

void TranslateWindow(QWidget* dialog) {
  if (!dialog || !FirstVisit(dialog)) return;
  const QString title = dialog->windowTitle();
  if (!title.isEmpty()) {
    const QString translated = Tr(title);
    // The title is rewritten only when the translation is non-empty and differs, so a title with
    // no translation keeps its text.
    if (!translated.isEmpty() && translated != title) dialog->setWindowTitle(translated);
  }
  // findChildren is recursive, so widgets nested inside child containers are reached too. Each one
  // passes through TranslateWidget's once-only check.
  for (QWidget* child : dialog->findChildren<QWidget*>()) TranslateWidget(child);
}

// No mark is kept here, so each call looks up every item's current text again. Separators are
// skipped, and submenus are handled by recursion.
void TranslateMenu(QMenu* menu) {
  if (!menu) return;
  for (QAction* item : menu->actions()) {
    if (item->isSeparator()) continue;
    const QString translated = Tr(item->text());
    if (!translated.isEmpty() && translated != item->text()) item->setText(translated);
    if (QMenu* submenu = item->menu()) TranslateMenu(submenu);
  }
}
