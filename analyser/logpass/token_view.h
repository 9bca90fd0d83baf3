// NextToken (common/utilities.h) on a view: the same rule, one delimiter
// byte, and the token handed back as a view into the text, so that cutting
// a log line into tokens copies nothing.
#pragma once

#include <string_view>

namespace tlvx {

inline std::string_view NextTokenView(int& position, std::string_view text, char delimiter) {
  const int n = static_cast<int>(text.size());
  const int q = position > 1 ? position - 1 : 0;
  if (q >= n) {
    position = q;
    return {};
  }
  int i = q;
  while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\0')) ++i;
  if (i == n) {
    position = n;
    return text.substr(q);
  }
  const size_t stop = text.find(delimiter, static_cast<size_t>(i));
  if (stop == std::string_view::npos) {
    position = n + 1;
    return text.substr(q);
  }
  position = static_cast<int>(stop) + 2;
  return text.substr(q, stop - q);
}

}  // namespace tlvx
