#pragma once
// Marks an English text kept in a table and translated where it is shown, so
// the check of the language files finds it. Plain C++, usable by the core.

constexpr const char* TextKey(const char* english) { return english; }
