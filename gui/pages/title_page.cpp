/*
 * Builds a placeholder page: the skin's child background with one bold title label, which
 * TranslateWindow then turns from its English text into the program's language.
 */
#include "pages/title_page.h"

#include "controls/t_static.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

CTitlePage::CTitlePage(const CApplicationApp& app, const QString& englishTitle, QWidget* parent)
    : CTDialog(parent) {
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app.style.ChildBkColor));
  auto* title = new CTStatic(englishTitle, this);
  title->setObjectName(QStringLiteral("title"));
  title->SetStaticStyle(FontFace(app.style), 700, 20, ToQColor(app.style.StaticFontTextColor),
                        ToQColor(app.style.StaticFontBkColor));
  title->setGeometry(20, 16, 600, 32);
  TranslateWindow(this);
}
