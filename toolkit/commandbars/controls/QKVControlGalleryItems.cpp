/*
 * Keeps gallery items in an array and draws single items. Additions, removals and a new default
 * size end in OnItemsChanged, which renumbers the items and then lays out and repaints the
 * galleries found among the action's controls. An item reaches its default size and its images
 * through a back pointer to the collection, set on insertion and cleared on removal. CreateItems
 * ties a collection to the action of a command id.
 */
#include "commandbars/controls/QKVControlGalleryItems.h"

#include <framework/Gdi.h>

#include "common/QKVImageManager.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlAction.h"
#include "commandbars/controls/QKVControlGallery.h"
#include "commandbars/themes/QKVControlGalleryPaintManager.h"
#include "commandbars/themes/QKVPaintManager.h"

// ---------------------------------------------------------------------------------------------------------------
// Item

CQKVControlGalleryItem::CQKVControlGalleryItem()
    : m_nId(0), m_nIndex(-1), m_nImage(-1), m_bLabel(FALSE), m_szItem(0, 0), m_pItems(NULL)
{
}

CSize CQKVControlGalleryItem::GetSize() const
{
    // A label has a fixed height of 20 and ignores a size given through SetSize.
    if (m_bLabel)
        return CSize(0, 20);
    // (0, 0) stands for "no own size". A partly filled size such as (0, 30) counts as set and is
    // returned whole, and an item outside a collection has no default to fall back on.
    if (m_szItem != CSize(0, 0) || !m_pItems)
        return m_szItem;
    return m_pItems->GetItemSize();
}

void CQKVControlGalleryItem::Draw(CDC* pDC, CQKVControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected,
                                  BOOL bPressed, BOOL bChecked)
{
    CQKVPaintManager* pPaintManager = pGallery->GetPaintManager();
    if (m_bLabel)
    {
        CQKVControlGalleryPaintManager* pGalleryPaintManager = pGallery->GetGalleryPaintManager();
        if (pGalleryPaintManager)
            pGalleryPaintManager->DrawLabel(pDC, this, rcItem);
        return;
    }
    // The highlight goes first because the image or caption is painted over it.
    pPaintManager->DrawRectangle(pDC, rcItem, bSelected, bPressed, bEnabled, bChecked, FALSE, qkvBarTypePopup,
                                 qkvBarPopup);
    CQKVImageManager* pImages = m_pItems ? m_pItems->GetImageManager() : NULL;
    // No collection, no image manager, a negative index or a missing icon all lead to the caption
    // branch below.
    CQKVImageManagerIcon* pImage = pImages && m_nImage >= 0 ? pImages->GetImage((UINT)m_nImage, 16) : NULL;
    if (pImage)
    {
        CSize sz(pImage->GetWidth(), pImage->GetHeight());
        // Centres the icon: a 16 wide image in a 40 wide item starts 12 to the right of its left
        // edge.
        CPoint pt(rcItem.left + (rcItem.Width() - sz.cx) / 2, rcItem.top + (rcItem.Height() - sz.cy) / 2);
        pPaintManager->DrawImage(pDC, pt, sz, pImage, bSelected, bPressed, bEnabled, bChecked, FALSE, FALSE);
        return;
    }
    // Font, text colour and background mode are put back at the end, since the caller goes on
    // using the same device context.
    CFont* pOldFont = pDC->SelectObject(pPaintManager->GetRegularFont());
    COLORREF clrOld = pDC->SetTextColor(pPaintManager->GetRectangleTextColor(bSelected, bPressed, bEnabled, bChecked,
                                                                             FALSE, qkvBarTypePopup, qkvBarPopup));
    int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText(rcItem);
    rcText.DeflateRect(2, 0);
    pDC->DrawText(m_strCaption, rcText, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(clrOld);
    pDC->SelectObject(pOldFont);
}

// ---------------------------------------------------------------------------------------------------------------
// Collection

CQKVControlGalleryItems::CQKVControlGalleryItems()
    : m_szItem(20, 20), m_pImageManager(NULL), m_bClipItems(TRUE), m_pAction(NULL)
{
}

CQKVControlGalleryItems::~CQKVControlGalleryItems()
{
    // Cleared first so that OnItemsChanged, called at the end of RemoveAll, returns before it
    // reaches a gallery during destruction.
    m_pAction = NULL;
    RemoveAll();
    SetImageManager(NULL);
}

CQKVControlGalleryItems* CQKVControlGalleryItems::CreateItems(CQKVCommandBars* pCommandBars, int nId)
{
    if (!pCommandBars || !pCommandBars->GetActions())
        return NULL;
    CQKVControlAction* pAction = pCommandBars->GetActions()->Add(nId);
    if (!pAction)
        return NULL;
    if (!pAction->GetGalleryItems())
    {
        CQKVControlGalleryItems* pItems = new CQKVControlGalleryItems();
        pAction->SetGalleryItems(pItems);
        // Drops the reference held since construction, leaving the collection to the one the
        // action holds.
        pItems->InternalRelease();
    }
    return pAction->GetGalleryItems();
}

CQKVControlGalleryItem* CQKVControlGalleryItems::GetItem(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetItemCount() ? m_arrItems[nIndex] : NULL;
}

CQKVControlGalleryItem* CQKVControlGalleryItems::InsertItem(int nIndex, CQKVControlGalleryItem* pItem)
{
    if (!pItem)
        return NULL;
    // A bad index appends; AddItem and AddLabel pass -1 for this.
    if (nIndex < 0 || nIndex > GetItemCount())
        nIndex = GetItemCount();
    // The back pointer is not counted, so Remove and RemoveAll must clear it for items that
    // someone else still holds.
    pItem->m_pItems = this;
    m_arrItems.InsertAt(nIndex, pItem);
    OnItemsChanged();
    return pItem;
}

CQKVControlGalleryItem* CQKVControlGalleryItems::AddItem(int nId, LPCTSTR lpszCaption, int nImage)
{
    CQKVControlGalleryItem* pItem = new CQKVControlGalleryItem();
    pItem->m_nId = nId;
    pItem->m_strCaption = lpszCaption;
    pItem->m_nImage = nImage;
    return InsertItem(-1, pItem);
}

CQKVControlGalleryItem* CQKVControlGalleryItems::AddLabel(LPCTSTR lpszCaption)
{
    CQKVControlGalleryItem* pItem = new CQKVControlGalleryItem();
    pItem->m_strCaption = lpszCaption;
    pItem->m_bLabel = TRUE;
    return InsertItem(-1, pItem);
}

void CQKVControlGalleryItems::Remove(int nIndex)
{
    CQKVControlGalleryItem* pItem = GetItem(nIndex);
    if (!pItem)
        return;
    // The item leaves the array before its release, which may destroy it, so that OnItemsChanged
    // walks only live items.
    m_arrItems.RemoveAt(nIndex);
    pItem->m_pItems = NULL;
    pItem->InternalRelease();
    OnItemsChanged();
}

void CQKVControlGalleryItems::RemoveAll()
{
    for (int i = 0; i < GetItemCount(); i++)
    {
        m_arrItems[i]->m_pItems = NULL;
        m_arrItems[i]->InternalRelease();
    }
    m_arrItems.RemoveAll();
    OnItemsChanged();
}

void CQKVControlGalleryItems::SetItemSize(CSize sz)
{
    m_szItem = sz;
    OnItemsChanged();
}

void CQKVControlGalleryItems::SetImageManager(CQKVImageManager* pImageManager)
{
    // Referencing the new manager before releasing the old one keeps it alive when the same
    // manager is set again.
    if (pImageManager)
        pImageManager->InternalAddRef();
    if (m_pImageManager)
        m_pImageManager->InternalRelease();
    m_pImageManager = pImageManager;
}

BOOL CQKVControlGalleryItems::PreDrawItem(CDC* pDC, CQKVControlGallery* pGallery, CQKVControlGalleryItem* pItem,
                                          CRect rcItem, BOOL bEnabled, BOOL bSelected, BOOL bPressed, BOOL bChecked)
{
    (void)pDC; (void)pGallery; (void)pItem; (void)rcItem; (void)bEnabled; (void)bSelected; (void)bPressed; (void)bChecked;
    return FALSE;
}

void CQKVControlGalleryItems::OnItemsChanged()
{
    // Indices are renewed before any gallery lays out again: after removing item 1 of four, the
    // former items 2 and 3 become 1 and 2.
    for (int i = 0; i < GetItemCount(); i++)
        m_arrItems[i]->m_nIndex = i;
    if (!m_pAction)
        return;
    for (int i = 0; i < m_pAction->GetControlCount(); i++)
    {
        // The action may also have controls of other kinds; the cast skips them.
        CQKVControlGallery* pGallery = dynamic_cast<CQKVControlGallery*>(m_pAction->GetControl(i));
        if (pGallery)
        {
            pGallery->RepositionItems();
            pGallery->RedrawParent(FALSE);
        }
    }
}
