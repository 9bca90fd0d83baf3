// Linear probing in a table kept at most half full; the hash reads the text
// a word at a time (node fields are 15 to 40 bytes).
#include "analyser/run/text_index.h"

#include <algorithm>
#include <cstring>

namespace tlvx {

namespace {

// Node fields are 15 to 40 bytes: compared as two words where they fit,
// without a call.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() >= 8 && a.size() <= 16) {
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + a.size() - 8, 8);
    std::memcpy(&b1, b.data() + b.size() - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  return a == b;
}

uint32_t TagOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

void Rehash(TextIndex& index) {
  index.slots.assign(std::max<size_t>(64, index.slots.size() * 2), TextIndexSlot{});
  const size_t mask = index.slots.size() - 1;
  for (size_t i = 0; i < index.texts.size(); ++i) {
    const uint64_t hash = TextHash(index.texts[i]);
    size_t slot = hash >> 7 & mask;
    while (index.slots[slot].at >= 0) slot = (slot + 1) & mask;
    index.slots[slot] = {static_cast<int32_t>(i), TagOf(hash)};
  }
}

// The slot that holds `text`, or the free slot where it would go.
size_t SlotOf(const TextIndex& index, std::string_view text) {
  const uint64_t hash = TextHash(text);
  const uint32_t tag = TagOf(hash);
  const size_t mask = index.slots.size() - 1;
  size_t slot = hash >> 7 & mask;
  for (;; slot = (slot + 1) & mask) {
    const TextIndexSlot& s = index.slots[slot];
    if (s.at < 0) break;
    if (s.tag == tag && SameText(index.texts[static_cast<size_t>(s.at)], text)) break;
  }
  return slot;
}

}  // namespace

uint64_t TextHash(std::string_view text) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
  if (text.size() >= 8) {
    // The first and the last eight bytes (overlapping for the usual 15).
    uint64_t first, last;
    std::memcpy(&first, text.data(), 8);
    std::memcpy(&last, text.data() + text.size() - 8, 8);
    h ^= first * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ (h >> 31)) + last * 0x165667B19E3779F9ull;
    for (size_t i = 8; i + 8 < text.size(); i += 8) {  // the middle of a longer text
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull + word;
    }
  } else {
    for (const char c : text) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  }
  h ^= h >> 32;
  return h * 0xD6E8FEB86659FD93ull;
}

int32_t FindText(TextIndex& index, std::string_view text) {
  if (index.last >= 0 && SameText(index.texts[static_cast<size_t>(index.last)], text))
    return index.last;
  if (index.slots.empty()) return -1;
  const int32_t at = index.slots[SlotOf(index, text)].at;
  if (at >= 0) index.last = at;
  return at;
}

uint32_t AddText(TextIndex& index, std::string_view text) {
  const int32_t found = FindText(index, text);
  if (found >= 0) return static_cast<uint32_t>(found);
  if (index.slots.empty()) Rehash(index);
  const int32_t number = static_cast<int32_t>(index.texts.size());
  index.slots[SlotOf(index, text)] = {number, TagOf(TextHash(text))};
  index.texts.emplace_back(text);
  if (index.texts.size() * 2 > index.slots.size()) Rehash(index);
  index.last = number;
  return static_cast<uint32_t>(number);
}

}  // namespace tlvx
