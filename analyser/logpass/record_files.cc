// The four temporary files of the log pass.  Each record is put together in
// one reused line buffer (numbers through AppendNumber, so they come out in
// the default form) and handed to its file's TextSink, which writes in large
// blocks.  Cost rows are laid out with the sink's tabulation, since a long
// node token must push the rest of its row onto a new line.
#include "analyser/logpass/record_files.h"

#include "analyser/config/report_texts.h"
#include "analyser/config/run_records.h"
#include "common/number_format.h"
#include "common/text_sink.h"

namespace tlvx {

namespace {

TextSink messageFile;
TextSink fileFile;
TextSink costFile;
TextSink detailFile;
std::string line;  // the record being built; its capacity is kept

constexpr size_t kNodeWidth = 15;
constexpr size_t kFileNameWidth = 12;

char CleanByte(char c, bool commaSeparated) {
  if (static_cast<unsigned char>(c) < 32) return ' ';
  if (commaSeparated && (c == ',' || c == '"')) return ' ';
  return c;
}

void AppendField(int64_t value) {
  line += ',';
  AppendNumber(line, value);
}

void FinishLine(TextSink& sink) {
  line += "\r\n";
  WriteText(sink, line);
}

// Columns 1-based; a piece of a token as the cost layout cuts it.
std::string_view Piece(std::string_view text, size_t from, size_t count) {
  if (from > text.size()) return {};
  return text.substr(from - 1, count);
}

void WriteCleanText(TextSink& sink, std::string_view text) {
  line.clear();
  AppendCleanText(line, text, false);
  WriteText(sink, line);
}

void CloseIfOpen(TextSink& sink) {
  if (sink.fd >= 0) CloseSink(sink);
}

}  // namespace

void AppendCleanText(std::string& out, std::string_view text, bool commaSeparated) {
  for (char c : text) out += CleanByte(c, commaSeparated);
}

void AppendCleanField(std::string& out, std::string_view text, size_t width, bool commaSeparated) {
  if (text.size() > width) text = text.substr(0, width);
  AppendCleanText(out, text, commaSeparated);
  out.append(width - text.size(), ' ');
}

void CreateRecordFiles() {
  OpenForWriting(messageFile, kMessageTemp);
  OpenForWriting(fileFile, kFileTemp);
  OpenForWriting(costFile, kCostTemp);
  if (runOptions.mailDetail) OpenForWriting(detailFile, kDetailTemp);
  for (int i = 15; i <= 20; ++i) {
    WriteText(costFile, reportTexts.rpt[i]);
    EndLine(costFile);
  }
}

void WriteMessageRecord(std::string_view node, int64_t outCalls, int64_t connects, int64_t inCalls,
                        int64_t bytesOut, int64_t bytesIn, int64_t secondsOut, int64_t secondsIn) {
  line.clear();
  AppendCleanField(line, node, kNodeWidth, true);
  AppendField(outCalls);
  AppendField(connects);
  AppendField(inCalls);
  AppendField(bytesOut);
  AppendField(bytesIn);
  AppendField(secondsOut);
  AppendField(secondsIn);
  FinishLine(messageFile);
}

void WriteFileRecord(std::string_view node, std::string_view fileName, int64_t bytesOut,
                     int64_t bytesIn, int64_t cps) {
  line.clear();
  AppendCleanField(line, node, kNodeWidth, true);
  line += ',';
  AppendCleanField(line, fileName, kFileNameWidth, true);
  AppendField(bytesOut);
  AppendField(bytesIn);
  AppendField(cps);
  FinishLine(fileFile);
}

void WriteCostLine(std::string_view node, std::string_view day, std::string_view month,
                   std::string_view timeOfDay, std::string_view duration, double cost) {
  TextSink& sink = costFile;
  WriteText(sink, columnBar);
  WriteCleanText(sink, node);
  TabTo(sink, 18);
  line.clear();
  AppendCleanText(line, day, false);
  line += "  ";
  AppendCleanText(line, month, false);
  WriteText(sink, line);
  TabTo(sink, 27);
  WriteCleanText(sink, timeOfDay);
  TabTo(sink, 43);
  WriteCleanText(sink, Piece(duration, 1, 2));
  TabTo(sink, 50);
  WriteCleanText(sink, Piece(duration, 4, 2));
  TabTo(sink, 57);
  WriteCleanText(sink, Piece(duration, 7, 2));
  TabTo(sink, 66);
  WriteMasked(sink, "$###.##", cost);
  TabTo(sink, 76);
  WriteText(sink, columnBar);
  EndLine(sink);
}

void WriteDetailRecord(std::string_view node, std::string_view timeOfDay, int64_t bytesOut,
                       int64_t cpsOut, int64_t bytesIn, int64_t cpsIn) {
  line.clear();
  AppendCleanField(line, node, kNodeWidth, true);
  line += ',';
  AppendCleanField(line, timeOfDay, 8, true);
  AppendField(bytesOut);
  AppendField(cpsOut);
  AppendField(bytesIn);
  AppendField(cpsIn);
  FinishLine(detailFile);
}

void WriteEndMarker() {
  line.assign(kNodeWidth, '\xFE');
  for (int i = 0; i < 7; ++i) AppendField(0);
  FinishLine(messageFile);
}

void CloseRecordFiles() {
  CloseIfOpen(messageFile);
  CloseIfOpen(fileFile);
  CloseIfOpen(costFile);
  CloseIfOpen(detailFile);
}

void AbandonRecordFiles() {
  AbandonSink(messageFile);
  AbandonSink(fileFile);
  AbandonSink(costFile);
  AbandonSink(detailFile);
}

}  // namespace tlvx
