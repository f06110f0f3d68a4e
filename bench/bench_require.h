#pragma once
// Benchmarks measure working code: a store or engine operation that fails
// would make the figures meaningless, so it ends the run with its reason.

#include <cstdio>
#include <cstdlib>

#include "util/status.h"

inline void Require(const Status& status, const char* what) {
  if (status) return;
  std::fprintf(stderr, "%s failed: %s\n", what, status.reason().c_str());
  std::exit(1);
}
