/*
 * Stacks the four wizard steps at one position and shows one at a time, with Back and Next moving
 * step_ through ShowStep. OnNext runs the current step's checks and collects their results into
 * settings_ before advancing. On the last step, a copy of target, device and settings goes to
 * sender_'s worker, and the dialog closes as accepted. The destructor waits for that worker.
 */
#include "forms/bridge/bridge_config_dlg.h"

#include <vector>

#include "controls/greyed_reason.h"
#include "controls/t_button_picture.h"
#include "forms/bridge/bridge_finish_dlg.h"
#include "forms/bridge/bridge_ip_set_dlg.h"
#include "forms/bridge/bridge_searcg_ap_dlg.h"
#include "forms/bridge/bridge_secure_dlg.h"
#include "model/device_text.h"
#include "operations/bridge_operation.h"
#include "store/sql_management.h"
#include "translation/window_translation.h"
#include "util/log.h"

namespace {
constexpr int kStepTop = CConfigFormDlg::kTitleHeight + 8;
constexpr QSize kStepSize(CBridgeConfigDlg::kWidth - 20, 330);
// Buttons sit 14 pixels below the 330-pixel step area, which starts 8 pixels under the title.
constexpr int kButtonTop = kStepTop + 330 + 14;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;

IpBytes IpOf(const ap_info_stu& device) {
  IpBytes ip{};
  // Copies the device's address bytes into the array the IP step checks against.
  std::copy(std::begin(device.ip), std::end(device.ip), ip.begin());
  return ip;
}
}  // namespace

CBridgeConfigDlg::CBridgeConfigDlg(const CApplicationApp& app, BridgeWizardServices services,
                                   const ap_info_stu& device, QWidget* parent)
    : CConfigFormDlg(app, TextKey("Device bridge"), 1139, QSize(kWidth, kHeight), parent),
      services_(std::move(services)),
      device_(device),
      target_(TargetOf(device)),
      back_(AddTextButton(
          1001, TextKey("Back"),
          QRect(kWidth - 2 * kButtonWidth - 30, kButtonTop, kButtonWidth, kButtonHeight))),
      next_(AddTextButton(
          1074, TextKey("Next"),
          QRect(kWidth - kButtonWidth - 20, kButtonTop, kButtonWidth, kButtonHeight))) {
  setObjectName(QStringLiteral("CBridgeConfigDlg"));
  // A survey supplied in the services is kept; otherwise RunSiteSurvey runs against the engine and
  // store held in services_.
  if (!services_.survey) {
    services_.survey = [&engine = services_.engine, &store = services_.store](
                           const DeviceTarget& target, const SiteSurveyOptions& options,
                           std::stop_token stop) {
      return RunSiteSurvey(engine, store, target, options, stop);
    };
  }
  survey_ = new CBridgeSearcgAPDlg(app, services_, target_, kStepSize, this);
  security_ = new CBridgeSecureDlg(app, device_, kStepSize, this);
  ip_ = new CBridgeIPSetDlg(app, kStepSize, this);
  finish_ = new CBridgeFinishDlg(app, kStepSize, this);
  // Order matches the Step enum, so ShowStep and OnBack can use step numbers as indices.
  steps_ = {survey_, security_, ip_, finish_};
  for (QWidget* step : steps_) step->move(10, kStepTop);

  connect(survey_, &CBridgeSearcgAPDlg::tickChanged, this, &CBridgeConfigDlg::UpdateNext);
  connect(back_, &QAbstractButton::clicked, this, &CBridgeConfigDlg::OnBack);
  connect(next_, &QAbstractButton::clicked, this, &CBridgeConfigDlg::OnNext);
  TranslateWindow(this);
  ShowStep(kSurveyStep);
}

CBridgeConfigDlg::~CBridgeConfigDlg() {
  // The bridge message of a Save goes out even though the wizard closes.
  sender_.Wait();
}

void CBridgeConfigDlg::ShowStep(int step) {
  step_ = step;
  for (int i = 0; i < kSteps; ++i) steps_[i]->setVisible(i == step);
  back_->setVisible(step != kSurveyStep);
  next_->setText(Tr(step == kFinishStep ? "Save" : "Next"));
  UpdateNext();
}

void CBridgeConfigDlg::UpdateNext() {
  bool enabled = true;
  QString reason;
  if (step_ == kSurveyStep) {
    enabled = survey_->TickedAccessPoint().has_value();
    // Only the survey step gives a reason; other steps pass an empty one.
    reason = Tr("Tick an access point in the list first");
  }
  if (step_ == kSecurityStep) enabled = security_->IsJoinable();
  SetEnabledWithReason(next_, enabled, reason);
}

void CBridgeConfigDlg::OnNext() {
  switch (step_) {
    case kSurveyStep: {
      const std::optional<ScanEntry> ticked = survey_->TickedAccessPoint();
      if (!ticked) return;
      const std::string mac = MacText(ticked->mac);
      ScanEntry accessPoint = *ticked;
      // The store's record is used only if it still holds the same MAC.
      if (!services_.store.GetScanResult(mac, accessPoint) || MacText(accessPoint.mac) != mac) {
        // Gone from the store meanwhile: the survey's row still says what it was.
        accessPoint = *ticked;
      }
      // Prefilled only for a different access point, so Back then Next keeps the typed key.
      const bool another = mac != prefilledFor_;
      if (another) {
        security_->Prefill(accessPoint);
        prefilledFor_ = mac;
      }
      std::copy(std::begin(accessPoint.mac), std::end(accessPoint.mac),
                settings_.accessPoint.begin());
      ShowStep(kSecurityStep);
      // Focus is set after ShowStep has made the step visible.
      if (another) security_->FocusKey();
      break;
    }
    case kSecurityStep:
      if (!security_->Next(settings_.link)) return;
      // Filled from the device only once, so edits survive going Back.
      if (!ipFilled_) {
        ip_->Fill(device_);
        ipFilled_ = true;
      }
      ShowStep(kIpStep);
      break;
    case kIpStep: {
      std::vector<std::string> storedIps;
      // A store that cannot be read knows no address in use.
      if (const Status read = services_.store.GetAllIps(storedIps); !read) {
        LogWarning(read, "cannot read the addresses of the stored devices");
        storedIps.clear();
      }
      // A false return keeps the wizard on the IP step; success writes settings_.ip.
      if (!ip_->Next(IpOf(device_), storedIps, settings_.ip)) return;
      ShowStep(kFinishStep);
      break;
    }
    case kFinishStep:
      Save();
      break;
    default:
      break;
  }
}

void CBridgeConfigDlg::OnBack() {
  if (step_ > kSurveyStep) ShowStep(step_ - 1);
}

void CBridgeConfigDlg::Save() {
  // The worker gets copies because the dialog closes right away; the engine and store are reached
  // by reference.
  sender_.Start([&engine = services_.engine, &store = services_.store, target = target_,
                 device = device_, settings = settings_](std::stop_token stop) {
    SendBridge(engine, store, target, device, settings, stop);
  });
  accept();
}
