// The window system the editor's frames and pop-up menus open in, chosen by
// the build: X11 on Linux, Win32 on Windows. Safe to call more than once.
#pragma once

void installWindowSystem();
