/*
 * Turns canvases into complete PNG, BMP, icon and cursor files held in memory. The PNG encoders
 * first collect raw pixel rows, then hand them to one shared path that filters, deflates and wraps
 * them in checksummed chunks. The BMP encoder writes its headers and padded rows directly, while
 * icons and cursors share a builder that encodes the images first and then writes a directory
 * pointing at them. Output is only ever appended, so the order of the calls is the file layout.
 * Sizes that cannot be encoded raise an exception.
 */
#include "ArtWriters.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace art
{
// Bits above the low 16 are dropped without an error, so the value must already fit.
void PutLE16(Bytes& out, uint32_t v)
{
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void PutLE32(Bytes& out, uint32_t v)
{
    PutLE16(out, v & 0xFFFF);
    PutLE16(out, v >> 16);
}

namespace
{
void PutBE32(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((uint8_t)(v >> shift));
}

// The length counts only the data, but the checksum covers the type and the data, so both are
// joined in one buffer first. The type must have at least four characters.
void PutChunk(Bytes& out, const char* type, const Bytes& data)
{
    PutBE32(out, (uint32_t)data.size());
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, (uint32_t)crc32(0, body.data(), (uInt)body.size()));
}

uint8_t Premultiply(uint8_t c, uint8_t a)
{
    // Adding 127 rounds to the nearest value: 200 at alpha 200 gives 40127 / 255 = 157, where
    // plain division would give 156.
    return (uint8_t)((c * a + 127) / 255);
}

// Returns whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. With 100,
// 110 and 90 the estimate is 120, so 110 wins. Ties must resolve in the order a, b, c, because a
// PNG decoder repeats the same choice.
int Paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return a;
    return pb <= pc ? b : c;
}

// Filters each row with the PNG filter that gives the smallest sum of absolute differences (the
// usual heuristic), then deflates everything at the highest level.
Bytes FilterAndCompress(const std::vector<Bytes>& rows, int bpp)
{
    Bytes filtered;
    // The first row is predicted from an imaginary row of zeros. Rows must all have the same
    // length, since prev is indexed by the current row's positions.
    Bytes prev(rows.empty() ? 0 : rows[0].size(), 0);
    for (const Bytes& row : rows)
    {
        Bytes best;
        // A negative sum means no candidate yet; on a tie the lower filter type stays.
        long bestSum = -1;
        for (int type = 0; type < 5; ++type)
        {
            Bytes out(1, (uint8_t)type);
            long sum = 0;
            for (size_t i = 0; i < row.size(); ++i)
            {
                int a = i >= (size_t)bpp ? row[i - bpp] : 0, b = prev[i], c = i >= (size_t)bpp ? prev[i - bpp] : 0;
                int pred = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : Paeth(a, b, c);
                // The difference wraps modulo 256 and the decoder's addition wraps back: 5
                // predicted as 10 is stored as 251, which the sum below counts as 5.
                uint8_t v = (uint8_t)(row[i] - pred);
                out.push_back(v);
                sum += v < 128 ? v : 256 - v;
            }
            if (bestSum < 0 || sum < bestSum)
            {
                bestSum = sum;
                best.swap(out);
            }
        }
        filtered.insert(filtered.end(), best.begin(), best.end());
        // Prediction uses the unfiltered bytes, which the decoder has restored by then.
        prev = row;
    }
    // compressBound gives the worst case; compress2 replaces size with the real length, to which
    // the buffer is then cut.
    uLongf size = compressBound((uLong)filtered.size());
    Bytes packed(size);
    if (compress2(packed.data(), &size, filtered.data(), (uLong)filtered.size(), 9) != Z_OK)
        throw std::runtime_error("deflate failed");
    packed.resize(size);
    return packed;
}

// The colour type and bpp must agree with the rows: 6 goes with four bytes per pixel, 2 with
// three.
Bytes Png(const Canvas& canvas, int colorType, const std::vector<Bytes>& rows, int bpp)
{
    if (canvas.Width() <= 0 || canvas.Height() <= 0)
        throw std::invalid_argument("empty picture");
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBE32(ihdr, (uint32_t)canvas.Width());
    PutBE32(ihdr, (uint32_t)canvas.Height());
    ihdr.insert(ihdr.end(), {8, (uint8_t)colorType, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", FilterAndCompress(rows, bpp));
    PutChunk(png, "IEND", Bytes());
    return png;
}

Color Keyed(Color c, Color key)
{
    // Alpha 127 becomes the key, 128 stays and turns opaque.
    return c.a < 128 ? key : c.WithAlpha(255);
}

// The image of an icon or cursor entry: header (double height), 32-bit pixels, AND mask.
Bytes IconImage(const Canvas& canvas)
{
    int w = canvas.Width(), h = canvas.Height();
    if (w <= 0 || h <= 0 || w > 256 || h > 256)
        throw std::invalid_argument("icon sizes run from 1 to 256 pixels");
    Bytes out;
    PutLE32(out, 40);
    PutLE32(out, (uint32_t)w);
    // The height counts the colour rows and the mask rows together.
    PutLE32(out, (uint32_t)(2 * h));
    PutLE16(out, 1);
    PutLE16(out, 32);
    PutLE32(out, 0);   // BI_RGB
    // Mask rows hold one bit per pixel, padded to four bytes: a width of 48 gives 79 / 32 = 2
    // units, or 8 bytes.
    int maskStride = ((w + 31) / 32) * 4;
    PutLE32(out, (uint32_t)(w * h * 4 + maskStride * h));
    for (int i = 0; i < 4; ++i)
        PutLE32(out, 0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
        {
            Color c = canvas.At(x, y);
            out.insert(out.end(), {c.b, c.g, c.r, c.a});
        }
    for (int y = h - 1; y >= 0; --y)
    {
        Bytes row((size_t)maskStride, 0);
        for (int x = 0; x < w; ++x)
            if (canvas.At(x, y).a < 128)
                row[x / 8] |= (uint8_t)(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Icon (type 1) and cursor (type 2) directories share their layout; for cursors the planes and
// bit-count fields hold the hot spot.
Bytes IconFile(int type, const std::vector<Canvas>& images, int hotX, int hotY)
{
    if (images.empty())
        throw std::invalid_argument("an icon needs at least one image");
    Bytes out;
    PutLE16(out, 0);
    PutLE16(out, (uint32_t)type);
    PutLE16(out, (uint32_t)images.size());
    std::vector<Bytes> bodies;
    // Encoding comes before the directory, which needs each body's length, and rejects sizes its
    // one-byte fields cannot express.
    for (const Canvas& image : images)
        bodies.push_back(IconImage(image));
    // Image data starts after the 6-byte header and 16 bytes per entry, so with two images the
    // first lies at 38.
    uint32_t offset = 6 + 16 * (uint32_t)images.size();
    for (size_t i = 0; i < images.size(); ++i)
    {
        out.push_back((uint8_t)(images[i].Width() & 0xFF));   // 256 is written as 0
        out.push_back((uint8_t)(images[i].Height() & 0xFF));
        out.push_back(0);
        out.push_back(0);
        PutLE16(out, type == 2 ? (uint32_t)hotX : 1);
        PutLE16(out, type == 2 ? (uint32_t)hotY : 32);
        PutLE32(out, (uint32_t)bodies[i].size());
        PutLE32(out, offset);
        offset += (uint32_t)bodies[i].size();
    }
    for (const Bytes& body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out;
}
}   // namespace

Bytes EncodePngPremultiplied(const Canvas& canvas)
{
    std::vector<Bytes> rows;
    for (int y = 0; y < canvas.Height(); ++y)
    {
        Bytes row;
        for (int x = 0; x < canvas.Width(); ++x)
        {
            Color c = canvas.At(x, y);
            row.insert(row.end(), {Premultiply(c.r, c.a), Premultiply(c.g, c.a), Premultiply(c.b, c.a), c.a});
        }
        rows.push_back(row);
    }
    return Png(canvas, 6, rows, 4);
}

Bytes EncodePngKeyed(const Canvas& canvas, Color key)
{
    std::vector<Bytes> rows;
    for (int y = 0; y < canvas.Height(); ++y)
    {
        Bytes row;
        for (int x = 0; x < canvas.Width(); ++x)
        {
            Color c = Keyed(canvas.At(x, y), key);
            row.insert(row.end(), {c.r, c.g, c.b});
        }
        rows.push_back(row);
    }
    return Png(canvas, 2, rows, 3);
}

// A 24-bit BMP file for pictures the toolkit loads with a key colour: pixels less than half opaque
// become the key, the rest lose their alpha. Rows are written bottom-up and padded to four bytes.
Bytes EncodeBmpKeyed(const Canvas& canvas, Color key)
{
    int w = canvas.Width(), h = canvas.Height();
    if (w <= 0 || h <= 0)
        throw std::invalid_argument("empty picture");
    // Five pixels take 15 bytes, rounded up to a stride of 16.
    int stride = ((w * 3 + 3) / 4) * 4;
    Bytes out = {'B', 'M'};
    PutLE32(out, (uint32_t)(14 + 40 + stride * h));
    PutLE32(out, 0);
    PutLE32(out, 14 + 40);
    PutLE32(out, 40);
    PutLE32(out, (uint32_t)w);
    PutLE32(out, (uint32_t)h);
    PutLE16(out, 1);
    PutLE16(out, 24);
    PutLE32(out, 0);
    PutLE32(out, (uint32_t)(stride * h));
    for (int i = 0; i < 4; ++i)
        PutLE32(out, 0);
    for (int y = h - 1; y >= 0; --y)
    {
        Bytes row;
        for (int x = 0; x < w; ++x)
        {
            Color c = Keyed(canvas.At(x, y), key);
            row.insert(row.end(), {c.b, c.g, c.r});
        }
        row.resize((size_t)stride, 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes EncodeIcon(const std::vector<Canvas>& sizes)
{
    return IconFile(1, sizes, 0, 0);
}

Bytes EncodeCursor(const Canvas& canvas, int hotX, int hotY)
{
    // An empty canvas also fails here, as no hot spot can lie inside it.
    if (hotX < 0 || hotY < 0 || hotX >= canvas.Width() || hotY >= canvas.Height())
        throw std::invalid_argument("the hot spot lies outside the cursor");
    return IconFile(2, {canvas}, hotX, hotY);
}
}   // namespace art
