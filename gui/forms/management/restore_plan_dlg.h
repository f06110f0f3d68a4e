#pragma once
// CRestorePlanDlg: what restoring a saved configuration will change on a
// device, asked before anything is sent. It names the device and the file,
// lists every setting that changes with its value now and after the restore
// (a setting the file does not hold, which changes because the device's own
// value is not one the management dialog offers, is marked), and the saved
// settings the device's operation mode keeps as they are. Restore closes it
// as accepted, Cancel and the close button as rejected; it sends nothing
// itself.
//
// User-interface thread only.

#include <QString>
#include <string>
#include <vector>

#include "forms/config_form_dlg.h"
#include "operations/configuration_changes.h"
#include "operations/configuration_restore.h"

class QTableWidget;

class CRestorePlanDlg : public CConfigFormDlg {
  Q_OBJECT
 public:
  enum Column { kSettingColumn, kNowColumn, kAfterColumn, kColumns };

  // `device` names the target as the lists show it ("mast-1  10.77.1.1
  // 02:00:00:00:00:01"), `mode` its operation mode as the lists show it;
  // `kept` are the saved settings the device keeps.
  CRestorePlanDlg(const CApplicationApp& app, const QString& device, const QString& mode,
                  const QString& file, const std::vector<FieldChange>& changes,
                  const std::vector<KeptSettings>& kept, QWidget* parent);

  QTableWidget* Changes() const { return changes_; }
  CTStatic* Notes() const { return notes_; }
  CTButtonPicture* RestoreButton() const { return restore_; }
  CTButtonPicture* CancelButton() const { return cancel_; }

 private:
  QTableWidget* changes_;
  CTStatic* notes_;
  CTButtonPicture* restore_;
  CTButtonPicture* cancel_;
};

// The setting an ap_info column holds, in the program's language, as the
// management dialog labels it; the column name for one it does not show.
QString SettingLabel(const std::string& field);
// "Channel, Extension channel: the device's Station mode takes them from its
// access point", in the program's language; `mode` as the lists show it.
QString KeptNoteText(const KeptSettings& kept, const QString& mode);
