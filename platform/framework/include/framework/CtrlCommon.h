// CtrlCommon.h: the common controls (comctl32) as framework windows: list view, spin button, progress
// bar, slider, date-time picker, month calendar and tooltip. Included by Controls.h.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>
#include <framework/Geometry.h>
#include <framework/Wnd.h>
#include <framework/OleDateTime.h>
#include <framework/Time.h>

#include <commctrl.h>

// Only pointers to this class appear below, so the forward declaration is enough here. Code that
// uses the object itself needs the full definition.
class CImageList;

BOOL AFXAPI AfxInitCommonControls();

// ---------------------------------------------------------------------------------------------------------------
class CListCtrl : public CWnd
{
    // Gives the class the run-time type information that RUNTIME_CLASS and IsKindOf work with, and
    // so makes it usable in ASSERT_KINDOF.
    DECLARE_DYNAMIC(CListCtrl)
public:
    // The inline methods pass m_hWnd straight to SendMessage without checking it, so the window
    // must exist before they are called. With a NULL handle the send fails and answers 0, which
    // makes GetItemCount look like an empty list.
    CListCtrl();
    virtual ~CListCtrl();

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Columns
    int InsertColumn(int nCol, const LVCOLUMN* pColumn)
        { return (int)::SendMessage(m_hWnd, LVM_INSERTCOLUMN, nCol, (LPARAM)pColumn); }
    // nWidth -1: no width given (the control's default); nSubItem -1: the column index.
    int InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat = LVCFMT_LEFT, int nWidth = -1,
                     int nSubItem = -1);
    // The columns to the right move down by one index, so delete from the highest index to the
    // lowest when removing several.
    BOOL DeleteColumn(int nCol) { return (BOOL)::SendMessage(m_hWnd, LVM_DELETECOLUMN, nCol, 0); }
    // The mask in pColumn selects what is read and must be set first. To read the heading, pszText
    // and cchTextMax must also describe a buffer.
    BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const
        { return (BOOL)::SendMessage(m_hWnd, LVM_GETCOLUMN, nCol, (LPARAM)pColumn); }
    BOOL SetColumn(int nCol, const LVCOLUMN* pColumn)
        { return (BOOL)::SendMessage(m_hWnd, LVM_SETCOLUMN, nCol, (LPARAM)pColumn); }
    int GetColumnWidth(int nCol) const { return (int)::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, nCol, 0); }
    // The width travels in the low word of lParam, so it has to fit in 16 bits. LVSCW_AUTOSIZE
    // (-1) is therefore sent as 0xFFFF.
    BOOL SetColumnWidth(int nCol, int cx)
        { return (BOOL)::SendMessage(m_hWnd, LVM_SETCOLUMNWIDTH, nCol, MAKELPARAM(cx, 0)); }
    // The header control of a report view.
    CWnd* GetHeaderCtrl() const { return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, LVM_GETHEADER, 0, 0)); }

    // Items
    int GetItemCount() const { return (int)::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0); }
    // In an LVS_OWNERDATA list this sets the number of items. In an ordinary list it only reserves
    // memory, and GetItemCount does not change.
    void SetItemCount(int nItems) { ::SendMessage(m_hWnd, LVM_SETITEMCOUNT, nItems, 0); }
    // Answers the index the item really got, or -1 on failure. In a list with a sort style that
    // index can differ from pItem->iItem, so use the answer when setting the item's other columns.
    int InsertItem(const LVITEM* pItem) { return (int)::SendMessage(m_hWnd, LVM_INSERTITEM, 0, (LPARAM)pItem); }
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    // Later items move down by one, which also invalidates a POSITION from the selection
    // iteration, as it holds an index. Deleting items 2 and 5 in ascending order would remove the
    // old item 6 instead of 5, so go from the end.
    BOOL DeleteItem(int nItem) { return (BOOL)::SendMessage(m_hWnd, LVM_DELETEITEM, nItem, 0); }
    BOOL DeleteAllItems() { return (BOOL)::SendMessage(m_hWnd, LVM_DELETEALLITEMS, 0, 0); }
    // The caller sets mask, iItem and iSubItem, plus a buffer when text is wanted. The control may
    // redirect pszText to its own storage instead of filling the buffer, so read the text through
    // pItem->pszText afterwards.
    BOOL GetItem(LVITEM* pItem) const { return (BOOL)::SendMessage(m_hWnd, LVM_GETITEM, 0, (LPARAM)pItem); }
    BOOL SetItem(const LVITEM* pItem) { return (BOOL)::SendMessage(m_hWnd, LVM_SETITEM, 0, (LPARAM)pItem); }
    BOOL SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState, UINT nStateMask,
                 LPARAM lParam);
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    // This value is what SortItems hands to its callback as lParam1 and lParam2. If it is a
    // pointer, the object must outlive the item or be released when the item is deleted, since the
    // control does not free it.
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    BOOL SetItemState(int nItem, LVITEM* pItem)
        { return (BOOL)::SendMessage(m_hWnd, LVM_SETITEMSTATE, nItem, (LPARAM)pItem); }
    // nItem -1 applies the state to every item.
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    // Only the bits in nMask come back. An item that is focused (1) and selected (2) answers 2 for
    // the mask LVIS_SELECTED.
    UINT GetItemState(int nItem, UINT nMask) const
        { return (UINT)::SendMessage(m_hWnd, LVM_GETITEMSTATE, nItem, nMask); }
    // LVNI_* flags; nItem -1 starts before the first item.
    int GetNextItem(int nItem, int nFlags) const
        { return (int)::SendMessage(m_hWnd, LVM_GETNEXTITEM, nItem, MAKELPARAM(nFlags, 0)); }
    UINT GetSelectedCount() const { return (UINT)::SendMessage(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0); }
    // The mark is the item from which a multiple selection starts, not necessarily a selected
    // item; -1 means there is none.
    int GetSelectionMark() const { return (int)::SendMessage(m_hWnd, LVM_GETSELECTIONMARK, 0, 0); }
    int SetSelectionMark(int iIndex) { return (int)::SendMessage(m_hWnd, LVM_SETSELECTIONMARK, 0, iIndex); }
    // Iterates the selected items: the position is the item index + 1, NULL at the end.
    POSITION GetFirstSelectedItemPosition() const;
    // Answers the item for pos and moves pos on to the next selected one. With items 2 and 5
    // selected, pos starts as 3; the first call answers 2 and leaves 6, the second answers 5 and
    // leaves NULL. The + 1 keeps item 0 distinct from the end marker.
    int GetNextSelectedItem(POSITION& pos) const;
    // The search begins after nStart, so -1 includes item 0, and passing the last match continues
    // from there. Answers -1 when nothing matches.
    int FindItem(LVFINDINFO* pFindInfo, int nStart = -1) const
        { return (int)::SendMessage(m_hWnd, LVM_FINDITEM, nStart, (LPARAM)pFindInfo); }
    // Sorts by the item data through pfnCompare(lParam1, lParam2, dwData).
    BOOL SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
        { return (BOOL)::SendMessage(m_hWnd, LVM_SORTITEMS, dwData, (LPARAM)pfnCompare); }
    // With bPartialOK TRUE an item that is already partly visible is not scrolled further.
    BOOL EnsureVisible(int nItem, BOOL bPartialOK)
        { return (BOOL)::SendMessage(m_hWnd, LVM_ENSUREVISIBLE, nItem, MAKELPARAM(bPartialOK, 0)); }
    // LVM_GETITEMRECT reads the LVIR_* code from the left member of the rectangle it then fills,
    // so the rectangle is both input and output of the message.
    BOOL GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const;
    // LVM_GETSUBITEMRECT takes the column in the top member and the LVIR_* area in the left member
    // of the same rectangle that receives the result.
    BOOL GetSubItemRect(int iItem, int iSubItem, int nArea, CRect& ref) const;
    BOOL GetItemPosition(int nItem, LPPOINT lpPoint) const
        { return (BOOL)::SendMessage(m_hWnd, LVM_GETITEMPOSITION, nItem, (LPARAM)lpPoint); }
    // pt must be set, in client coordinates, before the call. The control fills flags and iItem
    // and answers the item index, or -1 when no item is there.
    int HitTest(LVHITTESTINFO* pHitTestInfo) const
        { return (int)::SendMessage(m_hWnd, LVM_HITTEST, 0, (LPARAM)pHitTestInfo); }
    int HitTest(CPoint pt, UINT* pFlags = NULL) const;
    // Unlike HitTest, this also fills iSubItem, which tells the column that was hit in a report
    // view.
    int SubItemHitTest(LVHITTESTINFO* pInfo) { return (int)::SendMessage(m_hWnd, LVM_SUBITEMHITTEST, 0, (LPARAM)pInfo); }
    int GetTopIndex() const { return (int)::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0); }
    // Counts only fully visible rows. With a top index of 10 and 8 per page, rows 10 to 17 are
    // whole and row 18 may still show in part. In the icon views the answer is the total number of
    // items.
    int GetCountPerPage() const { return (int)::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0); }
    // Only marks the range nFirst to nLast, both included, for repainting; the drawing happens
    // with the next WM_PAINT.
    BOOL RedrawItems(int nFirst, int nLast) { return (BOOL)::SendMessage(m_hWnd, LVM_REDRAWITEMS, nFirst, nLast); }
    BOOL Update(int nItem) { return (BOOL)::SendMessage(m_hWnd, LVM_UPDATE, nItem, 0); }
    // The units depend on the view: in list view cx counts columns, and in report view cy is
    // rounded to whole rows.
    BOOL Scroll(CSize size) { return (BOOL)::SendMessage(m_hWnd, LVM_SCROLL, size.cx, size.cy); }
    // The list needs LVS_EDITLABELS and must have the focus first. The control destroys the edit
    // window when editing ends, so do not keep the pointer.
    CWnd* EditLabel(int nItem) { return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, LVM_EDITLABEL, nItem, 0)); }
    CWnd* GetEditControl() const { return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, LVM_GETEDITCONTROL, 0, 0)); }

    // Looks
    DWORD SetExtendedStyle(DWORD dwNewStyle)
        { return (DWORD)::SendMessage(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, dwNewStyle); }
    // SetExtendedStyle sends a zero mask, which replaces the whole set, so read the styles here
    // before adding one. With LVS_EX_FULLROWSELECT (0x20) set, adding LVS_EX_GRIDLINES (0x1) means
    // sending 0x21; sending 0x1 alone would turn off full-row selection.
    DWORD GetExtendedStyle() const { return (DWORD)::SendMessage(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0); }
    // LVSIL_NORMAL / LVSIL_SMALL / LVSIL_STATE; answers the previous list (a temporary object).
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    // Unless the control has LVS_SHAREIMAGELISTS, it destroys its image lists along with itself.
    // Keep this in mind when deciding who owns a list passed to SetImageList.
    CImageList* GetImageList(int nImageList) const;
    COLORREF GetBkColor() const { return (COLORREF)::SendMessage(m_hWnd, LVM_GETBKCOLOR, 0, 0); }
    BOOL SetBkColor(COLORREF cr) { return (BOOL)::SendMessage(m_hWnd, LVM_SETBKCOLOR, 0, cr); }
    COLORREF GetTextColor() const { return (COLORREF)::SendMessage(m_hWnd, LVM_GETTEXTCOLOR, 0, 0); }
    BOOL SetTextColor(COLORREF cr) { return (BOOL)::SendMessage(m_hWnd, LVM_SETTEXTCOLOR, 0, cr); }
    COLORREF GetTextBkColor() const { return (COLORREF)::SendMessage(m_hWnd, LVM_GETTEXTBKCOLOR, 0, 0); }
    // Separate from SetBkColor, which does not change the colour behind the text. CLR_NONE makes
    // the text background transparent.
    BOOL SetTextBkColor(COLORREF cr) { return (BOOL)::SendMessage(m_hWnd, LVM_SETTEXTBKCOLOR, 0, cr); }
    // With LVS_EX_CHECKBOXES the check mark is a state image, kept in bits 12 to 15 of the item
    // state: image 1 (0x1000) is unchecked and image 2 (0x2000) is checked.
    BOOL GetCheck(int nItem) const;
    // Changing the check mark changes the item state, so the parent receives LVN_ITEMCHANGED just
    // as for a click by the user. A handler that calls this must guard against re-entry.
    BOOL SetCheck(int nItem, BOOL fCheck = TRUE);
};

// ---------------------------------------------------------------------------------------------------------------
class CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl();
    virtual ~CSpinButtonCtrl();

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // nAccel is the number of elements in pAccel, which must be sorted by ascending nSec.
    BOOL SetAccel(int nAccel, UDACCEL* pAccel) { return (BOOL)::SendMessage(m_hWnd, UDM_SETACCEL, nAccel, (LPARAM)pAccel); }
    UINT GetAccel(int nAccel, UDACCEL* pAccel) const
        { return (UINT)::SendMessage(m_hWnd, UDM_GETACCEL, nAccel, (LPARAM)pAccel); }
    // 10 or 16
    int SetBase(int nBase) { return (int)::SendMessage(m_hWnd, UDM_SETBASE, nBase, 0); }
    UINT GetBase() const { return (UINT)::SendMessage(m_hWnd, UDM_GETBASE, 0, 0); }
    CWnd* SetBuddy(CWnd* pWndBuddy)
        { return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, UDM_SETBUDDY, (WPARAM)pWndBuddy->GetSafeHwnd(), 0)); }
    CWnd* GetBuddy() const { return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, UDM_GETBUDDY, 0, 0)); }
    // 16-bit position; the high word of the answer is non-zero when the buddy text is not a number.
    int SetPos(int nPos) { return (short)LOWORD(::SendMessage(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(nPos, 0))); }
    // Answers the message result unsplit: the position is in the low word, and a non-zero high
    // word reports an error. A position of -5 arrives as 0xFFFB, so take (short)LOWORD of the
    // answer when the range has negative values.
    int GetPos() const { return (int)::SendMessage(m_hWnd, UDM_GETPOS, 0, 0); }
    int SetPos32(int nPos) { return (int)::SendMessage(m_hWnd, UDM_SETPOS32, 0, nPos); }
    // lpbError receives non-zero when the position could not be read, for example from non-numeric
    // buddy text. With NULL a failure cannot be told from a real position.
    int GetPos32(LPBOOL lpbError = NULL) const
        { return (int)::SendMessage(m_hWnd, UDM_GETPOS32, 0, (LPARAM)lpbError); }
    // UDM_SETRANGE wants the upper limit in the low word, the reverse of PBM_SETRANGE in
    // CProgressCtrl. SetRange(0, 100) sends 0x00000064. An upper limit below the lower one is
    // allowed and makes the up arrow decrease the position.
    void SetRange(short nLower, short nUpper) { ::SendMessage(m_hWnd, UDM_SETRANGE, 0, MAKELPARAM(nUpper, nLower)); }
    void SetRange32(int nLower, int nUpper) { ::SendMessage(m_hWnd, UDM_SETRANGE32, nLower, nUpper); }
    // Packed as SetRange sends it: upper limit in the low word, lower limit in the high word. Each
    // half must be read as a signed short.
    DWORD GetRange() const { return (DWORD)::SendMessage(m_hWnd, UDM_GETRANGE, 0, 0); }
    void GetRange(int& lower, int& upper) const;
    void GetRange32(int& lower, int& upper) const
        { ::SendMessage(m_hWnd, UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper); }
};

// ---------------------------------------------------------------------------------------------------------------
class CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl();
    virtual ~CProgressCtrl();

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Here the lower limit goes in the low word, so SetRange(0, 100) sends 0x00640000. Swapping
    // the words, as the spin button needs, would reverse the range.
    void SetRange(short nLower, short nUpper) { ::SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
    void SetRange32(int nLower, int nUpper) { ::SendMessage(m_hWnd, PBM_SETRANGE32, nLower, nUpper); }
    void GetRange(int& nLower, int& nUpper) const;
    // Each answers the previous position (or step).
    int SetPos(int nPos) { return (int)::SendMessage(m_hWnd, PBM_SETPOS, nPos, 0); }
    int GetPos() const { return (int)::SendMessage(m_hWnd, PBM_GETPOS, 0, 0); }
    int OffsetPos(int nPos) { return (int)::SendMessage(m_hWnd, PBM_DELTAPOS, nPos, 0); }
    int SetStep(int nStep) { return (int)::SendMessage(m_hWnd, PBM_SETSTEP, nStep, 0); }
    // Advances by the amount from SetStep. A step past the upper limit starts the bar over instead
    // of leaving it full.
    int StepIt() { return (int)::SendMessage(m_hWnd, PBM_STEPIT, 0, 0); }
    // This and SetBkColor have no effect while visual styles are active. CLR_DEFAULT restores the
    // system colour.
    COLORREF SetBarColor(COLORREF clrBar) { return (COLORREF)::SendMessage(m_hWnd, PBM_SETBARCOLOR, 0, clrBar); }
    COLORREF SetBkColor(COLORREF clrNew) { return (COLORREF)::SendMessage(m_hWnd, PBM_SETBKCOLOR, 0, clrNew); }
};

// ---------------------------------------------------------------------------------------------------------------
class CSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl();
    virtual ~CSliderCtrl();

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    int GetLineSize() const { return (int)::SendMessage(m_hWnd, TBM_GETLINESIZE, 0, 0); }
    // The line size is the distance for an arrow key; the page size below is for Page Up, Page
    // Down and clicks in the channel.
    int SetLineSize(int nSize) { return (int)::SendMessage(m_hWnd, TBM_SETLINESIZE, 0, nSize); }
    int GetPageSize() const { return (int)::SendMessage(m_hWnd, TBM_GETPAGESIZE, 0, 0); }
    int SetPageSize(int nSize) { return (int)::SendMessage(m_hWnd, TBM_SETPAGESIZE, 0, nSize); }
    int GetRangeMax() const { return (int)::SendMessage(m_hWnd, TBM_GETRANGEMAX, 0, 0); }
    int GetRangeMin() const { return (int)::SendMessage(m_hWnd, TBM_GETRANGEMIN, 0, 0); }
    void GetRange(int& nMin, int& nMax) const { nMin = GetRangeMin(); nMax = GetRangeMax(); }
    // With bRedraw FALSE the new limit is stored but the slider is not repainted, which suits
    // several changes in a row. Pass TRUE on the last one.
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE) { ::SendMessage(m_hWnd, TBM_SETRANGEMIN, bRedraw, nMin); }
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE) { ::SendMessage(m_hWnd, TBM_SETRANGEMAX, bRedraw, nMax); }
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void GetSelection(int& nMin, int& nMax) const;
    // The control shows a selection range only with the TBS_ENABLESELRANGE style.
    void SetSelection(int nMin, int nMax);
    void ClearSel(BOOL bRedraw = FALSE) { ::SendMessage(m_hWnd, TBM_CLEARSEL, bRedraw, 0); }
    void GetChannelRect(LPRECT lprc) const { ::SendMessage(m_hWnd, TBM_GETCHANNELRECT, 0, (LPARAM)lprc); }
    void GetThumbRect(LPRECT lprc) const { ::SendMessage(m_hWnd, TBM_GETTHUMBRECT, 0, (LPARAM)lprc); }
    int GetPos() const { return (int)::SendMessage(m_hWnd, TBM_GETPOS, 0, 0); }
    // TRUE repaints the thumb at once. A value outside the range is moved to the nearest limit,
    // and the parent gets no scroll message for a position set this way.
    void SetPos(int nPos) { ::SendMessage(m_hWnd, TBM_SETPOS, TRUE, nPos); }
    // Includes the marks at both ends, which GetTicArray leaves out. A count of 12 means 10 array
    // elements.
    UINT GetNumTics() const { return (UINT)::SendMessage(m_hWnd, TBM_GETNUMTICS, 0, 0); }
    // The array belongs to the control and is valid only until the tick marks change. Its size is
    // GetNumTics() - 2.
    DWORD* GetTicArray() const { return (DWORD*)::SendMessage(m_hWnd, TBM_GETPTICS, 0, 0); }
    int GetTic(int nTic) const { return (int)::SendMessage(m_hWnd, TBM_GETTIC, nTic, 0); }
    // Answers a client coordinate in pixels, whereas GetTic answers the logical slider position;
    // both give -1 for an invalid index.
    int GetTicPos(int nTic) const { return (int)::SendMessage(m_hWnd, TBM_GETTICPOS, nTic, 0); }
    BOOL SetTic(int nTic) { return (BOOL)::SendMessage(m_hWnd, TBM_SETTIC, 0, nTic); }
    // Needs the TBS_AUTOTICKS style. In a range of 0 to 100, a frequency of 10 puts a mark at
    // every tenth position.
    void SetTicFreq(int nFreq) { ::SendMessage(m_hWnd, TBM_SETTICFREQ, nFreq, 0); }
    void ClearTics(BOOL bRedraw = FALSE) { ::SendMessage(m_hWnd, TBM_CLEARTICS, bRedraw, 0); }
    // fLocation TRUE means the buddy on the left (or above a vertical slider), FALSE the one on
    // the right or below.
    CWnd* GetBuddy(BOOL fLocation = TRUE) const
        { return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, TBM_GETBUDDY, fLocation, 0)); }
    CWnd* SetBuddy(CWnd* pWndBuddy, BOOL fLocation = TRUE)
        { return CWnd::FromHandle((HWND)::SendMessage(m_hWnd, TBM_SETBUDDY, fLocation, (LPARAM)pWndBuddy->GetSafeHwnd())); }
};

// ---------------------------------------------------------------------------------------------------------------
class CMonthCalCtrl;

// DTM_GETSYSTEMTIME and its set counterpart work on a SYSTEMTIME, so the COleDateTime and CTime
// overloads have to convert. The overloads report results differently, so check the return type
// when changing from one to another.
class CDateTimeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    CDateTimeCtrl();
    virtual ~CDateTimeCtrl();

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // A null value is "no date" (only with DTS_SHOWNONE); an invalid COleDateTime is refused.
    BOOL SetTime(const COleDateTime& timeNew);
    // A bare NULL matches both this and the LPSYSTEMTIME overload and does not compile without a
    // cast. SetTime() without an argument selects the SYSTEMTIME one.
    BOOL SetTime(const CTime* pTimeNew);
    // NULL: no date (DTS_SHOWNONE).
    BOOL SetTime(LPSYSTEMTIME pTimeNew = NULL);
    // TRUE with the value (null status when the control shows no date).
    BOOL GetTime(COleDateTime& timeDest) const;
    // GDT_VALID or GDT_NONE.
    DWORD GetTime(CTime& timeDest) const;
    // GDT_VALID is 0, so a plain truth test reads success as failure; compare with GDT_VALID and
    // use pTimeDest only then. The COleDateTime overload answers TRUE on success instead.
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const
        { return (DWORD)::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, (LPARAM)pTimeDest); }
    // A display format ("HH':'mm" ...); NULL returns to the style's default.
    BOOL SetFormat(LPCTSTR pstrFormat) { return (BOOL)::SendMessage(m_hWnd, DTM_SETFORMAT, 0, (LPARAM)pstrFormat); }

    // Range; a NULL end (or an invalid date) leaves that end open. GetRange answers GDTR_MIN|GDTR_MAX
    // bits for the ends that are set.
    BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);
    DWORD GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const;
    BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
    // Test the answer before reading an end: with GDTR_MAX alone, only the maximum holds a limit.
    DWORD GetRange(CTime* pMinRange, CTime* pMaxRange) const;

    // The drop-down calendar while it is shown (a temporary object), else NULL.
    CMonthCalCtrl* GetMonthCalCtrl() const;
    // MCSC_* colour of the drop-down calendar.
    COLORREF GetMonthCalColor(int iColor) const { return (COLORREF)::SendMessage(m_hWnd, DTM_GETMCCOLOR, iColor, 0); }
    COLORREF SetMonthCalColor(int iColor, COLORREF ref)
        { return (COLORREF)::SendMessage(m_hWnd, DTM_SETMCCOLOR, iColor, ref); }
    void SetMonthCalFont(HFONT hFont, BOOL bRedraw = TRUE) { ::SendMessage(m_hWnd, DTM_SETMCFONT, (WPARAM)hFont, bRedraw); }
    HFONT GetMonthCalFont() const { return (HFONT)::SendMessage(m_hWnd, DTM_GETMCFONT, 0, 0); }
};

// ---------------------------------------------------------------------------------------------------------------
class CMonthCalCtrl : public CWnd
{
    DECLARE_DYNAMIC(CMonthCalCtrl)
public:
    CMonthCalCtrl();
    virtual ~CMonthCalCtrl();

    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // At pt with the smallest size that shows one month.
    virtual BOOL Create(DWORD dwStyle, const POINT& pt, CWnd* pParentWnd, UINT nID);

    // The size arrives in right and bottom, with left and top 0. It does not allow for the width
    // of the "today" line, which can be wider than the month.
    BOOL GetMinReqRect(RECT* pRect) const { return (BOOL)::SendMessage(m_hWnd, MCM_GETMINREQRECT, 0, (LPARAM)pRect); }
    BOOL SizeMinReq(BOOL bRepaint = TRUE);

    // The selected day (time of day 0:00).
    BOOL GetCurSel(COleDateTime& refDateTime) const;
    BOOL GetCurSel(CTime& refDateTime) const;
    // MCM_GETCURSEL fails on a calendar with MCS_MULTISELECT; use GetSelRange there.
    BOOL GetCurSel(LPSYSTEMTIME pDateTime) const;
    BOOL SetCurSel(const COleDateTime& refDateTime);
    BOOL SetCurSel(const CTime& refDateTime);
    // const applies to the pointer, not to the SYSTEMTIME it points to, so a const SYSTEMTIME
    // cannot be passed without a cast.
    BOOL SetCurSel(const LPSYSTEMTIME pDateTime) { return (BOOL)::SendMessage(m_hWnd, MCM_SETCURSEL, 0, (LPARAM)pDateTime); }

    BOOL GetToday(COleDateTime& refDateTime) const;
    BOOL GetToday(LPSYSTEMTIME pDateTime) const { return (BOOL)::SendMessage(m_hWnd, MCM_GETTODAY, 0, (LPARAM)pDateTime); }
    void SetToday(const COleDateTime& refDateTime);
    void SetToday(const CTime* pDateTime);
    // NULL drops a date set earlier, and the control follows the system date again.
    void SetToday(const LPSYSTEMTIME pDateTime) { ::SendMessage(m_hWnd, MCM_SETTODAY, 0, (LPARAM)pDateTime); }

    BOOL SetRange(const COleDateTime* pMinRange, const COleDateTime* pMaxRange);
    DWORD GetRange(COleDateTime* pMinRange, COleDateTime* pMaxRange) const;
    BOOL SetRange(const LPSYSTEMTIME pMinRange, const LPSYSTEMTIME pMaxRange);
    DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;

    // iDay 0 = Monday ... 6 = Sunday. lpnOld receives the previous first day; the answer is TRUE when
    // that previous day was set by the program rather than taken from the locale.
    BOOL SetFirstDayOfWeek(int iDay, int* lpnOld = NULL);
    // pbLocal receives TRUE when the day was set by the program (not the locale's default).
    int GetFirstDayOfWeek(BOOL* pbLocal = NULL) const;

    COLORREF GetColor(int nRegion) const { return (COLORREF)::SendMessage(m_hWnd, MCM_GETCOLOR, nRegion, 0); }
    COLORREF SetColor(int nRegion, COLORREF ref) { return (COLORREF)::SendMessage(m_hWnd, MCM_SETCOLOR, nRegion, ref); }
    int GetMaxSelCount() const { return (int)::SendMessage(m_hWnd, MCM_GETMAXSELCOUNT, 0, 0); }
    // Fails unless the calendar has MCS_MULTISELECT. nMax counts days, so 7 allows a selection of
    // one week.
    BOOL SetMaxSelCount(int nMax) { return (BOOL)::SendMessage(m_hWnd, MCM_SETMAXSELCOUNT, nMax, 0); }
    int GetMonthDelta() const { return (int)::SendMessage(m_hWnd, MCM_GETMONTHDELTA, 0, 0); }
    // Sets how many months one click on an arrow scrolls and answers the previous value; 0 means
    // as many months as are displayed.
    int SetMonthDelta(int iDelta) { return (int)::SendMessage(m_hWnd, MCM_SETMONTHDELTA, iDelta, 0); }
    // cbSize and pt of the structure must be set before the call.
    DWORD HitTest(PMCHITTESTINFO pMCHitTest)
        { return (DWORD)::SendMessage(m_hWnd, MCM_HITTEST, 0, (LPARAM)pMCHitTest); }
    BOOL GetSelRange(COleDateTime& refMinRange, COleDateTime& refMaxRange) const;
    // Needs MCS_MULTISELECT. Both ends count towards the limit of SetMaxSelCount: the 1st to the
    // 7th is seven days.
    BOOL SetSelRange(const COleDateTime& pMinRange, const COleDateTime& pMaxRange);
};

// ---------------------------------------------------------------------------------------------------------------
// A TOOLINFO with room for the text GetToolInfo reads back.
class CToolInfo : public TOOLINFO
{
public:
    // Holds 255 characters and the terminator. When lpszText points here, a copy of the whole
    // object still points into the original's buffer, so reset lpszText in the copy.
    TCHAR szText[256];
};

// The control finds a tool by its window and id together, so later calls must name the same pWnd
// and nIDTool as AddTool did. Create the window first, then add the tools, and feed mouse messages
// through RelayEvent for tools without TTF_SUBCLASS.
class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl();
    virtual ~CToolTipCtrl();

    // A popup tooltip window owned by pParentWnd (TTS_* styles in dwStyle).
    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwStyle = 0, DWORD dwStyleEx = 0);

    // A tool: nIDTool 0 with no rectangle makes the window pWnd itself the tool (TTF_IDISHWND, its
    // parent the owner of the record); otherwise the rectangle lpRectTool of pWnd's client area.
    // lpszText LPSTR_TEXTCALLBACK asks the window for the text (TTN_GETDISPINFO).
    BOOL AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText = LPSTR_TEXTCALLBACK, LPCRECT lpRectTool = NULL, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    // The rectangle is in client coordinates and does not follow the layout, so call this after
    // moving the area. It has no effect on a tool that is a whole window.
    void SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect);
    void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    BOOL GetToolInfo(CToolInfo& ToolInfo, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    // Replaces the whole record of the tool that matches hwnd and uId. Start from GetToolInfo and
    // change single members, or the other settings are lost.
    void SetToolInfo(LPTOOLINFO lpToolInfo) { ::SendMessage(m_hWnd, TTM_SETTOOLINFO, 0, (LPARAM)lpToolInfo); }
    BOOL HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const;
    int GetToolCount() const { return (int)::SendMessage(m_hWnd, TTM_GETTOOLCOUNT, 0, 0); }
    // Fills the window/id part of a record (cbSize = sizeof(TOOLINFO)).
    void FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const;

    // FALSE only stops the tips from appearing; the registered tools stay.
    void Activate(BOOL bActivate) { ::SendMessage(m_hWnd, TTM_ACTIVATE, bActivate, 0); }
    // Pass mouse messages before they are dispatched, typically from PreTranslateMessage. The
    // control times and places the tip from them.
    void RelayEvent(LPMSG lpMsg) { ::SendMessage(m_hWnd, TTM_RELAYEVENT, 0, (LPARAM)lpMsg); }
    void Pop() { ::SendMessage(m_hWnd, TTM_POP, 0, 0); }
    void Popup() { ::SendMessage(m_hWnd, TTM_POPUP, 0, 0); }
    void Update() { ::SendMessage(m_hWnd, TTM_UPDATE, 0, 0); }
    // Setting a width also turns on multi-line tips; with the default of -1 line breaks in the
    // text are not honoured. Answers the previous width.
    int SetMaxTipWidth(int iWidth) { return (int)::SendMessage(m_hWnd, TTM_SETMAXTIPWIDTH, 0, iWidth); }
    int GetMaxTipWidth() const { return (int)::SendMessage(m_hWnd, TTM_GETMAXTIPWIDTH, 0, 0); }
    // All three delays from one value (TTDT_AUTOMATIC).
    void SetDelayTime(UINT nDelay) { ::SendMessage(m_hWnd, TTM_SETDELAYTIME, TTDT_AUTOMATIC, nDelay); }
    // dwDuration chooses the delay (a TTDT_* value) and iTime is its length in milliseconds,
    // limited by the 16-bit word. The one-argument overload derives all three: 500 gives 500 to
    // appear, 5000 to stay and 100 to reappear.
    void SetDelayTime(DWORD dwDuration, int iTime)
        { ::SendMessage(m_hWnd, TTM_SETDELAYTIME, dwDuration, MAKELPARAM(iTime, 0)); }
    int GetDelayTime(DWORD dwDuration) const { return (int)::SendMessage(m_hWnd, TTM_GETDELAYTIME, dwDuration, 0); }
    // This and SetTipTextColor have no effect while visual styles are active.
    void SetTipBkColor(COLORREF clr) { ::SendMessage(m_hWnd, TTM_SETTIPBKCOLOR, clr, 0); }
    COLORREF GetTipBkColor() const { return (COLORREF)::SendMessage(m_hWnd, TTM_GETTIPBKCOLOR, 0, 0); }
    void SetTipTextColor(COLORREF clr) { ::SendMessage(m_hWnd, TTM_SETTIPTEXTCOLOR, clr, 0); }
    COLORREF GetTipTextColor() const { return (COLORREF)::SendMessage(m_hWnd, TTM_GETTIPTEXTCOLOR, 0, 0); }
    // The four members are separate distances between the text and each border, not the corners of
    // a rectangle.
    void SetMargin(LPRECT lprc) { ::SendMessage(m_hWnd, TTM_SETMARGIN, 0, (LPARAM)lprc); }
    void GetMargin(LPRECT lprc) const { ::SendMessage(m_hWnd, TTM_GETMARGIN, 0, (LPARAM)lprc); }
    BOOL SetTitle(UINT uIcon, LPCTSTR lpstrTitle)
        { return (BOOL)::SendMessage(m_hWnd, TTM_SETTITLE, uIcon, (LPARAM)lpstrTitle); }
    // Tracking tooltips (TTF_TRACK tools).
    void TrackActivate(BOOL bActivate, LPTOOLINFO lpToolInfo)
        { ::SendMessage(m_hWnd, TTM_TRACKACTIVATE, bActivate, (LPARAM)lpToolInfo); }
    // Takes screen coordinates, so convert a client point first.
    void TrackPosition(int xPos, int yPos) { ::SendMessage(m_hWnd, TTM_TRACKPOSITION, 0, MAKELPARAM(xPos, yPos)); }
    // NULL only asks whether there is a current tool. Otherwise cbSize must be set before the
    // call.
    BOOL GetCurrentTool(LPTOOLINFO lpToolInfo) const
        { return (BOOL)::SendMessage(m_hWnd, TTM_GETCURRENTTOOL, 0, (LPARAM)lpToolInfo); }
    // TRUE turns a text rectangle into the window rectangle that holds it; FALSE goes from window
    // to text. This lets a tip be placed exactly over existing text.
    BOOL AdjustRect(LPRECT lprc, BOOL bLarger = TRUE)
        { return (BOOL)::SendMessage(m_hWnd, TTM_ADJUSTRECT, bLarger, (LPARAM)lprc); }
};
