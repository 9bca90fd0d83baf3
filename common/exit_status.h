// How a program run ends, as its exit code: every normal end is a success
// (a report, -H, -LL, -SN, --help), every failure ending a failure, and a
// command line the long options cannot take a usage error.
#pragma once

namespace tlvx {

enum class ExitStatus { kSuccess = 0, kFailure = 1, kUsage = 2 };

/// The process exit code of `status`.
inline int ExitCodeOf(ExitStatus status) { return static_cast<int>(status); }

}  // namespace tlvx
