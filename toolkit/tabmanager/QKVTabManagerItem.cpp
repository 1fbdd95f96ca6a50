/*
 * Holds one tab's caption, colour, state, rectangle, markup and close buttons, and draws its icon.
 * What the tab shows and whether it is selected, highlighted or pressed is asked of the manager,
 * so an item without one falls back to its own fields and reports none of those states. Setters
 * return early when nothing changes; otherwise they store the value first and then have the
 * manager lay out or redraw, since that work reads the item back.
 */
#include "tabmanager/QKVTabManagerItem.h"

#include "tabmanager/QKVTabPaintManager.h"

#include "common/QKVImageManager.h"
#include "common/QKVMarkupServices.h"
#include "markup/QKVMarkup.h"

IMPLEMENT_DYNAMIC(CQKVTabManagerItem, CCmdTarget)

CQKVTabManagerItem::CQKVTabManagerItem()
    : m_nButtonLength(0), m_nContentLength(0), m_nImage(-1), m_nIndex(-1), m_bEnabled(TRUE), m_bVisible(TRUE),
      m_hWnd(NULL), m_hIcon(NULL), m_dwData(0), m_rcItem(0, 0, 0, 0), m_clrItem(0), m_pTabManager(NULL),
      m_nItemRow(0), m_bClosable(TRUE), m_pMarkupUIElement(NULL)
{
}

CQKVTabManagerItem::~CQKVTabManagerItem()
{
    // Harmless if the item was already told of its removal: the first pass empties the button
    // list, so this one finds nothing to delete.
    OnRemoved();
    ReleaseMarkup();
}

void CQKVTabManagerItem::OnRemoved()
{
    for (int i = 0; i < GetNavigateButtonCount(); i++)
        delete m_arrNavigateButtons[i];
    m_arrNavigateButtons.RemoveAll();
}

void CQKVTabManagerItem::ReleaseMarkup()
{
    QKVMarkupReleaseElement(&m_pMarkupUIElement);
}

CString CQKVTabManagerItem::GetCaption() const
{
    return m_pTabManager ? m_pTabManager->GetItemCaption(this) : m_strCaption;
}

void CQKVTabManagerItem::SetCaption(LPCTSTR lpszCaption)
{
    CString strCaption(lpszCaption);
    if (wcscmp(strCaption, m_strCaption) == 0)
        return;
    m_strCaption = strCaption;
    // The old element must go before the pointer is overwritten below. Without a markup context
    // the caption then stays plain text.
    ReleaseMarkup();

    if (m_pTabManager && m_pTabManager->GetMarkupContext())
    {
        // Declared as UTF-8 when it goes beyond ASCII, so every character of the caption survives.
        m_pMarkupUIElement = QKVMarkupParseText(m_pTabManager->GetMarkupContext(), QKVMarkupEncodeText(strCaption));
    }
    if (m_pTabManager)
        m_pTabManager->Reposition();
}

COLORREF CQKVTabManagerItem::GetColor() const
{
    return m_pTabManager ? m_pTabManager->GetItemColor(this) : CQKVTabManager::GetAutomaticColor(m_clrItem);
}

void CQKVTabManagerItem::SetColor(COLORREF clr)
{
    // Compares stored codes, not displayed colours: 0x1000002 and the colour it resolves to count
    // as different.
    if (m_clrItem == clr)
        return;
    m_clrItem = clr;
    if (m_pTabManager)
        m_pTabManager->RedrawControl(m_rcItem, FALSE);
}

void CQKVTabManagerItem::SetVisible(BOOL bVisible)
{
    if (m_bVisible == bVisible)
        return;
    m_bVisible = bVisible;
    if (m_pTabManager)
        m_pTabManager->Reposition();
}

void CQKVTabManagerItem::SetEnabled(BOOL bEnabled)
{
    if (m_bEnabled == bEnabled)
        return;
    m_bEnabled = bEnabled;
    if (m_pTabManager)
        m_pTabManager->Reposition();
}

void CQKVTabManagerItem::Select()
{
    // Goes straight to OnItemClick, so OnBeforeItemClick, which ClickItem consults first, gets no
    // chance to refuse.
    if (m_pTabManager)
        m_pTabManager->OnItemClick(this);
}

void CQKVTabManagerItem::Remove()
{
    // Relies on the index that OnItemsChanged renumbers; the initial -1 lies outside the items, so
    // DeleteItem would answer FALSE.
    if (m_pTabManager)
        m_pTabManager->DeleteItem(m_nIndex);
}

BOOL CQKVTabManagerItem::IsSelected() const
{
    return m_pTabManager && m_pTabManager->GetSelectedItem() == this;
}

BOOL CQKVTabManagerItem::IsHighlighted() const
{
    return m_pTabManager && m_pTabManager->GetHighlightedItem() == this;
}

BOOL CQKVTabManagerItem::IsPressed() const
{
    return m_pTabManager && m_pTabManager->GetPressedItem() == this;
}

BOOL CQKVTabManagerItem::IsFocused() const
{
    // IsSelected is false without a manager, which keeps the second call from dereferencing NULL.
    return IsSelected() && m_pTabManager->IsFocused();
}

void CQKVTabManagerItem::SetRect(const CRect& rc)
{
    m_rcItem = rc;
    // Empty rectangles keep buttons from being drawn at their old place, so they must be
    // positioned after this call, not before.
    for (int i = 0; i < GetNavigateButtonCount(); i++)
        m_arrNavigateButtons[i]->SetRect(CRect(0, 0, 0, 0));
}

void CQKVTabManagerItem::DrawImage(CDC* pDC, CRect rcIcon, CQKVImageManagerIcon* pImage)
{
    if (pImage == NULL)
        return;

    // The first match wins: a selected tab under the mouse gets the hot icon, and a disabled one
    // ignores both states.
    CQKVImageManagerIconHandle& hIcon = !m_bEnabled      ? pImage->GetDisabledIcon(TRUE)
                                        : IsHighlighted() ? pImage->GetHotIcon()
                                        : IsSelected()    ? pImage->GetCheckedIcon()
                                                          : pImage->GetIcon();

    CQKVTabPaintManager* pPaintManager = m_pTabManager ? m_pTabManager->GetPaintManager() : NULL;
    int nPosition = m_pTabManager ? m_pTabManager->GetPosition() : 0;
    // Only square icons turn, because a quarter turn would make a 16 by 24 picture 24 by 16 and no
    // longer fit rcIcon.
    if (rcIcon.Width() == rcIcon.Height() && pPaintManager && pPaintManager->m_bTurnVerticalIcons &&
        (nPosition == qkvTabPositionLeft || nPosition == qkvTabPositionRight))
    {
        if (DrawRotatedImage(pDC, rcIcon, pImage, hIcon))
            return;
    }
    // Also reached when the turned drawing fails, so the icon then appears upright.
    pImage->Draw(pDC, rcIcon.TopLeft(), hIcon, rcIcon.Width(), rcIcon.Height());
}

BOOL CQKVTabManagerItem::DrawRotatedImage(CDC* pDC, CRect rcIcon, CQKVImageManagerIcon* pImage,
                                          CQKVImageManagerIconHandle& hIcon)
{
    // A quarter turn clockwise: the turn the right position gives a picture made for the top.
    return CQKVTabPaintManager::DrawTurned(pDC, rcIcon, qkvTabPositionRight, (COLORREF)-1,
                                           [&](CDC* pImageDC, CRect rc) {
                                               pImage->Draw(pImageDC, rc.TopLeft(), hIcon, rc.Width(), rc.Height());
                                           });
}
