#pragma once
// A JSON array for devicectl --json: one element a line.

#include <cstddef>
#include <ostream>
#include <vector>

template <typename T, typename ToJson>
void PrintJsonArray(const std::vector<T>& items, ToJson toJson, std::ostream& out) {
  out << "[";
  for (std::size_t i = 0; i < items.size(); ++i)
    out << (i > 0 ? ",\n " : "\n ") << toJson(items[i]);
  out << (items.empty() ? "]\n" : "\n]\n");
}
