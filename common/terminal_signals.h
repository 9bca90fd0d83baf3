// The part of the terminal layer that must work inside signal handlers:
// the input terminal's modes, the texts that reset the display, and the
// handlers for interruption, job control and resizing.  Used by
// common/terminal.cc only.
#pragma once

#include <string_view>

namespace tlvx {

/// Takes `fd` (a terminal, or -1 for none) as the keyboard and saves its
/// modes as found.
void AdoptInputTerminal(int fd);
/// The keyboard's descriptor, or -1.
int InputTerminal();
/// True when the program may change the keyboard's modes (foreground).
bool InputInForeground();
/// 0: the modes as found; 1: no echo; 2: keys one by one, no echo.
void ApplyInputModes(int which);

/// What the handlers send to the display: `restore` before the program
/// ends or stops, `resume` when it is continued.
void PublishSignalTexts(std::string_view restore, std::string_view resume);
/// The display is in use: the handlers write the texts from now on.
void MarkDisplayInUse();

/// Ctrl-C, SIGTERM and SIGHUP: display and keyboard restored, the cleanup
/// files removed, exit code 1.  Signals ignored at start stay ignored.
void CatchInterrupts();
/// Ctrl-Z and resizes, for a program that draws the screen.
void CatchStopsAndResizes();
/// True once after a continue or a resize; the screen is to be painted
/// afresh.  `resized` tells whether the size may have changed.
bool TakeRepaintRequest(bool& resized);
bool ResizePending();

}  // namespace tlvx
