// Test support: a fresh temporary directory that a test may make current,
// plus small file helpers.  The old working directory comes back when the
// object goes out of scope.
#pragma once

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tlvx::testing {

struct TempDir {
  std::string path;
  std::string previous;

  explicit TempDir(bool enter = false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvex-XXXXXX").string();
    path = mkdtemp(pattern.data()) ? pattern : std::string();
    if (enter) Enter();
  }
  void Enter() {
    char here[PATH_MAX];
    if (getcwd(here, sizeof here)) previous = here;
    if (chdir(path.c_str()) != 0) path.clear();
  }
  ~TempDir() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string File(const std::string& name) const { return path + "/" + name; }
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace tlvx::testing
