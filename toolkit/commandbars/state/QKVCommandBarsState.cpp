// The saved layout of the command bars: the placement of each bar and the order of each dock row in the
// application's profile, and the customised bars themselves in a compressed property-exchange stream kept
// in the profile or, when large, in a hidden file. Every class of bar exchanges its own keys here.
#include "commandbars/bars/QKVCommandBars.h"

#include <framework/Archive.h>
#include <framework/Frame.h>
#include <framework/WinApp.h>

#include <shlobj.h>

#include <algorithm>
#include <map>

#include "common/QKVPropExchangeArchive.h"
#include "common/QKVResourceManager.h"
#include "common/QKVSavingFile.h"
#include "common/QKVZipMemFile.h"
#include "commandbars/state/QKVBarLayoutState.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/bars/QKVDialogBar.h"
#include "commandbars/bars/QKVDockBar.h"
#include "commandbars/bars/QKVMenuBar.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVStatusBar.h"
#include "commandbars/bars/QKVToolBar.h"
#include "QKVCommandBarsResource.h"

namespace
{
// Callers append suffixes to the profile name to form section names. The longest here, "-Controls"
// or "-DockBar3", has 9 characters, so a 240-character name gives a section of 249, still under
// the registry's limit of 255 for a key name.
const int c_nMaxProfileName = 240;
// The first id for bars that have none. It is 0x1000000, beyond the 16-bit range of resource ids,
// so a generated id cannot equal one of those.
const DWORD c_nFirstGeneratedId = 16777216;
// Size in bytes of the compressed stream up to which it stays in the profile. The test is "greater
// than", so 16000 bytes still go to the profile and 16001 go to a file.
const DWORD c_nMaxProfileStream = 16000;

// Guards SaveBarState and LoadBarState. Its AfxGetApp test is what lets the steps they call, such
// as SaveCommandBarsStream, use the application object without testing it again.
BOOL IsValidProfileName(LPCTSTR lpszProfileName)
{
    return lpszProfileName && *lpszProfileName && lstrlen(lpszProfileName) <= c_nMaxProfileName && AfxGetApp();
}

// Holds the parameters on the command bars while the bars walk themselves into the list of a stream.
class CBarStateScope
{
public:
    // The slot is kept by reference and its old value is copied before the body overwrites it, so
    // the slot must outlive the scope. Nested scopes unwind to the outer parameters.
    CBarStateScope(QKVBarStateParams*& pSlot, QKVBarStateParams* pParams) : m_pSlot(pSlot), m_pSaved(pSlot)
    {
        pSlot = pParams;
    }
    // Runs on an exception too, so the command bars are not left pointing at a parameters record
    // on a stack frame that is gone.
    ~CBarStateScope() { m_pSlot = m_pSaved; }

private:
    QKVBarStateParams*& m_pSlot;
    QKVBarStateParams* m_pSaved;
};

// A stream exchange of bars carries its parameters record as the context data; NULL outside one.
const QKVBarStateParams* ExchangeParams(CQKVPropExchange* pPX)
{
    // An unchecked cast: whoever sets context data on an exchange that reaches these functions
    // must pass a QKVBarStateParams, as SaveCommandBarsStream and LoadCommandBarsFromArchive do,
    // and keep it alive as long as the exchange.
    return (const QKVBarStateParams*)pPX->GetContextData();
}

CQKVCommandBars* ExchangeCommandBars(CQKVPropExchange* pPX)
{
    const QKVBarStateParams* pParams = ExchangeParams(pPX);
    return pParams ? pParams->pCommandBars : NULL;
}

// Far more controls than any real layout has. Popups may share a bar, but copies expand every share, so a
// small stream could otherwise ask for billions of copies.
const UINT c_nMaxExpandedControls = 100000;

// Declared ahead because the two overloads call each other: a collection asks for the bar behind
// each control, and a bar asks for its collection.
UINT ExpandedControls(CQKVCommandBar* pBar, std::map<CQKVCommandBar*, UINT>& counted);

// The controls a recursive copy of the collection (with its original controls) would make.
UINT ExpandedControls(CQKVControls* pControls, std::map<CQKVCommandBar*, UINT>& counted)
{
    // The result stops at 100001, which means "too many". With a running count of at most 100000
    // before each addition, the sum cannot pass 200001, so it never overflows. For example, 1000
    // popups sharing one bar of 1000 plain controls add 1001 each; after 100 of them the count is
    // 100100, the walk stops and 100001 is returned.
    UINT nCount = 0;
    for (; pControls; pControls = pControls->GetOriginalControls())
    {
        for (int i = 0; i < pControls->GetCount() && nCount <= c_nMaxExpandedControls; i++)
        {
            CQKVCommandBar* pBar = pControls->GetAt(i)->GetCommandBar();
            nCount += 1 + (pBar ? ExpandedControls(pBar, counted) : 0);
        }
    }
    return std::min(nCount, c_nMaxExpandedControls + 1);
}

UINT ExpandedControls(CQKVCommandBar* pBar, std::map<CQKVCommandBar*, UINT>& counted)
{
    // Each bar is counted once and its total reused for every popup that shares it; without this,
    // the work would grow with the number of copies, which is the very thing being limited. A bar
    // enters the map only after its own count is finished, so a bar that contains itself would
    // recurse without end. RestoreCommandBarList therefore counts only while the list is not
    // marked damaged.
    auto it = counted.find(pBar);
    if (it != counted.end())
        return it->second;
    UINT nCount = ExpandedControls(pBar->GetControls(), counted);
    counted[pBar] = nCount;
    return nCount;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Keys of the bar classes

void CQKVCommandBar::DoPropExchange(CQKVPropExchange* pPX)
{
    // The bar's own keys go first, since on loading they also link the collection to its command
    // bars, and the controls are read with that link in place.
    ExchangeBarKeys(pPX, TRUE);
    CQKVPropExchangeSection secControls(pPX->GetSection(_T("Controls")));
    m_pControls->DoPropExchange(secControls);
}

// Saving and loading run through the same calls, so both follow one order of keys. Keys added over
// time sit behind a schema test, and a further key needs one too, or older streams would be asked
// for something they do not hold. A stream of schema 18, for example, has the button size but not
// the default button style.
void CQKVCommandBar::ExchangeBarKeys(CQKVPropExchange* pPX, BOOL bCustomizableKey)
{
    int nSchema = pPX->GetSchema();
    QKVExchangeLong(pPX, _T("Type"), m_barType, qkvBarTypeNormal);
    QKVExchangeLong(pPX, _T("Position"), m_barPosition, qkvBarTop);
    QKVExchangeLong(pPX, _T("BarID"), m_nBarID, 0);
    QKVExchangeLong(pPX, _T("Flags"), m_dwFlags, 0);
    QKVExchangeLong(pPX, _T("Style"), m_dwStyle, 0);
    QKVExchangeString(pPX, _T("Title"), m_strTitle, _T(""));
    // With FALSE the key is neither written nor read and m_bCustomizable keeps its value, so a
    // stream must be read with the same argument it was written with.
    if (bCustomizableKey)
        QKVExchangeBool(pPX, _T("Customizable"), m_bCustomizable, TRUE);
    QKVExchangeLong(pPX, _T("MRUWidth"), m_nMRUWidth, 0);
    if (nSchema > 2)
        QKVExchangeSize(pPX, _T("IconSize"), m_szIcons, CSize(0, 0));
    CQKVCommandBars* pCommandBars = ExchangeCommandBars(pPX);
    // Only a load with a parameters record attached makes this link. An exchange without one
    // leaves the bar with the command bars it already has.
    if (pPX->IsLoading() && pCommandBars)
    {
        m_pCommandBars = pCommandBars;
        m_pControls->SetCommandBars(pCommandBars);
    }
    if (nSchema > 17)
    {
        QKVExchangeSize(pPX, _T("ButtonSize"), m_szButtons, CSize(0, 0));
        QKVExchangeLong(pPX, _T("ShowTextBelowIcons"), m_bTextBelow, 2);
        // The setting goes through a local because it is reached by accessor methods; it is handed
        // back only when loading, so saving leaves the bar as it was.
        BOOL bAnimation = IsAnimationEnabled();
        QKVExchangeBool(pPX, _T("EnableAnimation"), bAnimation, FALSE);
        if (pPX->IsLoading())
            EnableAnimation(bAnimation);
    }
    if (nSchema > 18)
        QKVExchangeLong(pPX, _T("DefaultButtonStyle"), m_buttonStyle, 0);
}

void CQKVToolBar::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVCommandBar::DoPropExchange(pPX);
    ExchangeToolBarKeys(pPX);
}

// Kept apart from DoPropExchange so that ExchangeMenuBarKeys can exchange these keys without the
// controls.
void CQKVToolBar::ExchangeToolBarKeys(CQKVPropExchange* pPX)
{
    int nSchema = pPX->GetSchema();
    QKVExchangeBool(pPX, _T("BuiltIn"), m_bBuiltIn, TRUE);
    QKVExchangeBool(pPX, _T("TearOff"), m_bTearOff, FALSE);
    if (nSchema > 6)
        QKVExchangeBool(pPX, _T("Closeable"), m_bCloseable, TRUE);
    if (nSchema > 7)
        QKVExchangeBool(pPX, _T("ContextMenuPresent"), m_bContextMenuPresent, TRUE);
    // For schemas up to 16 a loaded menu bar is made not closeable whatever the stream said. A
    // menu bar of schema 10 that stored "Closeable" as TRUE has just read it, and still ends with
    // FALSE. Other bars keep the value read.
    if (nSchema > 16)
        QKVExchangeBool(pPX, _T("CustomizeDialogPresent"), m_bCustomizeDialogPresent, TRUE);
    else if (pPX->IsLoading() && m_barType == qkvBarTypeMenuBar)
        m_bCloseable = FALSE;
}

// Saves or loads the menu bar together with the menus of the other document types: only the ones the user
// changed are written, each in its own "MDIMenu" section with its menu id. The bar is switched back to
// its default menu first, so the bar's own controls are always the default menu's.
void CQKVMenuBar::DoPropExchange(CQKVPropExchange* pPX)
{
    // The switch outlasts this call. SaveBarState brings the active menu back with
    // RestoreActiveMenu once the stream is written, and another caller that stores a menu bar has
    // to do the same.
    if (pPX->IsStoring())
        SwitchToDefaultMenu();
    CQKVToolBar::DoPropExchange(pPX);
    QKVExchangeLong(pPX, _T("ResourceId"), m_nIDResource, 0);

    CString strSection;
    if (pPX->IsStoring())
    {
        CArray<CQKVMenuBarMDIMenuInfo*, CQKVMenuBarMDIMenuInfo*> arrChanged;
        POSITION pos = m_pMDIMenus->GetStartPosition();
        while (pos)
        {
            UINT nID = 0;
            CQKVMenuBarMDIMenuInfo* pInfo = NULL;
            m_pMDIMenus->GetNextAssoc(pos, nID, pInfo);
            // After the switch, one entry may share the bar's own collection. The base call has
            // written that one under "Controls" already, so it is passed over here.
            if (pInfo->m_pControls != m_pControls && pInfo->m_pControls->IsChanged())
                arrChanged.Add(pInfo);
        }
        // The changed menus are gathered first because their count goes ahead of them: loading
        // reads it to know how many sections follow. Sections are numbered by position among the
        // changed menus, so with the second and fifth menu changed there are "MDIMenu0" and
        // "MDIMenu1", and the "Id" inside tells which menu each one is.
        pPX->WriteCount((DWORD)arrChanged.GetSize());
        for (int i = 0; i < arrChanged.GetSize(); i++)
        {
            strSection.Format(_T("%s%i"), _T("MDIMenu"), i);
            CQKVPropExchangeSection sec(pPX->GetSection(strSection));
            long nId = (long)arrChanged[i]->m_nIDResource;
            QKVExchangeLong(sec, _T("Id"), nId, 0);
            arrChanged[i]->m_pControls->DoPropExchange(sec);
        }
        return;
    }
    // Streams up to schema 4 hold neither the count nor the menu sections, so the menus of the
    // other document types stay as they are.
    if (pPX->GetSchema() <= 4)
        return;
    DWORD nCount = pPX->ReadCount();
    for (DWORD i = 0; i < nCount; i++)
    {
        strSection.Format(_T("%s%i"), _T("MDIMenu"), (int)i);
        CQKVPropExchangeSection sec(pPX->GetSection(strSection));
        long nId = 0;
        QKVExchangeLong(sec, _T("Id"), nId, 0);
        // A menu already known has its controls replaced by the loaded ones. An id not yet in the
        // map gets a new entry, placed in the map before its controls are read, so that an
        // exception during reading leaves it held there and not lost.
        CQKVMenuBarMDIMenuInfo* pInfo = m_pMDIMenus->Lookup((UINT)nId);
        if (!pInfo)
        {
            pInfo = new CQKVMenuBarMDIMenuInfo(ExchangeCommandBars(pPX), (UINT)nId);
            m_pMDIMenus->SetAt((UINT)nId, pInfo);
        }
        pInfo->m_pControls->DoPropExchange(sec);
    }
}

// The same bar, tool bar and resource keys that DoPropExchange handles, but without the controls
// and without the menus of other document types.
void CQKVMenuBar::ExchangeMenuBarKeys(CQKVPropExchange* pPX, BOOL bCustomizableKey)
{
    ExchangeBarKeys(pPX, bCustomizableKey);
    ExchangeToolBarKeys(pPX);
    QKVExchangeLong(pPX, _T("ResourceId"), m_nIDResource, 0);
}

// The controls of all the menus in the map are walked, not only those of the menu now showing, so
// that the bars behind their popups can join the list as well. Temporary controls are left out.
void CQKVMenuBar::GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList)
{
    CQKVToolBar::GenerateCommandBarList(nID, pCommandBarList);
    POSITION pos = m_pMDIMenus->GetStartPosition();
    while (pos)
    {
        UINT nIDMenu = 0;
        CQKVMenuBarMDIMenuInfo* pInfo = NULL;
        m_pMDIMenus->GetNextAssoc(pos, nIDMenu, pInfo);
        for (int i = 0; i < pInfo->m_pControls->GetCount(); i++)
        {
            CQKVControl* pControl = pInfo->m_pControls->GetAt(i);
            if (!pControl->IsTemporary())
                pControl->GenerateCommandBarList(nID, pCommandBarList, NULL);
        }
    }
}

void CQKVMenuBar::RestoreCommandBarList(CQKVCommandBarList* pCommandBarList)
{
    CQKVToolBar::RestoreCommandBarList(pCommandBarList);
    POSITION pos = m_pMDIMenus->GetStartPosition();
    while (pos)
    {
        UINT nIDMenu = 0;
        CQKVMenuBarMDIMenuInfo* pInfo = NULL;
        m_pMDIMenus->GetNextAssoc(pos, nIDMenu, pInfo);
        // The collection the bar itself uses is left to the base call above, so its controls are
        // not restored a second time.
        if (pInfo->m_pControls == m_pControls)
            continue;
        pInfo->m_pControls->RestoreCommandBarList(pCommandBarList);
    }
}

// The bar's keys and controls come first, then the popup's own. On loading, a key newer than the
// stream's schema is not read and its member keeps the value it had.
void CQKVPopupBar::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVCommandBar::DoPropExchange(pPX);
    int nSchema = pPX->GetSchema();
    QKVExchangeBool(pPX, _T("TearOffPopup"), m_bTearOffPopup, FALSE);
    QKVExchangeString(pPX, _T("TearOffCaption"), m_strTearOffCaption, _T(""));
    QKVExchangeLong(pPX, _T("TearOffId"), m_nTearOffID, 0);
    QKVExchangeLong(pPX, _T("TearOffWidth"), m_nTearOffWidth, 0);
    if (nSchema > 3)
    {
        QKVExchangeRect(pPX, _T("Borders"), m_rcBorders, CRect(2, 4, 2, 4));
        QKVExchangeBool(pPX, _T("ShowShadow"), m_bShowShadow, TRUE);
    }
    if (nSchema > 8)
        QKVExchangeBool(pPX, _T("DoubleGripper"), m_bDoubleGripper, FALSE);
    // Streams before schema 20 have the gripper switched on after loading; from schema 20 on it is
    // left alone. Nothing happens when saving.
    if (pPX->IsLoading() && nSchema < 20)
        SetShowGripper(TRUE);
    if (nSchema > 18)
        QKVExchangeBool(pPX, _T("ContextMenu"), m_bContextMenu, FALSE);
}

// Saves or loads a bar's controls, each as an object of its own class, then the original controls the
// bar was built with (so "Reset" still works after a restart) when the state is asked to keep them. A
// "CustomizedControls" section of older layouts is read and thrown away, since nothing uses it now.
// Damaged input throws an archive exception: an unknown class, or originals nested in originals, which
// no writer makes and which could nest deeper than the stack.
void CQKVControls::DoPropExchange(CQKVPropExchange* pPX)
{
    ExchangeControlList(pPX);
    ExchangeOriginalControls(pPX);
}

// Exchanges the controls one by one, each with its class, so that loading can create an object of
// the right class before that object reads its own keys. A class that cannot be exchanged ends the
// whole exchange with an exception, which SaveCommandBarList or LoadCommandBarList turns into
// FALSE.
void CQKVControls::ExchangeControlList(CQKVPropExchange* pPX)
{
    CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Control")));
    if (pPX->IsStoring())
    {
        CArray<CQKVControl*, CQKVControl*> arrSaved;
        for (int i = 0; i < GetCount(); i++)
            if (IsSavedControl(m_arrControls[i]))
                arrSaved.Add(m_arrControls[i]);
        // The enumerator is told the number of items before the first one is written, which is why
        // the controls to save are collected beforehand. When loading, 0 is passed and the
        // position alone decides when the items end.
        POSITION pos = pEnumerator->GetPosition((DWORD)arrSaved.GetSize());
        for (int i = 0; pos && i < arrSaved.GetSize(); i++)
        {
            CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
            CObject* pObject = arrSaved[i];
            if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVControl)))
                AfxThrowArchiveException(CArchiveException::badClass);
            arrSaved[i]->DoPropExchange(sec);
        }
        return;
    }

    // Loaded controls replace the present ones; they are not added to them. The old ones are gone
    // even if reading fails further on, so this belongs on bars and collections built for loading,
    // which are applied only after the whole stream has been read.
    RemoveAll();
    POSITION pos = pEnumerator->GetPosition(0);
    while (pos)
    {
        CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
        CObject* pObject = NULL;
        if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVControl)))
            AfxThrowArchiveException(CArchiveException::badClass);
        CQKVControl* pControl = dynamic_cast<CQKVControl*>(pObject);
        // Appended only once its keys are read, and announced once (by the insert): a collection that mirrors
        // its controls elsewhere sees each loaded control whole, and a failure part-way leaves nothing behind.
        try
        {
            pControl->DoPropExchange(sec);
        }
        catch (...)
        {
            pControl->InternalRelease();
            throw;
        }
        InsertControlAt(pControl, -1);
    }
    RefreshIndexes();
}

void CQKVControls::ExchangeOriginalControls(CQKVPropExchange* pPX)
{
    const QKVBarStateParams* pParams = ExchangeParams(pPX);
    CQKVCommandBars* pCommandBars = pParams ? pParams->pCommandBars : NULL;
    BOOL bOriginal = FALSE;
    if (pPX->IsStoring())
    {
        // Originals are written only when the parameters ask for them and the collection has some.
        // The flag is written in either case, so the reader knows whether a section follows.
        bOriginal = pParams && pParams->bSaveOriginalControls && m_pOriginalControls;
        QKVExchangeBool(pPX, _T("OriginalControls"), bOriginal, FALSE);
        if (bOriginal)
        {
            CQKVPropExchangeSection sec(pPX->GetSection(_T("OriginalControls")));
            m_pOriginalControls->DoPropExchange(sec);
        }
        // Written as FALSE each time: the reading half below still asks for this key, and FALSE
        // tells it that no section follows.
        BOOL bCustomized = FALSE;
        QKVExchangeBool(pPX, _T("CustomizedControls"), bCustomized, FALSE);
        return;
    }

    // Streams up to schema 2 have neither of the two flags, so reading must end before the first.
    if (pPX->GetSchema() <= 2)
        return;
    QKVExchangeBool(pPX, _T("OriginalControls"), bOriginal, FALSE);
    // Originals never have originals of their own: a stream nesting them is damaged (and could nest
    // deeper than the stack).
    if (bOriginal && m_bOriginalControls)
        AfxThrowArchiveException(CArchiveException::badSchema);
    if (bOriginal)
    {
        // The new set is handed over before it is read. SetOriginalControls takes over the
        // reference, so if reading throws, the set is released with this collection and needs no
        // handler, unlike the discarded collection below.
        CQKVOriginalControls* pOriginal = new CQKVOriginalControls();
        pOriginal->m_pCommandBars = pCommandBars;
        SetOriginalControls(pOriginal);
        CQKVPropExchangeSection sec(pPX->GetSection(_T("OriginalControls")));
        pOriginal->DoPropExchange(sec);
    }
    BOOL bCustomized = FALSE;
    QKVExchangeBool(pPX, _T("CustomizedControls"), bCustomized, FALSE);
    if (bCustomized)
    {
        // The old section is read into a throwaway collection because reading its controls is how
        // the exchange gets past them. No other object owns this collection, so both the normal
        // path and the exception path must release it.
        CQKVControls* pDiscard = new CQKVControls();
        pDiscard->m_pCommandBars = pCommandBars;
        CQKVPropExchangeSection sec(pPX->GetSection(_T("CustomizedControls")));
        try
        {
            pDiscard->DoPropExchange(sec);
        }
        catch (...)
        {
            pDiscard->InternalRelease();
            throw;
        }
        pDiscard->InternalRelease();
    }
}

// With parameters that ask for originals, the walk goes on to the original controls, so that bars
// used only by an original popup are listed as well. With NULL it stops after this collection.
// Temporary controls are skipped, as they are not part of a saved layout.
void CQKVControls::GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList,
                                          const QKVBarStateParams* pParams)
{
    for (CQKVControls* pControls = this; pControls;)
    {
        for (int i = 0; i < pControls->GetCount(); i++)
            if (!pControls->GetAt(i)->IsTemporary())
                pControls->GetAt(i)->GenerateCommandBarList(nID, pCommandBarList, NULL);
        if (!pParams || !pParams->bSaveOriginalControls)
            break;
        pControls = pControls->GetOriginalControls();
    }
}

// Follows the originals without asking the parameters: whatever sets of originals the stream
// brought are attached by now, and their popups need their bars back too.
void CQKVControls::RestoreCommandBarList(CQKVCommandBarList* pCommandBarList)
{
    for (CQKVControls* pControls = this; pControls; pControls = pControls->GetOriginalControls())
        for (int i = 0; i < pControls->GetCount(); i++)
            pControls->GetAt(i)->RestoreCommandBarList(pCommandBarList);
}

// ---------------------------------------------------------------------------------------------------------------
// Placement of one bar

static int AFX_CDECL AskWithMessageBox(LPCTSTR lpszText, UINT nType)
{
    return QKVGetResourceManager()->ShowMessageBox(lpszText, nType);
}
// RestoreFromLoaded asks its question through this pointer, so the message box can be replaced by
// another function with the same signature. Only the answer IDNO brings the saved controls back.
int(AFX_CDECL* CQKVToolBar::s_pfnAskUpdate)(LPCTSTR, UINT) = &AskWithMessageBox;

// Any bar fills and takes a placement record; the docking parts belong to tool bars, which keep a dock
// context and may stand in a dock bar.
void CQKVCommandBar::GetBarInfo(CQKVToolBarInfo* pInfo)
{
    // For bars that are not tool bars both docking pointers are NULL, and the docking fields of
    // the record keep the values its constructor gave them.
    CQKVToolBar* pToolBar = dynamic_cast<CQKVToolBar*>(this);
    CQKVDockContext* pDockContext = pToolBar ? pToolBar->GetDockContext() : NULL;
    CQKVDockBar* pDockBar = pToolBar ? pToolBar->GetDockBar() : NULL;
    pInfo->pBar = this;
    pInfo->nBarID = m_nBarID;
    pInfo->bVisible = m_bVisible;
    pInfo->nMRUWidth = m_nMRUWidth;
    pInfo->bFloating = m_barPosition == qkvBarFloating;
    // A docked bar's position is stored relative to its dock bar, any other bar's in screen
    // coordinates. A bar at screen (110, 80) in a dock bar whose client area starts at (100, 50)
    // is stored as (10, 30). SetBarInfo reads the point in the same way. A tool bar without a
    // window falls back to its last floating position.
    if (m_hWnd)
    {
        CRect rc;
        GetWindowRect(&rc);
        if (pDockBar && pDockBar->GetSafeHwnd())
            pDockBar->ScreenToClient(&rc);
        pInfo->ptPos = rc.TopLeft();
    }
    else if (pDockContext)
    {
        pInfo->ptPos = pDockContext->m_ptMRUFloatPos;
    }
    if (pDockContext)
    {
        pInfo->uMRUDockID = pDockContext->m_uMRUDockPosition;
        pInfo->rectMRUDockPos = pDockContext->m_rectMRUDockPos;
        pInfo->ptMRUFloatPos = pDockContext->m_ptMRUFloatPos;
    }
    pInfo->bDialogBar = IsDialogBar();
    if (CQKVDialogBar* pDialogBar = dynamic_cast<CQKVDialogBar*>(this))
    {
        pInfo->szDialogBarDocking = pDialogBar->GetDockingClientSize();
        pInfo->szDialogBarFloating = pDialogBar->GetFloatingClientSize();
    }
}

void CQKVCommandBar::SetBarInfo(CQKVToolBarInfo* pInfo)
{
    // The order matters: the bar is floated or its window created first, since the placement
    // further down is applied only to a bar that has a window. The remembered docking data is
    // written after that, so the record's values replace whatever floating the bar has put there.
    CQKVToolBar* pToolBar = dynamic_cast<CQKVToolBar*>(this);
    CQKVCommandBars* pCommandBars = GetCommandBars();
    if (pToolBar && pInfo->bFloating)
    {
        if (pCommandBars)
            pCommandBars->FloatCommandBar(pToolBar);
    }
    else if (pToolBar && !m_hWnd && GetSite())
    {
        pToolBar->Create(GetSite(), FALSE);
    }
    m_nMRUWidth = pInfo->nMRUWidth;
    CQKVDialogBar* pDialogBar = dynamic_cast<CQKVDialogBar*>(this);
    if (pDialogBar && pInfo->bDialogBar)
    {
        pDialogBar->SetDockingClientSize(pInfo->szDialogBarDocking);
        pDialogBar->SetFloatingClientSize(pInfo->szDialogBarFloating);
    }
    if (CQKVDockContext* pDockContext = pToolBar ? pToolBar->GetDockContext() : NULL)
    {
        pDockContext->m_uMRUDockPosition = pInfo->uMRUDockID;
        pDockContext->m_rectMRUDockPos = pInfo->rectMRUDockPos;
        pDockContext->m_ptMRUFloatPos = pInfo->ptMRUFloatPos;
    }
    if (m_hWnd)
    {
        // A docked bar keeps its size and is moved in its dock bar's coordinates, so it must
        // already be a child of the right dock bar; LoadBarState runs LoadDockRows first for this
        // reason. A floating bar is placed with no size, and its layout is recalculated at the
        // end. A bar that is neither is only shown or hidden.
        UINT nFlags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (pInfo->bFloating)
            SetWindowPos(NULL, pInfo->ptPos.x, pInfo->ptPos.y, 0, 0, nFlags);
        else if (pToolBar && pToolBar->GetDockBar())
            SetWindowPos(NULL, pInfo->ptPos.x, pInfo->ptPos.y, 0, 0, nFlags | SWP_NOSIZE);
        ShowWindow(pInfo->bVisible ? SW_SHOWNA : SW_HIDE);
    }
    m_bVisible = pInfo->bVisible;
    if (pInfo->bFloating)
        OnRecalcLayout();
}

void CQKVToolBar::RestoreFromLoaded(CQKVToolBar* pLoaded, BOOL bSilent)
{
    // Decides between the saved controls and those the program now ships. If both sides have
    // originals and these differ, the bar's resource has changed since the save: the new resource
    // wins when loading silently, when the user had changed nothing, or unless the user answers
    // No. In the other cases the saved controls are copied in.
    CQKVOriginalControls* pLoadedOriginal = pLoaded->GetControls()->GetOriginalControls();
    CQKVOriginalControls* pOwnOriginal = m_pControls->GetOriginalControls();
    if (pLoadedOriginal && pOwnOriginal)
    {
        // Compares the two original sets as the working set compares with its originals.
        CQKVControls* pProbe = new CQKVControls();
        // The probe holds a copy of the saved originals and takes the bar's present originals as
        // its own, so IsChanged answers whether the two sets differ. The extra reference on the
        // present originals is the one the probe takes over and gives up when it is released.
        pProbe->Copy(pLoadedOriginal, FALSE);
        pOwnOriginal->InternalAddRef();
        pProbe->SetOriginalControls(pOwnOriginal);
        BOOL bResourceChanged = pProbe->IsChanged();
        pProbe->InternalRelease();
        if (bResourceChanged)
        {
            if (bSilent || !pLoaded->GetControls()->IsChanged())
                return;   // the new resource as it is
            CString strFormat, strMessage;
            QKVGetResourceManager()->LoadStringInto(&strFormat, QKV_IDS_CONFIRM_TOOLBAR_UPDATE);
            strMessage.Format(strFormat, (LPCTSTR)m_strTitle);
            // Keeping the saved controls takes a clear No. Every other result, a failed message
            // box included, leaves the new resource in place.
            if (s_pfnAskUpdate(strMessage, MB_YESNO | MB_ICONQUESTION) != IDNO)
                return;
            // The saved controls come back, but the originals remain those of the new resource, so
            // the next load compares against the new resource and does not ask about the same
            // change again.
            pOwnOriginal->InternalAddRef();
            Copy(pLoaded, FALSE);
            m_pControls->SetOriginalControls(pOwnOriginal);
            return;
        }
    }
    // The bar's own originals are held across Copy by an extra reference. If the loaded bar
    // brought none, that reference passes to the collection and the originals go back in place; if
    // it did, the loaded ones stay and the reference is dropped.
    if (pOwnOriginal)
        pOwnOriginal->InternalAddRef();
    Copy(pLoaded, FALSE);
    if (!pLoadedOriginal)
        m_pControls->SetOriginalControls(pOwnOriginal);
    else if (pOwnOriginal)
        pOwnOriginal->InternalRelease();
}

// ---------------------------------------------------------------------------------------------------------------
// The bar list of the stream

void CQKVCommandBars::GenerateCommandBarList(DWORD& nID, CQKVCommandBarList* pCommandBarList, QKVBarStateParams* pParams)
{
    // For the length of the walk the parameters are reachable through the command bars, as the
    // methods called on each bar receive only the id counter and the list.
    CBarStateScope scope(m_pBarStateParams, pParams);
    // Ids are given out in a pass of their own, before any bar is listed. Two bars without an id
    // get 16777216 and 16777217, and the walk below goes on from 16777218. The ids stay on the
    // bars afterwards, which lets a later load find them by id.
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVToolBar* pBar = GetAt(i);
        if (pBar->GetBarID() == 0)
            pBar->SetBarID(nID++);
    }
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVToolBar* pBar = GetAt(i);
        // When only customized bars are wanted, a built-in bar without changes is left out, as the
        // program makes it anyway. A bar that is not built in is listed even when unchanged.
        if (!pParams->bSaveOnlyCustomized || !pBar->IsBuiltIn() || pBar->IsCustomized())
            pBar->GenerateCommandBarList(nID, pCommandBarList);
    }
    for (int i = 0; i < m_pContextMenus->GetCount(); i++)
    {
        CQKVCommandBar* pPopup = m_pContextMenus->GetAt(i);
        if (!pParams->bSaveOnlyCustomized || pPopup->GetControls()->IsChanged())
            pPopup->GenerateCommandBarList(nID, pCommandBarList);
    }
}

BOOL CQKVCommandBars::SaveCommandBarList(CQKVPropExchange* pPX, CQKVCommandBarList* pCommandBarList)
{
    // Any framework exception from a bar's exchange becomes FALSE here. The stream may then be
    // half written, so the caller must discard it, as SaveCommandBarsStream does.
    try
    {
        CQKVPropExchangeSection secBars(pPX->GetSection(_T("CommandBars")));
        CQKVPropExchangeEnumeratorPtr pEnumerator(secBars->GetEnumerator(_T("CommandBar")));
        POSITION pos = pEnumerator->GetPosition((DWORD)pCommandBarList->GetCount());
        for (int i = 0; pos && i < pCommandBarList->GetCount(); i++)
        {
            CQKVCommandBar* pBar = pCommandBarList->GetAt(i);
            CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
            CObject* pObject = pBar;
            if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVCommandBar)))
                return FALSE;
            pBar->DoPropExchange(sec);
        }
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CQKVCommandBars::LoadCommandBarList(CQKVPropExchange* pPX, CQKVCommandBarList* pCommandBarList)
{
    // On failure the bars read so far, including the one being read, remain in the list;
    // LoadCommandBarsFromArchive empties it. Only framework exceptions are caught here, and others
    // pass on to that method's catch-all.
    try
    {
        CQKVPropExchangeSection secBars(pPX->GetSection(_T("CommandBars")));
        CQKVPropExchangeEnumeratorPtr pEnumerator(secBars->GetEnumerator(_T("CommandBar")));
        POSITION pos = pEnumerator->GetPosition(0);
        while (pos)
        {
            CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
            CObject* pObject = NULL;
            if (!sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVCommandBar)))
                return FALSE;
            CQKVCommandBar* pBar = dynamic_cast<CQKVCommandBar*>(pObject);
            // Listed first: a failure part-way releases it with the list.
            pCommandBarList->Add(pBar);
            pBar->SetCommandBars(this);
            pBar->DoPropExchange(sec);
            pBar->GetControls()->RefreshIndexes();
        }
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

BOOL CQKVCommandBars::LoadCommandBarsFromArchive(CFile* pFile, CQKVCommandBarList* pCommandBarList, BOOL bSilent)
{
    // Declared outside the try block so that it outlives the exchange, which is given only a
    // pointer to it. Its last member is how loaded bars, controls and menus find the command bars
    // they belong to.
    QKVBarStateParams params = {TRUE, bSilent, TRUE, this};
    BOOL bResult = FALSE;
    // The stream comes from a place any program of the user may change: whatever it holds, reading it
    // must end cleanly, memory exhaustion included.
    try
    {
        CArchive ar(pFile, CArchive::load, 4096);
        CQKVPropExchangeArchive px(ar);
        px.SetContextData(&params);
        bResult = LoadCommandBarList(&px, pCommandBarList);
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        bResult = FALSE;
    }
    catch (...)
    {
        bResult = FALSE;
    }
    // A list that was read only in part is not handed on: the caller gets all the bars of the
    // stream or none.
    if (!bResult)
        pCommandBarList->RemoveAll();
    return bResult;
}

// Applies bars loaded from a saved layout: existing tool bars and context menus take the loaded controls
// (laid out once, at the end), unknown bars are added as new ones. A damaged or too deeply nested list is
// refused whole, before anything is changed, so the user keeps a working layout.
void CQKVCommandBars::RestoreCommandBarList(CQKVCommandBarList* pCommandBarList, BOOL bSilent)
{
    // Every popup takes its bar back before anything is applied: a stream whose popups name bars that would
    // own themselves is damaged, and nothing of it is restored.
    for (int i = 0; i < pCommandBarList->GetCount(); i++)
    {
        // Only tool bars and context menus start a restore, since they are the bars applied below;
        // the other popup bars in the list are reached through the controls that open them.
        CQKVCommandBar* pLoaded = pCommandBarList->GetAt(i);
        CQKVPopupBar* pPopupBar = dynamic_cast<CQKVPopupBar*>(pLoaded);
        if (dynamic_cast<CQKVToolBar*>(pLoaded) || (pPopupBar && pPopupBar->IsContextMenu()))
            pLoaded->RestoreCommandBarList(pCommandBarList);
    }
    // One map serves the whole list, so a popup bar shared by several tool bars is counted once.
    // The limit of 100000 applies to each listed bar separately, and one bar above it causes the
    // entire list to be refused.
    std::map<CQKVCommandBar*, UINT> counted;
    for (int i = 0; i < pCommandBarList->GetCount() && !pCommandBarList->IsDamaged(); i++)
        if (ExpandedControls(pCommandBarList->GetAt(i), counted) > c_nMaxExpandedControls)
            pCommandBarList->SetDamaged();
    if (pCommandBarList->IsDamaged())
        return;

    for (int i = 0; i < pCommandBarList->GetCount(); i++)
    {
        CQKVToolBar* pLoaded = dynamic_cast<CQKVToolBar*>(pCommandBarList->GetAt(i));
        if (!pLoaded)
            continue;
        // Bars are matched by id alone. A match keeps the existing object and changes only its
        // contents, so pointers to it held elsewhere stay valid.
        CQKVToolBar* pExisting = FindCommandBar(pLoaded->GetBarID());
        if (pExisting)
        {
            // Laid out with the frame, once, at the end.
            pExisting->RestoreFromLoaded(pLoaded, bSilent);
            pExisting->DelayLayout();
            continue;
        }
        // Created docked in the site (its loaded flags are its own already); the dock rows and the placement
        // records of the layout then put it in its place.
        pLoaded->InternalAddRef();
        // The reference added above belongs to this array. The list still holds its own and gives
        // it up when it is destroyed, which would otherwise take the bar with it.
        m_arrBars.Add(pLoaded);
        pLoaded->SetCommandBars(this);
        pLoaded->Create(GetSite(), FALSE);
        AddToReBar(pLoaded);
    }
    for (int i = 0; i < pCommandBarList->GetCount(); i++)
    {
        CQKVPopupBar* pLoaded = dynamic_cast<CQKVPopupBar*>(pCommandBarList->GetAt(i));
        if (!pLoaded || !pLoaded->IsContextMenu())
            continue;
        CQKVCommandBar* pExisting = m_pContextMenus->FindById(pLoaded->GetBarID());
        if (pExisting)
        {
            // Only the controls are taken from the saved menu. The originals are held across the
            // copy and put back, so the menu is still compared with what the program built, not
            // with what the stream carried.
            CQKVOriginalControls* pOriginal = pExisting->GetControls()->GetOriginalControls();
            if (pOriginal)
                pOriginal->InternalAddRef();
            pExisting->GetControls()->Copy(pLoaded->GetControls(), FALSE);
            pExisting->GetControls()->SetOriginalControls(pOriginal);
            continue;
        }
        pLoaded->InternalAddRef();
        m_pContextMenus->Add(pLoaded);
        // A newly added menu whose stream had no originals gets a set made here, while an existing
        // menu keeps the set it had.
        if (!pLoaded->GetControls()->GetOriginalControls())
            pLoaded->GetControls()->CreateOriginalControls();
    }
    RecalcFrameLayout(TRUE);
}

// ---------------------------------------------------------------------------------------------------------------
// Placement and dock rows

void CQKVCommandBars::GetBarInfos(CQKVBarLayoutState* pState)
{
    for (int i = 0; i < GetCount(); i++)
    {
        CQKVToolBarInfo* pInfo = new CQKVToolBarInfo();
        GetAt(i)->GetBarInfo(pInfo);
        pState->Add(pInfo);
    }
}

// Records are matched to bars by id. A record whose bar no longer exists is passed over, and a bar
// without a record stays where it is.
void CQKVCommandBars::SetBarInfos(CQKVBarLayoutState* pState)
{
    for (int i = 0; i < pState->GetCount(); i++)
    {
        CQKVToolBarInfo* pInfo = pState->GetAt(i);
        CQKVToolBar* pBar = FindCommandBar(pInfo->nBarID);
        if (pBar)
        {
            pInfo->pBar = pBar;
            pBar->SetBarInfo(pInfo);
        }
    }
}

void CQKVCommandBars::SaveDockRows(LPCTSTR lpszProfileName)
{
    CQKVProfileKey profile(AfxGetApp());
    CString strSection, strEntry;
    for (int nDock = 0; nDock < 4; nDock++)
    {
        strSection.Format(_T("%s-DockBar%d"), lpszProfileName, nDock);
        // The old section goes first: a shorter row list would otherwise leave higher "Bar#"
        // entries of the previous save behind, and a dock that is now empty would keep its old
        // rows.
        profile.DeleteSection(strSection);
        CQKVDockBar* pDock = m_pDocks[nDock];
        if (!pDock || pDock->GetBarCount() == 0)
            continue;
        const CArray<CQKVToolBar*, CQKVToolBar*>& arrEntries = pDock->GetEntries();
        CQKVProfileSection section(profile, strSection, TRUE);
        // Entries are bar ids with 0 as a row break, numbered without gaps. The list break, 5, 7,
        // break, break, 9, break is written as 0, 5, 7, 0, 9, 0, with "Bars" set to 6: the second
        // of the two breaks is dropped and takes no number.
        int nWritten = 0;
        for (int i = 0; i < arrEntries.GetSize(); i++)
        {
            CQKVToolBar* pBar = arrEntries[i];
            // A break right after a written break says nothing.
            if (!pBar && nWritten > 0 && i > 0 && !arrEntries[i - 1])
                continue;
            strEntry.Format(_T("Bar#%d"), nWritten++);
            section.WriteInt(strEntry, pBar ? (int)pBar->GetBarID() : 0);
        }
        section.WriteInt(_T("Bars"), nWritten);
    }
}

void CQKVCommandBars::LoadDockRows(LPCTSTR lpszProfileName)
{
    CQKVProfileKey profile(AfxGetApp());
    CString strSection, strEntry;
    for (int nDock = 0; nDock < 4; nDock++)
    {
        CQKVDockBar* pDock = m_pDocks[nDock];
        strSection.Format(_T("%s-DockBar%d"), lpszProfileName, nDock);
        CQKVProfileSection section(profile, strSection, FALSE);
        int nBars = section.GetInt(_T("Bars"), 0);
        // A missing section reads as 0. A count of 1 cannot describe a row, since a bar comes with
        // at least one break, so the dock is left as it is in both cases.
        if (!pDock || nBars <= 1)
            continue;
        // The count comes from the profile and may be any number; the second test ends the loop
        // after 65536 entries at the latest.
        for (int j = 0; j < nBars && j < 0x10000; j++)
        {
            strEntry.Format(_T("Bar#%d"), j);
            UINT nID = (UINT)section.GetInt(strEntry, 0);
            // A bar that no longer exists gives NULL, just as a break does, and is inserted as a
            // break. Every entry thus takes its place, and j stays in step with the saved
            // numbering.
            CQKVToolBar* pBar = FindCommandBar(nID);
            if (pBar)
            {
                if (pBar->GetSafeHwnd() && pBar->GetParent() != pDock)
                {
                    // The styles change before the parent does, as Windows expects when a popup
                    // window becomes a child; SetParent does not adjust them itself.
                    pBar->ModifyStyle(WS_POPUP, WS_CHILD);
                    pBar->SetParent(pDock);
                }
                // The bar leaves its former dock bar before it joins this one, so that it is not
                // listed in two rows at once.
                if (pBar->GetDockBar())
                    pBar->GetDockBar()->RemoveCommandBar(pBar);
                pBar->SetDockBar(pDock);
                pBar->SetBarPosition(pDock->GetPosition());
            }
            pDock->InsertEntry(j, pBar);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The stream's place

CString CQKVCommandBars::GetCustomizationFilePath(LPCTSTR lpszProfileName) const
{
    // A file set by the application is used exactly as given, for every profile name, so two
    // profiles saved with it share one file.
    if (!m_strCustomizeFile.IsEmpty())
        return m_strCustomizeFile;
    CString strProfile(lpszProfileName);
    // A profile name such as "Main\Layout" becomes "Main_Layout". With the backslash left in, it
    // would name a subfolder that nothing here creates.
    strProfile.Replace(_T('\\'), _T('_'));

    CString strFolder;
    TCHAR szPath[MAX_PATH] = {0};
    CWinApp* pApp = AfxGetApp();
    if (SUCCEEDED(::SHGetFolderPath(NULL, CSIDL_APPDATA, NULL, SHGFP_TYPE_CURRENT, szPath)) && szPath[0] && pApp &&
        pApp->m_pszAppName)
    {
        strFolder.Format(_T("%s\\%s"), szPath, pApp->m_pszAppName);
        ::CreateDirectory(strFolder, NULL);
        // CreateDirectory also fails when the folder exists already, so its result says little.
        // The attributes decide: if the path is missing or is a file, the folder is given up and
        // the path beside the program is used.
        DWORD dwAttributes = ::GetFileAttributes(strFolder);
        if (dwAttributes == INVALID_FILE_ATTRIBUTES || !(dwAttributes & FILE_ATTRIBUTE_DIRECTORY))
            strFolder.Empty();
    }
    CString strPath;
    if (!strFolder.IsEmpty())
    {
        strPath.Format(_T("%s\\%s"), (LPCTSTR)strFolder, (LPCTSTR)strProfile);
        return strPath;
    }
    CString strModule;
    DWORD nLength = ::GetModuleFileName(NULL, strModule.GetBuffer(MAX_PATH * 4), MAX_PATH * 4);
    // GetModuleFileName returns the full buffer size when the path was cut off. That case, like a
    // failure, is turned into an empty string, and the method then returns no path at all, which
    // WriteControlsBlock takes as a reason to use the profile.
    strModule.ReleaseBuffer(nLength < MAX_PATH * 4 ? (int)nLength : 0);
    if (strModule.IsEmpty())
        return CString();
    strPath.Format(_T("%s-%s"), (LPCTSTR)strModule, (LPCTSTR)strProfile);
    return strPath;
}

BOOL CQKVCommandBars::WriteControlsBlock(LPCTSTR lpszProfileName, const BYTE* pData, DWORD nSize)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    CString strSection;
    strSection.Format(_T("%s-Controls"), lpszProfileName);
    // A small stream, or one for which no path can be found, gives an empty path and goes straight
    // to the profile.
    CString strPath = nSize > c_nMaxProfileStream ? GetCustomizationFilePath(lpszProfileName) : CString();
    if (!strPath.IsEmpty())
    {
        // Written beside the old file, which it replaces only once complete: a failed write loses nothing.
        CString strTemp = QKVGetSavingFileName(strPath);
        BOOL bWritten = FALSE;
        HANDLE hFile = ::CreateFile(strTemp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile != INVALID_HANDLE_VALUE)
        {
            DWORD nWritten = 0;
            bWritten = ::WriteFile(hFile, pData, nSize, &nWritten, NULL) && nWritten == nSize;
            // CloseHandle stands first in the expression so that the handle is closed even when
            // writing failed; in the other order a failed write would skip it and leave the file
            // open. A failed close also counts as a failed write.
            bWritten = ::CloseHandle(hFile) && bWritten;
        }
        // The old file's attributes are reset before it is replaced, because one such as read-only
        // could prevent that. The hidden attribute is set again once the new file is in place.
        if (bWritten)
        {
            ::SetFileAttributes(strPath, FILE_ATTRIBUTE_NORMAL);
            bWritten = QKVPutSavingFileInPlace(strTemp, strPath);
        }
        if (bWritten)
        {
            ::SetFileAttributes(strPath, FILE_ATTRIBUTE_HIDDEN);
            // The profile is changed only when the file is in place. "Controls" then holds the
            // path as a string and not the stream itself, and "LoadFromFile" tells
            // ReadControlsBlock which of the two it will find.
            pApp->WriteProfileString(strSection, _T("Controls"), strPath);
            pApp->WriteProfileInt(strSection, _T("LoadFromFile"), 1);
            return TRUE;
        }
        ::DeleteFile(strTemp);
        // The file could not be written: the profile keeps the block instead.
    }
    // Reached for small streams and when the file failed. "LoadFromFile" has to be set to 0 here,
    // or a 1 left by an earlier large save would make the reader take the binary block for a path.
    if (!pApp->WriteProfileBinary(strSection, _T("Controls"), (LPBYTE)pData, nSize))
        return FALSE;
    pApp->WriteProfileInt(strSection, _T("LoadFromFile"), 0);
    return TRUE;
}

BOOL CQKVCommandBars::ReadControlsBlock(LPCTSTR lpszProfileName, CQKVZipMemFile& file)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return FALSE;
    CString strSection;
    strSection.Format(_T("%s-Controls"), lpszProfileName);
    if (pApp->GetProfileInt(strSection, _T("LoadFromFile"), 0) != 0)
    {
        CString strPath = pApp->GetProfileString(strSection, _T("Controls"), _T(""));
        return !strPath.IsEmpty() && file.OpenCompressedFile(strPath);
    }
    LPBYTE pData = NULL;
    UINT nSize = 0;
    // GetProfileBinary allocates its buffer with new[], and the caller owns it, so each way out
    // below releases it with delete[]. An empty block counts as no saved layout.
    if (!pApp->GetProfileBinary(strSection, _T("Controls"), &pData, &nSize) || nSize == 0)
    {
        delete[] pData;
        return FALSE;
    }
    // The file takes a copy it owns, so the profile's buffer can go now.
    BYTE* pCopy = (BYTE*)malloc(nSize);
    if (!pCopy)
    {
        delete[] pData;
        return FALSE;
    }
    memcpy(pCopy, pData, nSize);
    delete[] pData;
    // TRUE hands the copy over to the file. It is made with malloc to match how compressed buffers
    // are handled here: SaveCommandBarsStream releases the one it detaches with free.
    return file.AttachCompressedBuffer(pCopy, nSize, TRUE);
}

// ---------------------------------------------------------------------------------------------------------------
// Saving and loading

BOOL CQKVCommandBars::SaveCommandBarsStream(LPCTSTR lpszProfileName, BOOL bOnlyCustomized)
{
    QKVBarStateParams params = {bOnlyCustomized, FALSE, TRUE, this};
    CQKVCommandBarList list(this);
    DWORD nID = c_nFirstGeneratedId;
    GenerateCommandBarList(nID, &list, &params);

    CQKVZipMemFile file;
    BOOL bResult = FALSE;
    try
    {
        CArchive ar(&file, CArchive::store, 4096);
        CQKVPropExchangeArchive px(ar);
        px.SetContextData(&params);
        bResult = SaveCommandBarList(&px, &list);
        // Closing flushes the archive's last buffer into the file, so it must come before the
        // compressed data is detached. It stays inside the try block because the flush can throw
        // too.
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        bResult = FALSE;
    }
    CString strSection;
    strSection.Format(_T("%s-Controls"), lpszProfileName);
    if (!bResult)
    {
        // A NULL entry removes the whole section. After a failed save the next load finds no
        // stream and keeps the program's own bars, where an older stream would not match the
        // placements saved alongside.
        AfxGetApp()->WriteProfileString(strSection, NULL, NULL);
        return FALSE;
    }
    BYTE* pData = NULL;
    DWORD nSize = 0;
    // The buffer now belongs to this method and is freed after WriteControlsBlock, which only
    // reads from it.
    file.DetachCompressedBuffer(pData, nSize);
    bResult = WriteControlsBlock(lpszProfileName, pData, nSize);
    free(pData);
    return bResult;
}

void CQKVCommandBars::LoadCommandBarsStream(LPCTSTR lpszProfileName, BOOL bSilent)
{
    CQKVZipMemFile file;
    if (!ReadControlsBlock(lpszProfileName, file))
        return;
    CQKVCommandBarList list(this);
    // The bars are applied only after the entire stream has been read. A missing or unreadable
    // stream changes nothing, and no error is reported to the caller.
    if (LoadCommandBarsFromArchive(&file, &list, bSilent))
        RestoreCommandBarList(&list, bSilent);
}

BOOL CQKVCommandBars::SaveBarState(LPCTSTR lpszProfileName, BOOL bOnlyCustomized)
{
    if (!IsValidProfileName(lpszProfileName))
        return FALSE;
    CWinApp* pApp = AfxGetApp();
    // Preview mode is left before anything is recorded, so the positions and visibility saved
    // below are not those of the preview.
    SetPreviewMode(FALSE);

    CQKVBarLayoutState state;
    GetBarInfos(&state);
    BOOL bResult = state.SaveState(lpszProfileName);
    SaveDockRows(lpszProfileName);

    CQKVStatusBar* pStatusBar =
        m_pFrame && m_pFrame->GetSafeHwnd() ? dynamic_cast<CQKVStatusBar*>(m_pFrame->GetDlgItem(AFX_IDW_STATUS_BAR)) : NULL;
    // Without a status bar the entry is deleted, as a NULL value does in the profile, so no older
    // status bar state is left for a later load.
    if (pStatusBar)
        pStatusBar->SaveState(lpszProfileName);
    else
        pApp->WriteProfileString(lpszProfileName, _T("StatusBar"), NULL);

    // The result covers the placement records and the stream. If the stream fails, the records and
    // dock rows already written stay, and the caller gets FALSE.
    if (m_bCustomizeAvail)
        bResult &= SaveCommandBarsStream(lpszProfileName, bOnlyCustomized);

    // Storing the menu bar switched it to its default menu; the menu that was active before is put
    // back here, after the stream is complete.
    CQKVMenuBar* pMenuBar = GetMenuBar();
    if (pMenuBar && pMenuBar->IsSwitchedToDefault())
        pMenuBar->RestoreActiveMenu();
    m_pOptions->bDirtyState = FALSE;
    return bResult;
}

BOOL CQKVCommandBars::LoadBarState(LPCTSTR lpszProfileName, BOOL bSilent)
{
    if (!IsValidProfileName(lpszProfileName))
        return FALSE;
    // The stream comes first because it may add bars, and the dock rows and placement records
    // refer to bars by id. Loaded any later, a bar the user had created would not be found and its
    // place would be lost.
    if (m_bCustomizeAvail)
        LoadCommandBarsStream(lpszProfileName, bSilent);

    CQKVBarLayoutState state;
    state.LoadState(lpszProfileName);
    LoadDockRows(lpszProfileName);
    CQKVStatusBar* pStatusBar =
        m_pFrame && m_pFrame->GetSafeHwnd() ? dynamic_cast<CQKVStatusBar*>(m_pFrame->GetDlgItem(AFX_IDW_STATUS_BAR)) : NULL;
    if (pStatusBar)
        pStatusBar->LoadState(lpszProfileName);
    // Applied after LoadDockRows, since a docked bar's saved point is relative to the dock bar
    // that has just become its parent.
    SetBarInfos(&state);

    RecalcFrameLayout(TRUE);
    m_pOptions->bDirtyState = FALSE;
    // TRUE means only that the profile name was accepted. With nothing saved under it, the steps
    // above find no data and the result is the same.
    return TRUE;
}
