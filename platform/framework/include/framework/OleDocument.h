// COleDocument: a document holding items (CDocItem), among them OLE client items (COleClientItem) that may be
// active in place in one of its views; COleDocObjectItem is such an item showing a whole document object. The
// framework makes and activates no embedded objects of its own: it keeps the items and their in-place state so
// that code over frames and views can tell whether a view shows an active object.
#pragma once

#include <framework/Core.h>
#include <framework/CmdTarget.h>
#include <framework/CollClasses.h>
#include <framework/Document.h>

class CWnd;
class CView;
class COleDocument;

class CDocItem : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocItem)
public:
    CDocItem();
    virtual ~CDocItem();   // leaves its document
    COleDocument* GetDocument() const { return m_pDocument; }

    COleDocument* m_pDocument;
};

class COleClientItem : public CDocItem
{
    DECLARE_DYNAMIC(COleClientItem)
public:
    enum ItemState { emptyState, loadedState, openState, activeState, activeUIState };

    COleClientItem();
    virtual ~COleClientItem();

    UINT GetItemState() const { return m_nItemState; }
    BOOL IsInPlaceActive() const { return m_nItemState == activeState || m_nItemState == activeUIState; }
    // In-place activation in a view (its window) and back.
    void SetInPlaceActive(CView* pView, BOOL bUIActive = TRUE);
    void Deactivate();
    CView* GetActiveView() const { return m_pView; }

    UINT m_nItemState;
    CView* m_pView;   // the view the item is active in
};

class COleDocObjectItem : public COleClientItem
{
    DECLARE_DYNAMIC(COleDocObjectItem)
public:
    COleDocObjectItem();
    virtual ~COleDocObjectItem();
};

class COleDocument : public CDocument
{
    DECLARE_DYNAMIC(COleDocument)
public:
    COleDocument();
    virtual ~COleDocument();   // deletes its items

    virtual void AddItem(CDocItem* pItem);
    virtual void RemoveItem(CDocItem* pItem);
    virtual POSITION GetStartPosition() const { return m_docItemList.GetHeadPosition(); }
    virtual CDocItem* GetNextItem(POSITION& pos) const;
    COleClientItem* GetNextClientItem(POSITION& pos) const;
    // The item active in place in pWnd (a view of the document), NULL when there is none.
    virtual COleClientItem* GetInPlaceActiveItem(CWnd* pWnd);

    virtual void DeleteContents() override;   // the items go

    CPtrList m_docItemList;
};
