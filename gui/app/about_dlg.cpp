/*
 * Builds the About dialog as one vertical, centred column: the skin's icon, the bold program name
 * followed by the version text, a translated purpose line, and an OK button that accepts the
 * dialog.
 */
#include "app/about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "style/application_app.h"
#include "translation/window_translation.h"

CAboutDlg::CAboutDlg(const CApplicationApp& app, QWidget* parent) : CTDialog(parent) {
  setObjectName(QStringLiteral("CAboutDlg"));
  setWindowTitle(TrKey("About Application"));
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app.style.ChildBkColor));
  auto* icon = new QLabel(this);
  icon->setPixmap(QPixmap(app.SkinFile(app.skin.icon)));
  // The name is the compile-time program name and a space, joined to the version text at run time.
  auto* name = new QLabel(QStringLiteral(APP_PROGRAM_NAME " ") + app.versionText, this);
  name->setObjectName(QStringLiteral("name"));
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  auto* purpose = new QLabel(TrKey("Finds and configures outdoor wireless devices."), this);
  auto* ok = new QPushButton(TrKey("OK"), this);
  ok->setObjectName(QStringLiteral("IDOK"));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(icon, 0, Qt::AlignHCenter);
  layout->addWidget(name, 0, Qt::AlignHCenter);
  layout->addWidget(purpose, 0, Qt::AlignHCenter);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Runs last, once every label and the button exist as children of the dialog.
  TranslateWindow(this);
}
