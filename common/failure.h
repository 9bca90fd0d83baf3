// Run-time failures.  Every failure carries the failure number whose text
// ErrorText gives; low-level code raises it and exactly one place (the
// driver's error handler) catches it.
#pragma once

#include <string>

namespace tlvx {

struct RunFailure {
  int number;          // failure number, e.g. 53 "File not found"
  std::string detail;  // what was being done, for the plain-text console only
};

/// Raises a RunFailure with the given number.
[[noreturn]] void RaiseFailure(int number, std::string detail = {});

/// Maps a platform errno value onto the failure number of its kind.
int FailureNumberFromErrno(int err);

/// Raises the failure that matches errno `err`.
[[noreturn]] void RaiseErrno(int err, std::string detail = {});

}  // namespace tlvx
