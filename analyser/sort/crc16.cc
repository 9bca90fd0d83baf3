// A table-driven form of the bit-by-bit register update: for each byte the
// table holds what eight shifts of the register's high byte contribute, so
// the key costs one lookup per address byte.
#include "analyser/sort/crc16.h"

#include <array>

#include "common/ascii.h"

namespace tlvx {

namespace {

constexpr uint16_t kPolynomial = 0x8005;

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    uint16_t reg = static_cast<uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit) {
      const bool feedback = (reg & 0x8000) != 0;
      reg = static_cast<uint16_t>(reg << 1);
      if (feedback) reg ^= kPolynomial;
    }
    table[byte] = reg;
  }
  return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

}  // namespace

uint16_t Crc16(std::string_view bytes) {
  uint16_t reg = 0;
  for (unsigned char c : bytes) {
    reg = static_cast<uint16_t>((reg << 8) ^ kTable[((reg >> 8) ^ c) & 0xFF]);
  }
  return reg;
}

uint16_t AddressKey(std::string_view line) {
  // The node field is the text before the first comma, as NextToken gives
  // it; taken as a view so that keying a line allocates nothing.
  return Crc16(TrimTrailingBlanks(line.substr(0, line.find(','))));
}

}  // namespace tlvx
