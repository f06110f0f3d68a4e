#pragma once
// A site survey of one device (the bridge wizard's survey step and devicectl
// survey): the old results are cleared, site_survey is sent once (it is never
// retransmitted), and the run waits until the engine reports the last result
// page or the time limit has passed, then reads the neighbours from the store.
//
// Calls the engine's send and scan flag and the store, and waits on the
// engine's clock; runs on a worker thread.

#include <chrono>
#include <stop_token>
#include <vector>

#include "model/device_target.h"
#include "model/scan_entry.h"
#include "util/status.h"

class CDeviceEngine;
class CSqlManagement;

struct SiteSurveyOptions {
  std::chrono::milliseconds limit{30000};
  // The store's scan sort key and direction for the results.
  int sortKey = 0;
  bool ascending = true;
};

struct SiteSurveyResult {
  bool sent = false;      // the request went out
  bool complete = false;  // the last page arrived within the limit
  std::vector<ScanEntry> entries;
  // Why the store could not clear the last survey's results or read these
  // (entries then empty); success otherwise.
  Status stored;
};

// The results are read even when the scan did not complete or a stop was
// requested: they hold whatever pages arrived. Nothing is read when the
// request could not be sent.
SiteSurveyResult RunSiteSurvey(CDeviceEngine& engine, CSqlManagement& store,
                               const DeviceTarget& device, const SiteSurveyOptions& options,
                               std::stop_token stop = {});
