// The X11 layer's entry points for the code above it; no X11 type appears
// here. Each install is safe to call more than once.
#pragma once

#include <string_view>

// Makes frames built on a host window id open a child window there.
void installX11FramePlatform();
// Makes the option menus of every frame pop up through X11 windows.
void installX11PopupWindows();

// The screen's Xft.dpi resource (the desktop's font scaling), 0 when there
// is no display or no such resource.
double x11ScreenDpi();
// Xft.dpi from the text of an X resource database, 0 when it has none.
double xftDpiFromResources(std::string_view resources);
