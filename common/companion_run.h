// The frame the two companion programs share: their name on standard
// error, the directory's lock, the interrupt handlers, and the one way a
// failure ends them (told on standard error and the console, the output
// being written abandoned, every staged output removed).  Their own work
// is the body; they read and write files only, so a body's failures are
// RunFailures.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "common/exit_status.h"
#include "common/text_sink.h"

namespace tlvx {

/// Runs `body` as the companion `program`; `failedLine` is its console
/// line for a failure or a held lock, and `out` the sink the body writes
/// its outputs through.  `body` returns false when a console line of its
/// own could not be written, which makes the run a failure.
ExitStatus RunCompanion(const char* program, std::string_view failedLine, TextSink& out,
                        const std::function<bool()>& body);

/// Writes `text` and a line end to standard output; false when it could
/// not be written.
bool ConsoleLine(std::string_view text);

}  // namespace tlvx
