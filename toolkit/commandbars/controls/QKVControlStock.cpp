/*
 * Fills menus and tool bars with generated items just before layout, and supplies a few controls
 * that measure and draw themselves. A list placeholder's OnCalcDynamicSize takes out the items it
 * made last time, then either shows itself or hides and inserts new items right behind its own
 * index, so repeated layouts do not pile them up. Old items are recognised by id range or
 * parameter, so the test used for removal must match what the adding code sets. The markup label
 * keeps a parsed element between caption changes. The selector keeps the grid on show apart from
 * the configured one, and locks out its own reset while a drag enlarges it.
 */
#include "commandbars/controls/QKVControlStock.h"

#include <framework/Archive.h>
#include <framework/Frame.h>
#include <framework/Gdi.h>
#include <framework/Menu.h>
#include <framework/OleDocument.h>
#include <framework/View.h>
#include <framework/RecentFileList.h>
#include <framework/WinApp.h>

#include <shellapi.h>

#include "common/QKVDCGuards.h"
#include "common/QKVImageManager.h"
#include "common/QKVMarkupServices.h"
#include "common/QKVPropExchange.h"
#include "common/QKVResourceManager.h"
#include "commandbars/bars/QKVCommandBar.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/frame/QKVFrameSupport.h"
#include "commandbars/themes/QKVPaintManager.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/frame/QKVTabClientWnd.h"
#include "commandbars/bars/QKVToolBar.h"

// The runtime classes registered here let CQKVControls create a control by class and let
// InsertCopy clone one without knowing its exact type. Both go through the default constructor.
IMPLEMENT_SERIAL(CQKVControlWindowList, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlToolbars, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlToolbarItem, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlRecentFileList, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlWorkspaceActions, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlOleItems, CQKVControlButton, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlMarkupLabel, CQKVControlLabel, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlBitmap, CQKVControlLabel, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlHyperlink, CQKVControl, QKV_CONTROL_SCHEMA)
IMPLEMENT_SERIAL(CQKVControlSelector, CQKVControl, QKV_CONTROL_SCHEMA)

BOOL CQKVControlWindowList::s_bShowRadioButtons = FALSE;
// One value shared by all window lists: the id from which OnCalcDynamicSize starts its search for
// children, and also the lower bound by which it recognises its earlier items.
UINT CQKVControlWindowList::s_nFirstMDIChild = 0xFF00;
// With 9, each listed window gets a one-digit mnemonic. A larger value brings in the "1&0" and
// plain number forms of QKVListItemCaption.
int CQKVControlWindowList::s_nItemCount = 9;

HINSTANCE(WINAPI* CQKVControlHyperlink::s_pfnShellExecute)(HWND, LPCTSTR, LPCTSTR, LPCTSTR, LPCTSTR,
                                                          INT) = ::ShellExecute;

// For the text "R&D", item 3 gives "&3 R&&D", item 10 gives "1&0 R&&D", item 12 gives "12 R&&D"
// without a mnemonic, and item 0 or below gives just "R&&D".
CString AFXAPI QKVListItemCaption(int nItem, LPCTSTR lpszText)
{
    CString strText(lpszText);
    // The doubling must come before the number is put in front, or the mnemonic's own '&' would be
    // doubled as well and show as a literal character.
    strText.Replace(_T("&"), _T("&&"));
    CString strCaption;
    if (nItem <= 0)
        strCaption = strText;
    else if (nItem < 10)
        strCaption.Format(_T("&%i %s"), nItem, (LPCTSTR)strText);
    else if (nItem == 10)
        strCaption.Format(_T("1&0 %s"), (LPCTSTR)strText);
    else
        strCaption.Format(_T("%i %s"), nItem, (LPCTSTR)strText);
    return strCaption;
}

namespace
{
// Removes the items the placeholder generated last time: the temporary controls right after it that carry
// its marker, up to the first that does not.
template <typename Marker> void RemoveGenerated(CQKVControl* pPlaceholder, Marker isGenerated)
{
    // A placeholder that sits in no collection has no neighbours to clean up.
    CQKVControls* pControls = pPlaceholder->GetControls();
    if (!pControls)
        return;
    for (;;)
    {
        // The slot is read afresh on each pass. Removing a control moves the later ones down by
        // one, so the next candidate turns up at the same index. The scan relies on generated
        // items standing in one unbroken run behind the placeholder.
        CQKVControl* pNext = pControls->GetAt(pPlaceholder->GetIndex() + 1);
        if (!pNext || !pNext->IsTemporary() || !isGenerated(pNext))
            break;
        // This drops the collection's reference, so pNext must not be used afterwards.
        pControls->Remove(pNext);
    }
}

// Shown in customise mode (so it can be moved or deleted), hidden while it stands for its items.
void ShowPlaceholder(CQKVControl* pPlaceholder, BOOL bShow)
{
    // Showing clears all hide flags, while hiding adds qkvHideGeneric to those already set. The
    // qualified call runs the base class version even if a derived class overrides SetHideFlags.
    pPlaceholder->CQKVControl::SetHideFlags(bShow ? 0 : (pPlaceholder->GetHideFlags() | qkvHideGeneric));
}

BOOL IsPopupBarTarget(CQKVCommandBar* pCommandBar)
{
    return pCommandBar && pCommandBar->IsPopupBar();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Window list

// Before the menu is laid out, lists the visible MDI children after this placeholder, numbered, the active
// one checked. The first child id is taken from the active child, since frames number their children from
// either 1 or 0x8000; in customise mode or without an MDI client the placeholder itself shows.
void CQKVControlWindowList::OnCalcDynamicSize(DWORD dwMode)
{
    (void)dwMode;
    // The test uses the first id left by the previous layout. It has to run before that id is
    // worked out again below, or items made with the old value could be missed.
    RemoveGenerated(this, [](CQKVControl* p) { return (UINT)p->GetID() >= s_nFirstMDIChild; });
    CWnd* pSite = m_pParent ? m_pParent->GetSite() : NULL;
    HWND hWndClient = pSite ? QKVGetMDIClient(pSite) : NULL;
    if (IsCustomizeMode() || !hWndClient || !m_pControls)
    {
        ShowPlaceholder(this, TRUE);
        return;
    }
    ShowPlaceholder(this, FALSE);

    // WM_MDIGETACTIVE returns the active child's window handle, or NULL when no child is open. In
    // that case the id becomes 0, which fits neither range below, and the first id stays as it
    // was.
    HWND hWndActive = (HWND)::SendMessage(hWndClient, WM_MDIGETACTIVE, 0, 0);
    int nActiveId = hWndActive ? ::GetDlgCtrlID(hWndActive) : 0;
    // An active child with id 0x8002 sets the first id to 0x8000, and one with id 3 sets it to 1,
    // so the listing starts at the first child and not at the active one.
    if (nActiveId >= 0x8000 && nActiveId <= 0x802E)
        s_nFirstMDIChild = 0x8000;
    else if (nActiveId >= 1 && nActiveId <= 46)
        s_nFirstMDIChild = 1;

    CString strDescription;
    QKVGetResourceManager()->LoadStringInto(&strDescription, QKV_IDS_MDICHILD);
    int nItem = 0;
    // The walk ends at the first id without a window or when s_nItemCount items are listed. Hidden
    // children are passed over and use up no number: with 0x8000 visible, 0x8001 hidden and 0x8002
    // visible, the items are numbered 1 and 2 but carry the ids 0x8000 and 0x8002.
    for (UINT nId = s_nFirstMDIChild; nItem < s_nItemCount; nId++)
    {
        HWND hWndChild = ::GetDlgItem(hWndClient, (int)nId);
        if (!hWndChild)
            break;
        if (!::IsWindowVisible(hWndChild))
            continue;
        nItem++;
        // The item takes the child window's own id as its command. Since m_nIndex stays put while
        // items go in behind the placeholder, m_nIndex + nItem keeps them in order.
        CQKVControl* pItem = m_pControls->Add(s_bShowRadioButtons ? qkvControlTypeRadioButton : qkvControlTypeButton,
                                              (int)nId, NULL, m_nIndex + nItem, TRUE);
        if (!pItem)
            break;
        CString strTitle;
        CWnd::FromHandle(hWndChild)->GetWindowText(strTitle);
        pItem->SetCaption(QKVListItemCaption(nItem, strTitle));
        pItem->SetChecked(hWndChild == hWndActive);
        // The hidden placeholder cannot start a row itself, so the first item takes over its
        // new-row flag.
        pItem->SetFlags(qkvControlFlagManualUpdate | (nItem == 1 ? (m_dwFlags & qkvControlFlagNewRow) : 0));
        pItem->SetHelpId(QKV_IDS_MDICHILD);
        pItem->SetDescription(strDescription);
        pItem->SetBeginGroup(nItem == 1);
    }
}

BOOL CQKVControlWindowList::IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar)
{
    return IsPopupBarTarget(pCommandBar);
}

// ---------------------------------------------------------------------------------------------------------------
// Tab-group commands

void CQKVControlWorkspaceActions::OnCalcDynamicSize(DWORD dwMode)
{
    (void)dwMode;
    // The four command ids must lie between these two bounds. An id added to kCommands outside
    // them would not be removed here and would appear once more after each layout.
    RemoveGenerated(this, [](CQKVControl* p) {
        return p->GetID() >= QKV_ID_WORKSPACE_MOVEPREVIOUS && p->GetID() <= QKV_ID_WORKSPACE_NEWVERTICAL;
    });
    if (IsCustomizeMode() || !m_pControls)
    {
        ShowPlaceholder(this, TRUE);
        return;
    }
    CWnd* pSite = m_pParent ? m_pParent->GetSite() : NULL;
    HWND hWndClient = pSite ? QKVGetMDIClient(pSite) : NULL;
    // FromHandlePermanent finds only windows that already have a lasting C++ object, so a missing
    // client or one of another class ends up as NULL here.
    CQKVTabClientWnd* pTabClient = dynamic_cast<CQKVTabClientWnd*>(CWnd::FromHandlePermanent(hWndClient));
    if (!pTabClient)
        return;
    ShowPlaceholder(this, FALSE);
    // The array order is the order in the menu, which need not be the numeric order of the ids.
    static const int kCommands[] = {QKV_ID_WORKSPACE_NEWHORIZONTAL, QKV_ID_WORKSPACE_NEWVERTICAL,
                                    QKV_ID_WORKSPACE_MOVEPREVIOUS, QKV_ID_WORKSPACE_MOVENEXT};
    int nAdded = 0;
    for (int nId : kCommands)
    {
        // A command that cannot run now takes no slot. nAdded counts only inserted items, so the
        // run stays unbroken for the next RemoveGenerated.
        if (!pTabClient->IsWorkspaceCommandEnabled((UINT)nId))
            continue;
        CQKVControl* pItem = m_pControls->Add(qkvControlTypeButton, nId, NULL, m_nIndex + 1 + nAdded, TRUE);
        if (!pItem)
            break;
        // Listed only while the client can run it; the frame's handlers know nothing of it.
        pItem->SetFlags(pItem->GetFlags() | qkvControlFlagManualUpdate);
        // The first item listed carries the separator that the hidden placeholder was given.
        pItem->SetBeginGroup(nAdded == 0 && GetBeginGroup());
        nAdded++;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// OLE verbs

// Before the menu is laid out, puts the selected OLE object's verbs in a submenu after this placeholder
// (the one from last time removed first). Nothing is added while the object is active in place or when
// it has a single verb; in customise mode the placeholder itself shows.
void CQKVControlOleItems::OnCalcDynamicSize(DWORD dwMode)
{
    (void)dwMode;
    if (!m_pControls)
        return;
    // At most one submenu is added per layout, so looking at a single neighbour is enough. It is
    // added with id 0, which is why the parameter serves as its mark.
    CQKVControl* pNext = m_pControls->GetAt(m_nIndex + 1);
    if (pNext && pNext->GetParameter() == _T("OLEMENUPOPUP"))
        m_pControls->Remove(pNext);
    if (IsCustomizeMode())
    {
        ShowPlaceholder(this, TRUE);
        return;
    }
    ShowPlaceholder(this, FALSE);

    // Each step passes NULL on, so a site that is no frame, a frame without a view or a document
    // that is not an OLE document all end at the test of pItem.
    CFrameWnd* pSite = dynamic_cast<CFrameWnd*>(m_pParent ? m_pParent->GetSite() : NULL);
    CFrameWnd* pFrame = pSite ? pSite->GetActiveFrame() : NULL;
    CView* pView = pFrame ? pFrame->GetActiveView() : NULL;
    COleDocument* pDocument = pView ? DYNAMIC_DOWNCAST(COleDocument, pView->GetDocument()) : NULL;
    COleClientItem* pItem = pDocument ? pDocument->GetPrimarySelectedItem(pView) : NULL;
    if (!pItem || pItem->GetItemState() == COleClientItem::activeState)
        return;

    // This menu is only a work area for the framework's verb builder, and its destructor frees it
    // on every way out. The bar must therefore be loaded from it before the method returns.
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // AfxOleSetEditMenu replaces the entry at position 0, so there has to be one to replace.
    menu.AppendMenu(MF_STRING, QKV_ID_OLE_VERB_FIRST, QKV_OLE_VERBS_CAPTION);
    AfxOleSetEditMenu(pItem, &menu, 0, QKV_ID_OLE_VERB_FIRST, QKV_ID_OLE_VERB_LAST);
    // Several verbs arrive as a submenu at position 0. A single verb arrives as a plain entry, for
    // which GetSubMenu returns NULL.
    CMenu* pVerbs = menu.GetMenuItemCount() == 1 ? menu.GetSubMenu(0) : NULL;
    if (!pVerbs)
        return;
    CQKVCommandBars* pCommandBars = GetCommandBars();
    CQKVCommandBar* pBar = CQKVPopupBar::CreatePopupBar(pCommandBars);
    pBar->LoadMenu(pVerbs);
    CString strCaption;
    menu.GetMenuString(0, strCaption, MF_BYPOSITION);
    // With id 0, Add loads no menu resource. The bar it creates for the new popup gives way to
    // pBar below.
    CQKVControlPopup* pPopup = dynamic_cast<CQKVControlPopup*>(
        m_pControls->Add(qkvControlTypePopup, 0, _T("OLEMENUPOPUP"), m_nIndex + 1, TRUE));
    if (pPopup)
    {
        pPopup->SetCaption(strCaption.Left(1024));
        pPopup->SetCommandBar(pBar);
    }
    // The reference from CreatePopupBar is given up whether or not the popup could be made, just
    // as CreateControlOfType does after SetCommandBar.
    pBar->InternalRelease();
}

BOOL CQKVControlOleItems::IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar)
{
    return IsPopupBarTarget(pCommandBar);
}

// ---------------------------------------------------------------------------------------------------------------
// Tool-bar list

void CQKVControlToolbarItem::OnExecute()
{
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (!pCommandBars)
        return;
    // The tag is read before the popups close. After ClosePopups the method uses only local
    // variables, so it does not depend on this item outliving the menu that shows it.
    int nBar = (int)GetTag();
    pCommandBars->ClosePopups();
    pCommandBars->ToggleVisible(nBar);
}

void CQKVControlToolbars::OnCalcDynamicSize(DWORD dwMode)
{
    (void)dwMode;
    // The items carry the placeholder's own id, so the parameter and not the id tells them apart.
    RemoveGenerated(this, [](CQKVControl* p) { return p->GetParameter() == _T("CQKVControlToolbar"); });
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (IsCustomizeMode() || !pCommandBars || !m_pControls)
    {
        ShowPlaceholder(this, TRUE);
        return;
    }
    ShowPlaceholder(this, FALSE);
    int nItem = 0;
    for (int i = 0; i < pCommandBars->GetCount(); i++)
    {
        CQKVToolBar* pToolBar = pCommandBars->GetAt(i);
        // A bar that may not be closed or is kept out of the context menu gets no entry, since an
        // entry exists to toggle its bar.
        if (!pToolBar || !pToolBar->IsContextMenuPresent() || !pToolBar->IsCloseable())
            continue;
        // The object is created directly because Add has no type for it: a button with the id
        // QKV_ID_TOOLBARLIST would come back as another placeholder.
        CQKVControl* pItem = (CQKVControl*)RUNTIME_CLASS(CQKVControlToolbarItem)->CreateObject();
        nItem++;
        m_pControls->AddControl(pItem, m_nId, _T("CQKVControlToolbar"), m_nIndex + nItem, TRUE);
        // The tag holds the position among the command bars, not the item number. If bar 1 of
        // three is skipped, the two items carry the tags 0 and 2.
        pItem->SetTag((DWORD_PTR)i);
        pItem->SetBeginGroup(nItem == 1 && m_bBeginGroup);
        pItem->SetCaption(QKVListItemCaption(0, pToolBar->GetTitle()));
        pItem->SetFlags(qkvControlFlagManualUpdate);
        pItem->SetChecked(pToolBar->IsVisible());
    }
}

BOOL CQKVControlToolbars::IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar)
{
    return IsPopupBarTarget(pCommandBar);
}

// ---------------------------------------------------------------------------------------------------------------
// Recent files

CRecentFileList* CQKVControlRecentFileList::GetRecentFileList()
{
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->m_pRecentFileList : NULL;
}

void CQKVControlRecentFileList::OnCalcDynamicSize(DWORD dwMode)
{
    (void)dwMode;
    CRecentFileList* pList = GetRecentFileList();
    // Without a list there is no id range by which to recognise earlier items, so the bar is left
    // as it is.
    if (!pList || !pList->m_arrNames || !m_pControls)
        return;
    int nFirst = GetFirstId(), nSize = pList->GetSize();
    // The range follows the capacity of the list, not the entries in use: a first id of 57616 and
    // a size of 4 cover 57616 to 57619.
    RemoveGenerated(this, [=](CQKVControl* p) { return p->GetID() >= nFirst && p->GetID() < nFirst + nSize; });
    if (IsCustomizeMode())
    {
        ShowPlaceholder(this, TRUE);
        // Undoes the disabling done below for an empty list, so that the placeholder can be
        // handled in customise mode.
        SetEnabled(TRUE);
        return;
    }
    // New files enter the list at the front, so an empty first entry means an empty list. The
    // placeholder then stays visible but disabled, as a line standing for the missing files.
    if (nSize == 0 || (*pList)[0].IsEmpty())
    {
        ShowPlaceholder(this, TRUE);
        SetEnabled(FALSE);
        return;
    }
    ShowPlaceholder(this, FALSE);
    TCHAR szCurDir[MAX_PATH + 1] = {0};
    int nCurDir = (int)::GetCurrentDirectory(MAX_PATH, szCurDir);
    // A return value of MAX_PATH or more means the buffer was too small. Otherwise a backslash is
    // added unless the path ends with one: "C:\Work" grows from 7 to 8 characters, while the root
    // "C:\" stays at 3. The buffer's extra zeroed element keeps the text terminated.
    if (nCurDir > 0 && nCurDir < MAX_PATH && szCurDir[nCurDir - 1] != _T('\\'))
        szCurDir[nCurDir++] = _T('\\');
    for (int i = 0; i < nSize; i++)
    {
        CString strName;
        // Fails at the first unused entry, which ends the listing.
        if (!pList->GetDisplayName(strName, i, szCurDir, nCurDir))
            break;
        // Entry i gets the id nFirst + i, so the command id leads straight back to the entry,
        // while the caption counts from 1.
        CQKVControl* pItem = m_pControls->Add(qkvControlTypeButton, nFirst + i, NULL, m_nIndex + 1 + i, TRUE);
        if (!pItem)
            break;
        pItem->SetCaption(QKVListItemCaption(i + 1, strName));
        pItem->SetFlags(qkvControlFlagManualUpdate | (i == 0 ? (m_dwFlags & qkvControlFlagNewRow) : 0));
        // No separator is wanted when the placeholder is the first control of its bar.
        pItem->SetBeginGroup(i == 0 && m_nIndex > 0);
    }
}

BOOL CQKVControlRecentFileList::IsCustomizeDragOverAvail(CQKVCommandBar* pCommandBar)
{
    return IsPopupBarTarget(pCommandBar);
}

// ---------------------------------------------------------------------------------------------------------------
// Markup label

CQKVControlMarkupLabel::CQKVControlMarkupLabel() : m_pMarkupElement(NULL)
{
}

CQKVControlMarkupLabel::~CQKVControlMarkupLabel()
{
    // Also runs when no caption was ever parsed and the pointer is still NULL.
    QKVGetMarkupServices()->pfnReleaseElement(&m_pMarkupElement);
}

void CQKVControlMarkupLabel::OnCaptionChanged()
{
    // The old element goes before the new text is parsed. If parsing yields no element, GetSize
    // and Draw fall back to the plain label.
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    pServices->pfnReleaseElement(&m_pMarkupElement);
    // The element keeps its context alive; the label lets its own reference go at once.
    CQKVMarkupContext* pContext = pServices->pfnCreateContext(NULL);
    // The markup services take UTF-8. The converted text is a temporary that lives until the end
    // of this statement.
    m_pMarkupElement = pServices->pfnParseText(pContext, CW2A(GetCaption(), CP_UTF8));
    pServices->pfnReleaseContext(&pContext);
}

CFont* CQKVControlMarkupLabel::GetMarkupFont() const
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CFont* pFont = pPaintManager ? pPaintManager->GetControlFont(const_cast<CQKVControlMarkupLabel*>(this)) : NULL;
    // The wrapper from FromHandle is temporary and the stock font is not owned, so callers use the
    // result at once and neither store nor delete it.
    return pFont ? pFont : CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
}

CSize CQKVControlMarkupLabel::GetSize(CDC* pDC)
{
    if (!m_pMarkupElement)
        return CQKVControlLabel::GetSize(pDC);
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    // The font must be in the context before measuring, since the size depends on it. Draw sets
    // the same font, so the text fits the measured space; the colour does not matter here.
    pServices->pfnSetDefaultFont(pServices->pfnGetElementContext(m_pMarkupElement),
                                 (HFONT)GetMarkupFont()->GetSafeHandle(), (COLORREF)-1);
    // The two INT_MAX limits ask for the natural size, with no width at which text would have to
    // wrap.
    return pServices->pfnMeasureElement(m_pMarkupElement, INT_MAX, INT_MAX);
}

void CQKVControlMarkupLabel::Draw(CDC* pDC)
{
    if (!m_pMarkupElement)
    {
        CQKVControlLabel::Draw(pDC);
        return;
    }
    CQKVCommandBar* pBar = GetParent();
    // The colour is fetched at each draw, so a change of the enabled state shows without parsing
    // the caption again. Without a bar, a normal bar docked at the top is assumed.
    COLORREF clrText = GetPaintManager()->GetRectangleTextColor(
        FALSE, FALSE, GetEnabled(), FALSE, FALSE, pBar ? pBar->GetType() : qkvBarTypeNormal,
        pBar ? pBar->GetPosition() : qkvBarTop);
    const QKV_MARKUP_SERVICES* pServices = QKVGetMarkupServices();
    pServices->pfnSetDefaultFont(pServices->pfnGetElementContext(m_pMarkupElement),
                                 (HFONT)GetMarkupFont()->GetSafeHandle(), clrText);
    CRect rc = GetRect();
    pServices->pfnRenderElement(m_pMarkupElement, pDC->GetSafeHdc(), rc);
}

// ---------------------------------------------------------------------------------------------------------------
// Bitmap

CSize CQKVControlBitmap::GetSize(CDC* pDC)
{
    (void)pDC;
    CQKVImageManager* pImageManager = GetImageManager();
    CQKVImageManagerIcon* pIcon = pImageManager ? pImageManager->GetImage(m_nId, 0) : NULL;
    // An id without an image takes no space, and Draw likewise paints nothing for it.
    return pIcon ? CSize(pIcon->GetWidth(), pIcon->GetHeight()) : CSize(0, 0);
}

void CQKVControlBitmap::Draw(CDC* pDC)
{
    CQKVImageManager* pImageManager = GetImageManager();
    CQKVImageManagerIcon* pIcon = pImageManager ? pImageManager->GetImage(m_nId, 0) : NULL;
    if (pIcon)
        pIcon->Draw(pDC, GetRect().TopLeft(), pIcon->GetIcon());
}

// ---------------------------------------------------------------------------------------------------------------
// Hyperlink

CQKVControlHyperlink::CQKVControlHyperlink() : m_hCursor(::LoadCursor(NULL, IDC_HAND))
{
    // CreateControlOfType has no case for this value, so the control is created through its class
    // and not by a type number.
    m_controlType = qkvControlTypeAny;
}

BOOL CQKVControlHyperlink::IsOpenableLink(LPCTSTR lpszLink)
{
    CString strLink(lpszLink);
    strLink.TrimLeft();
    static const LPCTSTR s_apszSchemes[] = {_T("http://"), _T("https://"), _T("mailto:")};
    for (LPCTSTR lpszScheme : s_apszSchemes)
    {
        int nLength = (int)_tcslen(lpszScheme);
        if (strLink.GetLength() > nLength && strLink.Left(nLength).CompareNoCase(lpszScheme) == 0)
            return TRUE;
    }
    return FALSE;
}

CSize CQKVControlHyperlink::GetSize(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CFont* pFont = pPaintManager ? pPaintManager->GetControlFont(this) : NULL;
    // Draw picks its font the same way, so the measured width fits the drawn text.
    CQKVFontDC font(pDC, pFont ? pFont : CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    return pDC->GetTextExtent(GetCaption());
}

void CQKVControlHyperlink::Draw(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CFont* pFont = pPaintManager ? pPaintManager->GetControlFont(this) : NULL;
    CQKVFontDC font(pDC, pFont ? pFont : CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    // Disabled wins over selected: grey when disabled, red when selected, otherwise blue. The old
    // colour and mode are put back below because the device context is shared with whatever is
    // drawn next.
    COLORREF clrText = !GetEnabled() ? ::GetSysColor(COLOR_GRAYTEXT) : (m_bSelected ? RGB(255, 0, 0) : RGB(0, 0, 255));
    COLORREF clrOld = pDC->SetTextColor(clrText);
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rc = GetRect();
    // DT_NOPREFIX draws '&' as an ordinary character, which is also how GetTextExtent counted it.
    CQKVPaintManager::DrawTextOnGlass(pDC, GetCaption(), rc, DT_SINGLELINE | DT_NOPREFIX, FALSE);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
}

void CQKVControlHyperlink::OnMouseMove(CPoint point)
{
    (void)point;
    if (m_hCursor)
        ::SetCursor(m_hCursor);
}

void CQKVControlHyperlink::OnClick(BOOL bKeyboard, CPoint pt)
{
    (void)bKeyboard;
    // In customise mode a click may start a drag but must never open the link.
    if (IsCustomizeMode())
    {
        if (IsCustomizeMovable())
            CustomizeStartDrag(pt);
        return;
    }
    OnExecute();
}

void CQKVControlHyperlink::OnExecute()
{
    // The link comes from a saved layout, which anyone may have changed: only web and mail addresses open.
    CString strLink = GetTooltip();
    if (!IsOpenableLink(strLink))
        return;
    s_pfnShellExecute(NULL, _T("open"), strLink, NULL, NULL, SW_SHOWNORMAL);
}

// ---------------------------------------------------------------------------------------------------------------
// Selector

CQKVControlSelector::CQKVControlSelector()
    : m_szItemsCount(5, 4), m_szItemsMax(12, 12), m_szItem(28, 28), m_szSelection(0, 0), m_szSelected(0, 0),
      m_szItemsVisible(5, 4), m_bLockUpdate(FALSE)
{
    // m_szItemsCount is the grid at the start, m_szItemsMax the limit it may grow to and m_szItem
    // the cell size. m_szItemsVisible is the grid on show, m_szSelection the block highlighted
    // from the top left, and m_szSelected the block last confirmed by releasing the button.
    m_controlType = qkvControlTypeAny;
}

void CQKVControlSelector::SetSelection(CSize szSelection, BOOL bForce)
{
    if (szSelection == m_szSelection && !bForce)
        return;
    // Stored before the notification, so a handler that asks for the selection gets the new one.
    // bForce serves callers that changed the grid or reset the control while the selection value
    // stayed equal.
    m_szSelection = szSelection;
    RedrawParent(TRUE);
    NotifySiteCode(QKV_SELECTOR_SELCHANGE);
}

void CQKVControlSelector::OnCalcDynamicSize(DWORD dwMode)
{
    (void)dwMode;
    // SetSelected asks for a layout itself while it enlarges the grid. Without this lock the
    // layout would put the grid back to its starting size.
    if (m_bLockUpdate)
        return;
    m_szSelection = CSize(0, 0);
    m_szItemsVisible = m_szItemsCount;
    SetSelection(CSize(0, 0), TRUE);
}

CSize CQKVControlSelector::GetSize(CDC* pDC)
{
    (void)pDC;
    // The default grid of 5 by 4 cells of 28 pixels measures 140 by 112.
    return CSize(m_szItemsVisible.cx * m_szItem.cx, m_szItemsVisible.cy * m_szItem.cy);
}

void CQKVControlSelector::Draw(CDC* pDC)
{
    CQKVPaintManager* pPaintManager = GetPaintManager();
    CRect rc = GetRect();
    COLORREF clrFrame = pPaintManager->GetColor(43);
    for (int y = 0; y < m_szItemsVisible.cy; y++)
    {
        for (int x = 0; x < m_szItemsVisible.cx; x++)
        {
            CRect rcItem(rc.left + x * m_szItem.cx, rc.top + y * m_szItem.cy, rc.left + (x + 1) * m_szItem.cx,
                         rc.top + (y + 1) * m_szItem.cy);
            rcItem.DeflateRect(1, 1);
            // A selection of 3 by 2 highlights columns 0 to 2 and rows 0 to 1.
            BOOL bInside = x < m_szSelection.cx && y < m_szSelection.cy;
            pDC->FillSolidRect(rcItem, ::GetSysColor(bInside ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            COLORREF clrText = bInside ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : pPaintManager->GetColor(46);
            pDC->Draw3dRect(rcItem, clrFrame, clrFrame);
            DrawItem(pDC, rcItem, clrText);
        }
    }
}

// Counts the columns and rows whose left or top edge lies strictly before the point, up to the
// grid on show. With rc.left at 10 and cells 28 wide, x = 10 gives 0 columns, 11 to 38 give 1 and
// 39 gives 2. A point left of or above the grid gives 0.
CSize CQKVControlSelector::SelectionAt(CPoint point) const
{
    CRect rc = GetRect();
    int nColumns = 0, nRows = 0;
    while (nColumns < m_szItemsVisible.cx && rc.left + nColumns * m_szItem.cx < point.x)
        nColumns++;
    while (nRows < m_szItemsVisible.cy && rc.top + nRows * m_szItem.cy < point.y)
        nRows++;
    return CSize(nColumns, nRows);
}

void CQKVControlSelector::OnMouseMove(CPoint point)
{
    SetSelection(SelectionAt(point));
}

BOOL CQKVControlSelector::SetSelected(int bSelected)
{
    // Losing the selection while the left button is held means the pointer was dragged off the
    // grid. Any other change goes straight to the base class.
    if (!bSelected && m_bSelected && ::GetKeyState(VK_LBUTTON) < 0 && m_pParent && m_pParent->GetSafeHwnd())
    {
        CPoint pt;
        ::GetCursorPos(&pt);
        m_pParent->ScreenToClient(&pt);
        CRect rc = GetRect();
        CSize szGrid = m_szItemsVisible;
        // Dragging past the right or lower edge grows the grid to cover the pointer.
        if (pt.x > rc.right)
            szGrid.cx = QKVMin(m_szItemsMax.cx, (pt.x - rc.left + m_szItem.cx - 1) / m_szItem.cx);
        if (pt.y > rc.bottom)
            szGrid.cy = QKVMin(m_szItemsMax.cy, (pt.y - rc.top + m_szItem.cy - 1) / m_szItem.cy);
        if (szGrid != m_szItemsVisible)
        {
            // The order matters. The new grid is stored first so that the layout measures it, the
            // lock keeps OnCalcDynamicSize from undoing it, and only then is the selection worked
            // out again from the pointer.
            m_szItemsVisible = szGrid;
            SetSelection(m_szSelection, TRUE);
            m_bLockUpdate = TRUE;
            m_pParent->OnRecalcLayout();
            m_bLockUpdate = FALSE;
            OnMouseMove(pt);
        }
        else
        {
            // The pointer left over another edge, or the grid is already at its limit, so nothing
            // stays highlighted.
            SetSelection(CSize(0, 0));
        }
    }
    return CQKVControl::SetSelected(bSelected);
}

void CQKVControlSelector::OnLButtonUp(CPoint point)
{
    (void)point;
    // Releasing the button with no column or no row covered chooses nothing and runs no command.
    if (m_szSelection.cx == 0 || m_szSelection.cy == 0)
        return;
    // Set before OnExecute so that the command handler can read the choice through GetChosen.
    m_szSelected = m_szSelection;
    OnExecute();
}

void CQKVControlSelector::Copy(CQKVControl* pControl, BOOL bRecursive)
{
    CQKVControl::Copy(pControl, bRecursive);
    CQKVControlSelector* pOther = dynamic_cast<CQKVControlSelector*>(pControl);
    // A source of another class hands over only the base part.
    if (!pOther || pOther == this)
        return;
    m_szItemsCount = pOther->m_szItemsCount;
    m_szItemsMax = pOther->m_szItemsMax;
    m_szItem = pOther->m_szItem;
}

void CQKVControlSelector::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVControl::DoPropExchange(pPX);
    // The same three settings that Copy takes over. The grid on show and the selection are left
    // out, because the next layout sets them anew.
    QKVExchangeSize(pPX, _T("ItemsCount"), m_szItemsCount, CSize(0, 0));
    QKVExchangeSize(pPX, _T("ItemsMax"), m_szItemsMax, CSize(0, 0));
    QKVExchangeSize(pPX, _T("ItemSize"), m_szItem, CSize(0, 0));
}
