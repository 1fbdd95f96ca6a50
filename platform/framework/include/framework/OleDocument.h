// COleDocument: a document holding items (CDocItem), among them OLE client items (COleClientItem) that may be
// active in place in one of its views; COleDocObjectItem is such an item showing a whole document object. The
// framework makes and activates no embedded objects of its own: it keeps the items and their in-place state so
// that code over frames and views can tell whether a view shows an active object. An item may carry the
// object's IOleObject (given by the application); AfxOleSetEditMenu puts that object's verbs into a menu.
#pragma once

#include <framework/Core.h>
#include <framework/CmdTarget.h>
#include <framework/CollClasses.h>
#include <framework/Document.h>

#include <ole2.h>

class CWnd;
class CView;
class COleDocument;
class CMenu;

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
    // The embedded object; the item holds a reference (NULL lets it go).
    void SetOleObject(LPOLEOBJECT lpObject);
    // The object's name of a kind (USERCLASSTYPE_FULL, _SHORT, _APPNAME); empty without an object.
    void GetUserType(USERCLASSTYPE nUserClassType, CString& rString) const;

    UINT m_nItemState;
    CView* m_pView;   // the view the item is active in
    LPOLEOBJECT m_lpObject;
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
    // The one client item the view reports selected; NULL when it reports none or several.
    virtual COleClientItem* GetPrimarySelectedItem(CView* pView);

    virtual void DeleteContents() override;   // the items go

    CPtrList m_docItemList;
};

// Makes the item at position iMenuItem of pMenu the object's verb entry: "&Object", greyed, without an item
// or object; "<verb> <type> &Object" for an object with one verb; else a submenu "<type> &Object" with the
// verbs (those the object puts on container menus), ids from nIDVerbMin on (never beyond nIDVerbMax when
// given), and with nIDConvert a "Con&vert..." item after a separator. An object that lists no verbs gets
// its type name, greyed.
void AFXAPI AfxOleSetEditMenu(COleClientItem* pClient, CMenu* pMenu, UINT iMenuItem, UINT nIDVerbMin,
                              UINT nIDVerbMax = 0, UINT nIDConvert = 0);
