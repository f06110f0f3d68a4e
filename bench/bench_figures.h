#pragma once
// What every benchmark reports with: medians of several runs, printed one
// figure a line, and each run timed as wall time and as the process's CPU
// time, which a busy shared machine inflates far less.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// -1 for no values, so that a figure that could not be measured shows.
inline double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline void Print(const char* name, double value, const char* unit) {
  std::printf("%s %.4g %s\n", name, value, unit);
  std::fflush(stdout);
}

inline double CpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs of one piece of work, in milliseconds.
struct Timing {
  std::vector<double> wall;
  std::vector<double> cpu;

  void Measure(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuMilliseconds();
    work();
    cpu.push_back(CpuMilliseconds() - cpuStart);
    wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  void PrintRate(const char* name, int count) const {
    std::printf("%s %.0f\n", name, count / (Median(wall) / 1000.0));
    std::printf("%s_cpu %.0f\n", name, count / (Median(cpu) / 1000.0));
  }
  void PrintMilliseconds(const std::string& name) const {
    std::printf("%s %.3f\n", name.c_str(), Median(wall));
    std::printf("%s_cpu %.3f\n", name.c_str(), Median(cpu));
  }
};
