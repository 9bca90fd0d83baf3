// The 16-bit key that brings the message records of one node together:
// a CRC-16 (polynomial 0x8005, initial value 0, most significant bit
// first, no reflection, no final XOR) of the record's node field.
#pragma once

#include <cstdint>
#include <string_view>

namespace tlvx {

/// CRC-16 of `bytes`; "123456789" gives 0xFEE8, an empty text 0.
uint16_t Crc16(std::string_view bytes);

/// Key of a message-record line: the CRC-16 of its first comma-separated
/// field without trailing blanks (leading blanks stay).
uint16_t AddressKey(std::string_view line);

}  // namespace tlvx
