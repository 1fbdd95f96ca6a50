// Tab colour sets: the values each set computes by Windows theme and switch, and the text colour of
// each tab state. (The Luna and Visual Studio 2008 tables are reached by choosing the theme the colour
// manager reports.)
#include "tabmanager_test_support.h"

#include "common/QKVColorManager.h"

#include <gtest/gtest.h>

using tabtest::COwner;

namespace
{
typedef CQKVTabPaintManager PM;
typedef PM::CColorSet CS;

// Expected system colours are read from the colour manager at run time, so the tests carry no
// assumption about the desktop's colours. The result is a plain number: one taken before a theme
// change does not follow that change.
COLORREF Sys(int nIndex)
{
    return QKVGetColorManager()->GetColor(nIndex);
}

// Every colour member of a set, for comparing two sets whole.
const CQKVPaintManagerColor CS::*const kColors[] = {
    &CS::m_clrFrameBorder,     &CS::m_clrControlFill,       &CS::m_clrPaneFillHint,    &CS::m_clrLightEdge,
    &CS::m_clrSelectedTabFill, &CS::m_clrHotTabFill,        &CS::m_clrPressedTabFill,  &CS::m_clrTabFill,
    &CS::m_clrTabText,         &CS::m_clrInactiveTabText,   &CS::m_clrSelectedTabText, &CS::m_clrHotTabText,
    &CS::m_clrDisabledTabText, &CS::m_clrHighlight3D,       &CS::m_clrShadow3D,        &CS::m_clrDarkShadow3D,
    &CS::m_clrSlantBorder,     &CS::m_clrSelectedSlantBorder, &CS::m_clrTabInnerLight, &CS::m_clrTabInnerWhite};
// Values takes two numbers from each gradient, the light end and the dark end, so a whole set
// comes to 20 + 4 * 2 = 28 numbers. A member added to the colour sets takes part in the whole-set
// comparisons only once it is listed in one of these two tables.
const CQKVPaintManagerColorGradient CS::*const kGradients[] = {&CS::m_clrHeaderFill, &CS::m_clrSecondHeaderFill,
                                                                &CS::m_clrStateFill, &CS::m_clrStateFrame};

// Each test gets its own owner and paint manager, while the theme and the Luna switch belong to
// the colour manager that the tests share. Tests go through Set or SetAs to choose a theme and a
// colour set together, then compare single members or, through Values, whole sets.
class TabColorSetTest : public ::testing::Test
{
protected:
    COwner owner;
    // Initialised from owner, which therefore has to stay declared above it: members are
    // initialised in the order of their declaration.
    PM* pPaintManager = owner.GetPaintManager();

    void TearDown() override
    {
        // These settings would otherwise leak into the tests that run next. gtest calls TearDown
        // after a failed ASSERT too, so an early exit also restores them. The refresh comes last,
        // when both settings are back.
        QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeDetected);
        QKVGetColorManager()->SetLunaColorsDisabled(FALSE);
        QKVRefreshColors();
    }
    // The set of a colour id under a Windows theme.
    CS* Set(int nColor, int nTheme, BOOL bNoThemeSchemes = FALSE)
    {
        // The theme and the switch go in before SetColor, because the tests read the values
        // straight after it with no refresh between. The switch is written on each call, so a call
        // without the third argument turns the schemes on again in the paint manager after a case
        // that had them off.
        QKVGetColorManager()->SetCurrentSystemTheme(nTheme);
        pPaintManager->m_bNoThemeSchemes = bNoThemeSchemes;
        return pPaintManager->SetColor(nColor);
    }
    template <class T>
    T* SetAs(int nColor, int nTheme, BOOL bNoThemeSchemes = FALSE)
    {
        // The cast gives NULL when the set chosen for the colour id is not a T, so a test that
        // uses the result also relies on the id producing that class.
        return dynamic_cast<T*>(Set(nColor, nTheme, bNoThemeSchemes));
    }
    // Every member of the set, as numbers.
    std::vector<COLORREF> Values(CS* pSet)
    {
        // The numbers are copied out, so a result stays usable after another set has been chosen.
        // The order is fixed by the two tables, which lets two vectors be compared element by
        // element.
        std::vector<COLORREF> arr;
        for (auto pMember : kColors)
            arr.push_back((pSet->*pMember).GetColor());
        for (auto pMember : kGradients)
        {
            arr.push_back((pSet->*pMember).clrLight.GetColor());
            arr.push_back((pSet->*pMember).clrDark.GetColor());
        }
        return arr;
    }
};

struct SchemeCase
{
    // One column may serve several members: clrFrameBorder, for example, is also expected in the
    // selected slant border and in the Excel lines.
    int nTheme;
    COLORREF clrFrameBorder, clrDarkShadow, clrHeaderLight, clrHeaderDark, clrTabFill, clrHotTabFill, clrStateFrame;
};
} // namespace

TEST_F(TabColorSetTest, Office2003TakesTheLunaSchemeOfTheWindowsTheme)
{
    // The Royale row repeats the Luna Blue row number for number: that theme is expected to take
    // the blue scheme. The olive and silver rows have numbers of their own.
    const SchemeCase cases[] = {
        {qkvWinThemeLunaBlue, RGB(59, 97, 156), RGB(0, 53, 154), RGB(196, 218, 250), RGB(252, 253, 254),
         RGB(162, 192, 246), RGB(255, 240, 201), RGB(0, 0, 128)},
        {qkvWinThemeLunaOlive, RGB(96, 128, 88), RGB(96, 119, 107), RGB(242, 241, 228), RGB(252, 254, 254),
         RGB(208, 222, 170), RGB(255, 240, 199), RGB(63, 93, 56)},
        {qkvWinThemeLunaSilver, RGB(124, 124, 148), RGB(118, 116, 146), RGB(243, 243, 247), RGB(252, 254, 254),
         RGB(217, 217, 230), RGB(255, 238, 194), RGB(75, 75, 111)},
        {qkvWinThemeRoyale, RGB(59, 97, 156), RGB(0, 53, 154), RGB(196, 218, 250), RGB(252, 253, 254),
         RGB(162, 192, 246), RGB(255, 240, 201), RGB(0, 0, 128)},
    };
    for (const SchemeCase& c : cases)
    {
        PM::CColorSetOffice2003* pSet = SetAs<PM::CColorSetOffice2003>(qkvTabColorOffice2003, c.nTheme);
        // An ASSERT, not an EXPECT, since the lines below dereference the pointer.
        ASSERT_NE(pSet, (PM::CColorSetOffice2003*)NULL);
        EXPECT_TRUE(pSet->m_bSchemeActive) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), c.clrFrameBorder) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_clrSelectedSlantBorder.GetColor(), c.clrFrameBorder);
        EXPECT_EQ(pSet->m_clrDarkShadow3D.GetColor(), c.clrDarkShadow);
        EXPECT_EQ(pSet->m_clrSlantBorder.GetColor(), c.clrDarkShadow);
        EXPECT_EQ(pSet->m_clrHeaderFill.clrLight.GetColor(), c.clrHeaderLight);
        EXPECT_EQ(pSet->m_clrHeaderFill.clrDark.GetColor(), c.clrHeaderDark);
        EXPECT_EQ(pSet->m_clrTabFill.GetColor(), c.clrTabFill);
        EXPECT_EQ(pSet->m_clrHotTabFill.GetColor(), c.clrHotTabFill);
        EXPECT_EQ(pSet->m_clrStateFrame.clrLight.GetColor(), c.clrStateFrame);
        EXPECT_EQ(pSet->m_clrHeaderButtonFrame.GetColor(), c.clrStateFrame);
        // These three are the same in all four schemes, so they are literals here and not columns
        // of the table.
        EXPECT_EQ(pSet->m_clrSelectedTabFill.GetColor(), RGB(255, 194, 115));
        EXPECT_EQ(pSet->m_clrPressedTabFill.GetColor(), RGB(254, 142, 75));
        EXPECT_EQ(pSet->m_clrTabInnerWhite.GetColor(), RGB(255, 255, 255));
        // The Excel lines follow the frame.
        EXPECT_EQ(pSet->m_arrExcelSelectedColors[2].GetColor(), c.clrFrameBorder);
        EXPECT_EQ(pSet->m_arrExcelNormalColors[0].GetColor(), c.clrFrameBorder);
        // (COLORREF)-1 has all bits set, while RGB leaves the top byte zero, so this marker cannot
        // be mistaken for a colour, not even for white.
        EXPECT_EQ(pSet->m_arrExcelNormalColors[3].GetColor(), (COLORREF)-1);
    }
}

TEST_F(TabColorSetTest, Office2003WithoutASchemeKeepsTheSystemColours)
{
    // Three separate ways to end up without a scheme. The olive theme would give a frame of
    // RGB(96, 128, 88) with the schemes on, so in the last two cases the system colours can come
    // only from the switch under test.
    struct
    {
        const char* pszWhat;
        int nTheme;
        BOOL bNoThemeSchemes;
        BOOL bManagerSwitch;
    } cases[] = {
        {"classic theme", qkvWinThemeClassic, FALSE, FALSE},
        {"olive, schemes off in the paint manager", qkvWinThemeLunaOlive, TRUE, FALSE},
        {"olive, schemes off in the colour manager", qkvWinThemeLunaOlive, FALSE, TRUE},
    };
    for (const auto& c : cases)
    {
        // Set before the colour set is chosen, so that the values are computed with it, and
        // written in each round, so that no case inherits the switch of the one before.
        QKVGetColorManager()->SetLunaColorsDisabled(c.bManagerSwitch);
        PM::CColorSetOffice2003* pSet = SetAs<PM::CColorSetOffice2003>(qkvTabColorOffice2003, c.nTheme, c.bNoThemeSchemes);
        EXPECT_FALSE(pSet->m_bSchemeActive) << c.pszWhat;
        EXPECT_EQ(pSet->m_clrSelectedTabFill.GetColor(), Sys(36)) << c.pszWhat;
        EXPECT_EQ(pSet->m_clrHeaderFill.clrLight.GetColor(), Sys(COLOR_BTNFACE)) << c.pszWhat;
        // The expected blend comes from the colour manager's own function with the same weight, so
        // both sides round alike.
        EXPECT_EQ(pSet->m_clrHeaderFill.clrDark.GetColor(),
                  CQKVColorManager::BlendColors(Sys(COLOR_BTNFACE), Sys(COLOR_WINDOW), 205));
        EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), Sys(COLOR_BTNSHADOW)) << c.pszWhat;
        EXPECT_EQ(pSet->m_clrPressedTabFill.GetColor(), Sys(33)) << c.pszWhat;
        EXPECT_EQ(pSet->m_clrStateFill.clrLight.GetColor(), Sys(36)) << c.pszWhat;
    }
    // The state-button appearance keeps a plain header.
    QKVGetColorManager()->SetLunaColorsDisabled(FALSE);
    // The last case above left the manager's switch on, hence the reset before this step. With the
    // scheme active, Luna Blue would end the header in RGB(252, 253, 254); in this appearance both
    // header fills are expected to be the button face.
    pPaintManager->SetAppearance(qkvTabAppearanceStateButtons);
    CS* pSet = Set(qkvTabColorOffice2003, qkvWinThemeLunaBlue);
    EXPECT_EQ(pSet->m_clrHeaderFill.clrDark.GetColor(), Sys(COLOR_BTNFACE));
    EXPECT_EQ(pSet->m_clrSecondHeaderFill.clrLight.GetColor(), Sys(COLOR_BTNFACE));
}

TEST_F(TabColorSetTest, WhidbeyAndVisualStudio2008AreOffice2003WhileTheSchemesAreOn)
{
    // Classic brings in the case without a Luna scheme, and Aero a theme for which Visual Studio
    // 2008 has colours of its own once the schemes are off. Equality here shows that those colours
    // stay out of use while the schemes are on.
    for (int nTheme : {qkvWinThemeClassic, qkvWinThemeLunaBlue, qkvWinThemeLunaOlive, qkvWinThemeAero})
    {
        // Copied as numbers first, because the next two calls choose other sets in the same paint
        // manager.
        std::vector<COLORREF> arrOffice = Values(Set(qkvTabColorOffice2003, nTheme));
        EXPECT_EQ(Values(Set(qkvTabColorWhidbey, nTheme)), arrOffice) << "theme " << nTheme;
        EXPECT_EQ(Values(Set(qkvTabColorVisualStudio2008, nTheme)), arrOffice) << "theme " << nTheme;
    }
}

TEST_F(TabColorSetTest, WhidbeyWithTheSchemesOffFollowsTheThemeItself)
{
    // The Sys calls in the table run once, before the loop sets a theme, so the button face is
    // expected to be the same number under the themes that use it. Blue and olive share a row's
    // worth of values; silver alone has its own tab fill.
    struct
    {
        int nTheme;
        COLORREF clrHeader, clrTabFill;
        BOOL bGradient;
    } cases[] = {
        {qkvWinThemeLunaBlue, RGB(228, 226, 213), Sys(COLOR_BTNFACE), TRUE},
        {qkvWinThemeLunaOlive, RGB(228, 226, 213), Sys(COLOR_BTNFACE), TRUE},
        {qkvWinThemeLunaSilver, RGB(238, 238, 238), RGB(245, 245, 248), TRUE},
        {qkvWinThemeClassic, Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE), FALSE},
    };
    for (const auto& c : cases)
    {
        // TRUE turns the schemes off in the paint manager, the one difference from the previous
        // test, where this set equalled Office 2003.
        PM::CColorSetWhidbey* pSet = SetAs<PM::CColorSetWhidbey>(qkvTabColorWhidbey, c.nTheme, TRUE);
        EXPECT_EQ(pSet->m_clrHeaderFill.clrLight.GetColor(), c.clrHeader) << "theme " << c.nTheme;
        // Both ends are the same colour, so the header is flat even for the themes where
        // m_bGradientTabs is set.
        EXPECT_EQ(pSet->m_clrHeaderFill.clrDark.GetColor(), c.clrHeader);
        EXPECT_EQ(pSet->m_clrTabFill.GetColor(), c.clrTabFill) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_bGradientTabs, c.bGradient) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), Sys(57));
        EXPECT_EQ(pSet->m_clrSelectedSlantBorder.GetColor(), Sys(57));
        EXPECT_EQ(pSet->m_clrSelectedTabFill.GetColor(), Sys(COLOR_WINDOW));
        EXPECT_EQ(pSet->m_clrSelectedTabText.GetColor(), Sys(COLOR_WINDOWTEXT));
        EXPECT_EQ(pSet->m_clrHotTabFill.GetColor(), Sys(36));
        EXPECT_FALSE(pSet->m_bSchemeActive);
    }
}

TEST_F(TabColorSetTest, VisualStudio2008WithTheSchemesOffHasATableByTheme)
{
    // Read before the loop changes the theme, and then expected unchanged as the header colour in
    // all the cases.
    COLORREF clrFace = Sys(COLOR_BTNFACE);
    // Royale again shares the blue numbers. Aero is the one row whose tab fill is not the button
    // face, and classic has no fixed colours at all: its row is made of system colours and its
    // tabs have no gradient.
    struct
    {
        int nTheme;
        COLORREF clrSelected, clrHot, clrBorder, clrTab;
        BOOL bGradient;
    } cases[] = {
        {qkvWinThemeLunaOlive, RGB(182, 198, 141), RGB(175, 175, 142), RGB(147, 160, 112), clrFace, TRUE},
        {qkvWinThemeLunaSilver, RGB(225, 226, 236), RGB(255, 201, 128), RGB(147, 145, 176), clrFace, TRUE},
        {qkvWinThemeAero, RGB(210, 230, 250), RGB(129, 208, 241), RGB(105, 161, 191), RGB(152, 180, 210), TRUE},
        {qkvWinThemeLunaBlue, RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226), clrFace, TRUE},
        {qkvWinThemeRoyale, RGB(193, 210, 238), RGB(167, 191, 227), RGB(152, 181, 226), clrFace, TRUE},
        {qkvWinThemeClassic, clrFace, Sys(COLOR_WINDOW), Sys(57), clrFace, FALSE},
    };
    for (const auto& c : cases)
    {
        PM::CColorSetVisualStudio2008* pSet =
            SetAs<PM::CColorSetVisualStudio2008>(qkvTabColorVisualStudio2008, c.nTheme, TRUE);
        EXPECT_EQ(pSet->m_clrSelectedTabFill.GetColor(), c.clrSelected) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_clrHotTabFill.GetColor(), c.clrHot) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), c.clrBorder) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_clrSelectedSlantBorder.GetColor(), c.clrBorder) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_clrTabFill.GetColor(), c.clrTab) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_bGradientTabs, c.bGradient) << "theme " << c.nTheme;
        EXPECT_EQ(pSet->m_clrHeaderFill.clrLight.GetColor(), clrFace);
        EXPECT_EQ(pSet->m_clrSelectedTabText.GetColor(), Sys(COLOR_WINDOWTEXT));
    }
}

TEST_F(TabColorSetTest, Office2007WithoutAStyleFileUsesTheBlueScheme)
{
    // The scope stands before the choice of the set because the values are computed under the
    // style in force at that moment.
    tabtest::CStyleScope noStyle(NULL);
    // The classic theme is chosen on purpose: Office 2003 has no active scheme under it, whereas
    // this set is expected to use the blue one regardless.
    PM::CColorSetOffice2007* pSet = SetAs<PM::CColorSetOffice2007>(qkvTabColorOffice2007, qkvWinThemeClassic);
    EXPECT_TRUE(pSet->m_bSchemeActive);
    EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), RGB(59, 97, 156));
    EXPECT_EQ(pSet->m_clrHeaderFill.clrLight.GetColor(), RGB(196, 218, 250));
    EXPECT_EQ(pSet->m_clrSelectedTabFill.GetColor(), RGB(255, 194, 115));
    // Not the whole blue scheme is taken over: Office 2003 under Luna Blue has RGB(254, 142, 75)
    // here, and this set a system colour.
    EXPECT_EQ(pSet->m_clrPressedTabFill.GetColor(), Sys(33));
    EXPECT_EQ(pSet->m_clrHotTabText.GetColor(), Sys(COLOR_BTNTEXT));
    EXPECT_EQ(pSet->m_clrHeaderButtonText.GetColor(), pSet->m_clrTabText.GetColor());

    // Access 2007 adds nothing of its own without the style.
    EXPECT_EQ(Values(Set(qkvTabColorAccess2007, qkvWinThemeClassic)), Values(Set(qkvTabColorOffice2007, qkvWinThemeClassic)));
}

TEST_F(TabColorSetTest, Office2007AndAccess2007ReadTheStyleFile)
{
    // The tests' own style: a distinct colour for every key, LightShadow left out.
    tabtest::CStyleScope style(::GetModuleHandle(NULL), _T("TABTEST_INI"));
    // Without a valid style the set would hold the fallback values of the previous test and nearly
    // every comparison below would fail, so the test stops here.
    ASSERT_TRUE(QKVGetOffice2007Images()->IsValid());
    PM::CColorSetOffice2007* pSet = SetAs<PM::CColorSetOffice2007>(qkvTabColorOffice2007, qkvWinThemeClassic);
    // The members are converted to numbers as the table is built, so it no longer depends on the
    // set. Since the style's colours are distinct, a value read from the wrong key shows up: 1, 2,
    // 3 can only be the tab fill, 4, 5, 6 the selected one. A key left out is expected as
    // (COLORREF)-1.
    struct
    {
        const char* pszMember;
        COLORREF clrActual, clrExpected;
    } cases[] = {
        {"FrameBorder", pSet->m_clrFrameBorder, RGB(22, 23, 24)},
        {"SelectedSlantBorder", pSet->m_clrSelectedSlantBorder, RGB(22, 23, 24)},
        {"DarkShadow3D", pSet->m_clrDarkShadow3D, RGB(25, 26, 27)},
        {"SlantBorder", pSet->m_clrSlantBorder, RGB(25, 26, 27)},
        {"Shadow3D (missing)", pSet->m_clrShadow3D, (COLORREF)-1},
        {"TabInnerLight (missing)", pSet->m_clrTabInnerLight, (COLORREF)-1},
        {"HeaderFill light", pSet->m_clrHeaderFill.clrLight, RGB(13, 14, 15)},
        {"HeaderFill dark", pSet->m_clrHeaderFill.clrDark, RGB(13, 14, 15)},
        {"SecondHeaderFill", pSet->m_clrSecondHeaderFill.clrDark, RGB(13, 14, 15)},
        {"TabFill", pSet->m_clrTabFill, RGB(1, 2, 3)},
        {"SelectedTabFill", pSet->m_clrSelectedTabFill, RGB(4, 5, 6)},
        {"HotTabFill", pSet->m_clrHotTabFill, RGB(7, 8, 9)},
        {"HeaderButtonFrame", pSet->m_clrHeaderButtonFrame, RGB(10, 11, 12)},
        {"TabText", pSet->m_clrTabText, RGB(16, 17, 18)},
        {"HotTabText", pSet->m_clrHotTabText, RGB(16, 17, 18)},
        {"SelectedTabText", pSet->m_clrSelectedTabText, RGB(19, 20, 21)},
        {"TabInnerWhite", pSet->m_clrTabInnerWhite, RGB(255, 255, 255)},
        {"HeaderButtonText", pSet->m_clrHeaderButtonText, RGB(16, 17, 18)},
    };
    // All the rows fail on the same source line, so the member's name is added to the message.
    for (const auto& c : cases)
        EXPECT_EQ(c.clrActual, c.clrExpected) << c.pszMember;
    EXPECT_TRUE(pSet->m_bSchemeActive);

    // Chooses another set in the same paint manager; pSet is not used from here on.
    PM::CColorSetAccess2007* pAccess = SetAs<PM::CColorSetAccess2007>(qkvTabColorAccess2007, qkvWinThemeClassic);
    EXPECT_EQ(pAccess->m_clrTabText.GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(pAccess->m_clrSelectedTabText.GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(pAccess->m_clrHotTabText.GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(pAccess->m_clrFrameBorder.GetColor(), RGB(31, 32, 33));
    EXPECT_EQ(pAccess->m_clrSelectedSlantBorder.GetColor(), RGB(31, 32, 33));
    EXPECT_EQ(pAccess->m_clrHeaderFill.clrLight.GetColor(), RGB(28, 29, 30));
    EXPECT_EQ(pAccess->m_clrSecondHeaderFill.clrLight.GetColor(), RGB(28, 29, 30));
    // These last two keep the Office 2007 values. The button text stays RGB(16, 17, 18) although
    // the tab text has become black, so it does not follow the final tab text.
    EXPECT_EQ(pAccess->m_clrHeaderButtonText.GetColor(), RGB(16, 17, 18));
    EXPECT_EQ(pAccess->m_clrTabFill.GetColor(), RGB(1, 2, 3));
}

TEST_F(TabColorSetTest, DefaultAndVisualStudioSetsFollowTheAppearance)
{
    CS* pSet = Set(qkvTabColorDefault, qkvWinThemeClassic);
    EXPECT_EQ(pSet->m_clrStateFill.clrLight.GetColor(), QKV_TAB_COLOR_DITHER);
    EXPECT_EQ(pSet->m_clrStateFrame.clrLight.GetColor(), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(pSet->m_clrStateFrame.clrDark.GetColor(), Sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pSet->m_clrHotTabText.GetColor(), RGB(0, 0, 128));
    EXPECT_EQ(pSet->m_arrExcelSelectedColors[3].GetColor(), Sys(COLOR_WINDOW));
    EXPECT_EQ(pSet->m_arrExcelNormalColors[3].GetColor(), (COLORREF)-1);

    // The same colour id gives other values for another appearance, so the set is chosen again
    // after the change. Excel tabs reverse the usual fills: the selected tab has the button face
    // and the others the window colour.
    pPaintManager->SetAppearance(qkvTabAppearanceExcel);
    pSet = Set(qkvTabColorDefault, qkvWinThemeClassic);
    EXPECT_EQ(pSet->m_clrSelectedTabFill.GetColor(), Sys(COLOR_BTNFACE));
    EXPECT_EQ(pSet->m_clrTabFill.GetColor(), Sys(COLOR_WINDOW));
    EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), Sys(COLOR_BTNTEXT));
    // Visual Studio colours for Excel tabs: the base values, a plain header.
    pSet = Set(qkvTabColorVisualStudio, qkvWinThemeClassic);
    // The window colour again, where the default set for the same Excel appearance had the button
    // face.
    EXPECT_EQ(pSet->m_clrSelectedTabFill.GetColor(), Sys(COLOR_WINDOW));
    EXPECT_EQ(pSet->m_clrHeaderFill.clrLight.GetColor(), Sys(COLOR_BTNFACE));

    pPaintManager->SetAppearance(qkvTabAppearanceVisualStudio);
    // No colour set is chosen here: the Visual Studio set from the step above is still current,
    // and SetAppearance alone must have brought its values up to date.
    pSet = pPaintManager->GetColorSet();
    EXPECT_EQ(pSet->m_clrHeaderFill.clrLight.GetColor(), Sys(48));
    EXPECT_EQ(pSet->m_clrTabText.GetColor(), Sys(49));
    EXPECT_EQ(pSet->m_clrInactiveTabText.GetColor(), Sys(49));
    EXPECT_EQ(pSet->m_clrSecondHeaderFill.clrLight.GetColor(), Sys(48));
}

TEST_F(TabColorSetTest, CustomValuesSurviveARefresh)
{
    CS* pSet = Set(qkvTabColorOffice2003, qkvWinThemeLunaBlue);
    pSet->m_clrTabFill.SetCustomValue(RGB(1, 2, 3));
    pSet->m_clrHeaderFill.SetCustomValue(RGB(4, 5, 6), RGB(7, 8, 9));
    // Set on the colour manager directly, not through Set, which would choose the colour set anew;
    // the refresh alone has to bring in the olive values. The same pSet is read afterwards, so the
    // refresh must keep the set object.
    QKVGetColorManager()->SetCurrentSystemTheme(qkvWinThemeLunaOlive);
    pPaintManager->RefreshMetrics();
    EXPECT_EQ(pSet->m_clrTabFill.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(pSet->m_clrHeaderFill.clrDark.GetColor(), RGB(7, 8, 9));
    // The blue scheme had RGB(59, 97, 156) here, so this line also proves that the refresh took
    // place and that the custom values were not merely left untouched by a refresh that did
    // nothing.
    EXPECT_EQ(pSet->m_clrFrameBorder.GetColor(), RGB(96, 128, 88));   // a standard value, recomputed
}

TEST_F(TabColorSetTest, TextColourByTabState)
{
    CS* pSet = Set(qkvTabColorDefault, qkvWinThemeClassic);
    // Each member gets a different red value from 1 to 5, so the colour read back tells which
    // member was used.
    pSet->m_clrTabText.SetCustomValue(RGB(1, 0, 0));
    pSet->m_clrSelectedTabText.SetCustomValue(RGB(2, 0, 0));
    pSet->m_clrHotTabText.SetCustomValue(RGB(3, 0, 0));
    pSet->m_clrInactiveTabText.SetCustomValue(RGB(4, 0, 0));
    pSet->m_clrDisabledTabText.SetCustomValue(RGB(5, 0, 0));
    // One tab for each state: 0 is selected, 1 is marked hot and 2 is disabled.
    for (int i = 0; i < 3; i++)
        owner.Add(_T("x"));
    owner.SetCurSel(0);
    owner.GetItem(2)->SetEnabled(FALSE);

    // Hot tracking needs an active window; here the owner just marks the tab hot.
    owner.SetHighlight(owner.GetItem(1));

    CDC dc;
    // A memory DC is enough, since nothing is drawn: the colour is only set and read back. The
    // handle is detached at the end before it is deleted, so that the CDC destructor does not
    // delete it a second time.
    dc.Attach(::CreateCompatibleDC(NULL));
    auto TextOf = [&](int nItem) {
        pSet->SetTextColor(&dc, owner.GetItem(nItem));
        return dc.GetTextColor();
    };
    EXPECT_EQ(TextOf(0), RGB(2, 0, 0));
    EXPECT_EQ(TextOf(1), RGB(3, 0, 0));
    EXPECT_EQ(TextOf(2), RGB(5, 0, 0));
    // In an inactive owner the selected and the hot tab both fall back to the inactive colour, 4,
    // while the disabled tab keeps 5. Disabled thus ranks above inactive, and inactive above
    // selected and hot.
    owner.SetActive(FALSE);
    EXPECT_EQ(TextOf(0), RGB(4, 0, 0));
    EXPECT_EQ(TextOf(1), RGB(4, 0, 0));
    EXPECT_EQ(TextOf(2), RGB(5, 0, 0));
    // The hot mark is taken off while the tab it points to still exists; the fixture destroys the
    // owner after the test body.
    owner.SetHighlight(NULL);
    ::DeleteDC(dc.Detach());
}
