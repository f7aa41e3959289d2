// Makes frames built on a host window id open a child window there through
// the X11 layer. Safe to call more than once.
#pragma once

void installX11FramePlatform();
