// Composes the panel as the editor shows it, from the bitmaps loaded through
// the toolkit, for people to look at.
#pragma once

#include <string>

// Writes <folder>/preview-panel.png (controls at assorted values) and
// <folder>/preview.png (the same with the splash on top). False when a
// bitmap is missing or a file cannot be written.
bool writePanelPreviews(const std::string& folder);
