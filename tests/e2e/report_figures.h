// Test support for the JSON and HTML outputs: the figures of a text report
// read back from its lines (rows and totals of each section, the summary
// box), and a golden case laid out in a fresh directory, so an output can
// be held against the report of the same run.
#pragma once

#include <sys/time.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tlvx::testing {

inline const std::string kGoldenCases = std::string(TOLVEX_SOURCE_DIR) + "/tests/e2e/golden/";

/// The args of a golden case, without its line end.
inline std::string CaseArguments(const std::string& name) {
  std::string args = ReadFile(kGoldenCases + name + "/args");
  while (!args.empty() && (args.back() == '\n' || args.back() == '\r')) args.pop_back();
  return args;
}

/// Copies the inputs of a golden case into `dir`.
inline void LayOutCase(const std::string& name, const std::string& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(kGoldenCases + name)) {
    const std::string file = entry.path().filename().string();
    if (file.rfind("expected.", 0) == 0 || file == "args" || file == "absent" ||
        file == "exitcode" || file == "notes")
      continue;
    const std::string copy = dir + "/" + file;
    std::filesystem::copy_file(entry.path(), copy);
    // Logs carry no year: their modification time gives it, the same on
    // every day the test runs (2 January 2026, local noon).
    std::tm noon{};
    noon.tm_year = 126;
    noon.tm_mon = 0;
    noon.tm_mday = 2;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const timeval times[2] = {{std::mktime(&noon), 0}, {std::mktime(&noon), 0}};
    utimes(copy.c_str(), times);
  }
}

/// Runs the analyser in `dir` with `args`; standard output into `out` when
/// given, else discarded.  Returns the exit code, -1 when it did not end.
inline int RunAnalyser(const std::string& dir, const std::string& args,
                       const std::string& out = {}) {
  const std::string command = "cd '" + dir + "' && LC_ALL=C '" + TOLVEX_BIN + "' --threads=1 " +
                              args + " </dev/null >" +
                              (out.empty() ? "/dev/null" : "'" + out + "'") + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

/// One row of a section: its words, the row edges and number commas left out.
using ReportRow = std::vector<std::string>;

struct ReportFigures {
  std::vector<std::vector<ReportRow>> sections;  // in report order: calls, [detail], files, costs
  std::vector<ReportRow> totals;                 // the TOTALS rows in report order
  std::map<std::string, std::string> summary;    // summary box values by name
};

inline bool IsEdge(char c) { return c == '|' || c == '\xB3'; }

inline ReportRow WordsOf(const std::string& line) {
  std::string text;
  for (char c : line) text += IsEdge(c) ? ' ' : c;
  ReportRow words;
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    std::string clean;
    for (char c : w)
      if (c != ',') clean += c;
    words.push_back(clean);
  }
  return words;
}

/// Reads a report (code page 437 or -NHA, plain or -BBS).
inline ReportFigures ReadReport(const std::string& bytes) {
  ReportFigures f;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The traffic per day of the wide layout has days in place of nodes.
    if (line.find("Zone:Net/Node") != std::string::npos ||
        (!line.empty() && IsEdge(line[0]) && line.compare(1, 10, "   Day    ") == 0)) {
      f.sections.emplace_back();
      continue;
    }
    if (line.size() < 3 || !IsEdge(line[0])) continue;
    if (line.compare(1, 7, " TOTALS") == 0) {
      f.totals.push_back(WordsOf(line.substr(8)));
      continue;
    }
    const unsigned char first = static_cast<unsigned char>(line[1]);
    if (!f.sections.empty() && std::isalnum(first)) f.sections.back().push_back(WordsOf(line));
  }
  const std::pair<const char*, const char*> kSummary[] = {
      {"14400", R"(BBS Callers at 14400\s*=\s*(\d+))"},
      {"9600", R"(\s9600\s*=\s*(\d+))"},
      {"2400", R"(\s2400\s*=\s*(\d+))"},
      {"1200", R"(\s1200\s*=\s*(\d+))"},
      {"other", R"(Other\s*=\s*(\d+))"},
      {"total", R"(TOTAL BBS Calls\s*=\s*(\d+))"},
      {"passwordErrors", R"(Net Password Errors\s*=\s*(\d+))"},
      {"nuisanceCallers", R"(Net Nuisance Callers\s*=\s*(\d+))"},
      {"messageBytes", R"(Message Bytes Transferred\s*=\s*([\d,]+))"},
      {"fileBytes", R"(File Bytes Transferred\s*=\s*([\d,]+))"},
      {"totalBytes", R"(TOTAL Bytes Transferred\s*=\s*([\d,]+))"},
      {"messageHours", R"(Message Connect Time\s*=\s*([\d.]+))"},
      {"fileHours", R"(File Transfer Connect Time\s*=\s*([\d.]+))"},
      {"totalHours", R"(TOTAL Connect Time \(Hours\)\s*=\s*([\d.]+))"},
      {"sessionCost", R"(TOTAL Network Session Costs\s*=\s*\$\s*([\d.]+))"},
      {"unsuccessfulConnects", R"(Unsuccessful Connect Attempts=\s*(-?\d+))"},
  };
  for (const auto& [name, pattern] : kSummary) {
    std::smatch m;
    if (std::regex_search(bytes, m, std::regex(pattern))) {
      std::string value;
      for (char c : m[1].str())
        if (c != ',') value += c;
      f.summary[name] = value;
    }
  }
  return f;
}

}  // namespace tlvx::testing
