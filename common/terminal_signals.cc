// Everything a signal handler touches lives here, in plain variables the
// handlers read.  The handlers call only async-signal-safe functions
// (write, tcsetattr, unlink, kill, sigaction, sigprocmask, raise, _exit).  The
// display texts are prepared by the main program in one of two buffers and
// published by switching an index, so a handler never sees half a text.
#include "common/terminal_signals.h"

#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "common/diagnostics.h"
#include "common/output_files.h"
#include "common/terminal.h"

namespace tlvx {

namespace {

int inputFd = -1;
termios originalModes, quietModes, keyModes;
volatile sig_atomic_t modesInForce = 0;  // 0 as found, 1 quiet, 2 key reading

struct SignalTexts {
  char restore[512];
  size_t restoreLength = 0;
  char resume[256];
  size_t resumeLength = 0;
};
SignalTexts signalTexts[2];
volatile sig_atomic_t signalTextIndex = 0;
volatile sig_atomic_t displayInUse = 0;

const char* const* cleanupNames = nullptr;
volatile sig_atomic_t cleanupCount = 0;
volatile sig_atomic_t childGroup = 0;  // the running child's process group, or 0

// The line each interrupting signal leaves on standard error, made when
// the handlers are installed; empty when standard error is the screen.
struct InterruptLine {
  int signal;
  char text[160];
  size_t length;
};
InterruptLine interruptLines[] = {{SIGINT, {}, 0}, {SIGTERM, {}, 0}, {SIGHUP, {}, 0}};

volatile sig_atomic_t repaintPending = 0;
volatile sig_atomic_t resizePending = 0;

void WriteAll(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(STDOUT_FILENO, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    data += done;
    size -= static_cast<size_t>(done);
  }
}

void WriteRestore() {
  if (!displayInUse) return;
  const SignalTexts& t = signalTexts[signalTextIndex];
  WriteAll(t.restore, t.restoreLength);
}

extern "C" void OnInterrupt(int sig) {
  WriteRestore();
  if (modesInForce != 0) tcsetattr(inputFd, TCSANOW, &originalModes);
  // The child first, so that it writes nothing more into the files.
  // A stopped child gets the SIGTERM only once continued.
  if (childGroup > 0) {
    const pid_t group = childGroup;
    kill(-group, SIGTERM);
    kill(-group, SIGCONT);
    // A program that ignores SIGTERM must not outlive the run: a second
    // for the group to go, then SIGKILL.  The leader, ended, stays in the
    // group until it is reaped.
    for (int i = 0; i < 20 && kill(-group, 0) == 0; ++i) {
      waitpid(group, nullptr, WNOHANG);
      const timespec pause{0, 50 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    kill(-group, SIGKILL);
  }
  for (int i = 0; i < cleanupCount; ++i) unlink(cleanupNames[i]);
  DiscardOutputsInSignalHandler();
  for (const InterruptLine& line : interruptLines) {
    if (line.signal == sig && line.length > 0) {
      const ssize_t ignored = ::write(STDERR_FILENO, line.text, line.length);
      (void)ignored;
    }
  }
  _exit(1);
}

extern "C" void OnStop(int) {
  const int savedErrno = errno;
  const int modes = modesInForce;
  WriteRestore();
  if (modes != 0) tcsetattr(inputFd, TCSANOW, &originalModes);

  // Stop for real: the default action, with the signal let through.
  struct sigaction act {};
  act.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &act, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);

  // Continued: the modes and the screen come back.
  act.sa_handler = OnStop;
  act.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &act, nullptr);
  if (modes != 0 && tcgetpgrp(inputFd) == getpgrp()) {
    tcsetattr(inputFd, TCSANOW, modes == 2 ? &keyModes : &quietModes);
  }
  if (displayInUse) {
    const SignalTexts& t = signalTexts[signalTextIndex];
    WriteAll(t.resume, t.resumeLength);
  }
  repaintPending = 1;
  errno = savedErrno;
}

extern "C" void OnResize(int) {
  resizePending = 1;
  repaintPending = 1;
}

void Catch(int sig, void (*handler)(int)) {
  struct sigaction old {};
  if (sigaction(sig, nullptr, &old) != 0) return;
  if (old.sa_handler == SIG_IGN || old.sa_handler == handler) return;
  struct sigaction act {};
  act.sa_handler = handler;
  sigemptyset(&act.sa_mask);
  act.sa_flags = SA_RESTART;
  sigaction(sig, &act, nullptr);
}

}  // namespace

void AdoptInputTerminal(int fd) {
  inputFd = -1;
  if (fd < 0 || tcgetattr(fd, &originalModes) != 0) return;
  quietModes = originalModes;
  quietModes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  keyModes = quietModes;
  keyModes.c_lflag &= ~static_cast<tcflag_t>(ICANON | IEXTEN);
  keyModes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
  keyModes.c_cc[VMIN] = 1;
  keyModes.c_cc[VTIME] = 0;
  inputFd = fd;
}

int InputTerminal() { return inputFd; }

bool InputInForeground() { return inputFd >= 0 && tcgetpgrp(inputFd) == getpgrp(); }

void ApplyInputModes(int which) {
  if (inputFd < 0 || which == modesInForce) return;
  const termios& m = which == 2 ? keyModes : which == 1 ? quietModes : originalModes;
  // A program sent to the background meanwhile must not be stopped for it.
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  if (tcsetattr(inputFd, TCSANOW, &m) == 0) modesInForce = which;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void PublishSignalTexts(std::string_view restore, std::string_view resume) {
  const int next = 1 - signalTextIndex;
  SignalTexts& t = signalTexts[next];
  t.restoreLength = restore.size() < sizeof t.restore ? restore.size() : 0;
  std::memcpy(t.restore, restore.data(), t.restoreLength);
  t.resumeLength = resume.size() < sizeof t.resume ? resume.size() : 0;
  std::memcpy(t.resume, resume.data(), t.resumeLength);
  std::atomic_signal_fence(std::memory_order_release);
  signalTextIndex = next;
}

void MarkDisplayInUse() { displayInUse = 1; }

void CatchInterrupts() {
  const bool shown = DiagnosticsShown();
  for (InterruptLine& line : interruptLines) {
    const char* name = line.signal == SIGINT    ? "SIGINT"
                       : line.signal == SIGTERM ? "SIGTERM"
                                                : "SIGHUP";
    std::string text =
        DiagnosticLine("", std::string("ended by ") + name +
                               "; its unfinished files removed, earlier outputs kept");
    text += '\n';
    line.length = shown && text.size() <= sizeof line.text ? text.size() : 0;
    if (line.length > 0) std::memcpy(line.text, text.data(), text.size());
  }
  Catch(SIGINT, OnInterrupt);
  Catch(SIGTERM, OnInterrupt);
  Catch(SIGHUP, OnInterrupt);
}

void CatchStopsAndResizes() {
  Catch(SIGTSTP, OnStop);
  Catch(SIGWINCH, OnResize);
}

bool TakeRepaintRequest(bool& resized) {
  resized = false;
  if (!repaintPending) return false;
  repaintPending = 0;
  resized = resizePending != 0;
  resizePending = 0;
  return true;
}

bool ResizePending() { return resizePending != 0; }

void SetInterruptCleanupFiles(const char* const* names, int count) {
  cleanupCount = 0;
  cleanupNames = names;
  std::atomic_signal_fence(std::memory_order_release);
  cleanupCount = count;
}

void SetInterruptChildGroup(int group) { childGroup = group; }

void InstallInterruptHandlers() { CatchInterrupts(); }

}  // namespace tlvx
