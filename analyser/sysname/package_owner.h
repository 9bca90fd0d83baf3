// Which Debian package, if any, installed a file: -SN must not patch a
// program file that dpkg owns without saying what that costs.
#pragma once

#include <string>

namespace tlvx {

/// The package that owns `path` (as `dpkg-query --search` tells), or an
/// empty text when none does or there is no dpkg.
std::string OwningPackage(const std::string& path);

}  // namespace tlvx
