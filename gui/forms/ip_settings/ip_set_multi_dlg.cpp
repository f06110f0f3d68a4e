/*
 * Builds the multi-device IP form: six labelled address rows placed from fixed constants, filled
 * from the initial IP block except the last address, and a hidden progress bar. OnSave reads every
 * field as text and runs the range check. It parses the texts into bytes, reads the addresses in
 * use, refuses a single device an address already held and asks about a short range. It then hands
 * the six addresses and the in-use set to the sender callback, locks the form and starts the
 * timer. Each Tick advances the shared SearchCountdown and the bar; the last tick stops the timer
 * and accepts, and the finished signal stops the timer.
 */
#include "forms/ip_settings/ip_set_multi_dlg.h"

#include <QProgressBar>

#include "controls/message_box.h"
#include "controls/t_button_picture.h"
#include "controls/t_ip_address_ctrl.h"
#include "controls/t_static.h"
#include "forms/check_message.h"
#include "rules/checks/address_rules.h"
#include "rules/checks/ip_checks.h"
#include "rules/checks/short_range.h"
#include "translation/window_translation.h"

namespace {
constexpr int kWidth = 360;
constexpr int kRowTop = CConfigFormDlg::kTitleHeight + 20;
constexpr int kRowPitch = 34;
constexpr int kRowHeight = 24;
// With the title strip 30 high: rows start at 50, the progress bar at 50 + 6 × 34 = 254, the
// buttons at 284 and the form is 330 high (296 once CloseUpLastRow takes a row away).
constexpr int kProgressTop = kRowTop + 6 * kRowPitch;
constexpr int kButtonTop = kProgressTop + 30;
constexpr int kHeight = kButtonTop + 46;

struct RowSpec {
  int labelId;
  const char* labelKey;
  int fieldId;
};
// Indexed by the Row enum, so the order here must stay kFirst, kLast, kMask, kGateway,
// kPrimaryDns, kSecondaryDns.
constexpr RowSpec kRowSpecs[] = {
    {0, TextKey("IP_Address_Begin"), 1153}, {0, TextKey("IP_Address_End"), 1154},
    {0, TextKey("Sub_Network"), 1042},      {0, TextKey("Gate_Way"), 1043},
    {0, TextKey("Major_Dns"), 1044},        {0, TextKey("Dns"), 1045},
};

QString AddressText(const IpBytes& ip) { return QString::fromStdString(IpText(ip.data())); }
}  // namespace

CIpsetMutilDlg::CIpsetMutilDlg(const CApplicationApp& app, std::size_t deviceCount,
                               const IpBlock& initial, SenderStart startSender,
                               DeviceSearchSteps engine, QWidget* parent, InUseReader readInUse)
    : CConfigFormDlg(app, TextKey("Set IP"), 1020, QSize(kWidth, kHeight), parent),
      deviceCount_(deviceCount),
      startSender_(std::move(startSender)),
      readInUse_(std::move(readInUse)),
      progress_(new QProgressBar(this)),
      save_(AddTextButton(1001, TextKey("Save"), QRect(70, kButtonTop, 90, 28))),
      cancel_(AddTextButton(1027, TextKey("Cancel"), QRect(200, kButtonTop, 90, 28))),
      countdown_(kSeconds, true, kSearches, std::move(engine)) {
  setObjectName(QStringLiteral("CIpsetMutilDlg"));
  for (int row = 0; row < kRows; ++row) {
    // For example the mask row (row 2) sits at 50 + 2 × 34 = 118.
    const int top = kRowTop + row * kRowPitch;
    labels_[row] =
        AddLabel(kRowSpecs[row].labelId, kRowSpecs[row].labelKey, QRect(24, top, 140, kRowHeight));
    fields_[row] = new CTIpAddressCtrl(this);
    fields_[row]->setObjectName(ControlName(kRowSpecs[row].fieldId));
    fields_[row]->setGeometry(170, top, 166, kRowHeight);
  }
  // The last address is not filled, so it starts blank.
  fields_[kFirst]->SetText(AddressText(initial.ip));
  fields_[kMask]->SetText(AddressText(initial.mask));
  fields_[kGateway]->SetText(AddressText(initial.gateway));
  fields_[kPrimaryDns]->SetText(AddressText(initial.dns1));
  fields_[kSecondaryDns]->SetText(AddressText(initial.dns2));

  progress_->setObjectName(ControlName(1136));
  progress_->setGeometry(24, kProgressTop, kWidth - 48, 16);
  progress_->setTextVisible(false);
  progress_->hide();

  connect(save_, &QAbstractButton::clicked, this, &CIpsetMutilDlg::OnSave);
  connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
  timer_.setInterval(SearchCountdown::kTickMs);
  connect(&timer_, &QTimer::timeout, this, &CIpsetMutilDlg::Tick);
  // Closing the form ends the searches still to come; the sender runs on.
  connect(this, &QDialog::finished, &timer_, &QTimer::stop);

  TranslateWindow(this);
  // Runs after TranslateWindow, so the first label's text set there is the last one written to it.
  if (deviceCount_ == 1) CloseUpLastRow();
}

void CIpsetMutilDlg::CloseUpLastRow() {
  labels_[kLast]->hide();
  fields_[kLast]->hide();
  labels_[kFirst]->setText(Tr("IP_Address"));
  // Every direct child lower than the last row's field moves up one pitch: the progress bar from
  // 254 to 220 and the buttons from 284 to 250. The last row's own widgets are at that row's
  // height, not below it, so they stay where they are, hidden.
  for (QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (widget->y() > fields_[kLast]->y()) widget->move(widget->x(), widget->y() - kRowPitch);
  }
  setFixedSize(kWidth, kHeight - kRowPitch);
}

void CIpsetMutilDlg::OnSave() {
  // A second Save while the countdown runs does nothing.
  if (IsSending()) return;
  std::array<std::u16string, kRows> texts;
  for (int row = 0; row < kRows; ++row) texts[row] = fields_[row]->Text().toStdU16String();
  const CheckResult check =
      CheckIpRange({texts[kFirst], texts[kLast], texts[kMask], texts[kGateway], texts[kPrimaryDns],
                    texts[kSecondaryDns]},
                   deviceCount_);
  if (!check.passed) {
    ShowCheckFailure(this, check);
    // Only a failure of the last address moves the focus here.
    if (check.focus == FormField::kLastIp) fields_[kLast]->setFocus();
    return;
  }
  // The check passed, so every text is blank (all zero) or a valid address.
  std::array<IpBytes, kRows> addresses{};
  for (int row = 0; row < kRows; ++row) {
    // A blank text gives no value and becomes all-zero bytes.
    addresses[row] = ParseAddressText(texts[row]).value_or(IpBytes{});
  }
  AddressesInUse inUse = readInUse_ ? readInUse_() : AddressesInUse{};
  // With one device the range is just the first address, and that address must not be one another
  // known device holds.
  if (deviceCount_ < 2) {
    addresses[kLast] = addresses[kFirst];
    if (const CheckResult free = CheckAddressFree(addresses[kFirst], inUse); !free.passed) {
      ShowCheckFailure(this, free);
      return;
    }
  }
  // A short range is found only when it has fewer usable addresses than devices; declining the
  // question returns with nothing sent and the form unchanged.
  if (const auto shortRange =
          FindShortRange(addresses[kFirst], addresses[kLast], deviceCount_, inUse);
      shortRange && !AskQuestion(this, QStringLiteral(APP_PROGRAM_NAME),
                                 QString::fromStdString(ShortRangeQuestion(*shortRange)))) {
    return;
  }
  // Without a sender the countdown still runs and the form still closes as accepted.
  if (startSender_) {
    startSender_({addresses[kFirst], addresses[kLast], addresses[kMask], addresses[kGateway],
                  addresses[kPrimaryDns], addresses[kSecondaryDns], std::move(inUse)});
  }

  // Fields, Save and Cancel stay disabled until the form closes; the title's close button is not
  // among them, so it can still end the form.
  SetLocked(true);
  countdown_.Reset();
  // The bar runs from 0 to the countdown's tick count, so it is full exactly on the last tick.
  progress_->setRange(0, countdown_.TotalTicks());
  progress_->setValue(0);
  progress_->show();
  timer_.start();
}

void CIpsetMutilDlg::SetLocked(bool locked) {
  for (CTIpAddressCtrl* field : fields_) field->setEnabled(!locked);
  save_->setEnabled(!locked);
  cancel_->setEnabled(!locked);
}

void CIpsetMutilDlg::Tick() {
  // Ignores a tick that arrives after the countdown has finished.
  if (countdown_.IsFinished()) return;
  // Advance returns true on the last tick. The bar is set after advancing, so it shows the final
  // tick before the form accepts.
  const bool finished = countdown_.Advance();
  progress_->setValue(countdown_.CurrentTick());
  if (finished) {
    timer_.stop();
    accept();
  }
}
