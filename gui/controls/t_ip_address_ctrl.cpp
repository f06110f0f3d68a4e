/*
 * Builds four one-octet line edits separated by dot labels, all sharing one validator, and routes
 * their key, mouse and context-menu events through this widget's event filter. An edit that fills
 * a field moves focus on, and autoEntered_ remembers that move until the next key or press, so a
 * dot typed next is swallowed. Pastes by shortcut, menu or middle button go through PasteAddress,
 * which fills all four fields only for a whole address. Text() and SetText() convert between the
 * fields and dotted text.
 */
#include "controls/t_ip_address_ctrl.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolTip>
#include <algorithm>
#include <memory>
#include <optional>

#include "translation/window_translation.h"

namespace {
constexpr int kOctetMax = 255;

QString OctetText(const QString& field) {
  // An empty field counts as 0, and leading zeros drop out, so "007" gives "7".
  if (field.isEmpty()) return QStringLiteral("0");
  return QString::number(field.toInt());
}

// The four numbers of "a.b.c.d", each 0 to 255 and at most three digits.
std::optional<std::array<int, 4>> ParseAddress(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  // Any count of parts other than four fails; "1.2.3" gives three.
  if (parts.size() != 4) return std::nullopt;
  std::array<int, 4> octets{};
  for (int i = 0; i < 4; ++i) {
    bool number = false;
    octets[i] = parts[i].toInt(&number);
    // A part must be all digits as well as convert, so a sign fails it; an empty part fails toInt.
    const bool digitsOnly = std::all_of(parts[i].begin(), parts[i].end(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!number || !digitsOnly || parts[i].size() > 3 || octets[i] > kOctetMax) {
      return std::nullopt;
    }
  }
  return octets;
}

// True when no digit appended to `field` keeps it a valid octet.
bool IsFull(const QString& field) { return field.size() >= 3 || field.toInt() * 10 > kOctetMax; }
}  // namespace

CTIpAddressCtrl::CTIpAddressCtrl(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 0, 2, 0);
  layout->setSpacing(0);
  // 0 to 255 with at most three digits; anything else is refused as typed.
  auto* octet = new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("(?:[0-9]{0,2}|[01][0-9]{2}|2[0-4][0-9]|25[0-5])")), this);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      auto* dot = new QLabel(QStringLiteral("."), this);
      dot->setAlignment(Qt::AlignCenter);
      layout->addWidget(dot);
    }
    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("octet%1").arg(i));
    field->setFrame(false);
    field->setAlignment(Qt::AlignCenter);
    field->setMaxLength(3);
    // One validator serves all four fields; a refused keystroke emits inputRejected, which shows
    // the range hint.
    field->setValidator(octet);
    // Each field's events reach eventFilter before the field sees them.
    field->installEventFilter(this);
    // textEdited fires only for user edits, so SetText and the rewrite on editingFinished never
    // move focus.
    connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
    connect(field, &QLineEdit::inputRejected, this, [this, i] { ShowRangeHint(i); });
    // Leaving a field rewrites its number without leading zeros, so "010" becomes "10"; an empty
    // field stays empty.
    connect(field, &QLineEdit::editingFinished, this, [field] {
      if (!field->text().isEmpty()) field->setText(OctetText(field->text()));
    });
    layout->addWidget(field, 1);
    fields_[i] = field;
  }
  setFocusProxy(fields_[0]);
}

QString CTIpAddressCtrl::Text() const {
  bool blank = true;
  for (const QLineEdit* field : fields_) blank = blank && field->text().isEmpty();
  if (blank) return QString();
  QStringList octets;
  for (const QLineEdit* field : fields_) octets << OctetText(field->text());
  return octets.join(QLatin1Char('.'));
}

void CTIpAddressCtrl::SetText(const QString& text) {
  const auto octets = ParseAddress(text);
  for (int i = 0; i < 4; ++i) {
    // Text that does not parse empties every field instead of filling some of them.
    fields_[i]->setText(octets ? QString::number((*octets)[i]) : QString());
  }
}

void CTIpAddressCtrl::Clear() {
  for (QLineEdit* field : fields_) field->clear();
}

int CTIpAddressCtrl::IndexOf(const QObject* watched) const {
  // Gives 4 for an object that is not one of the fields.
  return static_cast<int>(std::find(fields_.begin(), fields_.end(), watched) - fields_.begin());
}

void CTIpAddressCtrl::OnFieldEdited(int index) {
  // The last field never advances. autoEntered_ is set after the move so that the next key in the
  // new field can swallow a dot.
  if (index < 3 && IsFull(fields_[index]->text())) {
    FocusField(index + 1);
    autoEntered_ = index + 1;
  }
}

void CTIpAddressCtrl::FocusField(int index) {
  fields_[index]->setFocus(Qt::OtherFocusReason);
  // Selecting the contents lets typing replace what the next field held.
  fields_[index]->selectAll();
}

bool CTIpAddressCtrl::PasteAddress(const QString& text) {
  // Anything but a whole address changes nothing and returns false, so callers can fall back to
  // the field's own paste.
  if (!ParseAddress(text)) return false;
  SetText(text);
  fields_[3]->setFocus(Qt::OtherFocusReason);
  fields_[3]->end(false);
  autoEntered_ = -1;
  return true;
}

void CTIpAddressCtrl::ShowRangeHint(int index) {
  QLineEdit* field = fields_[index];
  QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())),
                     Tr("Each part of the address is a number from 0 to 255."), field);
}

bool CTIpAddressCtrl::OnKeyPress(int index, const QKeyEvent& key) {
  QLineEdit* field = fields_[index];
  // Read and cleared on every key, so a dot is swallowed only as the very next key after an
  // automatic move.
  const bool movedHere = autoEntered_ == index;
  autoEntered_ = -1;
  if (key.matches(QKeySequence::Paste)) {
    // A false return lets the field run its own paste.
    return PasteAddress(QGuiApplication::clipboard()->text());
  }
  // With a selection, neither flag holds, so the keys act inside the field.
  const bool atStart = field->cursorPosition() == 0 && !field->hasSelectedText();
  const bool atEnd = field->cursorPosition() == field->text().size() && !field->hasSelectedText();
  switch (key.key()) {
    case Qt::Key_Period:
    case Qt::Key_Space:
      // Typing "192." moves after "192" once, not twice. A dot in the last field or in an empty
      // field is eaten without moving.
      if (!movedHere && index < 3 && !field->text().isEmpty()) FocusField(index + 1);
      return true;  // a dot is never part of a field
    case Qt::Key_Backspace:
    case Qt::Key_Left:
      // Backspace at a field's start only moves to the previous field's end; it deletes nothing
      // there.
      if (!atStart || index == 0) return false;
      fields_[index - 1]->setFocus(Qt::OtherFocusReason);
      fields_[index - 1]->end(false);
      return true;
    case Qt::Key_Right:
      if (!atEnd || index == 3) return false;
      fields_[index + 1]->setFocus(Qt::OtherFocusReason);
      fields_[index + 1]->home(false);
      return true;
    default:
      return false;
  }
}

void CTIpAddressCtrl::ShowContextMenu(int index, const QPoint& globalPos) {
  QLineEdit* field = fields_[index];
  std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
  // Paste takes a whole address into all four fields. The standard menu's
  // entry is known by its text, "&Paste" as the line edit translates it.
  const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
  for (QAction* action : menu->actions()) {
    // Only the text before a tab is compared, since the entry may carry its shortcut after one.
    if (action->text().section(QLatin1Char('\t'), 0, 0) != pasteText) continue;
    // Drops the standard paste so the whole-address paste runs first, with the field's paste as
    // fallback.
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, field, [this, field] {
      if (!PasteAddress(QGuiApplication::clipboard()->text())) field->paste();
    });
  }
  menu->exec(globalPos);
}

bool CTIpAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
  const int index = IndexOf(watched);
  // Events of objects other than the four fields go to QFrame's filtering.
  if (index >= 4) return QFrame::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::KeyPress:
      return OnKeyPress(index, *static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
      // After a click, a later dot is no longer the one meant for the automatic move.
      autoEntered_ = -1;
      return false;
    case QEvent::MouseButtonRelease: {
      // The X11 selection is pasted with the middle button.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The release is consumed only when it is a middle click and the selection holds a whole
      // address.
      return mouse->button() == Qt::MiddleButton &&
             PasteAddress(QGuiApplication::clipboard()->text(QClipboard::Selection));
    }
    case QEvent::ContextMenu:
      ShowContextMenu(index, static_cast<QContextMenuEvent*>(event)->globalPos());
      // Returning true stops the field from opening its own menu as well.
      return true;
    default:
      return false;
  }
}

void CTIpAddressCtrl::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // A disabled control looks disabled as a whole, dots included.
  if (event->type() == QEvent::EnabledChange) {
    setBackgroundRole(isEnabled() ? QPalette::Base : QPalette::Window);
  }
}
