#include "calendar/paint/QKVCalendarPaintManagerDayView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVDrawHelpers.h"

#include <climits>
#include <algorithm>

namespace
{
// A line of the classic look: a solid 1-pixel-wide fill.
void FillLine(CDC* pDC, int x, int y, int cx, int cy, COLORREF clr)
{
    pDC->FillSolidRect(x, y, cx, cy, clr);
}

CQKVCalendarOptions* OptionsOf(CQKVCalendarPaintManager* pPaintManager)
{
    CQKVCalendarControl* pControl = pPaintManager ? pPaintManager->GetControl() : NULL;
    return pControl ? pControl->GetCalendarOptions() : NULL;
}

// The day's and the group's place among the view's days and the day's groups.
BOOL IsFirstDay(CQKVCalendarViewDay* pDay)
{
    return pDay->GetDayIndex() == 0;
}

BOOL IsLastDay(CQKVCalendarViewDay* pDay)
{
    CQKVCalendarView* pView = pDay->GetView_();
    return pView && pDay->GetDayIndex() == pView->GetViewDayCount() - 1;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Time scale

void CQKVCalendarPaintManager::CDayViewTimeScaleHeaderPart::OnDraw(CDC* pDC, CQKVCalendarView* /*pView*/, CRect rc,
                                                                   CString strText)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager)
        return;
    COLORREF clrShadow = pPaintManager->m_clr3DShadow.GetColor();
    pDC->FillSolidRect(rc, GetBackgroundColor());
    FillLine(pDC, rc.right - 1, rc.top, 1, rc.Height(), clrShadow);
    FillLine(pDC, rc.left + 1, rc.bottom - 1, rc.Width() - 5, 1, clrShadow);
    CRect rcText(rc.left + 2, rc.top + 2, rc.right - 5, rc.bottom - 2);
    DrawText(pDC, strText, rcText, DT_SINGLELINE | DT_BOTTOM);
}

void CQKVCalendarPaintManager::CDayViewTimeScaleHeaderPart::DrawNowLine(CDC* pDC, CQKVCalendarView* pView, CRect rc,
                                                                        int y, BOOL bDrawBand)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager || !pView)
        return;
    int nIntervalMinutes = CQKVCalendarUtils::GetSpanTotalMinutes(pView->GetCellDuration());
    int d = nIntervalMinutes < 60 ? 10 : 5;
    if (bDrawBand)
    {
        if (pPaintManager->GetCurrentSystemTheme() != 0)
        {
            CRect rcBand(rc.left + 5, y - d, rc.right - 1, y + 1);
            QKVGetDrawHelpers()->GradientFillColorGradient(pDC, rcBand, pPaintManager->m_grclrToday, FALSE);
        }
        return;
    }
    pDC->FillSolidRect(CRect(rc.left + 5, y, rc.right - 1, y + 1), pPaintManager->m_clrTodayLine);
}

void CQKVCalendarPaintManager::CDayViewTimeScaleHeaderPart::DrawExpandSigns(CDC* pDC, CQKVCalendarView* pView,
                                                                            const CRect& rcTSHours)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    // Paper cannot scroll to the events the signs point at.
    if (!pDC || pDC->IsPrinting() || !pPaintManager || !pView)
        return;
    CSize szSign = pPaintManager->GetExpandSignSize();
    CImageList* pImages = pPaintManager->GetExpandSignImageList();
    if (pView->IsExpandUp())
        pPaintManager->DrawIcon(pImages, pDC, rcTSHours.right - szSign.cx, rcTSHours.top, rcTSHours.right,
                                rcTSHours.top + szSign.cy, 0, 0);
    if (pView->IsExpandDown())
        pPaintManager->DrawIcon(pImages, pDC, rcTSHours.right - szSign.cx, rcTSHours.bottom - szSign.cy,
                                rcTSHours.right, rcTSHours.bottom, 1, 0);
}

void CQKVCalendarPaintManager::CDayViewTimeScaleCellPart::RefreshMetrics()
{
    m_nHourWidth = m_nMinWidth = 0;
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    GetIconLogFont(&lf);
    lstrcpy(lf.lfFaceName, _T("Tahoma"));
    m_fntTimeScaleHour.m_fntStandard.DeleteObject();
    m_fntTimeScaleHour.m_fntStandard.CreateFontIndirect(&lf);
}

void CQKVCalendarPaintManager::CDayViewTimeScaleCellPart::AdjustHourFont(CDC* pDC, CRect rcCell)
{
    CFont* pFont = m_fntTimeScaleHour.GetValue();
    LOGFONT lf;
    if (!pDC || !pFont->GetSafeHandle() || !pFont->GetLogFont(&lf))
        return;
    CSize sz88;
    {
        CQKVFontDC fontDC(pDC, pFont);
        sz88 = pDC->GetTextExtent(_T("88"));
    }
    int W = rcCell.Width() - 6;
    int H = rcCell.Height() - 13;
    if (sz88.cx <= 0 || sz88.cy <= 0)
        return;
    int nNumerator = W, nDenominator = sz88.cx;
    if (H * sz88.cx < W * sz88.cy)
    {
        nNumerator = H;
        nDenominator = sz88.cy;
    }
    if (nNumerator <= 0)
        return;   // nothing sensible fits; keep the font
    int nHeight = ::MulDiv(lf.lfHeight, nNumerator, nDenominator);
    // Every layout asks again: the same height keeps the font (and the glyphs cached for it).
    if (nHeight == lf.lfHeight && pFont == &m_fntTimeScaleHour.m_fntStandard)
        return;
    lf.lfHeight = nHeight;
    m_fntTimeScaleHour.m_fntStandard.DeleteObject();
    m_fntTimeScaleHour.m_fntStandard.CreateFontIndirect(&lf);
}

int CQKVCalendarPaintManager::CDayViewTimeScaleCellPart::CalcWidth(CDC* pDC, const CString& strHour,
                                                                    const CString& strMin, int nHourHeight,
                                                                    int& nWidth)
{
    if (!pDC)
        return nWidth = 42;
    int nMinWidth = GetTextExtent(pDC, strMin).cx;
    AdjustHourFont(pDC, CRect(0, 0, 100, nHourHeight));
    int nHourWidth;
    {
        CQKVFontDC fontDC(pDC, m_fntTimeScaleHour.GetValue());
        nHourWidth = std::max(pDC->GetTextExtent(strHour).cx, pDC->GetTextExtent(_T("88")).cx);
    }
    m_nMinWidth = nMinWidth;
    m_nHourWidth = nHourWidth;
    nWidth = std::max(nMinWidth + nHourWidth + 17, 42);
    return nWidth;
}

void CQKVCalendarPaintManager::CDayViewTimeScaleCellPart::DrawCell(CDC* pDC, CRect rc, CString strText,
                                                                   BOOL bFillBackground)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager)
        return;
    COLORREF clrShadow = pPaintManager->m_clr3DShadow.GetColor();
    if (bFillBackground)
        pDC->FillSolidRect(rc, GetBackgroundColor());
    FillLine(pDC, rc.right - 1, rc.top, 1, rc.Height(), clrShadow);
    CRect rcText(rc.left, rc.top, rc.right - 4, rc.bottom);
    DrawText(pDC, strText, rcText, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    FillLine(pDC, rc.left + 5, rc.bottom - 1, rc.Width() - 9, 1, clrShadow);
}

// Draws one hour of the classic day view's time scale: the hour in the large font, the minutes beside it
// and, when the hour has more than two rows, a line at each row with its minutes if the options show them.
void CQKVCalendarPaintManager::CDayViewTimeScaleCellPart::DrawHourCell(CDC* pDC, CRect rc, CString strHour,
                                                                       CString strMin, int nRowPerHour,
                                                                       BOOL bFillBackground)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager || nRowPerHour < 1)
        return;
    COLORREF clrShadow = pPaintManager->m_clr3DShadow.GetColor();
    int hw = m_nHourWidth;
    int rh = rc.Height() / nRowPerHour;

    if (bFillBackground)
        pDC->FillSolidRect(rc, GetBackgroundColor());
    FillLine(pDC, rc.right - 1, rc.top, 1, rc.Height(), clrShadow);

    CRect rcHour(rc.left, rc.top + 4, rc.left + hw + 6, rc.bottom - 7);
    {
        CQKVFontDC fontDC(pDC, m_fntTimeScaleHour.GetValue(), GetTextColor());
        pDC->DrawText(strHour, rcHour, DT_SINGLELINE | DT_RIGHT | DT_NOCLIP | DT_NOPREFIX);
    }
    CRect rcMin(rc.left + hw + 10, rc.top, rc.right, rc.top + rh);
    DrawText(pDC, strMin, rcMin, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);

    if (nRowPerHour > 2)
    {
        CQKVCalendarOptions* pOptions = OptionsOf(pPaintManager);
        BOOL bShowMinutes = pOptions && pOptions->m_bDayView_TimeScaleShowMinutes;
        for (int k = 1; k < nRowPerHour; k++)
        {
            int y = rc.top + rc.Height() * k / nRowPerHour;
            FillLine(pDC, rc.left + hw + 10, y - 1, rc.right - (rc.left + hw + 10), 1, clrShadow);
            if (bShowMinutes)
            {
                CString strMinutes;
                strMinutes.Format(_T("%02d"), (60 / nRowPerHour) * k);
                CRect rcLabel(rc.left + hw + 10, y, rc.right, y + rc.Height());
                DrawText(pDC, strMinutes, rcLabel, DT_SINGLELINE | DT_NOCLIP);
            }
        }
    }
    FillLine(pDC, rc.left + 5, rc.bottom - 1, rc.Width() - 9, 1, clrShadow);
}

// ------------------------------------------------------------------------------------------------
// Cells

void CQKVCalendarPaintManager::CDayViewCellPart::GetParams(CQKVCalendarViewGroup* pViewGroup,
                                                            QKV_CALENDAR_DAYVIEWCELL_PARAMS* pCellParams)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pViewGroup || !pPaintManager || !pCellParams)
        return;
    pCellParams->clrBackgroundColor =
        pCellParams->bSelected ? pPaintManager->m_clrHighlight.GetColor() : GetBackgroundColor();
}

// Draws one time cell of the classic day view: the busy-status strip on its left, then the cell itself,
// plain in paint theme 2 or when selected, else a 50% pattern of the cell and pattern colours; the hour
// line above the full hours and the row line below.
void CQKVCalendarPaintManager::CDayViewCellPart::OnDraw(CDC* pDC, CQKVCalendarViewGroup* pViewGroup, CRect rc,
                                                         const QKV_CALENDAR_DAYVIEWCELL_PARAMS& cellParams)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVCalendarViewDay* pDay = pViewGroup ? pViewGroup->GetViewDay_() : NULL;
    if (!pDC || !pPaintManager || !pDay)
        return;
    COLORREF clrWindowText = pPaintManager->m_clrWindowText.GetColor();

    CRect rcBusy(rc.left, rc.top, rc.left + 6, rc.bottom);
    pDC->FillSolidRect(rcBusy, pPaintManager->m_clrWindow.GetColor());
    int nBusyStatus = pViewGroup->GetBusyStatus(COleDateTime(cellParams.dtBeginTime));
    if (nBusyStatus != -1)
        pPaintManager->FillBusyStatus(pDC, rcBusy, nBusyStatus);

    if (!(IsFirstDay(pDay) && pViewGroup->GetGroupIndex() == 0))
        FillLine(pDC, rc.left, rc.top, 1, rc.Height(), clrWindowText);
    FillLine(pDC, rc.left + 6, rc.top, 1, rc.Height(), clrWindowText);

    CRect rcArea(rc.left + 7, rc.top, rc.right, rc.bottom);
    if (pPaintManager->GetPaintTheme() == 2 || cellParams.bSelected)
        pDC->FillSolidRect(rcArea, cellParams.clrBackgroundColor);
    else
    {
        // A 50 % pattern of the cell colour and the pattern colour.
        if (!m_brPattern.GetSafeHandle())
        {
            // 8 rows, though two would tile the same: printer drivers keep only whole multiples of 8 rows.
            static const WORD arPattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
            CBitmap bmpPattern;
            bmpPattern.CreateBitmap(8, 8, 1, 1, arPattern);
            m_brPattern.CreatePatternBrush(&bmpPattern);
        }
        COLORREF clrOldText = pDC->SetTextColor(cellParams.clrBackgroundColor);
        COLORREF clrOldBk = pDC->SetBkColor(m_clrPattern.GetColor());
        pDC->FillRect(rcArea, &m_brPattern);
        pDC->SetTextColor(clrOldText);
        pDC->SetBkColor(clrOldBk);
    }

    COleDateTime dtBegin(cellParams.dtBeginTime);
    if (dtBegin.GetMinute() == 0 && dtBegin.GetHour() != 0)
        FillLine(pDC, rc.left + 7, rc.top - 1, rc.Width() - 7, 1, m_clrHourLine.GetColor());
    FillLine(pDC, rc.left + 7, rc.bottom - 1, rc.Width() - 7, 1, m_clrRowLine.GetColor());
}

namespace
{
struct CELL_COLORS
{
    COLORREF clrBackground;
    COLORREF clrPattern;   // -1: left as it is
    COLORREF clrRowLine;
    COLORREF clrHourLine;
};

void SetCellColors(CQKVCalendarPaintManager::CDayViewCellPart* pPart, const CELL_COLORS& colors)
{
    pPart->m_clrBackground.SetStandardValue(colors.clrBackground);
    if (colors.clrPattern != (COLORREF)-1)
        pPart->m_clrPattern.SetStandardValue(colors.clrPattern);
    pPart->m_clrRowLine.SetStandardValue(colors.clrRowLine);
    pPart->m_clrHourLine.SetStandardValue(colors.clrHourLine);
}

int ClassicThemeIndex(CQKVCalendarPaintManager* pPaintManager)
{
    int nTheme = pPaintManager ? pPaintManager->GetPaintTheme() : 0;
    return nTheme < 1 ? 0 : nTheme > 2 ? 2 : nTheme;
}
} // namespace

void CQKVCalendarPaintManager::CDayViewWorkCellPart::RefreshMetrics()
{
    static const CELL_COLORS arColors[3] = {
        {RGB(255, 255, 255), RGB(255, 255, 255), RGB(128, 128, 128), RGB(128, 128, 128)},
        {RGB(255, 255, 0), RGB(255, 255, 255), RGB(128, 128, 128), RGB(128, 128, 128)},
        {RGB(255, 255, 213), (COLORREF)-1, RGB(243, 228, 177), RGB(234, 208, 152)},
    };
    SetCellColors(this, arColors[ClassicThemeIndex(GetPaintManager())]);
}

void CQKVCalendarPaintManager::CDayViewNonworkCellPart::RefreshMetrics()
{
    static const CELL_COLORS arColors[3] = {
        {RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128)},
        {RGB(255, 255, 0), RGB(128, 128, 128), RGB(128, 128, 128), RGB(128, 128, 128)},
        {RGB(255, 244, 188), RGB(255, 244, 188), RGB(243, 228, 177), RGB(234, 208, 152)},
    };
    SetCellColors(this, arColors[ClassicThemeIndex(GetPaintManager())]);
}

// ------------------------------------------------------------------------------------------------
// Headers

void CQKVCalendarPaintManager::CDayMonthViewHeaderPart::RefreshMetrics()
{
    m_clrLightLine.SetStandardValue(RGB(255, 255, 255));
}

void CQKVCalendarPaintManager::CDayMonthViewHeaderPart::DrawHeaderText(CDC* pDC, const CString& strText, CRect rc,
                                                                       UINT nFormat)
{
    if (!pDC)
        return;
    CQKVFontDC fontDC(pDC, GetTextFont(), GetTextColor());
    CSize szText = pDC->GetTextExtent(strText);
    UINT nCleared = nFormat & ~(DT_CENTER | DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
    UINT nUseFormat = szText.cx < rc.Width() ? nCleared | DT_CENTER | DT_SINGLELINE | DT_NOPREFIX
                                             : nCleared | DT_SINGLELINE | DT_NOPREFIX | (nFormat & DT_RIGHT);
    pDC->DrawText(strText, rc, nUseFormat);
}

void CQKVCalendarPaintManager::CDayMonthViewHeaderPart::DrawHeaderLines(CDC* pDC, const CRect& rc, BOOL bFirst,
                                                                        BOOL bLast)
{
    COLORREF clrLight = m_clrLightLine.GetColor();
    COLORREF clrShadow = GetPaintManager()->m_clr3DShadow.GetColor();
    FillLine(pDC, rc.left, rc.top, rc.Width(), 1, clrLight);
    if (bFirst)
        FillLine(pDC, rc.left, rc.top, 1, rc.Height(), clrLight);
    else
        FillLine(pDC, rc.left, rc.top + 2, 1, rc.Height() - 3, clrLight);
    if (bLast)
        FillLine(pDC, rc.right - 1, rc.top, 1, rc.Height(), clrShadow);
    else
        FillLine(pDC, rc.right - 1, rc.top + 2, 1, rc.Height() - 3, clrShadow);
}

void CQKVCalendarPaintManager::CDayViewHeaderPart::OnDraw(CDC* pDC, CQKVCalendarViewDay* pViewDay, CRect rc,
                                                          CString strHeader)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    if (!pDC || !pPaintManager || !pViewDay || !pViewDay->GetView_())
        return;
    COleDateTime dtToday = CQKVCalendarUtils::ResetTime(CQKVCalendarUtils::GetCurrentDateTime());
    BOOL bToday = CQKVCalendarUtils::IsEqualDateTime(CQKVCalendarUtils::ResetTime(pViewDay->GetDayDate()), dtToday);

    pDC->FillSolidRect(rc, GetBackgroundColor());
    pPaintManager->DrawHeaderDefaultColors(pDC, rc, FALSE, bToday);
    DrawHeaderLines(pDC, rc, IsFirstDay(pViewDay), IsLastDay(pViewDay));
    DrawHeaderText(pDC, strHeader, CRect(rc.left + 2, rc.top, rc.right - 2, rc.bottom), DT_VCENTER);
}

void CQKVCalendarPaintManager::CDayViewGroupHeaderPart::OnDraw(CDC* pDC, CQKVCalendarViewGroup* pViewGroup, CRect rc,
                                                               CString strHeader)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVCalendarViewDay* pDay = pViewGroup ? pViewGroup->GetViewDay_() : NULL;
    if (!pDC || !pPaintManager || !pDay)
        return;
    pDC->FillSolidRect(rc, GetBackgroundColor());
    pPaintManager->DrawHeaderDefaultColors(pDC, rc, FALSE, FALSE);
    int nGroup = pViewGroup->GetGroupIndex();
    BOOL bFirst = IsFirstDay(pDay) && nGroup == 0;
    BOOL bLast = IsLastDay(pDay) && nGroup == pDay->GetViewGroupsCount() - 1;
    DrawHeaderLines(pDC, rc, bFirst, bLast);
    DrawHeaderText(pDC, strHeader, CRect(rc.left + 2, rc.top, rc.right - 2, rc.bottom), DT_VCENTER);
}

// ------------------------------------------------------------------------------------------------
// All-day area

void CQKVCalendarPaintManager::CDayViewAllDayEventsPart::RefreshMetrics()
{
    if (CQKVCalendarPaintManager* pPaintManager = GetPaintManager())
        m_clrBackground.SetStandardValue(pPaintManager->m_clr3DShadow.GetColor());
}

void CQKVCalendarPaintManager::CDayViewAllDayEventsPart::OnDraw(CDC* pDC, CQKVCalendarViewGroup* pViewGroup, CRect rc,
                                                                BOOL bSelected)
{
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVCalendarViewDay* pDay = pViewGroup ? pViewGroup->GetViewDay_() : NULL;
    if (!pDC || !pPaintManager || !pDay)
        return;
    if (bSelected)
    {
        COLORREF clrShadow = pPaintManager->m_clr3DShadow.GetColor();
        pDC->FillSolidRect(rc, pPaintManager->m_clrWindow.GetColor());
        FillLine(pDC, rc.left, rc.top, rc.Width(), 1, clrShadow);
        FillLine(pDC, rc.left, rc.bottom - 1, rc.Width(), 1, clrShadow);
    }
    else
        pDC->FillSolidRect(rc, GetBackgroundColor());
    if (!(IsFirstDay(pDay) && pViewGroup->GetGroupIndex() == 0))
        FillLine(pDC, rc.left, rc.top + 1, 1, rc.Height() - 2, RGB(0, 0, 0));
}

// ------------------------------------------------------------------------------------------------
// Events

void CQKVCalendarPaintManager::CDayViewEventPart::RefreshMetrics()
{
    m_clrBackground.SetStandardValue(RGB(255, 255, 255));
}

BOOL CQKVCalendarPaintManager::CDayViewEventPart::DrawTimedEventBox(CDC* pDC, const CRect& rc, const CRect& rcFrame,
                                                                   COLORREF clrBackground, COLORREF clrLine,
                                                                   COLORREF clrStrip)
{
    // The box of a timed event is its background from left + 1 to right, a line above it, a line
    // below and one at its right (both one past it), then the 7-pixel strip at its left (lines round
    // a light inside, which may reach past a narrow box) and the bar's frame over the strip. Where the
    // box is at least a line taller than its edges and the bar lies within it, the same pixels come
    // from the lines' colour under all of it, with the background and the light filled in around
    // the bar. Other shapes are drawn piece by piece by the caller.
    if (rc.right <= rc.left || rc.bottom < rc.top + 2 || rcFrame.top < rc.top || rcFrame.bottom > rc.bottom ||
        rcFrame.top >= rcFrame.bottom)
        return FALSE;
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    if (R >= L + 6)
        pDC->FillSolidRect(CRect(L, T, std::max(R + 1, L + 7), B + 1), clrLine);
    else
    {
        // The strip is wider than the box: the line below is as long as the box.
        pDC->FillSolidRect(CRect(L, T, L + 7, B), clrLine);
        pDC->FillSolidRect(CRect(L, B, R + 1, B + 1), clrLine);
    }
    if (R > L + 7)
        pDC->FillSolidRect(CRect(L + 7, T + 1, R, B), clrBackground);
    if (rcFrame.top > T + 1)
        pDC->FillSolidRect(CRect(L + 1, T + 1, L + 6, rcFrame.top), clrStrip);
    if (rcFrame.bottom < B)
        pDC->FillSolidRect(CRect(L + 1, rcFrame.bottom, L + 6, B), clrStrip);
    return TRUE;
}

// What the steps of drawing one event share: the event, its colours and options, the box (narrowed
// by the multi-day ends), the bar of its real time frame, and the texts with their rectangles.
struct CQKVCalendarPaintManager::CDayViewEventPart::CEventDraw
{
    CQKVCalendarPaintManager* pPaintManager;
    CQKVCalendarViewEvent* pViewEvent;
    CQKVCalendarEvent* pEvent;
    CRect rcEvent;
    CRect rc;
    DWORD dwMultiDayFlags;
    BOOL bMulti;
    BOOL bSelected;
    DWORD dwOptions;
    COLORREF clrWindowText;
    COLORREF clrBackground;
    CString strSubject;
    CString strTime;
    BOOL bTimeAsked;
    CRect rcFrame;
    BOOL bFramed;
    BOOL bBoxDrawn;
    CRect rcText;
    CRect rcTime;
    UINT nFormat;
    BOOL bTimeOwnLine;
};

// Draws one event of the classic day view. A multi-day piece in the all-day area is a bar with its ends
// (and clocks where the event starts or ends mid-day); a timed event is a box with the busy strip at the
// left, the bar of its real time frame in it, selection handles or a shadow, then its time and subject.
// The time text goes before the subject, on a line of its own, or nowhere, depending on the options and
// the room. The tooltip is switched on only when text was cut, so hovering a fully readable event shows
// nothing.
void CQKVCalendarPaintManager::CDayViewEventPart::OnDraw(CDC* pDC, CQKVCalendarViewEvent* pViewEvent)
{
    CEventDraw d;
    if (!BeginEventDraw(pDC, pViewEvent, d))
        return;
    MakeEventTexts(d);
    DrawEventBox(pDC, d);
    DrawMultiDayEnds(pDC, d);
    if (d.bMulti)
        PlaceMultiDayText(pDC, d);
    else
    {
        DrawBusyStrip(pDC, d);
        DrawSelectionOrShadow(pDC, d);
        PlaceTimedText(pDC, d);
    }
    d.pPaintManager->DrawIcons(pDC, pViewEvent);
    DrawEventTexts(pDC, d);
}

BOOL CQKVCalendarPaintManager::CDayViewEventPart::BeginEventDraw(CDC* pDC, CQKVCalendarViewEvent* pViewEvent,
                                                                 CEventDraw& d)
{
    d.pPaintManager = GetPaintManager();
    d.pViewEvent = pViewEvent;
    d.pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    if (!pDC || !d.pEvent || !d.pPaintManager)
        return FALSE;
    d.rcEvent = pViewEvent->GetEventRect();
    if (d.rcEvent.IsRectEmpty())
        return FALSE;

    d.rc = d.rcEvent;
    d.dwMultiDayFlags = pViewEvent->GetMultiDayEventFlags();
    d.bMulti = (d.dwMultiDayFlags & (qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle | qkvCalendarMultiDayLast)) != 0;
    d.bSelected = pViewEvent->IsSelected();
    CQKVCalendarOptions* pOptions = OptionsOf(d.pPaintManager);
    d.dwOptions = pOptions ? pOptions->m_dwAdditionalOptions : 0;
    d.clrWindowText = d.pPaintManager->m_clrWindowText.GetColor();
    CQKVCalendarEventLabel* pLabel = d.pEvent->GetLabel();
    d.clrBackground = pLabel ? pLabel->m_clrColor : GetBackgroundColor();
    d.rcFrame = pViewEvent->GetTimeFrameRect();
    d.bFramed = d.rcFrame.top != INT_MAX && d.rcFrame.bottom != INT_MAX;
    d.bBoxDrawn = FALSE;
    d.nFormat = 0;
    d.bTimeOwnLine = FALSE;
    return TRUE;
}

// The subject with its location, and the time text of a timed event.
void CQKVCalendarPaintManager::CDayViewEventPart::MakeEventTexts(CEventDraw& d)
{
    CQKVCalendarViewEvent* pViewEvent = d.pViewEvent;
    d.strSubject = pViewEvent->GetItemTextSubject();
    CString strLocation = pViewEvent->GetItemTextLocation();
    if (!strLocation.IsEmpty())
        d.strSubject += ((d.dwOptions & 0x10) ? _T("\n(") : _T(" (")) + strLocation + _T(")");
    // A timed event too narrow for any text beside its strip and icons shows no time unless the
    // options ask for it on a line of its own: then the time text is not made at all.
    d.bTimeAsked = (d.dwOptions & (0x80 | 0x100)) != 0;
    BOOL bTimeUnused = !d.bTimeAsked && pViewEvent->GetTextRect().Width() - 4 < 0;
    if (d.bMulti || bTimeUnused)
        return;
    DWORD dwTimeFlags = 0;
    if (d.dwOptions & 0x100)
    {
        dwTimeFlags = qkvCalendarItemTextStartTime;
        if (!CQKVCalendarUtils::IsEqualDateTime(d.pEvent->GetStartTime(), d.pEvent->GetEndTime()))
            dwTimeFlags |= qkvCalendarItemTextEndTime;
    }
    d.strTime = pViewEvent->GetItemText(dwTimeFlags, pViewEvent->IsHideTime() ? _T("") : NULL);
}

// The background and edge lines of the box; a selected multi-day piece is filled in the button face
// between lines above and below it.
void CQKVCalendarPaintManager::CDayViewEventPart::DrawEventBox(CDC* pDC, CEventDraw& d)
{
    const CRect& rc = d.rc;
    // A timed event with a bar inside it is the common case of a crowded day: its box, strip and bar
    // come from fewer fills that leave the same pixels (see DrawTimedEventBox).
    d.bBoxDrawn = !d.bMulti && d.bFramed &&
                  DrawTimedEventBox(pDC, rc, d.rcFrame, d.clrBackground, d.clrWindowText,
                                    d.pPaintManager->m_clrWindow.GetColor());
    if (!d.bBoxDrawn)
    {
        pDC->FillSolidRect(CRect(rc.left + 1, rc.top, rc.right, rc.bottom), d.clrBackground);
        FillLine(pDC, rc.left + 1, rc.top, rc.Width() - 1, 1, d.clrWindowText);
        FillLine(pDC, rc.left, d.bMulti ? rc.bottom - 1 : rc.bottom, rc.Width(), 1, d.clrWindowText);
        if (!d.bMulti)
            FillLine(pDC, rc.right, rc.top, 1, rc.Height() + 1, d.clrWindowText);
    }

    if (d.bMulti && d.bSelected)
    {
        pDC->FillSolidRect(CRect(rc.left, rc.top + 1, rc.right, rc.bottom - 1),
                           d.pPaintManager->m_clrButtonFace.GetColor());
        FillLine(pDC, rc.left, rc.top - 1, rc.Width() + 1, 1, d.clrWindowText);
        FillLine(pDC, rc.left, rc.bottom, rc.Width() + 1, 1, d.clrWindowText);
    }
}

// The closed ends of a multi-day piece, with a clock where the event starts or ends mid-day; each end
// narrows the box the text is placed in.
void CQKVCalendarPaintManager::CDayViewEventPart::DrawMultiDayEnds(CDC* pDC, CEventDraw& d)
{
    CRect& rc = d.rc;
    if (d.dwMultiDayFlags & qkvCalendarMultiDayFirst)
    {
        FillLine(pDC, rc.left, rc.top, 1, rc.Height(), d.clrWindowText);
        rc.left += 1;
        CRect rcClock = d.pViewEvent->GetMultiDayStartRect();
        if (rcClock.Width() > 0)
            d.pPaintManager->DrawClock(pDC, d.pEvent->GetStartTime(), rcClock, d.clrBackground, 1);
    }
    if (d.dwMultiDayFlags & qkvCalendarMultiDayLast)
    {
        FillLine(pDC, rc.right, rc.top, 1, rc.Height(), d.clrWindowText);
        rc.right -= 2;
        CRect rcClock = d.pViewEvent->GetMultiDayEndRect();
        if (rcClock.Width() > 0)
            d.pPaintManager->DrawClock(pDC, d.pEvent->GetEndTime(), rcClock, d.clrBackground, 1);
    }
}

// A multi-day piece's subject is one line, centred when it fits and the view does not align it.
void CQKVCalendarPaintManager::CDayViewEventPart::PlaceMultiDayText(CDC* pDC, CEventDraw& d)
{
    d.rcText = d.pViewEvent->GetTextRect();
    d.rcTime = d.rcText;
    d.rcText.left += 3;
    d.nFormat = DT_SINGLELINE;
    if (!d.pViewEvent->IsMultiDayTextAlign() && GetTextExtent(pDC, d.strSubject).cx + 2 <= d.rcText.Width())
        d.nFormat |= DT_CENTER;
}

// The busy strip at the box's left and the bar of the event's real time frame in it, or a small
// triangle at the strip's top for a zero-length event.
void CQKVCalendarPaintManager::CDayViewEventPart::DrawBusyStrip(CDC* pDC, CEventDraw& d)
{
    const CRect& rc = d.rc;
    CQKVCalendarPaintManager* pPaintManager = d.pPaintManager;
    if (!d.bBoxDrawn)
    {
        pDC->FillSolidRect(CRect(rc.left, rc.top, rc.left + 7, rc.bottom), d.clrWindowText);
        pDC->FillSolidRect(CRect(rc.left + 1, rc.top + 1, rc.left + 6, rc.bottom), pPaintManager->m_clrWindow.GetColor());
    }
    if (d.bFramed)
    {
        if (!d.bBoxDrawn)
            pDC->FillSolidRect(CRect(rc.left + 1, d.rcFrame.top, rc.left + 6, d.rcFrame.bottom), d.clrWindowText);
        pPaintManager->FillBusyStatus(pDC, CRect(rc.left + 1, d.rcFrame.top + 1, rc.left + 6, d.rcFrame.bottom - 1),
                                      d.pEvent->GetBusyStatus());
    }
    else
    {
        POINT arTriangle[3] = {{rc.left, rc.top}, {rc.left + 7, rc.top}, {rc.left + 7, rc.top + 7}};
        CRgn rgnTriangle;
        rgnTriangle.CreatePolygonRgn(arTriangle, 3, WINDING);
        pPaintManager->DrawBusyStatus(pDC, rgnTriangle, d.pEvent->GetBusyStatus());
    }
}

// A selected timed event gets a handle above and below it in its busy colour; any other a shadow.
void CQKVCalendarPaintManager::CDayViewEventPart::DrawSelectionOrShadow(CDC* pDC, CEventDraw& d)
{
    const CRect& rc = d.rc;
    if (!d.bSelected)
    {
        d.pPaintManager->DrawShadow(pDC, d.rcEvent);
        return;
    }
    CBrush brFrame;
    brFrame.CreateSolidBrush(d.clrWindowText);
    const CRect arHandles[2] = {CRect(rc.left, rc.top - 5, rc.right + 1, rc.top + 1),
                                CRect(rc.left, rc.bottom, rc.right + 1, rc.bottom + 6)};
    for (const CRect& rcHandle : arHandles)
    {
        d.pPaintManager->FillBusyStatus(pDC, rcHandle, d.pEvent->GetBusyStatus());
        pDC->FrameRect(rcHandle, &brFrame);
    }
}

// A timed event's subject wraps (or ends in an ellipsis). Its time goes before the subject when it
// fits on the first line, on a line of its own when the options ask for it and it does not fit, or
// nowhere.
void CQKVCalendarPaintManager::CDayViewEventPart::PlaceTimedText(CDC* pDC, CEventDraw& d)
{
    d.rcText = d.pViewEvent->GetTextRect();
    d.rcTime = d.rcText;
    int nShift = std::min(d.rcText.Height(), 2);
    d.rcText.top += nShift;
    d.rcTime.top += nShift;
    d.rcText.right -= 4;
    d.nFormat = (d.dwOptions & 0x10) ? DT_WORD_ELLIPSIS | DT_EDITCONTROL : DT_WORDBREAK | DT_EDITCONTROL;
    if (d.strTime.IsEmpty())
        return;

    CSize szTime = GetTextExtent(pDC, (d.dwOptions & 0x10) ? d.strTime + _T(" W...") : d.strTime);
    if (szTime.cx > d.rcText.Width())
    {
        if (d.bTimeAsked)
        {
            d.rcTime.bottom = d.rcTime.top + szTime.cy;
            d.rcText.top = d.rcTime.top + szTime.cy;
            d.bTimeOwnLine = TRUE;
        }
        else
            d.strTime.Empty();
    }
    else
    {
        if (d.bTimeAsked)
            d.strSubject = d.strTime + _T(" ") + d.strSubject;
        d.strTime.Empty();
    }
}

// The time and subject in the text font, and the tooltip switched on only when text was cut.
void CQKVCalendarPaintManager::CDayViewEventPart::DrawEventTexts(CDC* pDC, CEventDraw& d)
{
    CQKVCalendarViewEvent* pViewEvent = d.pViewEvent;
    CRect& rcText = d.rcText;
    // Crowded events get no room for text: then there is nothing to draw or measure, and the tooltip
    // shows it. Otherwise one font selection serves the drawing and the measuring.
    BOOL bTextRoom = rcText.Width() > 0 && rcText.Height() > 0;
    BOOL bTimeRoom = !d.strTime.IsEmpty() && d.rcTime.Width() > 0 && d.rcTime.Height() > 0;
    if (!bTextRoom && !bTimeRoom)
    {
        pViewEvent->EnableToolTip(!d.strSubject.IsEmpty() || !d.strTime.IsEmpty());
        return;
    }
    CQKVFontDC fontDC(pDC, GetTextFont(), GetTextColor());
    if (bTimeRoom)
        pDC->DrawText(d.strTime, d.rcTime, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (!bTextRoom)
    {
        pViewEvent->EnableToolTip(TRUE);
        return;
    }
    pDC->DrawText(d.strSubject, rcText, d.nFormat | DT_VCENTER | DT_NOPREFIX);

    // The tooltip is worth showing only when the text was cut.
    BOOL bCut = d.bTimeOwnLine;
    CSize szLine = pDC->GetTextExtent(d.strSubject);
    if (d.nFormat & DT_SINGLELINE)
        bCut = bCut || szLine.cx > rcText.Width();
    else if (!bCut && (szLine.cx > rcText.Width() || szLine.cy > rcText.Height() || d.strSubject.Find(_T('\n')) >= 0))
    {
        // Only text that does not fit on one line needs the wrapped measure.
        CRect rcCalc(0, 0, rcText.Width(), 0);
        pDC->DrawText(d.strSubject, rcCalc, DT_CALCRECT | DT_NOPREFIX | (d.nFormat & (DT_WORDBREAK | DT_WORD_ELLIPSIS)));
        bCut = rcCalc.Height() > rcText.Height();
    }
    pViewEvent->EnableToolTip(bCut);
}
