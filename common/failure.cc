// Failure numbers follow the table of ErrorText, so a platform error is
// translated once, here, into the kind the error box names.  Errors without a
// counterpart keep their errno value visible as 1000 + errno: a number the
// table does not list, so the box says "Undefined error" rather than a
// wrong kind.
#include "common/failure.h"

#include <cerrno>
#include <utility>

namespace tlvx {

void RaiseFailure(int number, std::string detail) {
  throw RunFailure{number, std::move(detail)};
}

int FailureNumberFromErrno(int err) {
  switch (err) {
    case ENOENT: return 53;   // File not found
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 61;    // Disk is full
    case EACCES:
    case EPERM:
    case EISDIR: return 75;   // Access denied (DOS answers so for a directory)
    case EROFS: return 70;    // Write protect violation
    case ENOTDIR: return 76;  // Path not found
    case EMFILE:
    case ENFILE: return 78;   // Too many handles
    case EIO: return 57;      // Device I/O error
    case ENAMETOOLONG: return 64;  // Bad filename
    case ENOMEM: return 7;    // Out of memory
    case EBADF: return 52;    // Bad file number
    case EEXIST: return 58;   // File already exists
    case EXDEV: return 74;    // Rename across disks
    case ENXIO:
    case ENODEV: return 68;   // Device unavailable
    default: return 1000 + err;
  }
}

void RaiseErrno(int err, std::string detail) {
  RaiseFailure(FailureNumberFromErrno(err), std::move(detail));
}

}  // namespace tlvx
