#include "calendar/themes/QKVCalendarThemeOffice2007PrevNext.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/control/QKVCalendarHitTest.h"
#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarView.h"
#include "calendar/views/QKVCalendarViewDay.h"
#include "calendar/views/QKVCalendarViewGroup.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Image.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVResourceManager.h"
#include "QKVCalendarResource.h"

#include <framework/Clock.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace
{
const COLORREF kMagenta = RGB(255, 0, 255);

CQKVCalendarThemeOffice2007* Office2007Theme(CQKVCalendarThemePart* pPart)
{
    return pPart ? dynamic_cast<CQKVCalendarThemeOffice2007*>(pPart->GetTheme()) : NULL;
}

int DayNumber(const COleDateTime& dt)
{
    return (int)(DATE)dt;   // truncated towards zero
}

void Repaint(CQKVCalendarControl* pControl)
{
    if (!pControl)
        return;
    pControl->LockRedraw();
    pControl->UnlockRedrawAndInvalidate();
}
}   // namespace

CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons* QKVGetPrevNextEventButtonsPart(CQKVCalendarTheme* pTheme)
{
    CQKVCalendarThemeOffice2007* pOffice = dynamic_cast<CQKVCalendarThemeOffice2007*>(pTheme);
    return pOffice ? pOffice->GetPrevNextEventButtonsPartX() : NULL;
}

// ------------------------------------------------------------------------------------------------
// One button

CQKVCalendarThemeOffice2007::CTOPrevNextEventButton::CTOPrevNextEventButton()
    : m_bPrev(TRUE), m_rcRect(0, 0, 0, 0), m_bHot(FALSE), m_bDisabled(FALSE), m_bVisible(TRUE)
{
    m_nImageID.SetStandardValue(-150);
    m_rcSizingMargins.SetStandardValue(CRect(1, 8, 1, 8));
    m_clrDisabledText.SetStandardValue(RGB(136, 128, 128));
}

CSize CQKVCalendarThemeOffice2007::CTOPrevNextEventButton::CalcButtonSize(const CRect& rc)
{
    if (rc.Height() < 35 || rc.Width() < 47)
        return CSize(0, 0);
    return CSize(23, rc.Height() < 242 ? 34 : 172);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButton::RefreshMetrics(BOOL bRefreshChildren)
{
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    m_bPrev = _tcsnicmp(GetPartName(), _T("Prev"), 4) == 0;
    m_nImageID.SetStandardValue(-150);
    m_rcSizingMargins.SetStandardValue(CRect(1, 8, 1, 8));
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pTheme)
        return;
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    if (CFont* pFont = pTheme->m_fntBaseFont.GetValue())
        pFont->GetLogFont(&lf);
    lf.lfEscapement = lf.lfOrientation = 900;
    CString strFace = pTheme->IsFontInstalled(_T("Segoe UI")) ? CString(_T("Segoe UI")) : GetDefaultFontFace(TRUE);
    lstrcpyn(lf.lfFaceName, strFace, LF_FACESIZE);
    m_fcsetText.m_fntFont.SetStandardValue(&lf);
    m_fcsetText.m_clrColor.SetStandardValue(RGB(0, 0, 0));
    m_clrDisabledText.SetStandardValue(RGB(136, 128, 128));
    m_strText.SetStandardValue(
        QKVGetResourceManager()->LoadString(m_bPrev ? QKV_IDS_CALENDAR_PREVAPPOINTMENT : QKV_IDS_CALENDAR_NEXTAPPOINTMENT));
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButton::AdjustLayout(CCmdTarget* /*pObject*/, CDC* /*pDC*/,
                                                                       const CRect& rc)
{
    CSize sz = CalcButtonSize(rc);
    if (sz.cx == 0)
    {
        m_rcRect.SetRectEmpty();
        return;
    }
    int nTop = rc.top + (rc.Height() - sz.cy) / 2;
    if (m_bPrev)
        m_rcRect.SetRect(rc.left + 1, nTop, rc.left + 1 + sz.cx, nTop + sz.cy);
    else
        m_rcRect.SetRect(rc.right - 1 - sz.cx, nTop, rc.right - 1, nTop + sz.cy);
}

int CQKVCalendarThemeOffice2007::CTOPrevNextEventButton::HitTest(const CPoint* pPoint)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!m_bVisible || !pTheme)
        return 0;
    CPoint point = pPoint ? *pPoint : pTheme->GetCursorPoint();
    if (point.x == INT_MIN)
        point = CPoint(0, 0);
    if (!m_rcRect.PtInRect(point))
        return 0;
    return m_bPrev ? qkvCalendarHitPrevEventButton : qkvCalendarHitNextEventButton;
}

// Draws a previous/next event button at the side of the day view: its face (hot when the cursor is over it)
// and arrow from the theme's images and, when the button is tall enough, its caption read upwards. Without
// its images the button hides itself instead of drawing an empty frame.
void CQKVCalendarThemeOffice2007::CTOPrevNextEventButton::Draw(CCmdTarget* /*pObject*/, CDC* pDC)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (!pDC || m_rcRect.IsRectEmpty() || !m_bVisible || !pTheme || !pTheme->GetImageList())
        return;
    CQKVOffice2007Image* pFace = pTheme->GetImageList()->GetBitmap((UINT)m_nImageID.GetValue());
    CQKVOffice2007Image* pArrow = pTheme->GetImage(_T("CalendarPrevNextEventButtonArr"));
    if (!pFace || !pArrow)
    {
        m_bVisible = FALSE;
        return;
    }
    m_bHot = HitTest(NULL) != 0;
    int nFace = (m_bPrev ? 0 : 2) + (m_bHot && !m_bDisabled ? 1 : 0);
    int nArrow = (m_bPrev ? 0 : 2) + (m_bDisabled ? 1 : 0);
    pFace->DrawImageTransparent(pDC, m_rcRect, pFace->GetSourceRect(nFace, 4), m_rcSizingMargins.GetValue(), kMagenta);
    CRect rcArrowSrc = pArrow->GetSourceRect(nArrow, 4);
    CRect rcArrow(m_rcRect.TopLeft() + CPoint(9, 12), rcArrowSrc.Size());
    pArrow->DrawImageTransparent(pDC, rcArrow, rcArrowSrc, CRect(0, 0, 0, 0), kMagenta);

    if (m_rcRect.bottom - rcArrow.bottom <= 100)
        return;
    // The caption reads upwards from the bottom, centred along and across the button.
    CRect rcArea(m_rcRect.left + 1, rcArrow.bottom + 3, m_rcRect.right - 1, m_rcRect.bottom - 3);
    CQKVFontDC fontDC(pDC, m_fcsetText.GetFont(), m_bDisabled ? m_clrDisabledText.GetColor() : m_fcsetText.GetColor());
    CString strText = m_strText.GetValue();
    CSize sz = pDC->GetTextExtent(strText);
    int h = rcArea.Height(), w = rcArea.Width();
    int yStart = rcArea.bottom;
    if (sz.cx + 7 < h)
        yStart = std::max(yStart - (h - (int)sz.cx) / 2, (int)rcArea.top);
    int xLeft = rcArea.left;
    if (sz.cy < w)
        xLeft += (w - (int)sz.cy) / 2;
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText(xLeft, yStart, rcArea.right - 1, rcArea.top);
    pDC->DrawText(strText, rcText, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    pDC->SetBkMode(nOldMode);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButton::OnMouseMove(CCmdTarget* /*pObject*/, UINT /*nFlags*/,
                                                                      CPoint point)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    if (pTheme && (HitTest(&point) != 0) != (m_bHot != FALSE))
        Repaint(pTheme->GetControl());
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButton::OnLButtonDown(CCmdTarget* /*pObject*/, UINT /*nFlags*/,
                                                                        CPoint point)
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CTOPrevNextEventButtons* pButtons = pTheme ? pTheme->GetPrevNextEventButtonsPartX() : NULL;
    int nHit = pButtons ? HitTest(&point) : 0;
    if (!nHit)
        return FALSE;
    COleDateTime dtDay;
    BOOL bFound = m_bPrev ? pButtons->GetPrevEventDay(&dtDay) : pButtons->GetNextEventDay(&dtDay);
    CQKVCalendarControl* pControl = pTheme->GetControl();
    CQKVCalendarView* pView = pControl ? pControl->GetActiveView() : NULL;
    if (pView && bFound)
    {
        int nType = pView->GetViewType();
        pView->ShowDay(dtDay, TRUE);
        if (pControl->GetActiveView() && pControl->GetActiveView()->GetViewType() != nType)
            pControl->SwitchActiveView(nType);
    }
    return nHit;
}

// ------------------------------------------------------------------------------------------------
// Days map

CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CDaysMap::CDaysMap() : m_nMaxSize(7320)
{
    m_nFirstDay = DayNumber(CQKVCalendarUtils::GetCurrentDateTime()) - 732;
    SetSize(1464, 1024);
    for (int i = 0; i < (int)GetSize(); i++)
        SetAt(i, 0);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CDaysMap::Move(int nNewFirst, int nNewSize)
{
    CArray<signed char, signed char> arOld;
    arOld.Copy(*this);
    int nOldFirst = m_nFirstDay;
    SetSize(nNewSize, 1024);
    for (int i = 0; i < nNewSize; i++)
    {
        int nOld = nNewFirst + i - nOldFirst;
        SetAt(i, nOld >= 0 && nOld < (int)arOld.GetSize() ? arOld[nOld] : 0);
    }
    m_nFirstDay = nNewFirst;
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CDaysMap::EnsureDay(int nDay)
{
    int nSize = (int)GetSize();
    int a = nDay - m_nFirstDay;
    if (10 < a && a < nSize - 10)
        return;
    int x = a < 0 ? nSize - a + 1 : a + 1;
    int nWanted = std::min(std::max((x / 768 + 1) * 768, nSize + 768), m_nMaxSize);
    if (nWanted >= m_nMaxSize)
        return;
    Move(m_nFirstDay + nSize / 2 - nWanted / 2, nWanted);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CDaysMap::CentreOn(int nDay)
{
    EnsureDay(nDay);
    int nSize = (int)GetSize();
    int nCentre = m_nFirstDay + nSize / 2;
    if (abs(nDay - nCentre) < std::max(nSize / 4, 366))
        return;
    Move(nDay - nSize / 2, nSize);
}

int CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CDaysMap::GetDayState(int nDay)
{
    EnsureDay(nDay);
    int i = nDay - m_nFirstDay;
    return i >= 0 && i < (int)GetSize() ? GetAt(i) : 0;
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CDaysMap::SetDayState(int nDay, int nState)
{
    EnsureDay(nDay);
    int i = nDay - m_nFirstDay;
    if (i >= 0 && i < (int)GetSize())
        SetAt(i, (signed char)nState);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CDaysMap::SetRange(int nFrom, int nTo, int nState)
{
    if (nTo <= 0)
        nTo = GetLastDay();
    for (int d = std::max(nFrom, m_nFirstDay); d <= std::min(nTo, GetLastDay()); d++)
        SetAt(d - m_nFirstDay, (signed char)nState);
}

int CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CDaysMap::Reset(int nSize)
{
    nSize = std::max(nSize, 3);
    m_nMaxSize = nSize;
    int nNewFirst = m_nFirstDay + (int)GetSize() / 2 - nSize / 2;
    SetSize(nSize, 1024);
    for (int i = 0; i < nSize; i++)
        SetAt(i, 0);
    m_nFirstDay = nNewFirst;
    return nSize / 2;
}

// ------------------------------------------------------------------------------------------------
// The buttons part

CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::CTOPrevNextEventButtons()
    : m_pPrevButton(NULL), m_pNextButton(NULL), m_uTimerID(0), m_nPrevSearchDay(0), m_nNextSearchDay(0),
      m_bPrevSearch(FALSE), m_bNextSearch(FALSE), m_rcLayout(0, 0, 0, 0)
{
    m_bHideButtons.SetStandardValue(FALSE);
    m_nSearchTimerPeriod.SetStandardValue(120);
    m_nQueriesPerStep.SetStandardValue(2);
    m_bUseViewResources.SetStandardValue(FALSE);
}

CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::~CTOPrevNextEventButtons()
{
    m_Sink.UnadviseAll();
}

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::GetSubPart0()
{
    return m_pPrevButton = QKVNewNamedPart<CTOPrevNextEventButton>(_T("PrevEventButton"));
}

CQKVCalendarThemePart* CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::GetSubPart1()
{
    CTOPrevNextEventButton* pButton = QKVNewNamedPart<CTOPrevNextEventButton>(_T("NextEventButton"));
    if (pButton)
        pButton->m_bPrev = FALSE;
    return m_pNextButton = pButton;
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::SetPrevEventButton(CTOPrevNextEventButton* pButton)
{
    m_pPrevButton = pButton;
    QKVPlaceChildPart(this, 0, _T("PrevEventButton"), pButton);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::SetNextEventButton(CTOPrevNextEventButton* pButton)
{
    m_pNextButton = pButton;
    QKVPlaceChildPart(this, 1, _T("NextEventButton"), pButton);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::RefreshMetrics(BOOL bRefreshChildren)
{
    m_Sink.UnadviseAll();
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (CQKVNotifyConnection* pConnection = pControl ? pControl->GetConnection() : NULL)
    {
        const QKV_NOTIFY_CODE arCodes[] = {QKV_NC_CALENDAR_EVENT_ADDED, QKV_NC_CALENDAR_EVENT_DELETED,
                                           QKV_NC_CALENDAR_EVENT_CHANGED, QKV_NC_CALENDAR_VIEW_CHANGED};
        for (QKV_NOTIFY_CODE code : arCodes)
            m_Sink.Advise(pConnection, code, &CTOPrevNextEventButtons::OnEvent);
    }
    CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
}

CQKVCalendarView* CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::GetActiveView()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    return pControl ? pControl->GetActiveView() : NULL;
}

CQKVCalendarResources* CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::GetSearchResources()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pControl)
        return NULL;
    if (m_bUseViewResources.GetValue())
        return GetActiveView() ? GetActiveView()->GetResources() : NULL;
    return pControl->GetResources();
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::HasVisibleEvents()
{
    CQKVCalendarView* pView = GetActiveView();
    if (!Office2007Theme(this) || !pView)
        return FALSE;
    for (int i = 0; i < pView->GetViewDayCount(); i++)
    {
        CQKVCalendarViewDay* pDay = pView->GetViewDay_(i);
        for (int j = 0; pDay && j < pDay->GetViewGroupsCount(); j++)
        {
            CQKVCalendarViewGroup* pGroup = pDay->GetViewGroup_(j);
            if (pGroup && pGroup->GetViewEventsCount() > 0)
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::IsShowButtons()
{
    CQKVCalendarTheme* pTheme = GetTheme();
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pControl || !pControl->GetSafeHwnd() || m_bHideButtons.GetValue())
        return FALSE;
    CQKVCalendarOptions* pOptions = pControl->GetCalendarOptions();
    if (pOptions && !pOptions->m_bEnablePrevNextEventButtons)
        return FALSE;
    return !HasVisibleEvents();
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::AdjustLayout(CCmdTarget* /*pObject*/, CDC* pDC,
                                                                        const CRect& rc)
{
    if (!Office2007Theme(this) || !m_pPrevButton || !m_pNextButton)
        return;
    m_rcLayout = rc;
    BOOL bShow = IsShowButtons() && !(pDC && pDC->IsPrinting());
    m_pPrevButton->m_bVisible = m_pNextButton->m_bVisible = bShow;
    if (bShow)
    {
        m_pPrevButton->m_bDisabled = !GetPrevEventDay(NULL);
        m_pNextButton->m_bDisabled = !GetNextEventDay(NULL);
    }
    else
        KillSearchTimer();
    m_pPrevButton->AdjustLayout(NULL, pDC, rc);
    m_pNextButton->AdjustLayout(NULL, pDC, rc);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::Draw(CCmdTarget* /*pObject*/, CDC* pDC)
{
    if (m_pPrevButton)
        m_pPrevButton->Draw(NULL, pDC);
    if (m_pNextButton)
        m_pNextButton->Draw(NULL, pDC);
}

int CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::HitTest(const CPoint* pPoint)
{
    int nHit = m_pPrevButton ? m_pPrevButton->HitTest(pPoint) : 0;
    if (!nHit && m_pNextButton)
        nHit = m_pNextButton->HitTest(pPoint);
    return nHit;
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::OnMouseMove(CCmdTarget* pObject, UINT nFlags, CPoint point)
{
    if (m_pPrevButton)
        m_pPrevButton->OnMouseMove(pObject, nFlags, point);
    if (m_pNextButton)
        m_pNextButton->OnMouseMove(pObject, nFlags, point);
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::OnLButtonDown(CCmdTarget* pObject, UINT nFlags,
                                                                         CPoint point)
{
    BOOL bPrev = m_pPrevButton && m_pPrevButton->OnLButtonDown(pObject, nFlags, point);
    BOOL bNext = m_pNextButton && m_pNextButton->OnLButtonDown(pObject, nFlags, point);
    return bPrev || bNext;
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::GetPrevEventDay(COleDateTime* pdtDay)
{
    if (pdtDay)
        *pdtDay = COleDateTime(0.0);
    CQKVCalendarView* pView = GetActiveView();
    int nFirstVisible = pView ? DayNumber(pView->GetViewDayDate(0)) : 0;
    int d = nFirstVisible - 1;
    m_mapDays.CentreOn(d);
    while (d >= m_mapDays.GetFirstDay())
    {
        int nState = m_mapDays.GetDayState(d);
        if (nState == -1)
        {
            d--;
            continue;
        }
        if (nState == 1 && d > 0)
        {
            if (pdtDay)
                *pdtDay = COleDateTime((DATE)d);
            return TRUE;
        }
        break;
    }
    if (d >= m_mapDays.GetFirstDay())
    {
        m_nPrevSearchDay = nFirstVisible - 1;
        m_bPrevSearch = TRUE;
        StartSearchTimer();
    }
    return FALSE;
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::GetNextEventDay(COleDateTime* pdtDay)
{
    if (pdtDay)
        *pdtDay = COleDateTime(0.0);
    CQKVCalendarView* pView = GetActiveView();
    int nCount = pView ? pView->GetViewDayCount() : 0;
    int nLastVisible = pView ? DayNumber(pView->GetViewDayDate(std::max(nCount - 1, 0))) : 0;
    int d = nLastVisible + 1;
    m_mapDays.CentreOn(d);
    while (d <= m_mapDays.GetLastDay())
    {
        int nState = m_mapDays.GetDayState(d);
        if (nState == -1)
        {
            d++;
            continue;
        }
        if (nState == 1 && d > 0)
        {
            if (pdtDay)
                *pdtDay = COleDateTime((DATE)d);
            return TRUE;
        }
        break;
    }
    if (d <= m_mapDays.GetLastDay())
    {
        m_nNextSearchDay = nLastVisible + 1;
        m_bNextSearch = TRUE;
        StartSearchTimer();
    }
    return FALSE;
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::StartSearchTimer()
{
    if (!m_uTimerID)
        m_uTimerID = SetTimer((UINT)std::max(m_nSearchTimerPeriod.GetValue(), 1));
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::KillSearchTimer()
{
    if (m_uTimerID)
        KillTimer(m_uTimerID);
    m_uTimerID = 0;
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::OnBeforeDestroy()
{
    KillSearchTimer();
    m_Sink.UnadviseAll();
    CQKVCalendarThemePart::OnBeforeDestroy();
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::IsDayHasEvents(int nDay, BOOL* pbAsked, BOOL bForce)
{
    if (pbAsked)
        *pbAsked = FALSE;
    if (!bForce)
    {
        int nState = m_mapDays.GetDayState(nDay);
        if (nState != 0)
            return nState > 0;
    }
    // Without resources a day has no events.
    BOOL bHas = FALSE;
    if (CQKVCalendarResources* pResources = GetSearchResources())
    {
        CQKVCalendarEventsPtr ptrEvents = pResources->RetrieveDayEvents(COleDateTime((DATE)nDay));
        bHas = ptrEvents && ptrEvents->GetCount() > 0;
    }
    m_mapDays.SetDayState(nDay, bHas ? 1 : -1);
    if (pbAsked)
        *pbAsked = TRUE;
    return bHas;
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::SearchStep(BOOL bPrev)
{
    BOOL& bRunning = bPrev ? m_bPrevSearch : m_bNextSearch;
    int& nDay = bPrev ? m_nPrevSearchDay : m_nNextSearchDay;
    auto inWindow = [this, bPrev](int d) { return bPrev ? d >= m_mapDays.GetFirstDay() : d <= m_mapDays.GetLastDay(); };
    if (!bRunning || !inWindow(nDay))
    {
        bRunning = FALSE;
        return FALSE;
    }
    BOOL bFound = FALSE;
    DWORD dwStart = AfxGetTickCount();
    int nQueried = 0;
    for (int n = 0; inWindow(nDay); n++)
    {
        BOOL bAsked = FALSE;
        bFound = IsDayHasEvents(nDay, &bAsked, FALSE);
        nDay += bPrev ? -1 : 1;
        if (bAsked)
            nQueried++;
        if (bFound)
        {
            bRunning = FALSE;
            break;
        }
        // The clock is read after each real query, and only every 500th known day otherwise.
        DWORD dwNow = bAsked || n % 500 == 0 ? AfxGetTickCount() : dwStart;
        if (nQueried >= m_nQueriesPerStep.GetValue() && dwNow - dwStart >= 10)
            break;
    }
    if (!inWindow(nDay))
        bRunning = FALSE;
    return bFound;
}

BOOL CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::OnTimer(UINT_PTR nIDEvent)
{
    if (!m_uTimerID || nIDEvent != m_uTimerID)
        return CQKVCalendarThemePart::OnTimer(nIDEvent);
    BOOL bFoundPrev = SearchStep(TRUE);
    BOOL bFoundNext = SearchStep(FALSE);
    if (!m_bPrevSearch && !m_bNextSearch)
    {
        KillSearchTimer();
        UpdateButtons();
    }
    else if (bFoundPrev || bFoundNext)
        UpdateButtons();
    return TRUE;
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::UpdateButtons()
{
    CQKVCalendarThemeOffice2007* pTheme = Office2007Theme(this);
    CQKVCalendarControl* pControl = pTheme ? pTheme->GetControl() : NULL;
    if (!pControl)
        return;
    pControl->LockRedraw();
    AdjustLayout(NULL, NULL, m_rcLayout);
    pControl->UnlockRedrawAndInvalidate();
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::ResetDaysMap(int nSize)
{
    m_mapDays.Reset(nSize);
}

void CQKVCalendarThemeOffice2007::CTOPrevNextEventButtons::OnEvent(QKV_NOTIFY_CODE dwNotifyCode, WPARAM /*wParam*/,
                                                                   LPARAM lParam)
{
    if (dwNotifyCode == QKV_NC_CALENDAR_VIEW_CHANGED)
    {
        if (m_bUseViewResources.GetValue())
            ResetDaysMap((int)m_mapDays.GetSize());
        return;
    }
    if (dwNotifyCode != QKV_NC_CALENDAR_EVENT_ADDED && dwNotifyCode != QKV_NC_CALENDAR_EVENT_DELETED &&
        dwNotifyCode != QKV_NC_CALENDAR_EVENT_CHANGED)
        return;
    CQKVCalendarEvent* pEvent = (CQKVCalendarEvent*)lParam;
    CQKVCalendarResources* pResources = GetSearchResources();
    if (!pEvent || !pResources || !pResources->FindResource(pEvent))
        return;
    m_mapDays.SetRange(DayNumber(pEvent->GetStartTime()), std::max(DayNumber(pEvent->GetEndTime()), 1), 0);
}
