#include "analyser/logpass/binkd_line.h"

#include "analyser/logpass/log_columns.h"
#include "common/ascii.h"

namespace tlvx {

namespace {

// Columns 3-17 of `p` (0-based 2..16): "DD Mon HH:MM:SS", any letters as month.
bool StampShape(const char* p) {
  return IsDigit(p[2]) && IsDigit(p[3]) && p[4] == ' ' && IsLetter(p[5]) && IsLetter(p[6]) &&
         IsLetter(p[7]) && p[8] == ' ' && IsDigit(p[9]) && IsDigit(p[10]) && p[11] == ':' &&
         IsDigit(p[12]) && IsDigit(p[13]) && p[14] == ':' && IsDigit(p[15]) && IsDigit(p[16]);
}

}  // namespace

bool HasLogStamp(std::string_view line) {
  return line.size() >= OffsetOf(kStampColumn) + kStampWidth && StampShape(line.data());
}

}  // namespace tlvx
