// The JSON document of a run (--json): golden documents of a Binkley and a
// binkd case, the same figures as the text report of the same run over
// every golden case (whose text outputs must not change with --json),
// standard output, and a failed run that leaves no document.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "tests/e2e/report_figures.h"
#include "tests/support/test_support.h"

namespace tlvx::testing {
namespace {

using nlohmann::json;

const std::string kExportDir = std::string(TOLVEX_SOURCE_DIR) + "/tests/e2e/export/";

int64_t Number(const std::string& text) { return std::stoll(text); }

// The report rounds to its mask; the document holds the value before it.
void ExpectRounded(const json& value, const std::string& shown, double step,
                   const std::string& where) {
  EXPECT_NEAR(value.get<double>(), std::stod(shown), step / 2 + 1e-6) << where;
}

TEST(JsonGolden, DocumentsOfABinkleyAndABinkdRun) {
  for (const char* name : {"maildetail", "binkd"}) {
    TempDir dir;
    LayOutCase(name, dir.path);
    ASSERT_EQ(RunAnalyser(dir.path, CaseArguments(name) + " --json=run.json"), 0) << name;
    EXPECT_EQ(ReadFile(dir.File("run.json")), ReadFile(kExportDir + name + ".json")) << name;
  }
}

struct FiguresCase {
  const char* name;
  const char* report;
};

// Every golden case that ends normally, except those whose figures are too
// wide for their masks (their rows cannot be read back by words).
const FiguresCase kFiguresCases[] = {
    {"plain", "TLVXRpt.Txt"},     {"bbs", "TLVXRpt.Bbs"},         {"nha", "TLVXRpt.Txt"},
    {"datafile", "TLVXRpt.Txt"},  {"maildetail", "TLVXRpt.Txt"},  {"detail_empty", "TLVXRpt.Txt"},
    {"multilog", "TLVXRpt.Txt"},  {"exclude", "TLVXRpt.Txt"},     {"suppress", "TLVXRpt.Txt"},
    {"norecords", "TLVXRpt.Txt"}, {"allzero", "TLVXRpt.Txt"},     {"external", "TLVXRpt.Txt"},
    {"binkd", "TLVXRpt.Txt"},     {"binkd_mixed", "TLVXRpt.Txt"},
};

TEST(JsonFigures, EqualTheTextReportOfTheSameRun) {
  // Rows held against the report, over all cases: the reading back must
  // find rows of every kind, or the comparison would prove nothing.
  size_t callsSeen = 0, detailSeen = 0, filesSeen = 0, costsSeen = 0;
  for (const FiguresCase& c : kFiguresCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LayOutCase(c.name, dir.path);
    ASSERT_EQ(RunAnalyser(dir.path, CaseArguments(c.name) + " --json=run.json"), 0);
    const std::string reportBytes = ReadFile(dir.File(c.report));
    // The text outputs are those of a run without --json.
    EXPECT_EQ(reportBytes, ReadFile(kGoldenCases + c.name + "/expected." + c.report));
    const ReportFigures report = ReadReport(reportBytes);
    const json doc = json::parse(ReadFile(dir.File("run.json")));

    const bool detail = !doc["detail"].is_null();
    // The wide layout adds the failed calls after the summary.
    const bool wide = doc["layout"] == "wide";
    ASSERT_EQ(report.sections.size(), (detail ? 4u : 3u) + (wide ? 2u : 0u));
    const auto& callRows = report.sections[0];
    const auto& fileRows = report.sections[detail ? 2 : 1];
    const auto& costRows = report.sections[detail ? 3 : 2];

    ASSERT_EQ(doc["calls"]["rows"].size(), callRows.size());
    callsSeen += callRows.size();
    filesSeen += fileRows.size();
    costsSeen += costRows.size();
    if (detail) detailSeen += report.sections[1].size();
    for (size_t i = 0; i < callRows.size(); ++i) {
      const json& r = doc["calls"]["rows"][i];
      const ReportRow& w = callRows[i];
      ASSERT_EQ(w.size(), 8u);
      EXPECT_EQ(r["node"], w[0]);
      EXPECT_EQ(r["outCalls"], Number(w[1]));
      EXPECT_EQ(r["connects"], Number(w[2]));
      EXPECT_EQ(r["inCalls"], Number(w[3]));
      EXPECT_EQ(r["bytesOut"], Number(w[4]));
      EXPECT_EQ(r["bytesIn"], Number(w[5]));
      EXPECT_EQ(r["cps"], Number(w[6]));
      ExpectRounded(r["minutes"], w[7], 0.1, w[0]);
    }
    size_t totalsRow = 0;
    const json& ct = doc["calls"]["totals"];
    if (!ct.is_null()) {
      ASSERT_LT(totalsRow, report.totals.size());
      const ReportRow& w = report.totals[totalsRow++];
      EXPECT_EQ(ct["outCalls"], Number(w[0]));
      EXPECT_EQ(ct["connects"], Number(w[1]));
      EXPECT_EQ(ct["inCalls"], Number(w[2]));
      EXPECT_EQ(ct["bytesOut"], Number(w[3]));
      EXPECT_EQ(ct["bytesIn"], Number(w[4]));
      EXPECT_EQ(ct["cps"], Number(w[5]));
      ExpectRounded(ct["minutes"], w[6], 0.1, "calls totals");
    }
    if (detail) {
      const auto& rows = report.sections[1];
      ASSERT_EQ(doc["detail"]["rows"].size(), rows.size());
      for (size_t i = 0; i < rows.size(); ++i) {
        const json& r = doc["detail"]["rows"][i];
        EXPECT_EQ(r["node"], rows[i][0]);
        EXPECT_EQ(r["time"], rows[i][1]);
        EXPECT_EQ(r["bytesOut"], Number(rows[i][2]));
        EXPECT_EQ(r["cpsOut"], Number(rows[i][3]));
        EXPECT_EQ(r["bytesIn"], Number(rows[i][4]));
        EXPECT_EQ(r["cpsIn"], Number(rows[i][5]));
      }
    }
    ASSERT_EQ(doc["files"]["rows"].size(), fileRows.size());
    for (size_t i = 0; i < fileRows.size(); ++i) {
      const json& r = doc["files"]["rows"][i];
      const ReportRow& w = fileRows[i];
      ASSERT_EQ(w.size(), 6u);
      EXPECT_EQ(r["node"], w[0]);
      EXPECT_EQ(r["file"], w[1]);
      EXPECT_EQ(r["bytesOut"], Number(w[2]));
      EXPECT_EQ(r["bytesIn"], Number(w[3]));
      EXPECT_EQ(r["cps"], Number(w[4]));
      ExpectRounded(r["minutes"], w[5], 0.1, w[1]);
    }
    const json& ft = doc["files"]["totals"];
    if (!ft.is_null()) {
      ASSERT_LT(totalsRow, report.totals.size());
      const ReportRow& w = report.totals[totalsRow++];
      EXPECT_EQ(ft["files"], Number(w[0]));
      EXPECT_EQ(ft["bytesOut"], Number(w[1]));
      EXPECT_EQ(ft["bytesIn"], Number(w[2]));
      EXPECT_EQ(ft["cps"], Number(w[3]));
      ExpectRounded(ft["minutes"], w[4], 0.1, "file totals");
    }
    if (wide) {
      // The failed calls, then the traffic per day.
      ASSERT_GE(report.sections.size(), 2u);
      const auto& failedRows = report.sections[report.sections.size() - 2];
      const json& rows = doc["failedCalls"]["rows"];
      ASSERT_EQ(rows.size(), failedRows.size());
      int64_t total = 0;
      for (size_t i = 0; i < failedRows.size(); ++i) {
        const ReportRow& w = failedRows[i];
        ASSERT_GE(w.size(), 3u);
        std::string reason = w[1];
        for (size_t k = 2; k + 1 < w.size(); ++k) reason += " " + w[k];
        EXPECT_EQ(rows[i]["node"], w[0]);
        EXPECT_EQ(rows[i]["reason"], reason);
        EXPECT_EQ(rows[i]["calls"], Number(w.back()));
        total += Number(w.back());
      }
      if (!failedRows.empty()) {
        ASSERT_LT(totalsRow, report.totals.size());
        EXPECT_EQ(Number(report.totals[totalsRow++].at(0)), total);
      }
      const auto& dayRows = report.sections.back();
      const json& days = doc["days"]["rows"];
      ASSERT_EQ(days.size(), dayRows.size());
      const char* names[] = {"outCalls",    "connects",     "inCalls",     "mailBytesOut",
                             "mailBytesIn", "fileBytesOut", "fileBytesIn", "failedCalls"};
      for (size_t i = 0; i < dayRows.size(); ++i) {
        ASSERT_EQ(dayRows[i].size(), 9u);
        EXPECT_EQ(days[i]["date"], dayRows[i][0]);
        for (size_t k = 0; k < std::size(names); ++k)
          EXPECT_EQ(days[i][names[k]], Number(dayRows[i][k + 1])) << names[k];
      }
      if (!dayRows.empty()) {
        ASSERT_LT(totalsRow, report.totals.size());
        const ReportRow& w = report.totals[totalsRow++];
        ASSERT_EQ(w.size(), 8u);
        for (size_t k = 0; k < std::size(names); ++k)
          EXPECT_EQ(doc["days"]["totals"][names[k]], Number(w[k])) << names[k];
        // The failed calls of the days are the summary's unsuccessful attempts.
        EXPECT_EQ(Number(w[7]), Number(report.summary.at("unsuccessfulConnects")));
      }
    }
    EXPECT_EQ(totalsRow, report.totals.size());
    ASSERT_EQ(doc["costs"]["rows"].size(), costRows.size());
    for (size_t i = 0; i < costRows.size(); ++i) {
      const json& r = doc["costs"]["rows"][i];
      const ReportRow& w = costRows[i];
      ASSERT_EQ(w.size(), 9u);
      EXPECT_EQ(r["node"], w[0]);
      EXPECT_EQ(r["date"], w[1] + " " + w[2]);
      EXPECT_EQ(r["time"], w[3]);
      EXPECT_EQ(r["duration"], w[4] + ":" + w[5] + ":" + w[6]);
      ExpectRounded(r["cost"], w[8], 0.01, w[0]);
    }

    const json& s = doc["summary"];
    for (const char* key : {"14400", "9600", "2400", "1200", "other", "total"})
      EXPECT_EQ(s["bbsCallers"][key], Number(report.summary.at(key))) << key;
    for (const char* key : {"passwordErrors", "nuisanceCallers", "messageBytes", "fileBytes",
                            "totalBytes", "unsuccessfulConnects"})
      EXPECT_EQ(s[key], Number(report.summary.at(key))) << key;
    for (const char* key : {"messageHours", "fileHours", "totalHours"})
      ExpectRounded(s[key], report.summary.at(key), 0.1, key);
    ExpectRounded(s["sessionCost"], report.summary.at("sessionCost"), 0.01, "sessionCost");

    // The activity tables add up to the same totals.
    const json& a = doc["activity"];
    int64_t out = a["unstamped"]["outCalls"], in = a["unstamped"]["inCalls"];
    int64_t mail = int64_t{a["unstamped"]["mailBytesOut"]} + int64_t{a["unstamped"]["mailBytesIn"]};
    int64_t files = a["unstamped"]["files"];
    for (int h = 0; h < 24; ++h) {
      out += int64_t{a["hours"]["outCalls"][h]};
      in += int64_t{a["hours"]["inCalls"][h]};
      mail += int64_t{a["hours"]["mailBytesOut"][h]} + int64_t{a["hours"]["mailBytesIn"][h]};
      files += int64_t{a["hours"]["files"][h]};
    }
    EXPECT_EQ(out, ct.is_null() ? 0 : int64_t{ct["outCalls"]});
    EXPECT_EQ(in, ct.is_null() ? 0 : int64_t{ct["inCalls"]});
    EXPECT_EQ(mail, s["messageBytes"]);
    EXPECT_EQ(files, ft.is_null() ? 0 : int64_t{ft["files"]});
    int64_t dayOut = a["unstamped"]["outCalls"], nodeOut = 0;
    for (const json& d : a["days"]) dayOut += int64_t{d["outCalls"]};
    for (const json& n : a["nodes"]) nodeOut += int64_t{n["outCalls"]};
    EXPECT_EQ(dayOut, out);
    EXPECT_EQ(nodeOut, out);
  }
  EXPECT_GT(callsSeen, 20u);
  EXPECT_GT(detailSeen, 5u);
  EXPECT_GT(filesSeen, 10u);
  EXPECT_GT(costsSeen, 5u);
}

TEST(JsonOutput, StandardOutputHoldsTheDocumentAlone) {
  TempDir dir;
  LayOutCase("plain", dir.path);
  ASSERT_EQ(RunAnalyser(dir.path, "--json=-", dir.File("stdout.txt")), 0);
  // The progress lines went to standard error; what is left parses whole.
  const json doc = json::parse(ReadFile(dir.File("stdout.txt")));
  EXPECT_EQ(doc["schema"], 1);
  EXPECT_EQ(ReadFile(dir.File("TLVXRpt.Txt")),
            ReadFile(kGoldenCases + "plain/expected.TLVXRpt.Txt"));
}

// The failed calls stand in the page as in the document, row for row (the
// golden documents hold their hand-worked values); a run without any has
// an empty table.
TEST(FailedCalls, ThePageShowsTheDocumentsRows) {
  for (const char* name : {"binkd", "binkd_vanished", "plain"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    LayOutCase(name, dir.path);
    ASSERT_EQ(RunAnalyser(dir.path, CaseArguments(name) + " --json=run.json --html=page.html"), 0);
    const json rows = json::parse(ReadFile(dir.File("run.json")))["failedCalls"]["rows"];
    const std::string page = ReadFile(dir.File("page.html"));
    const size_t start = page.find("<section id=\"failedCalls\">");
    ASSERT_NE(start, std::string::npos);
    const std::string section = page.substr(start, page.find("</section>", start) - start);
    std::string shown;
    const std::regex row(
        "<tr><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td><td[^>]*>([^<]*)</td></tr>");
    for (std::sregex_iterator it(section.begin(), section.end(), row), end; it != end; ++it)
      shown += (*it)[1].str() + "|" + (*it)[2].str() + "|" + (*it)[3].str() + "\n";
    std::string documented;
    for (const json& r : rows)
      documented += r["node"].get<std::string>() + "|" + r["reason"].get<std::string>() + "|" +
                    std::to_string(r["calls"].get<int64_t>()) + "\n";
    EXPECT_EQ(shown, documented);
    if (std::string_view(name) == "binkd_vanished") {
      // Worked out by hand (the case's notes).
      EXPECT_EQ(documented,
                "2:5099/10|remote busy|1\n"
                "2:5099/20|no AKA in common or all busy|1\n"
                "2:5099/31|getaddrinfo failed: Name or service not known|1\n"
                "2:5099/55|Connection refused|1\n"
                "2:5099/66|timeout|1\n"
                "2:5099/77|process killed|1\n"
                "2:5099/88|session vanished|1\n");
    }
    if (rows.empty()) {
      EXPECT_NE(section.find("class=\"none\""), std::string::npos);
    }
  }
}

TEST(JsonOutput, ADeviceIsWrittenStraightNotReplaced) {
  TempDir dir;
  LayOutCase("plain", dir.path);
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  // A reader at the pipe's other end, as a web server or a script would be.
  const std::string command = "cat '" + dir.File("pipe") + "' > '" + dir.File("read.json") + "' &";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_EQ(RunAnalyser(dir.path, "--json=pipe"), 0);
  struct stat st;
  ASSERT_EQ(::stat(dir.File("pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
  for (int i = 0;
       i < 100 && ReadFile(dir.File("read.json")).find("\"summary\"") == std::string::npos; ++i)
    ::usleep(20000);
  EXPECT_EQ(json::parse(ReadFile(dir.File("read.json")))["schema"], 1);
}

// The rows' figures are the same whichever way the records were sorted:
// the external sort's rows come back through the row file, whose minutes
// are rounded text, and must not give other values (18.26667 for 18.266666).
TEST(JsonOutput, SameFiguresWithTheBuiltInAndAnExternalSort) {
  TempDir builtIn, external;
  LayOutCase("plain", builtIn.path);
  LayOutCase("plain", external.path);
  ASSERT_EQ(RunAnalyser(builtIn.path, "--json=run.json"), 0);
  ASSERT_EQ(RunAnalyser(external.path, "SP=sort --json=run.json"), 0);
  const json a = json::parse(ReadFile(builtIn.File("run.json")));
  const json b = json::parse(ReadFile(external.File("run.json")));
  for (const char* section : {"calls", "detail", "files", "costs", "summary"}) {
    EXPECT_EQ(a[section], b[section]) << section;
  }
}

// Standard output or error named by its device name is written to the
// descriptor: with standard output a file (the natural idiom), a staged
// page renamed over /dev/stdout would replace /dev/stdout itself.
TEST(JsonOutput, StandardStreamsNamedByDeviceAreWrittenToTheDescriptor) {
  struct StreamCase {
    const char* args;
    const char* redirect;  // where the shell sends the descriptor
    const char* written;   // the file that must hold the output
    const char* begins;
  };
  const StreamCase cases[] = {
      {"--html=/dev/stdout", ">", "page.html", "<!DOCTYPE html>"},
      {"--json=/dev/stdout", ">", "run.json", "{"},
      {"--json=/dev/stderr", "2>", "run.json", "{"},
      {"--html=/dev/stderr --json=-", "2>", "page.html", "<!DOCTYPE html>"},
  };
  struct stat before {};
  ASSERT_EQ(::lstat("/dev/stdout", &before), 0);
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.args);
    TempDir dir;
    LayOutCase("plain", dir.path);
    const std::string command = "cd '" + dir.path + "' && '" + TOLVEX_BIN + "' --quiet " + c.args +
                                " </dev/null >/dev/null " + c.redirect + " '" +
                                dir.File(c.written) + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(dir.File(c.written)).rfind(c.begins, 0), 0u);
    struct stat after {};
    ASSERT_EQ(::lstat("/dev/stdout", &after), 0);
    EXPECT_TRUE(S_ISLNK(after.st_mode) && after.st_ino == before.st_ino) << "/dev/stdout replaced";
  }
  // Both outputs on one stream would interleave: a usage error.
  TempDir dir;
  LayOutCase("plain", dir.path);
  EXPECT_EQ(RunAnalyser(dir.path, "--json=- --html=/dev/stdout"), 2);
}

TEST(JsonOutput, AFailedRunLeavesNoDocumentAndKeepsAnEarlierOne) {
  TempDir dir;
  LayOutCase("emptysort", dir.path);
  WriteFile(dir.File("old.json"), "earlier");
  ASSERT_EQ(RunAnalyser(dir.path, CaseArguments("emptysort") + " --json=old.json --html=new.html"),
            1);
  EXPECT_EQ(ReadFile(dir.File("old.json")), "earlier");
  EXPECT_FALSE(Exists(dir.File("new.html")));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.rfind("old.json.", 0) != 0 && name.rfind("new.html.", 0) != 0)
        << name << " left behind";
  }
}

// The page's heading is the report's title line: a run of binkd logs alone
// names binkd in both.
TEST(HtmlPage, TitleIsTheReports) {
  const struct {
    const char* name;
    const char* title;
  } kCases[] = {
      {"binkd", "binkd Log Statistics for the period"},
      {"plain", "Binkley Log Statistics for the period"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    LayOutCase(c.name, dir.path);
    ASSERT_EQ(RunAnalyser(dir.path, CaseArguments(c.name) + " --html=page.html"), 0);
    EXPECT_NE(ReadFile(dir.File("page.html")).find(std::string("<h1>") + c.title + "</h1>"),
              std::string::npos);
    EXPECT_NE(ReadFile(dir.File("TLVXRpt.Txt")).find(c.title), std::string::npos);
  }
}

}  // namespace
}  // namespace tlvx::testing
