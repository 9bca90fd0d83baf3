// One run at a time in a directory.  The analyser and both companions take
// an exclusive lock on the lock file TLVXRpt.Lck of the current directory
// before they create any file, and hold it until they end; the kernel
// releases it when a process dies, however it dies.
#pragma once

#include <string>

namespace tlvx {

inline constexpr const char* kLockFile = "TLVXRpt.Lck";

/// Takes the lock of the current directory, making the lock file when it is
/// missing.  False when another process holds it; raises a RunFailure when
/// the lock file cannot be made or opened.
bool LockCurrentDirectory();

/// The message for a run that finds the lock held, naming the directory.
std::string LockHeldMessage();
/// The line on standard error for a held lock, naming the directory.
void DiagnoseLockHeld();
/// The current directory's full name ("." when it cannot be told).
std::string CurrentDirectoryName();

}  // namespace tlvx
