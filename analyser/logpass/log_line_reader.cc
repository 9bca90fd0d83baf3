// Placeholder until this module lands.
#include "analyser/logpass/log_line_reader.h"
#include "common/failure.h"

namespace tlvx {
void OpenLogReader(LogReader&, const std::string& path) { RaiseFailure(53, path); }
int ReadLogLine(LogReader&, std::string_view& line) { line = {}; return -1; }
void CloseLogReader(LogReader&) {}
}  // namespace tlvx
