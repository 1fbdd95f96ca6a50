/*
 * Builds the ribbon's application menu from ordinary command-bar controls: a round popup button,
 * the menu it opens, pages that open from the menu's commands, and the rows and buttons inside
 * them. Painting asks the current paint manager for its ribbon part, and the menu background and
 * bottom buttons go back to their base class when there is none. One set of border widths ties the
 * pieces together: it places the menu against the button, the bottom buttons inside the menu and
 * the pages beside it. The recent-file control is a placeholder that replaces the items behind it
 * during the menu's layout.
 */
#include "ribbon/QKVRibbonSystemButton.h"

#include <framework/Archive.h>
#include <framework/Gdi.h>
#include <framework/RecentFileList.h>
#include <framework/WinApp.h>

#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "common/QKVDCGuards.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonPaintManager.h"

// The framework stores a class by its name in an archive, so renaming one of these classes breaks
// the loading of menus saved under the old name.
IMPLEMENT_SERIAL(CQKVRibbonControlSystemButton, CQKVControlPopup, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVRibbonSystemPopupBar, CQKVPopupBar, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVRibbonSystemPopupBarPage, CQKVPopupBar, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVRibbonControlSystemPopupBarButton, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVRibbonControlSystemPopupBarListItem, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVRibbonControlSystemPopupBarListCaption, CQKVControl, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVRibbonControlSystemRecentFileList, CQKVRibbonControlSystemPopupBarListCaption,
                 QKV_CONTROL_SCHEMA)

namespace
{
// Left, top, right and bottom border of the menu. The system theme's menu template draws its inner
// frame at 5, 17, 5, 28 with a thickness of one pixel, so the content starts exactly at these
// values; change both together.
const CRect kSystemMenuBorders(6, 18, 6, 29);

// The result can be NULL, so callers test it before drawing.
CQKVRibbonPaintManager* RibbonPaintManagerOf(CQKVPaintManager* pPaintManager)
{
    return CQKVRibbonPaintManager::From(pPaintManager);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The system button

CQKVRibbonControlSystemButton::CQKVRibbonControlSystemButton()
{
    m_controlType = qkvControlTypePopup;
    m_dwFlags = qkvControlFlagManualUpdate | qkvControlFlagNoMovable;
    m_bShowShadow = FALSE;
}

// Without a ribbon paint manager nothing is drawn; there is no fallback to the base popup's look.
void CQKVRibbonControlSystemButton::Draw(CDC* pDC)
{
    if (CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(GetPaintManager()))
        pRibbon->DrawSystemButton(pDC, this, GetRect());
}

// Applies only when the ribbon shows both caption and tabs and the popup really is a system menu;
// other cases get the usual popup placement.
void CQKVRibbonControlSystemButton::AdjustExcludeRect(CRect& rc, BOOL bVertical)
{
    CQKVRibbonBar* pRibbonBar = dynamic_cast<CQKVRibbonBar*>(m_pParent);
    if (pRibbonBar && pRibbonBar->IsCaptionVisible() && pRibbonBar->IsTabsVisible() &&
        dynamic_cast<CQKVRibbonSystemPopupBar*>(m_pCommandBar))
    {
        // Raises the edge the menu opens against by the menu's top border: a button that ends at
        // 46 gives 46 - 18 = 28.
        rc.bottom -= kSystemMenuBorders.top;
        return;
    }
    CQKVControlPopup::AdjustExcludeRect(rc, bVertical);
}

BOOL CQKVRibbonControlSystemButton::OnLButtonDblClk(CPoint point)
{
    (void)point;
    // Open popups are closed before the command or the close request goes out, so neither runs
    // with a menu still on screen.
    if (CQKVCommandBars* pCommandBars = GetCommandBars())
        pCommandBars->ClosePopups();
    // Without a parent or a window there is no site; the click is then still reported as handled.
    CWnd* pSite = m_pParent ? m_pParent->GetSite() : NULL;
    if (pSite && pSite->GetSafeHwnd() && (pSite->GetStyle() & WS_CHILD))
        OnExecute();
    else if (pSite && pSite->GetSafeHwnd())
        pSite->SendMessage(WM_SYSCOMMAND, QKV_SC_CLOSE_DBLCLK, 0);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------------------------
// The system menu

BEGIN_MESSAGE_MAP(CQKVRibbonSystemPopupBar, CQKVPopupBar)
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CQKVRibbonSystemPopupBar::CQKVRibbonSystemPopupBar()
{
    m_rcBorders = kSystemMenuBorders;
    SetShowGripper(FALSE);
}

// Gives the constant, not m_rcBorders, so changing the member has no effect on callers of this
// method.
CRect CQKVRibbonSystemPopupBar::GetBorders()
{
    return kSystemMenuBorders;
}

void CQKVRibbonSystemPopupBar::FillBackground(CDC* pDC, const CRect& rcClient)
{
    if (CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(GetPaintManager()))
        pRibbon->FillSystemPopupBar(pDC, this);
    else
        CQKVPopupBar::FillBackground(pDC, rcClient);
}

// Lays the menu out in two passes. The bottom buttons are hidden while the base class arranges the
// other controls, so they take no room in its rows; then they are shown again and placed by hand
// in the bottom border. The returned size is the base class's own.
CSize CQKVRibbonSystemPopupBar::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    CArray<CQKVControl*, CQKVControl*> arrButtons;
    for (int i = 0; i < GetControlCount(); i++)
    {
        CQKVControl* pControl = GetControl(i);
        if (dynamic_cast<CQKVRibbonControlSystemPopupBarButton*>(pControl))
        {
            arrButtons.Add(pControl);
            pControl->SetHideFlag(qkvHideDockingPosition, TRUE);
        }
    }
    CSize sz = CQKVPopupBar::CalcDynamicLayout(nLength, dwMode);
    if (arrButtons.GetSize() == 0)
        return sz;

    // The buttons measure themselves with this DC, so it needs the command-bar font. Before the
    // window exists, a NULL window gives the screen's DC.
    CClientDC dc(m_hWnd ? this : NULL);
    CQKVFontDC font(&dc, GetPaintManager()->GetCommandBarFont(this));
    CRect rcBorders = GetBorders();
    int x = sz.cx - rcBorders.right + 1;
    // Runs from the last button to the first because x moves left from the right edge; the buttons
    // therefore keep their control order on screen.
    for (INT_PTR i = arrButtons.GetSize() - 1; i >= 0; i--)
    {
        CQKVControl* pControl = arrButtons[i];
        // Undoes the flag set before the base layout; without this the button would stay hidden.
        pControl->SetHideFlag(qkvHideDockingPosition, FALSE);
        CSize szButton = pControl->GetSize(&dc);
        // For a menu of 400 x 300, x starts at 400 - 6 + 1 = 395. A button 80 wide gets 315 to 395
        // across and 275 to 297 down, 22 pixels high, and the next one ends at 309, leaving a gap
        // of 6.
        pControl->SetRect(CRect(x - szButton.cx, sz.cy - rcBorders.bottom + 4, x, sz.cy - 3));
        x -= szButton.cx + 6;
    }
    return sz;
}

LRESULT CQKVRibbonSystemPopupBar::OnNcHitTest(CPoint point)
{
    // The part of the round button the menu overlaps stays the button's, so a second click closes the menu.
    CQKVRibbonControlSystemButton* pButton = dynamic_cast<CQKVRibbonControlSystemButton*>(m_pControlPopup);
    if (pButton && pButton->GetParent() && pButton->GetParent()->GetSafeHwnd())
    {
        CRect rc = pButton->GetRect();
        // The hit-test point is in screen coordinates, the button's rectangle in those of its
        // parent, so the rectangle is converted before the test. HTTRANSPARENT passes the mouse on
        // to a window of the same thread underneath.
        pButton->GetParent()->ClientToScreen(&rc);
        if (rc.PtInRect(point))
            return HTTRANSPARENT;
    }
    return CQKVPopupBar::OnNcHitTest(point);
}

// ---------------------------------------------------------------------------------------------------------------
// Pages

CQKVRibbonSystemPopupBarPage::CQKVRibbonSystemPopupBarPage()
{
}

// Looks at the bar that holds the command which opened this page. NULL means the page was opened
// from somewhere else, and the layout methods then act as for a plain popup.
CQKVRibbonSystemPopupBar* CQKVRibbonSystemPopupBarPage::GetSystemPopupBar() const
{
    return m_pControlPopup ? dynamic_cast<CQKVRibbonSystemPopupBar*>(m_pControlPopup->GetParent()) : NULL;
}

void CQKVRibbonSystemPopupBarPage::AdjustExcludeRect(CRect& rc, BOOL bVertical)
{
    if (CQKVRibbonSystemPopupBar* pMenu = GetSystemPopupBar())
    {
        // The top comes from the menu, not from the row that was opened: 18 + 1 = 19 for each
        // command, so pages all start at the same height.
        rc.top = pMenu->GetBorders().top + 1;
        rc.right += 1;
        return;
    }
    CQKVPopupBar::AdjustExcludeRect(rc, bVertical);
}

CSize CQKVRibbonSystemPopupBarPage::CalcDynamicLayout(int nLength, DWORD dwMode)
{
    CSize sz = CQKVPopupBar::CalcDynamicLayout(nLength, dwMode);
    if (CQKVRibbonSystemPopupBar* pMenu = GetSystemPopupBar())
    {
        CRect rcClient(0, 0, 0, 0);
        if (pMenu->GetSafeHwnd())
            pMenu->GetClientRect(&rcClient);
        CRect rcBorders = pMenu->GetBorders();
        // Stretches a short page to the menu's inner height: a client height of 400 gives 400 - 18
        // - 29 - 2 = 351. A taller page keeps its own height, and with no menu window the value is
        // negative, so the page's height wins too.
        sz.cy = QKVMax((int)sz.cy, rcClient.Height() - rcBorders.top - rcBorders.bottom - 2);
    }
    return sz;
}

// ---------------------------------------------------------------------------------------------------------------
// Bottom buttons

CQKVRibbonControlSystemPopupBarButton::CQKVRibbonControlSystemPopupBarButton()
{
}

// Tested afresh on each call, so a button moved or copied to another bar takes on the ordinary
// look there.
BOOL CQKVRibbonControlSystemPopupBarButton::IsOnSystemPopupBar() const
{
    return dynamic_cast<CQKVRibbonSystemPopupBar*>(m_pParent) != NULL;
}

BOOL CQKVRibbonControlSystemPopupBarButton::IsPopupArrowHidden() const
{
    return IsOnSystemPopupBar();
}

void CQKVRibbonControlSystemPopupBarButton::Draw(CDC* pDC)
{
    CQKVRibbonPaintManager* pRibbon = IsOnSystemPopupBar() ? RibbonPaintManagerOf(GetPaintManager()) : NULL;
    if (pRibbon)
        pRibbon->DrawSystemPopupBarButton(pDC, this);
    else
        CQKVControlButton::Draw(pDC);
}

// Measures with the same paint-manager call that the system theme uses to draw the content, here
// with drawing off, so the size and the picture agree.
CSize CQKVRibbonControlSystemPopupBarButton::GetSize(CDC* pDC)
{
    if (IsOnSystemPopupBar())
        return GetPaintManager()->DrawControlToolbarParent(pDC, this, FALSE);
    return CQKVControlButton::GetSize(pDC);
}

// ---------------------------------------------------------------------------------------------------------------
// List items and captions

void CQKVRibbonSystemListRowSize::CopyItemSize(CQKVControl* pControl)
{
    // The row-size class is a second base beside the control, so this cast goes across the
    // object's bases. It gives NULL for a control that is no list row, and the own size then
    // stays.
    if (CQKVRibbonSystemListRowSize* pRow = dynamic_cast<CQKVRibbonSystemListRowSize*>(pControl))
        SetItemSize(pRow->m_nItemWidth, pRow->m_nItemHeight);
}

CQKVRibbonControlSystemPopupBarListItem::CQKVRibbonControlSystemPopupBarListItem()
    : CQKVRibbonSystemListRowSize(300, 21), m_bNumbered(FALSE)
{
}

CSize CQKVRibbonControlSystemPopupBarListItem::GetSize(CDC* pDC)
{
    (void)pDC;
    return GetItemSize();
}

// Draws the entry's highlight, then the text over it in one or two columns.
void CQKVRibbonControlSystemPopupBarListItem::Draw(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    pPaintManager->DrawControlEntry(pDC, this);
    pDC->SetTextColor(pPaintManager->GetControlTextColor(this));
    pDC->SetBkMode(TRANSPARENT);

    CRect rc = GetRect();
    CRect rcText(rc.left + 7, rc.top, rc.right, rc.bottom);
    CString strText = GetCaption();
    if (m_bNumbered)
    {
        // "&1 Report" is split here: "&1" is drawn as an underlined 1, and deleting three
        // characters leaves "Report". The length test comes first because the third character is
        // read.
        if (strText.GetLength() > 2 && strText[0] == _T('&') && strText[2] == _T(' '))
        {
            pDC->DrawText(strText.Left(2), rcText, DT_SINGLELINE | DT_VCENTER);
            strText.Delete(0, 3);
        }
        // Also applied when the caption has no digit, so the titles of the tenth and later files
        // line up with those above.
        rcText.left += pDC->GetTextExtent(_T("0"), 1).cx + 7;
    }
    pDC->DrawText(strText, rcText, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
}

// A source that is not a list item leaves the numbering flag as it was.
void CQKVRibbonControlSystemPopupBarListItem::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControlButton::Copy(pControl, bRecursive);
    CopyItemSize(pControl);
    if (CQKVRibbonControlSystemPopupBarListItem* pItem = dynamic_cast<CQKVRibbonControlSystemPopupBarListItem*>(pControl))
        m_bNumbered = pItem->m_bNumbered;
}

CQKVRibbonControlSystemPopupBarListCaption::CQKVRibbonControlSystemPopupBarListCaption()
    : CQKVRibbonSystemListRowSize(300, 27)
{
    m_dwFlags = qkvControlFlagNewRow | qkvControlFlagNoMovable | qkvControlFlagManualUpdate | qkvControlFlagSkipFocus;
}

CSize CQKVRibbonControlSystemPopupBarListCaption::GetSize(CDC* pDC)
{
    (void)pDC;
    return GetItemSize();
}

// In the 27-pixel row the text box runs from 4 to 22 and the two edge lines lie at 21 and 22. The
// lines take their colours from the ribbon paint manager and are left out without one.
void CQKVRibbonControlSystemPopupBarListCaption::Draw(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CQKVFontDC font(pDC, pPaintManager->GetRegularBoldFont());
    pDC->SetTextColor(pPaintManager->GetControlTextColor(this));
    pDC->SetBkMode(TRANSPARENT);
    CRect rc = GetRect();
    CRect rcText(rc.left + 7, rc.top + 4, rc.right, rc.bottom - 5);
    pDC->DrawText(GetCaption(), rcText, DT_SINGLELINE);
    if (CQKVRibbonPaintManager* pRibbon = RibbonPaintManagerOf(pPaintManager))
    {
        pDC->FillSolidRect(rc.left, rc.bottom - 6, rc.Width(), 1, pRibbon->m_clrRecentFileListEdgeShadow);
        pDC->FillSolidRect(rc.left, rc.bottom - 5, rc.Width(), 1, pRibbon->m_clrRecentFileListEdgeHighLight);
    }
}

void CQKVRibbonControlSystemPopupBarListCaption::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControl::Copy(pControl, bRecursive);
    CopyItemSize(pControl);
}

// ---------------------------------------------------------------------------------------------------------------
// Recent files

// The nested class's run-time class is written out: the macros paste the class name into identifiers, which a
// qualified name cannot be.
typedef CQKVRibbonControlSystemRecentFileList::CControlFileItem CFileItem;
// The schema 0xFFFF marks a class that can be created at run time but not serialized.
CRuntimeClass CFileItem::classCControlFileItem = {"CQKVRibbonControlSystemRecentFileList::CControlFileItem",
                                                  (int)sizeof(CFileItem),
                                                  0xFFFF,
                                                  &CFileItem::CreateObject,
                                                  RUNTIME_CLASS(CQKVRibbonControlSystemPopupBarListItem),
                                                  NULL};
// Adds the class to the framework's class list during static initialization.
static const AFX_CLASSINIT s_initControlFileItem(&CFileItem::classCControlFileItem);

// Creation through the run-time class comes here, which is what makes a copy of a file item a file
// item again.
CObject* PASCAL CFileItem::CreateObject()
{
    return new CFileItem;
}

CRuntimeClass* PASCAL CFileItem::GetThisClass()
{
    return &classCControlFileItem;
}

// Without this override an item would report its base class, and a copy made from that would lose
// the numbering default.
CRuntimeClass* CFileItem::GetRuntimeClass() const
{
    return &classCControlFileItem;
}

CFileItem::CControlFileItem()
{
    m_bNumbered = TRUE;
}

// NULL without an application object or before the application has loaded its recent-file list;
// the layout below then does nothing.
CRecentFileList* CQKVRibbonControlSystemRecentFileList::GetRecentFileList()
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->m_pRecentFileList : NULL;
}

// The title's own ampersands are doubled before the mnemonic is added, so only the digit's stays
// single: "R&D.txt" with index 3 gives "&3 R&&D.txt", with index 10 "R&&D.txt".
CString CQKVRibbonControlSystemRecentFileList::FormatCaption(LPCTSTR lpszTitle, int nIndex)
{
    CString strText(lpszTitle);
    strText.Replace(_T("&"), _T("&&"));
    if (nIndex < 1 || nIndex > 9)
        return strText;
    CString strCaption;
    strCaption.Format(_T("&%i %s"), nIndex, (LPCTSTR)strText);
    return strCaption;
}

// Rebuilds the recent-file entries after this placeholder each time the menu is laid out: the old ones
// go, then one item per file named by its title and numbered for its access key, with the full path as
// its tip. While customising, only the placeholder shows.
void CQKVRibbonControlSystemRecentFileList::OnCalcDynamicSize(DWORD dwMode)
{
    (void)dwMode;
    CRecentFileList* pList = GetRecentFileList();
    if (!pList || !pList->m_arrNames || !m_pControls)
        return;

    int nFirst = GetFirstId(), nSize = pList->GetSize();
    for (;;)
    {
        // Each removal moves the following controls up, so the same position is read again. The
        // loop stops at the first control whose id is outside the list's range, which keeps the
        // commands after the list.
        CQKVControl* pNext = m_pControls->GetAt(m_nIndex + 1);
        if (!pNext || pNext->GetID() < nFirst || pNext->GetID() > nFirst + nSize)
            break;
        m_pControls->Remove(pNext);
    }

    // Comes after the removal, so no file items remain beside the placeholder.
    if (IsCustomizeMode())
    {
        CQKVControl::SetHideFlags(0);
        SetEnabled(TRUE);
        return;
    }

    // Ends at the first empty entry. With the placeholder at position 5, the first file goes to
    // position 6 with id 57616, the second to 7 with 57617.
    for (int i = 0; i < nSize && !(*pList)[i].IsEmpty(); i++)
    {
        TCHAR szTitle[MAX_PATH + 1] = {0};
        CString strPath = (*pList)[i];
        // A result other than 0 means no title could be made; the path itself, cut to the buffer,
        // then serves as the caption.
        if (AfxGetFileTitle(strPath, szTitle, MAX_PATH) != 0)
            lstrcpyn(szTitle, strPath, MAX_PATH);
        CControlFileItem* pItem = new CControlFileItem();
        m_pControls->AddControl(pItem, nFirst + i, _T(""), m_nIndex + i + 1, TRUE);
        pItem->SetCaption(FormatCaption(szTitle, i + 1));
        pItem->SetFlags(qkvControlFlagManualUpdate | qkvControlFlagShowTipOnPopup);
        pItem->SetTooltip(strPath);
        pItem->SetDescription(_T(""));
    }
}
