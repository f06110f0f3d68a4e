/*
 * Lists the host's network adapters in a four-column grid, one row for each adapter under the
 * header row, with a count below the grid and a note when there is none. Fill reads the adapters
 * afresh from the engine and rewrites the grid, count and note. It runs once in the constructor
 * and again on every kRefreshMs tick of timer_, which starts there. A button opens the program's
 * log folder and creates it first when it is missing.
 */
#include "pages/system_tool/system_tool_dlg.h"

#include <QLabel>
#include <QUrl>

#include "controls/grid/grid_ctrl.h"
#include "controls/grid/grid_note.h"
#include "controls/message_box.h"
#include "controls/skin_font.h"
#include "controls/t_button_picture.h"
#include "controls/t_static.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "operations/reach_hints.h"
#include "pages/page_services.h"
#include "protocol/device_engine.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"
#include "util/log_file.h"

// The row's texts are its ID, its description, its MAC and every IP address joined by "--", e.g.
// two addresses give "a--b" and none gives an empty cell. address_count is clamped to
// 0..kHostNicMaxAddresses, so a negative or oversized count never reads outside addresses.
std::vector<QString> AdapterRowTexts(int number, const HostNicsInfo& adapter) {
  QStringList ips;
  const int count = std::clamp(adapter.address_count, 0, kHostNicMaxAddresses);
  for (int i = 0; i < count; ++i)
    ips << QString::fromStdString(TerminatedText(adapter.addresses[i].ip));
  return {QString::number(number), QString::fromStdString(TerminatedText(adapter.description)),
          QString::fromStdString(MacText(adapter.hardware_address)),
          ips.join(QStringLiteral("--"))};
}

CSystemToolDlg::CSystemToolDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CTDialog(parent),
      app_(app),
      services_(services),
      grid_(new CGridCtrl(this)),
      count_(new CTStatic(this)),
      note_(new CGridNote(
          *grid_,
          SkinFont(FontFace(app.style), app.style.StaticFontWeight, app.style.StaticFontHeight),
          ToQColor(app.style.StaticFontTextColor))),
      logFolder_(new CTButtonPicture(this)) {
  setObjectName(QStringLiteral("CSystemToolDlg"));
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app_.style.ChildBkColor));
  TranslateWindow(this);

  grid_->setObjectName(QStringLiteral("1103"));
  grid_->setGeometry(10, 10, 895, 520);
  grid_->SetLineColour(ToQColor(app_.style.LineColor));
  grid_->SetColumnCount(4);
  const struct {
    const char* header;
    int width;
  } columns[] = {{TextKey("ID"), 60},
                 {TextKey("Description"), 400},
                 {TextKey("MAC"), 140},
                 {TextKey("IP"), 400}};
  // Four headers, matching SetColumnCount(4) and the four texts AdapterRowTexts returns.
  for (int column = 0; column < 4; ++column) {
    SetGridHeaderCell(app_.style, *grid_, column, Tr(columns[column].header),
                      columns[column].width);
  }

  auto* line = new QLabel(this);
  line->setObjectName(QStringLiteral("1012"));
  line->setGeometry(10, 540, 895, 2);
  line->setPixmap(QPixmap(app_.SkinFile(app_.skin.line)));
  line->setScaledContents(true);

  count_->setObjectName(QStringLiteral("1017"));
  count_->setGeometry(10, 548, 400, 26);
  count_->SetStaticStyle(FontFace(app_.style), app_.style.StaticFontWeight,
                         app_.style.StaticFontHeight, ToQColor(app_.style.StaticTextNumberColor),
                         ToQColor(app_.style.StaticFontBkColor));

  logFolder_->setObjectName(QStringLiteral("logFolder"));
  logFolder_->setGeometry(825, 545, 80, 28);
  logFolder_->SetImage(app_.SkinFile(app_.skin.searchButton));
  StyleButton(app_.style, *logFolder_, Tr("Log folder"));
  logFolder_->setToolTip(Tr("Open the folder of the program's log, where every failure is kept"));
  connect(logFolder_, &QAbstractButton::clicked, this, &CSystemToolDlg::OpenLogFolder);

  Fill();
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &CSystemToolDlg::Fill);
  timer_.start();
}

// Row 0 is the header, so three adapters give four rows, with adapter n-1 in row n and n as its
// ID. Rows left over from a longer list are dropped by SetRowCount.
void CSystemToolDlg::Fill() {
  const std::vector<HostNicsInfo> adapters = services_.Engine().RefreshAdapters();
  grid_->SetRowCount(1 + static_cast<int>(adapters.size()));
  for (int n = 1; n <= static_cast<int>(adapters.size()); ++n) {
    const std::vector<QString> texts = AdapterRowTexts(n, adapters[n - 1]);
    for (int column = 0; column < 4; ++column)
      SetGridCell(app_.style, *grid_, n, column, texts[column]);
  }
  // Tr returns a QString, so "%d" is replaced by hand rather than formatted.
  count_->setText(
      Tr("Adapter count:%d").replace(QStringLiteral("%d"), QString::number(adapters.size())));
  // With adapters present the note is set to an empty text, which replaces a note from an earlier
  // Fill.
  QStringList note;
  if (adapters.empty()) {
    for (const std::string& line : NoAdapterText()) note << QString::fromStdString(line);
  }
  note_->SetNote(note.join(QLatin1Char('\n')));
}

// On failure the reason is shown and nothing is opened; otherwise the folder goes to the desktop
// as a local-file address through the page services.
void CSystemToolDlg::OpenLogFolder() {
  const std::filesystem::path folder = LogDirectory();
  if (const Status made = MakeLogDirectory(folder); !made) {
    ShowMessage(this, {MessageIcon::kExclamation, QString(),
                       Tr("The log folder cannot be opened: %s")
                           .replace(QStringLiteral("%s"), QString::fromStdString(made.reason())),
                       true});
    return;
  }
  services_.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
}
