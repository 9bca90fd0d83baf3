// Placeholder until this module lands.
#include "common/text_sink.h"
#include "common/number_format.h"
#include "common/failure.h"
#include <fcntl.h>
#include <cerrno>
#include <unistd.h>

namespace tlvx {
void OpenForWriting(TextSink& s, const std::string& path) { s = TextSink{}; s.path = path; s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666); if (s.fd < 0) RaiseErrno(errno, path); }
void OpenMemorySink(TextSink& s, bool console) { s = TextSink{}; s.consoleFit = console; s.width = console ? 80 : 255; }
void WriteText(TextSink& s, std::string_view t) { for (char c : t) WriteByte(s, c); }
void WriteByte(TextSink& s, char c) { s.buffer += c; unsigned char b = c; if (b == 13) s.column = 0; else if (b >= 32) s.column = (s.column + 1) % 256; }
void EndLine(TextSink& s) { WriteText(s, "\r\n"); }
void WriteNumber(TextSink& s, int64_t v) { WriteText(s, FormatNumber(v)); }
void WriteNumber(TextSink& s, float v) { WriteText(s, FormatNumber(v)); }
void WriteMasked(TextSink& s, std::string_view m, int64_t v) { WriteText(s, FormatMasked(m, v)); }
void WriteMasked(TextSink& s, std::string_view m, float v) { WriteText(s, FormatMasked(m, v)); }
void WriteMasked(TextSink& s, std::string_view m, double v) { WriteText(s, FormatMasked(m, v)); }
void TabTo(TextSink& s, int n) { int t = n - 1 < 0 ? 0 : (n - 1) % s.width; if ((int)s.column > t) EndLine(s); while ((int)s.column < t) WriteByte(s, ' '); }
void Spaces(TextSink& s, int n) { if (n > 0) for (int i = 0; i < n % s.width; ++i) WriteByte(s, ' '); }
void FlushSink(TextSink& s) { if (s.fd >= 0 && !s.buffer.empty()) { if (::write(s.fd, s.buffer.data(), s.buffer.size()) < 0) RaiseErrno(errno, s.path); s.buffer.clear(); } }
void CloseSink(TextSink& s) { FlushSink(s); if (s.fd >= 0) ::close(s.fd); s.fd = -1; }
void AbandonSink(TextSink& s) { if (s.fd >= 0) ::close(s.fd); s.fd = -1; s.buffer.clear(); }
}  // namespace tlvx
