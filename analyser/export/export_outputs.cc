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
int savedStandardOutput = -1;  // when an output takes standard output
CostRowReader costLines;

// Standard output or error ("-", /dev/stdout, /dev/stderr) is written to
// the descriptor itself: /dev/stdout is a link, and a staged page renamed
// over it would replace /dev/stdout.  A device or a pipe of the user's or
// root's (/dev/null, a FIFO that a web server reads) is written straight,
// as the opened descriptor shows it to be; anything else is staged under a
// name of this run's own beside the final one and renamed over it with
// the run's other outputs.
void OpenOutput(Output& out, const std::string& name) {
  AbandonSink(out.sink);  // a sink left open by an earlier run in this process
  out.finalName.clear();
  const int standard = StandardDescriptorNamed(name);
  if (standard >= 0) {
    const bool output = standard == STDOUT_FILENO;
    const int from = output && savedStandardOutput >= 0 ? savedStandardOutput : standard;
    const int fd = ::fcntl(from, F_DUPFD_CLOEXEC, 3);
    const char* what = output ? "standard output" : "standard error";
    if (fd < 0) RaiseErrno(errno, what);
    AdoptForWriting(out.sink, fd, what);
  } else if (const int fd = OpenOutputStraight(name); fd >= 0) {
    AdoptForWriting(out.sink, fd, name);
  } else {
    out.finalName = name;
    OpenOutputForWriting(out.sink, name, Staging::kUnique);
  }
  out.open = true;
}

// The staged file is put in place by the driver, together with the report
// and the data file, once every output of the run is complete.
void FinishOutput(Output& out) {
  if (!out.open) return;
  out.open = false;
  CloseSink(out.sink);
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
  if (savedStandardOutput >= 0) return;
  if (StandardDescriptorNamed(run.options.jsonFile) != STDOUT_FILENO &&
      StandardDescriptorNamed(run.options.htmlFile) != STDOUT_FILENO) {
    return;
  }
  savedStandardOutput = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (savedStandardOutput >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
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
