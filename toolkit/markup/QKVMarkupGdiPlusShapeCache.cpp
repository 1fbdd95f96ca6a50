/*
 * Keeps pixels already drawn into a bottom-up layer, so that a repeated shape can be pasted. A
 * caller looks a key up with Find, makes an empty entry with Add and fills it from the layer with
 * Store; on a later hit CanCopy decides whether pasting gives the right result, and Copy does it.
 * Find and Add stamp entries from one running clock, by which Store and Trim choose what to drop,
 * while m_cbPixels follows the bytes held.
 */
#include "markup/QKVMarkupGdiPlusShapeCache.h"

#include <algorithm>
#include <cstring>
#include <iterator>

CQKVMarkupGdiPlusShapeCache::CQKVMarkupGdiPlusShapeCache() : m_nCopied(0), m_nStored(0), m_cbPixels(0), m_nClock(0)
{
}

CQKVMarkupGdiPlusShapeCache::CTile* CQKVMarkupGdiPlusShapeCache::Find(const std::string& strKey)
{
    auto it = m_tiles.find(strKey);
    if (it == m_tiles.end())
        return NULL;
    it->second.nLastUse = ++m_nClock;
    return &it->second;
}

// The pointer outlives changes to other entries, since unordered_map keeps its elements in place;
// it dies with its own entry, which a later Add or Store may drop.
CQKVMarkupGdiPlusShapeCache::CTile* CQKVMarkupGdiPlusShapeCache::Add(const std::string& strKey)
{
    if ((int)m_tiles.size() >= c_nMaxEntries)
        Trim();
    CTile& tile = m_tiles[strKey];
    tile.cx = tile.cy = 0;
    tile.bOpaque = tile.bPartial = FALSE;
    tile.nLastUse = ++m_nClock;
    return &tile;
}

BOOL CQKVMarkupGdiPlusShapeCache::Store(const std::string& strKey, CTile* pTile, const DWORD* pLayerBits, int nStride,
                                        int nHeight, const RECT& rc, BOOL bOpaque)
{
    int cx = rc.right - rc.left, cy = rc.bottom - rc.top;
    size_t cb = (size_t)cx * cy * sizeof(DWORD);
    auto it = m_tiles.find(strKey);
    // The entry may have been dropped since the caller got pTile, so the key still has to lead to
    // this very tile before anything is written.
    if (it == m_tiles.end() || &it->second != pTile)
        return FALSE;
    if (cx <= 0 || cy <= 0 || cb > c_cbMaxTile)
    {
        Drop(it);
        return FALSE;
    }
    // Entries without pixels are passed over, as dropping them would free no bytes.
    while (m_cbPixels + cb > c_cbMaxPixels && m_cbPixels > 0)
    {
        // Out with the least recently used tile that is not this one.
        auto oldest = m_tiles.end();
        for (auto i = m_tiles.begin(); i != m_tiles.end(); ++i)
            if (i != it && !i->second.pixels.empty() && (oldest == m_tiles.end() || i->second.nLastUse < oldest->second.nLastUse))
                oldest = i;
        if (oldest == m_tiles.end())
            break;
        Drop(oldest);
    }
    m_cbPixels -= pTile->pixels.size() * sizeof(DWORD);
    pTile->pixels.resize((size_t)cx * cy);
    pTile->cx = cx;
    pTile->cy = cy;
    pTile->bOpaque = bOpaque;
    pTile->bPartial = FALSE;
    for (int y = 0; y < cy; y++)
    {
        // The layer's top row is last in memory: with nHeight 100 and rc.top 10, tile row 0 comes
        // from layer row 89. The rectangle has to lie inside the layer, as it is not clipped here.
        const DWORD* pRow = pLayerBits + (size_t)(nHeight - 1 - (rc.top + y)) * nStride + rc.left;
        DWORD* pOut = pTile->pixels.data() + (size_t)y * cx;
        memcpy(pOut, pRow, (size_t)cx * sizeof(DWORD));
        for (int x = 0; x < cx; x++)
        {
            DWORD a = pOut[x] >> 24;
            if (a != 0 && a != 255)
                pTile->bPartial = TRUE;
        }
    }
    m_cbPixels += cb;
    m_nStored++;
    return TRUE;
}

void CQKVMarkupGdiPlusShapeCache::Clear()
{
    m_tiles.clear();
    m_cbPixels = 0;
}

void CQKVMarkupGdiPlusShapeCache::Drop(std::unordered_map<std::string, CTile>::iterator it)
{
    m_cbPixels -= it->second.pixels.size() * sizeof(DWORD);
    m_tiles.erase(it);
}

// Makes room for new entries: the older half goes.
void CQKVMarkupGdiPlusShapeCache::Trim()
{
    std::vector<unsigned> uses;
    uses.reserve(m_tiles.size());
    for (const auto& entry : m_tiles)
        uses.push_back(entry.second.nLastUse);
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
    // With 1024 different stamps this is the 513th smallest, so 512 entries go.
    unsigned nMedian = uses[uses.size() / 2];
    for (auto it = m_tiles.begin(); it != m_tiles.end();)
    {
        auto next = std::next(it);
        if (it->second.nLastUse < nMedian)
            Drop(it);
        it = next;
    }
}

BOOL AFX_CDECL CQKVMarkupGdiPlusShapeCache::CanCopy(const CTile& tile, const DWORD* pLayerBits, int nStride, int nHeight,
                                                     const RECT& rc)
{
    if (tile.pixels.empty() || rc.right - rc.left != tile.cx || rc.bottom - rc.top != tile.cy || rc.left < 0 ||
        rc.top < 0 || rc.right > nStride || rc.bottom > nHeight)
        return FALSE;
    // Such a tile holds just clear and fully opaque pixels, so the layer's content does not
    // matter.
    if (tile.bOpaque && !tile.bPartial)
        return TRUE;
    for (int y = 0; y < tile.cy; y++)
    {
        const DWORD* pRow = pLayerBits + (size_t)(nHeight - 1 - (rc.top + y)) * nStride + rc.left;
        const DWORD* pIn = tile.pixels.data() + (size_t)y * tile.cx;
        for (int x = 0; x < tile.cx; x++)
        {
            DWORD a = pIn[x] >> 24;
            // An alpha of 128 needs blending, so it passes over a layer pixel of 0 but not over
            // one already drawn on.
            if (a != 0 && (a != 255 || !tile.bOpaque) && pRow[x] != 0)
                return FALSE;
        }
    }
    return TRUE;
}

// Source over, where it is a copy: transparent pixels leave the layer's, the others replace them (where
// CanCopy found that GDI+ would give the tile's pixel).
void AFX_CDECL CQKVMarkupGdiPlusShapeCache::Copy(const CTile& tile, DWORD* pLayerBits, int nStride, int nHeight,
                                                 const RECT& rc)
{
    // Bounds are not tested here: CanCopy has to have accepted the same tile, layer and rectangle
    // first.
    for (int y = 0; y < tile.cy; y++)
    {
        DWORD* pRow = pLayerBits + (size_t)(nHeight - 1 - (rc.top + y)) * nStride + rc.left;
        const DWORD* pIn = tile.pixels.data() + (size_t)y * tile.cx;
        for (int x = 0; x < tile.cx; x++)
        {
            if (pIn[x] >> 24)
                pRow[x] = pIn[x];
        }
    }
}
