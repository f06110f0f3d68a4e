#pragma once
// Filling a translated format: the language file's text is translated first
// and its "%d" replaced afterwards, never handed to printf. Plain C++; any
// thread.

#include <initializer_list>
#include <string>

// Replaces the "%d" of the format, in order, with the numbers; numbers left
// over when the format has fewer are left out.
std::string FillNumbers(std::string format, std::initializer_list<long long> numbers);

// The translated text for one thing, or the translated format for several
// filled with their count: "the selected device" or "the 3 selected devices".
std::string CountedText(const char* one, const char* several, long long count);
