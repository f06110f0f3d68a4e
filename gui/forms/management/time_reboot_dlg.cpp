/*
 * Builds the reboot schedule tab on the tab_layout grid: a switch row, a time row with hour and
 * minute edits and their labels, and a days row that wraps onto two lines of four slots. The
 * constructor fills the controls from the values RebootScheduleValuesOf derives from the stored
 * schedule and greys them to match the switch. Only after that does it connect the switch and
 * Everyday, so setting the first ticks runs no handler. Values reads the controls back as they
 * stand, and Save checks them before building the save from the kept schedule_.
 */
#include "forms/management/time_reboot_dlg.h"

#include <QCheckBox>
#include <QLineEdit>

#include "controls/greyed_reason.h"
#include "controls/t_static.h"
#include "forms/check_message.h"
#include "forms/config_form_dlg.h"
#include "forms/management/tab_layout.h"
#include "translation/window_translation.h"

using namespace tab_layout;

namespace {
constexpr int kTimeWidth = 40;
constexpr int kTimeLabelWidth = 70;
constexpr int kDayWidth = 115;
constexpr int kDaysPerRow = 4;

enum { kEnableRow, kTimeRow, kDaysRow };

constexpr const char* kDayKeys[kWeekDays] = {
    TextKey("Monday"), TextKey("Tuesday"),  TextKey("Wednesday"), TextKey("Thursday"),
    TextKey("Friday"), TextKey("Saturday"), TextKey("Sunday")};
// Monday gets 1033 and each next day one more, so Sunday is 1039 and Everyday's 1040 follows on.
constexpr int kFirstDayId = 1033;
constexpr int kEverydayId = 1040;
// Everyday takes slot 7, after Sunday's slot 6, which DayRect puts in the fourth column of the
// second days line.
constexpr int kEverydaySlot = kWeekDays;

// Monday to Thursday on the first row of days, Friday to Sunday and Everyday
// on the second.
QRect DayRect(int slot) {
  return {kFieldLeft + (slot % kDaysPerRow) * kDayWidth, RowTop(kDaysRow + slot / kDaysPerRow),
          kDayWidth - 5, kRowHeight};
}
}  // namespace

CTimeRebootDlg::CTimeRebootDlg(const CApplicationApp& app, const RebootSchedule& schedule,
                               QWidget* parent)
    : CChildFormDlg(app, QSize(kWidth, kHeight), parent),
      schedule_(schedule),
      enable_(new QCheckBox(TrKey("Enable"), this)),
      hour_(AddEdit(1009, kTimeLength, Input::kDigits,
                    QRect(kFieldLeft, RowTop(kTimeRow), kTimeWidth, kRowHeight))),
      minute_(AddEdit(1010, kTimeLength, Input::kDigits,
                      QRect(kFieldLeft + kTimeWidth + kTimeLabelWidth + 10, RowTop(kTimeRow),
                            kTimeWidth, kRowHeight))),
      everyday_(new QCheckBox(TrKey("Everyday"), this)) {
  setObjectName(QStringLiteral("CTimeRebootDlg"));
  AddLabel(TextKey("Time_to_restart"), LabelRect(kEnableRow));
  enable_->setObjectName(ControlName(1028));
  enable_->setGeometry(FieldRect(kEnableRow, 200));
  AddLabel(TextKey("Restart_time"), LabelRect(kTimeRow));
  // The Hour label starts 5 px right of the hour edit, at x 230, and ends at 300, just before the
  // minute edit at 305.
  AddLabel(TextKey("Hour"),
           QRect(kFieldLeft + kTimeWidth + 5, RowTop(kTimeRow), kTimeLabelWidth, kRowHeight));
  // Uses the minute edit's right edge, which the initializer list has already placed.
  AddLabel(TextKey("Minutes"),
           QRect(minute_->geometry().right() + 6, RowTop(kTimeRow), kTimeLabelWidth, kRowHeight));
  AddLabel(TextKey("Date"), LabelRect(kDaysRow));
  for (int day = 0; day < kWeekDays; ++day) {
    days_[day] = new QCheckBox(TrKey(kDayKeys[day]), this);
    days_[day]->setObjectName(ControlName(kFirstDayId + day));
    days_[day]->setGeometry(DayRect(day));
  }
  everyday_->setObjectName(ControlName(kEverydayId));
  everyday_->setGeometry(DayRect(kEverydaySlot));
  // Runs after every control exists, so all the language-key texts set above are translated.
  TranslateWindow(this);

  const RebootScheduleValues initial = RebootScheduleValuesOf(schedule);
  enable_->setChecked(initial.enabled);
  hour_->setText(QString::fromStdString(initial.hour));
  minute_->setText(QString::fromStdString(initial.minute));
  for (int day = 0; day < kWeekDays; ++day) days_[day]->setChecked(initial.days[day]);
  everyday_->setChecked(initial.everyday);
  // Called by hand because the connection comes later; this makes the greying match the first
  // state of the switch.
  OnEnableToggled(initial.enabled);
  connect(enable_, &QCheckBox::toggled, this, &CTimeRebootDlg::OnEnableToggled);
  connect(everyday_, &QCheckBox::clicked, this, &CTimeRebootDlg::OnEverydayClicked);
}

// With the switch off, every control is greyed with the same tick-Enable reason. With it on, hour,
// minute and Everyday are enabled, and the days stay greyed only while Everyday is ticked.
void CTimeRebootDlg::OnEnableToggled(bool enabled) {
  const QString tickEnable = Tr("Tick Enable to set the reboot time and days");
  for (QWidget* control : std::initializer_list<QWidget*>{hour_, minute_, everyday_}) {
    SetEnabledWithReason(control, enabled, tickEnable);
  }
  // Everyday keeps the days greyed while it is ticked.
  for (QCheckBox* day : days_) {
    SetEnabledWithReason(day, enabled && !everyday_->isChecked(),
                         enabled ? Tr("Every day is ticked") : tickEnable);
  }
}

// Wired to clicked rather than toggled, so the constructor's setChecked does not run it. Ticking
// ticks and greys all seven days, and unticking clears all seven and enables them again.
void CTimeRebootDlg::OnEverydayClicked(bool checked) {
  for (QCheckBox* day : days_) {
    day->setChecked(checked);
    SetEnabledWithReason(day, !checked, Tr("Every day is ticked"));
  }
}

// Hour and minute stay as typed text, so the check sees exactly what the user entered.
RebootScheduleValues CTimeRebootDlg::Values() const {
  RebootScheduleValues values;
  values.enabled = enable_->isChecked();
  values.hour = hour_->text().toStdString();
  values.minute = minute_->text().toStdString();
  for (int day = 0; day < kWeekDays; ++day) values.days[day] = days_[day]->isChecked();
  values.everyday = everyday_->isChecked();
  return values;
}

// On a failed check `save` is left untouched.
bool CTimeRebootDlg::Save(RebootScheduleSave& save) {
  const RebootScheduleValues values = Values();
  const CheckResult check = CheckRebootSchedule(values);
  if (!check.passed) {
    ShowCheckFailure(this, check);
    return false;
  }
  save = BuildRebootScheduleSave(schedule_, values);
  return true;
}
