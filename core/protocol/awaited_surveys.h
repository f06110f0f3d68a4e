#pragma once
// CAwaitedSurveys: the devices the program asked for a site survey, so that
// only their result pages reach the neighbour table. Pages that nobody asked
// for (a flood of made-up ones, each naming a device and up to 32 neighbours)
// would otherwise grow the table and the store's page cache without end.
//
// A device's pages are taken from its site_survey request on, also after its
// last page and after the caller stopped waiting, as many as a scan can have
// (its page count is one byte). The next request to it allows as many again.
// Only the most recent kMaxDevices surveyed devices are remembered.
//
// Thread safety: every member may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>

class CAwaitedSurveys {
 public:
  static constexpr std::size_t kMaxDevices = 64;
  static constexpr std::size_t kMaxPages = 256;

  // A site_survey request goes to `mac`.
  void Expect(const std::string& mac);
  // A result page from `mac`: true when it is to be stored.
  bool Admit(const std::string& mac);

 private:
  struct Survey {
    std::string mac;
    std::size_t pages = 0;
  };
  std::mutex mutex_;
  std::list<Survey> surveys_;  // the most recent request first
};
