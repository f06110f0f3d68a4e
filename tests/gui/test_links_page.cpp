// The Device links page on the page test bed, over a small network: two
// access points with one SSID and their stations, a station of an absent
// access point and a router. The tree's branches and counts, what a refresh
// keeps, the search, and the device management dialog a double click opens.

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <memory>

#include "controls/t_edit.h"
#include "controls/t_ip_address_ctrl.h"
#include "controls/t_static.h"
#include "forms/management/ip_set_dlg.h"
#include "forms/management/management_config_dlg.h"
#include "modal_watcher.h"
#include "model/record_text.h"
#include "page_test_bed.h"
#include "pages/links/links_dlg.h"

namespace {

// The work_mode values of the three kinds of device the tree tells apart here.
constexpr uint8_t kAccessPoint = 1, kStation = 2, kRouter = 7;

// Gives device n the wireless MAC 06:00:00:00:00:n, the address stations name as their access
// point. The searchable device MAC is 02:00:00:00:00:n.
void SetWirelessMac(ap_info_stu& device, int n) {
  const uint8_t mac[6] = {0x06, 0, 0, 0, 0, static_cast<uint8_t>(n)};
  std::memcpy(device.ssid_mac, mac, 6);
}

// A station names the wireless MAC of device accessPoint and the SSID Site-1. An access point's
// own SSID is set by the caller.
ap_info_stu Device(int n, uint8_t workMode, int accessPoint = 0) {
  ap_info_stu device = PageTestBed::MakeDevice(n);
  device.work_mode = workMode;
  SetWirelessMac(device, n);
  if (workMode == kStation) {
    // A station of device 9 names an access point the list lacks.
    const uint8_t named[6] = {0x06, 0, 0, 0, 0, static_cast<uint8_t>(accessPoint)};
    std::memcpy(device.bridge_mac, named, 6);
    SetAreaText(device.bridge_ssid, device.bridge_ssid_len, "Site-1");
  }
  return device;
}

// The names of the shown items: "ap(st,st)" per branch, headings by their
// first words.
QString Shown(const QTreeWidget& tree) {
  // Hidden branches are left out, and so are hidden stations. A branch whose stations are all
  // hidden shows as name(), and an empty tree gives an empty string.
  QStringList branches;
  for (int i = 0; i < tree.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = tree.topLevelItem(i);
    if (top->isHidden()) continue;
    QStringList children;
    for (int c = 0; c < top->childCount(); ++c) {
      if (!top->child(c)->isHidden()) children << top->child(c)->text(CLinksDlg::kName);
    }
    branches << top->text(CLinksDlg::kName) + QLatin1Char('(') + children.join(QLatin1Char(',')) +
                    QLatin1Char(')');
  }
  return branches.join(QLatin1Char(' '));
}

}  // namespace

class TestLinksPage : public QObject {
  Q_OBJECT

  std::unique_ptr<PageTestBed> bed_;
  std::unique_ptr<CLinksDlg> page_;

  // Searches all levels for an exact text and returns the first match, or null when none is found.
  QTreeWidgetItem* ItemNamed(const QString& name) const {
    const auto found = page_->Tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
  }

 private slots:
  // Access points 1 and 4 share Site-1. Stations 2 and 3 name 1, 5 names 4 and 6 names the absent
  // 9, while device 7 is a router.
  void init() {
    bed_ = std::make_unique<PageTestBed>();
    ap_info_stu ap1 = Device(1, kAccessPoint);
    ap_info_stu ap4 = Device(4, kAccessPoint);
    SetAreaText(ap1.ssid, ap1.ssid_len, "Site-1");
    SetAreaText(ap4.ssid, ap4.ssid_len, "Site-1");
    for (const ap_info_stu& device :
         {ap1, Device(2, kStation, 1), Device(3, kStation, 1), ap4, Device(5, kStation, 4),
          Device(6, kStation, 9), Device(7, kRouter)}) {
      bed_->AddDevice(device);
    }
    page_ = bed_->MakePage<CLinksDlg>();
    page_->SetDialogRefreshInterval(10);
    page_->show();
    QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    page_->RefreshPage();
  }

  void cleanup() {
    page_.reset();
    bed_.reset();
  }

  void showsEachAccessPointWithItsStationsThenTheRest() {
    QTreeWidget& tree = *page_->Tree();
    QCOMPARE(Shown(tree), QStringLiteral("mast-1(mast-2,mast-3) mast-4(mast-5) "
                                         "Access point not found(mast-6) Other devices(mast-7)"));
    // The heading for a missing access point shows the MAC and SSID its station named.
    const QTreeWidgetItem* missing = tree.topLevelItem(2);
    QCOMPARE(missing->text(CLinksDlg::kMac), QStringLiteral("06:00:00:00:00:09"));
    QCOMPARE(missing->text(CLinksDlg::kSsid), QStringLiteral("Site-1"));
    QCOMPARE(tree.topLevelItem(0)->text(CLinksDlg::kIp), QStringLiteral("10.77.1.1"));
    QCOMPARE(tree.topLevelItem(0)->text(CLinksDlg::kSsid), QStringLiteral("Site-1"));
    // After the first fill, every branch is open.
    for (int i = 0; i < tree.topLevelItemCount(); ++i) QVERIFY(tree.topLevelItem(i)->isExpanded());
    // Access points 1 and 4, linked stations 2, 3 and 5, and station 6 alone.
    QCOMPARE(page_->CountText()->text(),
             QStringLiteral("Access points: 2    Linked stations: 3    Stations without their "
                            "access point: 1"));

    // A station whose access point answers later moves under it.
    bed_->AddDevice(Device(9, kAccessPoint));
    page_->RefreshPage();
    QCOMPARE(Shown(tree),
             QStringLiteral(
                 "mast-1(mast-2,mast-3) mast-4(mast-5) mast-9(mast-6) Other devices(mast-7)"));
    // Once 9 answers, station 6 counts as linked and the missing heading is gone.
    QCOMPARE(page_->CountText()->text(),
             QStringLiteral("Access points: 3    Linked stations: 4    Stations without their "
                            "access point: 0"));
  }

  // A refresh keeps the folded first branch folded and the open second branch open. The chosen
  // station stays current by name, even if the items are rebuilt.
  void aRefreshKeepsWhatWasFoldedAndChosen() {
    QTreeWidget& tree = *page_->Tree();
    tree.topLevelItem(0)->setExpanded(false);
    tree.setCurrentItem(ItemNamed(QStringLiteral("mast-5")));
    page_->RefreshPage();
    QVERIFY(!tree.topLevelItem(0)->isExpanded());
    QVERIFY(tree.topLevelItem(1)->isExpanded());
    QVERIFY(tree.currentItem());
    QCOMPARE(tree.currentItem()->text(CLinksDlg::kName), QStringLiteral("mast-5"));
  }

  void searchKeepsTheBranchOfWhatItFinds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Whether the branches shown open by themselves: they hold a device found.
    QTest::addColumn<bool>("opened");
    const QString all = QStringLiteral(
        "mast-1(mast-2,mast-3) mast-4(mast-5) Access point not found(mast-6) "
        "Other devices(mast-7)");
    // Matching ignores case. Only the found station of its branch stays shown.
    QTest::newRow("a station keeps its access point") << "MAST-3"
                                                      << "mast-1(mast-3)" << true;
    QTest::newRow("by address") << "10.77.1.5"
                                << "mast-4(mast-5)" << true;
    QTest::newRow("by MAC") << "02:00:00:00:00:06"
                            << "Access point not found(mast-6)" << true;
    // A match on an access point shows all its stations but leaves its branch folded.
    QTest::newRow("an access point keeps its stations") << "02:00:00:00:00:04"
                                                        << "mast-4(mast-5)" << false;
    QTest::newRow("by SSID, both access points and the missing one")
        << "site-1"
        << "mast-1(mast-2,mast-3) mast-4(mast-5) Access point not found(mast-6)" << false;
    // Headings are matched by nothing. With every branch hidden, Shown gives an empty string.
    QTest::newRow("a heading's words find nothing") << "other devices"
                                                    << "" << false;
    QTest::newRow("nothing typed") << "" << all << false;
  }
  void searchKeepsTheBranchOfWhatItFinds() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(bool, opened);
    QTreeWidget& tree = *page_->Tree();
    // Starting folded means any open branch was opened by the search.
    tree.collapseAll();
    page_->SearchEdit()->setText(text);
    QCOMPARE(Shown(tree), shown);
    for (int i = 0; i < tree.topLevelItemCount() && opened; ++i) {
      if (!tree.topLevelItem(i)->isHidden()) QVERIFY(tree.topLevelItem(i)->isExpanded());
    }
    // The search holds across a refresh.
    page_->RefreshPage();
    QCOMPARE(Shown(tree), shown);
  }

  void doubleClickOpensTheDevicesSettings() {
    QString shownIp;
    bool refreshOff = false;
    QTimer poll;
    // The dialog runs modally, so a timer polls for it while it is open. It records the address
    // field and the state of automatic refresh, then closes it.
    connect(&poll, &QTimer::timeout, this, [&] {
      if (auto* dialog = qobject_cast<CManagementConfigDlg*>(QApplication::activeModalWidget())) {
        refreshOff = !bed_->services.automaticRefresh;
        shownIp = dialog->IpTab()->AddressControl(CIPSetDlg::kIp)->Text();
        dialog->reject();
      }
    });
    poll.start(10);
    QTreeWidget& tree = *page_->Tree();
    QTreeWidgetItem* station = ItemNamed(QStringLiteral("mast-5"));
    QVERIFY(station);
    const QPoint at = tree.visualItemRect(station).center();
    // The view opens what the press of a double click pressed, as a user's does.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(shownIp, QStringLiteral("10.77.1.5"));
    QVERIFY(refreshOff);
    // After the dialog closes, automatic refresh is on again and a page refresh is pending.
    QVERIFY(bed_->services.automaticRefresh);
    QVERIFY(page_->IsDialogRefreshPending());
    // The double click opened the dialog; it folded nothing.
    QVERIFY(tree.topLevelItem(1)->isExpanded());
    poll.stop();

    // A heading is no device.
    const ModalWatcher watcher;
    // Neither a heading nor a null item opens a dialog.
    page_->OpenConfiguration(tree.topLevelItem(2));
    page_->OpenConfiguration(nullptr);
    QVERIFY(!watcher.Opened());
  }
};

QTEST_MAIN(TestLinksPage)
#include "test_links_page.moc"
