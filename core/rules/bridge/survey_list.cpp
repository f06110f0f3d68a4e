/*
 * Maps survey columns to scan sort keys and signal strength to an image index.
 */
#include "rules/bridge/survey_list.h"

int SurveySortKey(int column) {
  switch (column) {
    case kSurveyChannel:
      return kScanSortChannel;
    case kSurveyMac:
      return kScanSortMac;
    case kSurveySecurity:
      return kScanSortSecurity;
    case kSurveySignal:
      return kScanSortSignal;
    // Unknown columns sort by SSID.
    default:
      return kScanSortSsid;
  }
}

int SignalImage(int signalDbm) {
  // E.g. -60 dBm gives 3, -75 gives 1.
  if (signalDbm >= -59) return 5;
  if (signalDbm >= -74) return 3;
  return 1;
}
