// Run-time failures.  Every failure carries the failure number whose text
// ErrorText gives; low-level code raises it and exactly one place (the
// driver's error handler) catches it.
#pragma once

#include <string>

namespace tlvx {

/// The failure numbers, each with the text ErrorText gives it.
enum FailureNumber : int {
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kDeviceFault = 25,
  kOutOfPaper = 27,
  kUndefinedFailure = 51,  // no entry of the table: shown as "Undefined error"
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFilename = 64,
  kDirectoryFull = 67,
  kDeviceUnavailable = 68,
  kWriteProtectViolation = 70,
  kDriveNotReady = 71,
  kDiskMediaError = 72,
  kNetworkNotInstalled = 73,
  kRenameAcrossDisks = 74,
  kAccessDenied = 75,
  kPathNotFound = 76,
  kInvalidDrive = 77,
  kTooManyHandles = 78,
  kBadFatImage = 79,
  kInvalidTimeData = 80,
  kInvalidDateData = 81,
  kInvalidParameter = 82,
  kBufferTooSmall = 83,
  kCurrentDirectoryRenamed = 84,
  kLockingConflict = 85,
  kSharingConflict = 86,
  kReadOnlyConflict = 87,
  kTooFewElements = 100,
  // Platform errors without a counterpart: 1000 + errno.
  kErrnoBase = 1000,
};

struct RunFailure {
  int number;          // a FailureNumber, e.g. kFileNotFound
  std::string detail;  // the file concerned (or what was being done)
  std::string reason;  // what went wrong, for standard error; empty: the failure text
  std::string note;    // a further line for the error screen; empty for most
};

/// Raises a RunFailure with the given number.
[[noreturn]] void RaiseFailure(int number, std::string detail = {}, std::string reason = {});

/// Maps a platform errno value onto the failure number of its kind.
int FailureNumberFromErrno(int err);

/// Raises the failure that matches errno `err`; its reason is the
/// system's own text for `err`.
[[noreturn]] void RaiseErrno(int err, std::string detail = {});

}  // namespace tlvx
