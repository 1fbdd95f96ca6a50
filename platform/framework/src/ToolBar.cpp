// CToolBar and CToolBarCtrl: a control bar over the common toolbar control.
#include <framework/ToolBar.h>
#include <framework/Controls.h>
#include <framework/Frame.h>
#include <framework/ModuleState.h>

#include <algorithm>
#include <vector>

// Wraps the common toolbar control twice: as a plain child window, and as a control bar that takes
// part in the frame's layout and command updates. The control itself keeps the buttons, so many
// methods just translate between its messages and a button index; the bar keeps the sizes, the
// borders and the bitmap it owns. Loading a toolbar resource sets the buttons, then the sizes,
// then the bitmap, because the image count is worked out from the image size. Command updates run
// the buttons through a CToolCmdUI, which writes their state back to the control.
IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

BOOL CToolBarCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    AfxInitCommonControls();
    if (!CWnd::Create(TOOLBARCLASSNAME, NULL, dwStyle, rect, pParentWnd, nID))
        return FALSE;
    ::SendMessage(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------

namespace
{
// Width in pixels: for a separator the control reads iBitmap as its width, not as an image index.
const int CX_SEPARATOR = 8;


// A button's enabled and checked state, updated through the frame's handlers.
class CToolCmdUI : public CCmdUI
{
public:
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        CToolBar* pToolBar = static_cast<CToolBar*>(m_pOther);
        UINT nState = (UINT)::SendMessage(pToolBar->m_hWnd, TB_GETSTATE, m_nID, 0);
        UINT nNewState = bOn ? (nState | TBSTATE_ENABLED) : (nState & ~TBSTATE_ENABLED);
        // A button disabled while held down must not stay drawn as pressed.
        if (!bOn)
            nNewState &= ~TBSTATE_PRESSED;
        if (nNewState != nState)
            ::SendMessage(pToolBar->m_hWnd, TB_SETSTATE, m_nID, MAKELPARAM(nNewState, 0));
    }
    void SetCheck(int nCheck) override
    {
        CToolBar* pToolBar = static_cast<CToolBar*>(m_pOther);
        UINT nStyle = pToolBar->GetButtonStyle((int)m_nIndex);
        // The style is in the low word and the state in the high one. An enabled plain button is
        // 0x00040000, and nCheck 1 turns it into 0x00050002. The enabled bit survives because only
        // the two check bits are cleared; values other than 1 and 2 leave both clear.
        UINT nNewStyle = (nStyle & ~((TBSTATE_CHECKED | TBSTATE_INDETERMINATE) << 16)) | TBSTYLE_CHECK;
        if (nCheck == 1)
            nNewStyle |= TBSTATE_CHECKED << 16;
        else if (nCheck == 2)
            nNewStyle |= TBSTATE_INDETERMINATE << 16;
        if (nNewStyle != nStyle)
            pToolBar->SetButtonStyle((int)m_nIndex, nNewStyle);
    }
    void SetText(LPCTSTR) override {}   // buttons keep their text
};
} // namespace

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CToolBar::CToolBar() : m_hbmImageWell(NULL), m_sizeButton(23, 22), m_sizeImage(16, 15), m_bBitmapAdded(FALSE)
{
    // The button edges are borders enough.
    m_cxLeftBorder = 0;
    m_cxRightBorder = 0;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 2;
}

CToolBar::~CToolBar()
{
    // The window goes first, so the bitmap is deleted only when the control no longer uses it.
    DestroyWindow();
    if (m_hbmImageWell != NULL)
        ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder),
                    nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    SetBorders(rcBorders);
    // The CBRS_ bits describe the bar and are kept in m_dwStyle. They are stripped before the
    // control styles are added, because both use the same style word; dwCtrlStyle is added
    // afterwards and so passes through whole.
    m_dwStyle = dwStyle & CBRS_ALL;
    dwStyle &= ~CBRS_ALL;
    // The CCS_ styles stop the control from placing and sizing itself, which is left to the bar's
    // layout.
    dwStyle |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE | dwCtrlStyle | WS_CHILD;
    AfxInitCommonControls();
    if (!CWnd::Create(TOOLBARCLASSNAME, NULL, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    ::SendMessage(m_hWnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    // Before creation the sizes are only remembered; CreateEx sends them once the window exists.
    if (m_hWnd == NULL)
        return;
    ::SendMessage(m_hWnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(sizeImage.cx, sizeImage.cy));
    ::SendMessage(m_hWnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(sizeButton.cx, sizeButton.cy));
    Invalidate();
}

void CToolBar::SetHeight(int cyHeight)
{
    // The buttons keep their height and the borders take up the rest: with 22-pixel buttons a
    // height of 27 gives 2 above and 3 below. A height under the button's gives no borders.
    int nBorders = std::max(0, cyHeight - (int)m_sizeButton.cy);
    m_cyTopBorder = nBorders / 2;
    m_cyBottomBorder = nBorders - m_cyTopBorder;
    Invalidate();
}

// Reads a TOOLBAR resource: the button image size and the command ids (0 for a separator). Two layouts
// are accepted, the classic one of WORDs and the one of DWORDs that windres writes; anything that does
// not add up exactly is refused rather than read past its end.
BOOL AFXAPI AfxReadToolBarResource(LPCTSTR lpszResourceName, CSize& sizeImage, CUIntArray& ids)
{
    // Cleared first, so a failed read leaves ids empty rather than holding old commands.
    ids.RemoveAll();
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_TOOLBAR);
    HRSRC hRsrc = ::FindResource(hInst, lpszResourceName, RT_TOOLBAR);
    HGLOBAL hGlobal = hRsrc != NULL ? ::LoadResource(hInst, hRsrc) : NULL;
    const BYTE* pData = hGlobal != NULL ? static_cast<const BYTE*>(::LockResource(hGlobal)) : NULL;
    DWORD cbData = hRsrc != NULL ? ::SizeofResource(hInst, hRsrc) : 0;
    if (pData == NULL || cbData < 8)
        return FALSE;
    const WORD* pWords = reinterpret_cast<const WORD*>(pData);
    // The first WORD tells the layouts apart: it is the version in the classic form, and the low
    // half of the image width in the other.
    if (pWords[0] == 1)
    {
        // version, width, height, count, ids: all WORDs
        WORD nCount = pWords[3];
        // Five ids need (4 + 5) * 2 = 18 bytes. Bytes after the last id are accepted here, unlike
        // in the DWORD form.
        if (cbData < (4 + (DWORD)nCount) * sizeof(WORD))
            return FALSE;
        sizeImage = CSize(pWords[1], pWords[2]);
        for (WORD i = 0; i < nCount; i++)
            ids.Add(pWords[4 + i]);
        return TRUE;
    }
    // width, height, count, ids: all DWORDs, as windres writes them
    if (cbData < 3 * sizeof(DWORD))
        return FALSE;
    const DWORD* pDwords = reinterpret_cast<const DWORD*>(pData);
    DWORD nCount = pDwords[2];
    // The count is limited before it is multiplied, so the size cannot wrap round and match by
    // accident. Five ids must fill exactly (3 + 5) * 4 = 32 bytes.
    if (nCount > 0xFFFF || cbData != (3 + nCount) * sizeof(DWORD) || pDwords[0] == 0 || pDwords[0] > 0xFFFF ||
        pDwords[1] == 0 || pDwords[1] > 0xFFFF)
        return FALSE;
    sizeImage = CSize((int)pDwords[0], (int)pDwords[1]);
    for (DWORD i = 0; i < nCount; i++)
        ids.Add((UINT)pDwords[3 + i]);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(LPCTSTR lpszResourceName)
{
    if (lpszResourceName == NULL || m_hWnd == NULL)
        return FALSE;
    CSize sizeImage;
    CUIntArray ids;
    if (!AfxReadToolBarResource(lpszResourceName, sizeImage, ids))
        return FALSE;
    if (!SetButtons(ids.GetSize() > 0 ? ids.GetData() : NULL, (int)ids.GetSize()))
        return FALSE;
    // The button is 7 pixels larger than its image each way, so 16 x 15 gives 23 x 22, the
    // constructor's defaults. This must precede LoadBitmap, which counts the images by the new
    // width. If the bitmap then fails, the new buttons and sizes stay.
    SetSizes(CSize(sizeImage.cx + 7, sizeImage.cy + 7), sizeImage);
    return LoadBitmap(lpszResourceName);
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, RT_BITMAP);
    HBITMAP hbm = (HBITMAP)::LoadImage(hInst, lpszResourceName, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS);
    if (hbm == NULL)
        return FALSE;
    return SetBitmap(hbm);
}

BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    if (m_hWnd == NULL || hbmImageWell == NULL)
        return FALSE;
    BITMAP bm = {};
    ::GetObject(hbmImageWell, sizeof(bm), &bm);
    // A 160-pixel strip of 16-pixel images holds 10; a partial image at the end is not counted.
    int nImages = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
    BOOL bResult;
    if (!m_bBitmapAdded)
    {
        TBADDBITMAP tbab = {NULL, (UINT_PTR)hbmImageWell};
        bResult = ::SendMessage(m_hWnd, TB_ADDBITMAP, nImages, (LPARAM)&tbab) != -1;
    }
    else
    {
        // The control finds the images to replace by the old handle, so that bitmap has to live
        // until this call has returned.
        TBREPLACEBITMAP tbrb = {NULL, (UINT_PTR)m_hbmImageWell, NULL, (UINT_PTR)hbmImageWell, nImages};
        bResult = (BOOL)::SendMessage(m_hWnd, TB_REPLACEBITMAP, 0, (LPARAM)&tbrb);
    }
    // From here on the bitmap is the bar's, whichever way this goes: a refused one is deleted now,
    // an accepted one by a later SetBitmap or the destructor. The caller must not delete it
    // afterwards.
    if (!bResult)
    {
        ::DeleteObject(hbmImageWell);
        return FALSE;
    }
    if (m_hbmImageWell != NULL)
        ::DeleteObject(m_hbmImageWell);
    m_hbmImageWell = hbmImageWell;
    m_bBitmapAdded = TRUE;
    Invalidate();
    return TRUE;
}

// Replaces the bar's buttons with one per id, ID_SEPARATOR making a separator; buttons take the images of
// the well in order, separators taking none. A NULL array makes nIDCount separators, to be set later.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    if (m_hWnd == NULL || nIDCount < 0)
        return FALSE;
    while (::SendMessage(m_hWnd, TB_BUTTONCOUNT, 0, 0) > 0)
        ::SendMessage(m_hWnd, TB_DELETEBUTTON, 0, 0);

    std::vector<TBBUTTON> buttons(nIDCount);
    int iImage = 0;
    for (int i = 0; i < nIDCount; i++)
    {
        TBBUTTON& button = buttons[i];
        memset(&button, 0, sizeof(button));
        UINT nID = lpIDArray != NULL ? lpIDArray[i] : ID_SEPARATOR;
        if (nID == ID_SEPARATOR)
        {
            button.iBitmap = CX_SEPARATOR;
            button.fsStyle = TBSTYLE_SEP;
        }
        else
        {
            // Only real buttons advance iImage: the ids 101, 0, 102 take image 0, no image and
            // image 1.
            button.iBitmap = iImage++;
            button.idCommand = (int)nID;
            button.fsState = TBSTATE_ENABLED;
            button.fsStyle = TBSTYLE_BUTTON;
        }
        // -1 means no text; 0 would name the first string in the control's list.
        button.iString = -1;
    }
    if (nIDCount > 0 && !::SendMessage(m_hWnd, TB_ADDBUTTONS, nIDCount, (LPARAM)buttons.data()))
        return FALSE;
    m_nCount = nIDCount;
    return TRUE;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    return (int)::SendMessage(m_hWnd, TB_COMMANDTOINDEX, nIDFind, 0);
}

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON button = {};
    // A bad index looks like a separator, which OnUpdateCmdUI and OnToolHitTest pass over. For a
    // good one the style decides, since SetButtonInfo can give a separator a command id.
    if (!::SendMessage(m_hWnd, TB_GETBUTTON, nIndex, (LPARAM)&button))
        return ID_SEPARATOR;
    return (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : (UINT)button.idCommand;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!::SendMessage(m_hWnd, TB_GETITEMRECT, nIndex, (LPARAM)lpRect))
        ::SetRectEmpty(lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON button = {};
    if (!::SendMessage(m_hWnd, TB_GETBUTTON, nIndex, (LPARAM)&button))
        return 0;
    // The state rides in the high word.
    return MAKELONG(button.fsStyle, button.fsState);
}

// Takes the value GetButtonStyle makes and overwrites both halves, so a caller must pass the state
// along with the style: a style alone would clear TBSTATE_ENABLED and disable the button.
void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTONINFO info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_STYLE | TBIF_STATE | TBIF_BYINDEX;
    info.fsStyle = (BYTE)LOWORD(nStyle);
    info.fsState = (BYTE)HIWORD(nStyle);
    ::SendMessage(m_hWnd, TB_SETBUTTONINFO, nIndex, (LPARAM)&info);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    TBBUTTON button = {};
    if (!::SendMessage(m_hWnd, TB_GETBUTTON, nIndex, (LPARAM)&button))
    {
        nID = 0;
        nStyle = 0;
        iImage = 0;
        return;
    }
    nID = (button.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : (UINT)button.idCommand;
    nStyle = MAKELONG(button.fsStyle, button.fsState);
    iImage = button.iBitmap;
}

void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    TBBUTTONINFO info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_COMMAND | TBIF_STYLE | TBIF_STATE | TBIF_IMAGE | TBIF_BYINDEX;
    info.idCommand = (int)nID;
    info.fsStyle = (BYTE)LOWORD(nStyle);
    info.fsState = (BYTE)HIWORD(nStyle);
    info.iImage = iImage;
    ::SendMessage(m_hWnd, TB_SETBUTTONINFO, nIndex, (LPARAM)&info);
    Invalidate();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
    TBBUTTONINFO info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
    info.pszText = const_cast<LPTSTR>(lpszText != NULL ? lpszText : _T(""));
    return (BOOL)::SendMessage(m_hWnd, TB_SETBUTTONINFO, nIndex, (LPARAM)&info);
}

CString CToolBar::GetButtonText(int nIndex) const
{
    TCHAR szText[256] = _T("");
    TBBUTTONINFO info = {};
    info.cbSize = sizeof(info);
    info.dwMask = TBIF_TEXT | TBIF_BYINDEX;
    info.pszText = szText;
    // Longer texts do not fit the buffer's 255 characters; a failed request leaves the empty
    // string.
    info.cchText = _countof(szText);
    ::SendMessage(m_hWnd, TB_GETBUTTONINFO, nIndex, (LPARAM)&info);
    return CString(szText);
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

// The tool bar's size for an orientation: the buttons are wrapped (one per row when vertical) and the
// common control's own rectangles measured, plus the bar's borders. A stretched bar asks for the whole
// length of its side.
CSize CToolBar::CalcLayout(BOOL bHorz, BOOL bStretch)
{
    int nCount = (int)::SendMessage(m_hWnd, TB_BUTTONCOUNT, 0, 0);
    // Vertical bars wrap after every button.
    for (int i = 0; i < nCount; i++)
    {
        TBBUTTONINFO info = {};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_STATE | TBIF_BYINDEX;
        if (::SendMessage(m_hWnd, TB_GETBUTTONINFO, i, (LPARAM)&info) < 0)
            continue;
        BYTE fsNew = bHorz ? (BYTE)(info.fsState & ~TBSTATE_WRAP) : (BYTE)(info.fsState | TBSTATE_WRAP);
        if (fsNew != info.fsState)
        {
            info.fsState = fsNew;
            ::SendMessage(m_hWnd, TB_SETBUTTONINFO, i, (LPARAM)&info);
        }
    }
    // Measured only after the wrap loop, since wrapping moves the buttons. The rectangles are
    // relative to the control's origin, so the largest right and bottom edges give the extent.
    CSize sizeButtons(0, 0);
    for (int i = 0; i < nCount; i++)
    {
        CRect rect;
        if (::SendMessage(m_hWnd, TB_GETITEMRECT, i, (LPARAM)&rect))
        {
            sizeButtons.cx = std::max(sizeButtons.cx, rect.right);
            sizeButtons.cy = std::max(sizeButtons.cy, rect.bottom);
        }
    }
    if (nCount == 0)
        sizeButtons = bHorz ? CSize(0, m_sizeButton.cy) : CSize(m_sizeButton.cx, 0);
    // The borders around the buttons (the inside rectangle of an empty one is negative by their size).
    CRect rectInside(0, 0, 0, 0);
    CalcInsideRect(rectInside, bHorz);
    // Subtracting the negative size adds the borders: with 2 pixels above and below, 22 - (-4) =
    // 26.
    CSize size(sizeButtons.cx - rectInside.Width(), sizeButtons.cy - rectInside.Height());
    if (bStretch)
    {
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // The two flags change places: CalcLayout takes the orientation first.
    return CalcLayout(bHorz, bStretch);
}

CSize CToolBar::CalcDynamicLayout(int, DWORD dwMode)
{
    // LM_VERTDOCK overrides the horizontal flags, and with none of the three set the bar is laid
    // out vertically. The length argument is not used.
    BOOL bHorz = (dwMode & LM_VERTDOCK) == 0 && ((dwMode & (LM_HORZ | LM_HORZDOCK)) != 0);
    return CalcLayout(bHorz, (dwMode & LM_STRETCH) != 0);
}

void CToolBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    CControlBar::OnBarStyleChange(dwOldStyle, dwNewStyle);
    if ((dwOldStyle ^ dwNewStyle) & CBRS_TOOLTIPS)
        EnableToolTips((dwNewStyle & CBRS_TOOLTIPS) != 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Updates and tooltips

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // One object serves all the buttons in turn: m_pOther is how Enable and SetCheck find the bar,
    // m_nID and m_nIndex say which button they act on.
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)::SendMessage(m_hWnd, TB_BUTTONCOUNT, 0, 0);
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++)
    {
        state.m_nID = GetItemID((int)state.m_nIndex);
        if (state.m_nID == ID_SEPARATOR)
            continue;
        // The bar's own reflected handler first, then the frame's.
        if (CWnd::OnCmdMsg(0, MAKELONG(0xFFFF, WM_COMMAND + WM_REFLECT_BASE), &state, NULL))
            continue;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
    // Controls placed on the bar.
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const
{
    int nHit = (int)::SendMessage(m_hWnd, TB_HITTEST, 0, (LPARAM)&point);
    if (nHit >= 0)
    {
        UINT nID = GetItemID(nHit);
        if (nID != ID_SEPARATOR)
        {
            // The fields filled in all lie within the first version of TOOLINFO, so the smaller
            // structure is enough. LPSTR_TEXTCALLBACK makes the tooltip ask for its text when it
            // needs it.
            if (pTI != NULL && pTI->cbSize >= TTTOOLINFO_V1_SIZE)
            {
                pTI->hwnd = m_hWnd;
                pTI->uId = nID;
                GetItemRect(nHit, &pTI->rect);
                pTI->lpszText = LPSTR_TEXTCALLBACK;
            }
            return (INT_PTR)nID;
        }
    }
    return CControlBar::OnToolHitTest(point, pTI);
}

// Handled here so that the message reaches the toolbar control's own window procedure and not a
// handler of CControlBar.
void CToolBar::OnPaint()
{
    Default();   // the control draws its buttons
}

BOOL CToolBar::OnEraseBkgnd(CDC*)
{
    return (BOOL)Default();
}
