// Dense numbers for a run's few distinct texts (node fields, mostly), found
// by a hash of the text without making a string of it: the record stores and
// the activity tables look a node up for every record, millions of times,
// among a few hundred nodes.  The text found last is tried first, since
// records of one node tend to come together.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tlvx {

struct TextIndexSlot {
  int32_t at = -1;   // the text's number; -1: free
  uint32_t tag = 0;  // the high half of its hash, so that most other texts fail without a compare
};

struct TextIndex {
  std::vector<std::string> texts;    // by number, in the order first added
  std::vector<TextIndexSlot> slots;  // open addressing into `texts`
  int32_t last = -1;                 // the number found or added last
};

/// The number of `text`, or -1 when it was never added.
int32_t FindText(TextIndex& index, std::string_view text);
/// The number of `text`, added (as the next number) when new.
uint32_t AddText(TextIndex& index, std::string_view text);
/// The hash the index files a text under.
uint64_t TextHash(std::string_view text);

}  // namespace tlvx
