/*
 * Supplies the base colour and fonts of a calendar theme, works out shades from a base colour, and
 * holds two drawing helpers for frames and borders. RefreshMetrics sets the base values first and
 * then refreshes the parts, which can build on them through InitFontValue or a colours set.
 * DoPropExchangeTheme keeps the same order, with the parts nested in the theme's own section. The
 * image and expand-glyph methods here give neutral answers: no image, zero size, no hit.
 */
#include "calendar/QKVCalendarTheme.h"

#include "calendar/QKVCalendarViewPart.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"

#include <framework/Gdi.h>

IMPLEMENT_DYNAMIC(CQKVCalendarTheme, CQKVCalendarThemePart)

CQKVCalendarTheme::CQKVCalendarTheme()
    : m_pControl(NULL), m_pImageManager(new CQKVImageManager()), m_pImageList(NULL), m_pImages(NULL), m_nFlags(0),
      m_nDynamicTextFlags(0), m_nPaintTheme(2)
{
}

CQKVCalendarTheme::~CQKVCalendarTheme()
{
    // Skipped when SetControl(NULL) has already detached the theme, so the clean-up does not run
    // twice.
    if (m_pControl)
        OnBeforeDestroy();
    // The image manager is reference counted, so the theme gives up its own reference instead of
    // deleting it.
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
}

void CQKVCalendarTheme::SetControl(CQKVCalendarControl* pControl)
{
    // Runs while m_pControl still points to the old control. Only detaching triggers it; changing
    // straight from one control to another does not.
    if (!pControl && m_pControl)
        OnBeforeDestroy();
    m_pControl = pControl;
}

void CQKVCalendarTheme::AttachParts()
{
    // The theme is itself a part and the root of the others, so it passes itself for both
    // arguments.
    SetTheme(this, this);
}

void CQKVCalendarTheme::SetPaintTheme(int nPaintTheme)
{
    m_nPaintTheme = nPaintTheme;
    RefreshAllMetrics();
}

void CQKVCalendarTheme::RefreshMetrics(BOOL bRefreshChildren)
{
    m_clrBase.SetStandardValue(RGB(50, 70, 200));

    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    GetIconLogFont(&lf);
    m_fntBaseFont.SetStandardValue(&lf);
    // The same LOGFONT is used again with only the weight changed, so both fonts share face and
    // size.
    lf.lfWeight = FW_BOLD;
    m_fntBaseFontBold.SetStandardValue(&lf);

    if (bRefreshChildren)
        CQKVCalendarThemePart::RefreshMetrics(TRUE);
}

void CQKVCalendarTheme::InitFontValue(CQKVCalendarThemeFontValue* pFontValue)
{
    if (!pFontValue)
        return;
    LOGFONT lf;
    CFont* pFont = pFontValue->GetValue();
    // A font that is already there keeps its face and size, but its normal-weight form becomes the
    // standard value.
    if (pFont && pFont->GetSafeHandle() && pFont->GetLogFont(&lf))
    {
        lf.lfWeight = FW_NORMAL;
        pFontValue->SetStandardValue(&lf);
    }
    // Fetched again because SetStandardValue may have replaced the font object. The base font is
    // used only when there is still no font with a handle.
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
    // Old entries are cleared before storing, so values from an earlier save cannot linger beside
    // the new ones.
    if (secTheme->IsStoring())
        secTheme->EmptySection();
    QKVExchangeColor(secTheme, _T("BaseColor"), &m_clrBase);
    QKVExchangeFontValue(secTheme, _T("BaseFont"), &m_fntBaseFont);
    QKVExchangeFontValue(secTheme, _T("BaseFontBold"), &m_fntBaseFontBold);
    if (bExchangeParts)
        CQKVCalendarThemePart::DoPropExchange(secTheme);
}

CQKVOffice2007Image* CQKVCalendarTheme::GetImage(LPCTSTR /*pcszImageName*/)
{
    return NULL;
}

BOOL CQKVCalendarTheme::AddImageToList(UINT /*nID*/, LPCTSTR /*pcszImageName*/)
{
    return FALSE;
}

CSize CQKVCalendarTheme::GetExpandGlyphSize()
{
    return CSize(0, 0);
}

CRect CQKVCalendarTheme::DrawExpandGlyph(CDC* /*pDC*/, CRect /*rc*/, BOOL /*bTop*/, BOOL /*bHot*/)
{
    return CRect(0, 0, 0, 0);
}

BOOL CQKVCalendarTheme::HitTestExpandGlyph(CPoint /*point*/, CRect /*rc*/, BOOL /*bTop*/)
{
    return FALSE;
}

// ------------------------------------------------------------------------------------------------
// Colours set

CQKVCalendarTheme::CTOColorsSet::CTOColorsSet() : m_clrBase(RGB(128, 128, 128)), m_nDarkenThreshold(10000)
{
    // FALSE puts off allocating the 199 buckets until the first colour is set. The table size has
    // to be chosen while the map is empty.
    m_mapColors.InitHashTable(199, FALSE);
}

void CQKVCalendarTheme::CTOColorsSet::SetColor(int nID, LPCSTR pcszName, int nAmount)
{
    SColorInfo info;
    ZeroMemory(&info, sizeof(info));
    info.nID = nID;
    // lstrcpynA cuts a long name to fit and always ends it with a zero; without a name the zeroed
    // buffer reads as an empty string.
    if (pcszName)
        lstrcpynA(info.szName, pcszName, (int)sizeof(info.szName));
    info.nAmount = nAmount;
    m_mapColors.SetAt(nID, info);
}

int CQKVCalendarTheme::CTOColorsSet::GetColorAmount(int nID)
{
    SColorInfo info;
    // info is read only after a successful lookup, as it is not initialised. An unknown id has the
    // amount 0.
    return m_mapColors.Lookup(nID, info) ? info.nAmount : 0;
}

CString CQKVCalendarTheme::CTOColorsSet::GetColorName(int nID)
{
    SColorInfo info;
    return m_mapColors.Lookup(nID, info) ? CString(info.szName) : CString();
}

COLORREF CQKVCalendarTheme::CTOColorsSet::GetColor(int nID, COLORREF clrBase)
{
    // -1 stands for "no colour given" and selects the set's own base colour.
    if (clrBase == (COLORREF)-1)
        clrBase = m_clrBase;
    int nAmount = GetColorAmount(nID);
    // The id decides the direction: with the threshold at 10000, id 9999 is lightened and id 10000
    // is darkened by its amount.
    return nID < m_nDarkenThreshold ? LightenColor(nAmount, clrBase) : DarkenColor(nAmount, clrBase);
}

void CQKVCalendarTheme::CTOColorsSet::RefreshMetrics(BOOL /*bRefreshChildren*/)
{
    // A set without a theme keeps the base colour it had.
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
    // Colour first, then font: the archive holds no names, so changing this order would make
    // stored data unreadable.
    m_clrColor.Serialize(ar);
    m_fntFont.Serialize(ar);
}

void CQKVCalendarTheme::CThemeFontColorSetValue::CopySettings(CThemeFontColorSetValue& src)
{
    // The values in force in the source, custom or standard, arrive here as standard values.
    m_clrColor.SetStandardValue(src.m_clrColor.GetColor());
    m_fntFont.SetStandardValue(src.m_fntFont.GetValue());
}

// ------------------------------------------------------------------------------------------------
// Drawing helpers

void DrawRoundRect(CDC* pDC, CRect rc, COLORREF clrBorder, BOOL bDoubleBorder,
                   const CQKVPaintManagerColorGradient* pGradient, CBrush* pBrush)
{
    if (!pDC || (!pGradient && !pBrush))
        return;

    // With no brush selected, RoundRect below draws only the outline and leaves the gradient
    // visible. The call also returns the caller's brush, which is put back at the end.
    CBrush* pOldBrush = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
    CBrush brBlend;
    if (pDC->IsPrinting())
    {
        if (pBrush)
            pDC->SelectObject(pBrush);
        else
        {
            // In print a single colour halfway between the two gradient ends replaces the clipped
            // gradient. brBlend is declared outside this block because it must outlive its
            // selection into the DC.
            brBlend.CreateSolidBrush(BlendColors(pGradient->clrLight.GetColor(), pGradient->clrDark.GetColor(), 0.5));
            pDC->SelectObject(&brBlend);
        }
    }
    else if (pBrush)
        pDC->SelectObject(pBrush);
    else
    {
        // The region is in device units: the horizontal origin moves with the DC's viewport.
        CPoint ptOrg = pDC->GetViewportOrg();
        CRgn rgn;
        rgn.CreateRoundRectRgn(rc.left + ptOrg.x, rc.top, rc.right + ptOrg.x, rc.bottom + 1, 7, 7);
        pDC->SelectClipRgn(&rgn);
        CRect rcFill(rc.left, rc.top + 1, rc.right, rc.bottom - 1);
        QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rcFill, *pGradient, FALSE);
        // This removes clipping altogether, so a clip region the caller had set is gone
        // afterwards.
        pDC->SelectClipRgn(NULL);
    }

    if (clrBorder == (COLORREF)-1)
    {
        // A border colour of -1 means no outline: only the brush, if there is one, paints.
        CPen* pOldPen = (CPen*)pDC->SelectStockObject(NULL_PEN);
        pDC->RoundRect(rc, CPoint(7, 7));
        pDC->SelectObject(pOldPen);
    }
    else
    {
        CPen pen(PS_SOLID, 1, clrBorder);
        CPen* pOldPen = pDC->SelectObject(&pen);
        pDC->RoundRect(rc, CPoint(7, 7));
        if (bDoubleBorder)
        {
            CRect rcInner(rc);
            rcInner.DeflateRect(1, 1);
            pDC->RoundRect(rcInner, CPoint(7, 7));
            // Two pixels in each corner between the outer and inner outline. Right and bottom are
            // exclusive, so for a width of 100 left + 3 is mirrored by 100 - 4 = 96.
            const POINT arPixels[] = {{rc.left + 3, rc.top + 1},     {rc.left + 1, rc.top + 3},
                                      {rc.right - 4, rc.top + 1},    {rc.right - 2, rc.top + 3},
                                      {rc.right - 4, rc.bottom - 2}, {rc.right - 2, rc.bottom - 4},
                                      {rc.left + 3, rc.bottom - 2},  {rc.left + 1, rc.bottom - 4}};
            for (const POINT& pt : arPixels)
                pDC->SetPixel(pt, clrBorder);
        }
        // The pen must leave the DC before its destructor runs at the end of this block.
        pDC->SelectObject(pOldPen);
    }
    pDC->SelectObject(pOldBrush);
}

void DrawRectPartly(CDC* pDC, CRect rc, COLORREF clr, int nWidth, BOOL bLeft, BOOL bTop, BOOL bRight, BOOL bBottom)
{
    if (!pDC)
        return;
    CQKVPenDC penDC(pDC, clr);
    // The right and bottom edges lie outside the rectangle, so a right edge of 100 is drawn at x =
    // 99. Printing in a scaled map mode draws on the edge itself.
    int nOffset = (pDC->IsPrinting() && pDC->GetMapMode() != MM_TEXT) ? 0 : 1;
    // Thicker borders grow inwards: width 2 on that right edge fills x = 99 and 98. A width of 0
    // draws nothing.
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
