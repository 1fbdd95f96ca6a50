// The pixels of shapes that GDI+ drew into the markup layer, kept so that a shape drawn again (the same
// drawing calls with the same arguments, moved by whole pixels) is copied rather than drawn again. Each
// entry is keyed by a description of the drawing calls; a tile holds what the shape drew over transparent
// pixels, premultiplied, over its bounding rectangle (rows top-down). Bounded by count and bytes, least
// recently used first out; it lives with its layer and goes with it.
#pragma once

#include <framework/Core.h>

#include <string>
#include <unordered_map>
#include <vector>

class CQKVMarkupGdiPlusShapeCache
{
public:
    enum
    {
        c_nMaxEntries = 1024,
        c_cbMaxPixels = 8 << 20,
        c_cbMaxTile = c_cbMaxPixels / 4
    };

    struct CTile
    {
        std::vector<DWORD> pixels;   // empty while the shape has been drawn only once
        int cx;
        int cy;
        BOOL bOpaque;                // every brush of the shape is opaque
        BOOL bPartial;               // some pixel has an alpha between 0 and 255
        unsigned nLastUse;
    };

    // What a key starts with: one kind of drawing a shape.
    enum
    {
        kindFillRectangle = 1,
        kindDrawRectangle,
        kindEllipse,
        kindLine,
        kindPolyline,
        kindPolygon,
        kindPath
    };

    CQKVMarkupGdiPlusShapeCache();

    // The entry for the key, NULL when there is none; marks it used.
    CTile* Find(const std::string& strKey);
    // A new entry without pixels (a shape seen once); may drop the least recently used ones.
    CTile* Add(const std::string& strKey);
    // Copies the rectangle's pixels from a bottom-up layer of nStride pixels a row and nHeight rows into
    // the entry; FALSE (and the entry dropped) when it would pass the bounds.
    // bOpaque: every brush of the shape is opaque, so its opaque pixels do not depend on what was under them.
    BOOL Store(const std::string& strKey, CTile* pTile, const DWORD* pLayerBits, int nStride, int nHeight,
               const RECT& rc, BOOL bOpaque);
    void Clear();

    int GetCount() const { return (int)m_tiles.size(); }
    size_t GetPixelBytes() const { return m_cbPixels; }
    // Drawings copied from a tile, and drawn into one, since the cache was made.
    int m_nCopied;
    int m_nStored;

    // Whether a tile can go onto the bottom-up layer at rc exactly as GDI+ would draw the shape there: the
    // opaque pixels of an opaque shape replace; every other pixel it drew lands only on transparent ones.
    static BOOL AFX_CDECL CanCopy(const CTile& tile, const DWORD* pLayerBits, int nStride, int nHeight, const RECT& rc);
    static void AFX_CDECL Copy(const CTile& tile, DWORD* pLayerBits, int nStride, int nHeight, const RECT& rc);

    // Appends a value's bytes to a key.
    template <class T>
    static void Append(std::string& strKey, const T& value)
    {
        strKey.append((const char*)&value, sizeof(value));
    }

protected:
    void Drop(std::unordered_map<std::string, CTile>::iterator it);
    void Trim();

    std::unordered_map<std::string, CTile> m_tiles;
    size_t m_cbPixels;
    unsigned m_nClock;
};
