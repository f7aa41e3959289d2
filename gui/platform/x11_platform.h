// Makes frames built on a host window id open a child window there through
// the X11 layer. Safe to call more than once.
#pragma once

#include <string_view>

void installX11FramePlatform();

// The screen's Xft.dpi resource (the desktop's font scaling), 0 when there
// is no display or no such resource.
double x11ScreenDpi();
// Xft.dpi from the text of an X resource database, 0 when it has none.
double xftDpiFromResources(std::string_view resources);
