// The lock is taken before anything is read, so a companion never reads an
// analyser run's outputs while they are being replaced.  Cron mails
// standard error, so a failure is named there with its file and reason.
#include "common/companion_run.h"

#include <unistd.h>

#include <cstdio>

#include "common/diagnostics.h"
#include "common/failure.h"
#include "common/output_files.h"
#include "common/run_lock.h"
#include "common/terminal.h"

namespace tlvx {

bool ConsoleLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputs("\n", stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

ExitStatus RunCompanion(const char* program, std::string_view failedLine, TextSink& out,
                        const std::function<bool()>& body) {
  try {
    SetDiagnosticProgram(program);
    if (!LockCurrentDirectory()) {
      ConsoleLine(LockHeldMessage());
      DiagnoseLockHeld();
      ConsoleLine(failedLine);
      return ExitStatus::kFailure;
    }
    InstallInterruptHandlers();
    return body() ? ExitStatus::kSuccess : ExitStatus::kFailure;
  } catch (const RunFailure& failure) {
    DiagnoseFailure(failure);
    if (isatty(STDOUT_FILENO)) std::fputs("\a", stdout);
    ConsoleLine(failedLine);
    AbandonSink(out);
    DiscardOutputs();
    return ExitStatus::kFailure;
  }
}

}  // namespace tlvx
