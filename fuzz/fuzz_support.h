// Shared pieces of the fuzz targets: a private working directory (the
// analyser reads and writes its files in the current directory, so each
// fuzzing process moves into a fresh directory of its own once, at start),
// file helpers, and a quiet console.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/driver/driver.h"
#include "common/terminal.h"

namespace tlvx::fuzz {

// Removes the private directory when the fuzzing process ends normally.
struct PrivateDirectory {
  std::string path;
  ~PrivateDirectory() {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

/// Makes a fresh directory under the system's temporary directory and makes
/// it current; the first call only.  Aborts when that cannot be done, since
/// a target must never write into the directory it was started in.
inline const std::string& EnterPrivateDirectory() {
  static PrivateDirectory dir;
  if (dir.path.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvex-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
      std::perror("tolvex fuzz: private directory");
      std::abort();
    }
    dir.path = pattern;
  }
  return dir.path;
}

inline void WriteBytes(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Every entry of the current directory except those in `keep`.
inline std::vector<std::string> OtherEntries(const std::vector<std::string>& keep) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    bool kept = false;
    for (const std::string& k : keep) kept = kept || k == name;
    if (!kept) found.push_back(name);
  }
  return found;
}

/// Stops the run with a message: libFuzzer records the input as a crash.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "tolvex fuzz: %s\n", what.c_str());
  std::abort();
}

/// The memory screen draws nothing and reads no key but queued ones.
inline void QuietConsole() { UseMemoryTerminal(); }

/// Runs the analyser in this process as if started with `args` (the
/// program name first); returns its exit code.
inline int RunAnalyser(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  QuietConsole();
  return RunTolvex(static_cast<int>(args.size()), argv.data());
}

}  // namespace tlvx::fuzz
