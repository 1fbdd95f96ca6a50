// The classic controls: static, button, edit, scroll bar, combo box and list box.
#include <framework/Controls.h>

// Wraps the classic Windows controls as window objects: a Create method asks for the common
// control classes to be registered, then makes the window through CWnd. The query and set methods
// send the control's own messages to m_hWnd and turn packed or raw results into plain values.
// Drawing and item messages that Windows sends to the parent come back through OnChildNotify,
// which unpacks them and calls virtual handlers whose defaults do nothing or give a neutral
// answer. The destructors destroy a window that still exists, so a control does not outlive its
// object.
BOOL AFXAPI AfxInitCommonControls()
{
    // Once per process; later calls only answer the first result.
    static const BOOL s_bInitialized = [] {
        INITCOMMONCONTROLSEX icc;
        icc.dwSize = sizeof(icc);
        icc.dwICC = ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_USEREX_CLASSES | ICC_COOL_CLASSES |
                    ICC_STANDARD_CLASSES | ICC_LINK_CLASS;
        if (::InitCommonControlsEx(&icc))
            return TRUE;
        // Older libraries refuse unknown class bits: ask for the ones every version has.
        icc.dwICC = ICC_WIN95_CLASSES | ICC_DATE_CLASSES;
        // A FALSE from this second try is remembered as well, so a failed registration is not
        // tried again.
        return ::InitCommonControlsEx(&icc);
    }();
    return s_bInitialized;
}

namespace
{
// Shared by the Create methods below. Registration comes first because a window of an unregistered
// class cannot be created; its result is ignored, so a failure shows up as a failed Create.
BOOL CreateControl(CWnd* pWnd, LPCTSTR lpszClass, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls();
    // The qualified call goes straight to CWnd's Create, past virtual dispatch, so it cannot come
    // back into a derived class's override.
    return pWnd->CWnd::Create(lpszClass, lpszText, dwStyle, rect, pParentWnd, nID);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// CStatic

IMPLEMENT_DYNAMIC(CStatic, CWnd)

CStatic::CStatic()
{
}

// Destroying the window here means that messages sent during destruction still reach this class's
// overrides; once the base destructor runs, virtual calls no longer get to them.
CStatic::~CStatic()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_STATIC, lpszText, dwStyle, rect, pParentWnd, nID);
}

// Draws nothing by default. An SS_OWNERDRAW control needs an override, since the system leaves its
// whole picture to the handler.
void CStatic::DrawItem(LPDRAWITEMSTRUCT)
{
}

// The return value tells whether the message was handled, while the answer for its sender goes
// through pResult, which may be null.
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem((LPDRAWITEMSTRUCT)lParam);
    if (pResult != NULL)
        *pResult = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// CButton

IMPLEMENT_DYNAMIC(CButton, CWnd)

CButton::CButton()
{
}

CButton::~CButton()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_BUTTON, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_DRAWITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    DrawItem((LPDRAWITEMSTRUCT)lParam);
    if (pResult != NULL)
        *pResult = TRUE;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// CEdit

IMPLEMENT_DYNAMIC(CEdit, CWnd)

CEdit::CEdit()
{
}

CEdit::~CEdit()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_EDIT, NULL, dwStyle, rect, pParentWnd, nID);
}

// Uses the two pointers because the message's return value packs both ends into 16 bits each and
// cannot hold positions above 65535.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    DWORD dwStart = 0, dwEnd = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, (WPARAM)&dwStart, (LPARAM)&dwEnd);
    nStartChar = (int)dwStart;
    nEndChar = (int)dwEnd;
}

// The low word is the start and the high word the end, so 0x00050002 selects from 2 up to 5. Both
// are taken as unsigned 16-bit values; larger positions need the overload with two ints.
void CEdit::SetSel(DWORD dwSelection, BOOL bNoScroll)
{
    ::SendMessage(m_hWnd, EM_SETSEL, LOWORD(dwSelection), HIWORD(dwSelection));
    if (!bNoScroll)
        ::SendMessage(m_hWnd, EM_SCROLLCARET, 0, 0);
}

// Start 0 with end -1 selects the whole text, and start -1 removes the selection. The caret needs
// its own message because EM_SETSEL does not scroll it into view.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL bNoScroll)
{
    ::SendMessage(m_hWnd, EM_SETSEL, nStartChar, nEndChar);
    if (!bNoScroll)
        ::SendMessage(m_hWnd, EM_SCROLLCARET, 0, 0);
}

// EM_GETLINE reads the buffer size from the buffer's first word, so the size is written there
// before the call, capped at 65535 because a WORD holds no more.
int CEdit::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    ASSERT(lpszBuffer != NULL && nMaxLength > 0);
    if (lpszBuffer == NULL || nMaxLength <= 0)
        return 0;
    if (nMaxLength == 1)
    {
        // No room for the size word and a character: an empty line.
        lpszBuffer[0] = 0;
        return 0;
    }
    *(LPWORD)lpszBuffer = (WORD)(nMaxLength > 0xFFFF ? 0xFFFF : nMaxLength);
    int nCopied = (int)::SendMessage(m_hWnd, EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
    // EM_GETLINE adds no terminator. With room for 10, a line of 4 gets its zero at index 4; a
    // line that fills all 10 gets none, so callers must go by the returned count. For a line that
    // does not exist the count is 0, and the zero replaces the size word's start.
    if (nCopied < nMaxLength)
        lpszBuffer[nCopied] = 0;
    return nCopied;
}

CPoint CEdit::PosFromChar(UINT nChar) const
{
    LRESULT r = ::SendMessage(m_hWnd, EM_POSFROMCHAR, nChar, 0);
    // The casts to short keep the sign: a character scrolled out to the left or above has negative
    // coordinates, and 0xFFF0 must come out as -16, not 65520.
    return CPoint((short)LOWORD(r), (short)HIWORD(r));
}

// ---------------------------------------------------------------------------------------------------------------
// CScrollBar

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

CScrollBar::CScrollBar()
{
}

CScrollBar::~CScrollBar()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_SCROLLBAR, NULL, dwStyle, rect, pParentWnd, nID);
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    ASSERT(lpScrollInfo != NULL);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo, bRedraw);
    // The system call returns the thumb position, where 0 is an ordinary value, so it is not
    // passed on as a success flag.
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask)
{
    ASSERT(lpScrollInfo != NULL);
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    // Overwrites the caller's mask, so only the fields named by nMask are filled in.
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, SB_CTL, lpScrollInfo);
}

// Gives the highest position the thumb can reach. With a range of 0 to 99 and a page of 10 that is
// 99 - 9 = 90. A page of 0 takes nothing off, and a page larger than the range gives the minimum.
int CScrollBar::GetScrollLimit()
{
    int nMin = 0, nMax = 0;
    GetScrollRange(&nMin, &nMax);
    SCROLLINFO info = {};
    if (GetScrollInfo(&info, SIF_PAGE))
        nMax -= (info.nPage > 0 ? (int)info.nPage - 1 : 0);
    return nMax > nMin ? nMax : nMin;
}

BOOL CScrollBar::GetScrollBarInfo(PSCROLLBARINFO pScrollInfo) const
{
    ASSERT(pScrollInfo != NULL);
    pScrollInfo->cbSize = sizeof(SCROLLBARINFO);
    // OBJID_CLIENT says that the window itself is the scroll bar, not a bar at a window's edge.
    return ::GetScrollBarInfo(m_hWnd, OBJID_CLIENT, pScrollInfo);
}

// ---------------------------------------------------------------------------------------------------------------
// CComboBox

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

CComboBox::CComboBox()
{
}

CComboBox::~CComboBox()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_COMBOBOX, NULL, dwStyle, rect, pParentWnd, nID);
}

// The string is emptied first, so a bad index or an item without text leaves it empty and not with
// its old content.
void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    rString.Empty();
    int nLen = GetLBTextLen(nIndex);
    if (nLen == CB_ERR || nLen <= 0)
        return;
    int nCopied = (int)::SendMessage(m_hWnd, CB_GETLBTEXT, nIndex, (LPARAM)rString.GetBufferSetLength(nLen));
    // The reported length can be larger than the text, so the string is cut to the count really
    // copied; an error (-1) counts as 0.
    rString.ReleaseBuffer(nCopied > 0 ? nCopied : 0);
}

BOOL CComboBox::GetComboBoxInfo(PCOMBOBOXINFO pcbi) const
{
    ASSERT(pcbi != NULL);
    pcbi->cbSize = sizeof(COMBOBOXINFO);
    return ::GetComboBoxInfo(m_hWnd, pcbi);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}

// 0 means "equal", so a sorted owner-draw combo box without strings needs an override to get a
// real order.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT)
{
}

// Compare is the one case whose answer is a number from the handler; the other three simply answer
// TRUE.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    switch (message)
    {
    case WM_DRAWITEM:
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_MEASUREITEM:
        MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_COMPAREITEM:
        lResult = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
        break;
    case WM_DELETEITEM:
        DeleteItem((LPDELETEITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// CListBox

IMPLEMENT_DYNAMIC(CListBox, CWnd)

CListBox::CListBox()
{
}

CListBox::~CListBox()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CreateControl(this, WC_LISTBOX, NULL, dwStyle, rect, pParentWnd, nID);
}

// The low word is the item's index, so it cannot exceed 65535. The high word is nonzero when the
// point lies outside the client area; the index is then that of the nearest item.
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    DWORD dw = (DWORD)::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(dw) != 0;
    return LOWORD(dw);
}

int CListBox::SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem)
{
    if (bSelect)
        return (int)::SendMessage(m_hWnd, LB_SELITEMRANGEEX, nFirstItem, nLastItem);
    // LB_SELITEMRANGEEX deselects when last < first.
    return (int)::SendMessage(m_hWnd, LB_SELITEMRANGEEX, nLastItem, nFirstItem);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    rString.Empty();
    int nLen = GetTextLen(nIndex);
    if (nLen == LB_ERR || nLen <= 0)
        return;
    int nCopied = (int)::SendMessage(m_hWnd, LB_GETTEXT, nIndex, (LPARAM)rString.GetBufferSetLength(nLen));
    rString.ReleaseBuffer(nCopied > 0 ? nCopied : 0);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT)
{
}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT)
{
}

int CListBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void CListBox::DeleteItem(LPDELETEITEMSTRUCT)
{
}

// -1 lets the list box do its usual action for the key. An override returns -2 when it has done
// everything itself, or an index to have the usual action done on that item.
int CListBox::VKeyToItem(UINT, UINT)
{
    return -1;
}

int CListBox::CharToItem(UINT, UINT)
{
    return -1;
}

// The owner-draw and keyboard messages the parent gets about this list box come back to it (reflected)
// and go to its own virtual handlers, so a derived list box draws, measures, sorts and searches its items
// itself; other notifications go the usual way.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    switch (message)
    {
    case WM_DRAWITEM:
        DrawItem((LPDRAWITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_MEASUREITEM:
        MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_COMPAREITEM:
        lResult = CompareItem((LPCOMPAREITEMSTRUCT)lParam);
        break;
    case WM_DELETEITEM:
        DeleteItem((LPDELETEITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case WM_VKEYTOITEM:
        // The low word is the key and the high word the caret's position.
        lResult = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_CHARTOITEM:
        lResult = CharToItem(LOWORD(wParam), HIWORD(wParam));
        break;
    default:
        return CWnd::OnChildNotify(message, wParam, lParam, pResult);
    }
    if (pResult != NULL)
        *pResult = lResult;
    return TRUE;
}
