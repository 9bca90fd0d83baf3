/*
 * Turns what a user writes for a point in time into a second of local time, and such seconds back
 * into text. ParseWhen tries the plain words first, then the "days ago" form, and last the fixed
 * columns of a date with an optional time. Nothing is kept between calls: the current time comes
 * in as `now`, and an error goes back as a text instead of being raised.
 */
#include "analyser/run/date_window.h"

#include <cstdio>

namespace tlvx {

namespace {

constexpr const char* kForms =
    "is not a date: use YYYY-MM-DD, YYYY-MM-DD HH:MM[:SS], today, yesterday or N days ago";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only `a` is lowered, so `b` has to be given in lower case.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != b[i]) return false;
  return true;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Exactly `width` digits at `at`.
bool Digits(std::string_view s, size_t at, size_t width, int& value) {
  // Digits checks its own bounds, so callers may ask past the end; on a bad digit `value` is left
  // partly built.
  if (at + width > s.size()) return false;
  value = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

LocalSeconds Midnight(LocalSeconds at) {
  // Division rounds toward zero, so a time before second 0 that is not itself a midnight needs one
  // day less: -1 gives 0 - 1, the midnight before it.
  const LocalSeconds days = at / kSecondsPerDay - (at % kSecondsPerDay < 0 ? 1 : 0);
  return days * kSecondsPerDay;
}

// "N days ago" (also "1 day ago"), blanks between the words.
bool DaysAgo(std::string_view s, LocalSeconds now, LocalSeconds& at) {
  size_t i = 0;
  long long n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    n = n * 10 + (s[i] - '0');
    // Checked after each digit, so a long run of digits stops here before `n` can overflow.
    if (n > 1000000) return false;
    ++i;
  }
  if (i == 0) return false;
  std::string_view rest = s.substr(i);
  // Takes the next word off `rest` if it is `a` or a non-empty `b`. For "3 days ago" `rest` goes
  // from " days ago" to " ago" to nothing; "3days ago" passes too, as no blank is required.
  const auto word = [&rest](std::string_view a, std::string_view b) {
    rest = Trimmed(rest);
    const size_t end = rest.find_first_of(" \t");
    const std::string_view w = rest.substr(0, end);
    if (!SameWord(w, a) && (b.empty() || !SameWord(w, b))) return false;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    return true;
  };
  if (!word("days", "day") || !word("ago", "") || !Trimmed(rest).empty()) return false;
  at = Midnight(now) - n * kSecondsPerDay;
  return true;
}

}  // namespace

std::string ParseWhen(std::string_view text, LocalSeconds now, LocalSeconds& at) {
  const std::string_view s = Trimmed(text);
  if (SameWord(s, "today")) {
    at = Midnight(now);
    return {};
  }
  if (SameWord(s, "yesterday")) {
    at = Midnight(now) - kSecondsPerDay;
    return {};
  }
  if (DaysAgo(s, now, at)) return {};
  CivilTime t;
  // The length is tested before s[4] and s[7] are read, so the order of these conditions matters.
  if (!Digits(s, 0, 4, t.year) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, t.month) ||
      s[7] != '-' || !Digits(s, 8, 2, t.day))
    return kForms;
  if (s.size() > 10) {
    const char sep = s[10];
    const bool timed = (sep == ' ' || sep == 'T' || sep == 't') && Digits(s, 11, 2, t.hour) &&
                       s.size() >= 16 && s[13] == ':' && Digits(s, 14, 2, t.minute);
    if (!timed) return kForms;
    // Past the minutes only exactly ":SS" may follow, so the text has 16 or 19 characters;
    // "08:05:1" is refused.
    if (s.size() > 16 && !(s.size() == 19 && s[16] == ':' && Digits(s, 17, 2, t.second)))
      return kForms;
  }
  // The columns show only that the digits are there; a text like 2026-02-30 gets as far as this
  // check.
  if (!IsValidCivil(t)) return "names a day or a time that does not exist";
  at = LocalSecondsOf(t);
  return {};
}

std::string CheckWindow(const DateWindow& w) {
  // Equal ends are refused as well: the end is exclusive, so no second would lie inside.
  if (w.hasSince && w.hasUntil && w.until <= w.since)
    return "the window ends before it starts (--until is not after --since)";
  return {};
}

std::string DateText(LocalSeconds at) {
  const CivilTime t = CivilOf(at);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

std::string DateTimeText(LocalSeconds at) {
  const CivilTime t = CivilOf(at);
  char text[24];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

}  // namespace tlvx
