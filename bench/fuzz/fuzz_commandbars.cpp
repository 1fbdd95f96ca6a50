// Fuzzes the readers of the command bars' saved state.
//
//   bar-stream          the stream of customised bars (tool bars, a context menu, popups with their own bars,
//                       controls of every kind, a custom icon, original controls) as the saved layout keeps
//                       it, after inflating; then restored into a manager of its own (popups naming bars they
//                       lie in among the seeds)
//   shortcuts-archive   a shortcut table through an archive exchange
//   shortcuts-xml       a shortcut table in its text form (the shortcuts' texts, "Ctrl+K, Ctrl+C") through an
//                       XML exchange, as the profile of an application that keeps its settings in XML holds it
#include "FuzzHarness.h"
#include "FuzzStructure.h"

#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/bars/QKVPopupBar.h"
#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/controls/QKVControls.h"
#include "commandbars/state/QKVShortcutManager.h"

#include "common/QKVImageManager.h"
#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>
#include <framework/Gdi.h>

namespace
{
// The manager whose bars the inputs become; it has no site, so nothing makes windows.
CQKVCommandBars& Host()
{
    static CQKVCommandBars* s_pCommandBars = new CQKVCommandBars();
    return *s_pCommandBars;
}

// Custom icons travel through the manager's own images, new for every input.
const UINT c_nCustomIcon = 5000;
CQKVImageManager* FreshImages()
{
    CQKVImageManager* pImages = new CQKVImageManager();
    Host().SetImageManager(pImages);
    return pImages;
}

CFuzzBytes SaveList(CQKVCommandBarList& list)
{
    return FuzzStored([&](CArchive& ar) {
        CQKVPropExchangeArchive px(ar);
        QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, &Host()};   // as a stream of bars carries it
        px.SetContextData(&layoutParams);
        Host().SaveCommandBarList(&px, &list);
    });
}

void StreamSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    // A tool bar and a context menu with nested submenus; then the same with the innermost submenu carrying
    // the id of the tool bar, of the context menu and of the submenu it lies in, so that its popup names a
    // bar it lies in.
    std::vector<DWORD> bits(16 * 16, 0xFF2060A0);
    CBitmap bmpIcon;
    bmpIcon.Attach(::CreateBitmap(16, 16, 1, 32, bits.data()));
    UINT nIcon = c_nCustomIcon;
    FreshImages()->SetIconsFromBitmap(bmpIcon, &nIcon, 1, 16, 16, qkvImageNormal, TRUE);
    for (int nOwner = 0; nOwner < 4; nOwner++)
    {
        CQKVCommandBars& bars = Host();
        CQKVCommandBarList list(&bars);
        CQKVToolBar* pBar = dynamic_cast<CQKVToolBar*>(RUNTIME_CLASS(CQKVToolBar)->CreateObject());
        pBar->SetCommandBars(&bars);
        pBar->SetBarID(300);
        pBar->SetTitle(_T("Bar"));
        CQKVControls* pControls = pBar->GetControls();
        for (int nType : {qkvControlTypeButton, qkvControlTypeLabel, qkvControlTypeCheckBox, qkvControlTypeRadioButton})
            pControls->Add(nType, 1000 + nType)->SetCaption(_T("&Item"));
        pControls->Add(qkvControlTypeButton, 1020)->SetCustomIconId((int)c_nCustomIcon);
        pControls->CreateOriginalControls();
        CQKVCommandBar* pSub = pControls->Add(qkvControlTypePopup, 0)->GetCommandBar();
        pSub->SetBarID(16777216);
        pSub->GetControls()->Add(qkvControlTypeButton, 2000)->SetTooltip(_T("tip"));
        CQKVPopupBar* pContext = CQKVPopupBar::CreatePopupBar(&bars);
        pContext->SetBarID(400);
        pContext->SetContextMenu(TRUE);
        CQKVCommandBar* pInner = pContext->GetControls()->Add(qkvControlTypePopup, 0)->GetCommandBar();
        pInner->GetControls()->Add(qkvControlTypeButton, 2001);
        pInner->SetBarID(nOwner == 1 ? 300 : nOwner == 2 ? 400 : 16777217);
        CQKVCommandBar* pInnermost = pInner->GetControls()->Add(qkvControlTypePopup, 0)->GetCommandBar();
        pInnermost->SetBarID(nOwner == 3 ? pInner->GetBarID() : 16777218);
        list.Add(pBar);
        for (CQKVCommandBar* p : {pSub, (CQKVCommandBar*)pContext, pInner, pInnermost})
        {
            p->InternalAddRef();
            list.Add(p);
        }
        pContext->InternalRelease();
        rSeeds.push_back(SaveList(list));
    }
}

FuzzLoad LoadStream(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CMemFile file(const_cast<BYTE*>(input.data()), (UINT)input.size());
    FreshImages();
    CQKVCommandBarList list(&Host());
    if (!Host().LoadCommandBarsFromArchive(&file, &list, TRUE))
        return FuzzRefusedUnless(list.GetCount() == 0);
    rSaved = SaveList(list);
    // The popups take their bars back, as at a start of the program, into a manager of their own; then
    // personalised menus walk every submenu.
    CQKVCommandBars* pTarget = new CQKVCommandBars();
    pTarget->GetCommandBarsOptions()->bAutoHideUnusedPopups = TRUE;
    pTarget->RestoreCommandBarList(&list, TRUE);
    CQKVCommandBarList* pContextMenus = pTarget->GetContextMenus();
    for (int i = 0; i < pTarget->GetCount() + pContextMenus->GetCount(); i++)
    {
        CQKVCommandBar* pBar = i < pTarget->GetCount() ? pTarget->GetAt(i) : pContextMenus->GetAt(i - pTarget->GetCount());
        for (int j = 0; j < pBar->GetControlCount(); j++)
            pTarget->IsControlHidden(pBar->GetControl(j));
    }
    bool bEmpty = pTarget->GetCount() == 0 && pContextMenus->GetCount() == 0;
    pTarget->InternalRelease();
    // The archive opened; a stream refused while restoring leaves nothing behind in the manager.
    return list.IsDamaged() && !bEmpty ? fuzzWrong : fuzzOpened;
}

CQKVShortcutManager& Shortcuts()
{
    static CQKVShortcutManager* s_pShortcuts = new CQKVShortcutManager(&Host());
    return *s_pShortcuts;
}

CFuzzBytes SaveShortcuts()
{
    return FuzzStored([&](CArchive& ar) {
        CQKVPropExchangeArchive px(ar);
        Shortcuts().DoPropExchange(&px);
    });
}

void ShortcutSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    CQKVShortcutManagerAccelTable* pTable = Shortcuts().GetAccelerators();
    pTable->RemoveAll();
    CQKVShortcutManagerAccel accel;
    accel.cmd = 100;
    accel.key[0].fVirt = FVIRTKEY | FCONTROL;
    accel.key[0].key = 'K';
    accel.key[1].fVirt = FVIRTKEY;
    accel.key[1].key = 'C';
    pTable->Add(accel);
    accel.key[1].key = 0;
    pTable->Add(accel);
    rSeeds.push_back(SaveShortcuts());
}

FuzzLoad LoadShortcuts(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CMemFile file(const_cast<BYTE*>(input.data()), (UINT)input.size());
    CArchive ar(&file, CArchive::load);
    try
    {
        CQKVPropExchangeArchive px(ar);
        Shortcuts().DoPropExchange(&px);
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        ar.Abort();
        return fuzzRefused;
    }
    rSaved = SaveShortcuts();
    return fuzzOpened;
}

CFuzzBytes SaveShortcutsXml()
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Shortcuts"));
    Shortcuts().DoPropExchange(&px);
    CString str = px.GetXML(FALSE);
    const BYTE* p = (const BYTE*)(LPCTSTR)str;
    return CFuzzBytes(p, p + str.GetLength() * sizeof(TCHAR));
}

// Every kind of text the table writes: modifiers, chords, keypad and function keys, names the table holds
// twice ("Win"), keys known only by their code, and a character entry.
void ShortcutXmlSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    CQKVShortcutManagerAccelTable* pTable = Shortcuts().GetAccelerators();
    pTable->RemoveAll();
    const struct
    {
        BYTE fVirt1;
        WORD key1;
        BYTE fVirt2;
        WORD key2;
    } entries[] = {
        {FVIRTKEY | FCONTROL, 'K', FVIRTKEY | FCONTROL, 'C'}, {FVIRTKEY | FCONTROL | FSHIFT | FALT, VK_DELETE, 0, 0},
        {FVIRTKEY | FALT, VK_ADD, FVIRTKEY, VK_NUMPAD7},     {FVIRTKEY, VK_LWIN, 0, 0},
        {FVIRTKEY | FSHIFT, VK_F12, 0, 0},                    {FVIRTKEY | FCONTROL, 0xE2, 0, 0},
        {FVIRTKEY | FCONTROL, VK_CANCEL, 0, 0},               {0, 'a', 0, 0},
    };
    UINT nCommand = 100;
    for (const auto& e : entries)
    {
        CQKVShortcutManagerAccel accel;
        ZeroMemory(&accel, sizeof(accel));
        accel.cmd = nCommand++;
        accel.key[0].fVirt = e.fVirt1;
        accel.key[0].key = e.key1;
        accel.key[1].fVirt = e.fVirt2;
        accel.key[1].key = e.key2;
        pTable->Add(accel);
    }
    rSeeds.push_back(SaveShortcutsXml());
}

FuzzLoad LoadShortcutsXml(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CFuzzBytes before = SaveShortcutsXml();
    CString strXml((LPCTSTR)input.data(), (int)(input.size() / sizeof(TCHAR)));
    {
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Shortcuts"));
        if (!px.LoadFromString(strXml))
            return FuzzRefusedUnless(SaveShortcutsXml() == before);
        Shortcuts().DoPropExchange(&px);
    }
    rSaved = SaveShortcutsXml();
    return fuzzOpened;
}

const CFuzzTarget s_targets[] = {
    {"bar-stream", StreamSeeds, LoadStream, NULL},
    {"shortcuts-archive", ShortcutSeeds, LoadShortcuts, NULL},
    {"shortcuts-xml", ShortcutXmlSeeds, LoadShortcutsXml, NULL, FuzzEditXmlStructure},
};
}   // namespace

int wmain(int argc, wchar_t** argv)
{
    CoInitialize(NULL);
    int nResult = FuzzMain(argc, argv, s_targets, _countof(s_targets));
    CoUninitialize();
    return nResult;
}
