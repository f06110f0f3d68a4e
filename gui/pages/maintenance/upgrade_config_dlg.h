#pragma once
// CUpgradeConfigDlg (dialog 140): the firmware upgrade of the devices ticked
// on the Upgrade page. The user picks the model to upgrade in the Type box
// (the selected devices' models, in order of first appearance) and a .bin
// file with Scan; Upgrade checks the file, asks for confirmation and runs
// RunUpgrade on the dialog's worker. The run's reports come back to this
// thread: the status label and progress bar follow the two phases ("Upgrade
// file transfer progress", 0 to 120 for each group of ten devices, then
// "Firmware upgrading progress", 0 to 130), and each device being upgraded
// has its stored status shown on the page every second. The dialog closes
// itself at the end of phase two, or at the end of phase one when every
// device failed, after saying how many devices were upgraded and naming
// those that were not. An empty file, a file that cannot be served, or devices
// that cannot be reached, are reported and nothing is sent; a server that does
// not start is reported with its reason and the run goes on, as the devices are
// told all the same.
//
// More than ten devices of the chosen model are upgraded in waves of ten
// (RunWaveUpgrade), stations before their access point: the status label
// names the wave and its phase ("Wave 2 of 3: Upgrade file transfer
// progress"), the bar follows the wave's run, and the end tells how many of
// all the devices were upgraded, naming those of waves that did not start.
//
// Closing the dialog at any time asks the worker to stop and joins it: the
// server is ended and its private folder removed before the dialog is gone.
//
// The engine, the store and the status callback must outlive the dialog.
// User-interface thread only; the worker calls only the engine, the store and
// the file server, and posts its reports to this thread.

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/config_form_dlg.h"
#include "model/device_target.h"
#include "operations/sender_slot.h"
#include "operations/upgrade_operation.h"
#include "operations/wave_upgrade.h"

class CDeviceEngine;
class CFileServer;
class CSqlManagement;
class CTEdit;
class CTStatic;
class QComboBox;
class QProgressBar;

class CUpgradeConfigDlg : public CConfigFormDlg {
  Q_OBJECT
 public:
  static constexpr int kTftpPort = 69;

  // Asks the user for a file; an empty text when none was chosen.
  using FileChooser = std::function<QString(QWidget* parent)>;
  using FileServerMaker = std::function<std::unique_ptr<CFileServer>()>;
  // Shows a device's stored status on the page.
  using StatusShown = std::function<void(const std::string& mac, int status)>;

  // `selected`: the ticked devices, in grid order.
  CUpgradeConfigDlg(const CApplicationApp& app, CDeviceEngine& engine, CSqlManagement& store,
                    std::vector<DeviceTarget> selected, StatusShown statusShown, QWidget* parent);
  ~CUpgradeConfigDlg() override;

  void OnScan();
  void OnUpgrade();
  // Shows a report of the run: the phase's label and progress, and each
  // device being upgraded on the page; at the end of the run, what the end
  // asks for. The run's reports come through it.
  void ShowProgress(const UpgradeProgress& progress);

  // The run of waves: the wave that starts (from 0) out of how many; and
  // the end of the whole run.
  void ShowWave(std::size_t wave, std::size_t waves);
  void ShowWavesEnded(const WaveUpgradeReport& report);
  // The server did not start; `reason` in its own words, when it gave them.
  void ShowServerFailure(const std::string& reason);

  bool IsRunning() const { return running_; }
  // The waves of the run going on or last run; none for a run of one group.
  std::size_t Waves() const { return waves_; }
  std::size_t Wave() const { return wave_; }
  // The phase last reported; kEnded also before the first run.
  UpgradePhase Phase() const { return phase_; }
  QString FirmwarePath() const;

  // Test seams: the file dialog, and the TFTP server the run starts.
  void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  void SetFileServerMaker(FileServerMaker maker) { makeServer_ = std::move(maker); }

  QComboBox* TypeBox() const { return type_; }
  CTEdit* PathEdit() const { return path_; }
  CTButtonPicture* ScanButton() const { return scan_; }
  CTButtonPicture* UpgradeButton() const { return upgrade_; }
  CTStatic* StatusLabel() const { return status_; }
  QProgressBar* Progress() const { return progress_; }

  void done(int result) override;

 private:
  void OnServerChecked(bool running, const std::string& reason);
  void OnRunEnded(const UpgradeProgress& progress);
  void StartWaves(const UpgradeRequest& each);
  QString PhaseText(UpgradePhase phase) const;
  // What a run that could not start says; false for any other end.
  bool WarnRefusal(UpgradeEnd end, const std::string& error);
  void ShowRunning(bool running);
  void Warn(const QString& text);

  CDeviceEngine& engine_;
  CSqlManagement& store_;
  std::vector<DeviceTarget> selected_;
  StatusShown statusShown_;
  FileChooser chooseFile_;
  FileServerMaker makeServer_;
  QComboBox* type_;
  CTEdit* path_;
  CTButtonPicture* scan_;
  CTButtonPicture* upgrade_;
  CTStatic* status_;
  QProgressBar* progress_;
  bool running_ = false;
  bool closing_ = false;
  UpgradePhase phase_ = UpgradePhase::kEnded;
  std::size_t waves_ = 0;
  std::size_t wave_ = 0;
  // Used by the worker while it runs; replaced only between runs.
  std::unique_ptr<CFileServer> server_;
  // Declared last, so the worker is joined before the members above go.
  CSenderSlot worker_;
};
