// OLE drop targets (the system's IDropTarget calls reaching the virtual handlers) and the in-place state of the
// items of an OLE document.
#include <framework/OleData.h>
#include <framework/OleDocument.h>
#include <framework/Menu.h>
#include <framework/OleDropTarget.h>
#include <framework/View.h>
#include <framework/Wnd.h>

#include <gtest/gtest.h>

#include "test_ole_object.h"

#include <string>
#include <vector>

namespace
{

// Accepts copy or move of its own format; records what the handlers saw.
class CRecordingTarget : public COleDropTarget
{
public:
    // Zero until the fixture sets it to the format it has registered.
    CLIPFORMAT m_cfAccepted = 0;
    DROPEFFECT m_dropWanted = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    std::vector<std::string> m_calls;
    std::vector<CPoint> m_points;
    DROPEFFECT m_dropEffectSeen = 0;
    // Set to FALSE by a test that wants OnDrop to fail.
    BOOL m_bDropAnswer = TRUE;

    DROPEFFECT Answer(COleDataObject* pDataObject)
    {
        // Answers what the target wants without looking at what the source allows; the limiting is
        // therefore left to the base class, which is what the tests check.
        return pDataObject->IsDataAvailable(m_cfAccepted) ? m_dropWanted : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD, CPoint point) override
    {
        // The handler must get the very CWnd object that was registered, not just one for the same
        // window handle.
        EXPECT_EQ(m_pWnd, pWnd);
        m_calls.push_back("enter");
        m_points.push_back(point);
        return Answer(pDataObject);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject* pDataObject, DWORD, CPoint point) override
    {
        m_calls.push_back("over");
        m_points.push_back(point);
        return Answer(pDataObject);
    }
    BOOL OnDrop(CWnd*, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override
    {
        m_calls.push_back("drop");
        m_points.push_back(point);
        // Kept so a test can compare the effect handed to the handler with the one the source gets
        // back.
        m_dropEffectSeen = dropEffect;
        EXPECT_TRUE(pDataObject->IsDataAvailable(m_cfAccepted));
        return m_bDropAnswer;
    }
    // Records no point, since leaving has none; m_points is therefore shorter than m_calls.
    void OnDragLeave(CWnd*) override { m_calls.push_back("leave"); }
};

class OleDropTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The system registers drop targets only on a thread where OLE has been initialised, so
        // this comes before any Register.
        ASSERT_TRUE(AfxOleInit());
        // A popup that is never shown and lies far off the screen; registration needs only its
        // window handle.
        ASSERT_TRUE(m_wnd.CreateEx(0, NULL, _T("target"), WS_POPUP, -3000, -3000, 300, 200, NULL, NULL));
        m_cf = (CLIPFORMAT)::RegisterClipboardFormat(_T("DropTest_Event"));
        m_target.m_cfAccepted = m_cf;
        // The four bytes are never read by these tests: only the presence of the format matters.
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, 4);
        m_source.CacheGlobalData(m_cf, h);
        // Read after the data is cached, so that TearDown compares against a source already set
        // up.
        m_nSourceRefs = m_source.m_dwRef;
    }
    void TearDown() override
    {
        // Revoked while the window still exists, because the registration belongs to that window.
        m_target.Revoke();
        m_wnd.DestroyWindow();
        // Whatever the calls held of the dragged data was given back.
        EXPECT_EQ(m_nSourceRefs, m_source.m_dwRef);
    }
    // Gives the interface the system would call, so the tests can play a drag without a mouse.
    IDropTarget* DropTarget() { return reinterpret_cast<IDropTarget*>(m_target.GetInterface(&IID_IDropTarget)); }
    // A screen point 10, 20 inside the window's client area.
    POINTL ScreenPoint()
    {
        CPoint pt(10, 20);
        // The system passes screen points, so the test converts one and expects the handlers to
        // see 10, 20 again.
        m_wnd.ClientToScreen(&pt);
        return POINTL{pt.x, pt.y};
    }

    CWnd m_wnd;
    CRecordingTarget m_target;
    COleDataSource m_source;
    CLIPFORMAT m_cf = 0;
    LONG m_nSourceRefs = 0;
};

TEST_F(OleDropTargetTest, RegistrationIsTheSystemsAndEndsWithRevokeOrTheTarget)
{
    // Taken before registering; the system holds references of its own while a target is
    // registered.
    const LONG nRefs = m_target.m_dwRef;
    ASSERT_TRUE(m_target.Register(&m_wnd));
    EXPECT_EQ(&m_wnd, m_target.GetWindow());
    // The refusal leaves the first registration in place, as the next block relies on it.
    EXPECT_FALSE(m_target.Register(&m_wnd));   // one window per target

    {
        // The system holds the window's target: another cannot take the window until it is revoked, or until
        // the target that holds it is gone.
        CRecordingTarget other;
        // The window already has a target, so the system refuses a second one even though this
        // object is free.
        EXPECT_FALSE(other.Register(&m_wnd));
        m_target.Revoke();
        EXPECT_EQ(nullptr, m_target.GetWindow());
        EXPECT_EQ(nRefs, m_target.m_dwRef);   // the system's references were given back
        EXPECT_TRUE(other.Register(&m_wnd));
    }
    // The window is free again because the other target was destroyed at the end of the block,
    // without a call to Revoke.
    EXPECT_TRUE(m_target.Register(&m_wnd));

    // A CWnd object that was never given a window.
    CWnd never;
    EXPECT_FALSE(m_target.Register(&never));   // no window
}

TEST_F(OleDropTargetTest, DragEffectsAreTheTargetsAnswerLimitedToWhatTheSourceAllows)
{
    ASSERT_TRUE(m_target.Register(&m_wnd));
    IDropTarget* pTarget = DropTarget();
    ASSERT_NE(nullptr, pTarget);

    // Table: what the source allows -> what the target (wanting copy or move) may answer.
    const struct { DWORD dwAllowed, dwExpected; } cases[] = {
        {DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, DROPEFFECT_COPY | DROPEFFECT_MOVE},
        {DROPEFFECT_COPY, DROPEFFECT_COPY},
        {DROPEFFECT_LINK, DROPEFFECT_NONE},
    };
    // Copy is 1, move 2 and link 4, so the expected values are plain masks: 7 & 3 is 3, 1 & 3 is
    // 1, and 4 & 3 is 0, which means no drop.
    for (const auto& c : cases) {
        DWORD dwEffect = c.dwAllowed;
        EXPECT_EQ(S_OK, pTarget->DragEnter(m_source.GetDataObject(), MK_LBUTTON, ScreenPoint(), &dwEffect));
        EXPECT_EQ(c.dwExpected, dwEffect);
        // The effect is both input and output: DragEnter has overwritten it with its answer, so
        // the allowed set must be stored again before the next call.
        dwEffect = c.dwAllowed;
        EXPECT_EQ(S_OK, pTarget->DragOver(MK_LBUTTON, ScreenPoint(), &dwEffect));
        EXPECT_EQ(c.dwExpected, dwEffect);
        EXPECT_EQ(S_OK, pTarget->DragLeave());
    }
    // Three cases of enter, over and leave make nine calls, and the first leave is at index 2.
    ASSERT_EQ(9u, m_target.m_calls.size());
    EXPECT_EQ("leave", m_target.m_calls[2]);
    // Points arrive in the window's client coordinates.
    for (const CPoint& pt : m_target.m_points)
        EXPECT_EQ(CPoint(10, 20), pt);

    // Data the target does not take is refused whatever the source allows.
    COleDataSource other;
    // A second source whose only format is one the target does not accept; copy is allowed, so
    // only the target's own refusal can give none.
    other.CacheGlobalData((CLIPFORMAT)::RegisterClipboardFormat(_T("DropTest_Other")), ::GlobalAlloc(GMEM_MOVEABLE, 4));
    DWORD dwEffect = DROPEFFECT_COPY;
    pTarget->DragEnter(other.GetDataObject(), 0, ScreenPoint(), &dwEffect);
    EXPECT_EQ(DROPEFFECT_NONE, dwEffect);
    pTarget->DragLeave();
}

TEST_F(OleDropTargetTest, DropHandsTheSettledEffectToOnDropAndAnswersItOrNone)
{
    ASSERT_TRUE(m_target.Register(&m_wnd));
    IDropTarget* pTarget = DropTarget();

    DWORD dwEffect = DROPEFFECT_MOVE;
    pTarget->DragEnter(m_source.GetDataObject(), MK_LBUTTON, ScreenPoint(), &dwEffect);
    // Stored anew because DragEnter has written its answer into the variable.
    dwEffect = DROPEFFECT_MOVE;
    EXPECT_EQ(S_OK, pTarget->Drop(m_source.GetDataObject(), 0, ScreenPoint(), &dwEffect));
    EXPECT_EQ(DROPEFFECT_MOVE, dwEffect);
    // The target wants copy or move and the source allows move, so the handler is given move
    // alone.
    EXPECT_EQ(DROPEFFECT_MOVE, m_target.m_dropEffectSeen);
    EXPECT_EQ("drop", m_target.m_calls.back());
    EXPECT_EQ(CPoint(10, 20), m_target.m_points.back());

    // A target that fails the drop answers no effect, so the source keeps its data.
    m_target.m_bDropAnswer = FALSE;
    // Copy is allowed and wanted, so only the FALSE from OnDrop can turn the answer into none.
    dwEffect = DROPEFFECT_COPY;
    pTarget->DragEnter(m_source.GetDataObject(), MK_LBUTTON, ScreenPoint(), &dwEffect);
    dwEffect = DROPEFFECT_COPY;
    pTarget->Drop(m_source.GetDataObject(), 0, ScreenPoint(), &dwEffect);
    EXPECT_EQ(DROPEFFECT_NONE, dwEffect);

    // After revoking, the interface still answers (a late call from the system) but takes nothing.
    m_target.Revoke();
    // pTarget stays usable because it belongs to m_target, which outlives the registration.
    dwEffect = DROPEFFECT_COPY;
    EXPECT_EQ(S_OK, pTarget->DragEnter(m_source.GetDataObject(), 0, ScreenPoint(), &dwEffect));
    EXPECT_EQ(DROPEFFECT_NONE, dwEffect);
    // Without a place for the effect the call is refused with an error code instead of writing
    // through the null pointer.
    EXPECT_EQ(E_INVALIDARG, pTarget->DragOver(0, ScreenPoint(), NULL));
}

// -------------------------------------------------------------------------------------------------------------

int g_nLiveItems = 0;

// Counts its instances, so a test can see which items the document has deleted.
class CCountedItem : public COleDocObjectItem
{
public:
    CCountedItem() { ++g_nLiveItems; }
    ~CCountedItem() override { --g_nLiveItems; }
};

class CPlainView : public CView
{
public:
    // Nothing is drawn; the views serve only to tell apart which one an item is active in.
    void OnDraw(CDC*) override {}
};

TEST(OleDocument, TheActiveItemIsFoundPerViewAndItemsGoWithTheContents)
{
    COleDocument doc;
    CPlainView view1, view2;
    CDocItem* pPlain = new CDocItem;      // not a client item: never the active one
    // Items are made with new because the document deletes those it still holds.
    CCountedItem* pItem1 = new CCountedItem;
    CCountedItem* pItem2 = new CCountedItem;
    doc.AddItem(pPlain);
    doc.AddItem(pItem1);
    doc.AddItem(pItem2);
    EXPECT_EQ(&doc, pItem1->GetDocument());
    // Being in the document is not enough; no item has been made active yet.
    EXPECT_EQ(nullptr, doc.GetInPlaceActiveItem(&view1));

    // With FALSE the item ends in activeState, and that already counts as in-place active for its
    // view.
    pItem2->SetInPlaceActive(&view2, FALSE);
    EXPECT_EQ(nullptr, doc.GetInPlaceActiveItem(&view1));
    EXPECT_EQ(pItem2, doc.GetInPlaceActiveItem(&view2));
    EXPECT_EQ(COleClientItem::activeState, pItem2->GetItemState());
    // A null view lifts the restriction to one view; pItem2 is the only active item at this point.
    EXPECT_EQ(pItem2, doc.GetInPlaceActiveItem(NULL));   // any view

    pItem1->SetInPlaceActive(&view1);
    EXPECT_EQ(pItem1, doc.GetInPlaceActiveItem(&view1));
    EXPECT_TRUE(pItem1->IsKindOf(RUNTIME_CLASS(COleDocObjectItem)));
    pItem1->Deactivate();
    // Deactivating returns the item to the loaded state and breaks its tie to the view, but leaves
    // it in the document.
    EXPECT_EQ(COleClientItem::loadedState, pItem1->GetItemState());
    EXPECT_EQ(nullptr, doc.GetInPlaceActiveItem(&view1));

    // An item deleted by its owner leaves the document; the rest go with the document's contents.
    delete pItem2;
    // Only pItem1 is left; the plain item is not counted here.
    EXPECT_EQ(1, g_nLiveItems);
    EXPECT_EQ(nullptr, doc.GetInPlaceActiveItem(&view2));
    int nCount = 0;
    // GetNextItem moves the position on; its return value is not needed for counting.
    for (POSITION pos = doc.GetStartPosition(); pos != NULL; doc.GetNextItem(pos))
        ++nCount;
    // The plain item and pItem1.
    EXPECT_EQ(2, nCount);
    doc.DeleteContents();
    // A count below zero would mean that pItem2 had been deleted again.
    EXPECT_EQ(0, g_nLiveItems);
    EXPECT_EQ(nullptr, doc.GetStartPosition());
}

// A view that reports the items of a list selected.
class CSelectingView : public CView
{
public:
    void OnDraw(CDC*) override {}
    BOOL IsSelected(const CObject* pItem) const override
    {
        // Compares addresses only, so an item is found by identity and never looked into.
        for (const CObject* p : m_selected)
            if (p == pItem)
                return TRUE;
        return FALSE;
    }
    // Borrowed pointers: the items belong to the document, and the view never deletes them.
    std::vector<const CObject*> m_selected;
};

TEST(OleDocument, ThePrimarySelectionIsTheOnlySelectedClientItem)
{
    COleDocument doc;
    CSelectingView view;
    CDocItem* pPlain = new CDocItem;
    COleClientItem* pItem1 = new COleClientItem;
    COleClientItem* pItem2 = new COleClientItem;
    doc.AddItem(pPlain);
    doc.AddItem(pItem1);
    doc.AddItem(pItem2);
    struct Case
    {
        const char* name;
        std::vector<const CObject*> selected;
        // Null where the document should name no primary item.
        COleClientItem* pPrimary;
    } cases[] = {
        {"nothing", {}, nullptr},
        {"one item", {pItem2}, pItem2},
        {"a plain item beside it", {pPlain, pItem1}, pItem1},
        {"two items", {pItem1, pItem2}, nullptr},
    };
    for (const Case& c : cases)
    {
        // One view and one document serve all rows; only the selection is replaced. The plain item
        // does not count, so it neither becomes primary nor spoils the choice of pItem1, while two
        // client items give null.
        view.m_selected = c.selected;
        EXPECT_EQ(c.pPrimary, doc.GetPrimarySelectedItem(&view)) << c.name;
    }
    // Without a view there is nobody to ask about the selection.
    EXPECT_EQ(nullptr, doc.GetPrimarySelectedItem(NULL));
}

TEST(OleDocument, TheEditMenuEntryShowsTheObjectsVerbs)
{
    using dm_test::TestVerb;
    // A verb needs this flag to be listed; "Secret" lacks it and must not appear.
    const DWORD kOnMenu = OLEVERBATTRIB_ONCONTAINERMENU;
    struct Case
    {
        const char* name;
        std::vector<TestVerb> verbs;
        // Zero for the first means no upper limit on the ids; zero for the second means no convert
        // entry.
        UINT nIDVerbMax, nIDConvert;
        const wchar_t* text;
        std::vector<std::wstring> popup;   // empty: a plain item
        BOOL bGrayed;
    } cases[] = {
        {"one verb", {{0, L"&Edit", kOnMenu, 0}}, 0, 0, L"Edit Picture &Object", {}, FALSE},
        {"two verbs and the negative ones left out",
         {{0, L"&Edit", kOnMenu, 0}, {-1, L"Hide", kOnMenu, 0}, {1, L"&Open", kOnMenu, MF_GRAYED}, {2, L"Secret", 0, 0}},
         0, 0, L"Picture &Object", {L"&Edit", L"&Open"}, FALSE},
        {"convert makes a submenu of one verb", {{0, L"&Play", kOnMenu, 0}}, 0, 0xE150, L"Picture &Object",
         {L"&Play", L"", L"Con&vert..."}, FALSE},
        {"at most up to the last id", {{0, L"A", kOnMenu, 0}, {1, L"B", kOnMenu, 0}, {2, L"C", kOnMenu, 0}}, 201, 0,
         L"Picture &Object", {L"A", L"B"}, FALSE},
        {"no verbs", {}, 0, 0, L"Picture &Object", {}, TRUE},
    };
    // For the limit of 201, verbs start at 200, so A gets 200, B gets 201 and C is left out. With
    // a convert id, a single verb still gets a submenu: the verb, a separator with empty text,
    // then the convert entry.
    for (const Case& c : cases)
    {
        dm_test::CTestOleObject object(L"Picture", c.verbs);
        COleClientItem item;
        item.SetOleObject(&object);
        // One reference is the test's own and the other the item's.
        EXPECT_EQ(2u, object.RefCount()) << "the item holds a reference";
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        // A neighbour at position 0, so the call has to find its entry at position 1.
        menu.AppendMenu(MF_STRING, 100, _T("Cut"));
        menu.AppendMenu(MF_STRING, 200, _T("<<verbs>>"));
        AfxOleSetEditMenu(&item, &menu, 1, 200, c.nIDVerbMax, c.nIDConvert);

        // Still two: the placeholder is replaced, not joined by a new entry.
        ASSERT_EQ(2, menu.GetMenuItemCount()) << c.name;
        CString strText;
        menu.GetMenuString(1, strText, MF_BYPOSITION);
        EXPECT_EQ(CString(c.text), strText) << c.name;
        EXPECT_EQ(c.bGrayed, (menu.GetMenuState(1, MF_BYPOSITION) & MF_GRAYED) != 0) << c.name;
        // Null for a plain entry, so the pointer shows which of the two forms was built.
        CMenu* pPopup = menu.GetSubMenu(1);
        ASSERT_EQ(!c.popup.empty(), pPopup != nullptr) << c.name;
        if (pPopup)
        {
            // The count includes the separator, which is why the expected list has an empty string
            // for it.
            ASSERT_EQ((int)c.popup.size(), pPopup->GetMenuItemCount()) << c.name;
            for (int i = 0; i < (int)c.popup.size(); i++)
            {
                CString strVerb;
                pPopup->GetMenuString(i, strVerb, MF_BYPOSITION);
                EXPECT_EQ(CString(c.popup[i].c_str()), strVerb) << c.name << " " << i;
            }
            // The first listed verb takes the id the placeholder had.
            EXPECT_EQ(200u, pPopup->GetMenuItemID(0));
            // True only for the row with two listed verbs. "&Open" is third in the object's list,
            // yet gets 201, because the negative verb before it uses up no id.
            if (c.popup.size() > 1 && c.popup[1] == L"&Open")
            {
                EXPECT_EQ(201u, pPopup->GetMenuItemID(1)) << "ids count the listed verbs";
                EXPECT_TRUE(pPopup->GetMenuState(1, MF_BYPOSITION) & MF_GRAYED) << "the verb's own flags";
            }
        }
        else
        {
            // With one verb or none the entry itself keeps the id 200, as there is no submenu to
            // carry it.
            EXPECT_EQ(200u, menu.GetMenuItemID(1)) << c.name;
        }
        // The item must give its reference back, leaving only the test's own.
        item.SetOleObject(NULL);
        EXPECT_EQ(1u, object.RefCount()) << c.name;
    }

    // Without an item (or an object) the entry is a greyed "&Object".
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 200, _T("<<verbs>>"));
    // The limit and convert ids are left to their defaults, and the entry is at position 0 this
    // time.
    AfxOleSetEditMenu(NULL, &menu, 0, 200);
    CString strText;
    menu.GetMenuString(0, strText, MF_BYPOSITION);
    EXPECT_EQ(CString(_T("&Object")), strText);
    EXPECT_TRUE(menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
}

} // namespace
