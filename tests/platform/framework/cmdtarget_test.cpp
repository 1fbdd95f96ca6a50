// CCmdTarget: reference counting, command routing through chained message maps (commands, ranges, _EX handlers,
// update-UI requests, notifications), CCmdUI::DoUpdate, and interface maps.
#include <framework/CmdTarget.h>
#include <framework/Menu.h>
#include <framework/Wnd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// ---------------------------------------------------------------------------------------------------------------
// Reference counting

class CCountedTarget : public CCmdTarget
{
public:
    explicit CCountedTarget(int* pFinal) : m_pFinal(pFinal) {}
    // Counting comes before the base call because CCmdTarget::OnFinalRelease deletes the object,
    // and m_pFinal could no longer be read from it afterwards.
    void OnFinalRelease() override
    {
        ++*m_pFinal;
        CCmdTarget::OnFinalRelease();
    }
    // Points at a counter owned by the test, so the count can still be read once the target is
    // gone.
    int* m_pFinal;
};

// Leaves OnFinalRelease as inherited and reports from its destructor, which proves that the
// default final release destroys the object rather than just being called.
class CDeletionTarget : public CCmdTarget
{
public:
    explicit CDeletionTarget(bool* pDeleted) : m_pDeleted(pDeleted) {}
    ~CDeletionTarget() override { *m_pDeleted = true; }
    bool* m_pDeleted;
};

TEST(CmdTargetRefCount, StartsAtOneAndFinalReleaseDeletes)
{
    int nFinal = 0;
    CCountedTarget* pTarget = new CCountedTarget(&nFinal);
    EXPECT_EQ(1, pTarget->m_dwRef);
    // Both pairs work on the one count and return its new value: 1 from construction, then 2, 3,
    // 2, 1 and finally 0.
    EXPECT_EQ(2u, pTarget->InternalAddRef());
    EXPECT_EQ(3u, pTarget->ExternalAddRef());
    EXPECT_EQ(2u, pTarget->ExternalRelease());
    EXPECT_EQ(1u, pTarget->InternalRelease());
    EXPECT_EQ(0, nFinal);
    // The count reaches 0 here, so pTarget dangles from now on and the next check may look at
    // nFinal but not at the object.
    EXPECT_EQ(0u, pTarget->InternalRelease());
    EXPECT_EQ(1, nFinal);

    bool bDeleted = false;
    CDeletionTarget* pOther = new CDeletionTarget(&bDeleted);
    pOther->ExternalRelease();
    EXPECT_TRUE(bDeleted);
}

// ---------------------------------------------------------------------------------------------------------------
// Command routing

class CBaseTarget : public CCmdTarget
{
public:
    std::vector<std::string> m_log;
    // What OnZoom answers; a case sets it to FALSE to make the _EX handler decline a command after
    // running.
    BOOL m_bExResult = TRUE;

    void OnOpen() { m_log.push_back("base:open"); }
    void OnSave() { m_log.push_back("base:save"); }
    void OnColor(UINT nID) { m_log.push_back("base:color" + std::to_string(nID)); }
    BOOL OnZoom(UINT nID)
    {
        m_log.push_back("base:zoom" + std::to_string(nID));
        return m_bExResult;
    }
    // Goes through the virtual Enable, so CRecordingCmdUI can log "disable" and note that the
    // state has been decided.
    void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
    // The comparison yields 1 for 202 and 0 for the other ids of the range, which the recorder
    // logs as "check1" and "check0".
    void OnUpdateColor(CCmdUI* pCmdUI) { pCmdUI->SetCheck(pCmdUI->m_nID == 202); }
    void OnUpdatePassOn(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }
    void OnItemClick(NMHDR* pNMHDR, LRESULT* pResult)
    {
        // The id comes from the header, not from the first argument of OnCmdMsg, so a test has to
        // set idFrom as well.
        m_log.push_back("base:click" + std::to_string(pNMHDR->idFrom));
        *pResult = 5;
    }
    void OnItemRange(UINT nID, NMHDR*, LRESULT* pResult)
    {
        m_log.push_back("base:range" + std::to_string(nID));
        *pResult = 6;
    }
    // Logs and then declines: OnCmdMsg has to answer FALSE although the handler ran.
    BOOL OnItemEx(UINT nID, NMHDR*, LRESULT*)
    {
        m_log.push_back("base:ex" + std::to_string(nID));
        return FALSE;
    }

    DECLARE_MESSAGE_MAP()
};

// Both ends of a range belong to it: 200 and 209 reach OnColor, 199 and 210 find nothing.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(100, OnOpen)
    ON_COMMAND(101, OnSave)
    ON_UPDATE_COMMAND_UI(101, OnUpdateSave)
    ON_COMMAND_RANGE(200, 209, OnColor)
    ON_UPDATE_COMMAND_UI_RANGE(200, 209, OnUpdateColor)
    ON_COMMAND_EX_RANGE(300, 301, OnZoom)
    ON_UPDATE_COMMAND_UI(400, OnUpdatePassOn)
    ON_NOTIFY(NM_CLICK, 500, OnItemClick)
    ON_NOTIFY_RANGE(NM_DBLCLK, 600, 610, OnItemRange)
    ON_NOTIFY_EX(NM_RCLICK, 700, OnItemEx)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget
{
public:
    void OnOpenDerived() { m_log.push_back("derived:open"); }
    DECLARE_MESSAGE_MAP()
};

// The search starts in this map and goes on to the CBaseTarget map when no entry fits. Id 100
// stops here, 101 is found one level up, and 102 is in neither map.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(100, OnOpenDerived)
END_MESSAGE_MAP()

TEST(CmdTargetRouting, DerivedMapOverridesOneEntryAndInheritsTheRest)
{
    CDerivedTarget target;
    EXPECT_TRUE(target.OnCmdMsg(100, CN_COMMAND, NULL, NULL));
    EXPECT_TRUE(target.OnCmdMsg(101, CN_COMMAND, NULL, NULL));
    EXPECT_FALSE(target.OnCmdMsg(102, CN_COMMAND, NULL, NULL));
    EXPECT_EQ((std::vector<std::string>{"derived:open", "base:save"}), target.m_log);

    CBaseTarget base;
    EXPECT_TRUE(base.OnCmdMsg(100, CN_COMMAND, NULL, NULL));
    EXPECT_EQ((std::vector<std::string>{"base:open"}), base.m_log);
}

TEST(CmdTargetRouting, RangesPassTheIdAndExHandlersDecide)
{
    // bHandled and pszLog are separate because a handler can run without handling: 301 leaves a
    // log entry, yet OnCmdMsg answers FALSE.
    struct Case {
        UINT nID;
        BOOL bExResult;
        BOOL bHandled;
        const char* pszLog;   // NULL: no handler called
    } cases[] = {
        {200, TRUE, TRUE, "base:color200"},
        {209, TRUE, TRUE, "base:color209"},
        {210, TRUE, FALSE, NULL},
        {199, TRUE, FALSE, NULL},
        {300, TRUE, TRUE, "base:zoom300"},
        {301, FALSE, FALSE, "base:zoom301"},   // an _EX handler answering FALSE lets routing go on
    };
    for (const Case& c : cases) {
        // A new target for each case keeps the log down to what this one command caused.
        CBaseTarget target;
        target.m_bExResult = c.bExResult;
        EXPECT_EQ(c.bHandled, target.OnCmdMsg(c.nID, CN_COMMAND, NULL, NULL)) << c.nID;
        if (c.pszLog == NULL)
            EXPECT_TRUE(target.m_log.empty()) << c.nID;
        else
            EXPECT_EQ((std::vector<std::string>{c.pszLog}), target.m_log) << c.nID;
    }
}

TEST(CmdTargetRouting, HandlerInfoReportsWithoutCalling)
{
    CDerivedTarget target;
    // Passing this structure turns the call into a query: OnCmdMsg fills in the target and the
    // handler pointer and answers TRUE, while the log stays empty.
    AFX_CMDHANDLERINFO info = {NULL, NULL};
    EXPECT_TRUE(target.OnCmdMsg(101, CN_COMMAND, NULL, &info));
    EXPECT_EQ(&target, info.pTarget);
    EXPECT_TRUE(info.pmf != NULL);
    EXPECT_TRUE(target.m_log.empty());
}

TEST(CmdTargetRouting, NotificationsReachHandlersWithResult)
{
    CBaseTarget target;
    NMHDR hdr = {};
    LRESULT lResult = 0;
    // The result pointer comes first and the header second; handlers write their answer through
    // the former into lResult.
    AFX_NOTIFY notify = {&lResult, &hdr};

    hdr.idFrom = 500;
    hdr.code = (UINT)NM_CLICK;
    // The code packs the notification in the low word and WM_NOTIFY in the high word. NM_CLICK is
    // -2, of which MAKELONG keeps 0xFFFE, so the map has to compare 16-bit codes.
    EXPECT_TRUE(target.OnCmdMsg(500, MAKELONG(NM_CLICK, WM_NOTIFY), &notify, NULL));
    EXPECT_EQ(5, lResult);

    hdr.code = (UINT)NM_DBLCLK;
    // idFrom is still 500 here, so the logged "base:range605" shows that a range handler gets its
    // id from the OnCmdMsg argument.
    EXPECT_TRUE(target.OnCmdMsg(605, MAKELONG(NM_DBLCLK, WM_NOTIFY), &notify, NULL));
    EXPECT_EQ(6, lResult);

    // Same id, other code: not handled. A plain command with the notification's id: not handled either.
    EXPECT_FALSE(target.OnCmdMsg(500, MAKELONG(NM_RETURN, WM_NOTIFY), &notify, NULL));
    EXPECT_FALSE(target.OnCmdMsg(500, CN_COMMAND, NULL, NULL));

    hdr.code = (UINT)NM_RCLICK;
    EXPECT_FALSE(target.OnCmdMsg(700, MAKELONG(NM_RCLICK, WM_NOTIFY), &notify, NULL));
    EXPECT_EQ((std::vector<std::string>{"base:click500", "base:range605", "base:ex700"}), target.m_log);
}

// ---------------------------------------------------------------------------------------------------------------
// CCmdUI

class CRecordingCmdUI : public CCmdUI
{
public:
    std::vector<std::string> m_calls;
    // Has to set m_bEnableChanged itself, since it replaces the base method. DoUpdate reads the
    // flag to see whether a handler has decided; without it, id 101 would log an automatic
    // "enable" after its "disable".
    void Enable(BOOL bOn) override
    {
        m_calls.push_back(bOn ? "enable" : "disable");
        m_bEnableChanged = TRUE;
    }
    // Leaves m_bEnableChanged alone: a check mark says nothing about enabling, so 202 still gets
    // its automatic "enable" after "check1".
    void SetCheck(int nCheck) override { m_calls.push_back("check" + std::to_string(nCheck)); }
};

TEST(CmdUI, DoUpdateCallsHandlersOrDisablesWithoutOne)
{
    struct Case {
        UINT nID;
        BOOL bDisableIfNoHandler;
        // Whether an update handler took the request, not whether the item ended up enabled: 100
        // is enabled through its command handler and still answers FALSE.
        BOOL bResult;
        std::vector<std::string> calls;
    } cases[] = {
        {101, TRUE, TRUE, {"disable"}},            // update handler decides
        {202, TRUE, TRUE, {"check1", "enable"}},   // range handler; enabled because a command handler exists
        {203, FALSE, TRUE, {"check0"}},            // no automatic enabling when not asked for
        {100, TRUE, FALSE, {"enable"}},            // no update handler, but a command handler
        {999, TRUE, FALSE, {"disable"}},           // nothing at all
        {999, FALSE, FALSE, {}},
        {400, TRUE, FALSE, {"disable"}},           // ContinueRouting: not handled here
        {0, TRUE, TRUE, {}},                       // separators are never updated
    };
    for (const Case& c : cases) {
        CDerivedTarget target;
        CRecordingCmdUI state;
        state.m_nID = c.nID;
        EXPECT_EQ(c.bResult, state.DoUpdate(&target, c.bDisableIfNoHandler)) << c.nID;
        EXPECT_EQ(c.calls, state.m_calls) << c.nID;
        // Holds for 400 too, whose handler asked to continue: the request must not linger and
        // affect the next item updated with the same object.
        EXPECT_FALSE(state.m_bContinueRouting) << c.nID;
    }
}

TEST(CmdUI, MenuItemsTakeStateAndTextByPosition)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 10, _T("&Open"));
    menu.AppendMenu(MF_STRING, 11, _T("&Save"));
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    // Detach gives the handle to the parent menu, which destroys its submenus along with itself;
    // otherwise sub would destroy it as well.
    menu.AppendMenu(MF_POPUP, (UINT_PTR)sub.Detach(), _T("More"));

    CCmdUI state;
    state.m_pMenu = &menu;
    // Positions count from zero, so 1 is the Save item. The position picks the item, and the id
    // set next must still be on it after SetText.
    state.m_nIndex = 1;
    state.m_nID = 11;
    state.Enable(FALSE);
    EXPECT_TRUE(state.m_bEnableChanged);
    state.SetCheck(1);
    state.SetText(_T("Save &As"));
    UINT nState = menu.GetMenuState(1, MF_BYPOSITION);
    EXPECT_TRUE(nState & MF_GRAYED);
    EXPECT_TRUE(nState & MF_CHECKED);   // kept while the text changed
    CString strText;
    menu.GetMenuString(1, strText, MF_BYPOSITION);
    EXPECT_STREQ(_T("Save &As"), (LPCTSTR)strText);
    EXPECT_EQ(11u, menu.GetMenuItemID(1));

    state.SetRadio(TRUE);
    // The radio mark is a type flag and the check a state flag, so the mask asks for both. The
    // size must be filled in for the call to succeed.
    MENUITEMINFO mii = {sizeof(mii), MIIM_FTYPE | MIIM_STATE};
    ASSERT_TRUE(::GetMenuItemInfo(menu.m_hMenu, 1, TRUE, &mii));
    EXPECT_TRUE(mii.fType & MFT_RADIOCHECK);
    EXPECT_TRUE(mii.fState & MFS_CHECKED);

    // The item before is untouched; a popup item is never changed through its parent menu.
    EXPECT_FALSE(menu.GetMenuState(0, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED));
    // Position 2 is the "More" popup. With m_pSubMenu set, Enable must leave the parent's item as
    // it is.
    state.m_nIndex = 2;
    state.m_pSubMenu = menu.GetSubMenu(2);
    state.Enable(FALSE);
    EXPECT_FALSE(menu.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED);
}

TEST(CmdUI, ControlsTakeStateAndText)
{
    // The parent is never shown and owns both controls, so destroying it at the end takes them
    // along; the CWnd objects from FromHandle do not own the windows.
    HWND hWndParent = ::CreateWindowEx(0, _T("STATIC"), NULL, WS_POPUP, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    HWND hWndCheck = ::CreateWindowEx(0, _T("BUTTON"), _T("old"), WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 50, 20,
                                      hWndParent, (HMENU)5, NULL, NULL);
    HWND hWndStatic = ::CreateWindowEx(0, _T("STATIC"), _T("x"), WS_CHILD, 0, 30, 50, 20, hWndParent, (HMENU)6,
                                       NULL, NULL);
    CCmdUI state;
    // With m_pOther set and no menu, the same calls act on a control instead of a menu item.
    state.m_pOther = CWnd::FromHandle(hWndCheck);
    state.SetCheck(1);
    state.SetText(_T("new"));
    state.Enable(FALSE);
    EXPECT_EQ((LRESULT)BST_CHECKED, ::SendMessage(hWndCheck, BM_GETCHECK, 0, 0));
    EXPECT_FALSE(::IsWindowEnabled(hWndCheck));
    TCHAR sz[16];
    ::GetWindowText(hWndCheck, sz, 16);
    EXPECT_STREQ(_T("new"), sz);

    // Checking something that is not a button does nothing.
    state.m_pOther = CWnd::FromHandle(hWndStatic);
    state.SetCheck(1);
    EXPECT_EQ((LRESULT)0, ::SendMessage(hWndStatic, BM_GETCHECK, 0, 0));
    ::DestroyWindow(hWndParent);
}

// ---------------------------------------------------------------------------------------------------------------
// Interface maps

class CPersistTarget : public CCmdTarget
{
public:
    // Declares the nested class XPersist with its IUnknown methods and the member m_xPersist, so
    // just the interface's own method has to be listed.
    BEGIN_INTERFACE_PART(Persist, IPersist)
        STDMETHOD(GetClassID)(CLSID* pClassID) override;
    END_INTERFACE_PART(Persist)

    DECLARE_INTERFACE_MAP()
};

// Ties IID_IPersist to the place of m_xPersist inside the object, which is how
// ExternalQueryInterface finds the part.
BEGIN_INTERFACE_MAP(CPersistTarget, CCmdTarget)
    INTERFACE_PART(CPersistTarget, IID_IPersist, Persist)
END_INTERFACE_MAP()

ULONG CPersistTarget::XPersist::AddRef()
{
    // Works out pThis from the address of the part and its offset in the outer object. The part
    // has no count of its own; its references keep the whole target alive.
    METHOD_PROLOGUE(CPersistTarget, Persist)
    return pThis->ExternalAddRef();
}

// The last call deletes the outer object and this part with it, so nothing here may touch members
// after ExternalRelease.
ULONG CPersistTarget::XPersist::Release()
{
    METHOD_PROLOGUE(CPersistTarget, Persist)
    return pThis->ExternalRelease();
}

HRESULT CPersistTarget::XPersist::QueryInterface(REFIID iid, LPVOID* ppvObj)
{
    METHOD_PROLOGUE(CPersistTarget, Persist)
    return (HRESULT)pThis->ExternalQueryInterface(&iid, ppvObj);
}

// Answers with a recognisable value, so the test can tell that the call arrived in this method.
HRESULT CPersistTarget::XPersist::GetClassID(CLSID* pClassID)
{
    *pClassID = IID_IPersist;
    return S_OK;
}

TEST(CmdTargetInterfaceMap, QueryInterfaceFindsPartsAndCounts)
{
    CPersistTarget* pTarget = new CPersistTarget;
    IPersist* pPersist = NULL;
    // A successful query adds a reference for the caller, taking the count from 1 to 2.
    ASSERT_EQ((DWORD)S_OK, pTarget->ExternalQueryInterface(&IID_IPersist, (void**)&pPersist));
    ASSERT_EQ(static_cast<IPersist*>(&pTarget->m_xPersist), pPersist);
    EXPECT_EQ(2, pTarget->m_dwRef);

    // Through the interface itself: IUnknown answers the same part; unknown interfaces fail.
    IUnknown* pUnk = NULL;
    EXPECT_EQ(S_OK, pPersist->QueryInterface(IID_IUnknown, (void**)&pUnk));
    EXPECT_EQ(static_cast<IUnknown*>(pPersist), pUnk);
    EXPECT_EQ(3, pTarget->m_dwRef);
    // Starts out non-null so that the check below proves a failed query clears the pointer.
    void* pNone = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, pPersist->QueryInterface(IID_IDispatch, &pNone));
    EXPECT_EQ(NULL, pNone);
    CLSID clsid = {};
    EXPECT_EQ(S_OK, pPersist->GetClassID(&clsid));
    EXPECT_TRUE(::IsEqualGUID(clsid, IID_IPersist));

    // Gives back the two references from the queries, 3 to 2 to 1; the one from construction
    // remains and keeps pPersist valid for the last Release.
    pUnk->Release();
    pPersist->Release();
    EXPECT_EQ(1, pTarget->m_dwRef);
    EXPECT_EQ(0u, pPersist->Release());   // last reference deletes the object

    // IUnknown is answered by a part from the interface map, so a target without parts has nothing
    // to return even for that.
    CCmdTarget plain;
    EXPECT_EQ(NULL, plain.GetInterface(&IID_IUnknown));
}

} // namespace
