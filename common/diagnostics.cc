// A name may hold any byte a file name can; control bytes become "?" so
// that a name with a line end in it cannot forge a second line.
#include "common/diagnostics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/failure.h"
#include "common/utilities.h"

namespace tlvx {

namespace {

std::string program = "tolvex";
std::string* captured = nullptr;

void AppendVisible(std::string& out, std::string_view text) {
  for (char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    out += b < 32 || b == 127 ? '?' : c;
  }
}

// True when standard error shows on the very terminal the screens use.
// The terminal layer's mode is not asked: asking settles it, and a line
// may come before standard output is where the screens will go.
bool ErrorsOnTheScreen() {
  if (!isatty(STDOUT_FILENO) || !isatty(STDERR_FILENO)) return false;
  struct stat out {
  }, err{};
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return true;
  return out.st_rdev == err.st_rdev;
}

void Emit(std::string_view name, std::string_view text) {
  WriteErrorLine(DiagnosticLine(name, text));
}

}  // namespace

void WriteErrorLine(std::string_view text) {
  std::string line(text);
  if (captured != nullptr) {
    *captured += line;
    *captured += '\n';
    return;
  }
  line += '\n';
  const char* at = line.data();
  size_t left = line.size();
  while (left > 0) {
    const ssize_t put = write(STDERR_FILENO, at, left);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // nowhere left to complain to
    at += put;
    left -= static_cast<size_t>(put);
  }
}

std::string VisibleText(std::string_view text) {
  std::string out;
  AppendVisible(out, text);
  return out;
}

void SetDiagnosticProgram(std::string_view name) { program = std::string(name); }

std::string DiagnosticLine(std::string_view name, std::string_view text) {
  std::string line = program;
  line += ": ";
  if (!name.empty()) {
    AppendVisible(line, name);
    line += ": ";
  }
  AppendVisible(line, text);
  return line;
}

bool DiagnosticsShown() { return captured != nullptr || !ErrorsOnTheScreen(); }

void Diagnose(std::string_view name, std::string_view text) {
  if (!DiagnosticsShown()) return;
  Emit(name, text);
}

void DiagnoseFailure(const RunFailure& failure) {
  Diagnose(failure.detail, failure.reason.empty() ? ErrorText(failure.number) : failure.reason);
}

void DiagnoseAlways(std::string_view name, std::string_view text) { Emit(name, text); }

void CaptureDiagnostics(std::string* capture) { captured = capture; }

}  // namespace tlvx
