// COleDocument and its items: the in-place state of the OLE items a document holds.
#include <framework/OleDocument.h>
#include <framework/View.h>

IMPLEMENT_DYNAMIC(CDocItem, CCmdTarget)
IMPLEMENT_DYNAMIC(COleClientItem, CDocItem)
IMPLEMENT_DYNAMIC(COleDocObjectItem, COleClientItem)
IMPLEMENT_DYNAMIC(COleDocument, CDocument)

CDocItem::CDocItem() : m_pDocument(NULL)
{
}

CDocItem::~CDocItem()
{
    if (m_pDocument != NULL)
        m_pDocument->RemoveItem(this);
}

COleClientItem::COleClientItem() : m_nItemState(emptyState), m_pView(NULL)
{
}

COleClientItem::~COleClientItem()
{
}

void COleClientItem::SetInPlaceActive(CView* pView, BOOL bUIActive)
{
    m_pView = pView;
    m_nItemState = pView == NULL ? loadedState : bUIActive ? activeUIState : activeState;
}

void COleClientItem::Deactivate()
{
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
    COleDocument::DeleteContents();
}

void COleDocument::AddItem(CDocItem* pItem)
{
    if (pItem == NULL || pItem->m_pDocument == this)
        return;
    if (pItem->m_pDocument != NULL)
        pItem->m_pDocument->RemoveItem(pItem);
    m_docItemList.AddTail(pItem);
    pItem->m_pDocument = this;
}

void COleDocument::RemoveItem(CDocItem* pItem)
{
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
    while (pos != NULL) {
        COleClientItem* pItem = DYNAMIC_DOWNCAST(COleClientItem, GetNextItem(pos));
        if (pItem != NULL)
            return pItem;
    }
    return NULL;
}

COleClientItem* COleDocument::GetInPlaceActiveItem(CWnd* pWnd)
{
    POSITION pos = GetStartPosition();
    while (pos != NULL) {
        COleClientItem* pItem = GetNextClientItem(pos);
        if (pItem != NULL && pItem->IsInPlaceActive() &&
            (pWnd == NULL || reinterpret_cast<CWnd*>(pItem->m_pView) == pWnd))
            return pItem;
    }
    return NULL;
}

void COleDocument::DeleteContents()
{
    while (!m_docItemList.IsEmpty()) {
        CDocItem* pItem = static_cast<CDocItem*>(m_docItemList.RemoveHead());
        pItem->m_pDocument = NULL;
        pItem->InternalRelease();   // items are reference counted from their creation
    }
    CDocument::DeleteContents();
}
