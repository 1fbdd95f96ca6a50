// CToolTipCtrl: the common-controls tooltip window and its tool records.
#include <framework/Controls.h>
#include <framework/ModuleState.h>

// Wraps the tooltip window and translates the caller's pair of window and tool id into the
// TOOLINFO records the control works with. FillInToolInfo does that translation for adding,
// changing, querying and removing tools, so a tool is found again only with the same pair it was
// added with. Id 0 stands for the whole window, any other id for a tool inside it. Texts come
// either as a pointer or as a string resource id, which the control loads itself. The window must
// be created before tools are added.
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

CToolTipCtrl::CToolTipCtrl()
{
}

CToolTipCtrl::~CToolTipCtrl()
{
    if (m_hWnd != NULL)
        DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    return CreateEx(pParentWnd, dwStyle, 0);
}

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx)
{
    AfxInitCommonControls();
    BOOL bResult = CWnd::CreateEx(dwStyleEx, TOOLTIPS_CLASS, NULL, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), NULL, NULL);
    if (bResult)
        SetOwner(pParentWnd);
    return bResult;
}

// The control identifies a tool by hwnd and uId together, so this mapping has to be identical for
// every message about the same tool. Clearing the record leaves rectangle, text and instance for
// the caller to fill in.
void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    memset(&ti, 0, sizeof(TOOLINFO));
    ti.cbSize = sizeof(TOOLINFO);
    HWND hWnd = pWnd->GetSafeHwnd();
    if (nIDTool == 0)
    {
        // The window itself is the tool; the record belongs to its parent.
        ti.hwnd = ::GetParent(hWnd);
        ti.uFlags = TTF_IDISHWND;
        ti.uId = (UINT_PTR)hWnd;
    }
    else
    {
        ti.hwnd = hWnd;
        ti.uFlags = 0;
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    ASSERT(pWnd != NULL && nIDText != 0);
    // A rectangle tool must have an id: id 0 means the whole window.
    ASSERT(lpRectTool == NULL || nIDTool != 0);
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool != NULL)
        ti.rect = *lpRectTool;
    // String resources are stored in blocks of 16, numbered from 1, and the lookup needs the
    // block: id 100 gives 100 >> 4 = 6, plus 1 is block 7. The module found must be the one
    // holding the text, since the control loads it from there.
    ti.hinst = AfxFindResourceHandle(MAKEINTRESOURCE((nIDText >> 4) + 1), RT_STRING);
    ti.lpszText = (LPTSTR)MAKEINTRESOURCE(nIDText);
    return (BOOL)::SendMessage(m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    ASSERT(pWnd != NULL);
    ASSERT(lpRectTool == NULL || nIDTool != 0);
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    if (lpRectTool != NULL)
        ti.rect = *lpRectTool;
    // No instance is set, so the control takes this as a text pointer. LPSTR_TEXTCALLBACK may be
    // passed instead, to have the text requested when it is needed.
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    return (BOOL)::SendMessage(m_hWnd, TTM_ADDTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ::SendMessage(m_hWnd, TTM_DELTOOL, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.lpszText = const_cast<LPTSTR>(lpszText);
    ::SendMessage(m_hWnd, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool)
{
    ASSERT(nIDText != 0);
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.hinst = AfxFindResourceHandle(MAKEINTRESOURCE((nIDText >> 4) + 1), RT_STRING);
    ti.lpszText = (LPTSTR)MAKEINTRESOURCE(nIDText);
    ::SendMessage(m_hWnd, TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}

// Only for tools added with a rectangle, hence the nonzero id; a whole-window tool follows its
// window's size.
void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    ASSERT(lpRect != NULL && nIDTool != 0);
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    ti.rect = *lpRect;
    ::SendMessage(m_hWnd, TTM_NEWTOOLRECT, 0, (LPARAM)&ti);
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    TOOLINFO ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // Starts out empty, so str becomes empty if the control copies nothing.
    TCHAR szText[1024] = {};
    ti.lpszText = szText;
    ::SendMessage(m_hWnd, TTM_GETTEXT, _countof(szText), (LPARAM)&ti);
    str = szText;
}

BOOL CToolTipCtrl::GetToolInfo(CToolInfo& ToolInfo, CWnd* pWnd, UINT_PTR nIDTool) const
{
    FillInToolInfo(ToolInfo, pWnd, nIDTool);
    // FillInToolInfo clears only the TOOLINFO part, so the text buffer behind it still needs its
    // own terminator.
    ToolInfo.szText[0] = 0;
    // The pointer refers to the buffer inside this very object; a plain copy of the structure
    // would still point at the original's text.
    ToolInfo.lpszText = ToolInfo.szText;
    return (BOOL)::SendMessage(m_hWnd, TTM_GETTOOLINFO, 0, (LPARAM)(TOOLINFO*)&ToolInfo);
}

// pt is in client coordinates of pWnd. lpToolInfo is optional and written only on a hit.
BOOL CToolTipCtrl::HitTest(CWnd* pWnd, CPoint pt, LPTOOLINFO lpToolInfo) const
{
    ASSERT(pWnd != NULL);
    TTHITTESTINFO hti = {};
    // The nested record needs its own size, which the control uses to tell the structure's
    // version.
    hti.ti.cbSize = sizeof(TOOLINFO);
    hti.hwnd = pWnd->GetSafeHwnd();
    hti.pt.x = pt.x;
    hti.pt.y = pt.y;
    if (!::SendMessage(m_hWnd, TTM_HITTEST, 0, (LPARAM)&hti))
        return FALSE;
    if (lpToolInfo != NULL)
        memcpy(lpToolInfo, &hti.ti, sizeof(TOOLINFO));
    return TRUE;
}
