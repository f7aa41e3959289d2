// The Windows editor loads no JPEG file (its pictures are PNG, compiled in),
// so that build carries no JPEG library: a JPEG reads as damaged.
#include "gui/core/image_decoder.h"

cairo_surface_t* decodeJpeg(const unsigned char*, std::size_t) { return nullptr; }
