// The image manager, its icon sets and icons: lookup by width, state images and the generated
// faded, shadow and disabled variants.
#include "common/QKVImageManager.h"
#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"

#include <framework/ModuleState.h>
#include <framework/ToolBar.h>

#include <math.h>
#include <string.h>

#include <functional>

// Keeps command pictures and hands them out by command, width and state. The manager maps a
// command to an icon set, the set maps a width to an icon, and the icon holds a normal image,
// optional state images and generated variants. The loaders take resources, strips and image lists
// apart and end in SetIconFromHandle, which creates the set when a normal image arrives. Faded,
// shadow and disabled images are made on first request from copies and stay cached until Refresh
// clears them, so a change to a source image must be followed by a refresh.
CLIPFORMAT QKV_CF_TOOLBARIMAGE = (CLIPFORMAT)::RegisterClipboardFormat(_T("Vantor ToolBar Image"));
// Registered formats are shared by name across the session: another process that registers the
// same string gets the same number. Changing the text would therefore cut clipboard exchange with
// programs that use it.
CLIPFORMAT QKV_CF_ALPHABITMAPIMAGE = (CLIPFORMAT)::RegisterClipboardFormat(_T("Alpha Bitmap Image"));

namespace
{
// Calls fn on every value of a CMap, stepping past each entry before fn sees its value.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class TFunc>
void ForEachValue(const CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>& map, TFunc fn)
{
    // The position already points at the next entry when fn runs, so fn may release the object
    // behind the value. It must not add or remove map entries; the callers that release objects
    // empty the map afterwards.
    POSITION pos = map.GetStartPosition();
    while (pos)
    {
        KEY key = KEY();
        VALUE value = VALUE();
        map.GetNextAssoc(pos, key, value);
        fn(value);
    }
}

// Clamps before converting, because casting an out-of-range double to BYTE would not saturate. The
// fraction is cut off, not rounded: 216.5 gives 216, 300 gives 255 and -4 gives 0.
inline BYTE Trunc255(double d)
{
    return (BYTE)(d < 0 ? 0 : d > 255 ? 255 : (int)d);
}

// Rebuilds an icon after fn has recoloured its opaque pixels (mask bit 0): fn gets B, G, R bytes.
HICON ModifyIconPixels(HICON hIcon, const std::function<void(BYTE*)>& fn)
{
    // GetIconInfo hands out fresh copies of both bitmaps, which is why they are deleted at the end
    // on the success and failure paths alike. A monochrome icon has no colour bitmap and so gives
    // NULL.
    ICONINFO ii;
    if (!hIcon || !::GetIconInfo(hIcon, &ii))
        return NULL;
    HICON hResult = NULL;
    BITMAP bm;
    if (ii.hbmColor && ii.hbmMask && ::GetObject(ii.hbmColor, sizeof(bm), &bm) && bm.bmWidth > 0 &&
        bm.bmHeight > 0)
    {
        int cx = bm.bmWidth, cy = bm.bmHeight;
        BITMAPINFO bmi;
        memset(&bmi, 0, sizeof(bmi));
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = cx;
        bmi.bmiHeader.biHeight = cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;

        // The size_t cast comes first so that the pixel count is multiplied in the wider type. The
        // mask is read with the same 32-bit header as the colours, which gives both buffers one
        // DWORD per pixel and lets one index serve both.
        DWORD* pColor = new DWORD[(size_t)cx * cy];
        DWORD* pMask = new DWORD[(size_t)cx * cy];
        HDC hDC = ::CreateCompatibleDC(NULL);
        if (::GetDIBits(hDC, ii.hbmColor, 0, cy, pColor, &bmi, DIB_RGB_COLORS) == cy &&
            ::GetDIBits(hDC, ii.hbmMask, 0, cy, pMask, &bmi, DIB_RGB_COLORS) == cy)
        {
            // A mask bit of 0 expands to black and 1 to white in the 32-bit copy. Zero in the low
            // 24 bits therefore marks an opaque pixel; the fourth byte is masked off because it
            // carries no colour.
            for (size_t i = 0; i < (size_t)cx * cy; ++i)
                if ((pMask[i] & 0xFFFFFF) == 0)
                    fn((BYTE*)&pColor[i]);
            LPBYTE pBits = NULL;
            HBITMAP hColor = Create32BitDIBSection(NULL, cx, cy, &pBits);
            if (hColor)
            {
                memcpy(pBits, pColor, (size_t)cx * cy * 4);
                // Reuses the original mask, so the shape stays as it was. CreateIconIndirect
                // copies both bitmaps, which allows the colour section and the mask to be deleted
                // afterwards; the caller gets the new icon.
                ICONINFO iiNew = {TRUE, 0, 0, ii.hbmMask, hColor};
                hResult = ::CreateIconIndirect(&iiNew);
                ::DeleteObject(hColor);
            }
        }
        ::DeleteDC(hDC);
        delete[] pColor;
        delete[] pMask;
    }
    if (ii.hbmColor)
        ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask)
        ::DeleteObject(ii.hbmMask);
    return hResult;
}

// Works directly on the section's memory, so batched GDI drawing is flushed first; otherwise
// pending output could land on top of the new values. Pixels are four bytes apart with no row
// padding, as 32-bit rows need none.
void ModifyAlphaPixels(LPBYTE pBits, CSize sz, const std::function<void(BYTE*)>& fn)
{
    ::GdiFlush();
    for (size_t i = 0; i < (size_t)sz.cx * sz.cy; ++i)
        fn(pBits + i * 4);
}

// Recolours the icon in hIcon in place: fnAlpha sees each premultiplied pixel (B, G, R, A) of an
// alpha icon, fnOpaque each opaque pixel (B, G, R) of any other; with bOnLowColour FALSE a palette
// screen leaves the other icons alone. FALSE when no recoloured image was made.
BOOL RecolourIcon(CQKVImageManagerIconHandle& hIcon, const std::function<void(BYTE*)>& fnAlpha,
                  const std::function<void(BYTE*)>& fnOpaque, BOOL bOnLowColour)
{
    // Alpha icons are changed through their own premultiplied bits, so no new icon is built. The
    // others go through an HICON that is rebuilt and then put back into the handle. Callers pass a
    // private copy, since the handle given is overwritten.
    if (hIcon.IsAlpha())
    {
        LPBYTE pBits = hIcon.PreMultiply();
        if (!pBits)
            return FALSE;
        ModifyAlphaPixels(pBits, hIcon.GetExtent(), fnAlpha);
        return TRUE;
    }
    if (!bOnLowColour && IsLowResolutionDC(NULL))
        return FALSE;
    HICON hRecoloured = ModifyIconPixels(hIcon.GetIcon(), fnOpaque);
    if (!hRecoloured)
        return FALSE;
    hIcon.SetIcon(hRecoloured);
    return TRUE;
}

// Turns a pixel into its brightness L, from 0 for black to 1 for white. With both colours given, L
// blends from clrDark to clrLight; if either is -1, the result is a grey lightened by a square
// root. A grey of 64 has L = 0.251, whose root 0.501 gives 127. Expects plain colour values, not
// premultiplied ones.
void DisablePixel(BYTE* p, COLORREF clrLight, COLORREF clrDark)
{
    double L = (0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]) / 255.0;
    if (clrLight != (COLORREF)-1 && clrDark != (COLORREF)-1)
    {
        p[0] = Trunc255(GetBValue(clrDark) * (1 - L) + GetBValue(clrLight) * L);
        p[1] = Trunc255(GetGValue(clrDark) * (1 - L) + GetGValue(clrLight) * L);
        p[2] = Trunc255(GetRValue(clrDark) * (1 - L) + GetRValue(clrLight) * L);
    }
    else
        p[0] = p[1] = p[2] = Trunc255(255 * pow(L, 0.5));
}
}   // namespace

// ------------------------------------------------------------------------------------------------
// CQKVImageManagerIcon

CQKVImageManagerIcon::CQKVImageManagerIcon(UINT nID, int nWidth, int nHeight, CQKVImageManagerIconSet* pIconSet)
    : m_bDrawComposited(FALSE), m_nID(nID), m_nWidth(nWidth), m_nHeight(nHeight), m_pIconSet(pIconSet)
{
    InitHandles();
}

CQKVImageManagerIcon::~CQKVImageManagerIcon()
{
}

// Points the eight handles at the manager reached through the set, or at none when the icon has no
// set. It has to run again whenever m_pIconSet changes, as the set's RemoveAll does.
void CQKVImageManagerIcon::InitHandles()
{
    CQKVImageManager* pManager = m_pIconSet ? m_pIconSet->GetImageManager() : NULL;
    CQKVImageManagerIconHandle* handles[] = {&m_hIcon, &m_hFaded, &m_hShadow, &m_hHot, &m_hChecked,
                                             &m_hPressed, &m_hDisabled, &m_hDisabledAuto};
    for (CQKVImageManagerIconHandle* p : handles)
        p->SetImageManager(pManager);
}

UINT CQKVImageManagerIcon::SetID(UINT nID)
{
    UINT nOld = m_nID;
    m_nID = nID;
    return nOld;
}

// Returns a reference to one of the icon's own handles, so it is good for as long as the icon
// lives and its content changes with later Set or Refresh calls. The disabled state may generate
// its image here; an unlisted state gives the normal image.
CQKVImageManagerIconHandle& CQKVImageManagerIcon::GetIconForState(int nState)
{
    switch (nState)
    {
    case qkvImageDisabled:
        return GetDisabledIcon(TRUE);
    case qkvImageHot:
        return GetHotIcon();
    case qkvImageChecked:
        return GetCheckedIcon();
    case qkvImagePressed:
        return GetPressedIcon();
    default:
        return m_hIcon;
    }
}

CQKVImageManagerIconHandle& CQKVImageManagerIcon::GetHotIcon()
{
    return m_hHot.IsEmpty() ? m_hIcon : m_hHot;
}

// Falls back in two steps: without a checked image the hot one is used, and without that the
// normal one. The pressed state follows the same chain.
CQKVImageManagerIconHandle& CQKVImageManagerIcon::GetCheckedIcon()
{
    return m_hChecked.IsEmpty() ? GetHotIcon() : m_hChecked;
}

CQKVImageManagerIconHandle& CQKVImageManagerIcon::GetPressedIcon()
{
    return m_hPressed.IsEmpty() ? GetHotIcon() : m_hPressed;
}

// An image that was set explicitly wins over the generated one. With bCreate FALSE nothing is
// generated, and the handle returned may be empty; it may also be empty when generation fails, as
// there is no fallback to the normal image here.
CQKVImageManagerIconHandle& CQKVImageManagerIcon::GetDisabledIcon(BOOL bCreate)
{
    if (!m_hDisabled.IsEmpty())
        return m_hDisabled;
    if (m_hDisabledAuto.IsEmpty() && bCreate)
        CreateDisabledIcon();
    return m_hDisabledAuto;
}

// Falls back to the normal image when no faded one could be made, for example on a palette screen.
// Nothing is cached in that case, so the next call tries again.
CQKVImageManagerIconHandle& CQKVImageManagerIcon::GetFadedIcon()
{
    if (m_hFaded.IsEmpty())
        CreateFadedIcon();
    return m_hFaded.IsEmpty() ? m_hIcon : m_hFaded;
}

// Unlike the faded image, this has no fallback: the caller can get an empty handle and has to be
// ready for it.
CQKVImageManagerIconHandle& CQKVImageManagerIcon::GetShadowIcon()
{
    if (m_hShadow.IsEmpty())
        CreateShadowIcon();
    return m_hShadow;
}

BOOL CQKVImageManagerIcon::HasDisabledIcon() const
{
    return !m_hDisabled.IsEmpty() || !m_hDisabledAuto.IsEmpty();
}

void CQKVImageManagerIcon::CreateFadedIcon()
{
    // The recolouring happens in place, so it is done on a copy; m_hFaded is filled only after
    // success and m_hIcon stays untouched.
    CQKVImageManagerIconHandle hCopy;
    hCopy.CopyHandle(m_hIcon);
    if (hCopy.IsEmpty())
        return;

    // Fading is lost in a palette, so low-colour screens keep the normal image.
    BOOL bFaded = RecolourIcon(
        hCopy,
        [](BYTE* p) {
            // In premultiplied form white equals the alpha value, so mixing 30% white means adding
            // 0.3 * a. With a = 128 and a channel of 100 the result is 38.4 + 70, cut to 108. A
            // channel that was at most a stays at most a, which keeps the pixel validly
            // premultiplied.
            BYTE a = p[3];
            if (a > 0)
                for (int c = 0; c < 3; ++c)
                    p[c] = Trunc255(0.3 * a + 0.7 * p[c]);
        },
        [](BYTE* p) {
            // The same 30% white mix for opaque pixels, where white is 255: a channel of 0 becomes
            // 76 and one of 200 becomes 216.
            for (int c = 0; c < 3; ++c)
                p[c] = Trunc255(255 * 0.3 + 0.7 * p[c]);
        },
        FALSE);
    if (bFaded)
        m_hFaded.CopyHandle(hCopy);
}

void CQKVImageManagerIcon::CreateShadowIcon()
{
    CQKVImageManagerIconHandle hCopy;
    // The shadow takes its outline from the hot image, or from the normal one if there is no hot
    // image. That makes it depend on m_hHot, and SetHotIcon clears it through Refresh.
    hCopy.CopyHandle(GetHotIcon());
    if (hCopy.IsEmpty())
        return;

    COLORREF clr = QKVGetColorManager()->GetColor(31);
    // Darkens the manager's colour to three quarters in integer arithmetic; a channel of 160
    // becomes 120.
    BYTE sr = (BYTE)(GetRValue(clr) * 75 / 100), sg = (BYTE)(GetGValue(clr) * 75 / 100),
         sb = (BYTE)(GetBValue(clr) * 75 / 100);

    BOOL bShadow = RecolourIcon(
        hCopy,
        [=](BYTE* p) {
            // Keeps the alpha and replaces the colour, so soft edges stay soft. The flat colour
            // must be premultiplied again: a = 128 with a channel of 120 gives 60, and a = 0 gives
            // 0.
            BYTE a = p[3];
            p[0] = (BYTE)(a * sb / 255);
            p[1] = (BYTE)(a * sg / 255);
            p[2] = (BYTE)(a * sr / 255);
        },
        [=](BYTE* p) {
            p[0] = sb;
            p[1] = sg;
            p[2] = sr;
        },
        TRUE);
    if (bShadow)
        m_hShadow.CopyHandle(hCopy);
}

void CQKVImageManagerIcon::CreateDisabledIcon(COLORREF clrLight, COLORREF clrDark)
{
    // An existing generated image is kept even when this call brings other colours; Refresh has to
    // clear it before new colours can take effect.
    if (!m_hDisabledAuto.IsEmpty())
        return;
    CQKVImageManagerIconHandle hCopy;
    hCopy.CopyHandle(m_hIcon);
    if (hCopy.IsEmpty())
        return;

    BOOL bDisabled = RecolourIcon(
        hCopy,
        [=](BYTE* p) {
            // Brightness has to be measured on the real colour, so the premultiplication is undone
            // first and reapplied after. With a = 128 and three channels of 64, undoing gives 127,
            // the grey formula 179, and reapplying 89. Fully transparent pixels leave early
            // because the division by a would fail.
            BYTE a = p[3];
            if (a == 0)
                return;
            for (int c = 0; c < 3; ++c)
                p[c] = (BYTE)(p[c] * 255 / a > 255 ? 255 : p[c] * 255 / a);
            DisablePixel(p, clrLight, clrDark);
            for (int c = 0; c < 3; ++c)
                p[c] = (BYTE)(p[c] * a / 255);
        },
        [=](BYTE* p) { DisablePixel(p, clrLight, clrDark); }, TRUE);
    if (bDisabled)
        m_hDisabledAuto.CopyHandle(hCopy);
}

// Drops just the three images that can be generated again. The normal, hot, checked, pressed and
// explicitly set disabled images stay, since nothing here could restore them.
void CQKVImageManagerIcon::Refresh()
{
    m_hFaded.Clear();
    m_hShadow.Clear();
    m_hDisabledAuto.Clear();
}

void CQKVImageManagerIcon::SetIcon(const CQKVImageManagerIconHandle& hIcon)
{
    // The source may be one of our own handles: copy it before clearing.
    CQKVImageManagerIconHandle hSource;
    hSource.CopyHandle(hIcon);

    // A new normal image replaces the whole icon: the state images belonged to the old picture and
    // go too. Callers that want state images must set them after the normal one.
    CQKVImageManagerIconHandle* handles[] = {&m_hIcon, &m_hFaded, &m_hShadow, &m_hHot, &m_hChecked,
                                             &m_hPressed, &m_hDisabled, &m_hDisabledAuto};
    for (CQKVImageManagerIconHandle* p : handles)
        p->Clear();

    m_hIcon.CopyHandle(hSource);
    // The recorded size comes from the image itself, not from the width under which the set files
    // the icon. Draw uses it for default sizes and proportions.
    CSize sz = m_hIcon.GetExtent();
    m_nWidth = sz.cx;
    m_nHeight = sz.cy;

    // Within a set, the generated images of the other widths are dropped as well, so they are
    // rebuilt on their next use; an icon without a set refreshes itself alone.
    if (m_pIconSet)
        m_pIconSet->RefreshAll();
    else
        Refresh();
}

// The shadow is derived from the hot image, so the cached variants are dropped before the new
// image goes in.
void CQKVImageManagerIcon::SetHotIcon(const CQKVImageManagerIconHandle& hIcon)
{
    Refresh();
    m_hHot.CopyHandle(hIcon);
}

void CQKVImageManagerIcon::SetCheckedIcon(const CQKVImageManagerIconHandle& hIcon)
{
    Refresh();
    m_hChecked.CopyHandle(hIcon);
}

void CQKVImageManagerIcon::SetPressedIcon(const CQKVImageManagerIconHandle& hIcon)
{
    Refresh();
    m_hPressed.CopyHandle(hIcon);
}

// Once set, this image takes precedence in GetDisabledIcon, and the generated one is no longer
// consulted. Refresh does not remove it.
void CQKVImageManagerIcon::SetDisabledIcon(const CQKVImageManagerIconHandle& hIcon)
{
    Refresh();
    m_hDisabled.CopyHandle(hIcon);
}

// A width of 0 means the icon's own width. A height of 0 is worked out in proportion to the width:
// a 16 x 15 icon drawn 32 wide gets 32 * 15 / 16 = 30. The own height is used if the recorded
// width is 0, which avoids dividing by it.
void CQKVImageManagerIcon::Draw(CDC* pDC, CPoint pt, CQKVImageManagerIconHandle& hIcon, int nWidth, int nHeight)
{
    if (nWidth == 0)
        nWidth = m_nWidth;
    if (nHeight == 0)
        nHeight = m_nWidth != 0 ? nWidth * m_nHeight / m_nWidth : m_nHeight;
    hIcon.Draw(pDC, pt, nWidth, nHeight, m_bDrawComposited);
}

void CQKVImageManagerIcon::DrawSized(CDC* pDC, CPoint pt, int nWidth, int nHeight)
{
    Draw(pDC, pt, m_hIcon, nWidth, nHeight);
}

void CQKVImageManagerIcon::DrawAtPoint(CDC* pDC, CPoint pt)
{
    Draw(pDC, pt, m_hIcon, m_nWidth, m_nHeight);
}

// Paints the icon's shape in one colour through a monochrome mask. Alpha icons are left undrawn,
// as are empty handles and sizes that are not positive.
void CQKVImageManagerIcon::DrawMono(CDC* pDC, CPoint pt, CQKVImageManagerIconHandle& hIcon, int nWidth,
                                    int nHeight, COLORREF clr)
{
    if (!pDC || !pDC->GetSafeHdc() || hIcon.IsAlpha() || hIcon.IsEmpty() || nWidth <= 0 || nHeight <= 0)
        return;
    HDC hdc = pDC->GetSafeHdc();
    HBITMAP hMono = hIcon.GetMonoMask(hdc, nWidth, nHeight);
    if (!hMono)
        return;
    // The brush where the mask is 0, the destination where it is 1 (PSDPxax).
    HDC hMonoDC = ::CreateCompatibleDC(hdc);
    HGDIOBJ hOldMono = ::SelectObject(hMonoDC, hMono);
    HBRUSH hBrush = ::CreateSolidBrush(clr);
    HGDIOBJ hOldBrush = ::SelectObject(hdc, hBrush);
    // Blitting a monochrome source to a colour DC turns 0 bits into the text colour and 1 bits
    // into the background colour. Black and white are needed here for the raster operation to
    // choose cleanly between brush and destination, so the DC's own colours are saved and put
    // back.
    COLORREF clrText = ::SetTextColor(hdc, RGB(0, 0, 0));
    COLORREF clrBk = ::SetBkColor(hdc, RGB(255, 255, 255));
    ::BitBlt(hdc, pt.x, pt.y, nWidth, nHeight, hMonoDC, 0, 0, 0x00B8074A);
    ::SetTextColor(hdc, clrText);
    ::SetBkColor(hdc, clrBk);
    ::SelectObject(hdc, hOldBrush);
    ::DeleteObject(hBrush);
    ::SelectObject(hMonoDC, hOldMono);
    ::DeleteDC(hMonoDC);
}

// ------------------------------------------------------------------------------------------------
// CQKVImageManagerIconSet

CQKVImageManagerIconSet::CQKVImageManagerIconSet(UINT nID, CQKVImageManager* pImageManager)
    : m_mapIcons(10), m_nID(nID), m_pImageManager(pImageManager)
{
}

// Goes through RemoveAll so that icons held elsewhere are detached from this set and do not keep a
// pointer to it.
CQKVImageManagerIconSet::~CQKVImageManagerIconSet()
{
    RemoveAll();
}

// The command's icon of a width. Two widths are special: 0 asks for the smallest icon and 1 for the
// largest. Otherwise the exact width, or with bNearest the icon closest in width (NULL if there is none).
CQKVImageManagerIcon* CQKVImageManagerIconSet::GetIcon(UINT nWidth, BOOL bNearest)
{
    CQKVImageManagerIcon* pIcon = NULL;
    // For the special widths 0 and 1 the exact lookup is skipped and bNearest plays no part: any
    // icon in the set is enough for a result.
    if (nWidth != 0 && nWidth != 1)
    {
        if (m_mapIcons.Lookup(nWidth, pIcon))
            return pIcon;
        if (!bNearest)
            return NULL;
    }

    CQKVImageManagerIcon* pBest = NULL;
    UINT nBestWidth = 0;
    UINT nBestDistance = 0;
    POSITION pos = m_mapIcons.GetStartPosition();
    while (pos)
    {
        UINT nKey = 0;
        m_mapIcons.GetNextAssoc(pos, nKey, pIcon);
        if (nWidth == 0)
        {
            if (!pBest || nKey < nBestWidth)
                pBest = pIcon, nBestWidth = nKey;
        }
        else if (nWidth == 1)
        {
            if (!pBest || nKey > nBestWidth)
                pBest = pIcon, nBestWidth = nKey;
        }
        else
        {
            // The widths are unsigned, so the smaller is subtracted from the larger to avoid
            // wrapping. With icons of 16 and 32, a request for 20 has distances 4 and 12 and gets
            // 16. At 24 both are 8 away, and the first one met in the map stays, because the
            // comparison is strict; map order is not defined.
            UINT nDistance = nKey > nWidth ? nKey - nWidth : nWidth - nKey;
            if (!pBest || nDistance < nBestDistance)
                pBest = pIcon, nBestDistance = nDistance;
        }
    }
    return pBest;
}

CQKVImageManagerIcon* CQKVImageManagerIconSet::GetOrAddIcon(UINT nWidth)
{
    CQKVImageManagerIcon* pIcon = NULL;
    if (m_mapIcons.Lookup(nWidth, pIcon))
        return pIcon;
    // The icon starts without images, and the height of 15 stands until SetIcon measures the real
    // one. The map keeps the initial reference, which RemoveAll releases.
    pIcon = new CQKVImageManagerIcon(m_nID, (int)nWidth, 15, this);
    m_mapIcons.SetAt(nWidth, pIcon);
    return pIcon;
}

// Keeps the icons' ids in step with the set's. The manager files sets under their command in its
// own map, and that key is not touched here.
void CQKVImageManagerIconSet::SetID(UINT nID)
{
    m_nID = nID;
    ForEachValue(m_mapIcons, [nID](CQKVImageManagerIcon* pIcon) { pIcon->SetID(nID); });
}

void CQKVImageManagerIconSet::RefreshAll()
{
    ForEachValue(m_mapIcons, [](CQKVImageManagerIcon* pIcon) { pIcon->Refresh(); });
}

void CQKVImageManagerIconSet::RemoveAll()
{
    ForEachValue(m_mapIcons, [](CQKVImageManagerIcon* pIcon) {
        // A holder may keep the icon past its manager: it no longer pools copies there.
        pIcon->m_pIconSet = NULL;
        // Must come after m_pIconSet is set to NULL, because InitHandles reads it to find the
        // manager, and before the release, which may delete the icon.
        pIcon->InitHandles();
        pIcon->InternalRelease();
    });
    m_mapIcons.RemoveAll();
}

// ------------------------------------------------------------------------------------------------
// CQKVImageManager

CQKVImageManager::CQKVImageManager()
    : m_bUseResources(TRUE), m_clrMask((COLORREF)-1), m_nDrawReverted(2)
{
    // The table size has to be set while the map is still empty. FALSE puts off the allocation
    // until the first entry is added.
    m_mapImages.InitHashTable(127, FALSE);
}

CQKVImageManager::~CQKVImageManager()
{
    RemoveAll();
}

CQKVImageManagerIconSet* CQKVImageManager::GetIconSet(UINT nCommand) const
{
    CQKVImageManagerIconSet* pIconSet = NULL;
    return m_mapImages.Lookup(nCommand, pIconSet) ? pIconSet : NULL;
}

// May return an icon of another width than asked for, since the nearest one is accepted; callers
// that need the exact size check HasImage or draw with an explicit size. NULL means that the
// command is unknown or its set is empty.
CQKVImageManagerIcon* CQKVImageManager::GetImage(UINT nCommand, int nWidth) const
{
    CQKVImageManagerIconSet* pIconSet = GetIconSet(nCommand);
    return pIconSet ? pIconSet->GetIcon((UINT)nWidth, TRUE) : NULL;
}

// Asks for the exact width, except that 0 and 1 keep their special meaning and are true for a
// command with any icon at all.
BOOL CQKVImageManager::HasImage(UINT nCommand, int nWidth) const
{
    CQKVImageManagerIconSet* pIconSet = GetIconSet(nCommand);
    return pIconSet && pIconSet->GetIcon((UINT)nWidth, FALSE) != NULL;
}

// Puts an icon in for a command at a size and state. A new command's first icon must be its normal image.
BOOL CQKVImageManager::SetIconFromHandle(const CQKVImageManagerIconHandle& hIcon, UINT nIDCommand, int nWidth,
                                         int nHeight, int nState)
{
    if (hIcon.IsEmpty())
        return FALSE;
    // The size is read from the image only when both values are 0. The width then becomes the key
    // in the set, so it decides under which width GetIcon finds the image later.
    if (nWidth == 0 && nHeight == 0)
    {
        CSize sz = hIcon.GetExtent();
        nWidth = sz.cx;
        nHeight = sz.cy;
        if (nWidth == 0 && nHeight == 0)
            return FALSE;
    }

    CQKVImageManagerIconSet* pIconSet = GetIconSet(nIDCommand);
    if (pIconSet)
    {
        // Finds or makes the icon of this width. For the normal state, SetIcon also clears the
        // icon's other state images, so a normal image has to be stored before its hot, checked,
        // pressed or disabled ones.
        CQKVImageManagerIcon* pIcon = pIconSet->GetOrAddIcon((UINT)nWidth);
        switch (nState)
        {
        case qkvImageNormal:
            pIcon->SetIcon(hIcon);
            break;
        case qkvImageDisabled:
            pIcon->SetDisabledIcon(hIcon);
            break;
        case qkvImageHot:
            pIcon->SetHotIcon(hIcon);
            break;
        case qkvImageChecked:
            pIcon->SetCheckedIcon(hIcon);
            break;
        case qkvImagePressed:
            pIcon->SetPressedIcon(hIcon);
            break;
        }
        return TRUE;
    }

    // Checked before the set is created, so a refused state image leaves no empty set behind in
    // the map.
    if (nState != qkvImageNormal)
        return FALSE;
    pIconSet = new CQKVImageManagerIconSet(nIDCommand, this);
    m_mapImages.SetAt(nIDCommand, pIconSet);
    pIconSet->GetOrAddIcon((UINT)nWidth)->SetIcon(hIcon);
    return TRUE;
}

BOOL CQKVImageManager::SetIcon(UINT nIDResourceIcon, UINT nIDCommand, int nWidth, int nHeight, int nState)
{
    return SetIconByResourceName(MAKEINTRESOURCE(nIDResourceIcon), nIDCommand, nWidth, nHeight, nState);
}

BOOL CQKVImageManager::SetIconByResourceName(LPCTSTR lpszResourceName, UINT nIDCommand, int nWidth, int nHeight,
                                             int nState)
{
    HMODULE hModule = AfxGetResourceHandle();
    // The group is looked for first because it can hold several sizes under one name; a name that
    // has no group is loaded as a single image.
    if (::FindResource(hModule, lpszResourceName, RT_GROUP_ICON))
    {
        SetIconFromIconGroup(hModule, lpszResourceName, nIDCommand, nWidth, nHeight, nState);
        return TRUE;
    }
    CQKVImageManagerIconHandle hIcon;
    if (!hIcon.CreateIconFromResource(hModule, lpszResourceName, nWidth, nHeight, FALSE))
        return FALSE;
    return SetIconFromHandle(hIcon, nIDCommand, nWidth, nHeight, nState);
}

// Gives a command the images of an icon group resource: every size in the group when no size is asked
// for, else only the matching one. A name that is no group is loaded as a single icon of that size.
BOOL CQKVImageManager::SetIconFromIconGroup(HMODULE hModule, LPCTSTR lpszResourceName, UINT nIDCommand,
                                            int nWidth, int nHeight, int nState)
{
    HRSRC hRes = ::FindResource(hModule, lpszResourceName, RT_GROUP_ICON);
    HGLOBAL hGlobal = hRes ? ::LoadResource(hModule, hRes) : NULL;
    const BYTE* pData = hGlobal ? (const BYTE*)::LockResource(hGlobal) : NULL;
    DWORD nSize = hRes ? ::SizeofResource(hModule, hRes) : 0;
    // The group header takes 6 bytes, so anything shorter cannot be read as a group and is tried
    // as a single icon. Memory from LockResource belongs to the module and is not freed.
    if (!pData || nSize < 6)
    {
        CQKVImageManagerIconHandle hIcon;
        if (!hIcon.CreateIconFromResource(hModule, lpszResourceName, nWidth, nHeight, FALSE))
            return FALSE;
        return SetIconFromHandle(hIcon, nIDCommand, nWidth, nHeight, nState);
    }

    // The image count is a word at offset 4, followed by entries of 14 bytes. The loop also tests
    // that the entry lies wholly inside the resource: two entries need 6 + 2 * 14 = 34 bytes, so a
    // count that is too large stops at the end of the data.
    int nCount = *(const WORD*)(pData + 4);
    for (int i = 0; i < nCount && 6 + (i + 1) * 14 <= (int)nSize; ++i)
    {
        const BYTE* pEntry = pData + 6 + i * 14;
        // Width and height are stored in one byte, where 0 stands for 256. The word at offset 12
        // of the entry is the id of the icon image itself.
        int cx = pEntry[0] ? pEntry[0] : 256;
        int cy = pEntry[1] ? pEntry[1] : 256;
        WORD nID = *(const WORD*)(pEntry + 12);
        if ((nWidth == 0 && nHeight == 0) || (cx == nWidth && cy == nHeight))
        {
            CQKVImageManagerIconHandle hIcon;
            // A failure ends the loop at once; sizes stored by earlier rounds stay in the set.
            if (!hIcon.CreateIconFromResource(hModule, MAKEINTRESOURCE(nID), cx, cy, FALSE))
                return FALSE;
            if (!SetIconFromHandle(hIcon, nIDCommand, cx, cy, nState))
                return FALSE;
        }
    }
    return TRUE;
}

BOOL CQKVImageManager::SetIcons(UINT nIDResourceBitmap, const UINT* pCommands, int nCount, int nWidth, int nHeight,
                                int nState)
{
    return SetIconsByResourceName(MAKEINTRESOURCE(nIDResourceBitmap), pCommands, nCount, nWidth, nHeight, nState);
}

BOOL CQKVImageManager::SetIconsByResourceName(LPCTSTR lpszResourceBitmap, const UINT* pCommands, int nCount,
                                              int nWidth, int nHeight, int nState)
{
    BOOL bAlpha = FALSE;
    HBITMAP hBitmap = LoadBitmapFromResource(lpszResourceBitmap, &bAlpha);
    if (!hBitmap)
        return FALSE;
    // From here the CBitmap owns the handle, so the strip is freed on return whatever the result
    // of the cutting.
    CBitmap bmp;
    bmp.Attach(hBitmap);
    return SetIconsFromBitmap(bmp, pCommands, nCount, nWidth, nHeight, nState, bAlpha);
}

// Cuts a strip bitmap into one icon per command, in the given state. The size is taken from the strip when
// not given; a strip without alpha is masked with the set mask colour, or else its top-left pixel's.
BOOL CQKVImageManager::SetIconsFromBitmap(CBitmap& bmpIcons, const UINT* pCommands, int nCount, int nWidth,
                                          int nHeight, int nState, BOOL bAlpha)
{
    BITMAP bm;
    if (!bmpIcons.GetSafeHandle() || !bmpIcons.GetBitmap(&bm) || bm.bmWidth <= 0)
        return FALSE;
    // Size and count can each be derived from the other: a 160 x 16 strip for 10 commands gives 16
    // x 16 images, and a width of 16 with no count gives 10 images.
    if (nWidth == 0 && nHeight == 0 && nCount > 0)
    {
        nWidth = bm.bmWidth / nCount;
        nHeight = bm.bmHeight;
    }
    if (nCount == 0 && nWidth > 0)
        nCount = bm.bmWidth / nWidth;
    if (nWidth <= 0)
        return FALSE;
    if (nHeight == 0)
        nHeight = bm.bmHeight;

    if (!bAlpha)
    {
        COLORREF clrMask = m_clrMask != (COLORREF)-1 ? m_clrMask : GetBitmapPixel(&bmpIcons, 0, 0);
        HIMAGELIST hList = ImageList_Create(nWidth, nHeight, ILC_COLOR24 | ILC_MASK, 0, 1);
        if (!hList)
            return FALSE;
        CImageList il;
        // Attaching gives the list to the local CImageList, which destroys it on return. The
        // masked images are then handed out by SetIconsFromImageList, so both kinds of strip
        // follow the same separator rule.
        il.Attach(hList);
        ImageList_AddMasked(hList, (HBITMAP)bmpIcons.GetSafeHandle(), clrMask);
        return SetIconsFromImageList(&il, pCommands, nCount, nWidth, nHeight, nState);
    }

    // An alpha strip is split into equal parts, so its width has to be a multiple of the image
    // width: 160 by 16 passes, 165 is refused.
    if (bm.bmWidth % nWidth != 0)
        return FALSE;
    int nImages = bm.bmWidth / nWidth;
    HBITMAP* pParts = new HBITMAP[nImages];
    // The slots start as NULL so that the cleanup can tell which parts exist.
    memset(pParts, 0, sizeof(HBITMAP) * nImages);
    if (!SplitBitmap((HBITMAP)bmpIcons.GetSafeHandle(), nImages, pParts))
    {
        delete[] pParts;
        return FALSE;
    }

    BOOL bResult = TRUE;
    int nImage = 0;
    for (int i = 0; i < nCount && nImage < nImages; ++i)
    {
        UINT nID = pCommands ? pCommands[i] : (UINT)i;
        if (pCommands && nID == 0)
        {
            // With commands 101, 0, 102 and three images, the 0 uses up the second image and 102
            // gets the third. With two images there is no blank for the separator, and 102 gets
            // the second.
            if (nCount == nImages)
                ++nImage;   // an exact list keeps its images in step with its ids
            continue;
        }
        CQKVImageManagerIconHandle hIcon(pParts[nImage++]);
        if (!SetIconFromHandle(hIcon, nID, nWidth, nHeight, nState))
            bResult = FALSE;
    }
    // Covers the whole array, including parts that the loop did not reach because there were fewer
    // commands than images.
    for (int i = 0; i < nImages; ++i)
        if (pParts[i])
            ::DeleteObject(pParts[i]);
    delete[] pParts;
    return bResult;
}

BOOL CQKVImageManager::SetIconsFromToolBar(UINT nIDToolBar, UINT nIDResourceBitmap, int nState)
{
    // The buttons in either stored layout of the tool-bar resource; separators (0) take no picture.
    CSize szImage;
    CUIntArray arrButtons, arrIds;
    if (!AfxReadToolBarResource(MAKEINTRESOURCE(nIDToolBar), szImage, arrButtons))
        return FALSE;
    for (INT_PTR i = 0; i < arrButtons.GetSize(); ++i)
        if (arrButtons[i] != 0)
            arrIds.Add(arrButtons[i]);
    if (arrIds.GetSize() == 0)
        return FALSE;
    // Passing 0 for both sizes makes the strip's width divided by the number of buttons the image
    // width; the size stored in the tool-bar resource is not used. The strip must therefore hold
    // one picture per button and none for separators.
    return SetIcons(nIDResourceBitmap, arrIds.GetData(), (int)arrIds.GetSize(), 0, 0, nState);
}

// Gives commands their icons from an image list, in order (the list's size when no size is given). A 0
// in pCommands is a separator: it uses up an image only when there are as many commands as images,
// i.e. when the list was made with a blank for each separator.
BOOL CQKVImageManager::SetIconsFromImageList(CImageList* pImageList, const UINT* pCommands, int nCount, int nWidth,
                                             int nHeight, int nState)
{
    HIMAGELIST hList = pImageList ? pImageList->m_hImageList : NULL;
    if (!hList)
        return FALSE;
    int nImages = ImageList_GetImageCount(hList);
    // Without commands the image index itself serves as the command id, and 0 is then an ordinary
    // id, not a separator.
    if (nCount == 0 && !pCommands)
        nCount = nImages;
    if (nWidth == 0 && nHeight == 0)
    {
        // The first image gives the size, as all images in a list are equally large. With an empty
        // list the size stays 0 and the loop below does not run.
        IMAGEINFO info;
        if (nImages > 0 && ImageList_GetImageInfo(hList, 0, &info))
        {
            nWidth = info.rcImage.right - info.rcImage.left;
            nHeight = info.rcImage.bottom - info.rcImage.top;
        }
    }

    int nImage = 0;
    for (int i = 0; i < nCount && nImage < nImages; ++i)
    {
        UINT nID = pCommands ? pCommands[i] : (UINT)i;
        if (pCommands && nID == 0)
        {
            if (nCount == nImages)
                ++nImage;
            continue;
        }
        // ImageList_GetIcon makes a new icon that the caller has to destroy, so each round frees
        // its own.
        HICON hIcon = ImageList_GetIcon(hList, nImage++, ILD_NORMAL);
        if (!hIcon)
            return FALSE;
        CQKVImageManagerIconHandle hHandle(hIcon);
        SetIconFromHandle(hHandle, nID, nWidth, nHeight, nState);
        // The handle lets go of the icon before DestroyIcon, so that it does not still refer to a
        // destroyed icon when it goes out of scope.
        hHandle.Clear();
        ::DestroyIcon(hIcon);
    }
    return TRUE;
}

// For changes that affect generated images everywhere, such as new colours: the variants are
// rebuilt with current values when next asked for.
void CQKVImageManager::RefreshAll()
{
    ForEachValue(m_mapImages, [](CQKVImageManagerIconSet* pIconSet) { pIconSet->RefreshAll(); });
}

void CQKVImageManager::RemoveAll()
{
    // Releases the map's reference; a set that is also held elsewhere lives on, but commands no
    // longer find it here.
    ForEachValue(m_mapImages, [](CQKVImageManagerIconSet* pIconSet) { pIconSet->InternalRelease(); });
    m_mapImages.RemoveAll();

    // Icons still held elsewhere keep their slots; each strip pair goes with its last slot.
    ForEachValue(m_mapResources, [](CQKVImageManagerResource* pResource) { pResource->Release(); });
    m_mapResources.RemoveAll();
}

// Mode 1 means reversed, mode 2, the initial one, follows the layout of the DC, and other values
// mean not reversed. In mode 2 a NULL DC counts as left to right.
BOOL CQKVImageManager::IsDrawReverted(CDC* pDC) const
{
    if (m_nDrawReverted == 1)
        return TRUE;
    if (m_nDrawReverted == 2)
        return pDC && IsContextRTL(pDC);
    return FALSE;
}

CQKVImageManagerResource* CQKVImageManager::LookupResource(CSize szIcon) const
{
    CQKVImageManagerResource* pResource = NULL;
    // Packs the size into one key, width in the low word and height in the high word: 32 x 16
    // becomes 0x00100020. GetResource must build its key in the same way or it would miss existing
    // entries.
    DWORD dwKey = MAKELONG(szIcon.cx, szIcon.cy);
    return m_mapResources.Lookup(dwKey, pResource) ? pResource : NULL;
}

// Makes the shared resource for a size on first request, where LookupResource just reports what
// exists. The map holds the reference that RemoveAll releases, so callers do not release the
// pointer for the map. A size that is not positive gives NULL.
CQKVImageManagerResource* CQKVImageManager::GetResource(CSize szIcon)
{
    if (szIcon.cx <= 0 || szIcon.cy <= 0)
        return NULL;
    CQKVImageManagerResource* pResource = LookupResource(szIcon);
    if (!pResource)
    {
        pResource = new CQKVImageManagerResource(this, szIcon);
        m_mapResources.SetAt(MAKELONG(szIcon.cx, szIcon.cy), pResource);
    }
    return pResource;
}

CQKVImageManager* AFXAPI QKVGetImageManager()
{
    // Built on the first call and destroyed at program end, when its destructor runs RemoveAll.
    static CQKVImageManager s_imageManager;
    return &s_imageManager;
}
