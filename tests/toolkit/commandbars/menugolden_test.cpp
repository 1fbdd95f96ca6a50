// An open menu in each of the application's six looks (its theme box: Office 2000, XP, 2003, and 2007 in
// blue, silver and black) compared with golden pictures: icon column, check mark, radio dot, disabled item,
// separator, submenu arrow and split item, all in one popup.
#include <gtest/gtest.h>

#include "common/QKVColorManager.h"
#include "common/QKVImageManager.h"
#include "common/QKVOffice2007Images.h"
#include "commandbars/commandbars_test_support.h"
#include "commandbars/test_resource.h"
#include "golden_image.h"

#include <ostream>

#ifndef DM_STYLES_DIR
#error "DM_STYLES_DIR names the folder of the application's colour-style libraries (set by tests/toolkit/CMakeLists.txt)"
#endif

using cbtest::CTestSite;

namespace
{
struct MenuLook
{
    const char* pszName;     // the picture's name
    int nTheme;              // the command bars' theme, as the application's theme box sets it
    const char* pszStyle;    // the colour-style library of the Office 2007 images; NULL: the built-in blue
};

void PrintTo(const MenuLook& look, std::ostream* os) { *os << look.pszName; }

const MenuLook kLooks[] = {
    {"office2000", 0, NULL},
    {"officexp", 1, NULL},
    {"office2003", 2, NULL},
    {"office2007blue", 6, NULL},
    {"office2007silver", 6, "Office2007Silver.dll"},
    {"office2007black", 6, "Office2007Black.dll"},
};

class MenuGolden : public ::testing::TestWithParam<MenuLook>
{
protected:
    CTestSite site;
    HMODULE hStyleBefore = NULL;

    void SetUp() override
    {
        ASSERT_TRUE(site.CreateSite(CRect(20, 20, 420, 220)));
        CQKVOffice2007Images* pImages = QKVGetOffice2007Images();
        hStyleBefore = pImages->GetHandle();
        const MenuLook& look = GetParam();
        if (look.pszStyle)
        {
            CString strPath = CString(DM_STYLES_DIR) + _T("/") + CString(look.pszStyle);
            strPath.Replace(_T('/'), _T('\\'));
            pImages->LoadStyleLibrary(strPath, NULL);
            ASSERT_NE(hStyleBefore, pImages->GetHandle()) << "the style library is built with the application";
            ASSERT_TRUE(pImages->IsValid());
        }
        CQKVPaintManager::SetTheme(look.nTheme);
        // The Office looks in the colours the application shows without a visual style, whatever the machine has.
        if (look.nTheme <= 2)
        {
            CQKVPaintManager* pPaintManager = CQKVPaintManager::GetGlobal();
            pPaintManager->SetCurrentSystemTheme(qkvWinThemeClassic);
            pPaintManager->RefreshMetrics();
        }
        ASSERT_TRUE(site.m_pCommandBars->GetImageManager()->SetIconsFromToolBar(IDR_TEST_TOOLBAR, IDR_TEST_TOOLBAR));
    }
    void TearDown() override
    {
        if (site.m_pCommandBars)
            site.m_pCommandBars->ClosePopups();
        CQKVPaintManager::SetTheme(0);
        if (QKVGetOffice2007Images()->GetHandle() != hStyleBefore)
            QKVGetOffice2007Images()->SetHandle(hStyleBefore);
    }

    // New (icon and shortcut), Open (icon, selected), a checked item, a checked radio item, a disabled item with
    // an icon, then after a separator a submenu and a split item with an icon. No handler answers for these
    // commands: the states stay as set.
    CQKVPopupBar* OpenMenu()
    {
        CQKVPopupBar* pPopup = CQKVPopupBar::CreatePopupBar(site.m_pCommandBars);
        CQKVControls* pControls = pPopup->GetControls();
        struct Item
        {
            int nType;
            UINT nId;
            LPCTSTR lpszCaption;
            int nChecked;
            BOOL bEnabled;
            BOOL bBeginGroup;
        } items[] = {
            {qkvControlTypeButton, ID_TEST_NEW, _T("&New"), 0, TRUE, FALSE},
            {qkvControlTypeButton, ID_TEST_OPEN, _T("&Open..."), 0, TRUE, FALSE},
            {qkvControlTypeButton, ID_TEST_PASTE, _T("&Word Wrap"), 1, TRUE, FALSE},
            {qkvControlTypeRadioButton, ID_TEST_ONE, _T("&Ruler"), 1, TRUE, FALSE},
            {qkvControlTypeButton, ID_TEST_SAVE, _T("&Save"), 0, FALSE, FALSE},
            {qkvControlTypePopup, ID_TEST_FIND, _T("Recent"), 0, TRUE, TRUE},
            {qkvControlTypeSplitPopup, ID_TEST_PRINT, _T("&Print"), 0, TRUE, FALSE},
        };
        for (const Item& item : items)
        {
            CQKVControl* pControl = pControls->Add(item.nType, item.nId);
            pControl->SetCaption(item.lpszCaption);
            pControl->SetFlags(pControl->GetFlags() | qkvControlFlagManualUpdate);
            pControl->SetChecked(item.nChecked);
            pControl->SetEnabled(item.bEnabled);
            pControl->SetBeginGroup(item.bBeginGroup);
        }
        pControls->GetAt(0)->SetShortcutText(_T("Ctrl+N"));
        if (!pPopup->PopupAt(100, 100))
        {
            pPopup->InternalRelease();
            return NULL;
        }
        pPopup->SetSelected(1);
        return pPopup;
    }
};
} // namespace

TEST_P(MenuGolden, MarksArrowsSeparatorSplitDisabledAndIcons)
{
    // Fonts are the prefix's; the pictures were drawn with Wine's Tahoma.
    CQKVPopupBar* pPopup = OpenMenu();
    ASSERT_NE(nullptr, pPopup);
    {
        cbtest::BarPicture picture(pPopup);
        std::string strName = std::string("toolkit/commandbars/golden/menu_") + GetParam().pszName;
        dm_test::GoldenTolerance tolerance;
        tolerance.arTextAreas = cbtest::PopupTextAreas(pPopup);
        tolerance.dMaxOutside = 0.02;
        EXPECT_TRUE(dm_test::MatchesGolden(picture.pBits, picture.cx, picture.cy, strName.c_str(), tolerance));
    }
    pPopup->SetTrackingMode(FALSE);
    pPopup->InternalRelease();
}

INSTANTIATE_TEST_SUITE_P(ApplicationLooks, MenuGolden, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<MenuLook>& info) { return std::string(info.param.pszName); });
