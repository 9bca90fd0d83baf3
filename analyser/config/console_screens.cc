// Placeholder until this module lands.
#include "analyser/config/console_screens.h"
#include <cstdio>
#include <string>

namespace tlvx {
// Writes the banner, error texts and the finished-output line to standard output as plain lines,
// keeping no state between calls.
void ShowBanner() { std::puts("Binkley/MilqueToast Quorvantiles - Tolvex Version 2.00"); }
void ShowHelp() {}
// A view need not end in a zero byte, so its length is passed as the precision, which printf
// requires as an int.
void ShowErrorBox(std::string_view message) { std::printf("%.*s\n", (int)message.size(), message.data()); }
// The numbers are ignored: a call with 18, 10 prints at the current output position.
void ShowErrorLine(int, int, std::string_view text, int) { std::printf("%.*s\n", (int)text.size(), text.data()); }
void ConsoleBell() {}
void ProgressOpenLog(std::string_view) {}
void ProgressReading(std::string_view, int64_t) {}
void ProgressLogDone(std::string_view, int64_t) {}
void ProgressSortLine(std::string_view) {}
void ShowSpinner(int&, int) {}
// An empty name still prints the label and newline.
void ProgressFinished(std::string_view name) { std::printf("Finished Output: %.*s\n", (int)name.size(), name.data()); }
void ProgressReportHead() {}
void ClearScreenBlock(int, int, int, int, int, int) {}
}  // namespace tlvx
