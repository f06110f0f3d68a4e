/*
 * Remembers recent site-survey requests by MAC, newest first, and counts the pages admitted for
 * each, all under one mutex.
 */
#include "protocol/awaited_surveys.h"

#include <algorithm>

// A repeated request moves the MAC to the front with its count reset; a 65th device drops the
// oldest.
void CAwaitedSurveys::Expect(const std::string& mac) {
  std::lock_guard lock(mutex_);
  std::erase_if(surveys_, [&](const Survey& survey) { return survey.mac == mac; });
  surveys_.push_front({mac, 0});
  if (surveys_.size() > kMaxDevices) surveys_.pop_back();
}

bool CAwaitedSurveys::Admit(const std::string& mac) {
  std::lock_guard lock(mutex_);
  const auto found = std::find_if(surveys_.begin(), surveys_.end(),
                                  [&](const Survey& survey) { return survey.mac == mac; });
  if (found == surveys_.end() || found->pages >= kMaxPages) return false;
  ++found->pages;
  return true;
}
