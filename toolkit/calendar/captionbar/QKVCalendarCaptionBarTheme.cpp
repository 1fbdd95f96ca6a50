/*
 * Keeps the state, geometry and click actions behind a calendar's caption bar. The constructor
 * makes the parts, RefreshMetrics loads the colours and the font, and AdjustLayout hands out the
 * rectangles that drawing and hit tests then use. A click ends in OnPartClick, which changes the
 * attached control's view or mode; UpdateControlsState then copies the control's resulting state
 * back to the buttons, as it also does when the control reports a changed view. The control is
 * held by one reference until it is replaced, OnBeforeDestroy runs or the theme is destroyed. A
 * timer started by mouse movement clears stale highlights once the cursor has left.
 */
#include "calendar/captionbar/QKVCalendarCaptionBarTheme.h"

#include "calendar/captionbar/QKVCalendarCaptionBarControl.h"
#include "calendar/control/QKVCalendarControl.h"
#include "calendar/model/QKVCalendarUtils.h"
#include "calendar/views/QKVCalendarView.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVOsVersionInfo.h"
#include "common/QKVResourceManager.h"

#include "QKVCalendarResource.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CQKVCalendarCaptionBarTheme, CQKVCalendarWMHandler)

namespace
{
const int SWITCH_BUTTON_WIDTH = 83;
// Only a starting width: AdjustLayout reads each option's right edge back from the part, so a part
// that widens itself pushes the next one along.
const int OPTION_WIDTH = 5;
const int MIN_WIDTH = 525;

// The empty rectangle at the layout's origin: a part given it is neither drawn nor hit.
CRect EmptyAt(const CRect& rc)
{
    return CRect(rc.left, rc.top, rc.left, rc.top);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Theme

CQKVCalendarCaptionBarTheme::CQKVCalendarCaptionBarTheme()
    : m_bShowTimelineButton(TRUE), m_bShowMultiColumnsButton(TRUE), m_pOwner(NULL), m_pCalendarControl(NULL),
      m_rcRect(0, 0, 0, 0), m_nTimerID(0), m_nPaintTheme(3), m_bShowSwitchViewButtons(TRUE),
      m_bShowScrollDateButtons(TRUE), m_bShowDateLabel(TRUE), m_bShowExpandButton(TRUE), m_bOneLine(FALSE)
{
    // Built in the order of the parts collection, which drawing and input follow.
    m_pButtonViewDay = new CSwitchViewButtonPart(this, qkvCalendarCaptionBar_DayButton);
    m_pButtonViewWeek = new CSwitchViewButtonPart(this, qkvCalendarCaptionBar_WeekButton);
    m_pButtonViewMonth = new CSwitchViewButtonPart(this, qkvCalendarCaptionBar_MonthButton);
    m_pShowWorkWeek = new CRadioButtonPart(this, qkvCalendarCaptionBar_ShowWorkWeek);
    m_pShowFullWeek = new CRadioButtonPart(this, qkvCalendarCaptionBar_ShowFullWeek);
    m_pShowTimeline = new CCheckboxButtonPart(this, qkvCalendarCaptionBar_TimelineButton);
    m_pShowMultiColumns = new CRadioButtonPart(this, qkvCalendarCaptionBar_MultiColumnsButton);
    m_pPrev = new CScrollDateButtonPart(this, qkvCalendarCaptionBar_PrevDateButton);
    m_pNext = new CScrollDateButtonPart(this, qkvCalendarCaptionBar_NextDateButton);
    m_pDateLabel = new CDateLabelPart(this, qkvCalendarCaptionBar_DateLabel);
    m_pExpandButton = new CExpandButtonPart(this, qkvCalendarCaptionBar_ExpandButton);

    m_pButtonViewDay->SetText(CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_CAPTIONBAR_DAY));
    m_pButtonViewWeek->SetText(CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_CAPTIONBAR_WEEK));
    m_pButtonViewMonth->SetText(CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_CAPTIONBAR_MONTH));
    CString strWorkWeek = CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_CAPTIONBAR_WORKWEEK);
    // Turns a menu-style text into a button caption: "Show work week" becomes "Work week". A text
    // without that exact phrase, such as a translated one, stays as loaded.
    strWorkWeek.Replace(_T("Show w"), _T("W"));
    m_pShowWorkWeek->SetText(strWorkWeek);
    CString strFullWeek = CQKVCalendarUtils::LoadResourceString(QKV_IDS_CALENDAR_CAPTIONBAR_FULLWEEK);
    strFullWeek.Replace(_T("Show f"), _T("F"));
    m_pShowFullWeek->SetText(strFullWeek);
    m_pShowTimeline->SetText(_T("TimeLine mode"));
    m_pShowMultiColumns->SetText(_T("MultiColumn mode"));

    // At this point there is no owner window and m_rcRect is empty, so the layout step at the end
    // of RefreshMetrics returns without placing anything. Only the colours, the font and the
    // parts' own metrics are set.
    RefreshMetrics();
}

CQKVCalendarCaptionBarTheme::~CQKVCalendarCaptionBarTheme()
{
    // Comes first so that no notification can reach the theme while its parts are being let go.
    m_Sink.UnadviseAll();
    CQKVCalendarCaptionBarThemePart* arParts[] = {m_pButtonViewDay, m_pButtonViewWeek, m_pButtonViewMonth,
                                                  m_pShowWorkWeek,  m_pShowFullWeek,   m_pShowMultiColumns,
                                                  m_pShowTimeline,  m_pPrev,           m_pNext,
                                                  m_pDateLabel,     m_pExpandButton};
    // Gives up the reference the theme has held on each part since creating it. The collection
    // holds its own reference, which goes with RemoveAll below.
    for (CQKVCalendarCaptionBarThemePart* pPart : arParts)
        pPart->InternalRelease();
    if (m_pCalendarControl)
        m_pCalendarControl->InternalRelease();
    m_pCalendarControl = NULL;
    m_arParts.RemoveAll();
}

int CQKVCalendarCaptionBarTheme::GetChildHandlersCount()
{
    return m_arParts.GetCount();
}

CQKVCalendarWMHandler* CQKVCalendarCaptionBarTheme::GetChildHandlerAt(int nIndex)
{
    // An index outside the collection yields NULL rather than reaching into the array.
    return nIndex >= 0 && nIndex < m_arParts.GetCount() ? m_arParts.GetAt(nIndex) : NULL;
}

CQKVCalendarCaptionBarThemePart* CQKVCalendarCaptionBarTheme::GetPart(int nPartID) const
{
    // A linear search by id; an id that no part carries, such as 8, gives NULL.
    for (int i = 0; i < m_arParts.GetCount(); i++)
    {
        if (m_arParts.GetAt(i)->GetPartID() == nPartID)
            return m_arParts.GetAt(i);
    }
    return NULL;
}

void CQKVCalendarCaptionBarTheme::SetOwner(CQKVCalendarCaptionBarControl* pOwner)
{
    // A NULL owner is ignored, so an owner once set can be replaced here but not cleared.
    if (pOwner)
        m_pOwner = pOwner;
}

void CQKVCalendarCaptionBarTheme::Redraw(BOOL bUpdateNow)
{
    // Settings may be changed before the bar has a window; the new values are stored and there is
    // simply nothing to repaint yet.
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    // The background is not erased, because Draw fills the bar's area itself and erasing first
    // would only add flicker.
    m_pOwner->Invalidate(FALSE);
    if (bUpdateNow)
        m_pOwner->UpdateWindow();
}

void CQKVCalendarCaptionBarTheme::ShowSwitchViewButtons(BOOL bShow)
{
    m_bShowSwitchViewButtons = bShow;
    Redraw(FALSE);
}

void CQKVCalendarCaptionBarTheme::ShowScrollDateButtons(BOOL bShow)
{
    m_bShowScrollDateButtons = bShow;
    Redraw(FALSE);
}

void CQKVCalendarCaptionBarTheme::ShowDateLabel(BOOL bShow)
{
    m_bShowDateLabel = bShow;
    Redraw(FALSE);
}

void CQKVCalendarCaptionBarTheme::ShowExpandButton(BOOL bShow)
{
    m_bShowExpandButton = bShow;
    Redraw(FALSE);
}

void CQKVCalendarCaptionBarTheme::SetPaintTheme(int nPaintTheme)
{
    // The theme number must be stored before RefreshMetrics runs, since that method picks its
    // colours and font by it.
    m_nPaintTheme = nPaintTheme;
    RefreshMetrics();
    Redraw(FALSE);
}

BOOL CQKVCalendarCaptionBarTheme::IsWinThemed()
{
    return m_themeButton.HasThemeData() && m_themeButton.IsAppThemed();
}

CQKVOffice2007Image* CQKVCalendarCaptionBarTheme::GetStyleImage(LPCTSTR pcszName)
{
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    return pImages ? pImages->GetImage(pcszName) : NULL;
}

COLORREF CQKVCalendarCaptionBarTheme::GetStyleColor(LPCTSTR pcszName, COLORREF clrDefault)
{
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    // The default serves in two cases: when no valid style is loaded, and when the style answers
    // -1 for a name, which is taken to mean that it has no such colour.
    if (!pImages || !pImages->IsValid())
        return clrDefault;
    COLORREF clr = pImages->GetImageColor(_T("CalendarControl"), pcszName);
    return clr == (COLORREF)-1 ? clrDefault : clr;
}

// Reloads everything that depends on the paint theme or the system settings. The order matters:
// colours and font first, then the parts, which may derive their own values from them, and the
// layout last, because text widths change with the font.
void CQKVCalendarCaptionBarTheme::RefreshMetrics()
{
    m_themeButton.OpenThemeData(NULL, L"BUTTON");
    // Zeroed because the Segoe UI branch fills in only some fields; the rest must hold 0, which
    // GDI reads as its default.
    LOGFONT lf = {};
    if (m_nPaintTheme < 3)
    {
        m_clrSwitchViewBarBk.SetStandardValue(::GetSysColor(COLOR_BTNFACE));
        m_clrScrollDateBarBk.SetStandardValue(m_nPaintTheme == 0 ? RGB(146, 146, 146) : RGB(130, 130, 130));
        m_clrBorders.SetStandardValue(RGB(130, 130, 130));
        m_clrTextColor.SetStandardValue(RGB(255, 255, 255));
        GetIconLogFont(&lf);
    }
    else
    {
        m_clrSwitchViewBarBk.SetStandardValue(GetStyleColor(_T("CaptionBarSwitchViewBarBk"), RGB(173, 209, 255)));
        m_clrScrollDateBarBk.SetStandardValue(GetStyleColor(_T("CaptionBarDateBarBk"), RGB(227, 239, 255)));
        m_clrBorders.SetStandardValue(GetStyleColor(_T("CaptionBarBorders"), RGB(101, 147, 201)));
        m_clrTextColor.SetStandardValue(RGB(0, 0, 0));
        if (FontExists(_T("Segoe UI")))
        {
            lstrcpy(lf.lfFaceName, _T("Segoe UI"));
            // A negative height asks GDI for a character height of 11 pixels, without the internal
            // leading that a positive value would include.
            lf.lfHeight = -11;
            lf.lfWeight = FW_NORMAL;
            lf.lfCharSet = QKVGetResourceManager()->GetFontCharset();
            if (QKVGetOsVersionInfo()->IsClearTypeTextQualitySupported())
                lf.lfQuality = CLEARTYPE_QUALITY;
        }
        else
            GetIconLogFont(&lf);
    }
    m_fntFont.SetStandardValue(&lf);
    for (int i = 0; i < m_arParts.GetCount(); i++)
        m_arParts.GetAt(i)->RefreshMetrics();
    AdjustLayout(NULL, GetRect());
}

// Gives the smallest size by adding up the rows that are shown. With everything visible on two
// rows the height is 27 + max(32, 30) + 11 = 70, or 59 when compact; with the expand button alone
// it is 0 + 30 + 11 = 41. A one-line bar is 27 high whichever parts are shown. The width does not
// depend on the parts or on their texts.
CRect CQKVCalendarCaptionBarTheme::CalcMinRect(CDC* /*pDC*/, BOOL bCompact)
{
    if (!m_bShowSwitchViewButtons && !m_bShowScrollDateButtons && !m_bShowDateLabel && !m_bShowExpandButton)
        return CRect(0, 0, 0, 0);
    int nHeight = 27;
    if (!m_bOneLine)
    {
        nHeight = m_bShowSwitchViewButtons ? 27 : 0;
        // The arrows and the date label share one row, so either of them is enough to claim its
        // height. The expand button sits beside them, which is why the larger of the two heights
        // counts and not their sum.
        int nDateRow = m_bShowScrollDateButtons || m_bShowDateLabel ? 32 : 0;
        int nExpandRow = m_bShowExpandButton ? 30 : 0;
        nHeight += std::max(nDateRow, nExpandRow) + (bCompact ? 0 : 11);
    }
    return CRect(0, 0, MIN_WIDTH, nHeight);
}

// Places the caption bar's parts in rcRect: the row of view buttons with the option boxes after them,
// then the previous/next arrows, the date label and the expand button, either on the same line (one-line
// bars) or on a date row below that moves up when the bar is too short for it. Hidden parts get an
// empty rectangle at the bar's corner, so hit tests and drawing skip them without a check of their own.
// Without a DC the bar's own is used, since the texts are measured in its font.
void CQKVCalendarCaptionBarTheme::AdjustLayout(CDC* pDC, const CRect& rcRect)
{
    if (!pDC && m_pOwner && m_pOwner->GetSafeHwnd())
    {
        // Texts are measured on the bar's own DC.
        CClientDC dc(m_pOwner);
        // The second call carries a DC, so it passes the test above and does the work; the
        // recursion is one level deep.
        AdjustLayout(&dc, rcRect);
        return;
    }
    // An empty rectangle leaves the previous layout and m_rcRect as they were.
    if (rcRect.IsRectEmpty())
        return;
    m_rcRect = rcRect;
    const CRect& rc = m_rcRect;
    const CRect rcEmpty = EmptyAt(rc);
    BOOL bSwitch = m_bShowSwitchViewButtons, bDates = m_bShowScrollDateButtons;
    BOOL bLabel = m_bShowDateLabel, bExpand = m_bShowExpandButton;
    CQKVCalendarCaptionBarThemePart* arSwitchRow[] = {m_pButtonViewDay, m_pButtonViewWeek, m_pButtonViewMonth};
    // This is the order on screen, from left to right. It differs from the order of the parts
    // collection, where the timeline box comes after the two week options.
    CQKVCalendarCaptionBarThemePart* arOptions[] = {m_pShowTimeline, m_pShowWorkWeek, m_pShowFullWeek, m_pShowMultiColumns};
    // Only the view buttons get their visibility here. While the switch row is shown, that of the
    // options belongs to UpdateControlsState, which decides by the active view.
    for (CQKVCalendarCaptionBarThemePart* pPart : arSwitchRow)
        pPart->SetVisible(bSwitch);

    // The switch row: the view buttons, then the options placed after them.
    int nRowTop = rc.top, nRowBottom = m_bOneLine ? rc.bottom : rc.top + 26;
    int x = 0;
    if (bSwitch)
    {
        int nLeft = rc.left;
        for (CQKVCalendarCaptionBarThemePart* pPart : arSwitchRow)
        {
            pPart->AdjustLayout(pDC, CRect(nLeft, nRowTop, nLeft + SWITCH_BUTTON_WIDTH, nRowBottom));
            // The next button starts where this one really ended, since a part may alter the
            // rectangle it is given. If the parts keep it, the buttons of a bar at x = 0 end at
            // 83, 166 and 249, and the first option starts at 249 + 21 = 270.
            nLeft = pPart->GetRect().right;
        }
        x = nLeft + 21;
        for (CQKVCalendarCaptionBarThemePart* pPart : arOptions)
        {
            // A timeline box that is switched off takes no room: x is not advanced, so the Work
            // week option moves into its place.
            if (pPart == m_pShowTimeline && !m_bShowTimelineButton)
            {
                pPart->AdjustLayout(pDC, rcEmpty);
                continue;
            }
            pPart->AdjustLayout(pDC, CRect(x, nRowTop, x + OPTION_WIDTH, nRowBottom));
            x = pPart->GetRect().right + 11;
        }
    }
    else
    {
        for (CQKVCalendarCaptionBarThemePart* pPart : arSwitchRow)
            pPart->AdjustLayout(pDC, rcEmpty);
        for (CQKVCalendarCaptionBarThemePart* pPart : arOptions)
        {
            pPart->AdjustLayout(pDC, rcEmpty);
            // The options are hidden as well as emptied, because UpdateControlsState may have made
            // them visible earlier.
            pPart->SetVisible(FALSE);
        }
    }

    m_pPrev->SetVisible(bDates);
    m_pNext->SetVisible(bDates);
    m_pExpandButton->SetVisible(bExpand);
    m_pDateLabel->SetVisible(bLabel);
    if (m_bOneLine)
    {
        if (!bSwitch)
            x = 0;
        // Example for a bar at the origin without a switch row, with parts that keep their
        // rectangles: the previous arrow gets 20 to 40, the next arrow 49 to 69, x becomes 69 and
        // the date label starts at 89.
        if (bDates)
        {
            m_pPrev->AdjustLayout(pDC, CRect(x + 20, rc.top, x + 40, rc.bottom));
            int nPrevRight = m_pPrev->GetRect().right;
            m_pNext->AdjustLayout(pDC, CRect(nPrevRight + 9, rc.top, nPrevRight + 29, rc.bottom));
            x = nPrevRight + 29;
        }
        else
        {
            m_pPrev->AdjustLayout(pDC, rcEmpty);
            m_pNext->AdjustLayout(pDC, rcEmpty);
        }
        // The right limit of the date label. In a bar 525 wide the expand button is given 505 to
        // 523, so the label ends at 503; without the button it ends at 523.
        int r = rc.right;
        if (bExpand)
        {
            m_pExpandButton->AdjustLayout(pDC, CRect(rc.right - 20, rc.top, rc.right - 2, rc.bottom));
            r = m_pExpandButton->GetRect().left;
        }
        else
            m_pExpandButton->AdjustLayout(pDC, rcEmpty);
        m_pDateLabel->AdjustLayout(pDC, bLabel ? CRect(x + 20, rc.top, r - 2, rc.bottom) : rcEmpty);
        return;
    }

    // The date row under the switch row, moved up when the bar is too short for it.
    int y0 = bSwitch ? m_pButtonViewDay->GetRect().bottom + 1 : rc.top;
    // The row is 20 high and normally starts 12 below y0. With y0 = 27 and a bar bottom of 70, 62
    // fits and the row starts at 39. With a bottom of 59 it does not, so the row starts at max(30,
    // 36) = 36 and ends 3 above the bottom. The lower bound y0 + 3 keeps it from sliding up over
    // the switch row in a very short bar.
    int nDateTop = y0 + 35 > rc.bottom ? std::max(y0 + 3, (int)rc.bottom - 23) : y0 + 12;
    x = rc.left;
    if (bDates)
    {
        m_pPrev->AdjustLayout(pDC, CRect(x + 20, nDateTop, x + 40, nDateTop + 20));
        int nPrevRight = m_pPrev->GetRect().right;
        m_pNext->AdjustLayout(pDC, CRect(nPrevRight + 9, nDateTop, nPrevRight + 29, nDateTop + 20));
        x = nPrevRight + 29;
    }
    else
    {
        m_pPrev->AdjustLayout(pDC, rcEmpty);
        m_pNext->AdjustLayout(pDC, rcEmpty);
    }
    int r = rc.right;
    if (bExpand)
    {
        // The margin kept under the expand button, a little larger when it shares the row with the
        // arrows or the label.
        int m = bDates || bLabel ? 5 : 3;
        // The same idea as for the date row, with a button 18 high. With y0 = 27 and m = 5, a
        // bottom of 70 gives 40, because 27 + 13 + 5 + 18 = 63 fits; a bottom of 59 gives max(28,
        // 36) = 36.
        int t = y0 + 13 + m + 18 > rc.bottom ? std::max(y0 + 1, (int)rc.bottom - m - 18) : y0 + 13;
        m_pExpandButton->AdjustLayout(pDC, CRect(rc.right - 20, t, rc.right - 2, t + 18));
        r = m_pExpandButton->GetRect().left;
    }
    else
        m_pExpandButton->AdjustLayout(pDC, rcEmpty);
    m_pDateLabel->AdjustLayout(pDC, bLabel ? CRect(x + 11, nDateTop, r - 2, nDateTop + 20) : rcEmpty);
}

// Paints from back to front: the switch row with its border line, the date area, then the parts
// over both. The Day button's rectangle stands for the whole switch row, so AdjustLayout must have
// run before.
void CQKVCalendarCaptionBarTheme::Draw(CDC* pDC)
{
    CRect rcDay = m_pButtonViewDay->GetRect();
    // With the switch row hidden, the Day button has the empty rectangle at the bar's corner, so y
    // is the bar's top and the date background covers the whole bar.
    int y = rcDay.bottom;
    if (m_bShowSwitchViewButtons)
    {
        pDC->FillSolidRect(CRect(rcDay.left, rcDay.top, m_rcRect.right, rcDay.bottom), m_clrSwitchViewBarBk);
        pDC->FillSolidRect(CRect(rcDay.left, rcDay.bottom, m_rcRect.right, rcDay.bottom + 1), m_clrBorders);
        y = rcDay.bottom + 1;
    }
    pDC->FillSolidRect(CRect(m_rcRect.left, y, m_rcRect.right, m_rcRect.bottom), m_clrScrollDateBarBk);
    for (int i = 0; i < m_arParts.GetCount(); i++)
        m_arParts.GetAt(i)->Draw(pDC);
}

// rcBorders is not an area: its four members are the thicknesses of the four sides, and a side of
// 0 is skipped. The strips overlap in the corners, which does no harm as they share one colour.
void CQKVCalendarCaptionBarTheme::DrawBorders(CDC* pDC, const CRect& rcWindow, const CRect& rcBorders)
{
    COLORREF clr = m_clrBorders;
    if (rcBorders.top > 0)
        pDC->FillSolidRect(rcWindow.left, rcWindow.top, rcWindow.Width(), rcBorders.top, clr);
    if (rcBorders.bottom > 0)
        pDC->FillSolidRect(rcWindow.left, rcWindow.bottom - rcBorders.bottom, rcWindow.Width(), rcBorders.bottom, clr);
    if (rcBorders.left > 0)
        pDC->FillSolidRect(rcWindow.left, rcWindow.top, rcBorders.left, rcWindow.Height(), clr);
    if (rcBorders.right > 0)
        pDC->FillSolidRect(rcWindow.right - rcBorders.right, rcWindow.top, rcBorders.right, rcWindow.Height(), clr);
}

// The global function must be called with its scope operator; without it the name would resolve to
// this method and recurse.
void CQKVCalendarCaptionBarTheme::DrawTriangle(CDC* pDC, CPoint pt0, CPoint pt1, CPoint pt2, COLORREF clr)
{
    ::DrawTriangle(pDC, pt0, pt1, pt2, clr);
}

// ------------------------------------------------------------------------------------------------
// The calendar control

void CQKVCalendarCaptionBarTheme::SetCalendarControl(CQKVCalendarControl* pControl)
{
    // The old control's notifications are cut before its reference is given up, so nothing can
    // arrive from a control the theme no longer holds.
    m_Sink.UnadviseAll();
    if (m_pCalendarControl)
        m_pCalendarControl->InternalRelease();
    m_pCalendarControl = pControl;
    if (!pControl)
        return;
    pControl->InternalAddRef();
    CQKVNotifyConnection* pConnection = pControl->GetConnection();
    // A control without a connection stays attached and can still be driven by clicks, but the bar
    // takes over neither its current state nor its paint theme here.
    if (!pConnection)
        return;
    m_Sink.Advise(pConnection, QKV_NC_CALENDAR_VIEW_CHANGED, &CQKVCalendarCaptionBarTheme::OnCalendarNotification);
    m_Sink.Advise(pConnection, QKV_NC_CALENDAR_THEME_CHANGED, &CQKVCalendarCaptionBarTheme::OnCalendarNotification);
    UpdateControlsState();
    CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
    if (pImages && pImages->GetConnection())
        m_Sink.Advise(pImages->GetConnection(), QKV_NC_STYLE_IMAGES_CHANGED, &CQKVCalendarCaptionBarTheme::OnStyleNotification);
    // Done last because it reloads the metrics, lays out the parts again and redraws, which then
    // shows the button states set above.
    SetPaintTheme(pControl->GetPaintTheme());
}

void CQKVCalendarCaptionBarTheme::OnBeforeDestroy()
{
    m_Sink.UnadviseAll();
    if (m_pCalendarControl)
        m_pCalendarControl->InternalRelease();
    // Cleared so that the destructor, which runs the same release, does not give up the reference
    // a second time.
    m_pCalendarControl = NULL;
    CQKVCalendarWMHandler::OnBeforeDestroy();
}

void CQKVCalendarCaptionBarTheme::OnCalendarNotification(QKV_NOTIFY_CODE dwCode, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (dwCode == QKV_NC_CALENDAR_VIEW_CHANGED)
        UpdateControlsState();
    else if (dwCode == QKV_NC_CALENDAR_THEME_CHANGED && m_pCalendarControl)
        SetPaintTheme(m_pCalendarControl->GetPaintTheme());
    else
        return;
    Redraw(FALSE);
}

void CQKVCalendarCaptionBarTheme::OnStyleNotification(QKV_NOTIFY_CODE dwCode, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    if (dwCode != QKV_NC_STYLE_IMAGES_CHANGED)
        return;
    RefreshMetrics();
    Redraw(FALSE);
}

// Sets the caption bar's buttons after the active view and the timeline mode: the day, week or month button
// that matches (for the timeline, the one of its scale), and the work week, full week and multi-column
// switches, which are shown only for the week views.
void CQKVCalendarCaptionBarTheme::UpdateControlsState()
{
    // Without a control or an active view the buttons keep what they last showed.
    CQKVCalendarView* pView = m_pCalendarControl ? m_pCalendarControl->GetActiveView() : NULL;
    if (!pView)
        return;
    // Everything is reset first, because the branches below return early. The day and month views
    // thereby leave with the week options hidden.
    m_pShowWorkWeek->SetVisible(FALSE);
    m_pShowFullWeek->SetVisible(FALSE);
    m_pShowMultiColumns->SetVisible(FALSE);
    m_pButtonViewDay->SetChecked(FALSE);
    m_pButtonViewWeek->SetChecked(FALSE);
    m_pButtonViewMonth->SetChecked(FALSE);
    m_pShowTimeline->SetVisible(m_bShowTimelineButton);

    // The box follows the control's mode, which the application's own commands switch as well: left
    // checked, the next view button would take the timeline's part and undo its own choice.
    m_pShowTimeline->SetChecked(m_pCalendarControl->m_bTimelineMode);
    int nScale = m_pCalendarControl->GetTimelineScale();
    int nViewType = pView->GetViewType();
    BOOL bTimeline = m_pShowTimeline->IsChecked();
    if (nViewType == qkvCalendarDayView || (bTimeline && nScale == 1))
    {
        m_pButtonViewDay->SetChecked(TRUE);
        return;
    }
    if (nViewType == qkvCalendarMonthView)
    {
        m_pButtonViewMonth->SetChecked(TRUE);
        return;
    }
    // Scale 3 checks the Month button and returns, so the week options stay hidden. Scales 2 and 4
    // check the Week button and go on, so the options are shown. Scale 1 was dealt with above.
    if (bTimeline)
    {
        if (nScale == 3)
        {
            m_pButtonViewMonth->SetChecked(TRUE);
            return;
        }
        if (nScale == 2 || nScale == 4)
            m_pButtonViewWeek->SetChecked(TRUE);
    }
    if (m_bShowSwitchViewButtons)
    {
        m_pShowWorkWeek->SetVisible(TRUE);
        m_pShowFullWeek->SetVisible(TRUE);
        m_pShowMultiColumns->SetVisible(m_bShowMultiColumnsButton);
        m_pShowMultiColumns->SetChecked(m_pCalendarControl->IsWeekViewAsDays());
    }
    // The work week and full week options are checked as a pair only for the week views. In the
    // timeline view neither is touched, so both keep the check they had before.
    switch (nViewType)
    {
    case qkvCalendarWorkWeekView:
        m_pShowWorkWeek->SetChecked(TRUE);
        m_pShowFullWeek->SetChecked(FALSE);
        m_pButtonViewWeek->SetChecked(TRUE);
        break;
    case qkvCalendarWeekView:
    case qkvCalendarFullWeekView:
        m_pShowWorkWeek->SetChecked(FALSE);
        m_pShowFullWeek->SetChecked(TRUE);
        m_pButtonViewWeek->SetChecked(TRUE);
        break;
    case qkvCalendarTimeLineView:
        m_pShowTimeline->SetChecked(TRUE);
        break;
    }
}

void CQKVCalendarCaptionBarTheme::ReapplyTimeline()
{
    // The toggle alone would leave the mode reversed; flipping the flag beforehand makes it end on
    // the value it had.
    m_pCalendarControl->m_bTimelineMode = !m_pCalendarControl->m_bTimelineMode;
    m_pCalendarControl->ToggleTimelineMode();
}

// Carries out a click on a part of the caption bar: the view buttons and week options switch the
// calendar's view (keeping the timeline if it was on, and giving the calendar the focus), the timeline
// and multi-column boxes toggle their modes, the arrows move the dates. The application is asked first
// and may take the click over; it is told afterwards in any case. The control is held alive meanwhile,
// since its notifications may detach or destroy the bar.
void CQKVCalendarCaptionBarTheme::OnPartClick(int nPartID)
{
    CQKVCalendarControl* pControl = m_pCalendarControl;
    BOOL bHandled = FALSE;
    if (pControl)
    {
        pControl->SendNotification(QKV_NC_CALENDAR_CAPTIONBAR_BEFORE_PART_CLICK, (WPARAM)nPartID, (LPARAM)&bHandled);
        // A subscriber that sets bHandled through the pointer in lParam ends the click here:
        // nothing is switched, and the PART_CLICK notification is not sent either.
        if (bHandled)
            return;
    }
    // Handled outside the control's block, so the button changes its check even when no calendar
    // is attached.
    if (nPartID == qkvCalendarCaptionBar_ExpandButton)
    {
        m_pExpandButton->SetChecked(!m_pExpandButton->IsChecked());
        Redraw(FALSE);
    }

    pControl = m_pCalendarControl;   // a subscriber may have detached the bar
    if (pControl && pControl->GetActiveView() && nPartID != qkvCalendarCaptionBar_DateLabel &&
        nPartID != qkvCalendarCaptionBar_ExpandButton)
    {
        // The control lives through its own notifications, whatever they do to the bar.
        pControl->InternalAddRef();
        // Read before any switch of view, because a view-changed notification runs
        // UpdateControlsState, which sets this box anew.
        BOOL bTimeline = m_pShowTimeline->IsChecked();
        // Stays TRUE for the choices of a view, which share the focus and timeline steps after the
        // switch. The other cases clear it.
        BOOL bFocusAndTimeline = TRUE;
        switch (nPartID)
        {
        case qkvCalendarCaptionBar_DayButton:
            pControl->SwitchActiveView(qkvCalendarDayView);
            break;
        case qkvCalendarCaptionBar_WeekButton:
            // The Week button follows the multi-column setting: with week views shown as days it
            // opens the work week, otherwise the full week.
            pControl->SwitchActiveView(pControl->IsWeekViewAsDays() ? qkvCalendarWorkWeekView : qkvCalendarFullWeekView);
            break;
        case qkvCalendarCaptionBar_MonthButton:
            pControl->SwitchActiveView(qkvCalendarMonthView);
            break;
        case qkvCalendarCaptionBar_ShowWorkWeek:
            pControl->SwitchActiveView(qkvCalendarWorkWeekView);
            m_pShowWorkWeek->SetChecked(TRUE);
            m_pShowFullWeek->SetChecked(FALSE);
            break;
        case qkvCalendarCaptionBar_ShowFullWeek:
            pControl->SwitchActiveView(qkvCalendarFullWeekView);
            m_pShowWorkWeek->SetChecked(FALSE);
            m_pShowFullWeek->SetChecked(TRUE);
            break;
        case qkvCalendarCaptionBar_TimelineButton:
            m_pShowTimeline->SetChecked(!m_pShowTimeline->IsChecked());
            pControl->ToggleTimelineMode();
            bFocusAndTimeline = FALSE;
            break;
        case qkvCalendarCaptionBar_MultiColumnsButton:
        {
            // The setting is flipped first, then a week or full week view is activated again under
            // the new value. A work week or day view is not switched.
            pControl->SetWeekViewAsDays(!pControl->IsWeekViewAsDays());
            CQKVCalendarView* pView = pControl->GetActiveView();
            int nType = pView ? pView->GetViewType() : -1;
            if (nType == qkvCalendarWeekView || nType == qkvCalendarFullWeekView)
            {
                pControl->SwitchActiveView(qkvCalendarFullWeekView);
                m_pShowWorkWeek->SetChecked(FALSE);
                m_pShowFullWeek->SetChecked(TRUE);
            }
            // Done here because bFocusAndTimeline is cleared below, which skips the common step.
            if (bTimeline)
                ReapplyTimeline();
            bFocusAndTimeline = FALSE;
            break;
        }
        case qkvCalendarCaptionBar_PrevDateButton:
        case qkvCalendarCaptionBar_NextDateButton:
        {
            CQKVCalendarView* pView = pControl->GetActiveView();
            // Nothing moves the timeline's dates from here, and nothing is announced.
            if (pView && pView->GetViewType() == qkvCalendarTimeLineView)
            {
                // This return bypasses the release at the end of the block, so the reference taken
                // above must be given back here.
                pControl->InternalRelease();
                return;
            }
            MoveDates(nPartID == qkvCalendarCaptionBar_NextDateButton);
            bFocusAndTimeline = FALSE;
            break;
        }
        default:
            bFocusAndTimeline = FALSE;
            break;
        }
        if (bFocusAndTimeline)
        {
            if (pControl->GetSafeHwnd())
                pControl->SetFocus();
            if (bTimeline)
                ReapplyTimeline();
        }
        // Brings the checks set by hand in the cases above into line with what the control really
        // ended up showing.
        UpdateControlsState();
        Redraw(FALSE);
        // Nothing may use pControl after this, since it may have been the last reference.
        pControl->InternalRelease();
    }

    // The member is read again rather than the local pointer: if the bar was detached during the
    // click, it is NULL and no closing notification goes out.
    if (m_pCalendarControl)
        m_pCalendarControl->SendNotification(QKV_NC_CALENDAR_CAPTIONBAR_PART_CLICK, (WPARAM)nPartID, 0);
}

// The caption bar's back and forward buttons: move the selection (or the first shown day) by the view's
// span (its day count, a week, a month keeping the day of month) and let the view follow it.
void CQKVCalendarCaptionBarTheme::MoveDates(BOOL bForward)
{
    CQKVCalendarControl* pControl = m_pCalendarControl;
    CQKVCalendarView* pView = pControl ? pControl->GetActiveView() : NULL;
    if (!pView)
        return;
    COleDateTime dtBegin, dtEnd;
    BOOL bAllDay = FALSE;
    int nGroup = 0;
    // With nothing selected, the first shown day is taken as an all-day selection of one day, and
    // the step starts from there.
    if (!pView->GetSelection(&dtBegin, &dtEnd, &bAllDay, &nGroup))
    {
        dtBegin = pView->GetViewDayDate(0);
        dtEnd = dtBegin + COleDateTimeSpan(1, 0, 0, 0);
        bAllDay = TRUE;
        nGroup = 0;
    }
    int nSign = bForward ? 1 : -1;
    int nViewType = pView->GetViewType();
    switch (nViewType)
    {
    case qkvCalendarDayView:
    {
        // A view of three days moves by three, so the next page follows without overlap. Both ends
        // move equally and the selection keeps its length.
        COleDateTimeSpan spDays(nSign * pView->GetViewDayCount(), 0, 0, 0);
        dtBegin += spDays;
        dtEnd += spDays;
        break;
    }
    case qkvCalendarWorkWeekView:
    case qkvCalendarWeekView:
    case qkvCalendarFullWeekView:
        dtBegin += COleDateTimeSpan(7 * nSign, 0, 0, 0);
        dtEnd += COleDateTimeSpan(7 * nSign, 0, 0, 0);
        break;
    case qkvCalendarMonthView:
    {
        // The day is saved because the month step passes through day 1: going back from 15 March
        // leads to 1 February and then to 15 February.
        int nDay = dtBegin.GetDay();
        CQKVCalendarUtils::ShiftDateMonthsToDay(dtBegin, nSign, 1);
        CQKVCalendarUtils::SetMonthDay(dtBegin, nDay);
        // The end is set anew from the start, so a selection of several days shrinks to one day
        // when the month changes.
        dtEnd = dtBegin + COleDateTimeSpan(1, 0, 0, 0);
        break;
    }
    default:
        // Views of other types return before anything is unselected or moved.
        return;
    }
    pView->UnselectAllEvents();
    pView->SetSelection(dtBegin, dtEnd, bAllDay, nGroup);
    pControl->SwitchActiveView(nViewType);
}

// ------------------------------------------------------------------------------------------------
// Mouse leaving the bar

void CQKVCalendarCaptionBarTheme::OnMouseMove(UINT nFlags, CPoint point)
{
    CQKVCalendarWMHandler::OnMouseMove(nFlags, point);
    // m_nTimerID doubles as the "running" flag: further moves do not restart the timer, and if
    // SetTimer fails and returns 0, the next move tries again.
    if (m_pOwner && m_pOwner->GetSafeHwnd() && !m_nTimerID)
        m_nTimerID = m_pOwner->SetTimer(TIMERID_MOUSELEAVE, MOUSELEAVE_TIMEOUT, NULL);
}

BOOL CQKVCalendarCaptionBarTheme::OnTimer(UINT_PTR nIDEvent)
{
    // FALSE leaves timers with other ids to other handlers.
    if (nIDEvent != TIMERID_MOUSELEAVE || !m_pOwner || !m_pOwner->GetSafeHwnd())
        return FALSE;
    // While a button is held, its highlight stays.
    if (CWnd::GetCapture() == m_pOwner)
        return FALSE;
    BOOL bOutside = FALSE;
    BOOL bChanged = CheckMouseLeave(&bOutside);
    // The timer polls for as long as the cursor is over the bar and stops at the first tick
    // outside. Zeroing the id lets the next mouse move start it again.
    if (bOutside)
    {
        m_pOwner->KillTimer(TIMERID_MOUSELEAVE);
        m_nTimerID = 0;
    }
    if (bChanged)
        Redraw(FALSE);
    return TRUE;
}

BOOL CQKVCalendarCaptionBarTheme::CheckMouseLeave(BOOL* pbOutside)
{
    if (pbOutside)
        *pbOutside = FALSE;
    CPoint point;
    // When the cursor position can't be read, *pbOutside stays FALSE, so OnTimer keeps its timer
    // and asks again at the next tick.
    if (!m_pOwner || !m_pOwner->GetSafeHwnd() || !::GetCursorPos(&point))
        return FALSE;
    m_pOwner->ScreenToClient(&point);
    if (m_rcRect.PtInRect(point))
        return FALSE;
    if (pbOutside)
        *pbOutside = TRUE;
    BOOL bKeepFocus = ::GetFocus() == m_pOwner->GetSafeHwnd();
    BOOL bChanged = FALSE;
    for (int i = 0; i < m_arParts.GetCount(); i++)
    {
        CQKVCalendarCaptionBarThemePart* pPart = m_arParts.GetAt(i);
        int nState = pPart->GetState();
        // The checked bit always survives. For a part that is hot, checked and focused (1 + 4 + 8
        // = 13), this leaves 12; if the bar has also lost the keyboard focus, 4 remains.
        int nNewState = nState & ~(CQKVCalendarCaptionBarThemePart::stateHot | CQKVCalendarCaptionBarThemePart::statePressed);
        if (!bKeepFocus)
            nNewState &= ~CQKVCalendarCaptionBarThemePart::stateFocused;
        if (nNewState != nState)
        {
            pPart->SetState(nNewState);
            bChanged = TRUE;
        }
    }
    return bChanged;
}

void CQKVCalendarCaptionBarTheme::OnKillFocus(CWnd* /*pNewWnd*/)
{
    // While the cursor is still over the bar, CheckMouseLeave changes nothing and no redraw
    // follows.
    if (CheckMouseLeave(NULL))
        Redraw(FALSE);
}
