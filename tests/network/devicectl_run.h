#pragma once
// devicectl as the network tests run it: on the program's side, with its
// runtime and cache folders in the test's scratch folder and its output in
// files there. For test programs built with DEVICECTL_PATH.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

struct CommandRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs devicectl with `args` (shell words) and waits for it.
inline CommandRun RunDevicectl(const std::filesystem::path& scratch, const std::string& args) {
  const std::string command = "XDG_RUNTIME_DIR='" + scratch.string() + "' XDG_CACHE_HOME='" +
                              (scratch / "cache").string() + "' '" DEVICECTL_PATH "' " + args +
                              " >'" + (scratch / "out").string() + "' 2>'" +
                              (scratch / "err").string() + "'";
  CommandRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(scratch / "out");
  run.err = ReadFile(scratch / "err");
  return run;
}

// Starts devicectl with `args` behind `prefix` (a wrapping command, or
// none) without waiting for it.
inline pid_t SpawnDevicectl(const std::filesystem::path& scratch, std::vector<std::string> args,
                            const std::vector<std::string>& prefix = {}) {
  args.insert(args.begin(), DEVICECTL_PATH);
  args.insert(args.begin(), prefix.begin(), prefix.end());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string out = (scratch / "out").string(), err = (scratch / "err").string();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Waits up to `timeout` for the devicectl SpawnDevicectl started, killing it
// after that, and returns its run.
inline CommandRun FinishDevicectl(const std::filesystem::path& scratch, pid_t pid,
                                  std::chrono::milliseconds timeout) {
  CommandRun run;
  int status = -1;
  const auto until = std::chrono::steady_clock::now() + timeout;
  bool ended = false;
  while (!(ended = waitpid(pid, &status, WNOHANG) == pid) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  } else if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  run.out = ReadFile(scratch / "out");
  run.err = ReadFile(scratch / "err");
  return run;
}

// The private folders of the upgrades in devicectl's runtime folder.
inline std::vector<std::filesystem::path> UpgradeFoldersIn(const std::filesystem::path& scratch) {
  std::vector<std::filesystem::path> folders;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(scratch / APP_PROGRAM_NAME, error)) {
    if (entry.path().filename().string().starts_with("upgrade-")) folders.push_back(entry.path());
  }
  return folders;
}
