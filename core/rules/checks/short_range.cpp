#include "rules/checks/short_range.h"

#include <algorithm>

#include "i18n/fill_numbers.h"
#include "i18n/language.h"
#include "i18n/text_key.h"
#include "rules/checks/address_walk.h"

namespace {

// One literal, so that the check of the language files finds the key.
// clang-format off
constexpr const char* kQuestion = TextKey("The range holds %d usable addresses for %d devices; the last %d will not be changed. Continue?");
// clang-format on
constexpr const char* kStatement =
    "The range holds %d usable addresses for %d devices; the last %d will not be changed.";

std::string Filled(std::string format, const ShortRange& range) {
  return FillNumbers(std::move(format),
                     {static_cast<long long>(range.usable), static_cast<long long>(range.devices),
                      static_cast<long long>(range.LeftOver())});
}

}  // namespace

std::optional<ShortRange> FindShortRange(const IpBytes& first, const IpBytes& last,
                                         std::size_t deviceCount, const AddressesInUse& inUse) {
  if (deviceCount < 2) return std::nullopt;
  uint64_t usable = UsableAddressCount(first, last);
  if (usable >= deviceCount && inUse.held.empty()) return std::nullopt;
  // The walk stops at deviceCount addresses, so this is quick for any range.
  usable = std::min<uint64_t>(usable, AddressesForDevices(first, last, deviceCount, inUse).size());
  if (usable >= deviceCount) return std::nullopt;
  return ShortRange{usable, deviceCount};
}

std::string ShortRangeQuestion(const ShortRange& range) {
  return Filled(TranslateText(kQuestion), range);
}

std::string ShortRangeStatement(const ShortRange& range) { return Filled(kStatement, range); }
