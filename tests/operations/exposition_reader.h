/*
 * Reads Prometheus text exposition output into samples and fails on the first line a scraper would
 * refuse. ReadExposition walks the text line by line: a `# TYPE` line records a gauge name, other
 * comments and blank lines are skipped, and every other line is taken as one sample (name,
 * optional braced labels, one space, number) whose name must already have been typed. Any
 * deviation drops everything read so far and leaves the offending line in `error`. IsMetricName
 * checks both metric and label names. SampleValue then picks a value out of the parsed list by
 * name and a subset of labels.
 */
#pragma once
// A small reader of the Prometheus text exposition format, strict where a
// scraper is: metric and label names, quoted label values with their three
// escapes, a number after them, and a TYPE line before a metric's samples.

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// One sample line: its name, its labels by name, and the value strtod read.
struct MetricSample {
  std::string name;
  std::map<std::string, std::string> labels;
  double value = 0;
};

// Letters, digits, '_' and ':', not starting with a digit: `up:1` passes, `1up` and the empty name
// fail.
inline bool IsMetricName(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != ':') return false;
  }
  return true;
}

// Every sample of `text`, or nothing (with the line in `error`) when a line
// does not follow the format.
inline std::optional<std::vector<MetricSample>> ReadExposition(const std::string& text,
                                                               std::string& error) {
  std::vector<MetricSample> samples;
  std::set<std::string> typed;
  std::istringstream lines(text);
  // Unless the text is empty, it must end in a line feed; empty text yields no samples.
  if (!text.empty() && text.back() != '\n') {
    error = "no line feed at the end";
    return std::nullopt;
  }
  for (std::string line; std::getline(lines, line);) {
    // `error` holds the current line so each early return reports it; it is cleared only on
    // success.
    error = line;
    if (line.starts_with("# TYPE ")) {
      std::istringstream words(line.substr(7));
      std::string name, type;
      // Only `gauge` is accepted; the set lets the same name be typed twice.
      if (!(words >> name >> type) || !IsMetricName(name) || type != "gauge") return std::nullopt;
      typed.insert(name);
      continue;
    }
    // HELP and any other comment or blank line are skipped.
    if (line.starts_with("#") || line.empty()) continue;
    MetricSample sample;
    std::size_t at = 0;
    while (at < line.size() && line[at] != '{' && line[at] != ' ') ++at;
    sample.name = line.substr(0, at);
    // A sample is refused unless a TYPE line for its name came earlier.
    if (!IsMetricName(sample.name) || !typed.contains(sample.name)) return std::nullopt;
    if (at < line.size() && line[at] == '{') {
      ++at;
      while (at < line.size() && line[at] != '}') {
        // A label name runs up to '=', which must be followed directly by '"'; a repeated label
        // name is refused.
        const std::size_t equals = line.find('=', at);
        if (equals == std::string::npos || equals + 1 >= line.size() || line[equals + 1] != '"')
          return std::nullopt;
        const std::string label = line.substr(at, equals - at);
        if (!IsMetricName(label) || sample.labels.contains(label)) return std::nullopt;
        std::string value;
        at = equals + 2;
        // Only three escapes: `\n`, `\\` and `\"`, so `a\"b` reads as `a"b`; a backslash at the
        // line's end or before any other character fails.
        for (; at < line.size() && line[at] != '"'; ++at) {
          if (line[at] != '\\') {
            value += line[at];
            continue;
          }
          if (++at >= line.size()) return std::nullopt;
          if (line[at] == 'n') {
            value += '\n';
          } else if (line[at] == '\\' || line[at] == '"') {
            value += line[at];
          } else {
            return std::nullopt;
          }
        }
        // A value with no closing quote fails.
        if (at >= line.size()) return std::nullopt;
        sample.labels[label] = value;
        ++at;
        // A comma after a value is skipped before the next label name or the closing brace.
        if (at < line.size() && line[at] == ',') ++at;
      }
      // Fails when no '}' closes the labels, otherwise steps past it.
      if (at >= line.size()) return std::nullopt;
      ++at;
    }
    // Exactly one space, then the rest of the line must be one number strtod takes whole: `x 1 2`
    // fails because of the trailing ` 2`.
    if (at >= line.size() || line[at] != ' ') return std::nullopt;
    const std::string number = line.substr(at + 1);
    char* end = nullptr;
    sample.value = std::strtod(number.c_str(), &end);
    if (number.empty() || *end != '\0') return std::nullopt;
    samples.push_back(std::move(sample));
  }
  error.clear();
  return samples;
}

// The value of the sample of `name` whose labels include `labels`.
inline std::optional<double> SampleValue(const std::vector<MetricSample>& samples,
                                         const std::string& name,
                                         const std::map<std::string, std::string>& labels) {
  // Returns the first sample of `name` carrying every given label with its value; extra labels are
  // allowed, and empty `labels` matches the first sample of that name.
  for (const MetricSample& sample : samples) {
    if (sample.name != name) continue;
    bool matches = true;
    for (const auto& [label, value] : labels) {
      const auto found = sample.labels.find(label);
      matches = matches && found != sample.labels.end() && found->second == value;
    }
    if (matches) return sample.value;
  }
  return std::nullopt;
}
