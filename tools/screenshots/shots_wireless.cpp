// The Wireless tab on its own, for several kinds of device.

#include <QFrame>

#include "forms/wireless/wireless_set_dlg.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "style/application_app.h"
#include "tests/samples/sample_wireless_device.h"
#include "tools/screenshots/shot_support.h"

namespace {

struct WirelessShot {
  const char* name;
  uint8_t rfType;
  uint16_t apType;
  uint8_t workMode;
  uint8_t networkMode;
  uint8_t bandwidth;
  uint8_t channel;
  uint8_t secureMode;
  uint8_t countryCode = 0;  // CN
  uint8_t wepAuthType = 0;
};

// The tests' sample wireless device, showing the shot's radio and keys as
// long as the fields hold.
ap_info_stu WirelessDevice(const WirelessShot& shot) {
  ap_info_stu device =
      SampleWirelessDevice(shot.rfType, shot.apType, shot.networkMode, shot.bandwidth);
  device.work_mode = shot.workMode;
  device.country_code = shot.countryCode;
  device.channel = shot.channel;
  device.tx_power = 23;
  device.secure_mode = shot.secureMode;
  SetAreaText(device.wpapsk_key_value, device.wpapsk_key_value_len, "pass-phrase-1");
  device.wep_auth_type = shot.wepAuthType;
  SetAreaText(device.wep_key_value0, device.wep_key_value0_len, "0123456789abcdef0123456789");
  device.wep_key_type0 = 1;
  return device;
}

// The tab on its own, in a frame of its size, as the management dialog will
// hold it.
void SaveWirelessTab(const ShotContext& context, const WirelessShot& shot) {
  QFrame frame;
  frame.setFrameShape(QFrame::Box);
  frame.setLineWidth(1);
  frame.setFixedSize(CWirelessSetDlg::kWidth + 2, CWirelessSetDlg::kHeight + 2);
  auto* tab = new CWirelessSetDlg(context.app, WirelessDevice(shot), &frame);
  tab->move(1, 1);
  ShowForShot(frame, QPoint(40, 40));
  Save(context, GrabScreenArea(frame.frameGeometry()),
       QStringLiteral("wireless_%1").arg(QLatin1String(shot.name)));
}
}  // namespace

void TakeWirelessShots(const ShotContext& context) {
  const WirelessShot shots[] = {
      {"ap_2_4ghz", 0, 1, 0, 4, 1, 6, 3},
      {"kt1000_5ghz", 1, 10, 0, 2, 3, 149, 4},
      {"station", 0, 1, 2, 4, 1, 6, 3},
      {"wep", 0, 1, 0, 0, 0, 11, 1},
      {"radius", 1, 6, 0, 1, 5, 36, 5},
      // Values the lists lack: an LM50 in 11ac at 80 MHz on channel 52 in a
      // country the table lacks (EE); one in China, where 52 is not offered;
      // a WEP authentication this program does not know, a security mode
      // it does not know.
      {"unoffered_kept_country", 1, 261, 0, 2, 3, 52, 3, 10},
      {"unoffered_channel", 1, 261, 0, 1, 0, 52, 3},
      {"unoffered_wep", 0, 1, 0, 4, 1, 6, 1, 0, 5},
      {"unoffered_security", 0, 1, 0, 4, 1, 6, 9},
  };
  for (const WirelessShot& shot : shots) SaveWirelessTab(context, shot);
}
