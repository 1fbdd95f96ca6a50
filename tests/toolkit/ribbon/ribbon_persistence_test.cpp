// Saving and loading a ribbon through the archive, registry and XML stores: the same tabs, groups,
// controls and quick access come back; older schemas leave newer state alone; damaged state and foreign
// classes fail the load with an archive error; the quick access list and its default set in every binary
// form; an archive save refuses parts whose class it cannot name.
#include "ribbon_test_support.h"

#include <framework/Archive.h>
#include <framework/Exceptions.h>
#include <framework/File.h>

#include "common/QKVPropExchangeArchive.h"
#include "common/QKVPropExchangeRegistry.h"
#include "common/QKVPropExchangeXMLNode.h"
#include "commandbars/bars/QKVToolBar.h"
#include "commandbars/controls/QKVControlButton.h"
#include "ribbon/QKVRibbonSystemButton.h"

#include <functional>
#include <string>

using namespace ribbontest;

namespace
{
// Tabs, their groups and the ids of the group controls, then the quick access ids, as one text.
std::string Describe(CQKVRibbonBar* pRibbon)
{
    CString str;
    for (int t = 0; t < pRibbon->GetTabCount(); t++)
    {
        CQKVRibbonTab* pTab = pRibbon->GetTab(t);
        str.AppendFormat(_T("[%s %d %d %s%s]"), (LPCTSTR)pTab->GetCaption(), pTab->GetID(), pTab->GetContextColor(),
                         (LPCTSTR)pTab->GetContextCaption(), pTab == pRibbon->GetSelectedTab() ? _T(" *") : _T(""));
        for (int g = 0; g < pTab->GetGroups()->GetCount(); g++)
        {
            CQKVRibbonGroup* pGroup = pTab->GetGroups()->GetAt(g);
            str.AppendFormat(_T("{%s %d %d"), (LPCTSTR)pGroup->GetCaption(), pGroup->GetID(),
                             pGroup->IsShowOptionButton());
            for (int c = 0; c < pGroup->GetCount(); c++)
                str.AppendFormat(_T(" %d"), pGroup->GetAt(c)->GetID());
            str += _T("}");
        }
    }
    str += _T(" QA");
    for (int i = 0; i < pRibbon->GetQuickAccessControls()->GetCount(); i++)
        str.AppendFormat(_T(" %d"), pRibbon->GetQuickAccessControls()->GetAt(i)->GetID());
    if (pRibbon->GetSystemButton())
        str.AppendFormat(_T(" SB %d %hs"), pRibbon->GetSystemButton()->GetID(),
                         pRibbon->GetSystemButton()->GetRuntimeClass()->m_lpszClassName);
    return std::string(CStringA(str));
}

void BuildSaved(CQKVRibbonBar* pRibbon)
{
    BuildRibbon(pRibbon);
    pRibbon->EnableCustomization(TRUE);
    pRibbon->GetTab(0)->GetGroups()->GetAt(1)->ShowOptionButton(TRUE);
    // A temporary control is not saved.
    pRibbon->GetTab(0)->GetGroups()->GetAt(0)->Add(qkvControlTypeButton, 1099)->SetTemporary(TRUE);
    pRibbon->AddSystemButton(500);
    pRibbon->GetQuickAccessControls()->Add(qkvControlTypeButton, 900);
    pRibbon->GetQuickAccessControls()->Add(qkvControlTypePopup, 901);
    pRibbon->SetCurSel(1);
}

// Where a text (a class name) stands in a stored stream; npos when it is not there.
size_t FindInStream(CMemFile& file, const char* pszText)
{
    ULONGLONG nLength = file.GetLength();
    std::string strBytes(nLength, '\0');
    file.SeekToBegin();
    file.Read(&strBytes[0], (UINT)nLength);
    return strBytes.find(pszText);
}

// Runs a load, answering the archive exception's cause (-1 when none was thrown).
int LoadCause(const std::function<void()>& load)
{
    try
    {
        load();
    }
    catch (CArchiveException* e)
    {
        int nCause = e->m_cause;
        e->Delete();
        return nCause;
    }
    return -1;
}

struct Store
{
    const char* pszName;
    std::function<void(CQKVRibbonBar*)> save;
    std::function<void(CQKVRibbonBar*)> load;
};

// MSXML is reached through COM.
class RibbonPersistence : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(NULL))); }
    void TearDown() override { ::CoUninitialize(); }
};

struct RegistryKey
{
    HKEY hKey = NULL;
    RegistryKey()
    {
        RegCreateKeyEx(HKEY_CURRENT_USER, _T("Software\\DunmarrowTests\\Ribbon"), 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                       &hKey, NULL);
    }
    ~RegistryKey()
    {
        RegCloseKey(hKey);
        RegDeleteTree(HKEY_CURRENT_USER, _T("Software\\DunmarrowTests\\Ribbon"));
    }
};
} // namespace

TEST_F(RibbonPersistence, RoundTripsThroughEveryStore)
{
    ThemeScope theme(6);
    CMemFile file;
    CString strXml;
    RegistryKey key;
    Store stores[] = {
        {"archive",
         [&](CQKVRibbonBar* p) {
             CArchive ar(&file, CArchive::store);
             CQKVPropExchangeArchive px(ar);
             p->DoPropExchange(&px);
         },
         [&](CQKVRibbonBar* p) {
             file.SeekToBegin();
             CArchive ar(&file, CArchive::load);
             CQKVPropExchangeArchive px(ar);
             p->DoPropExchange(&px);
         }},
        {"registry",
         [&](CQKVRibbonBar* p) {
             CQKVPropExchangeRegistry px(FALSE, key.hKey, _T("Ribbon"));
             p->DoPropExchange(&px);
         },
         [&](CQKVRibbonBar* p) {
             CQKVPropExchangeRegistry px(TRUE, key.hKey, _T("Ribbon"));
             p->DoPropExchange(&px);
         }},
        {"xml",
         [&](CQKVRibbonBar* p) {
             CQKVPropExchangeXMLNode px(FALSE, NULL, _T("Ribbon"));
             p->DoPropExchange(&px);
             strXml = px.GetXML(FALSE);
         },
         [&](CQKVRibbonBar* p) {
             CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Ribbon"));
             ASSERT_TRUE(px.LoadFromString(strXml));
             p->DoPropExchange(&px);
         }},
    };
    CRibbonSite source;
    BuildSaved(source.m_pRibbon);
    source.m_pRibbon->ShowQuickAccessBelowRibbon(TRUE);
    // The bar's own keys.
    source.m_pRibbon->SetButtonSize(CSize(30, 28));
    source.m_pRibbon->SetIconSize(CSize(20, 18));
    source.m_pRibbon->SetTitle(_T("Saved ribbon"));
    // And the tool bar's keys, each away from what a new ribbon has.
    source.m_pRibbon->SetBuiltIn(FALSE);
    source.m_pRibbon->SetCloseable(TRUE);
    source.m_pRibbon->SetContextMenuPresent(FALSE);
    std::string strExpected = Describe(source.m_pRibbon);
    // The temporary control stays behind.
    std::string strWithoutTemporary = strExpected;
    strWithoutTemporary.replace(strWithoutTemporary.find(" 1099"), 5, "");

    for (const Store& store : stores)
    {
        store.save(source.m_pRibbon);
        CRibbonSite target;
        EXPECT_EQ(-1, LoadCause([&] { store.load(target.m_pRibbon); })) << store.pszName;
        EXPECT_EQ(strWithoutTemporary, Describe(target.m_pRibbon)) << store.pszName;
        EXPECT_TRUE(target.m_pRibbon->IsCustomizable()) << store.pszName;
        EXPECT_TRUE(target.m_pRibbon->IsQuickAccessBelowRibbon()) << store.pszName;
        EXPECT_EQ(CSize(30, 28), target.m_pRibbon->GetButtonSize()) << store.pszName;
        EXPECT_EQ(CSize(20, 18), target.m_pRibbon->GetIconSize()) << store.pszName;
        EXPECT_STREQ(L"Saved ribbon", target.m_pRibbon->GetTitle()) << store.pszName;
        EXPECT_FALSE(target.m_pRibbon->IsBuiltIn()) << store.pszName;
        EXPECT_TRUE(target.m_pRibbon->IsCloseable()) << store.pszName;
        EXPECT_FALSE(target.m_pRibbon->IsContextMenuPresent()) << store.pszName;
        // The loaded ribbon is whole: its controls sit in the bar and it lays out.
        CQKVRibbonGroup* pFont = target.m_pRibbon->FindGroup(101);
        ASSERT_NE(nullptr, pFont) << store.pszName;
        EXPECT_EQ((CQKVCommandBar*)target.m_pRibbon, pFont->GetAt(0)->GetParent());
        EXPECT_EQ(target.m_pRibbon->GetSystemButton(), target.m_pRibbon->GetControl(0));
        Layout(target);
        EXPECT_GT(BarHeight(target.m_pRibbon), 100) << store.pszName;
    }
}

TEST_F(RibbonPersistence, OlderSchemasLeaveNewerStateAlone)
{
    ThemeScope theme(6);
    struct Case
    {
        int nSchema;
        BOOL bMinimizedRead;
        BOOL bCustomizableRead;
    } cases[] = {{18, FALSE, FALSE}, {19, TRUE, FALSE}, {23, TRUE, FALSE}, {24, TRUE, TRUE}};
    for (const Case& c : cases)
    {
        CRibbonSite source;
        BuildSaved(source.m_pRibbon);
        source.m_pRibbon->SetRibbonMinimized(TRUE);
        CQKVPropExchangeXMLNode pxSave(FALSE, NULL, _T("Ribbon"));
        pxSave.SetSchema(c.nSchema);
        source.m_pRibbon->DoPropExchange(&pxSave);
        CString strXml = pxSave.GetXML(FALSE);
        EXPECT_EQ(c.bMinimizedRead, strXml.Find(_T("Minimized")) >= 0) << c.nSchema;

        CRibbonSite target;
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Ribbon"));
        ASSERT_TRUE(pxLoad.LoadFromString(strXml));
        pxLoad.SetSchema(c.nSchema);
        target.m_pRibbon->DoPropExchange(&pxLoad);
        EXPECT_EQ(c.bMinimizedRead, target.m_pRibbon->IsRibbonMinimized()) << c.nSchema;
        EXPECT_EQ(c.bCustomizableRead, target.m_pRibbon->IsCustomizable()) << c.nSchema;
        // Without the customisable flag the tabs are the program's, not the saved ones.
        EXPECT_EQ(c.bCustomizableRead ? 3 : 0, target.m_pRibbon->GetTabCount()) << c.nSchema;
    }
}

TEST_F(RibbonPersistence, ForeignClassesAndDamagedStateFailTheLoad)
{
    ThemeScope theme(6);
    CRibbonSite source;
    BuildSaved(source.m_pRibbon);
    CQKVPropExchangeXMLNode pxSave(FALSE, NULL, _T("Ribbon"));
    source.m_pRibbon->DoPropExchange(&pxSave);
    CString strXml = pxSave.GetXML(FALSE);
    ASSERT_GE(strXml.Find(_T("<Group Id=\"100\"")), 0) << CStringA(strXml).GetString();

    struct Case
    {
        LPCTSTR lpszFrom;
        LPCTSTR lpszTo;
        int nCause;
    } cases[] = {
        // A group that names a tab class, a control that names a group class, a tab that names a control
        // class, a group of a class nobody knows, a system button that is no control: each is refused
        // before anything of that class is made.
        {_T("<Group Id=\"100\""), _T("<Group Class=\"CQKVRibbonTab\" Id=\"100\""), CArchiveException::badClass},
        {_T("Class=\"CQKVControlButton\" Id=\"1100\""), _T("Class=\"CQKVRibbonGroup\" Id=\"1100\""),
         CArchiveException::badClass},
        {_T("<Tab Caption=\"&amp;Insert\""), _T("<Tab Class=\"CQKVControlButton\" Caption=\"&amp;Insert\""),
         CArchiveException::badClass},
        {_T("<Group Id=\"101\""), _T("<Group Class=\"NoSuchClass\" Id=\"101\""), CArchiveException::badClass},
        {_T("Class=\"CQKVControlPopup\""), _T("Class=\"CQKVRibbonTab\""), CArchiveException::badClass},
    };
    for (const Case& c : cases)
    {
        CString strDamaged = strXml;
        ASSERT_GT(strDamaged.Replace(c.lpszFrom, c.lpszTo), 0) << (LPCTSTR)c.lpszFrom;
        CRibbonSite target;
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Ribbon"));
        ASSERT_TRUE(pxLoad.LoadFromString(strDamaged));
        EXPECT_EQ(c.nCause, LoadCause([&] { target.m_pRibbon->DoPropExchange(&pxLoad); })) << (LPCTSTR)c.lpszTo;
        // What was loaded before the failure is owned and laid out like any other part.
        Layout(target);
    }

    // A truncated archive ends the load with the archive's end-of-file error.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        source.m_pRibbon->DoPropExchange(&px);
    }
    ULONGLONG nLength = file.GetLength();
    for (ULONGLONG nCut : {nLength / 3, nLength / 2, nLength - 3})
    {
        file.SetLength(nCut);
        file.SeekToBegin();
        CRibbonSite target;
        int nCause = LoadCause([&] {
            CArchive ar(&file, CArchive::load);
            CQKVPropExchangeArchive px(ar);
            target.m_pRibbon->DoPropExchange(&px);
        });
        EXPECT_NE(-1, nCause) << nCut;
    }
}

TEST(RibbonBarList, TakesTheGroupsMenusOnlyFromACustomisableRibbon)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    auto withMenu = [&](CQKVControl* pControl) {
        CQKVControlPopup* pPopup = dynamic_cast<CQKVControlPopup*>(pControl);
        CQKVPopupBar* pMenu = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
        pPopup->SetCommandBar(pMenu);
        pMenu->InternalRelease();
        return pMenu;
    };
    CQKVPopupBar* pGroupMenu = withMenu(pRibbon->GetTab(0)->GetGroups()->GetAt(0)->Add(qkvControlTypePopup, 1090));
    CQKVPopupBar* pQuickMenu = withMenu(pRibbon->GetQuickAccessControls()->Add(qkvControlTypePopup, 901));
    for (BOOL bCustomizable : {FALSE, TRUE})
    {
        pRibbon->EnableCustomization(bCustomizable);
        CQKVCommandBarList list(site.m_pCommandBars);
        DWORD nID = 1000;
        pRibbon->GenerateCommandBarList(nID, &list);
        EXPECT_TRUE(list.Contains(pRibbon)) << bCustomizable;
        EXPECT_TRUE(list.Contains(pQuickMenu)) << bCustomizable;
        EXPECT_EQ(bCustomizable, list.Contains(pGroupMenu)) << bCustomizable;
        // Listing twice adds nothing.
        int nCount = list.GetCount();
        pRibbon->GenerateCommandBarList(nID, &list);
        EXPECT_EQ(nCount, list.GetCount()) << bCustomizable;
    }
}

namespace
{
// The system button is either gone or a live control of the bar, and no other system button is left there.
::testing::AssertionResult SystemButtonIsLive(CQKVRibbonBar* pRibbon)
{
    CQKVControl* pButton = pRibbon->GetSystemButton();
    bool bFound = false;
    for (int i = 0; i < pRibbon->GetControlCount(); i++)
    {
        CQKVControl* pControl = pRibbon->GetControl(i);
        bFound = bFound || pControl == pButton;
        if (pControl != pButton && dynamic_cast<CQKVRibbonControlSystemButton*>(pControl))
            return ::testing::AssertionFailure() << "a second system button at " << i;
    }
    if (pButton && !bFound)
        return ::testing::AssertionFailure() << "the system button is no control of the bar";
    return ::testing::AssertionSuccess();
}

// Lays out, draws and shows key tips: every reader of the system button runs once.
void UseSystemButton(CRibbonSite& site)
{
    Layout(site);
    cbtest::BarPicture pic(site.m_pRibbon);
    site.m_pCommandBars->ShowKeyboardTips(site.m_pRibbon);
    site.m_pCommandBars->HideKeyboardTips();
}
} // namespace

TEST_F(RibbonPersistence, TheSystemButtonOutlivesCopiesAndFailedLoads)
{
    ThemeScope theme(6);
    CRibbonSite source;
    BuildSaved(source.m_pRibbon);
    CQKVPropExchangeXMLNode pxSave(FALSE, NULL, _T("Ribbon"));
    source.m_pRibbon->DoPropExchange(&pxSave);
    CString strXml = pxSave.GetXML(FALSE);
    LPCTSTR lpszButtonClass = _T("Class=\"CQKVRibbonControlSystemButton\"");
    ASSERT_EQ(1, strXml.Replace(lpszButtonClass, lpszButtonClass)) << CStringA(strXml).GetString();

    // A customisable ribbon without a system button copied over one with a button.
    {
        CRibbonSite bare;
        BuildRibbon(bare.m_pRibbon);
        bare.m_pRibbon->EnableCustomization(TRUE);
        CRibbonSite target;
        BuildSaved(target.m_pRibbon);
        target.m_pRibbon->Copy(bare.m_pRibbon, TRUE);
        EXPECT_EQ(nullptr, target.m_pRibbon->GetSystemButton());
        UseSystemButton(target);
    }

    // A stored button of a class nobody knows leaves the ribbon without one; a button class that is no
    // control fails the load and keeps the button the ribbon had.
    struct Case
    {
        LPCTSTR lpszClass;
        int nCause;
        bool bKept;
    } cases[] = {
        {_T("Class=\"NoSuchButton\""), -1, false},
        {_T("Class=\"CQKVRibbonTab\""), CArchiveException::badClass, true},
    };
    for (const Case& c : cases)
    {
        CString strDamaged = strXml;
        strDamaged.Replace(lpszButtonClass, c.lpszClass);
        CRibbonSite target;
        BuildSaved(target.m_pRibbon);
        CQKVControl* pOld = target.m_pRibbon->GetSystemButton();
        ASSERT_NE(nullptr, pOld);
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Ribbon"));
        ASSERT_TRUE(pxLoad.LoadFromString(strDamaged));
        EXPECT_EQ(c.nCause, LoadCause([&] { target.m_pRibbon->DoPropExchange(&pxLoad); })) << (LPCTSTR)c.lpszClass;
        EXPECT_TRUE(SystemButtonIsLive(target.m_pRibbon)) << (LPCTSTR)c.lpszClass;
        EXPECT_EQ(c.bKept ? pOld : nullptr, target.m_pRibbon->GetSystemButton()) << (LPCTSTR)c.lpszClass;
        UseSystemButton(target);
    }

    // An archive cut anywhere in the stored button: in its class and inside its own properties.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        source.m_pRibbon->DoPropExchange(&px);
    }
    size_t nClass = FindInStream(file, "CQKVRibbonControlSystemButton");
    ASSERT_NE(std::string::npos, nClass);
    CRibbonSite target;
    BuildSaved(target.m_pRibbon);
    for (ULONGLONG nCut = nClass + 100; nCut > nClass - 8; nCut--)
    {
        file.SetLength(nCut);
        file.SeekToBegin();
        EXPECT_NE(-1, LoadCause([&] {
            CArchive ar(&file, CArchive::load);
            CQKVPropExchangeArchive px(ar);
            target.m_pRibbon->DoPropExchange(&px);
        })) << nCut;
        ASSERT_TRUE(SystemButtonIsLive(target.m_pRibbon)) << nCut;
        ASSERT_NE(nullptr, target.m_pRibbon->GetSystemButton()) << nCut;
    }
    UseSystemButton(target);
}

namespace
{
// Writes a controls list as a collection keeps it: the count, then each control's class and keys.
void WriteControlList(CQKVPropExchange* pPX, std::initializer_list<int> ids, std::vector<CQKVControl*>& rKeep)
{
    CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Control")));
    POSITION pos = pEnumerator->GetPosition((DWORD)ids.size());
    for (int nId : ids)
    {
        CQKVControl* pControl = new CQKVControlButton();
        pControl->SetID(nId);
        rKeep.push_back(pControl);
        CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
        CObject* pObject = pControl;
        ASSERT_TRUE(sec->ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVControl)));
        pControl->DoPropExchange(sec);
    }
}

std::string Ids(CQKVControls* pControls)
{
    std::string str;
    for (int i = 0; pControls && i < pControls->GetCount(); i++)
        str += (str.empty() ? "" : " ") + std::to_string(pControls->GetAt(i)->GetID());
    return str;
}
} // namespace

// A binary layout holds the quick access list, then its default set and the keys after it; layouts of the
// earlier form hold the list alone. Either way the list, the default set and whatever follows the ribbon in
// the stream (the next bar, or the end) read back, and each loaded control stands in the ribbon once.
TEST(RibbonQuickAccessState, ListAndDefaultSetLoadAndTheStreamReadsOn)
{
    ThemeScope theme(6);
    enum Form { earlier, withoutDefaults, withDefaults };
    struct Case
    {
        Form form;
        bool bNextBar;
        const char* pszDefaults;
    } cases[] = {
        {withDefaults, true, "900 901 902"}, {withDefaults, false, "900 901 902"},
        {withoutDefaults, true, ""},         {earlier, true, ""},
        {earlier, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "form " << c.form << (c.bNextBar ? ", next bar" : ", end"));
        CRibbonSite site;
        std::vector<CQKVControl*> keep;
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            CQKVPropExchangeArchive px(ar);
            QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, site.m_pCommandBars};   // as a stream of bars carries it
            px.SetContextData(&layoutParams);
            BOOL bFalse = FALSE;
            for (LPCTSTR lpszKey : {_T("ShowQuickAccessBelow"), _T("Minimized"), _T("Customizable")})
                QKVExchangeBool(&px, lpszKey, bFalse, FALSE);
            {
                CQKVPropExchangeSection sec(px.GetSection(_T("QuickAccessControls")));
                WriteControlList(sec, {900, 901}, keep);
                if (c.form != earlier)
                {
                    BOOL bOriginal = c.form == withDefaults;
                    QKVExchangeBool(sec, _T("OriginalControls"), bOriginal, FALSE);
                    if (bOriginal)
                    {
                        CQKVPropExchangeSection secOriginal(sec->GetSection(_T("OriginalControls")));
                        WriteControlList(secOriginal, {900, 901, 902}, keep);
                        QKVExchangeBool(secOriginal, _T("OriginalControls"), bFalse, FALSE);
                        QKVExchangeBool(secOriginal, _T("CustomizedControls"), bFalse, FALSE);
                    }
                    QKVExchangeBool(sec, _T("CustomizedControls"), bFalse, FALSE);
                }
            }
            // As in the stream of customised bars: the next bar's class, then its keys.
            CQKVToolBar* pNext = new CQKVToolBar();
            if (c.bNextBar)
            {
                CObject* pObject = pNext;
                ASSERT_TRUE(px.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVCommandBar)));
                CString strTitle = _T("Next bar");
                QKVExchangeString(&px, _T("Title"), strTitle, _T(""));
            }
            ar.Close();
            pNext->InternalRelease();
        }
        for (CQKVControl* pControl : keep)
            pControl->InternalRelease();

        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        CQKVPropExchangeArchive px(ar);
        QKVBarStateParams layoutParams = {TRUE, TRUE, TRUE, site.m_pCommandBars};   // as a stream of bars carries it
        px.SetContextData(&layoutParams);
        ASSERT_EQ(-1, LoadCause([&] { site.m_pRibbon->DoPropExchange(&px); }));
        CQKVRibbonQuickAccessControls* pQuick = site.m_pRibbon->GetQuickAccessControls();
        EXPECT_EQ("900 901", Ids(pQuick));
        EXPECT_EQ(c.pszDefaults, Ids(pQuick->GetOriginalControls()));
        for (int i = 0; i < pQuick->GetCount(); i++)
        {
            int nInRibbon = 0;
            for (int j = 0; j < site.m_pRibbon->GetControlCount(); j++)
                nInRibbon += site.m_pRibbon->GetControl(j) == pQuick->GetAt(i) ? 1 : 0;
            EXPECT_EQ(1, nInRibbon) << "quick access control " << i;
        }
        if (c.bNextBar)
        {
            CObject* pObject = NULL;
            ASSERT_EQ(-1, LoadCause([&] {
                ASSERT_TRUE(px.ExchangeObjectInstance(pObject, RUNTIME_CLASS(CQKVCommandBar)));
            }));
            ASSERT_NE(nullptr, dynamic_cast<CQKVToolBar*>(pObject));
            CString strTitle;
            QKVExchangeString(&px, _T("Title"), strTitle, _T(""));
            EXPECT_STREQ(L"Next bar", strTitle);
            static_cast<CQKVToolBar*>(pObject)->InternalRelease();
        }
        LONG nLeft = 0;
        EXPECT_FALSE(px.PeekLong(nLeft)) << "the whole stream was read";
        Layout(site);
    }
}

namespace
{
// Parts an application may derive without an archive record of their class.
class CUnrecordedButton : public CQKVControlButton
{
    DECLARE_DYNCREATE(CUnrecordedButton)
};
IMPLEMENT_DYNCREATE(CUnrecordedButton, CQKVControlButton)

class CUnrecordedGroup : public CQKVRibbonGroup
{
    DECLARE_DYNCREATE(CUnrecordedGroup)
};
IMPLEMENT_DYNCREATE(CUnrecordedGroup, CQKVRibbonGroup)

class CUnrecordedTab : public CQKVRibbonTab
{
    DECLARE_DYNCREATE(CUnrecordedTab)
};
IMPLEMENT_DYNCREATE(CUnrecordedTab, CQKVRibbonTab)
} // namespace

// An archive can only name classes that have a record. Saving a ribbon part of another class fails with the
// archive's class error, where it used to write the part's keys without its class: a stream saved as
// whole that no load can read.
TEST_F(RibbonPersistence, AnArchiveSaveRefusesPartsWhoseClassItCannotName)
{
    ThemeScope theme(6);
    struct Case
    {
        const char* pszPart;
        std::function<void(CQKVRibbonBar*)> add;
    } cases[] = {
        {"group control",
         [](CQKVRibbonBar* p) {
             CUnrecordedButton button;
             p->GetTab(0)->GetGroups()->GetAt(0)->InsertCopy(&button);
         }},
        {"group", [](CQKVRibbonBar* p) { p->GetTab(1)->GetGroups()->InsertAt(-1, new CUnrecordedGroup()); }},
        {"tab", [](CQKVRibbonBar* p) { p->InsertTab(-1, new CUnrecordedTab()); }},
        {"system button",
         [](CQKVRibbonBar* p) {
             CQKVControl* pButton = p->GetControls()->InsertControlAt(new CUnrecordedButton(), 0);
             p->GetControls()->Remove(p->GetSystemButton());
             p->SetSystemButton(pButton);
         }},
        {"quick access control",
         [](CQKVRibbonBar* p) {
             CUnrecordedButton button;
             p->GetQuickAccessControls()->InsertCopy(&button);
         }},
    };
    for (const Case& c : cases)
    {
        CRibbonSite site;
        BuildSaved(site.m_pRibbon);
        c.add(site.m_pRibbon);
        CMemFile file;
        int nCause = LoadCause([&] {
            CArchive ar(&file, CArchive::store);
            CQKVPropExchangeArchive px(ar);
            site.m_pRibbon->DoPropExchange(&px);
            ar.Close();
        });
        EXPECT_EQ(CArchiveException::badClass, nCause) << c.pszPart;
    }
}

namespace
{
// A group control that counts its live instances.
class CCountedButton : public CQKVControlButton
{
    DECLARE_SERIAL(CCountedButton)

public:
    CCountedButton() { s_nAlive++; }
    virtual ~CCountedButton() { s_nAlive--; }
    static int s_nAlive;
};
IMPLEMENT_SERIAL(CCountedButton, CQKVControlButton, 1)
int CCountedButton::s_nAlive = 0;
} // namespace

// An archive cut inside a group control's keys fails the load, and the control read so far is released
// with everything else (it used to be left behind, held by nothing).
TEST_F(RibbonPersistence, AGroupControlCutShortIsReleased)
{
    ThemeScope theme(6);
    CMemFile file;
    {
        CRibbonSite source;
        BuildSaved(source.m_pRibbon);
        CCountedButton button;
        source.m_pRibbon->GetTab(0)->GetGroups()->GetAt(0)->InsertCopy(&button);
        CArchive ar(&file, CArchive::store);
        CQKVPropExchangeArchive px(ar);
        source.m_pRibbon->DoPropExchange(&px);
        ar.Close();
    }
    ASSERT_EQ(0, CCountedButton::s_nAlive);
    size_t nClass = FindInStream(file, "CCountedButton");
    ASSERT_NE(std::string::npos, nClass);
    for (ULONGLONG nCut : {nClass + 20, nClass + 40})
    {
        file.SetLength(nCut);
        {
            CRibbonSite target;
            file.SeekToBegin();
            EXPECT_NE(-1, LoadCause([&] {
                CArchive ar(&file, CArchive::load);
                CQKVPropExchangeArchive px(ar);
                target.m_pRibbon->DoPropExchange(&px);
            })) << nCut;
        }
        EXPECT_EQ(0, CCountedButton::s_nAlive) << nCut;
    }
}

namespace
{
int g_nQuestions = 0;
int AFX_CDECL KeepTheNewBar(LPCTSTR, UINT)
{
    g_nQuestions++;
    return IDYES;
}

// An original (default) control set of one button.
CQKVOriginalControls* Originals(int nId)
{
    CQKVOriginalControls* pOriginals = new CQKVOriginalControls();
    pOriginals->Add(qkvControlTypeButton, nId);
    return pOriginals;
}
} // namespace

// A loaded ribbon is copied over the running one as it is, whatever default control sets the two hold: there is
// no toolbar resource to update and nobody is asked.
TEST(RibbonLoadedState, TakesTheLoadedRibbonWithoutAsking)
{
    ThemeScope theme(6);
    CRibbonSite site;
    CQKVRibbonBar* pRibbon = site.m_pRibbon;
    BuildRibbon(pRibbon);
    pRibbon->GetControls()->SetOriginalControls(Originals(1));
    CQKVRibbonBar* pLoaded = new CQKVRibbonBar();
    pLoaded->GetControls()->SetOriginalControls(Originals(2));
    pLoaded->GetQuickAccessControls()->Add(qkvControlTypeButton, 901);
    ASSERT_TRUE(pLoaded->GetControls()->IsChanged());

    auto pfnAsk = CQKVToolBar::s_pfnAskUpdate;
    CQKVToolBar::s_pfnAskUpdate = &KeepTheNewBar;
    g_nQuestions = 0;
    pRibbon->RestoreFromLoaded(pLoaded, FALSE);
    CQKVToolBar::s_pfnAskUpdate = pfnAsk;
    EXPECT_EQ(0, g_nQuestions);
    ASSERT_EQ(1, pRibbon->GetQuickAccessControls()->GetCount());
    EXPECT_EQ(901, pRibbon->GetQuickAccessControls()->GetAt(0)->GetID());
    pLoaded->InternalRelease();
}
