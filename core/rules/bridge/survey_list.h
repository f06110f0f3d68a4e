#pragma once
// The bridge wizard's list of surveyed access points: its columns, the
// store's scan sort key each column orders by, and the signal picture.
//
// Pure functions; any thread.

// The store's sort keys of scan results (GetScanResults).
inline constexpr int kScanSortMac = 0;
inline constexpr int kScanSortSsid = 1;
inline constexpr int kScanSortChannel = 2;
inline constexpr int kScanSortSecurity = 3;
inline constexpr int kScanSortSignal = 4;

// The grid's columns, in order.
enum SurveyColumn : int {
  kSurveySelect,
  kSurveySsid,
  kSurveyChannel,
  kSurveyMac,
  kSurveySecurity,
  kSurveySignal,
  kSurveyColumnCount,
};

// Channel, MAC, security and signal sort by themselves; every other column
// by SSID.
int SurveySortKey(int column);

// Which of the six signal pictures (0 to 5) shows a signal in dBm: 5 at
// -59 dBm or stronger, 3 from -74 to -60 dBm, 1 at -75 dBm or weaker.
int SignalImage(int signalDbm);
