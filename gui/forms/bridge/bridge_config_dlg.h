#pragma once
// CBridgeConfigDlg: the bridge wizard, which turns a device into a station of
// an access point it surveyed. Four steps, one shown at a time: the survey
// (CBridgeSearcgAPDlg), the link's security (CBridgeSecureDlg), the
// device's IP settings (CBridgeIPSetDlg) and the finish (CBridgeFinishDlg).
// Next is enabled on the survey only while an access point is ticked, and
// on the security step only when its access point can be joined; it runs
// the step's checks and reads "Save" on the last step. Back keeps what was
// typed in every step; the security step is prefilled again only when
// another access point was chosen, the IP step only on its first showing.
//
// Save sends the one bridge message (CSenderSlot, SendBridge), which also
// clears the survey's results, and closes the wizard as accepted; the close
// button sends nothing. The wizard does not wait for the device's answer,
// which shows as the device's status in the lists.
//
// Holds a copy of the device's record; the engine and the store outlive
// it. Joins its workers when it goes. User-interface thread only.

#include <array>
#include <string>

#include "forms/bridge/bridge_wizard_services.h"
#include "forms/config_form_dlg.h"
#include "operations/sender_slot.h"
#include "rules/bridge/bridge_settings.h"

class CBridgeSearcgAPDlg;
class CBridgeSecureDlg;
class CBridgeIPSetDlg;
class CBridgeFinishDlg;
class CTButtonPicture;

class CBridgeConfigDlg : public CConfigFormDlg {
  Q_OBJECT
 public:
  enum Step { kSurveyStep, kSecurityStep, kIpStep, kFinishStep, kSteps };
  static constexpr int kWidth = 620;
  static constexpr int kHeight = 430;

  // `device` is the device's record as the store holds it.
  CBridgeConfigDlg(const CApplicationApp& app, BridgeWizardServices services,
                   const ap_info_stu& device, QWidget* parent);
  ~CBridgeConfigDlg() override;

  void OnNext();
  void OnBack();
  int CurrentStep() const { return step_; }
  // Joins the sender, so the bridge message is out when this returns.
  void WaitForSender() { sender_.Wait(); }

  CTButtonPicture* BackButton() const { return back_; }
  CTButtonPicture* NextButton() const { return next_; }
  CBridgeSearcgAPDlg* SurveyStep() const { return survey_; }
  CBridgeSecureDlg* SecurityStep() const { return security_; }
  CBridgeIPSetDlg* IpStep() const { return ip_; }
  CBridgeFinishDlg* FinishStep() const { return finish_; }

 private:
  void ShowStep(int step);
  void UpdateNext();
  void Save();

  BridgeWizardServices services_;
  ap_info_stu device_;
  DeviceTarget target_;
  int step_ = kSurveyStep;
  CBridgeSearcgAPDlg* survey_;
  CBridgeSecureDlg* security_;
  CBridgeIPSetDlg* ip_;
  CBridgeFinishDlg* finish_;
  std::array<QWidget*, kSteps> steps_{};
  CTButtonPicture* back_;
  CTButtonPicture* next_;
  // The access point the security step was prefilled for.
  std::string prefilledFor_;
  bool ipFilled_ = false;
  BridgeSettings settings_;
  // Declared last, so it is joined before the members its worker reaches.
  CSenderSlot sender_;
};
