// The common controls: list view, spin button, progress bar, slider, date-time picker, month calendar.
#include <framework/Controls.h>
#include <framework/ImageList.h>

namespace
{
// Shared creation path for the plain Create methods of the controls here. The control classes are
// registered first, because window creation fails for a class that isn't registered yet. The
// qualified CWnd::Create call binds to the base version directly, so no override in the caller's
// class comes into play.
BOOL CreateCommonControl(CWnd* pWnd, LPCTSTR lpszClass, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls();
    return pWnd->CWnd::Create(lpszClass, NULL, dwStyle, rect, pParentWnd, nID);
}

// SYSTEMTIME pair for the range messages from two optional values; answers the GDTR_* flags.
DWORD RangeFromOleDates(const COleDateTime* pMin, const COleDateTime* pMax, SYSTEMTIME st[2])
{
    DWORD dwFlags = 0;
    // An array parameter is really a pointer, so sizeof(st) would give the pointer's size; the two
    // entries are counted out instead. Clearing here also lets callers hand in an uninitialised
    // pair.
    memset(st, 0, 2 * sizeof(SYSTEMTIME));
    // The flag is set only after the conversion has succeeded, so a limit that is NULL, null,
    // invalid or not convertible is simply not announced to the control.
    if (pMin != NULL && pMin->GetStatus() == COleDateTime::valid && pMin->GetAsSystemTime(st[0]))
        dwFlags |= GDTR_MIN;
    if (pMax != NULL && pMax->GetStatus() == COleDateTime::valid && pMax->GetAsSystemTime(st[1]))
        dwFlags |= GDTR_MAX;
    return dwFlags;
}

// Counterpart of RangeFromOleDates for answers from the control. A limit that isn't set comes back
// as a date with null status rather than as a zeroed SYSTEMTIME turned into a date; a NULL pointer
// means the caller doesn't want that end.
void OleDatesFromRange(DWORD dwFlags, const SYSTEMTIME st[2], COleDateTime* pMin, COleDateTime* pMax)
{
    if (pMin != NULL)
    {
        if (dwFlags & GDTR_MIN)
            *pMin = COleDateTime(st[0]);
        else
            pMin->SetStatus(COleDateTime::null);
    }
    if (pMax != NULL)
    {
        if (dwFlags & GDTR_MAX)
            *pMax = COleDateTime(st[1]);
        else
            pMax->SetStatus(COleDateTime::null);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CListCtrl

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

CListCtrl::CListCtrl()
{
}

// Destroying the window here, before the base destructor runs, means that messages sent during
// destruction still reach a CListCtrl. Overrides in a class derived from it are already gone by
// then. The other controls follow the same pattern.
CListCtrl::~CListCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(this, WC_LISTVIEW, dwStyle, rect, pParentWnd, nID);
}

BOOL CListCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // CreateCommonControl has no room for an extended style, so the class registration is repeated
    // here.
    AfxInitCommonControls();
    return CWnd::CreateEx(dwExStyle, WC_LISTVIEW, NULL, dwStyle, rect, pParentWnd, nID);
}

// Width and subitem are optional: -1 leaves the matching mask bit off, and the control then
// ignores the field. Heading and format are always sent. The result is the new column's index, or
// -1 on failure.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int nSubItem)
{
    LVCOLUMN column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = const_cast<LPTSTR>(lpszColumnHeading);
    column.fmt = nFormat;
    if (nWidth != -1)
    {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1)
    {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem)
{
    // Only the text bit is in the mask, so the zeros for state, image and data are never read as
    // values.
    return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

// Common end of the convenience overloads. nMask decides which arguments count; the others are
// copied but ignored. Use the returned index rather than nItem afterwards, since a list with a
// sort style may place the row elsewhere; -1 means failure.
int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam)
{
    LVITEM item = {};
    item.mask = nMask;
    item.iItem = nItem;
    // An insert creates a whole row, so the subitem must be 0; text for further columns is set
    // afterwards with SetItemText or SetItem.
    item.iSubItem = 0;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

// Changes only what nMask names. For the state, nStateMask narrows this further to single bits, so
// bits outside it keep their value.
BOOL CListCtrl::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                        UINT nStateMask, LPARAM lParam)
{
    LVITEM item = {};
    item.mask = nMask;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.iImage = nImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    // The row travels in wParam, and the message reads only the subitem and the text pointer, so
    // no mask is needed.
    LVITEM item = {};
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPTSTR>(lpszText);
    return (BOOL)::SendMessage(m_hWnd, LVM_SETITEMTEXT, nItem, (LPARAM)&item);
}

// Fetches the text without knowing its length: it tries 128 characters and doubles the buffer
// until the answer clearly fits. The string returned is shortened to the characters copied.
CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    CString str;
    // The control answers the characters copied; a full buffer may mean a longer text.
    for (int nLen = 128;; nLen *= 2)
    {
        LVITEM item = {};
        item.iSubItem = nSubItem;
        item.cchTextMax = nLen;
        item.pszText = str.GetBufferSetLength(nLen);
        int nCopied = (int)::SendMessage(m_hWnd, LVM_GETITEMTEXT, nItem, (LPARAM)&item);
        // With 128 characters there is room for 127 plus the terminator. An answer of 126 is
        // complete; 127 may be cut off, so the next round asks with 256. The limit of 0x100000
        // ends the loop, and a text longer than that comes back truncated.
        if (nCopied < nLen - 1 || nLen >= 0x100000)
        {
            str.ReleaseBuffer(nCopied >= 0 ? nCopied : 0);
            break;
        }
    }
    return str;
}

// Single attempt into the caller's buffer. nLen counts the terminator, so at most nLen - 1
// characters of text arrive; a result of exactly that many may be a truncated text.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    LVITEM item = {};
    item.iSubItem = nSubItem;
    item.cchTextMax = nLen;
    item.pszText = lpszText;
    return (int)::SendMessage(m_hWnd, LVM_GETITEMTEXT, nItem, (LPARAM)&item);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    LVITEM item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = (LPARAM)dwData;
    return SetItem(&item);
}

DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    LVITEM item = {};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    // A failed lookup answers 0, which a caller can't tell from an item whose stored value is 0.
    if (!GetItem(&item))
        return 0;
    return (DWORD_PTR)item.lParam;
}

// Only bits in nMask change; a bit in nMask that is clear in nState is switched off. The index
// goes in wParam, where -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    LVITEM item = {};
    item.state = nState;
    item.stateMask = nMask;
    return (BOOL)::SendMessage(m_hWnd, LVM_SETITEMSTATE, nItem, (LPARAM)&item);
}

// The position is the item index plus one, so that item 0 doesn't look like the NULL that ends the
// loop. With items 2 and 5 selected this gives 3; with nothing selected, GetNextItem's -1 becomes
// NULL.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    return (POSITION)(DWORD_PTR)(1 + GetNextItem(-1, LVNI_SELECTED));
}

// Returns the item that pos stands for and moves pos to the next selected one. Continuing with
// items 2 and 5: pos 3 returns 2 and becomes 6, then 6 returns 5 and becomes NULL. Stop at NULL,
// because another call would return -1 and start again from the top. Since pos holds an index
// already looked up, inserting or deleting rows inside the loop makes it point at the wrong row.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int nItem = (int)(DWORD_PTR)pos - 1;
    pos = (POSITION)(DWORD_PTR)(1 + GetNextItem(nItem, LVNI_SELECTED));
    return nItem;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    ASSERT(lpRect != NULL);
    // The rectangle is input as well as output: the control reads the wanted part (an LVIR_* code)
    // from left before it overwrites the structure.
    lpRect->left = (LONG)nCode;
    return (BOOL)::SendMessage(m_hWnd, LVM_GETITEMRECT, nItem, (LPARAM)lpRect);
}

BOOL CListCtrl::GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const
{
    // Same convention as in GetItemRect, with two inputs: top carries the subitem and left the
    // area code. Both are replaced by the coordinates, so whatever ref held before is lost.
    ref.top = iSubItem;
    ref.left = nArea;
    return (BOOL)::SendMessage(m_hWnd, LVM_GETSUBITEMRECT, iItem, (LPARAM)(LPRECT)&ref);
}

// pt is in client coordinates of the list. The result is -1 when no item is hit; the flags then
// still tell where the point lies, for instance below the items or outside the window.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info = {};
    info.pt = pt;
    int nItem = (int)::SendMessage(m_hWnd, LVM_HITTEST, 0, (LPARAM)&info);
    if (pFlags != NULL)
        *pFlags = info.flags;
    return nItem;
}

// The result wraps the list that was attached before, not the new one. Unless the control has the
// LVS_SHAREIMAGELISTS style, it destroys its current image lists along with itself.
CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    HIMAGELIST hOld = (HIMAGELIST)::SendMessage(m_hWnd, LVM_SETIMAGELIST, nImageListType,
                                                (LPARAM)pImageList->GetSafeHandle());
    return CImageList::FromHandle(hOld);
}

CImageList* CListCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle((HIMAGELIST)::SendMessage(m_hWnd, LVM_GETIMAGELIST, nImageList, 0));
}

BOOL CListCtrl::GetCheck(int nItem) const
{
    UINT nState = GetItemState(nItem, LVIS_STATEIMAGEMASK);
    // State image 1 is the clear box, 2 the checked one.
    return (BOOL)((nState >> 12) - 1);
}

BOOL CListCtrl::SetCheck(int nItem, BOOL fCheck)
{
    // INDEXTOSTATEIMAGEMASK shifts the index into place: 2 becomes 0x2000, 1 becomes 0x1000. The
    // mask confines the change to the state image, so selection and focus survive.
    return SetItemState(nItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// ---------------------------------------------------------------------------------------------------------------
// CSpinButtonCtrl

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

CSpinButtonCtrl::CSpinButtonCtrl()
{
}

CSpinButtonCtrl::~CSpinButtonCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(this, UPDOWN_CLASS, dwStyle, rect, pParentWnd, nID);
}

// Unpacks the combined value of the other overload, which has the upper limit in the low word and
// the lower limit in the high word.
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const
{
    DWORD dw = GetRange();
    // The cast to short restores the sign: 0xFFF6 becomes -10, where the bare word would give
    // 65526. Limits outside the 16-bit range can't be reported this way.
    lower = (short)HIWORD(dw);
    upper = (short)LOWORD(dw);
}

// ---------------------------------------------------------------------------------------------------------------
// CProgressCtrl

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

CProgressCtrl::CProgressCtrl()
{
}

CProgressCtrl::~CProgressCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(this, PROGRESS_CLASS, dwStyle, rect, pParentWnd, nID);
}

// Both limits are taken from the structure, which holds full ints. The message's own return value
// carries just one of them and is ignored.
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const
{
    PBRANGE range = {};
    ::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, (LPARAM)&range);
    nLower = range.iLow;
    nUpper = range.iHigh;
}

// ---------------------------------------------------------------------------------------------------------------
// CSliderCtrl

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

CSliderCtrl::CSliderCtrl()
{
}

CSliderCtrl::~CSliderCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(this, TRACKBAR_CLASS, dwStyle, rect, pParentWnd, nID);
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    // The first step doesn't repaint, so the slider is drawn at most once and never with the new
    // minimum beside the old maximum.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}

void CSliderCtrl::GetSelection(int& nMin, int& nMax) const
{
    nMin = (int)::SendMessage(m_hWnd, TBM_GETSELSTART, 0, 0);
    nMax = (int)::SendMessage(m_hWnd, TBM_GETSELEND, 0, 0);
}

// Redraws only with the second message, for the same reason as SetRange. A trackbar has a
// selection range only if it was created with TBS_ENABLESELRANGE.
void CSliderCtrl::SetSelection(int nMin, int nMax)
{
    ::SendMessage(m_hWnd, TBM_SETSELSTART, FALSE, nMin);
    ::SendMessage(m_hWnd, TBM_SETSELEND, TRUE, nMax);
}

// ---------------------------------------------------------------------------------------------------------------
// CDateTimeCtrl

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

CDateTimeCtrl::CDateTimeCtrl()
{
}

CDateTimeCtrl::~CDateTimeCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(this, DATETIMEPICK_CLASS, dwStyle, rect, pParentWnd, nID);
}

namespace
{
// "No date": some pickers want a SYSTEMTIME even though they ignore it.
BOOL SetNoDate(HWND hWnd)
{
    SYSTEMTIME st = {};
    ::GetLocalTime(&st);
    // GDT_NONE clears the picker's check box and applies only to pickers created with
    // DTS_SHOWNONE.
    return (BOOL)::SendMessage(hWnd, DTM_SETSYSTEMTIME, GDT_NONE, (LPARAM)&st);
}
} // namespace

// The status picks one of three outcomes: null sets "no date", valid sets the date, and anything
// else returns FALSE without touching the control. Null has to be tested first, because it would
// fail the test for valid too.
BOOL CDateTimeCtrl::SetTime(const COleDateTime& timeNew)
{
    if (timeNew.GetStatus() == COleDateTime::null)
        return SetNoDate(m_hWnd);
    SYSTEMTIME st = {};
    if (timeNew.GetStatus() != COleDateTime::valid || !timeNew.GetAsSystemTime(st))
        return FALSE;
    return (BOOL)::SendMessage(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
}

// Here a NULL pointer plays the part that null status has in the COleDateTime overload.
BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew)
{
    if (pTimeNew == NULL)
        return SetNoDate(m_hWnd);
    SYSTEMTIME st = {};
    if (!pTimeNew->GetAsSystemTime(st))
        return FALSE;
    return (BOOL)::SendMessage(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
}

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew)
{
    if (pTimeNew == NULL)
        return SetNoDate(m_hWnd);
    return (BOOL)::SendMessage(m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)pTimeNew);
}

// TRUE means that the control answered, not that there is a date: "no date" also returns TRUE,
// with timeDest set to null status. Callers have to look at the status before using the value. On
// an error the status becomes invalid.
BOOL CDateTimeCtrl::GetTime(COleDateTime& timeDest) const
{
    SYSTEMTIME st = {};
    LRESULT r = ::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
    if (r == GDT_VALID)
    {
        timeDest = COleDateTime(st);
        return TRUE;
    }
    if (r == GDT_NONE)
    {
        timeDest.SetStatus(COleDateTime::null);
        return TRUE;
    }
    timeDest.SetStatus(COleDateTime::invalid);
    return FALSE;
}

// Returns the GDT_* code itself, not a BOOL. GDT_VALID is 0, so compare with the constant instead
// of testing for truth. timeDest is written only for GDT_VALID and otherwise keeps its old value.
DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const
{
    SYSTEMTIME st = {};
    DWORD r = (DWORD)::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
    if (r == GDT_VALID)
        timeDest = CTime(st);
    return r;
}

BOOL CDateTimeCtrl::SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange)
{
    // Left uninitialised because RangeFromOleDates clears both entries before it fills them.
    SYSTEMTIME st[2];
    DWORD dwFlags = RangeFromOleDates(pMinRange, pMaxRange, st);
    return (BOOL)::SendMessage(m_hWnd, DTM_SETRANGE, dwFlags, (LPARAM)st);
}

// The returned GDTR_* flags tell which limits are set; the dates say the same through their
// status. Either pointer may be NULL.
DWORD CDateTimeCtrl::GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const
{
    SYSTEMTIME st[2] = {};
    DWORD dwFlags = (DWORD)::SendMessage(m_hWnd, DTM_GETRANGE, 0, (LPARAM)st);
    OleDatesFromRange(dwFlags, st, pMinRange, pMaxRange);
    return dwFlags;
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange)
{
    SYSTEMTIME st[2] = {};
    DWORD dwFlags = 0;
    // The conversion result doubles as the check for a usable time, as CTime has no separate
    // status to ask.
    if (pMinRange != NULL && pMinRange->GetAsSystemTime(st[0]))
        dwFlags |= GDTR_MIN;
    if (pMaxRange != NULL && pMaxRange->GetAsSystemTime(st[1]))
        dwFlags |= GDTR_MAX;
    return (BOOL)::SendMessage(m_hWnd, DTM_SETRANGE, dwFlags, (LPARAM)st);
}

DWORD CDateTimeCtrl::GetRange(CTime* pMinRange, CTime* pMaxRange) const
{
    SYSTEMTIME st[2] = {};
    DWORD dwFlags = (DWORD)::SendMessage(m_hWnd, DTM_GETRANGE, 0, (LPARAM)st);
    // CTime can't be marked null, so a limit that isn't set comes back as a default-constructed
    // CTime; the returned flags are the reliable test.
    if (pMinRange != NULL)
        *pMinRange = (dwFlags & GDTR_MIN) ? CTime(st[0]) : CTime();
    if (pMaxRange != NULL)
        *pMaxRange = (dwFlags & GDTR_MAX) ? CTime(st[1]) : CTime();
    return dwFlags;
}

// Returns NULL while no calendar is dropped down. Fetch the pointer anew for each use, since the
// calendar window behind it goes away when the drop-down closes.
CMonthCalCtrl* CDateTimeCtrl::GetMonthCalCtrl() const
{
    HWND hWnd = (HWND)::SendMessage(m_hWnd, DTM_GETMONTHCAL, 0, 0);
    if (hWnd == NULL)
        return NULL;
    // The calendar only lives while dropped down; a permanent wrapper of our own class when there is
    // one, else a temporary window object used through the calendar's message wrappers (they only
    // need the handle).
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // A permanent wrapper has a real run-time class, so the cast is checked: a wrapper of an
    // unrelated class gives NULL.
    if (pWnd != NULL)
        return DYNAMIC_DOWNCAST(CMonthCalCtrl, pWnd);
    return static_cast<CMonthCalCtrl*>(CWnd::FromHandle(hWnd));
}

// ---------------------------------------------------------------------------------------------------------------
// CMonthCalCtrl

IMPLEMENT_DYNAMIC(CMonthCalCtrl, CWnd)

CMonthCalCtrl::CMonthCalCtrl()
{
}

CMonthCalCtrl::~CMonthCalCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CMonthCalCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateCommonControl(this, MONTHCAL_CLASS, dwStyle, rect, pParentWnd, nID);
}

BOOL CMonthCalCtrl::Create(DWORD dwStyle, const POINT& pt, CWnd* pParentWnd, UINT nID)
{
    // Starts as an empty rectangle at pt, because the size needed depends on the control's font
    // and is known only once the window exists. SizeMinReq then enlarges it in place.
    RECT rect = {pt.x, pt.y, pt.x, pt.y};
    if (!Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    return SizeMinReq();
}

BOOL CMonthCalCtrl::SizeMinReq(BOOL bRepaint)
{
    CRect rect;
    if (!GetMinReqRect(&rect))
        return FALSE;
    // SWP_NOMOVE makes the two zeros passed as position irrelevant, so only width and height
    // change.
    UINT nFlags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (!bRepaint)
        nFlags |= SWP_NOREDRAW;
    return ::SetWindowPos(m_hWnd, NULL, 0, 0, rect.Width(), rect.Height(), nFlags);
}

// pDateTime must not be NULL. The message fails for a calendar with MCS_MULTISELECT, which has a
// range instead of one current day; the structure's time fields are then left alone.
BOOL CMonthCalCtrl::GetCurSel(LPSYSTEMTIME pDateTime) const
{
    if (!::SendMessage(m_hWnd, MCM_GETCURSEL, 0, (LPARAM)pDateTime))
        return FALSE;
    // The calendar works in days; whatever time it carries is meaningless.
    pDateTime->wHour = pDateTime->wMinute = pDateTime->wSecond = pDateTime->wMilliseconds = 0;
    return TRUE;
}

BOOL CMonthCalCtrl::GetCurSel(COleDateTime& refDateTime) const
{
    SYSTEMTIME st = {};
    // Goes through the SYSTEMTIME overload to get its cleared time part. On failure refDateTime
    // keeps its value.
    if (!GetCurSel(&st))
        return FALSE;
    refDateTime = COleDateTime(st);
    return TRUE;
}

BOOL CMonthCalCtrl::GetCurSel(CTime& refDateTime) const
{
    SYSTEMTIME st = {};
    if (!GetCurSel(&st))
        return FALSE;
    refDateTime = CTime(st);
    return TRUE;
}

BOOL CMonthCalCtrl::SetCurSel(const COleDateTime& refDateTime)
{
    SYSTEMTIME st = {};
    // A calendar has no "no date" state, so null status is refused here, unlike in
    // CDateTimeCtrl::SetTime.
    if (refDateTime.GetStatus() != COleDateTime::valid || !refDateTime.GetAsSystemTime(st))
        return FALSE;
    return SetCurSel(&st);
}

BOOL CMonthCalCtrl::SetCurSel(const CTime& refDateTime)
{
    SYSTEMTIME st = {};
    if (!refDateTime.GetAsSystemTime(st))
        return FALSE;
    return SetCurSel(&st);
}

BOOL CMonthCalCtrl::GetToday(COleDateTime& refDateTime) const
{
    SYSTEMTIME st = {};
    if (!GetToday(&st))
        return FALSE;
    refDateTime = COleDateTime(st);
    return TRUE;
}

void CMonthCalCtrl::SetToday(const COleDateTime& refDateTime)
{
    SYSTEMTIME st = {};
    if (refDateTime.GetStatus() == COleDateTime::valid && refDateTime.GetAsSystemTime(st))
        SetToday(&st);
    else
        SetToday((LPSYSTEMTIME)NULL);   // back to the system's today
}

// NULL or a time that can't be converted returns the calendar to the system's date. The cast on
// NULL selects the SYSTEMTIME overload; a bare NULL would fit this pointer overload just as well.
void CMonthCalCtrl::SetToday(const CTime* pDateTime)
{
    SYSTEMTIME st = {};
    if (pDateTime != NULL && pDateTime->GetAsSystemTime(st))
        SetToday(&st);
    else
        SetToday((LPSYSTEMTIME)NULL);
}

// The month calendar uses the same GDTR_* flags and two-entry array as the date picker, so the
// conversion helpers serve both.
BOOL CMonthCalCtrl::SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange)
{
    SYSTEMTIME st[2];
    DWORD dwFlags = RangeFromOleDates(pMinRange, pMaxRange, st);
    return (BOOL)::SendMessage(m_hWnd, MCM_SETRANGE, dwFlags, (LPARAM)st);
}

DWORD CMonthCalCtrl::GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const
{
    SYSTEMTIME st[2] = {};
    DWORD dwFlags = (DWORD)::SendMessage(m_hWnd, MCM_GETRANGE, 0, (LPARAM)st);
    OleDatesFromRange(dwFlags, st, pMinRange, pMaxRange);
    return dwFlags;
}

// The structures are passed on as given, and only the pointers are tested. const applies to the
// pointer here, not to the SYSTEMTIME behind it, but neither is written to.
BOOL CMonthCalCtrl::SetRange(const LPSYSTEMTIME pMinRange, const LPSYSTEMTIME pMaxRange)
{
    SYSTEMTIME st[2] = {};
    DWORD dwFlags = 0;
    if (pMinRange != NULL)
    {
        st[0] = *pMinRange;
        dwFlags |= GDTR_MIN;
    }
    if (pMaxRange != NULL)
    {
        st[1] = *pMaxRange;
        dwFlags |= GDTR_MAX;
    }
    return (BOOL)::SendMessage(m_hWnd, MCM_SETRANGE, dwFlags, (LPARAM)st);
}

// Entries are copied whether or not their limit is set, so consult the GDTR_* flags in the result
// before using either one.
DWORD CMonthCalCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const
{
    SYSTEMTIME st[2] = {};
    DWORD dwFlags = (DWORD)::SendMessage(m_hWnd, MCM_GETRANGE, 0, (LPARAM)st);
    if (pMinRange != NULL)
        *pMinRange = st[0];
    if (pMaxRange != NULL)
        *pMaxRange = st[1];
    return dwFlags;
}

// Days run from 0 for Monday to 6 for Sunday. The answer describes the setting before the call:
// the low word is the old day, the high word tells whether it differed from the locale's. FALSE is
// therefore not a sign of failure.
BOOL CMonthCalCtrl::SetFirstDayOfWeek(int iDay, int* lpnOld)
{
    DWORD dw = (DWORD)::SendMessage(m_hWnd, MCM_SETFIRSTDAYOFWEEK, 0, iDay);
    if (lpnOld != NULL)
        *lpnOld = (int)LOWORD(dw);
    return (BOOL)HIWORD(dw);
}

int CMonthCalCtrl::GetFirstDayOfWeek(BOOL* pbLocal) const
{
    DWORD dw = (DWORD)::SendMessage(m_hWnd, MCM_GETFIRSTDAYOFWEEK, 0, 0);
    // The high word is nonzero when the first day has been set to something other than the
    // locale's.
    if (pbLocal != NULL)
        *pbLocal = (BOOL)HIWORD(dw);
    return (int)LOWORD(dw);
}

// Works only for calendars with MCS_MULTISELECT. On failure both dates keep their values.
BOOL CMonthCalCtrl::GetSelRange(COleDateTime& refMinRange, COleDateTime& refMaxRange) const
{
    SYSTEMTIME st[2] = {};
    if (!::SendMessage(m_hWnd, MCM_GETSELRANGE, 0, (LPARAM)st))
        return FALSE;
    refMinRange = COleDateTime(st[0]);
    refMaxRange = COleDateTime(st[1]);
    return TRUE;
}

BOOL CMonthCalCtrl::SetSelRange(const COleDateTime& refMinRange, const COleDateTime& refMaxRange)
{
    SYSTEMTIME st[2] = {};
    // Both ends are converted before anything is sent, so a failure leaves the current selection
    // as it was.
    if (!refMinRange.GetAsSystemTime(st[0]) || !refMaxRange.GetAsSystemTime(st[1]))
        return FALSE;
    return (BOOL)::SendMessage(m_hWnd, MCM_SETSELRANGE, 0, (LPARAM)st);
}
