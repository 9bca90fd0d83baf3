#include "common/failure.h"

#include <cerrno>
#include <utility>

namespace tlvx {

void RaiseFailure(int number, std::string detail) {
  throw RunFailure{number, std::move(detail)};
}

int FailureNumberFromErrno(int err) {
  switch (err) {
    case ENOENT: return 53;
    case ENOSPC:
    case EDQUOT: return 61;
    case EACCES:
    case EPERM: return 75;
    case EROFS: return 70;
    case ENOTDIR: return 76;
    case EMFILE:
    case ENFILE: return 78;
    case EIO: return 57;
    case ENAMETOOLONG: return 64;
    case EISDIR: return 75;
    case ENOMEM: return 7;
    case EBADF: return 52;
    case EEXIST: return 58;
    case EXDEV: return 74;
    default:
      // Keep the kind visible as a number outside the table ("Undefined error").
      return 1000 + err;
  }
}

void RaiseErrno(int err, std::string detail) {
  RaiseFailure(FailureNumberFromErrno(err), std::move(detail));
}

}  // namespace tlvx
