#pragma once
// The server's privileges after it has bound its port. Installed, it holds
// cap_net_bind_service as a file capability (or runs as root, directly or
// through pkexec) only to bind TFTP's port 69; once bound it keeps no
// capability, so that nothing it does while it answers the network, and no
// program it could be made to run, has any right its user lacks.
// Called from the main thread before any other thread starts.

#include <string>

// Empties the effective, permitted, inheritable and ambient capability sets.
bool DropCapabilities(std::string& error);
