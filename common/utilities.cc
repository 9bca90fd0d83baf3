// Placeholder until this module lands.
#include "common/utilities.h"

namespace tlvx {
namespace { int exitCode = 0; }
std::string ProgramPath() { return {}; }
bool FileExists(std::string_view) { return false; }
std::string ErrorText(int n) { return n == 53 ? "File not found" : "Undefined error"; }
void SetExitCode(int code) { exitCode = code & 255; }
int ExitCode() { return exitCode; }
std::string NextToken(int& p, std::string_view, std::string_view) { p = 0; return {}; }
int FindLast(int, std::string_view, std::string_view) { return 0; }
int LastFilledIndex(const std::string*, int) { return 0; }
std::string TrimText(std::string_view t) { return std::string(t); }
void ToPlainAscii(std::string&) {}
}  // namespace tlvx
