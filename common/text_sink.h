// TextSink: an output channel that tracks the print column the way every
// report layout expects (printable bytes advance it, CR resets it, other
// control bytes leave it).  A sink writes to a disk file through a buffer,
// or collects its bytes in memory (for console lines and for tests).  A
// sink owns its file: one still open when the sink goes away is abandoned,
// so only CloseSink writes out the rest and reports what went wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/number_format.h"
#include "common/output_files.h"

namespace tlvx {

struct TextSink {
  int fd = -1;               // open file, or -1 for a memory sink
  std::string path;          // the file's name, for failures
  unsigned column = 0;       // printable bytes since the last CR, modulo 256
  int width = 255;           // tabulation width: 255 for a disk file, 80 for the console
  bool consoleFit = false;   // apply the console fit rule (80 columns)
  bool syncOnClose = false;  // an output: on disk before it is put in place
  int64_t written = 0;       // bytes written to the file so far
  int64_t writingBack = 0;   // of those, bytes the system was told to write back
  std::string buffer;        // pending bytes (file) or the collected text (memory)

  TextSink() = default;
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  /// Abandons a file still open (see AbandonSink); never raises.
  ~TextSink();
};

/// Creates `path` new for writing, readable by the user only (a temporary
/// file; see CreateFreshFile); raises a RunFailure on error.
void OpenForWriting(TextSink& sink, const std::string& path);
/// Opens the output `finalName` for writing: a new file under its staging
/// name (mode 0666 less the umask), synced on close, put in place by
/// CommitOutputs.
void OpenOutputForWriting(TextSink& sink, const std::string& finalName,
                          Staging how = Staging::kBeside);
/// Writes to `fd`, opened already (a device or pipe the user named, a
/// standard descriptor); `path` names it in failures.  The sink closes it.
void AdoptForWriting(TextSink& sink, int fd, const std::string& path);
/// Makes `sink` a memory sink; `console` selects width 80 and the fit rule.
void OpenMemorySink(TextSink& sink, bool console = false);
/// Makes `sink` a file sink on a new file of no name in `directory`,
/// readable by the user only, which goes away when it is closed; `path`
/// names it in failures.  False (the sink as it was) when the file system
/// keeps no such files or the file cannot be made.
bool OpenUnnamedForWriting(TextSink& sink, const std::string& directory, const std::string& path);
/// Writes out what `from` buffers and appends all it wrote to its file
/// (from the file's start) to `sink`'s file, behind what `sink` buffers;
/// the column is then `from`'s.  Both must be file sinks.  Raises a
/// RunFailure (naming `sink`) when reading or writing fails.
void AppendSinkFile(TextSink& sink, TextSink& from);

void WriteText(TextSink& sink, std::string_view text);
void WriteByte(TextSink& sink, char byte);
/// Appends CR LF.
void EndLine(TextSink& sink);
/// `text` and a line end.
void WriteLine(TextSink& sink, std::string_view text);
/// Default number forms.
void WriteNumber(TextSink& sink, int64_t value);
void WriteNumber(TextSink& sink, float value);
inline void WriteNumber(TextSink& sink, int value) { WriteNumber(sink, int64_t{value}); }
/// Masked number forms.
void WriteMasked(TextSink& sink, std::string_view mask, int64_t value);
void WriteMasked(TextSink& sink, std::string_view mask, float value);
void WriteMasked(TextSink& sink, std::string_view mask, double value);
inline void WriteMasked(TextSink& sink, std::string_view mask, int value) {
  WriteMasked(sink, mask, int64_t{value});
}
/// The same through a mask parsed before (the report rows' constants).
void WriteMasked(TextSink& sink, const NumberMask& mask, int64_t value);
void WriteMasked(TextSink& sink, const NumberMask& mask, float value);
void WriteMasked(TextSink& sink, const NumberMask& mask, double value);
inline void WriteMasked(TextSink& sink, const NumberMask& mask, int value) {
  WriteMasked(sink, mask, int64_t{value});
}
/// Moves to column n (1-based), ending the line first when already past it.
void TabTo(TextSink& sink, int n);
/// Appends n blanks (n modulo the line width; negative writes none).
void Spaces(TextSink& sink, int n);

/// Writes out what is buffered; raises a RunFailure when the write fails.
void FlushSink(TextSink& sink);
/// Flushes (and for an output syncs) and closes a file sink; raises a
/// RunFailure when that fails.  The file is closed either way.
void CloseSink(TextSink& sink);
/// Closes without flushing or raising (used while handling a failure).
void AbandonSink(TextSink& sink);

}  // namespace tlvx
