/*
 * Tests PlanWaves on small networks written as words. Population turns each word into a LinkDevice
 * with a work mode and wireless addresses, MatchLinks pairs each station with the access point it
 * names, and Plan prints the resulting waves as text so each case can be compared with one string.
 * The first test checks fixed cases of order and splitting. The second builds fifty random
 * networks and checks rules every plan must keep: no wave is empty or larger than kWaveSize, each
 * device in the run is planned exactly once, no other device follows the first access point, and a
 * station comes before its access point when that AP is planned.
 */
#include "operations/wave_plan.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <sstream>

namespace {

// A population from words: "A3" access point 3, "S3" a station of access
// point 3, "O" a station of an access point that is not known, "X" another
// device. Stations of one AP are told apart by a letter: "S3a", "S3b".
std::vector<LinkDevice> Population(const std::vector<std::string>& words) {
  std::vector<LinkDevice> devices;
  for (const std::string& word : words) {
    // The digits after the first letter: "S3a" gives "3" and "A10" gives "10". A one-letter word
    // such as "X" gives an empty string, which only the unused address of O and X words depends
    // on.
    const std::string ap = word.substr(1, word.find_first_not_of("0123456789", 1) - 1);
    // Pads one digit so "3" and "10" become "06:00:00:00:00:03" and "06:00:00:00:00:10", making an
    // AP's own address match the one its stations carry.
    const std::string wireless = "06:00:00:00:00:" + std::string(ap.size() < 2 ? "0" : "") + ap;
    switch (word[0]) {
      case 'A':
        // An access point (mode 1) puts its address in the third field, while a station (mode 2)
        // puts its AP's address in the fourth.
        devices.push_back({word, 1, wireless, "", ""});
        break;
      case 'S':
        devices.push_back({word, 2, "", wireless, ""});
        break;
      case 'O':
        // No A word makes an address starting "0a:", so this station matches no access point.
        devices.push_back({word, 2, "", "0a:00:00:00:00:01", ""});
        break;
      default:
        devices.push_back({word, 7, "", "", ""});
    }
  }
  return devices;
}

// The waves as text, "S1a S1b | A1".
std::string Plan(const std::vector<std::string>& words, const std::vector<std::size_t>& run) {
  const auto devices = Population(words);
  const auto waves = PlanWaves(MatchLinks(devices), run);
  std::string text;
  for (const auto& wave : waves) {
    if (!text.empty()) text += " | ";
    // Waves hold indices into devices, and mac holds the word itself, so the names print as
    // written.
    for (std::size_t i = 0; i < wave.size(); ++i) text += (i ? " " : "") + devices[wave[i]].mac;
  }
  return text;
}

std::vector<std::size_t> All(std::size_t count) {
  std::vector<std::size_t> run(count);
  std::iota(run.begin(), run.end(), 0);
  return run;
}

// The stations "S<ap>_0" to "S<ap>_<count - 1>".
std::vector<std::string> Stations(int ap, int count) {
  std::vector<std::string> words(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    words[static_cast<std::size_t>(i)] = "S" + std::to_string(ap) + "_" + std::to_string(i);
  }
  return words;
}

TEST(WavePlan, StationsBeforeTheirAccessPointAndAccessPointsLast) {
  struct Case {
    const char* what;
    std::vector<std::string> devices;
    std::vector<std::size_t> run;  // empty: every device
    std::string expected;
  };
  // Two APs, twelve stations and three others make seventeen devices, which the expected plan
  // splits as ten, six and one.
  std::vector<std::string> twelveStations = {"A1", "A2"};
  for (const int ap : {1, 2}) {
    const auto stations = Stations(ap, 6);
    twelveStations.insert(twelveStations.end(), stations.begin(), stations.end());
  }
  twelveStations.insert(twelveStations.end(), {"X1", "X2", "X3"});
  std::vector<std::string> apsOnly;
  for (int a = 10; a < 35; ++a) apsOnly.push_back("A" + std::to_string(a));

  const std::vector<Case> cases = {
      {"under ten: the AP waits for a wave of its own",
       {"A1", "S1a", "X", "O", "S1b"},
       {},
       "S1a S1b O X | A1"},
      {"an AP whose stations are not in its wave may join it",
       {"A1", "A2", "S2"},
       {},
       "S2 A1 | A2"},
      {"a station whose AP is not in the run is an ordinary station",
       {"A1", "S1", "X"},
       {1, 2},
       "S1 X"},
      {"an AP alone", {"A1", "S1"}, {0}, "A1"},
      {"over ten: stations of APs in the run first, each AP after its stations",
       twelveStations,
       {},
       "S1_0 S1_1 S1_2 S1_3 S1_4 S1_5 S2_0 S2_1 S2_2 S2_3 | S2_4 S2_5 X1 X2 X3 A1 | A2"},
      {"access points only, in tens",
       apsOnly,
       {},
       "A10 A11 A12 A13 A14 A15 A16 A17 A18 A19 | A20 A21 A22 A23 A24 A25 A26 A27 A28 A29 | "
       "A30 A31 A32 A33 A34"},
      {"exactly ten with an AP fill one wave less than eleven",
       {"S1a", "S1b", "S1c", "S1d", "S1e", "S1f", "S1g", "S1h", "S1i", "A1"},
       {},
       "S1a S1b S1c S1d S1e S1f S1g S1h S1i | A1"},
      {"the run's order within a group, and a repeated device once",
       {"X1", "S1", "A1", "X2"},
       {3, 1, 0, 1, 3, 2},
       "S1 X2 X1 | A1"},
      {"an empty run", {"A1", "S1"}, {99}, ""},
  };
  for (const Case& c : cases) {
    // An empty run means every device. The last case passes {99} instead, so it is not widened,
    // and its empty result shows that an index past the population plans nothing.
    EXPECT_EQ(Plan(c.devices, c.run.empty() ? All(c.devices.size()) : c.run), c.expected) << c.what;
  }
}

TEST(WavePlan, RandomNetworksKeepEveryRule) {
  // A fixed seed makes the fifty rounds the same on every run.
  std::mt19937 random(27);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> words;
    const int aps = std::uniform_int_distribution<int>(0, 12)(random);
    for (int a = 10; a < 10 + aps; ++a) {
      words.push_back("A" + std::to_string(a));
      const int stations = std::uniform_int_distribution<int>(0, 14)(random);
      const auto named = Stations(a, stations);
      words.insert(words.end(), named.begin(), named.end());
    }
    for (int o = std::uniform_int_distribution<int>(0, 5)(random); o > 0; --o) words.push_back("O");
    for (int x = std::uniform_int_distribution<int>(0, 5)(random); x > 0; --x) words.push_back("X");
    std::shuffle(words.begin(), words.end(), random);
    std::vector<std::size_t> run;
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Leaves out about one device in four, so some stations have their AP outside the run.
      if (random() % 4 != 0) run.push_back(i);
    }

    const auto devices = Population(words);
    const LinkMatch links = MatchLinks(devices);
    const auto waves = PlanWaves(links, run);
    std::vector<int> waveOf(devices.size(), -1);
    std::size_t planned = 0;
    for (std::size_t w = 0; w < waves.size(); ++w) {
      ASSERT_FALSE(waves[w].empty());
      ASSERT_LE(waves[w].size(), kWaveSize);
      for (const std::size_t device : waves[w]) {
        ASSERT_EQ(waveOf[device], -1) << "planned twice";
        waveOf[device] = static_cast<int>(w);
        ++planned;
      }
    }
    ASSERT_EQ(planned, run.size());
    // At most one wave more than the fewest possible.
    EXPECT_LE(waves.size(), (run.size() + kWaveSize - 1) / kWaveSize + 1);
    bool apSeen = false;
    for (const auto& wave : waves) {
      for (const std::size_t device : wave) {
        const bool isAp = devices[device].workMode == 1;
        EXPECT_FALSE(apSeen && !isAp) << "only access points after the first access point";
        apSeen = apSeen || isAp;
        // Only stations whose AP is known and planned are checked, since an AP outside the run
        // keeps wave -1.
        if (const auto ap = links.accessPointOf[device]; ap && waveOf[*ap] >= 0) {
          EXPECT_LT(waveOf[device], waveOf[*ap]) << devices[device].mac;
        }
      }
    }
  }
}

}  // namespace
