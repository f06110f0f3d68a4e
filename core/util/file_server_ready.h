#pragma once
// What FileServer and the program that starts it agree on: once every
// listening socket is bound and the server has given up its privileges, it
// prints one line on standard output that starts with this text and names
// where it listens ("FileServer: listening on UDP 10.77.0.1:69"). Before
// that line it has served nothing; when it cannot listen it prints its reason
// on standard error instead and ends with a non-zero status.

#include <string_view>

inline constexpr std::string_view kFileServerReadyPrefix = "FileServer: listening on UDP ";
