// Failure numbers follow the table of ErrorText, so a platform error is
// translated once, here, into the kind the error box names.  Errors without a
// counterpart keep their errno value visible as 1000 + errno: a number the
// table does not list, so the box says "Undefined error" rather than a
// wrong kind.
#include "common/failure.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace tlvx {

void RaiseFailure(int number, std::string detail, std::string reason) {
  throw RunFailure{number, std::move(detail), std::move(reason), {}};
}

int FailureNumberFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;  // DOS answers so for a directory
    case EROFS:
      return kWriteProtectViolation;
    case ENOTDIR:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyHandles;
    case EIO:
      return kDeviceIoError;
    case ENAMETOOLONG:
      return kBadFilename;
    case ENOMEM:
      return kOutOfMemory;
    case EBADF:
      return kBadFileNumber;
    case EEXIST:
      return kFileAlreadyExists;
    case EXDEV:
      return kRenameAcrossDisks;
    case ENXIO:
    case ENODEV:
    case EPIPE:  // a pipe whose reader has gone
      return kDeviceUnavailable;
    default:
      return kErrnoBase + err;
  }
}

void RaiseErrno(int err, std::string detail) {
  RaiseFailure(FailureNumberFromErrno(err), std::move(detail), std::strerror(err));
}

}  // namespace tlvx
