/*
 * Builds and refreshes the fonts, colours, brushes and images that the calendar's classic look is
 * drawn with, and paints lines, icons, headers and busy-status marks. The constructor creates the
 * parts and image lists, then runs RefreshMetrics, which reads the system colours, remakes the
 * busy-status brushes, refreshes the parts and remakes the glyph font. The drawing methods work
 * with what the last refresh left and draw nothing when the DC or a needed resource is absent.
 * Bitmaps and image-list icons meet in DrawIcon, which hands the image to the system or, when
 * printing, paints it as runs of solid colour.
 */
#include "calendar/paint/QKVCalendarPaintManager.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/paint/QKVCalendarPaintManagerMonthView.h"
#include "calendar/paint/QKVCalendarPaintManagerTimeLine.h"
#include "calendar/paint/QKVCalendarPaintManagerWeekView.h"
#include "calendar/views/QKVCalendarViewEvent.h"
#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"
#include "common/QKVResourceManager.h"

#include "QKVCalendarResource.h"

#include <commctrl.h>
#include <algorithm>

namespace
{
// Pixels of this colour in the loaded bitmaps become transparent when the bitmap is added to a
// masked image list.
const COLORREF CLR_IMAGE_MASK = RGB(255, 0, 255);
const TCHAR QKV_GLYPH_FONT_FACE[] = _T("MS Outlook");

// An image of the list as solid runs of its opaque pixels. The list's own drawing blends its image with
// what the destination already holds, which a printer cannot give back: its transparent pixels would print
// black. A pixel is opaque where the image drawn over white and over black comes out the same.
void DrawImageAsRuns(CDC* pDC, HIMAGELIST hImages, int nIndex, int x, int y, int cx, int cy)
{
    if (cx <= 0 || cy <= 0)
        return;
    // Each section holds cx * cy DWORDs. Rows of 32-bit pixels need no padding, so a row's address
    // is simply its number times cx.
    DWORD* arBits[2] = {NULL, NULL};
    HBITMAP arBitmaps[2] = {Create32BitDIBSection(NULL, cx, cy, (LPBYTE*)&arBits[0]),
                            Create32BitDIBSection(NULL, cx, cy, (LPBYTE*)&arBits[1])};
    HDC hMemDC = ::CreateCompatibleDC(NULL);
    // If one of the three objects could not be made, nothing is drawn; the cleanup below still
    // frees those that exist.
    if (arBitmaps[0] && arBitmaps[1] && hMemDC)
    {
        // Pass 0 draws the image over white, pass 1 over black. CLR_NONE leaves that ground
        // showing through the transparent pixels, which is what makes the two results differ
        // there.
        for (int i = 0; i < 2; i++)
        {
            HGDIOBJ hOld = ::SelectObject(hMemDC, arBitmaps[i]);
            CRect rc(0, 0, cx, cy);
            ::SetBkColor(hMemDC, i == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
            ::ExtTextOut(hMemDC, 0, 0, ETO_OPAQUE, &rc, NULL, 0, NULL);
            ::ImageList_DrawEx(hImages, nIndex, hMemDC, 0, 0, cx, cy, CLR_NONE, CLR_DEFAULT, ILD_NORMAL);
            ::SelectObject(hMemDC, hOld);
        }
        ::GdiFlush();
        // The bits are read directly from here on, so the flush has to come first: GDI may still
        // hold batched drawing that has not reached the sections.
        for (int row = 0; row < cy; row++)
        {
            // The sections are bottom-up.
            const DWORD* pOverWhite = arBits[0] + (cy - 1 - row) * cx;
            const DWORD* pOverBlack = arBits[1] + (cy - 1 - row) * cx;
            for (int col = 0; col < cx;)
            {
                // Only the three colour bytes are compared; the top byte is no part of the colour.
                DWORD dwPixel = pOverWhite[col] & 0xFFFFFF;
                if (dwPixel != (pOverBlack[col] & 0xFFFFFF))
                {
                    // The two grounds gave different colours, so the pixel is at least partly
                    // transparent and the paper is left as it is.
                    col++;
                    continue;
                }
                // The run grows while both sections hold the same colour. With equal opaque pixels
                // in columns 2 to 6, nEnd stops at 7 and one rectangle 5 wide and 1 high is filled
                // at x + 2.
                int nEnd = col + 1;
                while (nEnd < cx && (pOverWhite[nEnd] & 0xFFFFFF) == dwPixel &&
                       (pOverBlack[nEnd] & 0xFFFFFF) == dwPixel)
                    nEnd++;
                // A section's pixel is 0x00RRGGBB but a COLORREF is 0x00BBGGRR, so red and blue
                // change places: pixel 0xFF0000 gives GetBValue 255 and becomes RGB(255, 0, 0).
                pDC->FillSolidRect(x + col, y + row, nEnd - col, 1,
                                   RGB(GetBValue(dwPixel), GetGValue(dwPixel), GetRValue(dwPixel)));
                col = nEnd;
            }
        }
    }
    if (hMemDC)
        ::DeleteDC(hMemDC);
    // Both bitmaps were selected out of the memory DC in the loop above, as deleting them
    // requires.
    for (HBITMAP hBitmap : arBitmaps)
    {
        if (hBitmap)
            ::DeleteObject(hBitmap);
    }
}
} // namespace

// Takes its colours from the paint manager, which must therefore have set its own button colours
// before it refreshes the parts.
void CQKVCalendarPaintManager::CControlPart::RefreshMetrics()
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pPaintManager)
        return;
    m_clrTextColor.SetStandardValue(pPaintManager->m_clrButtonText.GetColor());
    m_clrBackground.SetStandardValue(pPaintManager->m_clrButtonFace.GetColor());

    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    GetIconLogFont(&lf);
    // The old font is released before the object takes a new handle, since this runs again on each
    // refresh of the metrics.
    m_fntText.m_fntStandard.DeleteObject();
    m_fntText.m_fntStandard.CreateFontIndirect(&lf);
}

// ------------------------------------------------------------------------------------------------

// Builds the classic paint manager's parts, each under the part it inherits its fonts and colours from
// (the control part at the root), and loads the expand signs and event glyph bitmaps.
CQKVCalendarPaintManager::CQKVCalendarPaintManager()
    : m_szExpandSign(0, 0), m_lstViewParts(10), m_pGlyphsFont(NULL), m_szClockRect(15, 15), m_pControl(NULL),
      m_bUseSystemThemeColors(TRUE), m_clrTodayLine((COLORREF)-1), m_nCurrentSystemTheme(0), m_nPaintTheme(2),
      m_nDynamicTextFlags(0)
{
    // A part must be added after its parent, because RefreshMetrics walks the list from the head.
    // The time scale cells, for example, follow the time scale header they are built on.
    m_pControlPart = (CControlPart*)AddViewPart(new CControlPart());
    m_pDayViewTimeScaleHeaderPart =
        (CDayViewTimeScaleHeaderPart*)AddViewPart(new CDayViewTimeScaleHeaderPart(m_pControlPart));
    m_pDayViewTimeScaleCellPart =
        (CDayViewTimeScaleCellPart*)AddViewPart(new CDayViewTimeScaleCellPart(m_pDayViewTimeScaleHeaderPart));
    m_pDayViewCellPart = (CDayViewCellPart*)AddViewPart(new CDayViewCellPart(m_pControlPart));
    m_pDayViewWorkCellPart = (CDayViewWorkCellPart*)AddViewPart(new CDayViewWorkCellPart(m_pDayViewCellPart));
    m_pDayViewNonworkCellPart = (CDayViewNonworkCellPart*)AddViewPart(new CDayViewNonworkCellPart(m_pDayViewCellPart));
    m_pDayViewHeaderPart = (CDayViewHeaderPart*)AddViewPart(new CDayViewHeaderPart(m_pControlPart));
    m_pDayViewGroupHeaderPart = (CDayViewGroupHeaderPart*)AddViewPart(new CDayViewGroupHeaderPart(m_pControlPart));
    m_pDayViewAllDayEventsPart = (CDayViewAllDayEventsPart*)AddViewPart(new CDayViewAllDayEventsPart(m_pControlPart));
    m_pDayViewEventPart = (CDayViewEventPart*)AddViewPart(new CDayViewEventPart(m_pControlPart));
    m_pWeekViewPart = (CWeekViewPart*)AddViewPart(new CWeekViewPart(m_pControlPart));
    m_pWeekViewEventPart = (CWeekViewEventPart*)AddViewPart(new CWeekViewEventPart(m_pControlPart));
    m_pMonthViewGridPart = (CMonthViewGridPart*)AddViewPart(new CMonthViewGridPart(m_pControlPart));
    m_pMonthViewHeaderPart = (CMonthViewHeaderPart*)AddViewPart(new CMonthViewHeaderPart(m_pControlPart));
    m_pMonthViewEventPart = (CMonthViewEventPart*)AddViewPart(new CMonthViewEventPart(m_pControlPart));
    m_pTimeLineViewPart = (CTimeLineViewPart*)AddViewPart(new CTimeLineViewPart(m_pControlPart));
    m_pTimeLineViewTimeScalePart_Day =
        (CTimeLineViewTimeScalePart_Day*)AddViewPart(new CTimeLineViewTimeScalePart_Day(m_pControlPart));
    m_pTimeLineViewTimeScalePart_Week =
        (CTimeLineViewTimeScalePart_Week*)AddViewPart(new CTimeLineViewTimeScalePart_Week(m_pControlPart));
    m_pTimeLineViewTimeScalePart_Month =
        (CTimeLineViewTimeScalePart_Month*)AddViewPart(new CTimeLineViewTimeScalePart_Month(m_pControlPart));

    // The size comes from the down sign and is used for both images, so the two bitmaps have to
    // match.
    CSize szSign = GetExpandSignSize();
    CBitmap bmpUp, bmpDown;
    m_ilExpandSigns.Create(szSign.cx, szSign.cy, ILC_COLOR24 | ILC_MASK, 0, 1);
    // The order of adding fixes the indices that DrawBitmap uses: 0 for up, 1 for down.
    if (QKVGetResourceManager()->LoadBitmap(&bmpUp, QKV_IDB_CALENDAR_EXPANDSIGNUP))
        m_ilExpandSigns.Add(&bmpUp, CLR_IMAGE_MASK);
    if (QKVGetResourceManager()->LoadBitmap(&bmpDown, QKV_IDB_CALENDAR_EXPANDSIGNDOWN))
        m_ilExpandSigns.Add(&bmpDown, CLR_IMAGE_MASK);

    CBitmap bmpGlyphs;
    // The strip is cut into images 16 wide and 11 high; DrawIcons picks them by index 0 to 4.
    m_ilGlyphs.Create(16, 11, ILC_COLOR24 | ILC_MASK, 0, 1);
    if (QKVGetResourceManager()->LoadBitmap(&bmpGlyphs, QKV_IDB_CALENDAR_EVENTGLYPHS))
        m_ilGlyphs.Add(&bmpGlyphs, CLR_IMAGE_MASK);

    // Comes last because it needs all parts in the list. Called from the constructor, it runs this
    // class's version, not the override of a derived class.
    RefreshMetrics();
}

// Deletes the parts handed to AddViewPart and the glyph font. The brush map is emptied here while
// m_brushTentative, which one of its values points to, still exists.
CQKVCalendarPaintManager::~CQKVCalendarPaintManager()
{
    POSITION pos = m_lstViewParts.GetHeadPosition();
    while (pos)
        delete m_lstViewParts.GetNext(pos);
    m_lstViewParts.RemoveAll();
    delete m_pGlyphsFont;
    m_mapBusyStatusBrushes.RemoveAll();
}

// Takes ownership: the destructor deletes each part in the list, so a part must not be added twice
// or deleted elsewhere.
CQKVCalendarViewPart* CQKVCalendarPaintManager::AddViewPart(CQKVCalendarViewPart* pPart)
{
    if (!pPart)
        return NULL;
    m_lstViewParts.AddTail(pPart);
    pPart->m_pPaintManager = this;
    return pPart;
}

void CQKVCalendarPaintManager::SetPaintTheme(int nPaintTheme)
{
    m_nPaintTheme = nPaintTheme > 2 ? 2 : nPaintTheme;
    // The today colours depend on the paint theme, so they are worked out again at once.
    RefreshMetrics();
}

BOOL CQKVCalendarPaintManager::IsGlyphFontInstalled()
{
    return FontExists(QKV_GLYPH_FONT_FACE);
}

// Reloads the system colours and every view part's metrics (parents first, so that inherited values are
// fresh) and bumps the metrics generation so that cached measures are redone. The orange today colours are
// used only in paint theme 2 under a system theme; the glyph font is made again when it is installed.
void CQKVCalendarPaintManager::RefreshMetrics()
{
    m_nMetricsGeneration++;
    QKVRefreshColors();

    // These colours are set before the loop over the parts, because the control part reads button
    // text and button face from them.
    m_clrButtonFace.SetStandardValue(::GetSysColor(COLOR_BTNFACE));
    m_clrButtonText.SetStandardValue(::GetSysColor(COLOR_BTNTEXT));
    m_clrWindow.SetStandardValue(::GetSysColor(COLOR_WINDOW));
    m_clrWindowText.SetStandardValue(::GetSysColor(COLOR_WINDOWTEXT));
    m_clr3DShadow.SetStandardValue(::GetSysColor(COLOR_BTNSHADOW));
    m_clrHighlight.SetStandardValue(::GetSysColor(COLOR_HIGHLIGHT));

    InitBusyStatusDefaultColors();

    // Parents come before their children in the list, so inherited values are fresh.
    POSITION pos = m_lstViewParts.GetHeadPosition();
    while (pos)
        m_lstViewParts.GetNext(pos)->RefreshMetrics();

    // With both ends equal, DrawHeader fills the current day's header flat instead of with a
    // gradient.
    m_grclrToday.SetStandardValue(m_clrButtonFace.GetColor(), m_clrButtonFace.GetColor(), 0.5f);
    m_clrTodayLine = m_clrHighlight.GetColor();

    // Reset whatever the paint theme: the band and the orange today colours belong to paint theme 2 only.
    m_nCurrentSystemTheme = 0;
    if (m_nPaintTheme == 2)
    {
        CQKVColorManager* pColorManager = QKVGetColorManager();
        if (m_bUseSystemThemeColors && !pColorManager->IsLunaColorsDisabled())
            m_nCurrentSystemTheme = pColorManager->GetCurrentSystemTheme();
        // 0 stands for no system theme, also when the theme colours are switched off, and keeps
        // the plain colours set above.
        if (m_nCurrentSystemTheme != 0)
        {
            m_grclrToday.SetStandardValue(m_clrButtonFace.GetColor(), RGB(250, 203, 91), 0.5f);
            m_clrTodayLine = RGB(187, 85, 3);
        }
    }

    // Replaces the font object, so a pointer obtained from GetGlyphFont must not be kept across a
    // refresh.
    delete m_pGlyphsFont;
    m_pGlyphsFont = NULL;
    if (IsGlyphFontInstalled())
    {
        LOGFONT lf;
        ZeroMemory(&lf, sizeof(lf));
        lstrcpy(lf.lfFaceName, QKV_GLYPH_FONT_FACE);
        // The zeroed structure would ask for the ANSI character set, and the font mapper could
        // then choose another face than this symbol font.
        lf.lfCharSet = SYMBOL_CHARSET;
        // A negative height asks for the character height, here 11 logical units, without the
        // internal leading.
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        m_pGlyphsFont = new CFont();
        // After a failure the pointer goes back to NULL, which makes DrawIcons fall back to the
        // glyph bitmap.
        if (!m_pGlyphsFont->CreateFontIndirect(&lf))
        {
            delete m_pGlyphsFont;
            m_pGlyphsFont = NULL;
        }
    }
}

// ------------------------------------------------------------------------------------------------
// Primitives

void CQKVCalendarPaintManager::DrawLine(CDC* pDC, int x, int y, int cx, int cy)
{
    // cx and cy are offsets from the start, not an end point. LineTo leaves out the last pixel, so
    // x = 5 and cx = 10 with cy = 0 covers columns 5 to 14, in the pen selected on the DC.
    if (!pDC)
        return;
    pDC->MoveTo(x, y);
    pDC->LineTo(x + cx, y + cy);
}

CSize CQKVCalendarPaintManager::GetBitmapSize(UINT nIDResource)
{
    CBitmap bmp;
    BITMAP bm;
    // A bitmap that cannot be loaded counts as (0, 0), the same value that GetExpandSignSize takes
    // as not yet known.
    if (!QKVGetResourceManager()->LoadBitmap(&bmp, nIDResource) || !bmp.GetBitmap(&bm))
        return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

CSize CQKVCalendarPaintManager::GetExpandSignSize()
{
    // The size is read once and kept; as long as loading fails it stays (0, 0) and each call tries
    // again.
    if (m_szExpandSign == CSize(0, 0))
        m_szExpandSign = GetBitmapSize(QKV_IDB_CALENDAR_EXPANDSIGNDOWN);
    return m_szExpandSign;
}

int CQKVCalendarPaintManager::DrawBitmap(UINT nIDResource, CDC* pDC, CRect rcBitmap)
{
    // The expand signs, drawn for every full day of a view, come from the list made with the paint
    // manager rather than from the resources each time.
    int nCached = nIDResource == QKV_IDB_CALENDAR_EXPANDSIGNUP ? 0 : nIDResource == QKV_IDB_CALENDAR_EXPANDSIGNDOWN ? 1 : -1;
    // The count must be 2 for the indices to hold: if only the down sign had loaded, it would be
    // image 0. Otherwise the bitmap is loaded from the resources below.
    if (pDC && nCached >= 0 && m_ilExpandSigns.GetSafeHandle() && m_ilExpandSigns.GetImageCount() == 2)
    {
        CSize szSign = GetExpandSignSize();
        DrawIcon(&m_ilExpandSigns, pDC, rcBitmap.left, rcBitmap.top, rcBitmap.right, rcBitmap.top + szSign.cy, nCached, 0);
        // The full width of the sign is returned, even where DrawIcon cut the image to a narrower
        // rectangle.
        return szSign.cx;
    }
    CBitmap bmp;
    BITMAP bm;
    if (!pDC || !QKVGetResourceManager()->LoadBitmap(&bmp, nIDResource) || !bmp.GetBitmap(&bm))
        return 0;
    CImageList il;
    // A temporary one-bitmap list supplies the transparency mask and lets DrawIcon serve both the
    // screen and the printer.
    if (!il.Create(bm.bmWidth, bm.bmHeight, ILC_COLOR24 | ILC_MASK, 0, 1) || il.Add(&bmp, CLR_IMAGE_MASK) < 0)
        return 0;
    DrawIcon(&il, pDC, rcBitmap.left, rcBitmap.top, rcBitmap.right, rcBitmap.top + bm.bmHeight, 0, 0);
    return bm.bmWidth;
}

int CQKVCalendarPaintManager::DrawIcon(CImageList* pImageList, CDC* pDC, int nLeft, int nTop, int nRight, int nBottom,
                                       int nIndex, UINT uFlags)
{
    // Less than 3 units of width draws nothing: nLeft 10 with nRight 12 is refused, with nRight 13
    // it is drawn.
    if (!pImageList || !pImageList->GetSafeHandle() || !pDC || nLeft + 3 > nRight)
        return 0;
    IMAGEINFO info;
    if (!pImageList->GetImageInfo(nIndex, &info))
        return 0;
    int cx = info.rcImage.right - info.rcImage.left;
    int cy = info.rcImage.bottom - info.rcImage.top;
    // A narrow rectangle cuts the image off at the right without scaling it; the height is not
    // cut.
    int nWidth = std::min(cx, nRight - nLeft);
    // Centring puts an image 11 high between 10 and 30 at 10 + (20 - 11) / 2 + 1 = 15; the
    // division drops the fraction.
    int y = (uFlags & 4) ? nTop + (nBottom - nTop - cy) / 2 + 1 : nTop;
    if (pDC->IsPrinting())
    {
        DrawImageAsRuns(pDC, pImageList->GetSafeHandle(), nIndex, nLeft, y, nWidth, cy);
        return nWidth;
    }
    ::ImageList_DrawEx(pImageList->GetSafeHandle(), nIndex, pDC->GetSafeHdc(), nLeft, y, nWidth, cy, CLR_DEFAULT,
                       CLR_DEFAULT, ILD_NORMAL);
    return nWidth;
}

int CQKVCalendarPaintManager::DrawGlyph(CDC* pDC, CRect rc, TCHAR chGlyph)
{
    if (!pDC || !m_pGlyphsFont)
        return 0;
    CQKVFontDC fontDC(pDC, m_pGlyphsFont, m_pControlPart->GetTextColor());
    TCHAR szGlyph[2] = {chGlyph, 0};
    // DT_CALCRECT overwrites the rectangle it is given and draws nothing, so the measuring works
    // on a copy and rc keeps its position.
    CRect rcCalc(rc);
    pDC->DrawText(szGlyph, 1, &rcCalc, DT_CALCRECT | DT_VCENTER);
    // rc was passed by value, so fitting its height to the measured glyph does not reach the
    // caller.
    rc.bottom = rc.top + rcCalc.Height();
    pDC->DrawText(szGlyph, 1, &rc, DT_VCENTER);
    return rcCalc.Width();
}

// Draws the event's reminder, recurrence (or exception), meeting and private icons in the rectangles laid
// out for them, as glyphs of the Outlook symbol font when the options ask and it is installed, else from the
// glyph bitmap. Returns the total width drawn.
int CQKVCalendarPaintManager::DrawIcons(CDC* pDC, CQKVCalendarViewEvent* pViewEvent)
{
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pEvent || !pDC)
        return 0;

    CQKVCalendarOptions* pOptions = m_pControl ? m_pControl->GetCalendarOptions() : NULL;
    // Without a control there are no options, and the bitmap icons are used.
    BOOL bGlyphs = pOptions && pOptions->m_bUseOutlookFontGlyphs && m_pGlyphsFont;

    struct ICON
    {
        BOOL bShow;
        CRect rc;
        TCHAR chGlyph;
        int nImage;
    };
    int nState = pEvent->GetRecurrenceState();
    // The letters and image numbers do not run in parallel: private is letter B but image 4. The
    // two recurrence rows share one rectangle, which works because a state matches at most one of
    // them.
    const ICON arIcons[] = {
        {pEvent->IsReminder(), pViewEvent->GetReminderIconRect(), _T('A'), 0},
        {nState == qkvCalendarRecurrenceMaster || nState == qkvCalendarRecurrenceOccurrence,
         pViewEvent->GetRecurrenceIconRect(), _T('C'), 1},
        {nState == qkvCalendarRecurrenceException, pViewEvent->GetRecurrenceIconRect(), _T('D'), 2},
        {pEvent->IsMeeting(), pViewEvent->GetMeetingIconRect(), _T('E'), 3},
        {pEvent->IsPrivate(), pViewEvent->GetPrivateIconRect(), _T('B'), 4},
    };

    int nWidth = 0;
    for (const ICON& icon : arIcons)
    {
        // An icon with an empty rectangle is left out and adds nothing to the width.
        if (!icon.bShow || icon.rc.IsRectEmpty())
            continue;
        if (bGlyphs)
            nWidth += DrawGlyph(pDC, icon.rc, icon.chGlyph);
        else
            nWidth += DrawIcon(&m_ilGlyphs, pDC, icon.rc.left, icon.rc.top, icon.rc.right, icon.rc.bottom,
                               icon.nImage, 4);
    }
    return nWidth;
}

// ------------------------------------------------------------------------------------------------
// Headers

void CQKVCalendarPaintManager::DrawHeader(CDC* pDC, CRect& rcHeader, BOOL bIsSelected, BOOL bIsCurrent,
                                          const CQKVPaintManagerColorGradient& grclr, COLORREF clrUnderLineColor)
{
    if (!pDC)
        return;
    // The painting order matters: button face first, then the current day's colours over it, then
    // the selection over everything.
    if (!bIsSelected)
        pDC->FillSolidRect(rcHeader, m_clrButtonFace.GetColor());
    if (bIsCurrent)
    {
        if (grclr.clrLight.GetColor() == grclr.clrDark.GetColor())
            pDC->FillSolidRect(rcHeader, grclr.clrDark.GetColor());
        else
            QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rcHeader, grclr, FALSE);
        // The rectangle's bottom is exclusive, so a header with bottom 20 gets its underline in
        // row 19, over the fill.
        pDC->FillSolidRect(rcHeader.left, rcHeader.bottom - 1, rcHeader.Width(), 1, clrUnderLineColor);
    }
    // A selected header ends up in plain highlight colour: the gradient and underline drawn for
    // the current day are covered.
    if (bIsSelected)
        pDC->FillSolidRect(rcHeader, m_clrHighlight.GetColor());
}

void CQKVCalendarPaintManager::DrawHeaderDefaultColors(CDC* pDC, CRect& rcHeader, BOOL bIsSelected, BOOL bIsCurrent)
{
    // Both colours are those of the last RefreshMetrics, so they follow the paint theme and the
    // system theme.
    DrawHeader(pDC, rcHeader, bIsSelected, bIsCurrent, m_grclrToday, m_clrTodayLine);
}

// ------------------------------------------------------------------------------------------------
// Busy status

void CQKVCalendarPaintManager::InitBusyStatusDefaultColors()
{
    // This runs on each refresh, so the old brush and bitmap are released before new ones are
    // made.
    m_brushTentative.DeleteObject();
    m_bmpTentativePattern.DeleteObject();
    // If the pattern cannot be loaded, the brush stays without a handle; GetBusyStatusBrush then
    // returns NULL and tentative time is not painted.
    if (QKVGetResourceManager()->LoadBitmap(&m_bmpTentativePattern, QKV_IDB_CALENDAR_TENTATIVEPATTERN))
        m_brushTentative.CreatePatternBrush(&m_bmpTentativePattern);

    struct SOLID
    {
        int nStatus;
        COLORREF clr;
    };
    const SOLID arSolid[] = {{qkvBusyStatusFree, RGB(255, 255, 255)},
                             {qkvBusyStatusBusy, RGB(0, 0, 255)},
                             {qkvBusyStatusOutOfOffice, RGB(132, 0, 132)}};
    for (const SOLID& solid : arSolid)
    {
        CBrush* pBrush = new CBrush();
        pBrush->CreateSolidBrush(solid.clr);
        // TRUE goes with a brush from the heap that is not deleted here, FALSE below with a member
        // that the paint manager keeps itself.
        GetBusyStatusBrushValue(solid.nStatus, TRUE)->SetStandardValue(pBrush, TRUE);
    }
    GetBusyStatusBrushValue(qkvBusyStatusTentative, TRUE)->SetStandardValue(&m_brushTentative, FALSE);
}

CQKVCalendarViewPartBrushValue* CQKVCalendarPaintManager::GetBusyStatusBrushValue(int nBusyStatus, BOOL bCreate)
{
    // Negative statuses share the entry of 0, so -3 finds the brush for free time.
    if (nBusyStatus < 0)
        nBusyStatus = 0;
    CQKVCalendarViewPartBrushValue* pValue = NULL;
    if (m_mapBusyStatusBrushes.Lookup(nBusyStatus, pValue))
        return pValue;
    if (!bCreate)
        return NULL;
    pValue = new CQKVCalendarViewPartBrushValue();
    // The new value goes into the map before it is returned, so a caller that sets a brush on it
    // changes what later lookups find.
    m_mapBusyStatusBrushes.SetAt(nBusyStatus, pValue);
    return pValue;
}

CBrush* CQKVCalendarPaintManager::GetBusyStatusBrush(int nBusyStatus)
{
    // Asks without creating, so painting an unknown status such as 7 leaves the map as it was.
    CQKVCalendarViewPartBrushValue* pValue = GetBusyStatusBrushValue(nBusyStatus, FALSE);
    CBrush* pBrush = pValue ? pValue->GetValue() : NULL;
    // A brush object without a GDI handle counts as no brush, which spares the fill methods a test
    // of their own.
    return pBrush && pBrush->GetSafeHandle() ? pBrush : NULL;
}

void CQKVCalendarPaintManager::FillBusyStatus(CDC* pDC, const CRect& rc, int nBusyStatus)
{
    // A status without a brush leaves the background untouched.
    CBrush* pBrush = GetBusyStatusBrush(nBusyStatus);
    if (!pDC || !pBrush)
        return;
    FillRectForDevice(pDC, rc, pBrush);
}

void CQKVCalendarPaintManager::DrawBusyStatus(CDC* pDC, CRgn& rgnBusy, int nBusyStatus)
{
    CBrush* pBrush = GetBusyStatusBrush(nBusyStatus);
    if (!pDC || !pBrush)
        return;
    // The fill comes before the frame; the other way round it would paint over the outline, which
    // FrameRgn draws inside the region.
    FillRgnForDevice(pDC, &rgnBusy, pBrush);
    CBrush brFrame;
    // The frame takes the window text colour whatever the status, so a white free block still
    // shows its outline on a white ground.
    brFrame.CreateSolidBrush(m_clrWindowText.GetColor());
    pDC->FrameRgn(&rgnBusy, &brFrame, 1, 1);
}
