/*
 * Paints a push button entirely through an exchangeable theme while the system's button procedure
 * keeps handling clicks, keys and focus. Message handlers record what changed (hot, pushed,
 * requested default) and invalidate; the next paint packs the window state into a DRAWITEMSTRUCT
 * and passes it to the theme together with the button, whose getters supply icon, positions and
 * flags. Setup runs once, from PreSubclassWindow for an attached control or from OnCreate for a
 * window made through this class. The icon object is reference-counted and belongs to the button
 * until OnDestroy or the destructor releases it.
 */
#include "controls/QKButton.h"

#include "common/QKVDrawHelpers.h"
#include "common/QKVImageManager.h"

IMPLEMENT_DYNAMIC(CQKButton, CButton)

BEGIN_MESSAGE_MAP(CQKButton, CButton)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_MESSAGE(BM_SETSTATE, OnSetState)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
    ON_MESSAGE(BM_SETCHECK, OnDefaultAndRedraw)
    ON_MESSAGE(WM_CAPTURECHANGED, OnDefaultAndRedraw)
    ON_MESSAGE(WM_KILLFOCUS, OnDefaultAndRedraw)
    ON_MESSAGE(WM_SETFOCUS, OnDefaultAndRedraw)
    ON_MESSAGE(WM_ENABLE, OnDefaultAndRedraw)
    ON_MESSAGE(WM_UPDATEUISTATE, OnDefaultAndRedraw)
    ON_WM_GETDLGCODE()
    ON_MESSAGE(WM_SETTINGCHANGE, OnSettingsChanged)
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSettingsChanged)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CQKButton::CQKButton(CRuntimeClass* pFactoryClass)
    : CQKThemeManagerStyleHost(pFactoryClass != NULL ? pFactoryClass : RUNTIME_CLASS(CQKButtonThemeFactory)),
      m_nBorderGap(4), m_nImageGap(8), m_bPreSubclassInit(true), m_bUserPosition(FALSE), m_bChecked(FALSE),
      m_dwxStyle(qkvButtonFlat | qkvButtonShowFocus), m_sizeImage(0, 0), m_ptImage(0, 0), m_ptText(0, 0),
      m_pIcon(NULL), m_bHot(FALSE), m_bPushed(FALSE), m_bOwnerDraw(FALSE), m_bDefaultRequested(FALSE)
{
}

CQKButton::~CQKButton()
{
    // Still set only when OnDestroy has not released it, for instance when the button never had a
    // window.
    if (m_pIcon != NULL)
    {
        CleanUpImages();
        m_pIcon->InternalRelease();
        m_pIcon = NULL;
    }
}

CQKButtonTheme* CQKButton::GetTheme()
{
    // Gives NULL both without a style and for a style that is not a button theme, so callers have
    // to check the result.
    return dynamic_cast<CQKButtonTheme*>(CQKThemeManagerStyleHost::GetStyle());
}

BOOL CQKButton::HasTheme()
{
    // True for a style of any class, so this can be TRUE while GetTheme() returns NULL.
    return CQKThemeManagerStyleHost::GetStyle() != NULL;
}

void CQKButton::OnThemeChanged()
{
    if (m_hWnd != NULL)
        Invalidate(TRUE);
}

BOOL CQKButton::IsDefaultButton() const
{
    // The button type is one value in the low style bits, not a set of flags: BS_OWNERDRAW there
    // leaves no room for BS_DEFPUSHBUTTON, so the request is remembered separately.
    if (m_bOwnerDraw)
        return m_bDefaultRequested;
    return (GetButtonStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

void CQKButton::SetChecked(BOOL bChecked)
{
    m_bChecked = bChecked;
    if (m_hWnd != NULL)
        Invalidate(FALSE);
}

CQKVImageManagerIconHandle* CQKButton::GetHotIcon() const
{
    return m_pIcon != NULL ? &m_pIcon->GetHotIcon() : NULL;
}

CSize CQKButton::GetImageSize()
{
    CQKButtonTheme* pTheme = GetTheme();
    // The stored size is kept while icons are hidden; reporting 0 x 0 only lets the layout ignore
    // the icon until it is shown again.
    return pTheme != NULL && pTheme->IsIconShown() ? m_sizeImage : CSize(0, 0);
}

CPoint CQKButton::GetImagePoint()
{
    CQKButtonTheme* pTheme = GetTheme();
    return pTheme != NULL && pTheme->IsIconShown() ? m_ptImage : CPoint(0, 0);
}

CPoint CQKButton::GetTextPoint()
{
    CQKButtonTheme* pTheme = GetTheme();
    return pTheme != NULL && pTheme->IsIconShown() ? m_ptText : CPoint(0, 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Icons

BOOL CQKButton::SetIconImages(CSize size, const CQKVImageManagerIconHandle& hIcon,
                              const CQKVImageManagerIconHandle& hIconHot, BOOL bRedraw)
{
    // Only 0 x 0 asks for the image's own size; 0 x 16 would be used as given.
    if (size.cx == 0 && size.cy == 0)
        size = hIcon.GetExtent();
    // The new icon is filled before the old one is released, because the handles passed in may be
    // references into the current icon, such as the one GetHotIcon() returns.
    CQKVImageManagerIcon* pIcon = new CQKVImageManagerIcon(0, size.cx, size.cy);
    pIcon->SetIcon(hIcon);
    if (!hIconHot.IsEmpty())
        pIcon->SetHotIcon(hIconHot);
    if (m_pIcon != NULL)
        m_pIcon->InternalRelease();
    m_pIcon = pIcon;
    m_sizeImage = size;
    if (bRedraw && m_hWnd != NULL)
        Invalidate(TRUE);
    return TRUE;
}

BOOL CQKButton::SetIcon(CSize size, UINT nID, UINT nHotID, BOOL bRedraw)
{
    // A hot id of 0 becomes NULL, which means "no hot icon"; a normal id of 0 also becomes NULL,
    // but there the overload below refuses it.
    return SetIcon(size, MAKEINTRESOURCE(nID), nHotID != 0 ? MAKEINTRESOURCE(nHotID) : NULL, bRedraw);
}

BOOL CQKButton::SetIcon(CSize size, LPCTSTR lpszID, LPCTSTR lpszHotID, BOOL bRedraw)
{
    // Names go on as names: cutting a string name to a 16-bit id would never find it.
    CQKVImageManagerIconHandle hIcon, hIconHot;
    if (lpszID == NULL || !hIcon.LoadIcon(lpszID, size.cx, size.cy))
        return FALSE;
    // Both images are loaded into locals before the button is touched, so a failing hot icon
    // cannot leave it half changed.
    if (lpszHotID != NULL && !hIconHot.LoadIcon(lpszHotID, size.cx, size.cy))
        return FALSE;
    return SetIconImages(size, hIcon, hIconHot, bRedraw);
}

BOOL CQKButton::SetIcon(CSize size, HICON hIcon, HICON hIconHot, BOOL bRedraw)
{
    if (hIcon == NULL)
        return FALSE;
    CQKVImageManagerIconHandle hHot;
    if (hIconHot != NULL)
        hHot = CQKVImageManagerIconHandle(hIconHot);
    return SetIconImages(size, CQKVImageManagerIconHandle(hIcon), hHot, bRedraw);
}

BOOL CQKButton::SetBitmap(CSize size, UINT nID, BOOL bRedraw)
{
    BOOL bAlpha = FALSE;
    HBITMAP hBitmap = LoadBitmapFromResource(MAKEINTRESOURCE(nID), &bAlpha);
    if (hBitmap == NULL)
        return FALSE;
    BOOL bResult;
    if (bAlpha)
    {
        bResult = SetIconImages(size, CQKVImageManagerIconHandle(hBitmap), CQKVImageManagerIconHandle(), bRedraw);
    }
    else
    {
        // Without alpha the bitmap has no transparency of its own, so it goes through an icon,
        // whose mask supplies it.
        HICON hIcon = CQKVBitmapHandle(hBitmap).CreateIcon();
        bResult = hIcon != NULL &&
                  SetIconImages(size, CQKVImageManagerIconHandle(hIcon), CQKVImageManagerIconHandle(), bRedraw);
        // The temporary icon and the bitmap are destroyed whether or not the call succeeded, which
        // relies on SetIconImages having copied the image.
        if (hIcon != NULL)
            ::DestroyIcon(hIcon);
    }
    ::DeleteObject(hBitmap);
    return bResult;
}

void CQKButton::CleanUpImages()
{
    if (m_pIcon == NULL)
        return;
    // Only the image is emptied: m_pIcon and m_sizeImage stay set, and releasing the object is
    // left to the caller.
    m_pIcon->GetIcon().Clear();
    m_pIcon->Refresh();
}

BOOL CQKButton::SetUserPositions(CPoint ptImage, CPoint ptText, BOOL bRedraw)
{
    m_ptImage = ptImage;
    m_ptText = ptText;
    // Nothing in this class clears this flag again, so automatic layout does not come back by
    // passing zero points.
    m_bUserPosition = TRUE;
    if (bRedraw && m_hWnd != NULL)
        Invalidate(TRUE);
    return TRUE;
}

void CQKButton::ToggleShowIcon()
{
    // The flag lives in the theme, not in the button, so any other button drawing with the same
    // theme object follows it at its next paint.
    if (CQKButtonTheme* pTheme = GetTheme())
        pTheme->ShowIcon(!pTheme->IsIconShown());
    if (m_hWnd != NULL)
        Invalidate(TRUE);
}

// ---------------------------------------------------------------------------------------------------------------
// Style and colours

DWORD CQKButton::SetExtendedStyle(DWORD dwExStyle, BOOL bRedraw)
{
    DWORD dwOld = m_dwxStyle;
    // Replaces all the bits; to add one, combine it with GetExtendedStyle().
    m_dwxStyle = dwExStyle;
    // Office XP is tested first and wins when both bits are set: 0x41 installs it, 0x01 the
    // classic theme, and 0x10 alone keeps the current theme. An installed theme is a new object,
    // so colours set on the previous one do not carry over.
    if (dwExStyle & qkvButtonOfficeXP)
        SetStyle(new CQKButtonThemeOfficeXP(FALSE));
    else if (dwExStyle & qkvButtonFlat)
        SetStyle(new CQKButtonTheme());
    if (bRedraw && m_hWnd != NULL)
        Invalidate(TRUE);
    return dwOld;
}

void CQKButton::SetColors(COLORREF clrFace, COLORREF clrHighlightBorder, COLORREF clrShadowBorder,
                          COLORREF clrText)
{
    if (CQKButtonTheme* pTheme = GetTheme())
        pTheme->SetColors(clrFace, clrHighlightBorder, clrShadowBorder, clrText);
}

void CQKButton::SetFaceColor(COLORREF clrFace)
{
    if (CQKButtonTheme* pTheme = GetTheme())
        pTheme->SetFaceColor(clrFace);
}

COLORREF CQKButton::GetFaceColor()
{
    CQKButtonTheme* pTheme = GetTheme();
    return pTheme != NULL ? pTheme->GetFaceColor() : ::GetSysColor(COLOR_BTNFACE);
}

void CQKButton::SetHighlightBorderColor(COLORREF clr)
{
    if (CQKButtonTheme* pTheme = GetTheme())
        pTheme->SetHighlightBorderColor(clr);
}

void CQKButton::SetShadowBorderColor(COLORREF clr)
{
    if (CQKButtonTheme* pTheme = GetTheme())
        pTheme->SetShadowBorderColor(clr);
}

void CQKButton::SetLabelColor(COLORREF clr)
{
    if (CQKButtonTheme* pTheme = GetTheme())
        pTheme->SetLabelColor(clr);
}

void CQKButton::SetOfficeXPColors(COLORREF clrBorder, COLORREF clrHotFace, COLORREF clrPushedFace)
{
    CQKButtonThemeOfficeXP* pTheme = dynamic_cast<CQKButtonThemeOfficeXP*>(GetTheme());
    // The class alone is not enough: an Office XP theme with another id keeps its colours and the
    // call does nothing.
    if (pTheme == NULL || pTheme->m_nTheme != 1)
        return;
    // One colour goes to both the light and the dark edge, which gives a frame of a single colour.
    pTheme->SetHighlightBorderColor(clrBorder);
    pTheme->SetShadowBorderColor(clrBorder);
    pTheme->SetHotFaceColor(clrHotFace);
    pTheme->SetPushedFaceColor(clrPushedFace);
}

CFont* CQKButton::SetButtonFont(CFont* pFont)
{
    // Read before WM_SETFONT, which replaces it.
    CFont* pOld = GetFont();
    SendMessage(WM_SETFONT, (WPARAM)pFont->GetSafeHandle(), TRUE);
    return pOld;
}

CString CQKButton::GetCaptionText(BOOL bStripMnemonics)
{
    CString str;
    if (m_hWnd != NULL)
        GetWindowText(str);
    if (bStripMnemonics)
        StripMnemonics(str);
    return str;
}

// ---------------------------------------------------------------------------------------------------------------
// Drawing

void CQKButton::Init()
{
    if (CQKThemeManagerStyle* pTheme = CQKThemeManagerStyleHost::GetStyle())
        pTheme->RefreshMetrics();
    if (m_hWnd == NULL)
        return;
    // Sampled here and then relied on by OnSetStyle, IsDefaultButton and OnGetDlgCode, so the
    // owner-draw type must be in place before Init runs.
    m_bOwnerDraw = (GetButtonStyle() & BS_TYPEMASK) == BS_OWNERDRAW;
    Invalidate(FALSE);
}

void CQKButton::OnDraw(CDC* pDC)
{
    // The structure is built here instead of arriving with WM_DRAWITEM, so themes draw owner-drawn
    // and ordinary buttons the same way. Hot and checked have no bit in it; a theme asks the
    // button for them.
    DRAWITEMSTRUCT dis;
    ZeroMemory(&dis, sizeof(dis));
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = GetDlgCtrlID();
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hwndItem = m_hWnd;
    dis.hDC = pDC->GetSafeHdc();
    GetClientRect(&dis.rcItem);
    if (::GetFocus() == m_hWnd)
        dis.itemState |= ODS_FOCUS;
    if (m_bPushed)
        dis.itemState |= ODS_SELECTED;
    // Windows can hide mnemonic underlines and focus rectangles until the keyboard is used; the
    // theme learns of it through these two bits, and WM_UPDATEUISTATE triggers a repaint when it
    // changes.
    LRESULT nUIState = SendMessage(WM_QUERYUISTATE);
    if (nUIState & UISF_HIDEACCEL)
        dis.itemState |= ODS_NOACCEL;
    if (nUIState & UISF_HIDEFOCUS)
        dis.itemState |= ODS_NOFOCUSRECT;
    if (!IsWindowEnabled())
        dis.itemState |= ODS_DISABLED;
    DrawItem(&dis);
}

void CQKButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (CQKButtonTheme* pTheme = GetTheme())
        pTheme->DrawItem(lpDrawItemStruct, this);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages

BOOL CQKButton::PreCreateWindow(CREATESTRUCT& cs)
{
    // Made through this class: initialised on WM_CREATE rather than when subclassed.
    m_bPreSubclassInit = false;
    return CButton::PreCreateWindow(cs);
}

void CQKButton::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // Creating a window through this class also passes here, before WM_CREATE; the flag is false
    // then and OnCreate calls Init instead. An attached dialog control has its WM_CREATE behind
    // it, so this is its only chance.
    if (m_bPreSubclassInit)
        Init();
}

int CQKButton::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CButton::OnCreate(lpCreateStruct) == -1)
        return -1;
    Init();
    return 0;
}

void CQKButton::OnPaint()
{
    CPaintDC dc(this);
    // Declared after the paint DC so that it is destroyed first, while that DC is still open.
    CQKVBufferDC buffer(dc);
    OnDraw(&buffer);
}

BOOL CQKButton::OnEraseBkgnd(CDC*)
{
    // Claims the background is erased, which avoids flicker but leaves the theme to cover the
    // whole client area.
    return TRUE;
}

LRESULT CQKButton::OnPrintClient(WPARAM wParam, LPARAM lParam)
{
    if (lParam & PRF_CLIENT)
    {
        OnDraw(CDC::FromHandle((HDC)wParam));
        return TRUE;
    }
    return Default();
}

void CQKButton::OnMouseMove(UINT, CPoint point)
{
    Default();
    if ((GetButtonStyle() & BS_TYPEMASK) == BS_GROUPBOX)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    BOOL bHot = rcClient.PtInRect(point);
    // Acting only on a change avoids a repaint for every mouse move. With the mouse captured,
    // moves outside the button arrive here too and switch the hot look off.
    if (bHot == m_bHot)
        return;
    m_bHot = bHot;
    Invalidate(FALSE);
    if (bHot)
    {
        // A leave request is used up by one WM_MOUSELEAVE, so it is made anew each time the mouse
        // enters.
        TRACKMOUSEEVENT tme = {sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
    }
}

void CQKButton::OnMouseLeave()
{
    // (-1, -1) lies outside any client rectangle, so the shared code clears the hot flag.
    OnMouseMove(0, CPoint(-1, -1));
}

LRESULT CQKButton::DefaultHidden()
{
    DWORD dwStyle = GetStyle();
    BOOL bVisible = (dwStyle & WS_VISIBLE) != 0;
    // Changing the style bit directly, unlike ShowWindow, neither hides the window on screen nor
    // erases what is there.
    if (bVisible)
        ::SetWindowLongPtr(m_hWnd, GWL_STYLE, dwStyle & ~WS_VISIBLE);
    LRESULT lResult = Default();
    // The style is read afresh instead of restoring dwStyle, so changes the default procedure made
    // to it survive.
    if (bVisible)
        ::SetWindowLongPtr(m_hWnd, GWL_STYLE, GetStyle() | WS_VISIBLE);
    return lResult;
}

LRESULT CQKButton::OnSetState(WPARAM wParam, LPARAM)
{
    // The system's button paints at once on this message, outside WM_PAINT; hiding it keeps its
    // own look from flashing up before the theme's.
    DefaultHidden();
    m_bPushed = wParam != 0;
    Invalidate(FALSE);
    return 0;
}

LRESULT CQKButton::OnSetText(WPARAM, LPARAM)
{
    LRESULT lResult = DefaultHidden();
    Invalidate(FALSE);
    return lResult;
}

LRESULT CQKButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    if (!m_bOwnerDraw)
        return OnDefaultAndRedraw(wParam, lParam);
    // The requested style, kept owner-drawn; what the dialog asked for tells whether it is the default.
    DWORD dwOld = GetStyle();
    // Window styles come from the old value and the type stays owner-drawn: old 0x5001000B with a
    // request of 0x0001 (default push button) gives 0x5001000B again.
    DWORD dwNew = (dwOld & 0xFFFF0000) | ((DWORD)wParam & 0xFFFF & ~BS_TYPEMASK) | BS_OWNERDRAW;
    BOOL bDefault = ((DWORD)wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // The style can stay equal while the default state flips, as in that example, so both are
    // compared.
    BOOL bChanged = dwNew != dwOld || bDefault != m_bDefaultRequested;
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, dwNew);
    m_bDefaultRequested = bDefault;
    if (bChanged && LOWORD(lParam))
        Invalidate(TRUE);
    return 0;
}

LRESULT CQKButton::OnDefaultAndRedraw(WPARAM, LPARAM)
{
    LRESULT lResult = Default();
    Invalidate(FALSE);
    return lResult;
}

UINT CQKButton::OnGetDlgCode()
{
    if (!m_bOwnerDraw)
        return (UINT)Default();
    // The dialog manager recognises a default button by DLGC_DEFPUSHBUTTON; an owner-drawn one
    // reports it while it has the focus.
    return DLGC_BUTTON | (::GetFocus() == m_hWnd ? DLGC_DEFPUSHBUTTON : 0);
}

LRESULT CQKButton::OnSettingsChanged(WPARAM, LPARAM)
{
    // Refreshed before invalidating, so the repaint uses the new system colours and metrics.
    if (CQKThemeManagerStyleFactory* pFactory = GetFactory())
        pFactory->RefreshStyle();
    Invalidate(FALSE);
    return Default();
}

void CQKButton::OnDestroy()
{
    // Emptied before the release, since the object outlives it if someone else holds a reference.
    // Clearing m_pIcon afterwards keeps the destructor from releasing it twice.
    CleanUpImages();
    if (m_pIcon != NULL)
    {
        m_pIcon->InternalRelease();
        m_pIcon = NULL;
    }
    CButton::OnDestroy();
}
