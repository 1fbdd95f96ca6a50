// Fuzzes the reader of the ribbon's saved state.
//
//   ribbon-archive   a customisable ribbon (bar keys, a system button, tabs with context colours, groups of
//                    controls, quick access controls) read through an archive into a ribbon of its own;
//                    also quick access controls with their default set, and in the earlier form that
//                    holds the list alone
#include "FuzzHarness.h"

#include "commandbars/bars/QKVCommandBars.h"
#include "commandbars/controls/QKVControlPopup.h"
#include "ribbon/QKVRibbonBar.h"
#include "ribbon/QKVRibbonControls.h"
#include "ribbon/QKVRibbonGroup.h"
#include "ribbon/QKVRibbonSystemButton.h"
#include "ribbon/QKVRibbonTab.h"

#include "common/QKVPropExchangeArchive.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

namespace
{
// The command bars of every ribbon made here; they have no site, so nothing makes windows.
CQKVCommandBars& Host()
{
    static CQKVCommandBars* s_pCommandBars = new CQKVCommandBars();
    return *s_pCommandBars;
}

CQKVRibbonBar* NewRibbon()
{
    CQKVRibbonBar* pRibbon = dynamic_cast<CQKVRibbonBar*>(RUNTIME_CLASS(CQKVRibbonBar)->CreateObject());
    pRibbon->SetCommandBars(&Host());
    return pRibbon;
}

CFuzzBytes SaveRibbon(CQKVRibbonBar* pRibbon)
{
    return FuzzStored([&](CArchive& ar) {
        CQKVPropExchangeArchive px(ar);
        QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, &Host()};   // as a stream of bars carries it
        px.SetContextData(&layoutParams);
        pRibbon->DoPropExchange(&px);
    });
}

void RibbonSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    CQKVRibbonBar* pRibbon = NewRibbon();
    pRibbon->EnableCustomization(TRUE);
    pRibbon->SetTitle(_T("Ribbon"));
    pRibbon->SetButtonSize(CSize(30, 28));
    pRibbon->AddSystemButton(500);
    CQKVRibbonTab* pHome = pRibbon->AddTab(_T("&Home"), 1);
    CQKVRibbonGroup* pGroup = pHome->AddGroup(_T("Clipboard"), 100);
    pGroup->ShowOptionButton(TRUE);
    pGroup->SetControlsGrouping(TRUE);
    for (int nType : {qkvControlTypeButton, qkvControlTypeSplitPopup, qkvControlTypeCheckBox, qkvControlTypePopup})
        pGroup->Add(nType, 1000 + nType, _T("&Item"));
    CQKVRibbonTab* pFormat = pRibbon->AddTab(_T("F&ormat"), 2);
    pFormat->SetContextColor(3);
    pFormat->SetContextCaption(_T("Tools"));
    pFormat->AddGroup(_T("Adjust"), 200)->Add(qkvControlTypeButton, 2000, _T("Adjust"));
    pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900);
    rSeeds.push_back(SaveRibbon(pRibbon));
    pRibbon->InternalRelease();

    // A ribbon whose quick access toolbar keeps its default set, as a layout of customised bars holds it (a
    // lone ribbon is saved without one), and one of the earlier form that ends with the list.
    for (BOOL bDefaults : {TRUE, FALSE})
    {
        std::vector<CQKVControl*> arrKeep;
        rSeeds.push_back(FuzzStored([&](CArchive& ar) {
            CQKVPropExchangeArchive px(ar);
            QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, &Host()};   // as a stream of bars carries it
            px.SetContextData(&layoutParams);
            BOOL bFalse = FALSE;
            for (LPCTSTR lpszKey : {_T("ShowQuickAccessBelow"), _T("Minimized"), _T("Customizable")})
                QKVExchangeBool(&px, lpszKey, bFalse, FALSE);
            CQKVPropExchangeSection sec(px.GetSection(_T("QuickAccessControls")));
            auto writeList = [&](CQKVPropExchange* pPX, std::initializer_list<int> ids) {
                CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Control")));
                POSITION pos = pEnumerator->GetPosition((DWORD)ids.size());
                for (int nId : ids)
                {
                    CQKVControl* pControl = new CQKVControlPopup();
                    pControl->SetID(nId);
                    arrKeep.push_back(pControl);
                    CQKVPropExchangeSection secControl(pEnumerator->GetNext(pos));
                    CObject* pObject = pControl;
                    secControl->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVControl));
                    pControl->DoPropExchange(secControl);
                }
            };
            writeList(sec, {900, 901});
            if (!bDefaults)
                return;
            BOOL bTrue = TRUE;
            QKVExchangeBool(sec, _T("OriginalControls"), bTrue, FALSE);
            {
                CQKVPropExchangeSection secOriginal(sec->GetSection(_T("OriginalControls")));
                writeList(secOriginal, {900, 901, 902});
                QKVExchangeBool(secOriginal, _T("OriginalControls"), bFalse, FALSE);
                QKVExchangeBool(secOriginal, _T("CustomizedControls"), bFalse, FALSE);
            }
            QKVExchangeBool(sec, _T("CustomizedControls"), bFalse, FALSE);
        }));
        for (CQKVControl* pControl : arrKeep)
            pControl->InternalRelease();
    }
}

// A ribbon's system button is gone or one of its controls, whatever the input.
bool SystemButtonIsLive(CQKVRibbonBar* pRibbon)
{
    CQKVControl* pButton = pRibbon->GetSystemButton();
    for (int i = 0; pButton && i < pRibbon->GetControlCount(); i++)
        if (pRibbon->GetControl(i) == pButton)
            return true;
    return !pButton;
}

FuzzLoad LoadRibbon(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CQKVRibbonBar* pRibbon = NewRibbon();
    CMemFile file(const_cast<BYTE*>(input.data()), (UINT)input.size());
    CArchive ar(&file, CArchive::load);
    FuzzLoad result = fuzzOpened;
    try
    {
        CQKVPropExchangeArchive px(ar);
        QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, &Host()};   // as a stream of bars carries it
        px.SetContextData(&layoutParams);
        pRibbon->DoPropExchange(&px);
        ar.Close();
    }
    catch (CException* e)
    {
        e->Delete();
        ar.Abort();
        result = fuzzRefused;
    }
    if (!SystemButtonIsLive(pRibbon))
        result = fuzzWrong;
    else if (result == fuzzOpened)
        rSaved = SaveRibbon(pRibbon);
    pRibbon->InternalRelease();
    return result;
}

const CFuzzTarget s_targets[] = {
    {"ribbon-archive", RibbonSeeds, LoadRibbon, NULL},
};
}   // namespace

int wmain(int argc, wchar_t** argv)
{
    return FuzzMain(argc, argv, s_targets, _countof(s_targets));
}
