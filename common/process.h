// The process part of the platform layer: the standard descriptors at
// start-up, running a command through the shell with redirected input and
// output, and waiting for it.
#pragma once

#include <string>

namespace tlvx {

/// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so
/// that no file the program opens later takes its number (a warning would
/// land in a record file, standard input would read the lock file).  The
/// first thing each program does.
void OpenClosedStandardDescriptors();

/// Runs `command` through /bin/sh with LC_ALL=C, in a process group of its
/// own, and waits.  `inputFd` and `outputFd` (unless -1) become its standard
/// input and output.  Returns the command's exit status (127 when the shell
/// could not find the program, 128 + n after signal n); raises a RunFailure
/// when no process could start.
int RunShellCommand(const std::string& command, int inputFd = -1, int outputFd = -1);

/// Looks `program` up on PATH without regard to case; returns the name to
/// use (as found on PATH), or `program` unchanged when nothing matches.
std::string FindProgramOnPath(const std::string& program);

}  // namespace tlvx
