// The files the programs write, made safe in a directory that others may
// write to as well.  Every file is created new for the run: whatever stands
// under its name (a file of an earlier run, a link, a pipe) is removed first
// and the file is made with O_EXCL and O_NOFOLLOW, so nothing planted there
// is ever written through.  A finished output (the report, the data file,
// the companions' files) is written under a staging name beside it and put
// in place by a rename only when it is complete and on disk; until then the
// earlier output stays exactly as it was.  The run's own temporary files
// are read back through OpenOwnRead, which refuses anything that took
// their place meanwhile.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace tlvx {

/// Removes what stands under `path` (a file, link, pipe or socket; a
/// directory or a device raises 75 "Access denied") and creates a new empty
/// regular file there with `mode` less the umask; returns its descriptor.
/// Raises a RunFailure on failure.
int CreateFreshFile(const std::string& path, mode_t mode);

/// Opens a file this run made with CreateFreshFile for raw reading.  No link
/// is followed, and the file must be a regular file with no second name
/// and the owner the run's new files get, so nobody who can write the
/// directory can swap another file in between its writing and its reading;
/// 75 "Access denied" otherwise, and the failures of OpenRawRead.
int OpenOwnRead(const std::string& path);

/// Opens a file that a program reads from its directory or that the user
/// names as an input other than a log (the companions' inputs, the report
/// -LL lists, a response file, a language file) for raw reading.  No link
/// is followed and a pipe is never waited on: the file must be a regular
/// file with one name, owned by the owner the run's new files get or by
/// root, so that nobody who can write the directory can have another
/// file read (and copied into an output) in its place.  Anything else is
/// 75 "Access denied" with a reason that says what stood there.
int OpenCheckedRead(const std::string& path);

/// The name an output of the directory is written under until
/// CommitOutputs: the final name followed by ".$$$".
std::string StagingName(std::string_view finalName);

/// How the staging name of an output is made.
enum class Staging {
  /// StagingName: the outputs of the run's own directory, which its lock
  /// keeps to one run at a time.
  kBeside,
  /// The final name, a dot and six random characters, made with O_EXCL in
  /// the target's directory: an output named anywhere (--json, --html),
  /// which runs in other directories may be writing at the same time.
  kUnique,
};

/// Registers `finalName` as an output of this run, creates its staging file
/// new (mode 0666 less the umask) and returns its descriptor; `staging`
/// receives the staging name.  Raises 75 when a directory, a device or a
/// file this user may not write stands under the final name, and for
/// kUnique also a link that another user made (never renamed over).
int CreateStagedOutput(const std::string& finalName, Staging how, std::string& staging);
/// Renames the staged outputs named (every staged one when none is named)
/// over their final names, in the order staged; the writers have closed and
/// synced them.  A name that is not staged is passed over.  Each staged file
/// must still be the one the run wrote (device and inode) before any is
/// renamed, and is checked again under its final name.  Raises when one
/// cannot be put in place; then those not yet renamed are removed.
void CommitOutputs(const std::vector<std::string>& finalNames = {});
/// 1 or 2 when `name` stands for standard output or standard error ("-",
/// /dev/stdout, /dev/stderr, /dev/fd/1 ...): such an output is written to
/// the descriptor itself, never replaced by a rename; -1 otherwise.
int StandardDescriptorNamed(std::string_view name);
/// Opens `name` for writing as it is when it is a character device or a
/// named pipe of this user's or root's, reached directly or through a link
/// of theirs; the decision is made from the opened descriptor, so a name
/// swapped meanwhile is never written through.  -1 when the name is to be
/// replaced by a staged output instead (nothing there, a regular file, a
/// link of another user, anything else).  A pipe is opened without waiting
/// for its reader.
int OpenOutputStraight(const std::string& name);

/// Removes the staged files of the outputs named (every one when none is
/// named) that are not yet renamed; never raises.
void DiscardOutputs(const std::vector<std::string>& finalNames = {});
/// The same for a signal handler (async-signal-safe).
void DiscardOutputsInSignalHandler();

}  // namespace tlvx
