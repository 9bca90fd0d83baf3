// The section handlers of run.rows forward each row to whichever of the two
// outputs is open, so the report's sections know nothing of either.
#include "analyser/export/export_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>

#include "analyser/export/cost_rows.h"
#include "analyser/export/html_page.h"
#include "analyser/export/json_document.h"
#include "analyser/run/run_records.h"
#include "common/failure.h"
#include "common/output_files.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

struct Output {
  TextSink sink;
  std::string finalName;  // empty when written straight (standard output, a device)
  bool open = false;
};

Output jsonOut;
Output htmlOut;
JsonWriter json;
HtmlPage html;
int jsonStandardOutput = -1;  // the saved standard output with --json=-
CostRowReader costLines;

// A character device or a pipe, reached directly or through a link of
// this user's or root's (/dev/stdout).  A link someone else planted is not
// followed there (it is replaced like any other), and a block device is
// never written.
bool WrittenStraight(const std::string& name) {
  struct stat link, st;
  if (::lstat(name.c_str(), &link) != 0 || ::stat(name.c_str(), &st) != 0) return false;
  if (S_ISLNK(link.st_mode) && link.st_uid != 0 && link.st_uid != ::geteuid()) return false;
  return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
}

void OpenOutput(Output& out, const std::string& name) {
  AbandonSink(out.sink);  // a sink left open by an earlier run in this process
  out.sink.buffer.clear();
  out.sink.column = 0;
  out.finalName.clear();
  if (name == "-" && &out == &jsonOut) {
    out.sink.fd = jsonStandardOutput >= 0 ? ::dup(jsonStandardOutput) : ::dup(STDOUT_FILENO);
    if (out.sink.fd < 0) RaiseErrno(errno, "standard output");
    out.sink.path = "standard output";
  } else if (WrittenStraight(name)) {
    // A device or a pipe (/dev/null, a FIFO that a web server reads) is
    // written straight; a rename would put a plain file in its place.
    OpenDeviceForWriting(out.sink, name);
  } else {
    out.finalName = name;
    OpenOutputForWriting(out.sink, name);
  }
  out.open = true;
}

void FinishOutput(Output& out) {
  if (!out.open) return;
  out.open = false;
  CloseSink(out.sink);
  if (!out.finalName.empty()) CommitOutputs({out.finalName});
}

void AbandonOutput(Output& out) {
  if (!out.open) return;
  out.open = false;
  AbandonSink(out.sink);
  if (!out.finalName.empty()) DiscardOutputs({out.finalName});
}

void Begin(Section s) {
  if (jsonOut.open) JsonBegin(json, s);
  if (htmlOut.open) HtmlBegin(html, s);
}
void RowOut(Section s, RowValues values) {
  if (jsonOut.open) JsonRow(json, s, values);
  if (htmlOut.open) HtmlRow(html, s, values);
}
void TotalsOut(Section s, RowValues values) {
  if (jsonOut.open) JsonTotals(json, s, values);
  if (htmlOut.open) HtmlTotals(html, s, values);
}
// The cost section hands on its lines as the log pass laid them out; the
// row is taken back from them here, once for both outputs.
void CostLineOut(std::string_view line) {
  CostRow row;
  if (!TakeCostLine(costLines, line, row)) return;
  const FieldValue values[] = {std::string_view(row.node), std::string_view(row.date),
                               std::string_view(row.time), std::string_view(row.duration),
                               row.cost};
  static_assert(std::size(values) == std::size(kCostFields));
  RowOut(Section::kCosts, values);
}
void SummaryOut(const SummaryFigures& f) {
  if (jsonOut.open) JsonSummary(json, f);
  if (htmlOut.open) HtmlSummary(html, f);
}
void End(Section s) {
  if (jsonOut.open) JsonEnd(json, s);
  if (htmlOut.open) HtmlEnd(html, s);
}

}  // namespace

bool ExportsWanted() { return !run.options.jsonFile.empty() || !run.options.htmlFile.empty(); }

void TakeStandardOutputForJson() {
  if (run.options.jsonFile != "-" || jsonStandardOutput >= 0) return;
  jsonStandardOutput = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (jsonStandardOutput >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
}

void OpenExports() {
  run.rows = SectionRowHandlers{};
  if (!ExportsWanted()) return;
  if (!run.options.jsonFile.empty()) {
    OpenOutput(jsonOut, run.options.jsonFile);
    json = JsonWriter{};
    json.sink = &jsonOut.sink;
    JsonStartDocument(json);
  }
  if (!run.options.htmlFile.empty()) {
    OpenOutput(htmlOut, run.options.htmlFile);
    html = HtmlPage{};
    html.sink = &htmlOut.sink;
    HtmlStartPage(html);
  }
  costLines = CostRowReader{};
  run.rows = SectionRowHandlers{Begin, RowOut, TotalsOut, CostLineOut, SummaryOut, End};
}

void FinishExports() {
  run.rows = SectionRowHandlers{};
  if (jsonOut.open) JsonFinishDocument(json);
  if (htmlOut.open) HtmlFinishPage(html);
  FinishOutput(jsonOut);
  FinishOutput(htmlOut);
}

void AbandonExports() {
  run.rows = SectionRowHandlers{};
  AbandonOutput(jsonOut);
  AbandonOutput(htmlOut);
}

}  // namespace tlvx
