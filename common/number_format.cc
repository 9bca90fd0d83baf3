// Placeholder until this module lands.
#include "common/number_format.h"

namespace tlvx {
void AppendNumber(std::string& out, int64_t value) { out += ' '; out += std::to_string(value); out += ' '; }
void AppendNumber(std::string& out, float value) { out += ' '; out += std::to_string(value); out += ' '; }
void AppendMasked(std::string& out, std::string_view, int64_t value) { out += std::to_string(value); }
void AppendMasked(std::string& out, std::string_view, float value) { out += std::to_string(value); }
void AppendMasked(std::string& out, std::string_view, double value) { out += std::to_string(value); }
std::string FormatNumber(int64_t v) { std::string s; AppendNumber(s, v); return s; }
std::string FormatNumber(float v) { std::string s; AppendNumber(s, v); return s; }
std::string FormatMasked(std::string_view m, int64_t v) { std::string s; AppendMasked(s, m, v); return s; }
std::string FormatMasked(std::string_view m, float v) { std::string s; AppendMasked(s, m, v); return s; }
std::string FormatMasked(std::string_view m, double v) { std::string s; AppendMasked(s, m, v); return s; }
}  // namespace tlvx
