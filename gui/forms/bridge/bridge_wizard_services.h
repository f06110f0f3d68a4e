#pragma once
// What the bridge wizard reaches outside itself: the engine its bridge
// message goes through, the store it reads the device and the survey's
// results from, and the site survey it runs on a worker thread. The survey
// is RunSiteSurvey over the engine and the store unless the owner gives
// another (the screenshots play one without a network).
//
// The engine and the store outlive the wizard; the survey may be called
// from a worker thread.

#include <functional>
#include <stop_token>

#include "model/device_target.h"
#include "operations/site_survey.h"

class CDeviceEngine;
class CSqlManagement;

using SurveyRunner = std::function<SiteSurveyResult(
    const DeviceTarget& device, const SiteSurveyOptions& options, std::stop_token stop)>;

struct BridgeWizardServices {
  CDeviceEngine& engine;
  CSqlManagement& store;
  SurveyRunner survey;
};
