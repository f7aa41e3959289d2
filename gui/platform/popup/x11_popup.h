// Makes the option menus of every frame pop up through X11 windows. Safe to
// call more than once.
#pragma once

void installX11PopupWindows();
