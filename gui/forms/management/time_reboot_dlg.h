#pragma once
// CTimeRebootDlg: the reboot schedule tab of the management dialog: the
// schedule's switch, the time as hour and minute, the seven days and
// Everyday. The switch enables the time and the days; Everyday ticks every
// day and greys them while it is ticked. What it decides comes from the
// reboot schedule rules.
//
// The tab works on the device's four-byte schedule. Save checks the time and
// hands back the new schedule with its changed flag. Without a parent it is a
// window of its own (tests, screenshots). User-interface thread only.

#include <array>

#include "forms/child_form_dlg.h"
#include "rules/management/reboot_schedule_settings.h"

class QCheckBox;

class CTimeRebootDlg : public CChildFormDlg {
  Q_OBJECT
 public:
  static constexpr int kWidth = 700;
  static constexpr int kHeight = 215;
  static constexpr int kTimeLength = 2;

  CTimeRebootDlg(const CApplicationApp& app, const RebootSchedule& schedule, QWidget* parent);

  // With the switch on, runs the reboot time check; a failure shows its
  // message and returns false. Otherwise `save` holds the schedule and
  // whether it changed.
  bool Save(RebootScheduleSave& save);
  RebootScheduleValues Values() const;

  QCheckBox* EnableBox() const { return enable_; }
  QLineEdit* Hour() const { return hour_; }
  QLineEdit* Minute() const { return minute_; }
  // Monday (0) to Sunday (6).
  QCheckBox* DayBox(int day) const { return days_[day]; }
  QCheckBox* EverydayBox() const { return everyday_; }

 private:
  void OnEnableToggled(bool enabled);
  void OnEverydayClicked(bool checked);

  RebootSchedule schedule_;
  QCheckBox* enable_;
  QLineEdit* hour_;
  QLineEdit* minute_;
  std::array<QCheckBox*, kWeekDays> days_{};
  QCheckBox* everyday_;
};
