#pragma once
// The devices as a Prometheus text exposition (format 0.0.4), the form a
// node exporter's textfile collector reads. Per device: whether it is up,
// its up time, its status code, and an info metric whose labels carry its
// name, model, address, firmware version and operation mode; then the count
// of devices in each status. A device that was lost is still listed, down,
// with the status "Outline" and without an up time, so that an alert can
// fire on it.
//
// Pure functions; any thread.

#include <string>
#include <string_view>

#include "operations/device_events.h"

// Every metric name starts with this.
inline constexpr std::string_view kMetricPrefix = "wireless_device";

// `text` as a label value between its quotes: invalid UTF-8 repaired, and
// backslash, double quote and line feed escaped as the format requires.
std::string MetricLabelValue(std::string_view text);

// `up`: the devices stored now; `down`: those lost since and not found again.
std::string DeviceMetricsText(const DeviceView& up, const DeviceView& down);
