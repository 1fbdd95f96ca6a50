// The month view: days made on demand, scrolling by weeks, showing a day and the day-header pictures.
#include "calendar/views/QKVCalendarMonthView.h"

#include "calendar/control/QKVCalendarControl.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "calendar/themes/QKVCalendarThemeMonthView.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManagerMonthView.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarPieceFinder.h"
#include "common/QKVDCGuards.h"
#include "common/QKVDrawHelpers.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CQKVCalendarMonthView, CQKVCalendarView)

namespace
{
namespace U = CQKVCalendarUtils;
typedef CQKVCalendarControl::CUpdateContext CUpdateContext;
typedef CQKVCalendarControl::CViewChangedContext CViewChangedContext;

const int SCROLL_MAX = 105;

BOOL IsValid(const COleDateTime& dt)
{
    return dt.GetStatus() == COleDateTime::valid;
}

COleDateTime FirstOfCurrentMonth()
{
    COleDateTime dtNow = U::GetCurrentDateTime();
    return IsValid(dtNow) ? COleDateTime(dtNow.GetYear(), dtNow.GetMonth(), 1, 0, 0, 0) : dtNow;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Grid

CQKVCalendarMonthView::CMonthViewGrid::CMonthViewGrid(CQKVCalendarMonthView* pView)
    : CQKVCalendarMonthViewGrid(pView), m_pMonthView(pView)
{
}

CQKVCalendarMonthViewDay* CQKVCalendarMonthView::CMonthViewGrid::GetViewDay(int nWeek, int nDay)
{
    return m_pMonthView ? m_pMonthView->GetViewDay(nWeek * 7 + nDay) : NULL;
}

void CQKVCalendarMonthView::CMonthViewGrid::SetWeeksCount(int nWeeks)
{
    if (!m_pMonthView)
        return;
    CQKVCalendarMonthViewGrid::SetWeeksCount(nWeeks);
    if (m_nWeeksCount * 7 == m_pMonthView->GetViewDayCount())
        return;
    m_pMonthView->ResizeDays();
    CViewChangedContext context(m_pMonthView);
}

void CQKVCalendarMonthView::CMonthViewGrid::AdjustHeaders(CDC* pDC)
{
    CQKVCalendarPaintManager* pPaintManager = m_pMonthView->GetPaintManager();
    if (!m_pMonthView->GetCalendarControl() || !pPaintManager || !pPaintManager->m_pMonthViewHeaderPart || !pDC)
        return;
    CQKVFontDC fontDC(pDC, pPaintManager->m_pMonthViewHeaderPart->GetTextFont());
    int nColumnWidth = m_pMonthView->GetViewRect().Width() / std::max(GetColumnsCount(), 1);

    // Monday first, as the locale numbers them.
    CString arFull[7], arAbbrev[7];
    int nWidest = 0;
    for (int i = 0; i < 7; i++)
    {
        arFull[i] = U::GetLocaleString(LOCALE_SDAYNAME1 + i, 100);
        arAbbrev[i] = U::GetLocaleString(LOCALE_SABBREVDAYNAME1 + i, 100);
        nWidest = std::max<int>(nWidest, pDC->GetTextExtent(arFull[i]).cx);
    }
    const CString* arNames = nColumnWidth < nWidest + 2 * pDC->GetTextExtent(CString(_T("Ww"))).cx ? arAbbrev : arFull;

    m_arWeekDayHeaders.RemoveAll();
    m_arWeekDayHeaders.SetSize(7);
    CString strAll(_T("/"));
    for (int i = 0; i < 7; i++)
    {
        int nColumn = GetWeekDayColumn((i + 1) % 7 + 1);
        // Sunday finds Saturday already in a compressed weekend column.
        if (m_arWeekDayHeaders[nColumn].IsEmpty())
            m_arWeekDayHeaders[nColumn] = arNames[i];
        else
            m_arWeekDayHeaders[nColumn] = arAbbrev[5] + _T("/") + arAbbrev[6];
        strAll += arNames[i];
    }
    int cy = pDC->GetTextExtent(strAll).cy;
    m_nWeekDayHeaderHeight = cy >= 12 ? cy + 6 : 18;
    m_pMonthView->GetLayout().nRowHeight = m_nWeekDayHeaderHeight;
}

void CQKVCalendarMonthView::CMonthViewGrid::DrawHeaders(CDC* pDC)
{
    CQKVCalendarPaintManager* pPaintManager = m_pMonthView ? m_pMonthView->GetPaintManager() : NULL;
    int nColumns = GetColumnsCount();
    if (!pDC || !pPaintManager || m_arColumnEdges.GetSize() < nColumns + 1 || m_arRowEdges.GetSize() < 2)
        return;
    CRect rcView = m_pMonthView->GetViewRect();
    for (int nColumn = 0; nColumn < nColumns; nColumn++)
    {
        CRect rc = GetCellRect(0, nColumn, TRUE);
        rc.top = rcView.top;
        rc.bottom = rc.top + m_nWeekDayHeaderHeight;
        CString strText = m_arWeekDayHeaders[nColumn];
        m_pMonthView->GetItemTextWeekDayHeader(&strText, GetColumnWeekDay(nColumn));
        if (pPaintManager->m_pMonthViewHeaderPart)
            pPaintManager->m_pMonthViewHeaderPart->OnDraw(pDC, m_pMonthView, rc, nColumn, strText);
    }
    if (pPaintManager->m_pMonthViewGridPart)
        pPaintManager->m_pMonthViewGridPart->OnDraw(pDC, m_pMonthView);
}

void CQKVCalendarMonthView::CMonthViewGrid::AdjustLayout(CDC* pDC)
{
    AdjustFrame(pDC);
    AdjustDays(pDC);
}

void CQKVCalendarMonthView::CMonthViewGrid::AdjustFrame(CDC* pDC)
{
    if (!m_pMonthView || !pDC)
        return;
    AdjustHeaders(pDC);
    CRect rcGrid = m_pMonthView->GetViewRect();
    rcGrid.top = std::min<int>(rcGrid.top + m_nWeekDayHeaderHeight, rcGrid.bottom);
    CalcGridLayout(rcGrid);
}

void CQKVCalendarMonthView::CMonthViewGrid::AppendLayoutKey(std::vector<long long>& arKey)
{
    arKey.insert(arKey.end(), {m_nWeeksCount, m_nWeekDayHeaderHeight, m_nFirstDayOfWeek, IsCompressWeekendDays(),
                               (long long)m_dtBeginDate.GetStatus()});
    const DATE dtBegin = (DATE)m_dtBeginDate;
    long long nBits = 0;
    memcpy(&nBits, &dtBegin, sizeof(nBits));
    arKey.push_back(nBits);
    for (const CUIntArray* pEdges : {&m_arRowEdges, &m_arColumnEdges})
    {
        arKey.push_back(pEdges->GetSize());
        for (INT_PTR i = 0; i < pEdges->GetSize(); i++)
            arKey.push_back(pEdges->GetAt(i));
    }
}

void CQKVCalendarMonthView::CMonthViewGrid::AdjustDays(CDC* pDC)
{
    if (!m_pMonthView || !pDC)
        return;
    // The groups note their pieces while they lay out, for the joining of the bars after them.
    static UINT s_nLastPass = 0;
    if (++s_nLastPass == 0)
        ++s_nLastPass;
    m_nLayoutPass = s_nLastPass;
    for (int nWeek = 0; nWeek < m_nWeeksCount; nWeek++)
    {
        for (int nDay = 0; nDay < 7; nDay++)
        {
            if (CQKVCalendarMonthViewDay* pDay = GetViewDay(nWeek, nDay))
                pDay->AdjustLayout(pDC, GetDayRect(nWeek, nDay, TRUE));
        }
    }
    AdjustMultiDayEvents(pDC);
    m_nLayoutPass = 0;
    // Joined bars move pieces to their master's row, which may hide them: place the signs again.
    for (int i = 0; i < m_nWeeksCount * 7; i++)
    {
        if (CQKVCalendarMonthViewDay* pDay = m_pMonthView->GetViewDay(i))
            pDay->AdjustExpandSignRect();
    }
}

// Joins the pieces of each multi-day event within a week row into one bar: the first piece becomes the
// master and the following days' pieces its slaves, in its row. The join stops at the first hidden piece
// and before Sunday when the weekend is compressed.
void CQKVCalendarMonthView::CMonthViewGrid::AdjustMultiDayEvents(CDC* /*pDC*/)
{
    // With the compressed weekend (always Monday first) Sunday, the last index, shares Saturday's
    // column, so a bar stops before it.
    int nLastDay = IsCompressWeekendDays() ? 5 : 6;
    // A crowded day has thousands of pieces to look for in the next day's events, each moved to its
    // master's row; the days were just laid out.
    CQKVCalendarPieceFinder finder;
    // Within a layout the groups know which of their view events span days; only those are pieces.
    const UINT nPass = m_nLayoutPass;
    for (int nWeek = 0; nWeek < m_nWeeksCount; nWeek++)
    {
        for (int nDay = 0; nDay < 7; nDay++)
        {
            CQKVCalendarMonthViewDay* pDay = GetViewDay(nWeek, nDay);
            CQKVCalendarMonthViewGroup* pGroup = pDay ? pDay->GetViewGroup(0) : NULL;
            const std::vector<int>* pSpanning = pGroup ? pGroup->GetSpanningEvents(nPass) : NULL;
            const int nCount = pSpanning ? (int)pSpanning->size() : pGroup ? pGroup->GetViewEventsCount() : 0;
            for (int k = 0; k < nCount; k++)
            {
                CQKVCalendarMonthViewEvent* pViewEvent = pGroup->GetViewEvent(pSpanning ? (*pSpanning)[k] : k);
                DWORD dwFlags = pViewEvent ? pViewEvent->GetMultiDayEventFlags() : 0;
                if ((dwFlags & (qkvCalendarMultiDayMaster | qkvCalendarMultiDaySlave)) ||
                    !(dwFlags & (qkvCalendarMultiDayFirst | qkvCalendarMultiDayMiddle | qkvCalendarMultiDayLast)))
                    continue;
                pViewEvent->SetMultiDayMasterSlave(TRUE, NULL);
                int nPlace = pViewEvent->GetEventPlaceNumber();
                if (dwFlags & qkvCalendarMultiDayLast)
                    continue;
                for (int nNext = nDay + 1; nNext <= nLastDay; nNext++)
                {
                    CQKVCalendarMonthViewDay* pNextDay = GetViewDay(nWeek, nNext);
                    CQKVCalendarMonthViewGroup* pNextGroup = pNextDay ? pNextDay->GetViewGroup(0) : NULL;
                    CQKVCalendarViewEvent* pSlave =
                        finder.Find(pNextGroup, pViewEvent->PeekEvent(),
                                    pNextGroup ? pNextGroup->GetSpanningEvents(nPass) : NULL);
                    if (!pSlave)
                        break;
                    // Moved to the master's row here: the group's own exchange looks at every event.
                    finder.ExchangePlace(pNextGroup, pSlave, nPlace);
                    pViewEvent->AddMultiDaySlave(pSlave, nPlace);
                    if (!pSlave->IsVisible())
                        break;
                }
            }
        }
    }
}

// ------------------------------------------------------------------------------------------------
// View

CQKVCalendarMonthView::CQKVCalendarMonthView(CQKVCalendarControl* pControl)
    : CQKVCalendarViewT(pControl, qkvCalendarMonthView), m_nEventTimeMode(1), m_nEventTimeWidth(0), m_nTimeTextWidth(-1), m_pGrid(NULL)
{
    m_pGrid = new CMonthViewGrid(this);
    m_pGrid->SetWeeksCount(5);
    // Aligned once to the grid's first day, then again to the control's, so the first row always
    // holds the first of the month.
    m_pGrid->SetBeginDate(FirstOfCurrentMonth());
    m_pGrid->UpdateFirstDayOfWeek();
    m_pGrid->SetBeginDate(FirstOfCurrentMonth());
}

CQKVCalendarMonthView::~CQKVCalendarMonthView()
{
    delete m_pGrid;
    m_pGrid = NULL;
    m_arDays.RemoveAll();
}

void CQKVCalendarMonthView::ResizeDays()
{
    m_arDays.SetSize(m_pGrid ? m_pGrid->GetWeeksCount() * 7 : 0);
}

CQKVCalendarMonthViewDay* CQKVCalendarMonthView::GetViewDay(int nIndex)
{
    if (!m_pGrid || nIndex < 0 || nIndex >= m_pGrid->GetWeeksCount() * 7 || nIndex >= m_arDays.GetCount())
        return NULL;
    CQKVCalendarMonthViewDay* pDay = m_arDays.GetAt(nIndex);
    if (!pDay)
    {
        pDay = new CQKVCalendarMonthViewDay(this, nIndex / 7, nIndex % 7);
        m_arDays.SetAt(nIndex, pDay);
    }
    return pDay;
}

COleDateTime CQKVCalendarMonthView::GetViewDayDate(int nIndex)
{
    if (!m_pGrid)
        return COleDateTime(0.0);
    return m_pGrid->GetDayDate(nIndex / 7, nIndex % 7);
}

void CQKVCalendarMonthView::Populate()
{
    if (!m_pGrid)
        return;
    m_pGrid->UpdateFirstDayOfWeek();
    CQKVCalendarView::Populate();
    // Spares no day took would hold their events until the next populate.
    m_spareViewEvents.Drop();
}

void CQKVCalendarMonthView::AdjustLayout(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    if (!m_pGrid || !pDC)
        return;
    CQKVCalendarTextSizeCache::CPass pass(m_textSizeCache);
    CQKVCalendarView::AdjustLayout(pDC, rcView, FALSE);
    CalcDayHeaderFormats(pDC);
    CalcEventTimeLayout(pDC);
    m_pGrid->AdjustFrame(pDC);
    // Laid out as before, with its post-layout call, the cells stand as this layout would place them.
    std::vector<long long> arKey;
    const UINT nGeneration = GetEventsGeneration();
    const BOOL bKeyed = bCallPostAdjustLayout && GetMonthLayoutKey(pDC, arKey);
    if (bKeyed && m_cellsLayout.Holds(arKey, nGeneration))
        return;
    m_pGrid->AdjustDays(pDC);
    if (bCallPostAdjustLayout)
        OnPostAdjustLayout();
    m_cellsLayout.Record(bKeyed, arKey, nGeneration, GetEventsGeneration());
}

BOOL CQKVCalendarMonthView::GetMonthLayoutKey(CDC* pDC, std::vector<long long>& arKey)
{
    if (!GetCellsLayoutKey(pDC, m_textSizeCache, arKey))
        return FALSE;
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CFont* pEventFont = pPaintManager->m_pMonthViewEventPart ? pPaintManager->m_pMonthViewEventPart->GetTextFont() : NULL;
    CFont* pTextFont = pPaintManager->m_pDayViewEventPart ? pPaintManager->m_pDayViewEventPart->GetTextFont() : NULL;
    arKey.insert(arKey.end(), {m_nEventTimeMode, m_nEventTimeWidth, m_nTimeTextWidth,
                               m_pControl->IsMonthViewShowTimeAsClocks(),
                               (long long)(INT_PTR)(pEventFont ? pEventFont->GetSafeHandle() : NULL),
                               (long long)(INT_PTR)(pTextFont ? pTextFont->GetSafeHandle() : NULL)});
    m_pGrid->AppendLayoutKey(arKey);
    return TRUE;
}

// Decides how the month view shows event times, for every event alike: start and end (3), start only (2)
// or none (1), as far as they fit in half a day cell; the additional options can force them on. The width
// is kept so that all subjects start at the same place.
void CQKVCalendarMonthView::CalcEventTimeLayout(CDC* pDC)
{
    if (!m_pGrid || !m_pControl || !pDC)
        return;
    CQKVCalendarPaintManager* pPaintManager = GetPaintManager();
    CQKVFontDC fontDC(pDC, pPaintManager && pPaintManager->m_pMonthViewEventPart
                               ? pPaintManager->m_pMonthViewEventPart->GetTextFont() : NULL);
    BOOL bShowEnd = m_pControl->IsMonthViewShowEndDate();
    int nMode = bShowEnd ? 3 : 2;
    int s = pDC->GetTextExtent(CString(_T(" "))).cx;
    int nColumnWidth = m_rcView.Width() / std::max(m_pGrid->GetColumnsCount(), 1);
    int nWidth = s + (pPaintManager ? pPaintManager->GetClockSize().cx : 0);
    m_nTimeTextWidth = pDC->GetTextExtent(GetMaxTimeText()).cx;
    if (!m_pControl->IsMonthViewShowTimeAsClocks())
        nWidth = std::min<int>(s + m_nTimeTextWidth, std::max(nColumnWidth - 5, 0));
    if (bShowEnd)
        nWidth *= 2;

    int nAvailable = (nColumnWidth - 2 * s) / 2;
    if (nAvailable < nWidth && nMode == 3)
    {
        nMode = 2;
        nWidth /= 2;
    }
    if (nAvailable < nWidth)
    {
        nMode = 1;
        nWidth = 0;
    }

    CQKVCalendarOptions* pOptions = m_pControl->GetCalendarOptions();
    DWORD dwOptions = pOptions ? pOptions->m_dwAdditionalOptions : 0;
    if (dwOptions & 0x1)
        nMode = 2;
    if ((dwOptions & 0x2) && bShowEnd)
        nMode = 3;
    m_nEventTimeMode = nMode;
    m_nEventTimeWidth = nWidth;
}

void CQKVCalendarMonthView::Draw(CDC* pDC)
{
    if (!pDC || !m_pGrid)
        return;
    pDC->SetBkMode(TRANSPARENT);
    pDC->FillSolidRect(m_rcView, ::GetSysColor(COLOR_BTNFACE));
    m_pGrid->DrawHeaders(pDC);
    for (int i = 0; i < GetViewDayCount(); i++)
    {
        if (CQKVCalendarMonthViewDay* pDay = GetViewDay(i))
            pDay->Draw(pDC);
    }
}

void CQKVCalendarMonthView::GetItemTextWeekDayHeader(CString* pText, int nWeekDay)
{
    if (!m_pControl || !pText || !(m_pControl->GetAskItemTextFlags() & qkvCalendarItemTextMonthViewWeekDayHeader))
        return;
    QKV_CALENDAR_GET_ITEM_TEXT_PARAMS params = {qkvCalendarItemTextMonthViewWeekDayHeader, pText, NULL, NULL, nWeekDay};
    m_pControl->SendNotificationAlways(QKV_NC_CALENDAR_GET_ITEM_TEXT, (WPARAM)&params, 0);
}

// Arrow and page keys of the month view: a day, a week or the shown weeks at a time (arrows mirrored in a
// right-to-left layout), Shift extending the selection. Leaving the shown weeks scrolls the grid there when
// vertical scrolling is allowed, and starts a fresh selection.
void CQKVCalendarMonthView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CSelectionChangedContext selChanged(this);
    CQKVCalendarView::OnKeyDown(nChar, nRepCnt, nFlags);
    if (nChar != VK_LEFT && nChar != VK_RIGHT && nChar != VK_UP && nChar != VK_DOWN && nChar != VK_PRIOR &&
        nChar != VK_NEXT)
        return;
    if (!m_pGrid)
        return;
    CUpdateContext redraw(m_pControl, 4);
    BOOL bExtend = ::GetKeyState(VK_SHIFT) < 0;
    BOOL bFresh = m_dtSelectionEnd.GetStatus() != COleDateTime::valid;
    COleDateTime dtDay = GetActiveDate();
    if (m_pControl)
        AdjustArrowKeyForLayout(m_pControl, nChar);

    int nDays = m_pGrid->GetWeeksCount() * 7;
    int nStep = 0;
    switch (nChar)
    {
    case VK_PRIOR: nStep = -nDays; break;
    case VK_NEXT: nStep = nDays; break;
    case VK_LEFT: nStep = -1; break;
    case VK_RIGHT: nStep = 1; break;
    case VK_UP: nStep = -7; break;
    case VK_DOWN: nStep = 7; break;
    }
    dtDay += COleDateTimeSpan(nStep, 0, 0, 0);

    if (dtDay < GetViewDayDate(0) || dtDay > GetViewDayDate(nDays - 1))
    {
        if (!IsVScrollEnabled())
            return;
        CUpdateContext update(m_pControl, 15);
        m_pGrid->SetBeginDate(dtDay);
        Populate();
        bFresh = TRUE;
    }
    if (!bExtend || bFresh)
    {
        UnselectAllEvents();
        SelectDay(dtDay, 0);
    }
    else
        SetSelectionEnd(dtDay);
}

BOOL CQKVCalendarMonthView::GetScrollBarInfoV(SCROLLINFO* pSI)
{
    if (!pSI || !IsVScrollEnabled() || !m_pGrid)
        return FALSE;
    pSI->nPos = m_pGrid->GetScrollPos();
    pSI->nMax = SCROLL_MAX;
    pSI->nPage = (UINT)m_pGrid->GetWeeksCount();
    return TRUE;
}

void CQKVCalendarMonthView::ScrollV(int /*nPos*/, int nPosRequested)
{
    if (!m_pGrid || !IsVScrollEnabled())
        return;
    if (IsEditingSubject())
        EndEditSubject(1, FALSE);

    // The requested position, not the clamped one, so line and page steps go on past both ends.
    COleDateTime dtOld = m_pGrid->GetBeginDate();
    m_pGrid->SetScrollPos(nPosRequested);
    COleDateTime dtNew = m_pGrid->GetBeginDate();

    // The stored ends move as they are (GetSelection reports an all-day end one day later).
    if (GetSelection())
    {
        CSelectionChangedContext context(this, 1);
        COleDateTimeSpan spShift = dtNew - dtOld;
        m_dtSelectionBegin += spShift;
        m_dtSelectionEnd += spShift;
    }
    UnselectAllEvents();
    Populate();
}

void CQKVCalendarMonthView::ShowDay(const COleDateTime& dtDay, BOOL bSelect)
{
    if (!m_pGrid)
        return;
    CUpdateContext update(m_pControl, 15);
    m_pGrid->SetBeginDate(dtDay);
    Populate();
    UnselectAllEvents();
    if (bSelect)
        SelectDay(U::ResetTime(dtDay), 0);
}

// ------------------------------------------------------------------------------------------------
// Day-header pictures

namespace
{
const LPCTSTR TRIM_CHARS = _T(" ,.-_=+|?/<>~`!@#$%^&*()");

BOOL IsFormatLetter(TCHAR ch)
{
    switch (ch)
    {
    case _T('d'): case _T('D'): case _T('m'): case _T('M'): case _T('y'): case _T('Y'): case _T('g'): case _T('G'):
        return TRUE;
    default:
        return FALSE;
    }
}

// Runs of one format letter (any case), runs of blanks, quoted literals ('' is a quote inside one)
// and runs of anything else. A separator run keeps the blanks that follow it ("d. MMMM").
void TokenizePicture(const CString& strPicture, CStringArray& arTokens)
{
    int nLength = strPicture.GetLength();
    int i = 0;
    while (i < nLength)
    {
        int nStart = i;
        TCHAR ch = strPicture[i];
        if (ch == _T('\''))
        {
            i++;
            while (i < nLength)
            {
                if (strPicture[i] == _T('\''))
                {
                    if (i + 1 < nLength && strPicture[i + 1] == _T('\''))
                    {
                        i += 2;
                        continue;
                    }
                    i++;
                    break;
                }
                i++;
            }
        }
        else if (IsFormatLetter(ch) || ch == _T(' '))
        {
            TCHAR chLower = (TCHAR)towlower(ch);
            while (i < nLength && (TCHAR)towlower(strPicture[i]) == chLower)
                i++;
        }
        else
        {
            while (i < nLength && !IsFormatLetter(strPicture[i]) && strPicture[i] != _T('\''))
                i++;
        }
        arTokens.Add(strPicture.Mid(nStart, i - nStart));
    }
}

BOOL IsOneOf(const CString& strToken, std::initializer_list<LPCTSTR> lstValues)
{
    for (LPCTSTR pcsz : lstValues)
    {
        if (strToken == pcsz)
            return TRUE;
    }
    return FALSE;
}

BOOL IsTrimChar(TCHAR ch)
{
    return ch && _tcschr(TRIM_CHARS, ch) != NULL;
}

void TrimEnd(CString& str)
{
    while (!str.IsEmpty() && IsTrimChar(str[str.GetLength() - 1]))
        str.Truncate(str.GetLength() - 1);
}
} // namespace

// Derives the month view's day header pictures from the locale's long date: the long one keeps the day and
// month with their separators, the short one only the day. The weekday, era and year are left out; when the
// long date lacks the day or the month, the missing one is added (and "M-d" when both are missing).
void CQKVCalendarMonthView::DeriveDayHeaderPictures(const CString& strLongDate, CString& strLong, CString& strShort)
{
    CStringArray arTokens;
    TokenizePicture(strLongDate, arTokens);
    strLong.Empty();
    strShort.Empty();
    BOOL bDay = FALSE, bMonth = FALSE, bStop = FALSE;
    int nCount = (int)arTokens.GetSize();
    for (int i = 0; i < nCount; i++)
    {
        const CString strToken = arTokens[i];
        CString strNext = i + 1 < nCount ? arTokens[i + 1] : CString();
        if (!bDay && IsOneOf(strToken, {_T("d"), _T("dd")}))
        {
            strLong += _T("d") + strNext;
            strShort += _T("d") + strNext;
            bDay = TRUE;
            i++;
            continue;
        }
        if (!bMonth && IsOneOf(strToken, {_T("M"), _T("MM"), _T("MMM"), _T("MMMM")}))
        {
            strLong += strToken + strNext;
            bMonth = TRUE;
            i++;
            continue;
        }
        if (bStop)
            continue;
        if (IsOneOf(strToken, {_T("ddd"), _T("dddd"), _T("gg"), _T("y"), _T("yy"), _T("yyyy")}))
        {
            bStop = TRUE;
            if (!bDay)
                strShort.Empty();
            if (!bDay && !bMonth)
                strLong.Empty();
        }
        else if (!bDay && !bMonth)
        {
            strLong += strToken;
            strShort += strToken;
        }
    }
    TrimEnd(strLong);
    TrimEnd(strShort);

    if (!bDay && !bMonth)
    {
        strLong = _T("M-d");
        strShort = _T("d");
    }
    else if (!bDay || !bMonth)
    {
        if (!strLong.IsEmpty() && !IsTrimChar(strLong[strLong.GetLength() - 1]))
            strLong += _T("-");
        strLong += bDay ? _T("M") : _T("d");
        if (!bDay)
            strShort = _T("d");
    }
}

void CQKVCalendarMonthView::BuildLocaleDayHeaderFormats()
{
    CString strLong, strShort;
    DeriveDayHeaderPictures(U::GetLocaleString(LOCALE_SLONGDATE, 81), strLong, strShort);
    CString strMiddle(strLong);
    strMiddle.Replace(_T("MMMM"), _T("MMM"));
    CString strShortMonth(strMiddle);
    strShortMonth.Replace(_T("MMM"), _T("MM"));
    m_strDayHeaderFormatDefaultLong = strLong;
    m_strDayHeaderFormatDefaultMiddle = strMiddle;
    m_strDayHeaderFormatDefaultShort = strShortMonth;
    m_strDayHeaderFormatDefaultShortest = strShort;
}

void CQKVCalendarMonthView::CalcDayHeaderFormats(CDC* pDC)
{
    if (!m_pGrid || !m_pControl || !GetPaintManager() || !pDC)
        return;
    BuildLocaleDayHeaderFormats();
    m_strMonthDayHeaderFormatLong = GetDayHeaderFormatByIndex(0);
    m_strMonthDayHeaderFormatShort = GetDayHeaderFormatByIndex(3);

    CQKVCalendarPaintManager::CMonthViewEventPart* pPart = GetPaintManager()->m_pMonthViewEventPart;
    if (!pPart)
        return;
    CQKVFontDC fontDC(pDC, pPart->GetTextFont());
    int e = pDC->GetTextExtent(CString(_T("WW"))).cx;
    const int arMargins[3] = {3 * e / 2, e, e / 2};
    int nColumnWidth = m_rcView.Width() / std::max(m_pGrid->GetColumnsCount(), 1);
    // The short automatic picture stays when none fits.
    for (int i = 0; i < 3; i++)
    {
        m_strMonthDayHeaderFormatLong = GetDayHeaderFormatByIndex(i);
        if (CalcFormatTextWidth(pDC, m_strMonthDayHeaderFormatLong) < nColumnWidth - arMargins[i])
            break;
    }
}

CString CQKVCalendarMonthView::GetDayHeaderText(COleDateTime dtDay, BOOL bLong)
{
    if (!IsValid(dtDay))
        return CString();
    const CString& strPicture = bLong || dtDay.GetDay() == 1 ? m_strMonthDayHeaderFormatLong
                                                              : m_strMonthDayHeaderFormatShort;
    CString strText = U::FormatDate(dtDay, strPicture);
    if (strText.IsEmpty())
        strText.Format(_T("%d-%d"), dtDay.GetMonth(), dtDay.GetDay());
    return strText;
}

BOOL CQKVCalendarMonthView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CQKVCalendarTheme::CTOMonthView* pPart = GetThemeMonthViewPart();
    if (pPart && pPart->OnLButtonDown(this, nFlags, point))
        return TRUE;
    return CQKVCalendarViewT::OnLButtonDown(nFlags, point);
}

void CQKVCalendarMonthView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (CQKVCalendarTheme::CTOMonthView* pPart = GetThemeMonthViewPart())
        pPart->OnMouseMove(this, nFlags, point);
    CQKVCalendarViewT::OnMouseMove(nFlags, point);
}

CQKVCalendarTheme* CQKVCalendarMonthView::GetTheme()
{
    CQKVCalendarTheme* pTheme = CQKVCalendarView::GetTheme();
    return pTheme && pTheme->GetMonthViewPart() ? pTheme : NULL;
}

void CQKVCalendarMonthView::AdjustLayout2(CDC* pDC, const CRect& rcView, BOOL bCallPostAdjustLayout)
{
    CQKVCalendarTheme::CTOMonthView* pPart = GetThemeMonthViewPart();
    if (!pPart)
    {
        AdjustLayout(pDC, rcView, bCallPostAdjustLayout);
        return;
    }
    if (!pDC || !m_pGrid)
        return;
    m_cellsLayout.Forget();
    CQKVCalendarView::AdjustLayout2(pDC, rcView, bCallPostAdjustLayout);
    RefreshTimeFormat();
    pPart->AdjustLayout(pDC, rcView, bCallPostAdjustLayout);
    if (bCallPostAdjustLayout)
        OnPostAdjustLayout();
}

void CQKVCalendarMonthView::Draw2(CDC* pDC)
{
    if (CQKVCalendarTheme::CTOMonthView* pPart = GetThemeMonthViewPart())
        pPart->Draw(pDC);
}

CQKVCalendarTheme::CTOMonthView* CQKVCalendarMonthView::GetThemeMonthViewPart()
{
    CQKVCalendarTheme* pTheme = CQKVCalendarView::GetTheme();
    return pTheme ? dynamic_cast<CQKVCalendarTheme::CTOMonthView*>(pTheme->GetMonthViewPart()) : NULL;
}
