// The Status page's command forms on their own: the multi-device IP form (its layouts, a failing
// check that keeps the form as it was, the hand-over to the sender and the progress with its
// searches) and the two switch forms.

#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "controls/t_button_picture.h"
#include "controls/t_ip_address_ctrl.h"
#include "controls/t_static.h"
#include "forms/ip_settings/ip_set_multi_dlg.h"
#include "forms/switches/switch_set_multi_dlg.h"
#include "message_log.h"
#include "style/application_app.h"
#include "translation/window_translation.h"

namespace {
// Parses dotted text into IpBytes, so the tests compare the addresses the form hands over as bytes
// rather than as text.
IpBytes Ip(const char* text) { return ParseIpText(text); }

IpBlock FirstDeviceBlock() {
  IpBlock block;
  block.ip_mode = 1;
  block.ip = Ip("192.168.1.20");
  block.mask = Ip("255.255.0.0");
  block.gateway = Ip("192.168.0.1");
  block.dns1 = Ip("8.8.8.8");
  block.dns2 = Ip("0.0.0.0");
  return block;
}
}  // namespace

class TestForms : public QObject {
  Q_OBJECT

  CApplicationApp app_;
  // Each IpRangeSettings the form passes to its sender callback on Save, in order.
  std::vector<IpRangeSettings> handedOver_;
  // The countdown tick at which the form ran its releaseAnnounced step, and below, each tick at
  // which it ran searchDevices.
  QList<int> releasedAt_;
  QList<int> searchedAt_;
  // Lets the step lambdas, which are built before the form exists, read the countdown of the form
  // they belong to.
  CIpsetMutilDlg* current_ = nullptr;

  // Clears the records first, so each test sees only what its latest form did. Because current_ is
  // moved to the newest form, when two forms live at once the step lambdas read the countdown of
  // the one made last.
  std::unique_ptr<CIpsetMutilDlg> IpForm(std::size_t devices) {
    handedOver_.clear();
    releasedAt_.clear();
    searchedAt_.clear();
    auto form = std::make_unique<CIpsetMutilDlg>(
        app_, devices, FirstDeviceBlock(),
        [this](const IpRangeSettings& settings) { handedOver_.push_back(settings); },
        DeviceSearchSteps{
            .releaseAnnounced = [this] { releasedAt_ << current_->Countdown().CurrentTick(); },
            .searchDevices = [this] { searchedAt_ << current_->Countdown().CurrentTick(); }},
        nullptr);
    // Must be set before any tick runs, since both step lambdas dereference it.
    current_ = form.get();
    return form;
  }

 private slots:
  void ipFormStartsFromTheFirstDevice() {
    auto form = IpForm(3);
    QCOMPARE(form->FirstAddress()->Text(), QStringLiteral("192.168.1.20"));
    QCOMPARE(form->LastAddress()->Text(), QString());
    QCOMPARE(form->Mask()->Text(), QStringLiteral("255.255.0.0"));
    QCOMPARE(form->Gateway()->Text(), QStringLiteral("192.168.0.1"));
    QCOMPARE(form->PrimaryDns()->Text(), QStringLiteral("8.8.8.8"));
    QCOMPARE(form->SecondaryDns()->Text(), QStringLiteral("0.0.0.0"));
    QCOMPARE(form->FirstLabel()->text(), Tr("IP_Address_Begin"));
    QVERIFY(!form->LastLabel()->isHidden());
    QVERIFY(!form->LastAddress()->isHidden());
    QVERIFY(form->Progress()->isHidden());
    QCOMPARE(form->Title()->text(), Tr("Set IP"));
  }

  // The two-device form is made first, so its layout serves as the measure for the one-device
  // form.
  void ipFormForOneDeviceAsksOnlyForTheAddress() {
    auto many = IpForm(2);
    auto one = IpForm(1);
    QVERIFY(one->LastLabel()->isHidden());
    QVERIFY(one->LastAddress()->isHidden());
    QCOMPARE(one->FirstLabel()->text(), Tr("IP_Address"));
    // The freed row is closed up: the mask follows the address directly.
    QCOMPARE(one->Mask()->y() - one->FirstAddress()->y(),
             many->LastAddress()->y() - many->FirstAddress()->y());
    // The Save button rises by exactly the amount the mask rose, so everything below the hidden
    // row moves up as one block.
    QCOMPARE(one->SaveButton()->y(),
             many->SaveButton()->y() - (many->Mask()->y() - one->Mask()->y()));
    QVERIFY(one->height() < many->height());

    // The blank last address is not looked at.
    one->OnSave();
    // With one device the range is a single address: first and last both equal the first field,
    // although the last field was left blank.
    QCOMPARE(handedOver_.size(), std::size_t(1));
    QCOMPARE(handedOver_[0].first, Ip("192.168.1.20"));
    QCOMPARE(handedOver_[0].last, Ip("192.168.1.20"));
  }

  void failingCheckKeepsTheFormAsItWas_data() {
    QTest::addColumn<int>("devices");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("message");
    QTest::newRow("first ends in 255") << 3 << "192.168.1.255"
                                       << "192.168.2.9"
                                       << "192.168.0.1"
                                       << "The ip address is invalid!";
    QTest::newRow("last blank") << 3 << "192.168.1.20"
                                << ""
                                << "192.168.0.1"
                                << "The last ip address is invalid!";
    QTest::newRow("last below first")
        << 2 << "192.168.1.20"
        << "192.168.1.19"
        << "192.168.0.1"
        << "The last ip address must be higher than the first ip address!";
    QTest::newRow("last is the gateway")
        << 2 << "192.168.1.20"
        << "192.168.3.1"
        << "192.168.3.1"
        << "The last ip address and gateway address cannot be the same!";
    QTest::newRow("range leaves the gateway's subnet")
        << 2 << "192.168.1.20"
        << "192.169.1.1"
        << "192.168.0.1"
        << "The last ip address and gateway address are not in the same subnet!";
  }
  // After a failed check, a message appears with no icon and the program's name as caption.
  // Nothing is handed over, and the dialog neither closes nor starts sending. Every field stays
  // enabled and keeps the text typed into it.
  void failingCheckKeepsTheFormAsItWas() {
    QFETCH(int, devices);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, gateway);
    QFETCH(QString, message);
    auto form = IpForm(devices);
    form->show();
    // Catches any end of the dialog, accepted or rejected, so a count of 0 proves it stayed open.
    QSignalSpy finished(form.get(), &QDialog::finished);
    form->FirstAddress()->SetText(first);
    form->LastAddress()->SetText(last);
    form->Gateway()->SetText(gateway);
    const MessageLog shown;
    QTest::mouseClick(form->SaveButton(), Qt::LeftButton);
    QCOMPARE(shown.Texts(), QStringList{message});
    QVERIFY(shown.Messages()[0].icon == MessageIcon::kNone);
    QCOMPARE(shown.Messages()[0].caption, QStringLiteral(APP_PROGRAM_NAME));
    QVERIFY(handedOver_.empty());
    QVERIFY(form->isVisible());
    QCOMPARE(finished.size(), 0);
    QVERIFY(!form->IsSending());
    QVERIFY(form->Progress()->isHidden());
    QVERIFY(form->FirstAddress()->isEnabled());
    QVERIFY(form->SaveButton()->isEnabled());
    QCOMPARE(form->FirstAddress()->Text(), first);
    QCOMPARE(form->LastAddress()->Text(), last);
    QCOMPARE(form->Gateway()->Text(), gateway);
  }

  // One save hands the settings over, then the form counts down to 30 with progress. The announced
  // devices are released at tick 18, and searches run at 18, 24 and 30 before the form accepts.
  void saveHandsOverAndSearchesAtTicks18To30() {
    auto form = IpForm(3);
    form->show();
    QSignalSpy accepted(form.get(), &QDialog::accepted);
    form->FirstAddress()->SetText(QStringLiteral("192.168.1.254"));
    form->LastAddress()->SetText(QStringLiteral("192.168.2.2"));
    form->SecondaryDns()->Clear();
    // An hour-long interval keeps the timer from firing during the test, so every tick comes from
    // form->Tick().
    form->SetTickInterval(3600 * 1000);  // the test steps the ticks itself
    QTest::mouseClick(form->SaveButton(), Qt::LeftButton);

    QCOMPARE(handedOver_.size(), std::size_t(1));
    const IpRangeSettings& settings = handedOver_[0];
    QCOMPARE(settings.first, Ip("192.168.1.254"));
    QCOMPARE(settings.last, Ip("192.168.2.2"));
    QCOMPARE(settings.mask, Ip("255.255.0.0"));
    QCOMPARE(settings.gateway, Ip("192.168.0.1"));
    QCOMPARE(settings.primaryDns, Ip("8.8.8.8"));
    QCOMPARE(settings.secondaryDns, Ip("0.0.0.0"));

    QVERIFY(form->IsSending());
    for (CTIpAddressCtrl* field : {form->FirstAddress(), form->LastAddress(), form->Mask(),
                                   form->Gateway(), form->PrimaryDns(), form->SecondaryDns()}) {
      QVERIFY(!field->isEnabled());
    }
    QVERIFY(!form->SaveButton()->isEnabled());
    QVERIFY(!form->CancelButton()->isEnabled());
    // Close stays usable while Cancel does not, so Close is the way out during the countdown.
    QVERIFY(form->CloseButton()->isEnabled());
    QVERIFY(form->Progress()->isVisible());
    QCOMPARE(form->Progress()->minimum(), 0);
    QCOMPARE(form->Progress()->maximum(), 30);
    QCOMPARE(form->Progress()->value(), 0);

    // A second Save while sending hands over nothing.
    form->OnSave();
    QCOMPARE(handedOver_.size(), std::size_t(1));

    // The bound of 100 stops the loop if the form never accepts. After every step the bar must
    // show the countdown's current tick.
    int steps = 0;
    while (accepted.isEmpty() && steps < 100) {
      form->Tick();
      ++steps;
      QCOMPARE(form->Progress()->value(), form->Countdown().CurrentTick());
    }
    // Twenty-nine manual ticks bring the bar from 0 to its maximum of 30 and accept the form.
    QCOMPARE(steps, 29);
    QCOMPARE(releasedAt_, QList<int>{18});
    // One release, then a search every six ticks from tick 18.
    QCOMPARE(searchedAt_, (QList<int>{18, 24, 30}));
    QCOMPARE(form->Progress()->value(), 30);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(!form->IsSending());
  }

  // No tick runs before Close, so no search step was reached. The form ends rejected and no longer
  // sending.
  void closingDuringTheProgressEndsTheSearches() {
    auto form = IpForm(2);
    form->show();
    form->LastAddress()->SetText(QStringLiteral("192.168.1.30"));
    form->SetTickInterval(3600 * 1000);
    form->OnSave();
    QVERIFY(form->IsSending());
    QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(!form->IsSending());
    QVERIFY(searchedAt_.isEmpty());
  }

  // Each switch form is tried starting from both values.
  void switchForms_data() {
    QTest::addColumn<bool>("bridge");
    QTest::addColumn<int>("value");
    QTest::newRow("Set Bridge, on") << true << 1;
    QTest::newRow("Set Bridge, off") << true << 0;
    QTest::newRow("RV-SYNC, on") << false << 1;
    QTest::newRow("RV-SYNC, off") << false << 0;
  }
  // The form opens with the radio button of its value checked. A click on the other button flips
  // Value between 0 and 1, and Save accepts with the flipped value.
  void switchForms() {
    QFETCH(bool, bridge);
    QFETCH(int, value);
    auto make = [&]() -> std::unique_ptr<CSwitchSetMultiDlg> {
      if (bridge)
        return std::make_unique<CBridgeSetMultiDlg>(app_, static_cast<uint8_t>(value), nullptr);
      return std::make_unique<CRvsyncenSetMultiDlg>(app_, static_cast<uint8_t>(value), nullptr);
    };
    auto form = make();
    QCOMPARE(form->Title()->text(), Tr(bridge ? "Set Bridge" : "RV-SYNC"));
    QCOMPARE(form->EnableButton()->isChecked(), value == 1);
    QCOMPARE(form->DisableButton()->isChecked(), value == 0);
    QCOMPARE(form->Value(), static_cast<uint8_t>(value));
    form->show();
    QTest::mouseClick(value == 1 ? form->DisableButton() : form->EnableButton(), Qt::LeftButton);
    QCOMPARE(form->Value(), uint8_t(1 - value));
    QTest::mouseClick(form->SaveButton(), Qt::LeftButton);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(form->Value(), uint8_t(1 - value));

    // A fresh form ends rejected whether Cancel or Close is clicked.
    for (const bool viaClose : {false, true}) {
      auto other = make();
      other->show();
      QTest::mouseClick(viaClose ? other->CloseButton() : other->CancelButton(), Qt::LeftButton);
      QCOMPARE(other->result(), int(QDialog::Rejected));
    }
  }
};

QTEST_MAIN(TestForms)
#include "test_forms.moc"
