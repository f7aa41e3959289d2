// Decoding of the image files bitmaps are loaded from. Every decoder checks
// its input and answers null for anything missing, truncated, corrupt,
// unsupported or absurdly large, so a damaged file can only give an empty
// bitmap. No decoder takes memory out of proportion to the file: a header's
// claimed size must be one the file's data could fill, and the decoding
// libraries work within a budget of a small multiple of the pixels.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

// Largest accepted image side and pixel count; larger claims in a header are
// taken for damage rather than allocated.
inline constexpr long kMaxImageSide = 32767;
inline constexpr long kMaxImagePixels = 1L << 25;
// Largest image file read: an uncompressed BMP of kMaxImagePixels fits well.
inline constexpr long kMaxImageFileBytes = 256L << 20;

// The whole file, or false when it cannot be read or is no regular file of
// at most kMaxImageFileBytes.
bool readImageFile(const std::string& path, std::vector<unsigned char>& bytes);

// PNG with its alpha channel: a premultiplied ARGB32 (or RGB24) surface.
cairo_surface_t* decodePng(const unsigned char* data, std::size_t size);
// A PNG's size from its header, without decoding it: false for anything
// decodePng refuses before it decodes (a damaged body is found only then).
bool pngSize(const unsigned char* data, std::size_t size, long& width, long& height);
// Uncompressed BMP (1, 4, 8, 16, 24 or 32 bits per pixel), alpha ignored:
// an ARGB32 surface with every alpha byte 255.
cairo_surface_t* decodeBmp(const unsigned char* data, std::size_t size);
// Baseline or progressive JPEG (Huffman-coded), greyscale or colour: as decodeBmp.
cairo_surface_t* decodeJpeg(const unsigned char* data, std::size_t size);
