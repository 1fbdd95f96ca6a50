// COleDocument and its items: the in-place state of the OLE items a document holds.
#include <framework/OleDocument.h>
#include <framework/FrameworkRes.h>
#include <framework/Menu.h>
#include <framework/View.h>

#include <vector>

// Keeps a document's list of items and the OLE object, view and in-place state of its client
// items. The list and the item's m_pDocument point at each other, and AddItem, RemoveItem,
// DeleteContents and the item's destructor keep the two sides in step. The searches for an active
// or selected item walk the list through GetNextClientItem, which passes over other kinds of item.
// AfxOleSetEditMenu works apart from the list: it asks one item's object for its verbs and builds
// the Object menu entry from them.
IMPLEMENT_DYNAMIC(CDocItem, CCmdTarget)
IMPLEMENT_DYNAMIC(COleClientItem, CDocItem)
IMPLEMENT_DYNAMIC(COleDocObjectItem, COleClientItem)
IMPLEMENT_DYNAMIC(COleDocument, CDocument)

CDocItem::CDocItem() : m_pDocument(NULL)
{
}

// Unlinks the item so that the list keeps no dangling pointer. DeleteContents clears m_pDocument
// beforehand, and then nothing is left to do here.
CDocItem::~CDocItem()
{
    if (m_pDocument != NULL)
        m_pDocument->RemoveItem(this);
}

COleClientItem::COleClientItem() : m_nItemState(emptyState), m_pView(NULL), m_lpObject(NULL)
{
}

COleClientItem::~COleClientItem()
{
    SetOleObject(NULL);
}

void COleClientItem::SetOleObject(LPOLEOBJECT lpObject)
{
    // AddRef comes before the old object's Release: if the same object is set again and this item
    // holds its last reference, the other order would destroy it. The item owns one reference of
    // its own.
    if (lpObject != NULL)
        lpObject->AddRef();
    if (m_lpObject != NULL)
        m_lpObject->Release();
    m_lpObject = lpObject;
}

void COleClientItem::GetUserType(USERCLASSTYPE nUserClassType, CString& rString) const
{
    // Emptied first, so the caller gets an empty string when there is no object or it gives no
    // name. The object allocates the name and this method must free it; CoTaskMemFree accepts
    // NULL.
    rString.Empty();
    LPOLESTR lpszType = NULL;
    if (m_lpObject != NULL && SUCCEEDED(m_lpObject->GetUserType((DWORD)nUserClassType, &lpszType)) &&
        lpszType != NULL)
        rString = lpszType;
    ::CoTaskMemFree(lpszType);
}

void COleClientItem::SetInPlaceActive(CView* pView, BOOL bUIActive)
{
    m_pView = pView;
    m_nItemState = pView == NULL ? loadedState : bUIActive ? activeUIState : activeState;
}

void COleClientItem::Deactivate()
{
    // The view is forgotten in any case, but the state falls back to loaded only from an in-place
    // active one.
    m_pView = NULL;
    if (IsInPlaceActive())
        m_nItemState = loadedState;
}

COleDocObjectItem::COleDocObjectItem()
{
}

COleDocObjectItem::~COleDocObjectItem()
{
}

COleDocument::COleDocument()
{
}

COleDocument::~COleDocument()
{
    // Releases the items while the list still exists. Overrides in derived classes are already out
    // of reach in a base destructor, hence the qualified call.
    COleDocument::DeleteContents();
}

void COleDocument::AddItem(CDocItem* pItem)
{
    if (pItem == NULL || pItem->m_pDocument == this)
        return;
    // An item belongs to one document at a time, so it is moved, not shared. No reference is
    // added: the list takes over the one from the item's creation, and DeleteContents releases it.
    if (pItem->m_pDocument != NULL)
        pItem->m_pDocument->RemoveItem(pItem);
    m_docItemList.AddTail(pItem);
    pItem->m_pDocument = this;
}

void COleDocument::RemoveItem(CDocItem* pItem)
{
    // An item that is not in the list is tolerated. Nothing is released here, which the item's
    // destructor depends on; after a direct call the reference is the caller's.
    POSITION pos = m_docItemList.Find(pItem);
    if (pos != NULL)
        m_docItemList.RemoveAt(pos);
    if (pItem->m_pDocument == this)
        pItem->m_pDocument = NULL;
}

CDocItem* COleDocument::GetNextItem(POSITION& pos) const
{
    return static_cast<CDocItem*>(m_docItemList.GetNext(pos));
}

COleClientItem* COleDocument::GetNextClientItem(POSITION& pos) const
{
    // May return NULL although pos was set on entry, when only other kinds of item remained.
    // Callers therefore test the result as well as pos.
    while (pos != NULL)
    {
        COleClientItem* pItem = DYNAMIC_DOWNCAST(COleClientItem, GetNextItem(pos));
        if (pItem != NULL)
            return pItem;
    }
    return NULL;
}

COleClientItem* COleDocument::GetInPlaceActiveItem(CWnd* pWnd)
{
    POSITION pos = GetStartPosition();
    while (pos != NULL)
    {
        COleClientItem* pItem = GetNextClientItem(pos);
        if (pItem != NULL && pItem->IsInPlaceActive() &&
            (pWnd == NULL || reinterpret_cast<CWnd*>(pItem->m_pView) == pWnd))
            return pItem;
    }
    return NULL;
}

COleClientItem* COleDocument::GetPrimarySelectedItem(CView* pView)
{
    if (pView == NULL)
        return NULL;
    COleClientItem* pSelected = NULL;
    POSITION pos = GetStartPosition();
    while (pos != NULL)
    {
        COleClientItem* pItem = GetNextClientItem(pos);
        if (pItem != NULL && pView->IsSelected(pItem))
        {
            // A second selected item makes the choice ambiguous, so the answer is NULL, as for no
            // selection.
            if (pSelected != NULL)
                return NULL;
            pSelected = pItem;
        }
    }
    return pSelected;
}

void COleDocument::DeleteContents()
{
    while (!m_docItemList.IsEmpty())
    {
        // The item leaves the list and loses its back pointer before the release, so its
        // destructor does not call RemoveItem. Testing IsEmpty afresh, with no saved position,
        // holds up even if a release removes further items.
        CDocItem* pItem = static_cast<CDocItem*>(m_docItemList.RemoveHead());
        pItem->m_pDocument = NULL;
        pItem->InternalRelease();   // items are reference counted from their creation
    }
    CDocument::DeleteContents();
}

// ---------------------------------------------------------------------------------------------------------------
// The verb entry of an edit menu

namespace
{
struct ObjectVerb
{
    CString strName;
    UINT nFlags;
};

// The verbs the object puts on container menus, in the object's order.
std::vector<ObjectVerb> ContainerMenuVerbs(LPOLEOBJECT lpObject)
{
    std::vector<ObjectVerb> verbs;
    LPENUMOLEVERB lpEnum = NULL;
    // An object that cannot list its verbs yields an empty vector, which the menu code shows as a
    // greyed entry.
    if (FAILED(lpObject->EnumVerbs(&lpEnum)) || lpEnum == NULL)
        return verbs;
    OLEVERB verb;
    ULONG nFetched = 0;
    while (lpEnum->Next(1, &verb, &nFetched) == S_OK && nFetched == 1)
    {
        // Negative numbers are OLE's predefined verbs and stay off the menu, like unnamed ones.
        // The name is copied into a CString, so the enumerator's string is freed whether or not
        // the verb is kept.
        if (verb.lVerb >= 0 && (verb.grfAttribs & OLEVERBATTRIB_ONCONTAINERMENU) && verb.lpszVerbName != NULL &&
            verb.lpszVerbName[0] != 0)
            verbs.push_back({CString(verb.lpszVerbName), verb.fuFlags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)});
        ::CoTaskMemFree(verb.lpszVerbName);
    }
    lpEnum->Release();
    return verbs;
}

// A program without the framework's resources still gets a readable entry.
CString LoadFrameworkString(UINT nID, LPCTSTR lpszDefault)
{
    CString str;
    if (!str.LoadString(nID))
        str = lpszDefault;
    return str;
}
} // namespace

// Fills the container's Object item in the Edit menu: greyed when no object is selected, the one verb as
// a plain item, or a popup of the object's verbs (with Convert when asked).
void AFXAPI AfxOleSetEditMenu(COleClientItem* pClient, CMenu* pMenu, UINT iMenuItem, UINT nIDVerbMin,
                              UINT nIDVerbMax, UINT nIDConvert)
{
    if (pMenu == NULL || pMenu->GetSafeHmenu() == NULL)
        return;
    const UINT nByPos = MF_BYPOSITION | MF_STRING;
    if (pClient == NULL || pClient->m_lpObject == NULL)
    {
        pMenu->ModifyMenu(iMenuItem, nByPos | MF_GRAYED, nIDVerbMin,
                          LoadFrameworkString(AFX_IDS_OBJECT_MENUITEM, _T("&Object")));
        return;
    }
    CString strType;
    pClient->GetUserType(USERCLASSTYPE_SHORT, strType);
    std::vector<ObjectVerb> verbs = ContainerMenuVerbs(pClient->m_lpObject);
    // Both ends of the id range count: 100 to 102 leaves room for three verbs. A maximum of 0 sets
    // no limit.
    if (nIDVerbMax >= nIDVerbMin && nIDVerbMax != 0 && verbs.size() > nIDVerbMax - nIDVerbMin + 1)
        verbs.resize(nIDVerbMax - nIDVerbMin + 1);

    CString strText;
    const CString strTypeFormat = LoadFrameworkString(AFX_IDS_OBJECT_TYPE_MENUITEM, _T("%1 &Object"));
    if (verbs.empty())
    {
        strText.FormatMessage(strTypeFormat, (LPCTSTR)strType);
        pMenu->ModifyMenu(iMenuItem, nByPos | MF_GRAYED, nIDVerbMin, strText);
        return;
    }
    // With Convert on offer, even a single verb needs the popup.
    if (verbs.size() == 1 && nIDConvert == 0)
    {
        // The verb's own mnemonic gives way to the one of "Object".
        CString strVerb = verbs[0].strName;
        strVerb.Remove(_T('&'));
        strText.FormatMessage(LoadFrameworkString(AFX_IDS_OBJECT_VERB_MENUITEM, _T("%1 %2 &Object")),
                              (LPCTSTR)strVerb, (LPCTSTR)strType);
        pMenu->ModifyMenu(iMenuItem, nByPos | verbs[0].nFlags, nIDVerbMin, strText);
        return;
    }
    CMenu popup;
    if (!popup.CreatePopupMenu())
        return;
    // Ids follow the position in the filtered list, not lVerb: verbs 0 and 2 get nIDVerbMin and
    // nIDVerbMin + 1.
    for (size_t i = 0; i < verbs.size(); i++)
        popup.AppendMenu(MF_STRING | verbs[i].nFlags, nIDVerbMin + (UINT)i, verbs[i].strName);
    if (nIDConvert != 0)
    {
        popup.AppendMenu(MF_SEPARATOR);
        popup.AppendMenu(MF_STRING, nIDConvert, LoadFrameworkString(AFX_IDS_CONVERT_MENUITEM, _T("Con&vert...")));
    }
    strText.FormatMessage(strTypeFormat, (LPCTSTR)strType);
    // Detach hands the popup to the menu; otherwise the destructor of popup would destroy it on
    // return.
    pMenu->ModifyMenu(iMenuItem, nByPos | MF_POPUP, (UINT_PTR)popup.Detach(), strText);
}
