// Shared set-up of the micro-benchmarks: a scratch directory that is current
// while they run (the log pass and the sorts write their files there), logs
// made by loggen, and the run records at their defaults.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analyser/run/report_texts.h"
#include "analyser/run/run_records.h"

namespace tlvx::bench {

/// Makes a fresh scratch directory current (once per process) and removes
/// it at exit.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    char name[] = "/tmp/tolvex-bench-XXXXXX";
    if (mkdtemp(name) == nullptr || chdir(name) != 0) {
      perror("tolvex_bench: scratch directory");
      exit(1);
    }
    std::atexit([] {
      std::error_code ignored;
      if (chdir("/") == 0) std::filesystem::remove_all(ScratchDir(), ignored);
    });
    return std::string(name);
  }();
  return dir;
}

/// The records and texts as a fresh run has them.
inline void FreshRun() {
  ScratchDir();
  ResetRunRecords();
}

/// A log of about `bytes` bytes made by loggen with seed 1 in `format`
/// ("binkley" or "binkd"), in the scratch directory under `name` (made once
/// per process, size and format).
inline std::string GeneratedLog(int64_t bytes, const std::string& name = "",
                                const std::string& format = "binkley") {
  static std::map<std::pair<int64_t, std::string>, std::string> made;
  auto found = made.find({bytes, format});
  const std::string file =
      ScratchDir() + "/" + (name.empty() ? format + "-" + std::to_string(bytes) + ".log" : name);
  if (found == made.end()) {
    const std::string command = std::string(LOGGEN_BIN) + " --seed 1 --size " +
                                std::to_string(bytes) + " --format " + format + " --out '" + file +
                                "'";
    if (std::system(command.c_str()) != 0) {
      fprintf(stderr, "tolvex_bench: %s failed\n", command.c_str());
      exit(1);
    }
    made[{bytes, format}] = file;
  } else if (found->second != file) {
    std::filesystem::copy_file(found->second, file,
                               std::filesystem::copy_options::overwrite_existing);
  }
  return file;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline int64_t FileBytes(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

/// The lines of `bytes` cut at LF, without the LF (views into `bytes`).
inline std::vector<std::string_view> LfLines(const std::string& bytes) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  for (size_t at; (at = bytes.find('\n', from)) != std::string::npos; from = at + 1)
    lines.emplace_back(bytes.data() + from, at - from);
  return lines;
}

/// The lines of `bytes` cut at CR LF (views into `bytes`).
inline std::vector<std::string_view> CrLfLines(const std::string& bytes) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  for (size_t at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.emplace_back(bytes.data() + from, at - from);
  return lines;
}

}  // namespace tlvx::bench
