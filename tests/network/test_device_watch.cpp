// The watch end to end: devsim plays the devices; the watch runs over an
// engine with quick ageing in this process, and devicectl watch as the
// program a monitoring setup starts.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "model/command_payloads.h"
#include "model/device_text.h"
#include "model/record_text.h"
#include "network_fixture.h"
#include "operations/device_metrics.h"
#include "operations/device_watch.h"
#include "protocol/datagram.h"
#include "tests/operations/exposition_reader.h"

namespace {

using namespace std::chrono_literals;

std::string MacOf(const SimDevice& device) { return MacAddressText(device.mac); }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kUp = std::string(kMetricPrefix) + "_up";
const std::string kUpTime = std::string(kMetricPrefix) + "_up_time_seconds";
const std::string kStatus = std::string(kMetricPrefix) + "_status";
const std::string kInfo = std::string(kMetricPrefix) + "_info";

class WatchTest : public NetworkTest {
 protected:
  // The events the watch told of so far, in order.
  std::vector<DeviceEvent> Events() {
    const std::lock_guard lock(mutex_);
    return events_;
  }
  // The first event of `kind` for `mac` with the change of `field` (any
  // event of that kind when `field` is empty).
  std::optional<DeviceEvent> FindEvent(DeviceEventKind kind, const std::string& mac,
                                       const std::string& field = {}) {
    for (const DeviceEvent& event : Events()) {
      if (event.kind != kind || event.mac != mac) continue;
      if (field.empty()) return event;
      for (const WatchedChange& change : event.changes) {
        if (change.field == field) return event;
      }
    }
    return std::nullopt;
  }
  void StartWatch(const std::filesystem::path& metrics) {
    DeviceWatchOptions options;
    options.searchInterval = 1s;
    options.viewInterval = 50ms;
    options.metricsFile = metrics;
    watch_ = std::make_unique<CDeviceWatch>(*engine_, *store_, options,
                                            [this](const DeviceEvent& event) {
                                              const std::lock_guard lock(mutex_);
                                              events_.push_back(event);
                                            });
    thread_ = std::jthread([this](std::stop_token stop) { EXPECT_TRUE(watch_->Run(stop)); });
  }
  // The samples of the metrics file, once it holds what `ready` wants.
  static std::vector<MetricSample> MetricsWhen(
      const std::filesystem::path& file,
      const std::function<bool(const std::vector<MetricSample>&)>& ready) {
    std::vector<MetricSample> samples;
    WaitUntil([&] {
      std::string error;
      const auto read = ReadExposition(ReadFile(file), error);
      EXPECT_TRUE(read) << error;
      if (read) samples = *read;
      return read && ready(samples);
    });
    return samples;
  }

  void TearDown() override {
    thread_ = {};
    NetworkTest::TearDown();
  }

  std::unique_ptr<CDeviceWatch> watch_;
  std::jthread thread_;
  std::mutex mutex_;
  std::vector<DeviceEvent> events_;
};

TEST_F(WatchTest, FoundChangedRestartedAndLostWithTheMetricsFile) {
  PopulationPlan plan;
  plan.count = 3;
  const auto devices = GeneratePopulation(plan);
  StartDevsim({"--count", "3", "--keepalive", "0.05", "--restart-time", "100"});
  // A device silent for 0.75 to 1 s is aged out; a restart is quicker.
  EngineOptions engineOptions;
  engineOptions.ageing_period = 250ms;
  StartEngine(std::move(engineOptions));
  const std::filesystem::path metrics = scratch_ / "devices.prom";
  StartWatch(metrics);

  for (const SimDevice& device : devices) {
    ASSERT_TRUE(WaitUntil([&] {
      return FindEvent(DeviceEventKind::kFound, MacOf(device)).has_value();
    })) << MacOf(device);
  }
  // The file describes each device as the simulator plays it.
  std::vector<MetricSample> samples = MetricsWhen(metrics, [&](const auto& s) {
    return SampleValue(s, kUp, {{"mac", MacOf(devices[2])}}) == 1;
  });
  for (const SimDevice& device : devices) {
    const ap_info_stu& d = device.settings;
    EXPECT_EQ(SampleValue(samples, kUp, {{"mac", MacOf(device)}}), 1);
    EXPECT_EQ(SampleValue(samples, kStatus, {{"mac", MacOf(device)}}), kStatusOnline);
    EXPECT_GE(SampleValue(samples, kUpTime, {{"mac", MacOf(device)}}).value_or(0),
              device.upTimeAtStart);
    EXPECT_EQ(SampleValue(samples, kInfo,
                          {{"mac", MacOf(device)},
                           {"name", AreaText(d.ap_name, d.ap_name_len)},
                           {"model", ModelText(d.ap_type)},
                           {"ip", IpText(d.ip)},
                           {"version", AreaText(d.version, d.version_len)},
                           {"mode", WorkModeText(d.work_mode)}}),
              1)
        << ReadFile(metrics);
  }

  // Renamed: the next search's fresh report carries the new name.
  const SimDevice& renamed = devices[0];
  ASSERT_TRUE(engine_->SendToDevice(IpText(renamed.settings.ip), kMsgSetName,
                                    SetNamePayload("roof \"east\" 屋顶"), MacOf(renamed), true));
  ASSERT_TRUE(WaitUntil(
      [&] { return FindEvent(DeviceEventKind::kChanged, MacOf(renamed), "name").has_value(); }));
  const DeviceEvent change = *FindEvent(DeviceEventKind::kChanged, MacOf(renamed), "name");
  EXPECT_EQ(change.changes.front().field, "name");
  EXPECT_EQ(change.changes.front().before,
            AreaText(renamed.settings.ap_name, renamed.settings.ap_name_len));
  EXPECT_EQ(change.changes.front().after, "roof \"east\" 屋顶");

  // Restarted: back with its up time from 0, and not lost in between.
  const SimDevice& restarted = devices[1];
  ASSERT_TRUE(
      engine_->SendToDevice(IpText(restarted.settings.ip), kMsgReboot, {}, MacOf(restarted), true));
  ASSERT_TRUE(WaitUntil(
      [&] { return FindEvent(DeviceEventKind::kRestarted, MacOf(restarted)).has_value(); }));
  EXPECT_FALSE(FindEvent(DeviceEventKind::kLost, MacOf(restarted)));

  // Silenced: lost within the ageing time, and down in the file.
  const SimDevice& silenced = devices[2];
  ASSERT_EQ(devsim_->Control("silent " + MacOf(silenced)), "ok");
  ASSERT_TRUE(WaitUntil(
      [&] { return FindEvent(DeviceEventKind::kLost, MacOf(silenced)).has_value(); }, 3s));
  samples = MetricsWhen(metrics, [&](const auto& s) {
    return SampleValue(s, kUp, {{"mac", MacOf(silenced)}}) == 0;
  });
  EXPECT_EQ(SampleValue(samples, kStatus, {{"mac", MacOf(silenced)}}), kStatusOutline);
  EXPECT_EQ(SampleValue(samples, kInfo, {{"mac", MacOf(renamed)}, {"name", "roof \"east\" 屋顶"}}),
            1)
      << ReadFile(metrics);
  EXPECT_EQ(SampleValue(samples, kUp, {{"mac", MacOf(restarted)}}), 1);

  // Speaking again, it is found again at the next search, and up.
  ASSERT_EQ(devsim_->Control("speak " + MacOf(silenced)), "ok");
  samples = MetricsWhen(metrics, [&](const auto& s) {
    return SampleValue(s, kUp, {{"mac", MacOf(silenced)}}) == 1;
  });
  EXPECT_EQ(SampleValue(samples, kStatus, {{"mac", MacOf(silenced)}}), kStatusOnline);
}

// devicectl watch as a service runs it: JSON lines, the metrics file, and a
// clean end on SIGTERM that releases every device.
TEST_F(NetworkTest, DevicectlWatchPrintsJsonLinesAndEndsCleanlyOnSigterm) {
  PopulationPlan plan;
  plan.count = 2;
  const auto devices = GeneratePopulation(plan);
  StartDevsim({"--count", "2", "--keepalive", "0.2"});
  const std::filesystem::path out = scratch_ / "out", err = scratch_ / "err";
  const std::filesystem::path metrics = scratch_ / "devices.prom";

  // Standard output to `out`, or to `pipeEnd` when one is given.
  const auto spawn = [&](std::vector<std::string> args, int pipeEnd = -1) {
    args.insert(args.begin(), DEVICECTL_PATH);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("XDG_RUNTIME_DIR", scratch_.c_str(), 1);
      setenv("XDG_CACHE_HOME", (scratch_ / "cache").c_str(), 1);
      dup2(pipeEnd >= 0 ? pipeEnd : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
           STDOUT_FILENO);
      dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  };
  const auto exitStatus = [&](pid_t pid) {
    int status = -1;
    if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10s)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };

  // A metrics file that cannot be written ends it at once, saying why.
  pid_t pid = spawn({"watch", "--prometheus", (scratch_ / "no" / "devices.prom").string()});
  EXPECT_EQ(exitStatus(pid), 1);
  EXPECT_NE(ReadFile(err).find("no/devices.prom\": No such file or directory"), std::string::npos)
      << ReadFile(err);

  pid = spawn({"watch", "--json", "--seconds", "1", "--prometheus", metrics.string()});
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string lines = ReadFile(out);
        return lines.find(MacOf(devices[0])) != std::string::npos &&
               lines.find(MacOf(devices[1])) != std::string::npos;
      },
      15s))
      << ReadFile(out) << ReadFile(err);
  std::istringstream lines(ReadFile(out));
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.starts_with("{\"time\":\"20")) << line;
    EXPECT_NE(line.find("\"event\":\"found\""), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("}")) << line;
  }
  kill(pid, SIGTERM);
  EXPECT_EQ(exitStatus(pid), 0) << ReadFile(err);
  EXPECT_EQ(ReadFile(err), "");
  EXPECT_TRUE(WaitUntil([&] { return devsim_->Stats()["releases"] == 2; }, 3s))
      << devsim_->Control("stats");
  std::string error;
  const auto samples = ReadExposition(ReadFile(metrics), error);
  ASSERT_TRUE(samples) << error;
  EXPECT_EQ(SampleValue(*samples, kUp, {{"mac", MacOf(devices[1])}}), 1) << ReadFile(metrics);
  // Only the file itself is left in the folder: no temporary file.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(scratch_)) {
    files += entry.path().filename().string().find("devices.prom") != std::string::npos;
  }
  EXPECT_EQ(files, 1u);

  // A reader that goes away ends the watch at its next line, the devices
  // released, instead of SIGPIPE killing it.
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  pid = spawn({"watch", "--seconds", "1"}, ends[1]);
  close(ends[1]);
  std::string read;
  ASSERT_TRUE(WaitUntil(
      [&] {
        char buffer[4096];
        const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
        if (got > 0) read.append(buffer, static_cast<std::size_t>(got));
        return read.find(MacOf(devices[1])) != std::string::npos;
      },
      15s))
      << read << ReadFile(err);
  close(ends[0]);
  const long releases = devsim_->Stats()["releases"];
  ASSERT_EQ(devsim_->Control("move " + MacOf(devices[0]) + " 10.77.1.77"), "ok");
  EXPECT_EQ(exitStatus(pid), 1) << ReadFile(err);
  EXPECT_EQ(ReadFile(err), "devicectl: the standard output was closed; watch ended\n");
  EXPECT_TRUE(WaitUntil([&] { return devsim_->Stats()["releases"] == releases + 2; }, 3s))
      << devsim_->Control("stats");
}

}  // namespace
