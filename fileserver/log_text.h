#pragma once
// How the server's log lines show a peer and a file name. Pure functions;
// callable from any thread.

#include <netinet/in.h>

#include <string>
#include <string_view>

// "address:port".
std::string PeerText(const sockaddr_in& peer);

// File names come from the network: control characters become '?'.
std::string PrintableName(std::string_view name);
