/*
 * Fills numbers into translated formats and picks singular or plural text by count.
 */
#include "i18n/fill_numbers.h"

#include "i18n/language.h"

std::string FillNumbers(std::string format, std::initializer_list<long long> numbers) {
  std::size_t pos = 0;
  for (const long long value : numbers) {
    pos = format.find("%d", pos);
    // "%d items" with {3, 4} gives "3 items"; the 4 is dropped.
    if (pos == std::string::npos) break;
    const std::string number = std::to_string(value);
    format.replace(pos, 2, number);
    pos += number.size();
  }
  return format;
}

std::string CountedText(const char* one, const char* several, long long count) {
  return count == 1 ? TranslateText(one) : FillNumbers(TranslateText(several), {count});
}
