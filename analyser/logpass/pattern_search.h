// Finding the log patterns in one log line.  Every pattern is the mailer tag,
// a blank and a message, so the line is searched once for the tag, and the
// messages that can follow each occurrence are told apart by their first
// byte; ScanLine thus answers all "found from column 19" questions at once.
// "From column 19" and "anywhere" are about where an occurrence starts.
// A table is built once per mailer and only read afterwards, so any number
// of threads may scan lines with it at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/run/report_texts.h"

namespace tlvx {

/// The search tables of one mailer's patterns.  Not copyable: the
/// candidates point into the table's own texts.
struct PatternTable {
  // A message that may follow a place: its first (up to) sixteen bytes as
  // two words with the masks of the bytes that count, so that most
  // comparisons are two loads and two checks, and the rest for the longer ones.
  struct Candidate {
    uint64_t headWord;
    uint64_t headMask;
    uint64_t nextWord;  // bytes 8 to 15
    uint64_t nextMask;
    const char* text;  // the whole message
    uint32_t size;
    uint32_t bit;  // 1 << pattern
  };
  std::string tag;
  std::array<std::string, kPatternCount> text;  // the whole patterns
  size_t tagSize = 0;
  char tagFirst = 0;
  uint32_t tagWord = 0;  // the tag as a word, when it is four bytes long
  std::array<Candidate, kPatternCount> candidates{};
  // The candidates are grouped by a hash of the first bytes that every
  // message has (up to eight), so that a place usually meets one candidate
  // or none: a group holds the messages that share those bytes.
  uint64_t keyMask = 0xFF;
  uint64_t keyMultiplier = 1;
  std::array<uint8_t, 256> groupStart{};
  std::array<uint8_t, 256> groupCount{};
  uint32_t emptyMessages = 0;  // patterns that are tag and blank alone
  uint32_t wholePatterns = 0;  // patterns not made of tag, blank and message: searched whole

  PatternTable() = default;
  PatternTable(const PatternTable&) = delete;
  PatternTable& operator=(const PatternTable&) = delete;
};

/// Builds `table` for the tag and the whole pattern texts given.
void BuildPatternTable(PatternTable& table, std::string_view mailerTag,
                       const std::array<std::string, kPatternCount>& patterns);

/// The patterns found from column 19 in `line`, a bit per pattern, in
/// `found`.  Returns false when the mailer tag does not occur from column
/// 19, in which case nothing is found.
bool ScanLine(const PatternTable& table, std::string_view line, uint32_t& found);
/// Every pattern found anywhere in `line` (from column 1), given `found`
/// from ScanLine for the same line.
uint32_t FoundAnywhere(const PatternTable& table, std::string_view line, uint32_t found);

/// ScanLine and FoundAnywhere at once: `found` from column 19 and
/// `anywhere` (every pattern found anywhere, `found` among them).
bool ScanLineEverywhere(const PatternTable& table, std::string_view line, uint32_t& found,
                        uint32_t& anywhere);

/// Whether bit `p` is set in a set of found patterns.
inline bool Has(uint32_t found, Pattern p) { return (found >> p) & 1u; }

}  // namespace tlvx
