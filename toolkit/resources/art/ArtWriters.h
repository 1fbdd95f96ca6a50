// File formats the generator writes. Each encoder turns a canvas into the bytes of one file and
// depends on nothing but the canvas, so equal pictures give equal files.
#pragma once

#include "ArtCanvas.h"

#include <cstdint>
#include <vector>

namespace art
{
typedef std::vector<uint8_t> Bytes;

// Little-endian numbers, appended.
void PutLE16(Bytes& out, uint32_t v);
void PutLE32(Bytes& out, uint32_t v);

// PNG, 8-bit RGBA with the colours premultiplied by alpha (what the program's alpha blending
// expects of a "PNG" resource; fully transparent pixels become 0, 0, 0, 0).
Bytes EncodePngPremultiplied(const Canvas& canvas);
// PNG, 8-bit RGB: pixels less than half opaque take the key colour, the others their own colour.
Bytes EncodePngKeyed(const Canvas& canvas, Color key);
// 24-bit BMP file, bottom-up, keyed the same way.
Bytes EncodeBmpKeyed(const Canvas& canvas, Color key);
// Icon and cursor files with 32-bit images (straight alpha) and their one-bit masks; an icon
// holds one image per size, a cursor one image and its hot spot.
Bytes EncodeIcon(const std::vector<Canvas>& sizes);
Bytes EncodeCursor(const Canvas& canvas, int hotX, int hotY);
}   // namespace art
