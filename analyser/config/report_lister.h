// The full-screen report lister of -L and -LL.
#pragma once

#include <string>

namespace tlvx {

/// Shows `path` in the lister (on a terminal) or writes it to standard output.
void ListReport(const std::string& path);

}  // namespace tlvx
