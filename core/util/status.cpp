/*
 * Builds failures from errno values and adds a context prefix to a failure's reason.
 */
#include "util/status.h"

#include <cstring>

std::string ErrnoText(int error) { return std::strerror(error); }

Status Status::FromErrno(std::string_view what, int error) {
  return Failure(std::string(what) + ": " + ErrnoText(error));
}

Status Status::Within(std::string_view context) const {
  if (ok()) return *this;
  // The code is kept, so a kNotFound failure stays kNotFound after the prefix is added.
  return {code_, std::string(context) + ": " + reason_};
}
