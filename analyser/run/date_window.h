// The date window of a run (--since, --until): the stretch of local time
// whose log lines the run reads.  --since is inclusive, --until exclusive,
// so "--since=yesterday --until=today" is exactly yesterday.
#pragma once

#include <string>
#include <string_view>

#include "analyser/run/local_time.h"

namespace tlvx {

struct DateWindow {
  bool hasSince = false;
  bool hasUntil = false;
  LocalSeconds since = 0;  // the first second inside
  LocalSeconds until = 0;  // the first second after
};

/// Whether the window narrows the run at all.
inline bool IsWindowed(const DateWindow& w) { return w.hasSince || w.hasUntil; }
/// Whether `at` falls inside the window.
inline bool InWindow(const DateWindow& w, LocalSeconds at) {
  return (!w.hasSince || at >= w.since) && (!w.hasUntil || at < w.until);
}

/// Reads a WHEN: "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" (or with "T" in
/// place of the blank), "today", "yesterday" or "N days ago" (midnight N
/// days before today), all local time; `now` says when today is.  Returns
/// what is wrong with the text, or an empty text when `at` is set.
std::string ParseWhen(std::string_view text, LocalSeconds now, LocalSeconds& at);

/// What is wrong with a window whose two ends are both given, or an empty
/// text.
std::string CheckWindow(const DateWindow& w);

/// "2026-03-14" and "2026-03-14 08:05:12".
std::string DateText(LocalSeconds at);
std::string DateTimeText(LocalSeconds at);

}  // namespace tlvx
