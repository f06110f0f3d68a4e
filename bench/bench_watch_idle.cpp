// The CPU devicectl watch takes while nothing happens: 1,000 devices behind a
// veth pair send a keepalive every second, and watch, at its default search
// interval of 60 s with a metrics file, follows them. Its CPU (every thread,
// the engine's included) is measured over whole search intervals after it
// has found every device. Prints one "name value unit" line per figure.
// Needs root for the namespaces; says so and exits 0 otherwise.
//
//   bench_watch_idle [windows]   (default 3 windows of 60 s)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_figures.h"
#include "sim/testbed.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDevices = 1000;
constexpr auto kSearchInterval = 60s;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// User and system CPU seconds from a stat file of /proc.
double CpuSeconds(const std::string& statFile) {
  const std::string stat = ReadFile(statFile);
  // The fields after the command name, which is in parentheses and may hold
  // blanks: state is field 3, utime 14, stime 15.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  unsigned long utime = 0, stime = 0;
  if (std::sscanf(stat.c_str() + close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                  &utime, &stime) != 2) {
    return -1;
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Of process `pid`, all its threads: the engine's and the watch's.
double ProcessCpuSeconds(pid_t pid) { return CpuSeconds("/proc/" + std::to_string(pid) + "/stat"); }

// Of the main thread of `pid` alone: the watch's own loop (reading the
// device list, finding the events, writing the metrics file).
double MainThreadCpuSeconds(pid_t pid) {
  return CpuSeconds("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
}

pid_t SpawnWatch(const std::filesystem::path& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    dup2(open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    const std::string metrics = (folder / "devices.prom").string();
    const std::string seconds = std::to_string(kSearchInterval.count());
    execl(DEVICECTL_PATH, DEVICECTL_PATH, "watch", "--seconds", seconds.c_str(), "--prometheus",
          metrics.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

int main(int argc, char** argv) {
  if (!RunningAsRoot()) {
    std::printf("bench_watch_idle: needs root for its network namespaces; skipped\n");
    return 0;
  }
  const int windows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  TestNetwork network("bwatch", {"10.77"});
  std::string error;
  if (!network.Up(error) || !network.EnterProgramSide(error)) {
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return 1;
  }
  setenv("HOSTNICS_INCLUDE", network.Include().c_str(), 1);
  const auto folder = std::filesystem::temp_directory_path() / "bench_watch_idle";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

  DevsimProcess devsim;
  if (!devsim.Start(network.DeviceNamespace(),
                    {"--count", std::to_string(kDevices), "--keepalive", "1"}, error)) {
    std::fprintf(stderr, "bench: %s\n", error.c_str());
    return 1;
  }
  const pid_t watch = SpawnWatch(folder);
  const auto start = Clock::now();
  // One "found" line per device.
  while (Lines(ReadFile(folder / "out")) < kDevices && Clock::now() - start < 60s) {
    std::this_thread::sleep_for(100ms);
  }
  const std::size_t found = Lines(ReadFile(folder / "out"));
  Print("watch_devices_found", static_cast<double>(found), "devices");
  if (found < kDevices) std::fprintf(stderr, "bench: not every device was found\n");

  // Each window is one search interval, so it holds one search with its
  // 1,000 fresh reports and one rewrite of the metrics file.
  std::vector<double> percents, loopPercents;
  for (int i = 0; i < windows; ++i) {
    const double cpu = ProcessCpuSeconds(watch);
    const double loopCpu = MainThreadCpuSeconds(watch);
    const auto from = Clock::now();
    std::this_thread::sleep_for(kSearchInterval);
    const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
    const double percent = 100.0 * (ProcessCpuSeconds(watch) - cpu) / seconds;
    Print(("watch_idle_cpu_window_" + std::to_string(i + 1) + "_percent").c_str(), percent,
          "% of one core");
    percents.push_back(percent);
    loopPercents.push_back(100.0 * (MainThreadCpuSeconds(watch) - loopCpu) / seconds);
  }
  Print("watch_idle_cpu_1000_devices_keepalive_1s_percent", Median(percents), "% of one core");
  Print("watch_idle_cpu_of_the_watch_loop_alone_percent", Median(loopPercents), "% of one core");
  Print("watch_idle_cpu_target_percent", 1, "% of one core");
  Print("watch_events_while_idle", static_cast<double>(Lines(ReadFile(folder / "out")) - found),
        "lines");

  kill(watch, SIGTERM);
  int status = -1;
  waitpid(watch, &status, 0);
  Print("watch_exit_status", WIFEXITED(status) ? WEXITSTATUS(status) : -1, "");
  std::filesystem::remove_all(folder);
  return 0;
}
