/*
 * Holds the root of a calendar theme, with its base colour, base fonts and images, together with
 * the free functions that paint rounded event frames and partial borders. A metrics refresh sets
 * the base values first and then passes down to the parts, so a part can build on them; a colour
 * set copies the base colour in the same pass. Images go by name into an image list under a
 * numeric ID, and the expand glyph is later fetched from that list by its ID. Drawing and hit
 * testing of the glyph share one placement helper, which keeps the clickable area on the painted
 * one. The outline functions take their pens from a cache kept per thread.
 */
#include "calendar/themes/QKVCalendarTheme.h"

#include "calendar/control/QKVCalendarControl.h"

#include "calendar/views/QKVCalendarViewPart.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"

#include <framework/Gdi.h>
#include <framework/ModuleState.h>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CQKVCalendarTheme, CQKVCalendarThemePart)

CQKVCalendarTheme::CQKVCalendarTheme()
    : m_pControl(NULL), m_pImageManager(new CQKVImageManager()), m_pImageList(new CQKVOffice2007ImageList()),
      m_pImages(new CQKVOffice2007Images()), m_nFlags(0), m_nDynamicTextFlags(0), m_nPaintTheme(2)
{
}

CQKVCalendarTheme::~CQKVCalendarTheme()
{
    // Runs only while a control is still attached. After SetControl(NULL) the pointer is already
    // NULL, so the notification is not given twice.
    if (m_pControl)
        OnBeforeDestroy();
    delete m_pImages;
    m_pImages = NULL;
    // The image manager and the image list are reference counted and give up one reference here,
    // while the image set above is owned outright and deleted.
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    if (m_pImageList)
        m_pImageList->InternalRelease();
}

void CQKVCalendarTheme::SetControl(CQKVCalendarControl* pControl)
{
    // OnBeforeDestroy must run before the pointer is overwritten, while the old control can still
    // be reached through m_pControl.
    if (!pControl && m_pControl)
        OnBeforeDestroy();
    m_pControl = pControl;
}

void CQKVCalendarTheme::AttachParts()
{
    SetTheme(this, this);
}

void CQKVCalendarTheme::SetPaintTheme(int nPaintTheme)
{
    // Stored before the refresh, so that code run by RefreshAllMetrics already sees the new value.
    m_nPaintTheme = nPaintTheme;
    RefreshAllMetrics();
}

// Sets the standard base colour and fonts, points the image set at its resources, and only then
// refreshes the parts. The order matters because InitFontValue falls back on m_fntBaseFont. With
// FALSE the parts keep their old metrics.
void CQKVCalendarTheme::RefreshMetrics(BOOL bRefreshChildren)
{
    m_clrBase.SetStandardValue(RGB(50, 70, 200));

    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    GetIconLogFont(&lf);
    m_fntBaseFont.SetStandardValue(&lf);
    // The same LOGFONT serves both fonts: the normal one has been stored by now, so changing the
    // weight affects only the bold one.
    lf.lfWeight = FW_BOLD;
    m_fntBaseFontBold.SetStandardValue(&lf);

    if (m_pImages)
    {
        HMODULE hResource = QKVGetToolkitResourceHandle();
        // The module's own instance handle stands in when the toolkit has no separate resource
        // module.
        m_pImages->SetHandle(hResource ? hResource : AfxGetInstanceHandle(), NULL, FALSE);
    }

    if (bRefreshChildren)
        CQKVCalendarThemePart::RefreshMetrics(TRUE);
}

// Gives a font value a usable font. An existing font is kept but set to normal weight, so a bold
// 9-point face becomes the same face, not bold; a value without a font gets the theme's base font.
void CQKVCalendarTheme::InitFontValue(CQKVCalendarThemeFontValue* pFontValue)
{
    if (!pFontValue)
        return;
    LOGFONT lf;
    CFont* pFont = pFontValue->GetValue();
    if (pFont && pFont->GetSafeHandle() && pFont->GetLogFont(&lf))
    {
        lf.lfWeight = FW_NORMAL;
        pFontValue->SetStandardValue(&lf);
    }
    // Read again because SetStandardValue may have changed the font since the first call. The base
    // font is used only if there is still no valid handle.
    pFont = pFontValue->GetValue();
    if (pFont && pFont->GetSafeHandle())
        return;
    pFontValue->SetStandardValue(m_fntBaseFont.GetValue());
}

void CQKVCalendarTheme::DoPropExchangeTheme(CQKVPropExchange* pPX, BOOL bExchangeParts)
{
    if (!pPX)
        return;
    pPX->ExchangeSchema();
    CQKVPropExchangeSection secTheme(pPX->GetSection(_T("QKVCalendarTheme")));
    if (!secTheme.GetExchange())
        return;
    // When storing, the section is emptied first so that entries from an earlier save do not
    // linger. When loading it must be left alone, as it holds the values about to be read.
    if (secTheme->IsStoring())
        secTheme->EmptySection();
    QKVExchangeColor(secTheme, _T("BaseColor"), &m_clrBase);
    QKVExchangeFontValue(secTheme, _T("BaseFont"), &m_fntBaseFont);
    QKVExchangeFontValue(secTheme, _T("BaseFontBold"), &m_fntBaseFontBold);
    if (bExchangeParts)
        CQKVCalendarThemePart::DoPropExchange(secTheme);
}

CQKVOffice2007Image* CQKVCalendarTheme::GetImage(LPCTSTR pcszImageName)
{
    if (!m_pImages || !m_pImageList || !pcszImageName)
        return NULL;
    return m_pImages->GetImage(pcszImageName);
}

// Makes a named image available under nID. FALSE means the name gave no image, or the image set or
// list is absent, and the list is then unchanged.
BOOL CQKVCalendarTheme::AddImageToList(UINT nID, LPCTSTR pcszImageName)
{
    if (!m_pImages || !m_pImageList || !pcszImageName)
        return FALSE;
    CQKVOffice2007Image* pImage = GetImage(pcszImageName);
    if (!pImage)
        return FALSE;
    m_pImageList->SetBitmap(pImage, nID, TRUE);
    return TRUE;
}

namespace
{
// The expand glyph stacks four states (top, bottom, top hot, bottom hot) of a quarter of its height.
CQKVOffice2007Image* ExpandGlyphImage(CQKVOffice2007ImageList* pList)
{
    CQKVOffice2007Image* pImage = pList ? pList->GetBitmap((UINT)CQKVCalendarTheme::EXPAND_GLYPH_IMAGE_ID) : NULL;
    // At least four rows are needed so that each of the four states is at least one pixel high; a
    // smaller or empty image counts as no glyph.
    return pImage && pImage->GetWidth() > 0 && pImage->GetHeight() >= 4 ? pImage : NULL;
}

// Where the glyph of a state sits in rc: at the right edge, at the top or the bottom; empty when rc
// is narrower or lower than the glyph.
CRect PlaceExpandGlyph(const CRect& rc, const CRect& rcSrc, BOOL bTop)
{
    if (rc.Width() < rcSrc.Width() || rc.Height() < rcSrc.Height())
        return CRect(0, 0, 0, 0);
    // Starts at the top right and moves down for the bottom glyph. With rc (0, 0, 100, 60) and a
    // 16 x 10 glyph this gives (84, 0, 100, 10), then (84, 50, 100, 60).
    CRect rcDest(rc.right - rcSrc.Width(), rc.top, rc.right, rc.top + rcSrc.Height());
    if (!bTop)
        rcDest.OffsetRect(0, rc.bottom - rcDest.bottom);
    return rcDest;
}
}

// Cursor position in client coordinates of the control, or INT_MIN in both when there is none.
// Within a paint scope the first reading is kept, so everything painted in that pass judges
// hovering by the same point.
CPoint CQKVCalendarTheme::GetCursorPoint()
{
    if (m_nPaintCursorScopes > 0 && m_bPaintCursorRead)
        return m_ptPaintCursor;
    CPoint point(INT_MIN, INT_MIN);
    // Paper has no mouse over it.
    if (m_pControl && m_pControl->IsDrawingForPaper())
        return point;
    HWND hWnd = m_pControl ? m_pControl->GetSafeHwnd() : NULL;
    if (!hWnd || !::GetCursorPos(&point) || !::ScreenToClient(hWnd, &point))
        point = CPoint(INT_MIN, INT_MIN);
    if (m_nPaintCursorScopes > 0)
    {
        m_ptPaintCursor = point;
        m_bPaintCursorRead = TRUE;
    }
    return point;
}

CSize CQKVCalendarTheme::GetExpandGlyphSize()
{
    CQKVOffice2007Image* pImage = ExpandGlyphImage(m_pImageList);
    return pImage ? pImage->GetSourceRect(0, 4).Size() : CSize(0, 0);
}

CRect CQKVCalendarTheme::DrawExpandGlyph(CDC* pDC, CRect rc, BOOL bTop, BOOL bHot)
{
    CQKVOffice2007Image* pImage = ExpandGlyphImage(m_pImageList);
    if (!pImage)
        return CRect(0, 0, 0, 0);
    // Bit 0 of the state index selects bottom and bit 1 selects hot: a hot bottom glyph is 1 + 2 =
    // 3, the last quarter of the image.
    CRect rcSrc = pImage->GetSourceRect((bTop ? 0 : 1) + (bHot ? 2 : 0), 4);
    CRect rcDest = PlaceExpandGlyph(rc, rcSrc, bTop);
    if (rcDest.IsRectEmpty())
        return rcDest;
    if (pDC)
        pImage->DrawImage(pDC, rcDest, rcSrc, CRect(0, 0, 0, 0));
    return rcDest;
}

BOOL CQKVCalendarTheme::HitTestExpandGlyph(CPoint point, CRect rc, BOOL bTop)
{
    CQKVOffice2007Image* pImage = ExpandGlyphImage(m_pImageList);
    if (!pImage)
        return FALSE;
    // The states that are not hot decide the hit, so the answer does not change as the glyph
    // lights up under the mouse.
    CRect rcSrc = pImage->GetSourceRect(bTop ? 0 : 1, 4);
    CRect rcDest = PlaceExpandGlyph(rc, rcSrc, bTop);
    if (rcDest.IsRectEmpty() || !rcDest.PtInRect(point))
        return FALSE;
    COLORREF clrPixel = 0;
    // Maps the point from the placed glyph back into the image. For a 16 x 10 bottom glyph placed
    // at y = 50, whose source starts at row 10, a point at y = 53 reads row 10 + 53 - 50 = 13.
    if (!pImage->GetPixel(rcSrc.left + point.x - rcDest.left, rcSrc.top + point.y - rcDest.top, clrPixel))
        return FALSE;
    // An image without alpha has no transparent pixels (its alpha bytes are all 0).
    return !pImage->IsAlphaImage() || (clrPixel >> 24) != 0;
}

// ------------------------------------------------------------------------------------------------
// Colours set

CQKVCalendarTheme::CTOColorsSet::CTOColorsSet() : m_clrBase(RGB(128, 128, 128)), m_nDarkenThreshold(10000)
{
    m_mapColors.InitHashTable(199, FALSE);
}

void CQKVCalendarTheme::CTOColorsSet::SetColor(int nID, LPCSTR pcszName, int nAmount)
{
    SColorInfo info;
    // Zeroed first so that a NULL name is stored as an empty string. A longer name is cut to fit
    // the buffer with its terminator, and an ID set twice keeps the later entry.
    ZeroMemory(&info, sizeof(info));
    info.nID = nID;
    if (pcszName)
        lstrcpynA(info.szName, pcszName, (int)sizeof(info.szName));
    info.nAmount = nAmount;
    m_mapColors.SetAt(nID, info);
}

int CQKVCalendarTheme::CTOColorsSet::GetColorAmount(int nID)
{
    SColorInfo info;
    return m_mapColors.Lookup(nID, info) ? info.nAmount : 0;
}

CString CQKVCalendarTheme::CTOColorsSet::GetColorName(int nID)
{
    SColorInfo info;
    return m_mapColors.Lookup(nID, info) ? CString(info.szName) : CString();
}

// Derives a colour from the base by the amount stored for the ID. (COLORREF)-1 asks for the set's
// own base colour. With the initial threshold, ID 9999 is lightened and ID 10000 darkened; an
// unknown ID has the amount 0.
COLORREF CQKVCalendarTheme::CTOColorsSet::GetColor(int nID, COLORREF clrBase)
{
    if (clrBase == (COLORREF)-1)
        clrBase = m_clrBase;
    int nAmount = GetColorAmount(nID);
    return nID < m_nDarkenThreshold ? LightenColor(nAmount, clrBase) : DarkenColor(nAmount, clrBase);
}

void CQKVCalendarTheme::CTOColorsSet::RefreshMetrics(BOOL /*bRefreshChildren*/)
{
    // The base colour is a copy, so a later change to the theme's colour reaches this set only at
    // the next refresh. Without a theme the present value stays.
    if (CQKVCalendarTheme* pTheme = GetTheme())
        m_clrBase = pTheme->m_clrBase.GetColor();
}

// ------------------------------------------------------------------------------------------------
// Font and colour of one kind of text

void CQKVCalendarTheme::CThemeFontColorSetValue::DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pszSection,
                                                                CQKVCalendarTheme* pTheme)
{
    if (!pPX || !pszSection || !pTheme)
        return;
    CQKVPropExchangeSection secSet(pPX->GetSection(pszSection));
    if (!secSet.GetExchange())
        return;
    if (secSet->IsStoring())
        secSet->EmptySection();
    QKVExchangeColor(secSet, _T("Color"), &m_clrColor);
    QKVExchangeFontValue(secSet, _T("Font"), &m_fntFont);
}

void CQKVCalendarTheme::CThemeFontColorSetValue::Serialize(CArchive& ar)
{
    m_clrColor.Serialize(ar);
    m_fntFont.Serialize(ar);
}

void CQKVCalendarTheme::CThemeFontColorSetValue::CopySettings(CThemeFontColorSetValue& src)
{
    // The source's current colour and font are written here as standard values.
    m_clrColor.SetStandardValue(src.m_clrColor.GetColor());
    m_fntFont.SetStandardValue(src.m_fntFont.GetValue());
}

// ------------------------------------------------------------------------------------------------
// Drawing helpers

namespace
{
// Owns one solid pen of width 1 for each colour requested and deletes them when it is emptied or
// destroyed.
class CSolidPens
{
public:
    ~CSolidPens() { RemoveAll(); }
    CPen* Get(COLORREF clr)
    {
        auto it = m_mapPens.find(clr);
        if (it != m_mapPens.end())
            return it->second;
        // Past the bound the set starts again: no caller holds a pen across two requests.
        const size_t nMaxPens = 256;
        // Checked only after a failed lookup, so a colour already held never empties the set. The
        // request for a 257th colour deletes all 256 pens, including any a caller kept.
        if (m_mapPens.size() >= nMaxPens)
            RemoveAll();
        CPen* pPen = new CPen(PS_SOLID, 1, clr);
        m_mapPens[clr] = pPen;
        return pPen;
    }

private:
    void RemoveAll()
    {
        for (auto& entry : m_mapPens)
            delete entry.second;
        m_mapPens.clear();
    }
    std::unordered_map<COLORREF, CPen*> m_mapPens;
};
}   // namespace

// The pen is lent: do not delete it, and select it out of the DC before requesting another. Each
// thread has its own set, so no lock is needed, but a pen must not outlive its thread.
CPen* QKVCalendarSolidPen(COLORREF clr)
{
    static thread_local CSolidPens s_pens;
    return s_pens.Get(clr);
}

void FillRoundRectGradient(CDC* pDC, const CRect& rc, const CQKVPaintManagerColorGradient& gradient)
{
    if (!pDC)
        return;
    // The region is in device units: the horizontal origin moves with the DC's viewport.
    CPoint ptOrg = pDC->GetViewportOrg();
    CRgn rgn;
    rgn.CreateRoundRectRgn(rc.left + ptOrg.x, rc.top, rc.right + ptOrg.x, rc.bottom + 1, 7, 7);
    // Within the caller's clip, which is given back afterwards (a clipped print must stay clipped).
    int nSaved = pDC->SaveDC();
    // RGN_AND narrows the current clip instead of replacing it. The DC works on a copy of the
    // region, so the local one may go at the end of the function.
    pDC->SelectClipRgn(&rgn, RGN_AND);
    CRect rcFill(rc.left, rc.top + 1, rc.right, rc.bottom - 1);
    QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rcFill, gradient, FALSE);
    pDC->RestoreDC(nSaved);
}

// Draws an event's rounded rectangle, filled with the gradient or the brush and bordered once or twice
// (with corner pixels filled in so that the two outlines join). A printer gets a solid fill halfway
// between the gradient's colours instead of the gradient.
void DrawRoundRect(CDC* pDC, CRect rc, COLORREF clrBorder, BOOL bDoubleBorder,
                   const CQKVPaintManagerColorGradient* pGradient, CBrush* pBrush)
{
    if (!pDC || (!pGradient && !pBrush))
        return;

    // With a null brush selected, RoundRect draws just the outline and leaves a gradient painted
    // beforehand visible. The branches that fill with a brush replace it.
    CBrush* pOldBrush = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
    // Declared at function level because it must stay alive while selected; the old brush is put
    // back before it is destroyed.
    CBrush brBlend;
    if (pDC->IsPrinting())
    {
        if (pBrush && IsPrinterDC(pDC->GetSafeHdc()))
        {
            // A patterned brush reaches a printer only as a picture; the outline below goes over its edge.
            CRgn rgn;
            if (rgn.CreateRoundRectRgn(rc.left, rc.top, rc.right + 1, rc.bottom + 1, 7, 7))
                FillRgnForDevice(pDC, &rgn, pBrush);
        }
        else if (pBrush)
            pDC->SelectObject(pBrush);
        else
        {
            brBlend.CreateSolidBrush(BlendColors(pGradient->clrLight.GetColor(), pGradient->clrDark.GetColor(), 0.5));
            pDC->SelectObject(&brBlend);
        }
    }
    else if (pBrush)
        pDC->SelectObject(pBrush);
    else
        FillRoundRectGradient(pDC, rc, *pGradient);

    // (COLORREF)-1 means no border. The shape is still drawn, with a null pen, because a selected
    // brush fills through this call.
    if (clrBorder == (COLORREF)-1)
    {
        CPen* pOldPen = (CPen*)pDC->SelectStockObject(NULL_PEN);
        pDC->RoundRect(rc, CPoint(7, 7));
        pDC->SelectObject(pOldPen);
    }
    else
    {
        CPen* pOldPen = pDC->SelectObject(QKVCalendarSolidPen(clrBorder));
        pDC->RoundRect(rc, CPoint(7, 7));
        if (bDoubleBorder)
        {
            CRect rcInner(rc);
            rcInner.DeflateRect(1, 1);
            pDC->RoundRect(rcInner, CPoint(7, 7));
            // Two pixels for each corner. For a rectangle (0, 0, 20, 20) the top left gets (3, 1)
            // and (1, 3), and the bottom right (16, 18) and (18, 16).
            const POINT arPixels[] = {{rc.left + 3, rc.top + 1},     {rc.left + 1, rc.top + 3},
                                      {rc.right - 4, rc.top + 1},    {rc.right - 2, rc.top + 3},
                                      {rc.right - 4, rc.bottom - 2}, {rc.right - 2, rc.bottom - 4},
                                      {rc.left + 3, rc.bottom - 2},  {rc.left + 1, rc.bottom - 4}};
            for (const POINT& pt : arPixels)
                pDC->SetPixel(pt, clrBorder);
        }
        pDC->SelectObject(pOldPen);
    }
    pDC->SelectObject(pOldBrush);
}

// Draws the chosen sides, nWidth lines thick and growing inwards from the edge. A width of 0 or
// less draws nothing.
void DrawRectPartly(CDC* pDC, CRect rc, COLORREF clr, int nWidth, BOOL bLeft, BOOL bTop, BOOL bRight, BOOL bBottom)
{
    if (!pDC)
        return;
    CQKVPenDC penDC(pDC, QKVCalendarSolidPen(clr));
    // Right and bottom lie just outside the rectangle in pixels, hence the step back of 1: with
    // rc.right = 100 and a width of 2, the right side covers columns 99 and 98. When printing in a
    // mapped mode the lines start on the edge itself.
    int nOffset = (pDC->IsPrinting() && pDC->GetMapMode() != MM_TEXT) ? 0 : 1;
    for (int i = 0; i < nWidth; i++)
    {
        if (bLeft)
        {
            pDC->MoveTo(rc.left + i, rc.top);
            pDC->LineTo(rc.left + i, rc.bottom);
        }
        if (bRight)
        {
            pDC->MoveTo(rc.right - i - nOffset, rc.top);
            pDC->LineTo(rc.right - i - nOffset, rc.bottom);
        }
        if (bTop)
        {
            pDC->MoveTo(rc.left, rc.top + i);
            pDC->LineTo(rc.right, rc.top + i);
        }
        if (bBottom)
        {
            pDC->MoveTo(rc.left, rc.bottom - i - nOffset);
            pDC->LineTo(rc.right, rc.bottom - i - nOffset);
        }
    }
}
