// The items a gallery shows. One collection belongs to the action of a command id, so every gallery of
// that id shows the same items; each item has an id, an image index, texts, a size and may be a label
// that heads a group. The collection measures items, may draw them first (a hook a derived collection
// overrides), and tells the galleries of its action when it changes.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Geometry.h>
#include <framework/String.h>

class CDC;
class CQKVCommandBars;
class CQKVControlAction;
class CQKVControlGallery;
class CQKVControlGalleryItems;
class CQKVImageManager;

class CQKVControlGalleryItem : public CCmdTarget
{
public:
    CQKVControlGalleryItem();

    int GetID() const { return m_nId; }
    void SetID(int nId) { m_nId = nId; }
    int GetIndex() const { return m_nIndex; }
    // Negative: no image.
    int GetImageIndex() const { return m_nImage; }
    void SetImageIndex(int nImage) { m_nImage = nImage; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption; }
    CString GetToolTip() const { return m_strToolTip; }
    void SetToolTip(LPCTSTR lpszToolTip) { m_strToolTip = lpszToolTip; }
    CString GetDescription() const { return m_strDescription; }
    void SetDescription(LPCTSTR lpszDescription) { m_strDescription = lpszDescription; }
    BOOL IsLabel() const { return m_bLabel; }
    // The own size when set, else the collection's item size; a label spans the row (width 0).
    virtual CSize GetSize() const;
    void SetSize(CSize sz) { m_szItem = sz; }
    CQKVControlGalleryItems* GetItems() const { return m_pItems; }

    // A label through the gallery paint manager; an item as a highlight rectangle of the paint manager's
    // popup look with its image, else its caption, centred.
    virtual void Draw(CDC* pDC, CQKVControlGallery* pGallery, CRect rcItem, BOOL bEnabled, BOOL bSelected,
                      BOOL bPressed, BOOL bChecked);

protected:
    int m_nId;
    int m_nIndex;
    int m_nImage;
    CString m_strCaption;
    CString m_strToolTip;
    CString m_strDescription;
    BOOL m_bLabel;
    CSize m_szItem;
    CQKVControlGalleryItems* m_pItems;

    friend class CQKVControlGalleryItems;
};

class CQKVControlGalleryItems : public CCmdTarget
{
public:
    CQKVControlGalleryItems();
    virtual ~CQKVControlGalleryItems();

    // The collection of the action of nId in pCommandBars, made and attached on first use.
    static CQKVControlGalleryItems* AFX_CDECL CreateItems(CQKVCommandBars* pCommandBars, int nId);

    int GetItemCount() const { return (int)m_arrItems.GetSize(); }
    // NULL outside the range.
    CQKVControlGalleryItem* GetItem(int nIndex) const;
    // The collection takes the item's reference.
    CQKVControlGalleryItem* InsertItem(int nIndex, CQKVControlGalleryItem* pItem);
    CQKVControlGalleryItem* AddItem(int nId, LPCTSTR lpszCaption, int nImage = -1);
    CQKVControlGalleryItem* AddLabel(LPCTSTR lpszCaption);
    void Remove(int nIndex);
    void RemoveAll();

    CSize GetItemSize() const { return m_szItem; }
    void SetItemSize(CSize sz);
    CQKVImageManager* GetImageManager() const { return m_pImageManager; }
    void SetImageManager(CQKVImageManager* pImageManager);
    // Single items may be redrawn alone; otherwise every change redraws the whole gallery.
    BOOL IsClipItems() const { return m_bClipItems; }
    void SetClipItems(BOOL bClipItems) { m_bClipItems = bClipItems; }

    // Draws an item before the item itself may: FALSE lets the item draw itself.
    virtual BOOL PreDrawItem(CDC* pDC, CQKVControlGallery* pGallery, CQKVControlGalleryItem* pItem, CRect rcItem,
                             BOOL bEnabled, BOOL bSelected, BOOL bPressed, BOOL bChecked);

    CQKVControlAction* GetAction() const { return m_pAction; }
    void SetAction(CQKVControlAction* pAction) { m_pAction = pAction; }

protected:
    // Renumbers the items and lays out every gallery of the action again.
    void OnItemsChanged();

    CArray<CQKVControlGalleryItem*, CQKVControlGalleryItem*> m_arrItems;
    CSize m_szItem;
    CQKVImageManager* m_pImageManager;
    BOOL m_bClipItems;
    CQKVControlAction* m_pAction;
};
