#include "calendar/paint/QKVCalendarPaintManagerTimeLine.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarTimeLineView.h"
#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVFindResource.h"
#include "common/QKVOffice2007Image.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVResourceManager.h"

#include <framework/ModuleState.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace U = CQKVCalendarUtils;

const TCHAR TLV_EVENT_IMAGE[] = _T("QKV_IDB_CALENDAR_TLV_EVENT");
const int MAX_DATE_LABELS = 100;
// More ticks than any screen is wide: a guard against a scale an application made absurd.
const int MAX_INTERVALS = 20000;

// (t - start) / p in whole pixels, cut towards zero and kept within what a coordinate can hold.
int PixelsOf(const COleDateTime& t, const COleDateTime& dtStart, double dPerPixel)
{
    double x = std::trunc((double)(t - dtStart) / dPerPixel);
    return (int)std::max(-1e9, std::min(1e9, x));
}

double PerPixelOf(CQKVCalendarTLV_TimeScaleParams* pParams)
{
    COleDateTimeSpan sp = pParams ? pParams->GetTimePerPixel() : COleDateTimeSpan(0.0);
    return sp.GetStatus() == COleDateTimeSpan::valid ? (double)sp : 0.0;
}

CQKVCalendarTLV_TimeScaleParams* ParamsOf(CQKVCalendarTimeLineView* pView)
{
    CQKVCalendarTimeLineViewTimeScale* pTimeScale = pView ? pView->GetTimeScale() : NULL;
    return pTimeScale ? pTimeScale->GetTimeScaleParams() : NULL;
}

// The abbreviated day name of a date (the locale numbers them from Monday).
CString AbbrevDayName(const COleDateTime& dt)
{
    return U::GetLocaleString(LOCALE_SABBREVDAYNAME1 + (dt.GetDayOfWeek() + 5) % 7, 80);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Bars

CQKVCalendarPaintManager::CTimeLineViewPart::CTimeLineViewPart(CQKVCalendarViewPart* pParentPart)
    : CQKVCalendarTimeLineViewPart(pParentPart), m_pEventImage(NULL)
{
    CreateResources();
}

CQKVCalendarPaintManager::CTimeLineViewPart::~CTimeLineViewPart()
{
    if (m_pEventImage)
        m_pEventImage->InternalRelease();
}

void CQKVCalendarPaintManager::CTimeLineViewPart::CreateResources()
{
    if (!m_pEventImage)
        m_pEventImage = new CQKVOffice2007Image(QKVGetOffice2007Images());
}

void CQKVCalendarPaintManager::CTimeLineViewPart::RefreshMetrics()
{
    if (m_pEventImage)
    {
        // The toolkit ships no such picture; a program may supply one.
        HMODULE hToolkit = QKVGetToolkitResourceHandle();
        if (!(hToolkit && QKVFindResource(hToolkit, TLV_EVENT_IMAGE, _T("PNG")) &&
              m_pEventImage->LoadFromResource(hToolkit, TLV_EVENT_IMAGE)))
            m_pEventImage->LoadFromResource(AfxGetResourceHandle(), TLV_EVENT_IMAGE);
    }
    m_clrBar.SetStandardValue(::GetSysColor(COLOR_ACTIVECAPTION));
    m_clrBarTopLine.SetStandardValue(RGB(255, 0, 0));
    const int arFurther[5] = {COLOR_WINDOW, COLOR_HIGHLIGHT, COLOR_WINDOWTEXT, COLOR_WINDOW, COLOR_HIGHLIGHT};
    for (int i = 0; i < 5; i++)
        m_clrFurther[i].SetStandardValue(::GetSysColor(arFurther[i]));
    m_clrSelectedBackground.SetStandardValue(::GetSysColor(COLOR_HIGHLIGHT));
    m_clrSelectedText.SetStandardValue(::GetSysColor(COLOR_HIGHLIGHTTEXT));
    m_clrFurtherPair[0].SetStandardValue(::GetSysColor(COLOR_WINDOW));
    m_clrFurtherPair[1].SetStandardValue(::GetSysColor(COLOR_WINDOWTEXT));
}

CSize CQKVCalendarPaintManager::CTimeLineViewPart::CalcEventSize(CDC* pDC, CQKVCalendarTimeLineViewEvent* pViewEvent)
{
    CQKVCalendarTimeLineView* pView = pViewEvent ? pViewEvent->GetTimeLineView() : NULL;
    if (!pDC || !pView)
        return CSize(0, 0);
    CSize szImage = m_pEventImage ? m_pEventImage->GetExtent() : CSize(0, 0);
    CSize szText = GetTextExtentInFont(pDC, GetTextFont(), pViewEvent->GetItemTextSubject());
    int nMaxText = pView->GetMaxEventTextWidth(pView->GetTimeScaleID());
    // Ten pixels above and below the 13-pixel text of 96 dpi; with larger fonts they grow with the text,
    // or its first line would run into the duration strip, whose height stays.
    int nMargins = std::max(10, ::MulDiv(szText.cy, 10, 13));
    return CSize(szImage.cx + std::min<int>(szText.cx, nMaxText) + 10, std::max<int>(szImage.cy, szText.cy) + nMargins);
}

void CQKVCalendarPaintManager::CTimeLineViewPart::DrawGroup(CDC* pDC, const CRect& rcGroup,
                                                           CQKVCalendarTimeLineViewGroup* pGroup)
{
    if (!pDC || !pGroup)
        return;
    // The group holds the events of three months: only those crossing the clip box are drawn (and
    // placed: the group places a bar when it is asked for).
    CRect rcClip;
    pDC->GetClipBox(&rcClip);
    int nShift = pGroup->GetRect().top - rcGroup.top;
    // The subject may run past the bar's right edge by the picture's width.
    int nPastRight = m_pEventImage ? m_pEventImage->GetWidth() + 3 : 3;
    pGroup->ForEachViewEventAcross(rcClip.left - nPastRight, rcClip.right, [&](int, CQKVCalendarTimeLineViewEvent* pViewEvent) {
        CRect rc = pViewEvent->GetEventRect();
        rc.OffsetRect(0, nShift);
        rc.right += nPastRight;
        if (!(rc.right < rcClip.left || rc.left > rcClip.right || rc.bottom < rcClip.top || rc.top > rcClip.bottom))
            DrawEvent(pDC, rcGroup, pViewEvent);
        return FALSE;
    });
}

// Draws one event of the timeline: the bar as long as the event lasts, the event image and the subject after
// it. On screen the bars follow the group's scroll; unless the events are compact, the subject is kept
// inside the window so that it stays readable when the event starts or ends out of sight.
void CQKVCalendarPaintManager::CTimeLineViewPart::DrawEvent(CDC* pDC, const CRect& rcGroup,
                                                           CQKVCalendarTimeLineViewEvent* pViewEvent)
{
    CQKVCalendarEvent* pEvent = pViewEvent ? pViewEvent->PeekEvent() : NULL;
    CQKVCalendarTimeLineViewGroup* pGroup = pViewEvent ? (CQKVCalendarTimeLineViewGroup*)pViewEvent->GetViewGroup_() : NULL;
    if (!pDC || !pEvent || !pGroup)
        return;
    CRect rc = pViewEvent->GetEventRect();
    if (rc.Width() <= 0)
        return;   // not placed: the scale has no length
    if (!pDC->IsPrinting())
    {
        // The group comes moved down by the scroll position: the bars move up by as much, and those
        // above the group's top are scrolled away.
        if (rc.top < rcGroup.top)
            return;
        rc.OffsetRect(0, pGroup->GetRect().top - rcGroup.top);
    }
    rc.right -= 2;
    rc.bottom -= 2;
    BOOL bSelected = pViewEvent->IsSelected();
    if (bSelected)
        pDC->FillSolidRect(rc, m_clrSelectedBackground.GetColor());

    int L = pViewEvent->GetTimeLength();
    pDC->FillSolidRect(CRect(rc.left + 1, rc.top + 1, rc.left + 1 + L, rc.top + 8), m_clrBar.GetColor());
    pDC->FillSolidRect(CRect(rc.left + 1, rc.top + 1, rc.left + 1 + L, rc.top + 2), m_clrBarTopLine.GetColor());

    CSize szImage = m_pEventImage ? m_pEventImage->GetExtent() : CSize(0, 0);
    if (szImage.cx > 0 && szImage.cy > 0)
        m_pEventImage->DrawImageNoMargins(
            pDC, CRect(rc.left + 1, rc.bottom - 5 - szImage.cy, rc.left + 1 + szImage.cx, rc.bottom - 5),
            m_pEventImage->GetSourceRect(0, 1));

    COLORREF clrText = GetTextColor();
    if (bSelected)
    {
        pDC->SetTextColor(QKVGetColorManager()->GetColor(14));
        pDC->DrawFocusRect(rc);
        clrText = m_clrSelectedText.GetColor();
    }

    CRect rcText(rc.left + szImage.cx + 3, rc.top, rc.right + szImage.cx + 3, rc.bottom - 3);
    CQKVCalendarControl* pControl = pViewEvent->GetCalendarControl();
    CQKVCalendarOptions* pOptions = pControl ? pControl->GetCalendarOptions() : NULL;
    // On paper the view's own rectangle is what shows, not the window.
    BOOL bPrinting = pDC->IsPrinting();
    if (pOptions && !pOptions->m_bTimelineCompactEvents && (bPrinting || pControl->GetSafeHwnd()))
    {
        // Keep the subject readable inside the window.
        CRect rcClient = rcGroup;
        if (!bPrinting)
            pControl->GetClientRect(&rcClient);
        if (rcText.left > rcClient.left)
            rcText.right = rcClient.right;
        else if (rcText.left < rcClient.left && rcText.right > rcClient.right)
        {
            rcText.left = rcClient.left;
            rcText.right = rcClient.right;
        }
        else if (rcText.left < rcClient.left && rcClient.left < rcText.right)
            rcText.left = rcClient.left;
    }
    // The page ends where the view does: a subject that would run past it ends in an ellipsis there instead
    // of being cut off by the edge.
    if (bPrinting)
        rcText.right = std::min(rcText.right, rcGroup.right);
    CQKVFontDC fontDC(pDC, GetTextFont(), clrText);
    pDC->SetBkMode(TRANSPARENT);
    pDC->DrawText(pEvent->GetSubject(), rcText, DT_SINGLELINE | DT_BOTTOM | DT_NOCLIP | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// ------------------------------------------------------------------------------------------------
// Scale

void CQKVCalendarTimeLineViewTimeScalePart::RefreshMetrics()
{
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    GetIconLogFont(&lf);
    lf.lfHeight = -22;
    m_fntBig.m_fntStandard.DeleteObject();
    m_fntBig.m_fntStandard.CreateFontIndirect(&lf);
}

int CQKVCalendarTimeLineViewTimeScalePart::CalcHeight(CDC* pDC)
{
    if (!pDC)
        return 30;
    CQKVFontDC fontDC(pDC, GetBigFont());
    m_nLabelHeight = pDC->GetTextExtent(CString(_T("W1"))).cy * 38 / 27;
    return m_nLabelHeight + 30;
}

void CQKVCalendarTimeLineViewTimeScalePart::Draw(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* /*pView*/)
{
    if (!pDC)
        return;
    pDC->FillSolidRect(CRect(rcScale.left, rcScale.top, rcScale.right, rcScale.top + m_nLabelHeight),
                       m_clrScaleBackground);
    pDC->FillSolidRect(CRect(rcScale.left, rcScale.top + m_nLabelHeight - 1, rcScale.right, rcScale.top + m_nLabelHeight),
                       RGB(0, 0, 0));
}

CString CQKVCalendarTimeLineViewTimeScalePart::GetDateFormat(int nUnit)
{
    return MakeDatePicture(nUnit, U::GetLocaleString(LOCALE_SLONGDATE, 128),
                           _ttoi(U::GetLocaleString(LOCALE_IDATE, 8)));
}

CString CQKVCalendarTimeLineViewTimeScalePart::MakeDatePicture(int nUnit, const CString& strLong, int nOrder)
{
    CString strDay = strLong.Find(_T("dd")) >= 0 ? _T("dd") : _T("d");
    CString strMonth = strLong.Find(_T("MMMM")) >= 0 ? _T("MMMM")
                       : strLong.Find(_T("MMM")) >= 0 ? _T("MMM")
                       : strLong.Find(_T("MM")) >= 0 ? _T("MM")
                                                      : _T("M");
    // A picture without a year part falls back to the four-digit year, not to a literal letter.
    CString strYear = strLong.Find(_T("yyyy")) >= 0 ? _T("yyyy") : strLong.Find(_T("yy")) >= 0 ? _T("yy") : _T("yyyy");
    CString strResult;
    if (nUnit == qkvCalendarTLV_Day)
    {
        if (nOrder == 0)
            strResult.Format(_T("%s %s %s"), (LPCTSTR)strMonth, (LPCTSTR)strDay, (LPCTSTR)strYear);
        else if (nOrder == 1)
            strResult.Format(_T("%s %s %s"), (LPCTSTR)strDay, (LPCTSTR)strMonth, (LPCTSTR)strYear);
        else
            strResult.Format(_T("%s %s %s"), (LPCTSTR)strYear, (LPCTSTR)strMonth, (LPCTSTR)strDay);
        return strResult;
    }
    if (nUnit == qkvCalendarTLV_Month)
    {
        if (nOrder == 2)
            strResult.Format(_T("%s %s"), (LPCTSTR)strYear, (LPCTSTR)strMonth);
        else
            strResult.Format(_T("%s %s"), (LPCTSTR)strMonth, (LPCTSTR)strYear);
        return strResult;
    }
    return strLong;
}

// Draws the big date labels along the timeline's scale, one per day (or month) from the start date: each
// label at its unit's start, or kept at the scale's left edge for the unit already in progress, followed by
// a small triangle marker that says a click opens the date picker.
void CQKVCalendarTimeLineViewTimeScalePart::DrawDateLabels(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView,
                                                           int nUnit, const CString& strPicture, COLORREF clrText)
{
    double p = PerPixelOf(ParamsOf(pView));
    if (p <= 0)
        return;
    CRect rcBand(rcScale.left, rcScale.top, rcScale.right, rcScale.top + m_nLabelHeight);
    COleDateTime dtStart = pView->GetStartViewDate();
    CQKVFontDC fontDC(pDC, GetBigFont(), clrText);
    pDC->SetBkMode(TRANSPARENT);
    CQKVBrushDC brushDC(pDC, clrText);
    CQKVPenDC penDC(pDC, clrText);
    COleDateTime d = U::ResetTime(dtStart);
    for (int i = 0; i < MAX_DATE_LABELS && d.GetStatus() == COleDateTime::valid; i++)
    {
        COleDateTime n = d + COleDateTimeSpan(1, 0, 0, 0);
        if (nUnit == qkvCalendarTLV_Month)
        {
            n = COleDateTime(d.GetYear(), d.GetMonth(), 1, 0, 0, 0);
            U::ShiftDateMonths(n, 1);
        }
        int x = PixelsOf(d, dtStart, p);
        int xn = PixelsOf(n, dtStart, p);
        if (x > rcBand.Width())
            break;
        CRect rcLabel(rcScale.left + 5, rcBand.top, rcScale.left + xn - 15, rcBand.bottom);
        if (x > 0)
            rcLabel.left = rcScale.left + x + 5;
        CString strText = U::FormatDate(d, strPicture);
        int cx = pDC->GetTextExtent(strText).cx;
        int m;
        if (cx < rcLabel.Width())
        {
            pDC->DrawText(strText, rcLabel, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            m = rcLabel.left + cx + 4;
        }
        else
        {
            rcLabel.left = rcScale.left;
            pDC->DrawText(strText, rcLabel, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
            m = rcLabel.right;
        }
        POINT arTriangle[3] = {{m, rcBand.bottom - 9}, {m + 9, rcBand.bottom - 9}, {m + 4, rcBand.bottom - 4}};
        pDC->Polygon(arTriangle, 3);
        d = n;
    }
}

void CQKVCalendarTimeLineViewTimeScalePart::DrawDateBand(CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView,
                                                         int nUnit)
{
    if (!pDC || !ParamsOf(pView))
        return;
    CRect rcBand(rcScale.left, rcScale.top, rcScale.right, rcScale.top + m_nLabelHeight);
    pDC->FillSolidRect(rcBand, m_clrScaleBackground);
    pDC->FillSolidRect(CRect(rcScale.left, rcBand.bottom - 1, rcScale.right, rcBand.bottom), m_clrScaleLine);
    DrawDateLabels(pDC, rcScale, pView, nUnit, GetDateFormat(nUnit), ::GetSysColor(COLOR_WINDOWTEXT));
}

template <class TFunc>
BOOL CQKVCalendarTimeLineViewTimeScalePart::ForEachInterval(CRect rcScale, CQKVCalendarTimeLineView* pView, TFunc fn)
{
    CQKVCalendarTLV_TimeScaleParams* pParams = ParamsOf(pView);
    double p = PerPixelOf(pParams);
    if (p <= 0)
        return FALSE;
    // A width below 1 counts as 1, as the time per pixel takes it.
    int w = std::max(pParams->GetScaleIntervalWidth(), 1);
    COleDateTimeSpan spInterval = pParams->GetScaleInterval();
    COleDateTime dtStart = pView->GetStartViewDate();
    COleDateTime a = pParams->AlignTime(dtStart);
    int g = PixelsOf(a, dtStart, p);
    int k = std::min((std::abs(g) + rcScale.Width()) / w, MAX_INTERVALS);
    for (int i = 0; i <= k; i++)
    {
        COleDateTime t = a + COleDateTimeSpan((double)spInterval * i);
        if (t.GetStatus() != COleDateTime::valid)
            break;
        fn(t, rcScale.left + g + i * w, w);
    }
    return TRUE;
}

void CQKVCalendarPaintManager::CTimeLineViewTimeScalePart_Day::Draw(CDC* pDC, CRect rcScale,
                                                                    CQKVCalendarTimeLineView* pView)
{
    if (!pDC || !ParamsOf(pView))
        return;
    pDC->FillSolidRect(rcScale, m_clrScaleBackground);
    pDC->FillSolidRect(CRect(rcScale.left, rcScale.bottom - 1, rcScale.right, rcScale.bottom), m_clrScaleLine);
    CQKVCalendarTimeLineViewTimeScalePart::Draw(pDC, rcScale, pView);
    DrawDateLabels(pDC, rcScale, pView, qkvCalendarTLV_Day, U::GetLocaleString(LOCALE_SLONGDATE, 128), GetTextColor());

    COleDateTime dtNow = U::GetCurrentDateTime();
    CQKVFontDC fontDC(pDC, GetTextFont(), GetTextColor());
    pDC->SetBkMode(TRANSPARENT);
    ForEachInterval(rcScale, pView, [&](const COleDateTime& t, int x, int w) {
        BOOL bHour = t.GetMinute() == 0;
        CRect rcTick = bHour ? CRect(x, rcScale.bottom - 10, x + 2, rcScale.bottom)
                             : CRect(x, rcScale.bottom - 8, x + 1, rcScale.bottom);
        pDC->FillSolidRect(rcTick, m_clrScaleLine);
        if (!bHour)
            return;
        CRect rcLabel(x + 1, rcScale.top + m_nLabelHeight + 7, x + w + 1, rcTick.top - 1);
        if (U::IsEqualDateTime(U::ResetTime(t), U::ResetTime(dtNow)) && t.GetHour() == dtNow.GetHour())
            pDC->FillSolidRect(rcLabel, m_clrScaleHighlight);
        CString strHour;
        strHour.Format(_T("%d"), t.GetHour());
        pDC->DrawText(strHour, rcLabel, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    });
}

namespace
{
// The week and month scales: the band with month labels, the bottom line, a tick and a label per day.
template <class TTick, class TText>
void DrawDayTicks(CQKVCalendarTimeLineViewTimeScalePart* pPart, CDC* pDC, CRect rcScale, CQKVCalendarTimeLineView* pView,
                  TTick fnTick, TText fnText)
{
    if (!pDC || !ParamsOf(pView))
        return;
    pDC->FillSolidRect(rcScale, pPart->m_clrScaleBackground);
    pPart->DrawDateBand(pDC, rcScale, pView, qkvCalendarTLV_Month);
    pDC->FillSolidRect(CRect(rcScale.left, rcScale.bottom - 1, rcScale.right, rcScale.bottom), pPart->m_clrScaleLine);
    COleDateTime dtToday = U::ResetTime(U::GetCurrentDateTime());
    pDC->SetBkColor(pPart->m_clrScaleBackground);
    pPart->ForEachInterval(rcScale, pView, [&](const COleDateTime& t, int x, int w) {
        CRect rcTick = fnTick(t, x);
        CRect rcLabel(x + 1, rcScale.top + pPart->GetLabelHeight() + 7, x + w + 1, rcTick.top - 1);
        if (U::IsEqualDateTime(U::ResetTime(t), dtToday))
            pDC->FillSolidRect(rcLabel, pPart->m_clrScaleHighlight);
        // A label wider than its day is cut at the next day's label field.
        pPart->DrawText(pDC, fnText(t), rcLabel, DT_SINGLELINE | DT_VCENTER);
    });
}
} // namespace

void CQKVCalendarPaintManager::CTimeLineViewTimeScalePart_Week::Draw(CDC* pDC, CRect rcScale,
                                                                     CQKVCalendarTimeLineView* pView)
{
    COLORREF clrLine = m_clrScaleLine;
    DrawDayTicks(
        this, pDC, rcScale, pView,
        [&](const COleDateTime& /*t*/, int x) {
            CRect rcTick(x, rcScale.bottom - 8, x + 1, rcScale.bottom);
            pDC->FillSolidRect(rcTick, clrLine);
            return rcTick;
        },
        [](const COleDateTime& t) {
            CString str;
            str.Format(_T("%s %d"), (LPCTSTR)AbbrevDayName(t), t.GetDay());
            return str;
        });
}

void CQKVCalendarPaintManager::CTimeLineViewTimeScalePart_Month::Draw(CDC* pDC, CRect rcScale,
                                                                      CQKVCalendarTimeLineView* pView)
{
    COLORREF clrLine = m_clrScaleLine;
    DrawDayTicks(
        this, pDC, rcScale, pView,
        [&](const COleDateTime& t, int x) {
            CRect rcTick = t.GetDay() == 1 ? CRect(x, rcScale.bottom - 10, x + 2, rcScale.bottom)
                                           : CRect(x, rcScale.bottom - 8, x + 1, rcScale.bottom);
            pDC->FillSolidRect(rcTick, clrLine);
            if (t.GetDayOfWeek() == 1)
                pDC->FillSolidRect(rcTick, RGB(255, 0, 0));
            return rcTick;
        },
        [](const COleDateTime& t) {
            CString str;
            str.Format(_T("%s %d"), (LPCTSTR)AbbrevDayName(t).Left(1), t.GetDay());
            return str;
        });
}
