// Fuzzes the readers of the docking panes.
//
//   layout-archive   a docking layout (panes on every side, nested splitters, a maximised group, a closed
//                    pane with its holders) read through an archive over a manager with a layout of its own
//   layout-xml       the same layout as an XML document (XML targets run 100,000 inputs)
#include "FuzzHarness.h"
#include "FuzzStructure.h"

#include "dockingpane/QKVDockingPane.h"
#include "dockingpane/QKVDockingPaneManager.h"
#include "dockingpane/QKVDockingPaneTabbedContainer.h"

#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

namespace
{
// A layout of every kind of node the loader knows; the manager has no window.
void FillLayout(CQKVDockingPaneManager& m, int nFirstID)
{
    m.SetLayout(m.CreateLayout());
    m.ShowMaximizeButton(TRUE);
    CQKVDockingPane* pLeft = m.CreatePane(nFirstID, CRect(0, 0, 150, 100), qkvDockLeftOf);
    pLeft->SetTitle(_T("Left\nL"));
    pLeft->SetTabColor(0x00112233);
    pLeft->SetMinTrackSize(CSize(30, 20));
    m.CreatePane(nFirstID + 1, CRect(0, 0, 120, 100), qkvDockRightOf)->SetTitle(_T("Right"));
    m.CreatePane(nFirstID + 2, CRect(0, 0, 100, 90), qkvDockTopOf);
    CQKVDockingPane* pNested = m.CreatePane(nFirstID + 3, CRect(0, 0, 150, 70), qkvDockBottomOf, pLeft);
    m.AttachPane(m.CreatePane(nFirstID + 4, CRect(0, 0, 10, 10), qkvDockBottomOf), pLeft);
    m.ClosePane(m.CreatePane(nFirstID + 5, CRect(0, 0, 150, 70), qkvDockRightOf, m.FindPane(nFirstID + 1)));
    CQKVDockingPaneTabbedContainer::FromNode(pNested->GetContainer())->Maximize();
}

CFuzzBytes SaveArchive(CQKVDockingPaneManager& m)
{
    return FuzzStored([&](CArchive& ar) {
        CQKVPropExchangeArchive px(ar);
        m.SaveState(&px);
    });
}

CFuzzBytes SaveXml(CQKVDockingPaneManager& m)
{
    CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Layout"));
    m.SaveState(&px);
    CString str = px.GetXML(FALSE);
    const BYTE* p = (const BYTE*)(LPCTSTR)str;
    return CFuzzBytes(p, p + str.GetLength() * sizeof(TCHAR));
}

void ArchiveSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    CQKVDockingPaneManager m;
    FillLayout(m, 1);
    rSeeds.push_back(SaveArchive(m));
}

void XmlSeeds(std::vector<CFuzzBytes>& rSeeds)
{
    CQKVDockingPaneManager m;
    FillLayout(m, 1);
    rSeeds.push_back(SaveXml(m));
}

// Loads over a manager whose own layout a refused input must leave as it was.
// The manager that hosts the layouts being read. Making a manager costs far more than its layout (OLE,
// window classes, the paint manager's fonts), and loading and saving touch only the layout: each input
// gets a new layout of its own, made by FillLayout, in the one manager.
CQKVDockingPaneManager& Host()
{
    static CQKVDockingPaneManager* s_pManager = new CQKVDockingPaneManager();
    return *s_pManager;
}

FuzzLoad LoadArchive(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CQKVDockingPaneManager& m = Host();
    FillLayout(m, 50);
    const CFuzzBytes before = SaveArchive(m);
    BOOL bLoaded = FALSE;
    {
        CMemFile file(const_cast<BYTE*>(input.data()), (UINT)input.size());
        CArchive ar(&file, CArchive::load);
        try
        {
            CQKVPropExchangeArchive px(ar);
            bLoaded = m.LoadState(&px);
            ar.Close();
        }
        catch (CException* e)
        {
            e->Delete();
            ar.Abort();
            bLoaded = FALSE;
        }
    }
    if (!bLoaded)
        return FuzzRefusedUnless(SaveArchive(m) == before);
    rSaved = SaveArchive(m);
    return fuzzOpened;
}

FuzzLoad LoadXml(const CFuzzBytes& input, CFuzzBytes& rSaved)
{
    CQKVDockingPaneManager& m = Host();
    FillLayout(m, 50);
    const CFuzzBytes before = SaveXml(m);
    CString strXml((LPCTSTR)input.data(), (int)(input.size() / sizeof(TCHAR)));
    BOOL bLoaded = FALSE;
    {
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Layout"));
        bLoaded = px.LoadFromString(strXml) && m.LoadState(&px);
    }
    if (!bLoaded)
        return FuzzRefusedUnless(SaveXml(m) == before);
    rSaved = SaveXml(m);
    return fuzzOpened;
}

const CFuzzTarget s_targets[] = {
    {"layout-archive", ArchiveSeeds, LoadArchive, NULL},
    {"layout-xml", XmlSeeds, LoadXml, NULL, FuzzEditXmlStructure},
};
}   // namespace

int wmain(int argc, wchar_t** argv)
{
    CoInitialize(NULL);
    int nResult = FuzzMain(argc, argv, s_targets, _countof(s_targets));
    CoUninitialize();
    return nResult;
}
