// Test support: a fresh temporary directory, whole files written and read
// as bytes, and a shell command run with its output and exit code.
//
// A test that runs code working on fixed names in the current directory
// enters its directory (TempDir(true)); the old working directory comes
// back when the TempDir goes away.  That is safe because every test
// program is a process of its own.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tlvx::testing {

/// Writes `bytes` to `path`, replacing the file.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The bytes of `path` (in one go: some are program images of megabytes);
/// empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  return bytes.str();
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

/// A directory of its own for one test, removed with everything in it at
/// the end.  Its name holds no "-": the analyser looks for its switches in
/// the whole option line, paths given with LNG= or SP= included.
struct TempDir {
  std::string path;      // absolute; empty when it could not be made
  std::string previous;  // the working directory before Enter

  explicit TempDir(bool enter = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvexXXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path = pattern;
    } else {
      ADD_FAILURE() << "no temporary directory";
    }
    if (enter) Enter();
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) {
      ADD_FAILURE() << "cannot go back to " << previous;
    }
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }

  /// Makes the directory the current one.
  void Enter() {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) != nullptr) previous = here;
    if (path.empty() || chdir(path.c_str()) != 0) ADD_FAILURE() << "cannot enter " << path;
  }
  /// Absolute path of `name` inside the directory.
  std::string File(const std::string& name) const { return path + "/" + name; }
  /// Writes `bytes` to `name` inside the directory and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string file = File(name);
    WriteFile(file, bytes);
    return file;
  }
  /// Makes the directory `name` (and its parents) inside; returns its path.
  std::string MakeDir(const std::string& name) const {
    std::string dir = File(name);
    std::filesystem::create_directories(dir);
    return dir;
  }
};

struct CommandResult {
  int exitCode = -1;  // -1: did not end normally
  std::string output;
};

/// Runs `command` through the shell and collects its standard output.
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
