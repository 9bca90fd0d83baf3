// Placeholder until this module lands.
#include "common/text_source.h"
#include "common/failure.h"

namespace tlvx {
void OpenForReading(TextSource&, const std::string& path) { RaiseFailure(53, path); }
void OpenMemorySource(TextSource& s, std::string text) { s = TextSource{}; s.buffer = std::move(text); s.fileDone = true; }
void CloseSource(TextSource& s) { s = TextSource{}; }
bool AtEnd(TextSource& s) { return s.pos >= s.buffer.size(); }
std::string ReadLine(TextSource&) { RaiseFailure(62); }
int64_t ReadIntField(TextSource&) { RaiseFailure(62); }
double ReadRealField(TextSource&) { RaiseFailure(62); }
std::string ReadTextField(TextSource&) { RaiseFailure(62); }
std::string ReadTextField(TextSource&, size_t) { RaiseFailure(62); }
}  // namespace tlvx
