// Test support: runs a shell command and collects what it writes to
// standard output together with its exit code.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace tlvx::testing {

struct CommandResult {
  int exitCode = -1;  // -1: did not end normally
  std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace tlvx::testing
