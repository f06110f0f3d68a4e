#pragma once
// The program's start-up and shutdown: one copy per user, the language, the
// settings and skin, the device engine and its store, then the main window
// until it closes (by its buttons or by SIGTERM, SIGINT or SIGHUP); the engine
// is stopped before the store goes, and the store before the instance lock.

// The process's exit code.
int RunApplication(int argc, char** argv);
