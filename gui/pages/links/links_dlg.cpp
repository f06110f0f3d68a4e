/*
 * Builds the Device links page as a QTreeWidget whose rows point back into records_, the device
 * list read at each refresh. RefreshPage reads every stored device and lets MatchRecordLinks split
 * them into three groups: access points with their stations, stations whose access point is
 * missing, and the rest. It rebuilds the tree from those indices and uses ItemKey to keep the
 * user's folds, current item and scroll position. The search box only hides and shows rows through
 * ApplyFilter, without reading the store. A double click opens the device's configuration dialog,
 * and a true result schedules one refresh through a single-shot timer.
 */
#include "pages/links/links_dlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>
#include <set>

#include "controls/message_box.h"
#include "controls/t_button_picture.h"
#include "controls/t_edit.h"
#include "controls/t_static.h"
#include "i18n/fill_numbers.h"
#include "i18n/language.h"
#include "model/device_target.h"
#include "model/record_text.h"
#include "operations/link_match.h"
#include "pages/management/device_configuration.h"
#include "pages/page_services.h"
#include "store/device_list_text.h"
#include "store/sql_management.h"
#include "style/application_app.h"
#include "style/style_helpers.h"
#include "translation/window_translation.h"
#include "util/log.h"

namespace {

// Item data: the index of the device in the page's records, -1 for a
// heading; and a heading's key.
constexpr int kRecordRole = Qt::UserRole;
constexpr int kHeadingRole = Qt::UserRole + 1;

// One column's header text key, translated by Tr when the headers are set, and its starting width
// in pixels.
struct ColumnHeader {
  const char* key;
  int width;
};
// Indexed by the Column enum, so the entries must stay in the order kName to kSsid; a change of
// order moves headers and widths away from the cells DeviceItem fills.
constexpr ColumnHeader kColumns[CLinksDlg::kColumnCount] = {
    {TextKey("Location"), 230},      {TextKey("IP"), 115},    {TextKey("MAC"), 135},
    {TextKey("OperationMode"), 110}, {TextKey("Status"), 95}, {TextKey("Channel"), 65},
    {TextKey("SSID"), 120},
};

// A fixed skin image stretched over `at`; the dialog owns the label as its Qt parent.
QLabel* SkinPicture(QWidget* parent, const char* id, const QString& path, const QRect& at) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(QString::fromLatin1(id));
  picture->setGeometry(at);
  picture->setPixmap(QPixmap(path));
  picture->setScaledContents(true);
  return picture;
}

QString Text(PageColumn column, const ap_info_stu& record) {
  return QString::fromStdString(DeviceColumnText(column, record));
}

}  // namespace

// Lays out the search box, tree, count line and fold buttons at fixed pixel positions on a 915 by
// 605 page and wires their signals; the tree stays empty until the first RefreshPage.
CLinksDlg::CLinksDlg(const CApplicationApp& app, CPageServices& services, QWidget* parent)
    : CTDialog(parent),
      app_(app),
      services_(services),
      tree_(new QTreeWidget(this)),
      search_(new CTEdit(this)),
      counts_(new CTStatic(this)),
      expand_(new CTButtonPicture(this)),
      collapse_(new CTButtonPicture(this)) {
  setObjectName(QStringLiteral("CLinksDlg"));
  SetFillBackground(true);
  SetBackgroundColour(ToQColor(app_.style.ChildBkColor));
  resize(915, 605);

  SkinPicture(this, "1010", app_.SkinFile(app_.skin.searchLeft), QRect(655, 12, 12, 30));
  search_->setObjectName(QStringLiteral("linkSearch"));
  search_->setGeometry(667, 12, 212, 30);
  SkinPicture(this, "1011", app_.SkinFile(app_.skin.searchRight), QRect(879, 12, 26, 30));
  // Typing only hides or shows rows already built; the store is read again only at a refresh.
  connect(search_, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });

  tree_->setObjectName(QStringLiteral("linkTree"));
  tree_->setGeometry(10, 52, 895, 470);
  tree_->setColumnCount(kColumnCount);
  tree_->setUniformRowHeights(true);
  tree_->setAlternatingRowColors(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A double click opens the device's settings; it does not fold a branch.
  tree_->setExpandsOnDoubleClick(false);
  QStringList headers;
  for (const ColumnHeader& column : kColumns) headers << Tr(column.key);
  tree_->setHeaderLabels(headers);
  for (int column = 0; column < kColumnCount; ++column) {
    tree_->setColumnWidth(column, kColumns[column].width);
  }
  // The SSID column takes whatever width remains after the fixed widths of the others.
  tree_->header()->setStretchLastSection(true);
  tree_->header()->setFont(GridHeaderFont(app_.style));
  tree_->setFont(GridBodyFont(app_.style));
  const QString text = ToQColor(app_.style.GridTitleTextColor).name();
  const QString title = ToQColor(app_.style.GridTitleBkColor).name();
  const QString headerText = ToQColor(app_.style.GridTextColor).name();
  const QString line = ToQColor(app_.style.LineColor).name();
  // QString::arg with four strings fills %1 to %4 in order; %4, the line colour, draws the tree's
  // frame and the header dividers.
  tree_->setStyleSheet(QStringLiteral("QTreeView { color: %1; border: 1px solid %4; }"
                                      "QTreeView::item { height: 26px; }"
                                      "QHeaderView::section { background: %2; color: %3;"
                                      " border: none; border-right: 1px solid %4;"
                                      " border-bottom: 1px solid %4; padding: 6px 4px; }")
                           .arg(text, title, headerText, line));
  connect(tree_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { OpenConfiguration(item); });

  SkinPicture(this, "1012", app_.SkinFile(app_.skin.line), QRect(10, 530, 895, 2));

  counts_->setObjectName(QStringLiteral("linkCounts"));
  counts_->setGeometry(10, 540, 705, 26);
  counts_->SetStaticStyle(FontFace(app_.style), app_.style.StaticFontWeight,
                          app_.style.StaticFontHeight, ToQColor(app_.style.StaticTextNumberColor),
                          ToQColor(app_.style.StaticFontBkColor));

  // The two fold buttons share the skin's search button image and sit side by side on the count
  // line, 90 pixels wide and 95 apart.
  const auto styleButton = [this](CTButtonPicture* button, const char* id, const char* key, int x) {
    button->setObjectName(QString::fromLatin1(id));
    button->setGeometry(x, 539, 90, 28);
    button->SetImage(app_.SkinFile(app_.skin.searchButton));
    StyleButton(app_.style, *button, Tr(key));
  };
  styleButton(expand_, "linkExpand", TextKey("Expand all"), 720);
  styleButton(collapse_, "linkCollapse", TextKey("Collapse all"), 815);
  // Folding acts on the tree directly; a later refresh keeps these folds because it reads them
  // back from the tree.
  connect(expand_, &QAbstractButton::clicked, tree_, &QTreeView::expandAll);
  connect(collapse_, &QAbstractButton::clicked, tree_, &QTreeView::collapseAll);

  // Single-shot, and start() on a running timer restarts it, so dialogs closed within
  // kDialogRefreshMs of each other lead to one refresh.
  dialogRefresh_.setSingleShot(true);
  dialogRefresh_.setInterval(kDialogRefreshMs);
  connect(&dialogRefresh_, &QTimer::timeout, this, [this] { RefreshPage(); });

  TranslateWindow(this);
  // The count line reads zeros until the first refresh replaces them.
  ShowCounts(0, 0, 0);
}

// The destructor body runs before any member or child widget is destroyed, so waiting here lets
// the sender finish while all of them still exist.
CLinksDlg::~CLinksDlg() { sender_.Wait(); }

// Headings hold -1 and so fall outside the range; an index past the end of records_ also yields
// null.
const ap_info_stu* CLinksDlg::ItemRecord(const QTreeWidgetItem* item) const {
  if (item == nullptr) return nullptr;
  const int index = item->data(kName, kRecordRole).toInt();
  if (index < 0 || index >= static_cast<int>(records_.size())) return nullptr;
  return &records_[index];
}

// Device rows carry no heading data, so their key is their MAC text; headings use "others" or
// "missing " with the MAC and SSID they name, so two missing-AP branches that differ only in SSID
// keep separate folds.
QString CLinksDlg::ItemKey(const QTreeWidgetItem* item) {
  const QString heading = item->data(kName, kHeadingRole).toString();
  return heading.isEmpty() ? item->text(kMac) : heading;
}

// The index stored under kRecordRole points into records_, which must not change until the tree is
// rebuilt; stations under a branch come with wireless false, so their channel and SSID cells stay
// empty.
QTreeWidgetItem* CLinksDlg::DeviceItem(std::size_t index, bool wireless) {
  const ap_info_stu& record = records_[index];
  auto* item = new QTreeWidgetItem();
  item->setText(kName, Text(PageColumn::kName, record));
  item->setText(kIp, Text(PageColumn::kIp, record));
  item->setText(kMac, Text(PageColumn::kMac, record));
  item->setText(kWorkMode, Text(PageColumn::kWorkMode, record));
  item->setText(kStatus, Text(PageColumn::kStatus, record));
  // A station's channel and SSID are its access point's, shown above it.
  if (wireless) {
    item->setText(kChannel, Text(PageColumn::kChannel, record));
    item->setText(kSsid, Text(PageColumn::kSsid, record));
  }
  item->setData(kName, kRecordRole, static_cast<int>(index));
  // A name too long for its column shows in full when the mouse rests on it.
  item->setToolTip(kName, item->text(kName));
  return item;
}

// A branch with no device behind it: the -1 under kRecordRole makes ItemRecord and the filter
// treat it as a heading, and its bold name starts from the tree's current font.
QTreeWidgetItem* CLinksDlg::HeadingItem(const QString& text) {
  auto* item = new QTreeWidgetItem();
  item->setText(kName, text);
  item->setData(kName, kRecordRole, -1);
  QFont font = tree_->font();
  font.setBold(true);
  item->setFont(kName, font);
  return item;
}

void CLinksDlg::RefreshPage() {
  std::vector<ap_info_stu> records;
  // Every stored device in one query, in the Status page's order (by address).
  if (const Status read = services_.Store().QueryDeviceList(1, 1, "", records); !read) {
    // The page refreshes on a timer: each reason is told once.
    if (read.reason() == readFailure_) return;
    // Only a new reason is logged and shown; either way the tree and records_ stay as the last
    // good read left them.
    readFailure_ = read.reason();
    LogWarning(read, "cannot read the device list");
    ShowMessage(this, {MessageIcon::kExclamation, QString(),
                       Tr("The device list cannot be read: %s")
                           .replace(QStringLiteral("%s"), QString::fromStdString(read.reason())),
                       true});
    return;
  }
  // A good read clears the reason, so the same failure is told again if it comes back later.
  readFailure_.clear();

  // What the user folded, chose and scrolled to stays as it was.
  std::set<QString> folded;
  // Only top-level folds are recorded, since stations have no children to fold.
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = tree_->topLevelItem(i);
    if (!top->isExpanded()) folded.insert(ItemKey(top));
  }
  const QString current = tree_->currentItem() ? ItemKey(tree_->currentItem()) : QString();
  // Taken before clear() empties the tree and its scroll range.
  const int scrolled = tree_->verticalScrollBar()->value();

  // From here the indices given to new items refer to this list.
  records_ = std::move(records);
  const LinkMatch match = MatchRecordLinks(records_);
  QList<QTreeWidgetItem*> top;
  // Counts stations under a found access point only; orphans are counted separately from
  // match.orphans.
  std::size_t linked = 0;
  for (const AccessPointLinks& ap : match.accessPoints) {
    QTreeWidgetItem* item = DeviceItem(ap.accessPoint, true);
    for (const std::size_t station : ap.stations) item->addChild(DeviceItem(station, false));
    linked += ap.stations.size();
    top << item;
  }
  // One heading per MAC and SSID pair the orphans name; its MAC and SSID cells carry those values,
  // so the search box can find the branch by them.
  for (const MissingAccessPoint& group : GroupOrphans(match.orphans)) {
    QTreeWidgetItem* item = HeadingItem(Tr("Access point not found"));
    item->setText(kMac, QString::fromStdString(group.bridgeMac));
    item->setText(kSsid, QString::fromStdString(group.bridgeSsid));
    item->setData(
        kName, kHeadingRole,
        QStringLiteral("missing ") + item->text(kMac) + QLatin1Char('\n') + item->text(kSsid));
    for (const std::size_t station : group.stations) item->addChild(DeviceItem(station, false));
    top << item;
  }
  // The Other devices branch is built only when there is a device to put in it.
  if (!match.others.empty()) {
    QTreeWidgetItem* item = HeadingItem(Tr("Other devices"));
    item->setData(kName, kHeadingRole, QStringLiteral("others"));
    for (const std::size_t other : match.others) item->addChild(DeviceItem(other, true));
    top << item;
  }

  // Updates stay off across clear, refill, filter and scroll, so the tree repaints once with the
  // final state.
  tree_->setUpdatesEnabled(false);
  tree_->clear();
  tree_->addTopLevelItems(top);
  QTreeWidgetItem* chosen = nullptr;
  // Each branch unfolds unless its key was folded before, so a branch new to the list appears
  // unfolded.
  for (QTreeWidgetItem* item : top) {
    item->setExpanded(!folded.contains(ItemKey(item)));
    // Expansion is set for every branch; only the search for the previous current item stops, once
    // it is found or when nothing was current.
    if (current.isEmpty() || chosen) continue;
    if (ItemKey(item) == current) chosen = item;
    for (int c = 0; c < item->childCount() && !chosen; ++c) {
      if (ItemKey(item->child(c)) == current) chosen = item->child(c);
    }
  }
  if (chosen) tree_->setCurrentItem(chosen);
  // The filter runs after the folds are restored, so with text in the search box a branch holding
  // a found station opens even if it was folded.
  ApplyFilter();
  // Set last, after the filter has hidden rows, so the value applies to the final layout; the
  // scroll bar clamps it if the tree is now shorter.
  tree_->verticalScrollBar()->setValue(scrolled);
  tree_->setUpdatesEnabled(true);
  // The last count is the number of entries in match.orphans, not the number of branches
  // GroupOrphans made of them.
  ShowCounts(match.accessPoints.size(), linked, match.orphans.size());
}

void CLinksDlg::ApplyFilter() {
  // Trimmed, so text made only of spaces shows every row.
  const QString text = search_->text().trimmed();
  // What the user reads in the row: a heading's own words are no device's.
  const auto found = [&](const QTreeWidgetItem* item) {
    const bool heading = item->data(kName, kRecordRole).toInt() < 0;
    // Case-insensitive substring match; an empty cell never contains non-empty text, so the Other
    // devices heading, with no MAC or SSID, is found only through its devices.
    for (const int column : {kName, kIp, kMac, kSsid}) {
      if (heading && column == kName) continue;
      if (item->text(column).contains(text, Qt::CaseInsensitive)) return true;
    }
    return false;
  };
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tree_->topLevelItem(i);
    // Empty text shows every row, and a found branch shows all its children: text matching a
    // missing-AP heading's MAC shows all its stations, while text matching one station shows that
    // station and its heading only.
    const bool branchFound = text.isEmpty() || found(top);
    bool childFound = false;
    for (int c = 0; c < top->childCount(); ++c) {
      QTreeWidgetItem* child = top->child(c);
      const bool shown = branchFound || found(child);
      child->setHidden(!shown);
      childFound = childFound || shown;
    }
    // A branch is hidden only when neither it nor any of its children is found.
    top->setHidden(!branchFound && !childFound);
    // The branch opens only when a child was found but the branch itself was not, so a branch
    // found by its own cells keeps its fold.
    if (!text.isEmpty() && childFound && !branchFound) top->setExpanded(true);
  }
}

void CLinksDlg::ShowCounts(std::size_t accessPoints, std::size_t linked, std::size_t orphans) {
  // FillNumbers fills the translated text's %d markers in order with the three counts.
  const std::string text = FillNumbers(
      TranslateText("Access points: %d    Linked stations: %d    Stations without their access "
                    "point: %d"),
      {static_cast<long long>(accessPoints), static_cast<long long>(linked),
       static_cast<long long>(orphans)});
  counts_->setText(QString::fromStdString(text));
  counts_->update();
}

void CLinksDlg::OpenConfiguration(QTreeWidgetItem* item) {
  const ap_info_stu* shown = ItemRecord(item);
  if (!shown) return;
  // TargetOf builds the target from the row's record; a true result schedules one refresh
  // kDialogRefreshMs later rather than refreshing at once.
  if (RunDeviceConfiguration(app_, services_, sender_, TargetOf(*shown), this)) {
    dialogRefresh_.start();
  }
}
