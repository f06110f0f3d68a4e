#pragma once
// Qt's own texts in the program's language: the file dialogs' columns and
// places, the edit boxes' context menus and the like come from Qt's
// translations (Debian's qt6-translations-l10n), loaded for the locale of the
// language the program chose (LoadLanguage). English needs none.
//
// User-interface thread, once, after LoadLanguage.

class QCoreApplication;

// Installs Qt's translations for the program's language on the application,
// which keeps them. False when the language is English or Qt has no
// translation for it.
bool InstallQtTranslations(QCoreApplication& application);
