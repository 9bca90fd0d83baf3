// Messages on standard error, one line each, in the form
// "tolvex: NAME: what went wrong", for cron jobs and scripts that read only
// standard error.  They keep off the terminal the screens are drawn on,
// where the next screen would paint over them or they would tear the
// screen; the screens themselves say the same there.
#pragma once

#include <string>
#include <string_view>

namespace tlvx {

struct RunFailure;

/// Sets the word that starts every line (default "tolvex").
void SetDiagnosticProgram(std::string_view name);
/// "PROGRAM: NAME: TEXT" (or "PROGRAM: TEXT" for an empty name) on standard
/// error, unless standard error is the terminal the screens are drawn on.
void Diagnose(std::string_view name, std::string_view text);
/// The line for a failure: the file it names and what went wrong, in the
/// system's words where it gave them, else the failure's text.
void DiagnoseFailure(const RunFailure& failure);
/// The same line whatever standard error is (usage errors, before any screen).
void DiagnoseAlways(std::string_view name, std::string_view text);
/// `line` as it stands on standard error, whatever that is (a usage hint).
void WriteErrorLine(std::string_view line);
/// `text` with its control bytes as "?", as every line of these shows a
/// name taken from outside (a log's name may hold an escape byte).
std::string VisibleText(std::string_view text);
/// The line Diagnose writes, without its line end.
std::string DiagnosticLine(std::string_view name, std::string_view text);
/// True when Diagnose writes its lines (standard error is not the screens'
/// terminal, or the lines are captured).
bool DiagnosticsShown();
/// Tests: the lines go to `capture` instead (nullptr: to standard error again).
void CaptureDiagnostics(std::string* capture);

}  // namespace tlvx
