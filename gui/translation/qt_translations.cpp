/*
 * Loads Qt's own qtbase translation for the program's chosen language and installs it on the
 * application; English is skipped.
 */
#include "translation/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "i18n/language.h"

namespace {
constexpr uint16_t kEnglishUs = 1033;
}  // namespace

bool InstallQtTranslations(QCoreApplication& application) {
  // Either test is enough: language 1033, or a language named "English", keeps Qt's built-in
  // texts.
  if (LanguageId() == kEnglishUs || LanguageName() == "English") return false;
  const QLocale locale(QString::fromStdString(LocaleNameOf(LanguageId())));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The translator's parent is the application, so it lives as long as the application does. It is
  // deleted at once if nothing loads.
  auto* translator = new QTranslator(&application);
  // qtbase holds the widgets' texts; the locale's own file is tried before
  // its language's.
  if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}
