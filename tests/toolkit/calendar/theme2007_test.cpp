// The Office 2007 calendar theme: its colour table with the style's overrides, images, fonts, the
// header, event and cell-background parts, the text and highlight services and the subject editor.
#include "dayview_support.h"

#include "calendar/control/QKVCalendarNotifications.h"
#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarUIntArray.h"
#include "calendar/themes/QKVCalendarThemeOffice2007.h"
#include "calendar/themes/QKVCalendarTransparentImageCache.h"
#include "calendar/views/QKVCalendarViewEventSubjectEditor2007.h"
#include "common/QKVColorManager.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Image.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

using namespace calendar_test;

namespace
{
typedef CQKVCalendarThemeOffice2007 CTheme;
typedef CTheme::CTOEvent CEventPart;

// No visual style at all, for a scope.
class CNoStyleScope
{
public:
    // The current style handle is read in the initialiser list, before the body clears it, so the
    // destructor can put it back even when a failed ASSERT leaves the test early. The image set is
    // shared by the whole program, so without the restore every later test that expects the blue
    // style would run without one.
    CNoStyleScope() : m_hOld(QKVGetOffice2007Images()->GetHandle()) { QKVGetOffice2007Images()->SetHandle(NULL, NULL); }
    ~CNoStyleScope() { QKVGetOffice2007Images()->SetHandle(m_hOld); }

private:
    HMODULE m_hOld;
};

// The theme with its font test answered by the test, and the event part standing in for the view
// parts' event parts.
class CTestTheme : public CTheme
{
public:
    // A negative nSegoe asks the real font test, while 0 or 1 is the answer itself. m_nSegoe is
    // initialised before the body runs, and virtual calls made from this body reach the FontExists
    // below, so the fonts chosen by this first refresh already follow the test's answer.
    explicit CTestTheme(int nSegoe = -1) : m_nSegoe(nSegoe) { RefreshMetrics(TRUE); }
    CEventPart* GetEventPartForViewEvent(CQKVCalendarViewEvent* pViewEvent) override
    {
        // Each view event gets the theme's one event part, so a test can change m_pEventPart and
        // see the effect without building the part tree of a particular view. No view event means
        // no part.
        return pViewEvent ? m_pEventPart : NULL;
    }
    BOOL FontExists(LPCTSTR pcszFaceName) override
    {
        return m_nSegoe < 0 ? CTheme::FontExists(pcszFaceName) : m_nSegoe;
    }
    int m_nSegoe;
};
typedef CQKVSmartPtrInternalT<CTestTheme> CTestThemePtr;

// A part's settings stored as XML and in an archive, each loaded into a fresh part of the same theme: a key
// spelled otherwise on one side, or a value left out or read in another order, loses a setting.
template <class TPart>
struct SExchangedPart
{
    CString strXml;
    CQKVSmartPtrInternalT<TPart> ptrFromXml, ptrFromArchive;
};
// Stores pPart twice, as XML and through an archive, and loads each copy into its own new part.
// The XML text is returned too, so that a caller can check the keys and their order. The caller
// should give every setting a value that differs from the standard one, or a setting lost on the
// way would look the same as one that came back.
template <class TPart>
SExchangedPart<TPart> ExchangeSettings(TPart* pPart, CQKVCalendarTheme* pTheme)
{
    SExchangedPart<TPart> result;
    // A new part is tied to the theme and refreshed before anything is loaded, so it begins with
    // the standard values. A setting that the load leaves out then shows up as the standard value
    // where the caller expects the customised one.
    auto fresh = [pTheme]()
    {
        CQKVSmartPtrInternalT<TPart> ptr(new TPart());
        ptr->SetTheme(pTheme, pTheme);
        ptr->RefreshMetrics(TRUE);
        return ptr;
    };
    EXPECT_TRUE(SUCCEEDED(::CoInitialize(NULL)));
    {
        // The storing and the loading node live in this block so that both are destroyed before
        // CoUninitialize closes COM. The first argument gives the direction: FALSE stores, TRUE
        // loads.
        CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Root"));
        pPart->DoPropExchange(&pxStore);
        result.strXml = pxStore.GetXML(FALSE);
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Root"));
        EXPECT_TRUE(pxLoad.LoadFromString(result.strXml));
        result.ptrFromXml = fresh();
        result.ptrFromXml->DoPropExchange(&pxLoad);
    }
    ::CoUninitialize();
    CMemFile file;
    {
        // The storing archive needs its own block: its destructor flushes what is still buffered
        // into the memory file. If it were still open at SeekToBegin, the loading archive could
        // find only part of the data.
        CArchive ar(&file, CArchive::store);
        pPart->Serialize(ar);
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    result.ptrFromArchive = fresh();
    result.ptrFromArchive->Serialize(ar);
    return result;
}

// All fields not given stay zero, which leaves the choice to the font mapper. A negative height
// asks for that character height, a positive one for the height of the whole cell. lstrcpyn cuts
// an overlong face name and still ends it with a zero.
LOGFONT TestLogFont(LPCTSTR pszFace, int nHeight, int nWeight)
{
    LOGFONT lf = {};
    lstrcpyn(lf.lfFaceName, pszFace, LF_FACESIZE);
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    return lf;
}

// The plain mean of the three channels in whole numbers, from 0 for black to 255 for white. It
// serves to compare two greys, not to measure how bright a colour looks.
int Brightness(COLORREF clr)
{
    return (GetRValue(clr) + GetGValue(clr) + GetBValue(clr)) / 3;
}

// One row of the colour table: clrDerived is what the base colour alone yields, before the style
// has its say. For 5001 that is RGB(51, 77, 111), although the theme answers RGB(41, 76, 122)
// while the blue style applies.
struct SColor
{
    int nID;
    LPCTSTR pcszName;
    COLORREF clrDerived;
};
}   // namespace

// ------------------------------------------------------------------------------------------------
// Colours

TEST(Theme2007, ColourTableDerivesFromTheBaseAndTheStyleOverridesWhileItIsStandard)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    ASSERT_TRUE(QKVGetOffice2007Images()->IsValid()) << "the built-in style is expected in the test program";
    EXPECT_EQ(3, ptrTheme->GetPaintTheme());
    EXPECT_EQ(RGB(93, 140, 201), ptrTheme->m_clrBase.GetColor());

    // Every row registered, under its name, with its derived colour.
    const SColor arColors[] = {
        {5001, _T("SelectedBk"), RGB(51, 77, 111)},
        {2, _T("HeaderBorder"), RGB(141, 174, 217)},
        {3, _T("DayBorder"), RGB(93, 140, 201)},
        {102, _T("DayViewCellNonWorkBk"), RGB(230, 237, 247)},
        {104, _T("DayViewCellWorkBorderBottomHour"), RGB(165, 191, 225)},
        {105, _T("DayViewCellNonWorkBorderBottomInHour"), RGB(213, 225, 241)},
        {5011, _T("MultiDayEventSelectedBorder"), RGB(0, 0, 0)},
        {12, _T("MultiDayEventBkGRfrom"), RGB(251, 252, 254)},
        {13, _T("MultiDayEventBkGRto"), RGB(195, 213, 235)},
        {20, _T("MultiDayEventFromToDates"), RGB(117, 157, 209)},
        {123, _T("DayViewSingleDayEventBkGRto"), RGB(191, 210, 234)},
        {5510, _T("MonthViewEventTime"), RGB(79, 119, 171)},
        {520, _T("MonthViewSingleDayEventBorder"), RGB(231, 238, 247)},
        {522, _T("MonthViewSingleDayEventBkGRfrom"), RGB(252, 253, 254)},
        {523, _T("MonthViewSingleDayEventBkGRto"), RGB(208, 222, 239)},
        {6010, _T("WeekViewEventTime"), RGB(51, 77, 111)},
        {1023, _T("WeekViewSingleDayEventBkGRto"), RGB(208, 222, 239)},
    };
    // The colour set is asked directly here because its GetColor answers the derived colour, while
    // the theme's GetColor, used further down, lets the style's value win. Testing the rows
    // through the theme would hide the derived values of 5001, 20 and 5510 behind the style.
    CQKVCalendarTheme::CTOColorsSet* pSet = ptrTheme->GetColorsSetPart();
    ASSERT_TRUE(pSet);
    for (const SColor& c : arColors)
    {
        EXPECT_STREQ(c.pcszName, pSet->GetColorName(c.nID)) << c.nID;
        EXPECT_EQ(c.clrDerived, pSet->GetColor(c.nID)) << c.nID;
    }
    // These rows are checked for their registration only: an id that was never registered would
    // have an empty name.
    for (int nID : {101, 103, 106, 110, 111, 10, 120, 5121, 122, 501, 502, 503, 5521, 1001, 1002, 1003, 1020, 6021,
                    1022})
        EXPECT_FALSE(pSet->GetColorName(nID).IsEmpty()) << nID;

    // The blue style's four keys win; the others are derived.
    EXPECT_EQ(RGB(41, 76, 122), ptrTheme->GetColor(5001));
    EXPECT_EQ(RGB(41, 76, 122), ptrTheme->GetColor(20));
    EXPECT_EQ(RGB(41, 76, 122), ptrTheme->GetColor(5510));
    // The same value as the derived one in the table above, which shows that an id outside the
    // style's keys falls through to the derived colour even while the style is in force.
    EXPECT_EQ(RGB(141, 174, 217), ptrTheme->GetColor(2));

    // A custom base equal to the standard one is still standard.
    ptrTheme->m_clrBase.SetCustomValue(RGB(93, 140, 201));
    // The table is computed during a refresh, so each change of the base colour has to be followed
    // by one before the colours are read.
    ptrTheme->RefreshMetrics(TRUE);
    EXPECT_TRUE(ptrTheme->IsBaseColorStandard());
    EXPECT_EQ(RGB(41, 76, 122), ptrTheme->GetColor(5001));

    // Any other turns the style off: everything follows the new base.
    ptrTheme->m_clrBase.SetCustomValue(RGB(0, 0, 0));
    ptrTheme->RefreshMetrics(TRUE);
    EXPECT_FALSE(ptrTheme->IsBaseColorStandard());
    // The derived colours move with the base: HeaderBorder lies about 30 percent of the way from
    // the base to white. From the standard red of 93 that gives 141, and from black it gives 76 in
    // every channel. A fixed colour would have stayed at RGB(141, 174, 217).
    EXPECT_EQ(RGB(76, 76, 76), ptrTheme->GetColor(2));
    EXPECT_EQ(RGB(255, 255, 255), ptrTheme->GetColor(101));
    EXPECT_EQ(RGB(0, 0, 0), ptrTheme->GetColor(5001));
    EXPECT_EQ(RGB(0, 0, 0), ptrTheme->GetColor(3));
}

// With the style gone, 5001 falls back to its derived colour, GetStyleColor hands back the default
// passed to it, and a picture is found only if the program carries it itself. The scope object
// must come before the theme, since the theme reads the style while it is being constructed.
TEST(Theme2007, WithoutAStyleOnlyDerivedColoursAndOwnImages)
{
    CNoStyleScope noStyle;
    CTestThemePtr ptrTheme(new CTestTheme());
    EXPECT_EQ(RGB(51, 77, 111), ptrTheme->GetColor(5001));
    EXPECT_EQ(RGB(7, 8, 9), ptrTheme->GetStyleColor(_T("BaseColor"), RGB(7, 8, 9)));
    EXPECT_TRUE(ptrTheme->GetImage(_T("CalendarHeader")));
    EXPECT_FALSE(ptrTheme->GetImage(_T("CalendarPrevNextEventButtonArr"))) << "a style image";
}

TEST(Theme2007, ImagesComeFromTheStyleOrTheProgramAndFillTheHeaderList)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    struct
    {
        int nID;
        LPCTSTR pcszName;
        int cx, cy;
        BOOL bAlpha;
    } arImages[] = {
        {-100, _T("CalendarHeader"), 19, 114, TRUE},
        {-101, _T("CalendarTodayHeader"), 48, 114, FALSE},
        {-102, _T("CalendarHeaderDVGroup"), 19, 114, TRUE},
        {-120, _T("CalendarHeaderMVDay"), 19, 114, TRUE},
        {-121, _T("CalendarTodayHeaderMVDay"), 49, 114, TRUE},
        {-123, _T("CalendarHeaderMVWeek"), 19, 114, TRUE},
        {-130, _T("CalendarHeaderWVDay"), 19, 114, TRUE},
        {-140, _T("CalendarExpandDay"), 13, 36, TRUE},
        {-150, _T("CalendarPrevNextEventButton"), 23, 160, FALSE},
    };
    for (const auto& image : arImages)
    {
        // The header list is keyed by negative numbers stored as UINT, so the cast has to be the
        // same here as at registration. The comparison of pointers below requires that the id and
        // the name lead to one and the same picture object, not to two copies.
        CQKVOffice2007Image* pImage = ptrTheme->GetImageList()->GetBitmap((UINT)image.nID);
        ASSERT_TRUE(pImage) << image.nID;
        EXPECT_EQ(image.cx, pImage->GetWidth()) << image.nID;
        EXPECT_EQ(image.cy, pImage->GetHeight()) << image.nID;
        EXPECT_EQ(image.bAlpha, pImage->IsAlphaImage()) << image.nID;
        EXPECT_EQ(pImage, ptrTheme->GetImage(image.pcszName)) << image.nID;
    }
    for (LPCTSTR pcszName : {_T("CalendarAllDayEventArrowsLR"), _T("CalendarEventGlyphs")})
        EXPECT_TRUE(ptrTheme->GetImage(pcszName)) << pcszName;
    // The expand picture is 13 x 36 and holds four states one above the other, so one glyph is 13
    // x 9.
    EXPECT_EQ(CSize(13, 9), ptrTheme->GetExpandGlyphSize());
    EXPECT_FALSE(ptrTheme->GetImage(NULL));

    // The style's button image serves a standard base colour; a custom one still finds it, having no
    // own image of that name.
    CQKVOffice2007Image* pButton = ptrTheme->GetImage(_T("CalendarPrevNextEventButtonArr"));
    ASSERT_TRUE(pButton);
    EXPECT_EQ(QKVGetOffice2007Images()->GetImage(_T("CalendarPrevNextEventButtonArr")), pButton);
    // No refresh follows this change: GetImage must look at the base colour at the moment it is
    // asked.
    ptrTheme->m_clrBase.SetCustomValue(RGB(0, 128, 0));
    EXPECT_EQ(pButton, ptrTheme->GetImage(_T("CalendarPrevNextEventButtonArr")));
}

TEST(Theme2007, KeptImageAnswersFollowStyleAndBaseColourChanges)
{
    // A theme with a control keeps its answers; one without looks every name up again. After each
    // change both must answer alike.
    CQKVCalendarControl control;
    CTestThemePtr ptrKeeping(new CTestTheme()), ptrFresh(new CTestTheme());
    ptrKeeping->SetControl(&control);
    const LPCTSTR arNames[] = {_T("CalendarHeader"), _T("CalendarAllDayEventArrowsLR"),
                               _T("CalendarPrevNextEventButton"), _T("CalendarPrevNextEventButtonArr"),
                               _T("NoSuchImage")};
    // Each theme has its own set of the program's pictures: where an answer comes from, and that it is
    // the picture the set holds now.
    enum { NONE, STYLE, OWN, OTHER };
    // Names the origin of an answer rather than comparing pointers between the themes, because
    // each theme loads its own copies. Both comparisons ask the sets afresh, so a picture kept
    // from before a change matches neither and comes out as OTHER. The style is tested first, and
    // a missing picture is an answer of its own, NONE.
    auto source = [](CTestTheme* pTheme, LPCTSTR pcszName) {
        CQKVOffice2007Image* pImage = pTheme->GetImage(pcszName);
        CString strOwn;
        strOwn.Format(_T("Office2007_%s_BMP"), pcszName);
        if (!pImage)
            return NONE;
        if (pImage == QKVGetOffice2007Images()->GetImage(pcszName))
            return STYLE;
        return pImage == pTheme->GetImages()->GetImage(strOwn) ? OWN : OTHER;
    };
    auto expectAlike = [&](const char* pszWhen) {
        for (LPCTSTR pcszName : arNames)
            EXPECT_EQ(source(ptrFresh, pcszName), source(ptrKeeping, pcszName)) << pszWhen << " " << pcszName;
    };
    expectAlike("first");
    // Pins down the starting point: this name is answered by the style. Otherwise the later
    // changes of style and base colour might alter nothing, and the comparison would pass without
    // testing anything.
    ASSERT_EQ(STYLE, source(ptrKeeping, _T("CalendarPrevNextEventButton")));
    // The second round repeats the same questions without a change in between, so the keeping
    // theme may now answer from what it kept, including the miss for NoSuchImage.
    expectAlike("kept");
    {
        CNoStyleScope noStyle;   // the style's images go
        expectAlike("without a style");
    }
    expectAlike("with the style again");
    // A custom base colour asks for the program's own picture first.
    for (CTestTheme* pTheme : {(CTestTheme*)ptrKeeping, (CTestTheme*)ptrFresh})
        pTheme->m_clrBase.SetCustomValue(RGB(0, 128, 0));
    expectAlike("custom base colour");
    ptrKeeping->SetControl(NULL);
}

TEST(Theme2007, KeyedImagesFromKeptMasksMatchTheImagesOwnDrawing)
{
    // 9 x 8 in two states: key pixels, a near-key colour, and opaque pixels with their high byte set.
    const int CX = 9, CY = 8;
    DWORD* pImageBits = NULL;
    HBITMAP hBitmap = NewTopDownDib(CX, CY, &pImageBits);
    for (int i = 0; i < CX * CY; i++)
    {
        // The near-key entry 0x00FF00FE differs from magenta by one step of blue, and 0x80FF00FF
        // has the key's colour under a high byte that is not zero. The test does not say what
        // should become of either; it demands only that the cache and the image's own drawing
        // treat them alike.
        static const DWORD arPixels[] = {0x00FF00FF, 0x00FF00FE, 0xFF123456, 0x00ABCDEF, 0x80FF00FF, 0x00000000};
        // Since 7 leaves 1 when divided by 6, neighbours in a row step through the six entries one
        // by one. Each of the nine-pixel rows begins four entries further on: row 0 starts with
        // entry 0 and row 1 with entry (63 + 1) % 6 = 4. A row or state mixed up in drawing
        // therefore gives another pattern.
        pImageBits[i] = arPixels[(i * 7 + i / CX) % 6];
    }
    CTestThemePtr ptrTheme(new CTestTheme());
    CQKVSmartPtrInternalT<CQKVOffice2007Image> ptrImage(new CQKVOffice2007Image(ptrTheme->GetImages()));
    ptrImage->SetBitmap(hBitmap, FALSE);
    const COLORREF MAGENTA = RGB(255, 0, 255);

    struct
    {
        CRect rcDest;
        int nState;
        BOOL bClip;
        BOOL bRTL;
    } cases[] = {
        {CRect(3, 4, 12, 8), 0, FALSE, FALSE},
        {CRect(3, 4, 12, 8), 1, FALSE, FALSE},
        {CRect(-4, -2, 5, 2), 0, FALSE, FALSE},    // partly off the target
        {CRect(20, 10, 38, 18), 1, FALSE, FALSE},  // stretched
        {CRect(3, 4, 12, 8), 0, TRUE, FALSE},      // a clip region cutting it
        {CRect(3, 4, 12, 8), 1, FALSE, TRUE},      // a mirrored target
    };
    CQKVCalendarTransparentImageCache cache;
    for (const auto& c : cases)
    {
        CDib dibOwn(40, 24), dibKept(40, 24);
        for (CDib* pDib : {&dibOwn, &dibKept})
        {
            DWORD* pBits = const_cast<DWORD*>(pDib->Bits());
            // The multiplier is odd, so the 960 pixels all start with different values. A pixel
            // wrongly copied, skipped or shifted then stands out, which it might not on a plain
            // background.
            for (int i = 0; i < 40 * 24; i++)
                pBits[i] = (DWORD)i * 2654435761u;
            if (c.bClip)
                pDib->DC()->IntersectClipRect(0, 0, 7, 24);
            if (c.bRTL)
                pDib->DC()->SetLayout(LAYOUT_RTL);
        }
        // The picture is 8 rows high in two states, so state 0 is rows 0 to 3 and state 1 rows 4
        // to 7. Targets of 9 x 4 are therefore drawn at natural size, and the one of 18 x 8 is
        // stretched to double.
        CRect rcSrc = ptrImage->GetSourceRect(c.nState, 2);
        for (int nTime = 0; nTime < 2; nTime++)   // the second draw comes from the kept mask
        {
            // Both targets get two draws each, so they stay comparable after the second one as
            // well. The second cache draw would show a mask that was spoilt by its first use.
            ptrImage->DrawImageTransparent(dibOwn.DC(), c.rcDest, rcSrc, CRect(0, 0, 0, 0), MAGENTA);
            cache.Draw(dibKept.DC(), ptrImage, c.rcDest, rcSrc, MAGENTA);
        }
        EXPECT_EQ(0, memcmp(dibOwn.Bits(), dibKept.Bits(), 40 * 24 * 4)) << c.rcDest.left << "," << c.nState;
    }
    // The first case makes the mask for state 0 at 9 x 4, the second that for state 1 at 9 x 4,
    // and the stretched one that for state 1 at 18 x 8. The case partly off the target and the
    // clipped one have the part and size of the first case, so they add none, and neither does the
    // mirrored one. That makes three.
    EXPECT_EQ(3, cache.GetCount()) << "a mask for each part and size drawn on a plain 32-bit target";
    cache.RemoveAll();
    EXPECT_EQ(0, cache.GetCount());
}

TEST(Theme2007, SegoeUIWhenInstalledElseTheBaseFonts)
{
    // TRUE is passed on as the answer 1, so the theme behaves as if Segoe UI were installed
    // whatever the machine has. FALSE further down forces the other branch, where the face and
    // height are compared with the system's icon title font instead of fixed values, since those
    // depend on the user's settings.
    CTestThemePtr ptrWith(new CTestTheme(TRUE));
    LOGFONT lf;
    ASSERT_TRUE(ptrWith->m_fntBaseFont.GetValue()->GetLogFont(&lf));
    EXPECT_STREQ(_T("Segoe UI"), lf.lfFaceName);
    EXPECT_EQ(-11, lf.lfHeight);
    EXPECT_EQ(FW_NORMAL, lf.lfWeight);
    EXPECT_EQ(CLEARTYPE_QUALITY, lf.lfQuality);
    ASSERT_TRUE(ptrWith->m_fntBaseFontBold.GetValue()->GetLogFont(&lf));
    EXPECT_EQ(FW_BOLD, lf.lfWeight);
    EXPECT_STREQ(_T("Segoe UI"), lf.lfFaceName);

    CTestThemePtr ptrWithout(new CTestTheme(FALSE));
    LOGFONT lfIcon;
    ASSERT_TRUE(GetIconLogFont(&lfIcon));
    ASSERT_TRUE(ptrWithout->m_fntBaseFont.GetValue()->GetLogFont(&lf));
    EXPECT_STREQ(lfIcon.lfFaceName, lf.lfFaceName);
    EXPECT_EQ(lfIcon.lfHeight, lf.lfHeight);
}

// ------------------------------------------------------------------------------------------------
// Header and event parts

TEST(Theme2007, HeaderTakesTheBaseColourAndItsHeightFormula)
{
    CTestThemePtr ptrTheme(new CTestTheme(FALSE));
    ptrTheme->m_clrBase.SetCustomValue(RGB(0, 128, 0));
    ptrTheme->RefreshMetrics(TRUE);
    CTheme::CTOHeader* pHeader = ptrTheme->GetHeaderPartX();
    ASSERT_TRUE(pHeader);
    EXPECT_EQ(pHeader, ptrTheme->GetChild(1));
    // The header's own colour is read as its standard value: the refresh hands the theme's base
    // colour down to the part, and a value customised on the header itself would still take
    // precedence over it.
    EXPECT_EQ(RGB(0, 128, 0), pHeader->m_clrBaseColor.GetStandardColor());
    EXPECT_EQ(RGB(238, 147, 17), pHeader->m_clrTodayBaseColor.GetStandardColor());
    ASSERT_TRUE(pHeader->GetHeightFormula());
    EXPECT_STREQ(_T("HeightFormula"), pHeader->GetHeightFormula()->GetPartName());
    // The formula multiplies by 1.4 and adds one pixel, in whole numbers: 13 * 14 / 10 is 18, plus
    // 1 gives 19.
    EXPECT_EQ(19, pHeader->GetHeightFormula()->Calculate(13));

    // A 13-pixel header font gives a 19-pixel header.
    CDib dib(8, 8);
    LOGFONT lf = TestLogFont(_T("Tahoma"), -13, FW_NORMAL);
    CFont font;
    font.CreateFontIndirect(&lf);
    // Selects the header font into the DC until the end of the test, so that the text metrics read
    // next are those of the font the header uses.
    CQKVFontDC fontDC(dib.DC(), &font);
    TEXTMETRIC tm;
    dib.DC()->GetTextMetrics(&tm);
    CQKVCalendarTheme::CThemeFontColorSetValue* arSets[] = {
        &pHeader->m_TextLeftRight.fcsetNormal, &pHeader->m_TextLeftRight.fcsetSelected,
        &pHeader->m_TextLeftRight.fcsetToday,  &pHeader->m_TextLeftRight.fcsetTodaySelected,
        &pHeader->m_TextCenter.fcsetNormal,    &pHeader->m_TextCenter.fcsetSelected,
        &pHeader->m_TextCenter.fcsetToday,     &pHeader->m_TextCenter.fcsetTodaySelected};
    // The height has to suit every state of the header, so all eight sets get the same font. If
    // one kept its own font, a taller one could decide the result and the expected value would
    // depend on the machine.
    for (auto* pSet : arSets)
        pSet->m_fntFont.SetCustomValue(&lf);
    // The expected value starts from the measured tmHeight rather than from 13: a negative
    // lfHeight sets the character height, and the cell that is measured may include internal
    // leading on top of it.
    EXPECT_EQ((int)tm.tmHeight * 14 / 10 + 1, pHeader->CalcHeight(dib.DC(), 100));

    // The header draws the base colour under the program's gloss image.
    CDib out(60, 19);
    pHeader->DrawBackground(out.DC(), CRect(0, 0, 60, 19), 0);
    // The gloss picture lies over the colour and changes it, so only bounds are tested: with a
    // base of RGB(0, 128, 0) the red must stay low and the green high. The standard blue base,
    // with red 93 and green 140, would have to be told apart by the gloss, hence the single point
    // in the lower part.
    COLORREF clrMiddle = out.Pixel(30, 14);
    EXPECT_LT((int)GetRValue(clrMiddle), 100);
    EXPECT_GT((int)GetGValue(clrMiddle), 110);
}

namespace
{
// Holds a theme apart from the control's own and takes the event part from it; m_pPart is a plain
// pointer that lives as long as m_ptrTheme. m_ptrEvents keeps references to the events. Pointers
// to view events found before a call of ShowDay must not be used after it, because showing the day
// makes new ones.
class Theme2007Events : public DayViewModel
{
protected:
    Theme2007Events() : m_ptrTheme(new CTestTheme(FALSE)) { m_pPart = m_ptrTheme->GetEventPartX(); }
    // Timed events of the shown day (showing the day again makes new view events).
    void Events(std::initializer_list<LPCTSTR> arSubjects)
    {
        for (LPCTSTR pszSubject : arSubjects)
            m_ptrEvents.push_back(
                Add(COleDateTime(2024, 3, 6, 9, 0, 0), COleDateTime(2024, 3, 6, 10, 0, 0), pszSubject));
        ShowDay();
    }
    void ShowDay() { Show(COleDateTime(2024, 3, 6, 0, 0, 0), 1); }
    // The view event laid out by hand in rc.
    CQKVCalendarDayViewEvent* Event(LPCTSTR pszSubject, CRect rc)
    {
        CQKVCalendarDayViewEvent* pViewEvent = Find(pszSubject);
        // The qualified name switches off the virtual call, so only the base class's layout runs
        // and the event gets exactly the rectangle rc. The day view's own layout might put it
        // somewhere else, and the pixel positions in the tests would no longer hold.
        if (pViewEvent)
            pViewEvent->CQKVCalendarViewEvent::AdjustLayout(m_dib.DC(), rc, 0);
        return pViewEvent;
    }
    CQKVCalendarEventCategory* Category(int nIndex)
    {
        return m_control.GetDataProvider()->GetEventCategories()->GetAt(nIndex);
    }

    CTestThemePtr m_ptrTheme;
    CEventPart* m_pPart;
    std::vector<CQKVCalendarEventPtr> m_ptrEvents;
};
}   // namespace

// The source number tells where the colours came from: 0 the part's own set, 1 a category, 2 a
// label. The event with both takes the category's colours, and label id 0 counts as no label, so
// that event looks like the plain one.
TEST_F(Theme2007Events, ColoursComeFromTheFirstCategoryElseALabelElseTheSets)
{
    ASSERT_TRUE(m_pPart);
    Events({_T("Plain"), _T("Label"), _T("Both"), _T("Zero")});
    CQKVCalendarDayViewEvent* pPlain = Event(_T("Plain"), CRect(0, 0, 50, 20));
    CQKVCalendarDayViewEvent* pLabel = Event(_T("Label"), CRect(0, 0, 50, 20));
    CQKVCalendarDayViewEvent* pBoth = Event(_T("Both"), CRect(0, 0, 50, 20));
    CQKVCalendarDayViewEvent* pLabelZero = Event(_T("Zero"), CRect(0, 0, 50, 20));
    ASSERT_TRUE(pPlain && pLabel && pBoth && pLabelZero);
    CQKVCalendarEventCategory* pCategory = Category(1);
    ASSERT_TRUE(pCategory);

    // Labels and categories are set after the day was shown. That works because the view event
    // refers to the same event object and the colours are looked up on each call, so the day need
    // not be shown again.
    pLabel->GetEvent()->SetLabelID(1);
    pBoth->GetEvent()->SetLabelID(1);
    pBoth->GetEvent()->GetCategories()->Add(pCategory->GetID());
    pLabelZero->GetEvent()->SetLabelID(0);
    COLORREF clrLabel = pLabel->GetEvent()->GetLabel()->m_clrColor;

    struct
    {
        CQKVCalendarDayViewEvent* pViewEvent;
        BOOL bSelected;
        int nSource;
        COLORREF clrBorder, clrBorderNotSel, clrLight, clrDark;
    } arCases[] = {
        {pPlain, FALSE, 0, 0, 0, RGB(255, 255, 255), RGB(255, 255, 255)},
        {pLabelZero, FALSE, 0, 0, 0, RGB(255, 255, 255), RGB(255, 255, 255)},
        {pLabel, FALSE, 2, DarkenColor(88, clrLabel), DarkenColor(88, clrLabel), LightenColor(120, clrLabel),
         DarkenColor(20, clrLabel)},
        {pBoth, FALSE, 1, pCategory->GetBorderColor(), pCategory->GetBorderColor(),
         pCategory->GetBackgroundGradient().clrLight.GetColor(), pCategory->GetBackgroundGradient().clrDark.GetColor()},
        // Selected: the selected set's border stays; the background is still the category's.
        {pBoth, TRUE, 1, 0, pCategory->GetBorderColor(), pCategory->GetBackgroundGradient().clrLight.GetColor(),
         pCategory->GetBackgroundGradient().clrDark.GetColor()},
    };
    // A border of 0 for the selected set differs from the category's border. The selected case can
    // then tell the two outputs apart: clrBorder comes from the selected set, while
    // clrBorderNotSel still holds what the event would have unselected.
    m_pPart->m_fcsetSelected.clrBorder.SetCustomValue(0);
    for (const auto& c : arCases)
    {
        // The outputs start with values that no case expects, 1 for the borders and -1 for the
        // source, so an output that the call leaves untouched fails the comparison.
        COLORREF clrBorder = 1, clrBorderNotSel = 1;
        CQKVPaintManagerColorGradient grc;
        int nSource = -1;
        m_pPart->GetEventColors(m_dib.DC(), c.pViewEvent, clrBorder, clrBorderNotSel, grc, c.bSelected, &nSource);
        CString strSubject = c.pViewEvent->GetEvent()->GetSubject();
        EXPECT_EQ(c.nSource, nSource) << (LPCSTR)CStringA(strSubject);
        EXPECT_EQ(c.clrBorder, clrBorder) << (LPCSTR)CStringA(strSubject);
        EXPECT_EQ(c.clrBorderNotSel, clrBorderNotSel) << (LPCSTR)CStringA(strSubject);
        EXPECT_EQ(c.clrLight, grc.clrLight.GetColor()) << (LPCSTR)CStringA(strSubject);
        EXPECT_EQ(c.clrDark, grc.clrDark.GetColor()) << (LPCSTR)CStringA(strSubject);
    }

    // An unknown category keeps the set's colours.
    pPlain->GetEvent()->GetCategories()->Add(999);
    COLORREF clrBorder, clrBorderNotSel;
    CQKVPaintManagerColorGradient grc;
    int nSource = -1;
    m_pPart->GetEventColors(NULL, pPlain, clrBorder, clrBorderNotSel, grc, FALSE, &nSource);
    EXPECT_EQ(0, nSource);
    EXPECT_EQ(RGB(255, 255, 255), grc.clrDark.GetColor());

    // On a display of 256 colours or fewer the gradients flatten: a label to its own colour, a category to
    // its dark one.
    CQKVColorManager::SetLowResolutionOverride(TRUE);
    struct
    {
        CQKVCalendarDayViewEvent* pViewEvent;
        COLORREF clrSolid, clrBorder;
    } arLow[] = {
        {pLabel, clrLabel, DarkenColor(88, clrLabel)},
        {pBoth, pCategory->GetBackgroundGradient().clrDark.GetColor(), pCategory->GetBorderColor()},
    };
    for (const auto& c : arLow)
    {
        CString strSubject = c.pViewEvent->GetEvent()->GetSubject();
        m_pPart->GetEventColors(m_dib.DC(), c.pViewEvent, clrBorder, clrBorderNotSel, grc, FALSE, &nSource);
        EXPECT_EQ(c.clrSolid, grc.clrLight.GetColor()) << (LPCSTR)CStringA(strSubject);
        EXPECT_EQ(c.clrSolid, grc.clrDark.GetColor()) << (LPCSTR)CStringA(strSubject);
        EXPECT_EQ(c.clrBorder, clrBorder) << (LPCSTR)CStringA(strSubject);
    }
    // -1 removes the override, so the real colour depth of the display decides again; FALSE would
    // instead force the answer.
    CQKVColorManager::SetLowResolutionOverride(-1);
}

// The event part's settings go through property exchange and archives with every customised value of both
// sets and the grippers, under the keys stored settings carry.
TEST_F(Theme2007Events, CustomisedSettingsComeBackFromSettingsAndArchives)
{
    LOGFONT lf = TestLogFont(_T("Courier New"), -15, FW_BOLD);
    CEventPart::CEventFontsColorsSet* arSets[] = {&m_pPart->m_fcsetNormal, &m_pPart->m_fcsetSelected};
    for (int n = 0; n < 2; n++)
    {
        // The number n goes into every colour, so the Normal and the Selected set never hold the
        // same value. Settings that came back in the wrong set would be seen, and so would the
        // light and dark ends of the gradient if they were swapped.
        arSets[n]->clrBorder.SetCustomValue(RGB(1, 2, n));
        arSets[n]->grclrBackground.SetCustomValue(RGB(3, 4, n), RGB(5, 6, n));
        CTheme::CThemeFontColorSetValue* arTexts[] = {&arSets[n]->fcsetSubject, &arSets[n]->fcsetLocation,
                                                      &arSets[n]->fcsetBody, &arSets[n]->fcsetStartEnd};
        for (int i = 0; i < 4; i++)
            arTexts[i]->m_clrColor.SetCustomValue(RGB(10 + i, 20, n));
        // Only the location gets a font of its own. After loading, that font must be custom and
        // the subject's must not, so the exchange may not turn a standard value into a custom one.
        arSets[n]->fcsetLocation.m_fntFont.SetCustomValue(&lf);
    }
    m_pPart->m_clrGripperBorder.SetCustomValue(RGB(7, 8, 9));
    m_pPart->m_clrGripperBackground.SetCustomValue(RGB(10, 11, 12));

    SExchangedPart<CEventPart> exchanged = ExchangeSettings(m_pPart, m_ptrTheme);
    int nAt = 0;
    for (LPCTSTR pszKey :
         {_T("<Event>"), _T("<Normal>"), _T("<BorderColor "), _T("<Background"), _T("<Subject>"), _T("<Location>"),
          _T("<Body>"), _T("<StartEnd>"), _T("<Selected>"), _T("<GripperBorderColor "), _T("<GripperBackgroundColor ")})
    {
        // Each key is searched from the position of the one before, so the list checks the order
        // as well as the spelling. A key that is missing gives -1, which is not greater than nAt -
        // 1 even when nAt is 0. The max below then keeps nAt where it was, so one missing key does
        // not spoil the search for the next.
        int nFound = exchanged.strXml.Find(pszKey, nAt);
        EXPECT_GT(nFound, nAt - 1) << CStringA(pszKey).GetString();
        nAt = std::max(nAt, nFound);
    }
    for (CEventPart* pLoaded : {exchanged.ptrFromXml.GetInterface(FALSE), exchanged.ptrFromArchive.GetInterface(FALSE)})
    {
        SCOPED_TRACE(pLoaded == exchanged.ptrFromXml.GetInterface(FALSE) ? "from the settings" : "from the archive");
        CEventPart::CEventFontsColorsSet* arLoaded[] = {&pLoaded->m_fcsetNormal, &pLoaded->m_fcsetSelected};
        for (int n = 0; n < 2; n++)
        {
            EXPECT_EQ(RGB(1, 2, n), arLoaded[n]->clrBorder.GetColor()) << n;
            EXPECT_EQ(RGB(3, 4, n), arLoaded[n]->grclrBackground.clrLight.GetColor()) << n;
            EXPECT_EQ(RGB(5, 6, n), arLoaded[n]->grclrBackground.clrDark.GetColor()) << n;
            CTheme::CThemeFontColorSetValue* arTexts[] = {&arLoaded[n]->fcsetSubject, &arLoaded[n]->fcsetLocation,
                                                          &arLoaded[n]->fcsetBody, &arLoaded[n]->fcsetStartEnd};
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(RGB(10 + i, 20, n), arTexts[i]->m_clrColor.GetColor()) << n << " " << i;
            LOGFONT lfLoaded = {};
            ASSERT_TRUE(arLoaded[n]->fcsetLocation.m_fntFont.IsCustomValue()) << n;
            arLoaded[n]->fcsetLocation.GetFont()->GetLogFont(&lfLoaded);
            EXPECT_STREQ(_T("Courier New"), lfLoaded.lfFaceName) << n;
            EXPECT_FALSE(arLoaded[n]->fcsetSubject.m_fntFont.IsCustomValue()) << n;
        }
        EXPECT_EQ(RGB(7, 8, 9), pLoaded->m_clrGripperBorder.GetColor());
        EXPECT_EQ(RGB(10, 11, 12), pLoaded->m_clrGripperBackground.GetColor());
    }
}

// The arrows are 9 pixels wide, so four widths are 36: the event from 10 to 46 just has room, the
// one from 10 to 45 has not. Each arrow keeps 5 pixels from its edge, which gives 10 + 5 = 15 on
// the left and 46 - 5 - 9 = 32 on the right. Of the 11 pixels left over in height, 6 lie above the
// arrow.
TEST_F(Theme2007Events, ArrowsNeedFourArrowWidthsAndSitMidHeight)
{
    Events({_T("Wide"), _T("Narrow")});
    CQKVCalendarDayViewEvent* pWide = Event(_T("Wide"), CRect(10, 0, 46, 20));
    CQKVCalendarDayViewEvent* pNarrow = Event(_T("Narrow"), CRect(10, 0, 45, 20));
    ASSERT_TRUE(pWide && pNarrow);
    CDib dib(60, 20);
    CRect rcArrow;
    EXPECT_TRUE(m_pPart->DrawEventArrowLeft(pWide, dib.DC(), rcArrow));
    EXPECT_EQ(CRect(15, 6, 24, 15), rcArrow);
    EXPECT_TRUE(m_pPart->DrawEventArrowRight(pWide, dib.DC(), rcArrow));
    EXPECT_EQ(CRect(32, 6, 41, 15), rcArrow);
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(18, 10)) << "the left arrow is drawn";
    EXPECT_EQ(0, dib.Count(CRect(0, 0, 60, 20), RGB(255, 0, 255))) << "the key colour is left out";

    EXPECT_FALSE(m_pPart->DrawEventArrowLeft(pNarrow, dib.DC(), rcArrow));
    // Without room the call still fills in the rectangle: no width, placed on the event's own
    // edge, with the rows an arrow would have had. Text laid out next to it then simply begins or
    // ends at that edge.
    EXPECT_EQ(CRect(10, 6, 10, 15), rcArrow);
    EXPECT_FALSE(m_pPart->DrawEventArrowRight(pNarrow, dib.DC(), rcArrow));
    EXPECT_EQ(CRect(45, 6, 45, 15), rcArrow);
    EXPECT_FALSE(m_pPart->DrawEventArrowLeft(NULL, dib.DC(), rcArrow));
}

TEST_F(Theme2007Events, IconsGlyphsGiveWayToCustomIconsAndToTheEdges)
{
    Events({_T("Icons")});
    CQKVCalendarDayViewEvent* pViewEvent = Event(_T("Icons"), CRect(0, 0, 100, 20));
    ASSERT_TRUE(pViewEvent);
    CQKVCalendarEvent* pEvent = pViewEvent->GetEvent();
    pEvent->SetReminder(TRUE);
    pEvent->SetPrivate(TRUE);
    // A new object starts with one reference, held by this test and given back with
    // InternalRelease near the end. The part below only borrows the pointer.
    CTheme::CTOEventIconsToDraw* pIcons = new CTheme::CTOEventIconsToDraw();
    pIcons->SetStandardValue(TRUE, TRUE, TRUE, TRUE, TRUE);
    struct CPartWithIcons : public CEventPart
    {
        CQKVCalendarTheme::CTOEventIconsToDraw* m_pIcons = NULL;
        CQKVCalendarTheme::CTOEventIconsToDraw* GetEventIconsToDraw() override { return m_pIcons; }
    } part;
    part.m_pIcons = pIcons;
    part.SetTheme(m_ptrTheme, m_ptrTheme);

    CDib dib(100, 20);
    // The event has a reminder and is private, which makes two glyphs of 10 x 10 side by side: 20
    // x 10. With only 15 pixels of width the second is dropped and 10 remain. The last argument
    // TRUE asks for the size without drawing.
    EXPECT_EQ(CSize(20, 10), part.DrawEventIcons(pViewEvent, dib.DC(), CRect(0, 0, 100, 20), TRUE));
    EXPECT_EQ(100, dib.Count(CRect(0, 0, 100, 1), RGB(255, 255, 255))) << "calculating draws nothing";
    EXPECT_EQ(CSize(10, 10), part.DrawEventIcons(pViewEvent, dib.DC(), CRect(85, 0, 100, 20), TRUE))
        << "the second glyph does not fit";
    EXPECT_EQ(CSize(0, 10), part.DrawEventIcons(pViewEvent, dib.DC(), CRect(0, 15, 100, 20), TRUE))
        << "too low: no width, the glyph height still counts";

    // A custom icon id -1 hides the reminder glyph, even with no such icon in the image manager.
    pEvent->GetIconIDs()->Add((UINT)-1);
    EXPECT_EQ(CSize(10, 10), part.DrawEventIcons(pViewEvent, dib.DC(), CRect(0, 0, 100, 20), TRUE));

    // Now the glyph is really drawn, and the counts show where: it sits in the bottom right corner
    // of the rectangle, in the box from 90, 10 to 100, 20. No magenta may be left, as that is the
    // key colour of the glyph picture.
    CSize sz = part.DrawEventIcons(pViewEvent, dib.DC(), CRect(0, 0, 100, 20), FALSE);
    EXPECT_EQ(CSize(10, 10), sz);
    EXPECT_GT(dib.Count(CRect(90, 10, 100, 20), RGB(21, 66, 139)), 10) << "the private glyph";
    EXPECT_EQ(0, dib.Count(CRect(0, 0, 100, 20), RGB(255, 0, 255)));
    // A printer cannot key out a colour: the glyph is composed on the event's background first.
    CDib printed(100, 20, RGB(0, 255, 0));
    // The flag on the DC is enough to take the printing path, so no printer is needed. The green
    // background shows the difference: on paper the whole box of the glyph is painted over, so no
    // green is left inside it.
    printed.DC()->m_bPrinting = TRUE;
    EXPECT_EQ(CSize(10, 10), part.DrawEventIcons(pViewEvent, printed.DC(), CRect(0, 0, 100, 20), FALSE));
    printed.DC()->m_bPrinting = FALSE;
    EXPECT_GT(printed.Count(CRect(90, 10, 100, 20), RGB(21, 66, 139)), 10) << "the private glyph, printed";
    EXPECT_EQ(0, printed.Count(CRect(0, 0, 100, 20), RGB(255, 0, 255))) << "printed";
    EXPECT_EQ(0, printed.Count(CRect(90, 10, 100, 20), RGB(0, 255, 0))) << "the glyph's box is filled";
    pIcons->InternalRelease();
    EXPECT_EQ(CSize(0, 0), part.DrawEventIcons(NULL, dib.DC(), CRect(0, 0, 100, 20), TRUE));
}

TEST_F(Theme2007Events, BackgroundIsTheEventGradientOnScreenAndOneColourWhenPrinting)
{
    Events({_T("Bk")});
    CQKVCalendarDayViewEvent* pViewEvent = Event(_T("Bk"), CRect(0, 0, 40, 40));
    ASSERT_TRUE(pViewEvent);
    m_pPart->m_fcsetNormal.grclrBackground.SetCustomValue(RGB(255, 0, 0), RGB(0, 0, 255));
    CDib dib(40, 40, RGB(0, 255, 0));
    // The gradient is spread over the whole event of 40 rows and only cut to the rectangle given.
    // Row 38 is thus about 38/40 of the way from red to blue, a blue of roughly 240, and row 10
    // above the rectangle keeps the green.
    m_pPart->FillEventBackground(dib.DC(), pViewEvent, CRect(0, 20, 40, 40));
    EXPECT_EQ(RGB(0, 255, 0), dib.Pixel(5, 10)) << "clipped to the rectangle";
    EXPECT_GT(GetBValue(dib.Pixel(5, 38)), 200) << "the lower end of the whole event's gradient";

    dib.DC()->m_bPrinting = TRUE;
    m_pPart->FillEventBackground(dib.DC(), pViewEvent, CRect(0, 0, 10, 10));
    dib.DC()->m_bPrinting = FALSE;
    // On a printing DC the gradient is replaced by one colour halfway between its ends, here red
    // and blue mixed in equal parts.
    EXPECT_EQ(BlendColors(RGB(255, 0, 0), RGB(0, 0, 255), 0.5), dib.Pixel(5, 5));
}

// ------------------------------------------------------------------------------------------------
// Cell background

TEST_F(Theme2007Events, CellBackgroundTakesTheDominantTimedMultiDayEvent)
{
    CTheme::CTOCellDynBackground* pPart = m_ptrTheme->GetCellDynBackgroundPart();
    ASSERT_TRUE(pPart);
    COleDateTime dtDay(2024, 3, 6, 0, 0, 0);
    // Adds an event that starts at 8:00, nStartDay days from the shown day, and ends at 8:00 nDays
    // later. A category index below 0 means no category. The day has to be shown again afterwards,
    // because the part looks at the group's view events and those are made by showing.
    auto add = [&](LPCTSTR pszSubject, int nStartDay, int nDays, int nStatus, int nCategory, BOOL bAllDay = FALSE) {
        CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent();
        ptrEvent->SetStartTime(dtDay + COleDateTimeSpan(nStartDay, 8, 0, 0));
        ptrEvent->SetEndTime(dtDay + COleDateTimeSpan(nStartDay + nDays, 8, 0, 0));
        ptrEvent->SetSubject(pszSubject);
        ptrEvent->SetAllDayEvent(bAllDay);
        ptrEvent->SetBusyStatus(nStatus);
        if (nCategory >= 0)
            ptrEvent->GetCategories()->Add(Category(nCategory)->GetID());
        m_control.GetDataProvider()->AddEvent(ptrEvent);
        m_ptrEvents.push_back(ptrEvent);
        return ptrEvent;
    };
    // From 8:00 on the day before until 8:00 two days after, out of office. It covers every cell
    // of the shown day, so it is the one that is left whenever no stronger event covers the cell.
    add(_T("Away"), -1, 3, 3, -1);
    COLORREF arColors[4];
    ShowDay();
    EXPECT_EQ(3, pPart->GetCellDynBackground(Group(), dtDay + COleDateTimeSpan(0, 12, 0, 0), 5, arColors));
    EXPECT_EQ(RGB(229, 213, 237), arColors[1]);

    // Busy with a category beats out of office, whatever the lengths.
    add(_T("Busy"), 0, 1, 2, 2);
    ShowDay();
    // The result is the busy status of the winning event, and the four colours come from its
    // category: the category's own colour, then the same colour lightened by 185, 115 and 45.
    EXPECT_EQ(2, pPart->GetCellDynBackground(Group(), dtDay + COleDateTimeSpan(0, 12, 0, 0), 5, arColors));
    EXPECT_EQ(Category(2)->GetColor(), arColors[0]);
    EXPECT_EQ(LightenColor(185, Category(2)->GetColor()), arColors[1]);
    EXPECT_EQ(LightenColor(115, Category(2)->GetColor()), arColors[2]);
    EXPECT_EQ(LightenColor(45, Category(2)->GetColor()), arColors[3]);
    // Before the busy event starts, only the trip covers the cell; the whole day asks for any.
    EXPECT_EQ(3, pPart->GetCellDynBackground(Group(), dtDay + COleDateTimeSpan(0, 7, 0, 0), 2, arColors));
    // Cell -1 stands for the whole day, so the time of 7:00 is not compared with the events, and
    // the busy one counts although it starts only at 8:00.
    EXPECT_EQ(2, pPart->GetCellDynBackground(Group(), dtDay + COleDateTimeSpan(0, 7, 0, 0), -1, arColors));

    // All-day events never tint; busy without a category: status, no colours.
    add(_T("AllDay"), 0, 1, 2, 0, TRUE);
    CQKVCalendarEventPtr ptrLonger = add(_T("Longer"), 0, 2, 2, -1);
    ShowDay();
    EXPECT_EQ(2, pPart->GetCellDynBackground(Group(), dtDay + COleDateTimeSpan(0, 12, 0, 0), 5, arColors));
    EXPECT_EQ(0u, arColors[0] | arColors[1] | arColors[2] | arColors[3]);
    EXPECT_EQ(_T("Longer"), pPart->GetDominantEvent(Group(), dtDay + COleDateTimeSpan(0, 12, 0, 0), 5)
                                 ->GetEvent()->GetSubject());
    // Without a group there is no event to ask, and -1 says that nothing tints the cell. That
    // differs from 0, which is the status of a free event.
    EXPECT_EQ(-1, pPart->GetCellDynBackground(NULL, dtDay, 0, arColors));
}

// The two groups are the days 6 and 7 March. The trip covers both, the busy event only the second
// from 8:00 on, so the right answer at noon is a different event in each group. Mixing up the
// groups would be seen at once.
TEST_F(Theme2007Events, CellTintingEventsArePickedPerGroupForOneDrawOnly)
{
    CTheme::CTOCellDynBackground* pPart = m_ptrTheme->GetCellDynBackgroundPart();
    ASSERT_TRUE(pPart);
    COleDateTime dtDay(2024, 3, 6, 0, 0, 0), dtNoon(2024, 3, 6, 12, 0, 0), dtNextNoon(2024, 3, 7, 12, 0, 0);
    // Out of office over both shown days; busy (outranking it) on the second day only.
    CQKVCalendarEventPtr ptrAway = Add(dtDay - COleDateTimeSpan(1, 0, 0, 0), dtDay + COleDateTimeSpan(3, 0, 0, 0),
                                       _T("Away"));
    ptrAway->SetBusyStatus(3);
    m_control.GetDataProvider()->ChangeEvent(ptrAway);
    CQKVCalendarEventPtr ptrBusy = Add(dtDay + COleDateTimeSpan(1, 8, 0, 0), dtDay + COleDateTimeSpan(2, 8, 0, 0),
                                       _T("Busy"));
    ptrBusy->SetBusyStatus(2);
    m_control.GetDataProvider()->ChangeEvent(ptrBusy);
    m_ptrEvents = {ptrAway, ptrBusy};
    Show(dtDay, 2);
    ASSERT_TRUE(Group(0) && Group(1));
    CQKVCalendarViewEvent* pAway = pPart->GetDominantEvent(Group(0), dtNoon, 5);
    ASSERT_TRUE(pAway);
    ASSERT_EQ(_T("Away"), pAway->PeekEvent()->GetSubject());
    COLORREF arColors[4];
    {
        // While this object lives, the part may answer for Group(0) from the events it picked once
        // for the draw. The block ends it before the event is changed below, since a pick that was
        // still kept would go on naming an event that no longer tints.
        CTheme::CTOCellDynBackground::CGroupScope scope(pPart, Group(0));
        EXPECT_EQ(pAway, pPart->GetDominantEvent(Group(0), dtNoon, 5));
        EXPECT_EQ(3, pPart->GetCellDynBackground(Group(0), dtNoon, 5, arColors));
        CQKVCalendarViewEvent* pOther = pPart->GetDominantEvent(Group(1), dtNextNoon, 5);
        ASSERT_TRUE(pOther);
        EXPECT_EQ(_T("Busy"), pOther->PeekEvent()->GetSubject()) << "another group answers from its own events";
    }
    // Once the group has drawn, an event that stops tinting is seen at once.
    pAway->PeekEvent()->SetAllDayEvent(TRUE);
    EXPECT_EQ(NULL, pPart->GetDominantEvent(Group(0), dtNoon, 5));
    EXPECT_EQ(-1, pPart->GetCellDynBackground(Group(0), dtNoon, 5, arColors));
}

// CompareEvents gives 1 when the first event wins, -1 when the second does and 0 when neither
// does. The criteria come in the order of the test's name, each deciding only if those before it
// are equal. Every pair is compared both ways round, because an order used for picking a winner
// must turn its sign when its arguments change places.
TEST(Theme2007, CellEventOrderPriorityLengthStartThenId)
{
    CQKVSmartPtrInternalT<CTheme::CTOCellDynBackground> ptrPart(new CTheme::CTOCellDynBackground());
    CQKVCalendarControl control;
    CQKVCalendarData* pData = control.GetDataProvider();
    auto make = [&](int nStatus, int nStartHour, int nHours, UINT nID) {
        CQKVCalendarEventPtr ptr = pData->CreateNewEvent();
        ptr->SetBusyStatus(nStatus);
        ptr->SetStartTime(COleDateTime(2024, 3, 6, nStartHour, 0, 0));
        ptr->SetEndTime(COleDateTime(2024, 3, 6, nStartHour + nHours, 0, 0));
        ptr->SetEventID(nID);
        return ptr;
    };
    struct
    {
        CQKVCalendarEventPtr a, b;
        int nExpected;
    } arCases[] = {
        {make(2, 8, 1, 1), make(3, 8, 5, 2), 1},    // busy over out of office
        {make(1, 8, 1, 1), make(0, 8, 5, 2), 1},    // tentative over free
        {make(-4, 8, 5, 1), make(0, 8, 1, 2), 1},   // below free counts as free: longer wins
        {make(9, 8, 1, 1), make(3, 8, 1, 2), -1},   // above out of office counts as it: the id decides
        {make(2, 8, 2, 1), make(2, 9, 2, 2), -1},   // equal length: the later start
        {make(2, 8, 2, 7), make(2, 8, 2, 3), 1},    // equal starts: the greater id
        {make(2, 8, 2, 3), make(2, 8, 2, 3), 0},
    };
    for (size_t i = 0; i < sizeof(arCases) / sizeof(arCases[0]); i++)
    {
        EXPECT_EQ(arCases[i].nExpected, ptrPart->CompareEvents(arCases[i].a, arCases[i].b)) << i;
        EXPECT_EQ(-arCases[i].nExpected, ptrPart->CompareEvents(arCases[i].b, arCases[i].a)) << i;
    }
    // Having no event ranks below every status, so any event beats none. Busy has the priority 4,
    // which is not its status number 2: the ranking does not follow the numbers, as busy outranks
    // out of office with its 3.
    EXPECT_EQ(-1, ptrPart->GetBusyStatusPriority(NULL));
    EXPECT_EQ(4, ptrPart->GetBusyStatusPriority(arCases[0].a));
}

// ------------------------------------------------------------------------------------------------
// Texts, highlight, notifications

TEST(Theme2007, EventTextsStackWhenTwoLinesFitElseShareOneLine)
{
    CTestThemePtr ptrTheme(new CTestTheme(FALSE));
    CQKVCalendarTheme::CThemeFontColorSetValue subject, location, body;
    LOGFONT lf = TestLogFont(_T("Tahoma"), -11, FW_NORMAL);
    for (auto* pSet : {&subject, &location, &body})
        pSet->m_fntFont.SetStandardValue(&lf);
    subject.m_clrColor.SetStandardValue(RGB(255, 0, 0));
    location.m_clrColor.SetStandardValue(RGB(0, 0, 255));
    body.m_clrColor.SetStandardValue(RGB(0, 160, 0));

    CDib dib(200, 80);
    CSize szLine = dib.DC()->GetTextExtent(_T("Ag"));
    {
        CQKVFontDC fontDC(dib.DC(), subject.GetFont());
        // The first measurement was made with the DC's default font and is replaced here. The
        // block ends the selection of the subject font before DrawEventTexts is called, which
        // selects the fonts from the sets itself.
        szLine = dib.DC()->GetTextExtent(_T("Ag"));
    }
    // Stacked: subject, location, body on rows of their own.
    CSize sz = ptrTheme->DrawEventTexts(dib.DC(), _T("Meet"), _T("Room"), _T("Notes"), &subject, &location, &body,
                                        CRect(0, 0, 200, 80), _T(";"), DT_LEFT | DT_WORDBREAK);
    int nMargin = szLine.cy / 4;
    // Three lines with a gap of a quarter line between them. With a line of 13 pixels the gap is
    // 3, and the height is 3 * 13 + 2 * 3 = 45. The width reported is that of the rectangle, not
    // of the longest text.
    EXPECT_EQ(CSize(200, 3 * szLine.cy + 2 * nMargin), sz);
    CRect rcRed = CRect(0, 0, 200, szLine.cy), rcBlue(0, szLine.cy + nMargin, 200, 2 * szLine.cy + nMargin);
    EXPECT_GT(dib.Count(rcRed, RGB(255, 0, 0)), 0);
    EXPECT_GT(dib.Count(rcBlue, RGB(0, 0, 255)), 0);
    EXPECT_EQ(0, dib.Count(rcRed, RGB(0, 0, 255)));
    EXPECT_GT(dib.Count(CRect(0, 2 * (szLine.cy + nMargin), 200, 80), RGB(0, 160, 0)), 0);

    // One line: the subject with the separator, then the location beside it.
    CDib line(200, 20);
    sz = ptrTheme->DrawEventTexts(line.DC(), _T("Meet"), _T("Room"), NULL, &subject, &location, &body,
                                  CRect(0, 0, 200, szLine.cy + 2), _T(";"), DT_LEFT);
    CQKVFontDC fontDC(line.DC(), subject.GetFont());
    int cxSubject = line.DC()->GetTextExtent(_T("Meet;")).cx;
    int cxLocation = line.DC()->GetTextExtent(_T("Room")).cx;
    // The gap after the subject is half the average width of its characters plus one pixel, in
    // whole numbers. "Meet;" has five characters, so a width of 28 would give 28 / 5 = 5, half of
    // it 2, and a gap of 3.
    int nGap = cxSubject / 5 / 2 + 1;
    EXPECT_EQ(CSize(cxSubject + cxLocation + nGap + 2, szLine.cy), sz);
    EXPECT_EQ(0, line.Count(CRect(cxSubject + nGap, 0, 200, 20), RGB(255, 0, 0)));
    EXPECT_GT(line.Count(CRect(cxSubject + nGap, 0, 200, 20), RGB(0, 0, 255)), 0);
    EXPECT_EQ(0, line.Count(CRect(0, 0, cxSubject, 20), RGB(0, 0, 255)));

    // Without a location no separator is added.
    sz = ptrTheme->DrawEventTexts(line.DC(), _T("Meet"), _T(""), NULL, &subject, &location, &body,
                                  CRect(0, 0, 200, szLine.cy - 1), _T(";"), DT_LEFT);
    // The gap and the two extra pixels are part of the width even when no location follows. The
    // division is now by 4, because the separator is not appended and "Meet" has four characters.
    EXPECT_EQ(line.DC()->GetTextExtent(_T("Meet")).cx + line.DC()->GetTextExtent(_T("Meet")).cx / 4 / 2 + 1 + 2,
              sz.cx);
}

// Subject and location on a line too long for its place: the whole subject, then the location in what is
// left, ending in the format's ellipsis even where no letter of it fits before the dots (which the place then
// clips to "..").
TEST(Theme2007, ALineTooLongForItsPlaceCutsTheLocationAfterTheWholeSubject)
{
    CQKVCalendarTheme::CThemeFontColorSetValue subject, location;
    LOGFONT lf = TestLogFont(_T("Tahoma"), -11, FW_NORMAL);
    subject.m_fntFont.SetStandardValue(&lf);
    location.m_fntFont.SetStandardValue(&lf);
    const CString strSubject = _T("Recurrence event - lunch;"), strLocation = _T("Canteen");
    CDib dib(10, 10);
    CQKVFontDC fontDC(dib.DC(), subject.GetFont());
    auto Width = [&](LPCTSTR psz) { return (int)dib.DC()->GetTextExtent(psz).cx; };
    // The same gap as in the test of the event texts: half the average character width plus one.
    // It is worked out here so that the line can be made exactly long enough for the room each
    // case wants to leave to the location.
    int cxSubject = Width(strSubject), nGap = cxSubject / strSubject.GetLength() / 2 + 1;
    const struct
    {
        int cxLocation;   // room left for the location
        LPCTSTR pszLocation;
    } arCases[] = {
        {Width(_T("..")), _T("...")},
        {Width(_T("Ca...")), _T("Ca...")},
        {Width(strLocation) + 2, strLocation},
    };
    for (const auto& c : arCases)
    {
        int cxLine = cxSubject + nGap + c.cxLocation;
        CSize szLine(0, 0);
        // The drawing goes to a recording DC, so the strings themselves can be compared instead of
        // pixels. There must be two outputs, the subject first and never shortened, and the
        // location second.
        std::vector<TEXT_OUT> arTexts = RecordTexts(
            [&](CDC* pDC)
            {
                DrawSubjectAndLocation(&szLine, pDC, strSubject, strLocation, &subject, &location,
                                       CRect(0, 0, cxLine, 20), DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER,
                                       DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER);
            });
        SCOPED_TRACE(c.cxLocation);
        ASSERT_EQ(2u, arTexts.size());
        EXPECT_STREQ(strSubject, arTexts[0].str);
        EXPECT_STREQ(c.pszLocation, arTexts[1].str);
        // The size does not depend on the room: it always counts the uncut location, so it is the
        // same in all three cases.
        EXPECT_EQ(cxSubject + Width(strLocation) + nGap + 2, szLine.cx) << "the size is the whole line's";
    }
}

TEST(Theme2007, HighlightLinesOfAnEventShape)
{
    // The light end of the gradient, RGB(100, 100, 100), supplies all the highlight colours:
    // lightened by 120 for the top line, by 80 for the rounded corner and by 76 for the side. The
    // black end makes the side grow darker on its way down.
    CTestThemePtr ptrTheme(new CTestTheme(FALSE));
    CQKVPaintManagerColorGradient grc(RGB(100, 100, 100), RGB(0, 0, 0));
    COLORREF clrTop = LightenColor(120, RGB(100, 100, 100));
    COLORREF clrSide = LightenColor(76, RGB(100, 100, 100));
    COLORREF clrBack = RGB(1, 2, 3);

    CDib dib(40, 40, clrBack);
    ptrTheme->DrawEventHighlight(dib.DC(), 5, 5, 30, grc, 0, 35, TRUE);
    EXPECT_EQ(clrTop, dib.Pixel(5, 5));
    EXPECT_EQ(clrTop, dib.Pixel(25, 5));
    EXPECT_EQ(LightenColor(80, RGB(100, 100, 100)), dib.Pixel(27, 6)) << "the rounded corner";
    EXPECT_EQ(clrSide, dib.Pixel(5, 6)) << "with inset 0 the side starts one pixel lower";
    EXPECT_EQ(clrBack, dib.Pixel(5, 36));
    // The side line fades with the event's gradient, so near the bottom limit of 35 it is darker
    // than where it begins. Row 36, below the limit, is left as it was.
    EXPECT_LT(Brightness(dib.Pixel(5, 34)), Brightness(clrSide));

    CDib flat(40, 40, clrBack);
    // With an inset of 1 the top line runs from 6 to 29 instead of starting at 5. INT_MAX as the
    // bottom means that the event has no lower end here, and then no side is drawn at all.
    ptrTheme->DrawEventHighlight(flat.DC(), 5, 5, 30, grc, 1, INT_MAX, FALSE);
    EXPECT_EQ(clrBack, flat.Pixel(5, 5)) << "the inset moves the top line";
    EXPECT_EQ(clrTop, flat.Pixel(6, 5));
    EXPECT_EQ(clrTop, flat.Pixel(29, 5));
    EXPECT_EQ(0, flat.Count(CRect(0, 6, 40, 40), clrSide)) << "no side without a bottom";
}

TEST(Theme2007, ItemTextNotificationOnlyForAskedKinds)
{
    struct CRecordingControl : public CQKVCalendarControl
    {
        LRESULT SendNotificationAlways(UINT code, WPARAM wParam, LPARAM lParam) override
        {
            // Each notification adds one "!" to the very string the caller passed in, because
            // pstrText points to it. The length of the text thus counts the notifications that got
            // through.
            if (code == QKV_NC_CALENDAR_GET_ITEM_TEXT)
                *((QKV_CALENDAR_GET_ITEM_TEXT_PARAMS*)wParam)->pstrText += _T("!");
            return CQKVCalendarControl::SendNotificationAlways(code, wParam, lParam);
        }
    } control;
    CTestThemePtr ptrTheme(new CTestTheme(FALSE));
    ptrTheme->SetControl(&control);
    ptrTheme->SetDynamicTextFlags(qkvCalendarItemTextSubject);
    CString strText = _T("a");
    ptrTheme->SendItemTextNotification(qkvCalendarItemTextSubject, &strText, ptrTheme);
    EXPECT_EQ(_T("a!"), strText);
    // Neither of these two calls may reach the control: the location is not among the kinds asked
    // for, and the second call names no sender part. A notification sent by either would turn "a!"
    // into "a!!".
    ptrTheme->SendItemTextNotification(qkvCalendarItemTextLocation, &strText, ptrTheme);
    ptrTheme->SendItemTextNotification(qkvCalendarItemTextSubject, &strText, NULL);
    EXPECT_EQ(_T("a!"), strText);
    ptrTheme->SetControl(NULL);
}

TEST(Theme2007, AStyleChangeRefreshesTheThemeOnlyWhileAControlIsSet)
{
    CQKVCalendarControl control;
    CTestThemePtr ptrTheme(new CTestTheme(FALSE));
    CQKVCalendarTheme::CTOHeader* pHeader = ptrTheme->GetHeaderPartX();
    ptrTheme->SetControl(&control);
    // A value set by hand serves as a mark. A refresh puts the standard RGB(238, 147, 17) back, so
    // finding the mark untouched later means that no refresh took place.
    pHeader->m_clrTodayBaseColor.SetStandardValue(RGB(1, 1, 1));
    HMODULE hStyle = QKVGetOffice2007Images()->GetHandle();
    QKVGetOffice2007Images()->SetHandle(hStyle, NULL);   // announces the change
    EXPECT_EQ(RGB(238, 147, 17), pHeader->m_clrTodayBaseColor.GetStandardColor());

    // Setting the control again renews, not doubles, the subscription; none without a control.
    ptrTheme->SetControl(&control);
    // One removal has to end the subscription although the control was set twice. Had the second
    // call added another, one would be left over, the change below would still refresh the theme,
    // and the mark would be gone.
    ptrTheme->SetControl(NULL);
    pHeader->m_clrTodayBaseColor.SetStandardValue(RGB(1, 1, 1));
    QKVGetOffice2007Images()->SetHandle(hStyle, NULL);
    EXPECT_EQ(RGB(1, 1, 1), pHeader->m_clrTodayBaseColor.GetStandardColor());
}

// ------------------------------------------------------------------------------------------------
// Subject editor

TEST(Theme2007, TextDCSetsAndRestoresOnlyWhatItChanged)
{
    CDib dib(4, 4);
    dib.DC()->SetTextColor(RGB(1, 2, 3));
    dib.DC()->SetBkColor(RGB(4, 5, 6));
    {
        // Only a text colour is passed, so the object remembers and restores only that. The
        // background colour changed inside the block stays at RGB(7, 7, 7) afterwards.
        CQKVTextDC textDC(dib.DC(), RGB(9, 9, 9));
        EXPECT_EQ(RGB(9, 9, 9), dib.DC()->GetTextColor());
        dib.DC()->SetBkColor(RGB(7, 7, 7));
    }
    EXPECT_EQ(RGB(1, 2, 3), dib.DC()->GetTextColor());
    EXPECT_EQ(RGB(7, 7, 7), dib.DC()->GetBkColor()) << "the background colour was not its to restore";
    {
        // A missing DC and an object without any colour are both allowed; neither may alter the
        // text colour of the DC, which is checked after the block.
        CQKVTextDC none(NULL, RGB(9, 9, 9), RGB(9, 9, 9));
        CQKVTextDC unchanged(dib.DC());
    }
    EXPECT_EQ(RGB(1, 2, 3), dib.DC()->GetTextColor());
}

TEST_F(DayViewControl, Theme2007EditorBlendsIntoTheEventAndRepaintsWhole)
{
    Create(400, 600);
    CTestThemePtr ptrTheme(new CTestTheme(FALSE));
    CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent();
    ptrEvent->SetStartTime(COleDateTime(2024, 3, 6, 9, 0, 0));
    ptrEvent->SetEndTime(COleDateTime(2024, 3, 6, 11, 0, 0));
    ptrEvent->SetSubject(_T("Edit me"));
    CQKVCalendarEventCategory* pCategory = m_control.GetDataProvider()->GetEventCategories()->GetAt(0);
    ptrEvent->GetCategories()->Add(pCategory->GetID());
    m_control.GetDataProvider()->AddEvent(ptrEvent);
    CQKVCalendarEventPtr ptrAllDay = m_control.GetDataProvider()->CreateNewEvent();
    ptrAllDay->SetStartTime(COleDateTime(2024, 3, 6, 0, 0, 0));
    ptrAllDay->SetEndTime(COleDateTime(2024, 3, 7, 0, 0, 0));
    ptrAllDay->SetAllDayEvent(TRUE);
    ptrAllDay->SetSubject(_T("All day"));
    m_control.GetDataProvider()->AddEvent(ptrAllDay);
    Refresh();
    CQKVCalendarDayViewEvent* pViewEvent = FindEvent(0, 0, _T("Edit me"));
    ASSERT_TRUE(pViewEvent);
    // The event is selected on purpose: the editor has to take the colours of the unselected
    // event, and with an unselected one the check of the gradient below would prove nothing.
    pViewEvent->SetSelected(TRUE);

    CWnd* pWnd = ptrTheme->CreateSubjectEditor(pViewEvent);
    ASSERT_TRUE(pWnd);
    auto* pEditor = dynamic_cast<CQKVCalendarViewEventSubjectEditor2007*>(pWnd);
    ASSERT_TRUE(pEditor);
    // The mask includes ES_AUTOHSCROLL though it is not expected, so the test also fails if that
    // bit is set. For a timed event the text wraps and the editor scrolls down; for a multi-day
    // event below it is the other way round.
    EXPECT_EQ((DWORD)(ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL),
              pEditor->GetStyle() & (ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL));
    CString strText;
    pEditor->GetWindowText(strText);
    EXPECT_EQ(_T("Edit me"), strText);
    // In the event part's subject font, the caret at the start with nothing selected.
    CFont* pSubjectFont = ptrTheme->GetEventPartForViewEvent(pViewEvent)->m_fcsetNormal.fcsetSubject.GetFont();
    EXPECT_EQ((HFONT)pSubjectFont->GetSafeHandle(), (HFONT)pEditor->SendMessage(WM_GETFONT));
    // Both ends start at 1, so a message that wrote nothing would not pass for a caret at position
    // 0.
    DWORD dwSelStart = 1, dwSelEnd = 1;
    pEditor->SendMessage(EM_GETSEL, (WPARAM)&dwSelStart, (LPARAM)&dwSelEnd);
    EXPECT_EQ(0u, dwSelStart);
    EXPECT_EQ(0u, dwSelEnd);
    // A multi-day event's editor scrolls sideways instead.
    CQKVCalendarDayViewEvent* pAllDay = FindEvent(0, 0, _T("All day"));
    ASSERT_TRUE(pAllDay && pAllDay->IsMultidayEvent());
    CWnd* pWide = ptrTheme->CreateSubjectEditor(pAllDay);
    ASSERT_TRUE(pWide);
    EXPECT_EQ((DWORD)(ES_MULTILINE | ES_AUTOHSCROLL | ES_NOHIDESEL),
              pWide->GetStyle() & (ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL));
    // Destroying the window does not delete the C++ object; whoever created the editor has to do
    // both, in this order. The same holds for the first editor at the end of the test.
    pWide->DestroyWindow();
    delete pWide;
    // Colours of the unselected event: the category's, although the event is selected.
    const CQKVPaintManagerColorGradient& grcCategory = pCategory->GetBackgroundGradient();
    EXPECT_EQ(grcCategory.clrLight.GetColor(), pEditor->GetBackground().clrLight.GetColor());
    EXPECT_EQ(grcCategory.clrDark.GetColor(), pEditor->GetBackground().clrDark.GetColor());

    // Erasing paints the part of the event's gradient under the editor.
    CRect rcClient;
    pEditor->GetClientRect(&rcClient);
    CDib dib(rcClient.Width(), rcClient.Height(), RGB(0, 255, 0));
    pEditor->SendMessage(WM_ERASEBKGND, (WPARAM)dib.DC()->GetSafeHdc(), 0);
    EXPECT_EQ(0, dib.Count(CRect(0, 0, rcClient.Width(), rcClient.Height()), RGB(0, 255, 0)));
    CRect rcEvent = pViewEvent->GetEventRect();
    // The event's rectangle is in the control's coordinates and goes through screen coordinates
    // into those of the editor. The event reaches beyond the editor, so left and top come out
    // negative or zero.
    m_control.ClientToScreen(&rcEvent);
    pEditor->ScreenToClient(&rcEvent);
    CDib full(rcEvent.Width(), rcEvent.Height());
    QKVGetDrawHelpers()->GradientFillColorGradient(full.DC(), CRect(0, 0, rcEvent.Width(), rcEvent.Height()),
                                                   pEditor->GetBackground(), FALSE);
    // Lined up with the event: each editor row has the colour of the event's row at that height.
    for (int y : {0, (int)rcClient.bottom - 1})
    {
        // Moves a point of the editor into the picture of the whole event. If the event's top is
        // at -3 in the editor's coordinates, editor row 0 is row 3 of the event. The tolerance of
        // 2 allows for rounding where the gradient is drawn in another position.
        COLORREF clrExpected = full.Pixel(2 - rcEvent.left, y - rcEvent.top), clrActual = dib.Pixel(2, y);
        EXPECT_NEAR(GetRValue(clrExpected), GetRValue(clrActual), 2) << y;
        EXPECT_NEAR(GetGValue(clrExpected), GetGValue(clrActual), 2) << y;
        EXPECT_NEAR(GetBValue(clrExpected), GetBValue(clrActual), 2) << y;
    }
    EXPECT_NE(dib.Pixel(2, 0), dib.Pixel(2, rcClient.bottom - 1)) << "a gradient, not one colour";

    // Transparent text over the hollow brush; a change repaints everything.
    CDib colours(4, 4);
    // An edit control asks its parent for its colours, so the message goes to the calendar control
    // with the editor as the sender. The hollow brush and the transparent mode keep Windows from
    // filling behind the text, which would cover the gradient.
    HBRUSH hBrush = (HBRUSH)m_control.SendMessage(WM_CTLCOLOREDIT, (WPARAM)colours.DC()->GetSafeHdc(),
                                                  (LPARAM)pEditor->GetSafeHwnd());
    EXPECT_EQ((HBRUSH)::GetStockObject(NULL_BRUSH), hBrush);
    EXPECT_EQ(TRANSPARENT, colours.DC()->GetBkMode());
    // Clears the update region first, so that what is found after the character comes from the
    // typing alone. Because text is drawn transparently, new letters do not wipe out old ones; the
    // whole client area must be repainted with its gradient.
    pEditor->ValidateRect(NULL);
    pEditor->SendMessage(WM_CHAR, 'x', 0);
    CRect rcUpdate;
    EXPECT_TRUE(pEditor->GetUpdateRect(&rcUpdate, FALSE));
    EXPECT_EQ(rcClient, rcUpdate);
    pEditor->DestroyWindow();
    delete pEditor;
}

// ------------------------------------------------------------------------------------------------
// Placing the timed events of a group

#include "calendar/themes/QKVCalendarThemeDayViewPlaceBuilder.h"

namespace
{
// nPlace is the column counted from 0, and nCount the number of columns the event's width is
// shared among. Place 1 of 2 is thus the right half of the day.
struct SPlaced
{
    LPCTSTR pcszSubject;
    int nStartHour, nStartMinute, nMinutes;
    int nPlace, nCount;
};

class Theme2007Places : public DayViewModel
{
protected:
    // Adds the events, shows the day with a 30-minute scale and places its timed events.
    void Check(const std::vector<SPlaced>& arEvents)
    {
        COleDateTime dtDay(2024, 3, 6, 0, 0, 0);
        for (const SPlaced& e : arEvents)
        {
            COleDateTime dtStart = dtDay + COleDateTimeSpan(0, e.nStartHour, e.nStartMinute, 0);
            Add(dtStart, dtStart + COleDateTimeSpan(0, 0, e.nMinutes, 0), e.pcszSubject);
        }
        m_ptrView->SetScaleInterval(COleDateTimeSpan(0, 0, 30, 0));
        Show(dtDay, 1);
        CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder builder;
        builder.BuildPlaces(Group());
        for (const SPlaced& e : arEvents)
        {
            CQKVCalendarDayViewEvent* pViewEvent = Find(e.pcszSubject);
            ASSERT_TRUE(pViewEvent) << (LPCSTR)CStringA(e.pcszSubject);
            int nNumber = pViewEvent->GetEventPlaceNumber();
            EXPECT_EQ(e.nPlace, QKVEventPlace(nNumber)) << (LPCSTR)CStringA(e.pcszSubject);
            EXPECT_EQ(e.nCount, QKVEventPlacesCount(nNumber)) << (LPCSTR)CStringA(e.pcszSubject);
        }
    }
};
}   // namespace

// Column 1 is used three times over: B ends at 10:00 as C begins, and C ends at 10:30 as D begins.
// So two columns are enough for four events, and each gets half the width. If touching counted as
// overlapping, B, C and D would need more columns.
TEST_F(Theme2007Places, TouchingEventsShareAColumnOverlappingOnesDoNot)
{
    // A overlaps B, C and D; B, C and D only touch each other.
    Check({{_T("A"), 9, 0, 120, 0, 2},
           {_T("B"), 9, 30, 30, 1, 2},
           {_T("C"), 10, 0, 30, 1, 2},
           {_T("D"), 10, 30, 90, 1, 2}});
}

TEST_F(Theme2007Places, ThreeMutualOverlapsAndShortOrLateEvents)
{
    // The first three share the time from 8:30 to 9:00, so none can use another's column. The
    // event of zero length is taken to last from 14:00 to 14:30, one cell of 30 minutes, and so
    // meets the one at 14:15. "Alone" is given last but overlaps nobody, so it keeps the full
    // width.
    Check({{_T("One"), 8, 0, 60, 0, 3},
           {_T("Two"), 8, 15, 60, 1, 3},
           {_T("Three"), 8, 30, 60, 2, 3},
           // Zero length counts as one cell: overlaps the next event that starts 15 minutes later.
           {_T("Zero"), 14, 0, 0, 0, 2},
           {_T("After"), 14, 15, 10, 1, 2},
           // Two late events both start at 23:30:01 as far as placing goes.
           {_T("Late1"), 23, 40, 5, 0, 2},
           {_T("Late2"), 23, 50, 5, 1, 2},
           {_T("Alone"), 18, 0, 30, 0, 1}});
}

TEST_F(Theme2007Places, MultiDayEventsKeepTheirPlaceNumbers)
{
    COleDateTime dtDay(2024, 3, 6, 0, 0, 0);
    Add(dtDay - COleDateTimeSpan(1, 0, 0, 0), dtDay + COleDateTimeSpan(1, 0, 0, 0), _T("Trip"));
    Add(dtDay + COleDateTimeSpan(0, 9, 0, 0), dtDay + COleDateTimeSpan(0, 10, 0, 0), _T("Talk"));
    Show(dtDay, 1);
    CQKVCalendarDayViewEvent* pTrip = Find(_T("Trip"));
    ASSERT_TRUE(pTrip && pTrip->IsMultidayEvent());
    int nTripPlace = pTrip->GetEventPlaceNumber();
    CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder builder;
    builder.BuildPlaces(Group());
    EXPECT_EQ(nTripPlace, pTrip->GetEventPlaceNumber());
    // The talk lies within the trip's time but still gets place 0 of 1. Multi-day events are shown
    // in the all-day area, so the builder neither gives them a column nor counts them as a partner
    // of timed events.
    EXPECT_EQ(QKVMakeEventPlaceNumber(0, 1), Find(_T("Talk"))->GetEventPlaceNumber());
    builder.BuildPlaces(NULL);
}

namespace
{
// Overlaps with the event of one subject are not recorded: that event then overlaps nothing.
class CBlindBuilder : public CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder
{
public:
    CString m_strUnseen;
    void AddOverlap(CQKVCalendarDayViewEvent* pViewEvent, CQKVCalendarDayViewEvent* pOther) override
    {
        // Both directions are left out, from the event to others and from others to it, and also
        // the entry of the event in its own set. Its set therefore stays empty, and no other event
        // avoids its column.
        if (pViewEvent->PeekEvent()->GetSubject() != m_strUnseen && pOther->PeekEvent()->GetSubject() != m_strUnseen)
            CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::AddOverlap(pViewEvent, pOther);
    }
};
}   // namespace

// The builder's steps as a caller or a subclass drives them: AddEvent records an event's overlaps in its
// own set, AddOverlap adds one member to one set, a set is there (empty) for any event, and AssignPlaces
// places only the events still unplaced.
TEST_F(Theme2007Places, TheStepsRecordEachOverlapInTheEventsOwnSet)
{
    COleDateTime dtDay(2024, 3, 6, 0, 0, 0);
    const LPCTSTR arNames[] = {_T("A"), _T("B"), _T("C"), _T("D")};
    // Start and end in minutes from midnight: A is 540 to 660, B 570 to 600, C 600 to 630 and D
    // 630 to 720. These are the times of the test of touching events above, so the sets can be
    // compared with a known result.
    const int arTimes[][2] = {{9 * 60, 11 * 60}, {9 * 60 + 30, 10 * 60}, {10 * 60, 10 * 60 + 30}, {10 * 60 + 30, 12 * 60}};
    for (int i = 0; i < 4; i++)
        Add(dtDay + COleDateTimeSpan(0, 0, arTimes[i][0], 0), dtDay + COleDateTimeSpan(0, 0, arTimes[i][1], 0), arNames[i]);
    m_ptrView->SetScaleInterval(COleDateTimeSpan(0, 0, 30, 0));
    Show(dtDay, 1);
    CQKVCalendarDayViewEvent* arEvents[4];
    for (int i = 0; i < 4; i++)
        ASSERT_TRUE((arEvents[i] = Find(arNames[i])) != NULL);
    typedef CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder::CViewEventsMap CSet;
    // Spells the members of a set as letters in the order A to D, so a set can be compared with a
    // short string. A missing set gives the empty string just as an empty one does, which is why
    // the test checks the pointer separately where it matters.
    auto Members = [&](CSet* pSet) {
        CString strMembers;
        for (int i = 0; i < 4; i++)
        {
            int nValue = -1;
            if (pSet && pSet->Lookup(arEvents[i], nValue))
                strMembers += arNames[i];
        }
        return std::string(CStringA(strMembers));
    };

    CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder builder;
    builder.BuildPlaces(Group());   // the day's interval and last start
    CSet* pUnknown = builder.GetOverlapMap(arEvents[1]);
    ASSERT_TRUE(pUnknown != NULL) << "a set for an event never added";
    // BuildPlaces has just placed this very event, so an empty set also shows that it leaves no
    // overlaps behind for the next user of the builder.
    EXPECT_EQ(0, (int)pUnknown->GetCount());
    builder.AddOverlap(arEvents[1], arEvents[2]);
    EXPECT_EQ("C", Members(builder.GetOverlapMap(arEvents[1])));
    EXPECT_EQ("", Members(builder.GetOverlapMap(arEvents[2]))) << "one direction only";

    // The worked example: B, C and D only touch each other; A is in every set.
    builder.Clear();
    // Place 0xFFFF marks an event as not yet placed. The call of BuildPlaces above has given every
    // event a place, and without this mark AssignPlaces would leave them all where they are.
    for (CQKVCalendarDayViewEvent* pViewEvent : arEvents)
        pViewEvent->ChangeEventPlace(QKVMakeEventPlaceNumber(0xFFFF, 1), 0, 0);
    builder.AddEvent(arEvents[0], Group());
    // AddEvent compares the event with the whole group, including events not added yet and the
    // event itself. So the set of A is complete at once, while that of D stays empty until D has
    // its own turn.
    EXPECT_EQ("ABCD", Members(builder.GetOverlapMap(arEvents[0])));
    EXPECT_EQ("", Members(builder.GetOverlapMap(arEvents[3]))) << "D is not added yet";
    for (int i = 1; i < 4; i++)
        builder.AddEvent(arEvents[i], Group());
    EXPECT_EQ("AB", Members(builder.GetOverlapMap(arEvents[1])));
    EXPECT_EQ("AC", Members(builder.GetOverlapMap(arEvents[2])));
    EXPECT_EQ("AD", Members(builder.GetOverlapMap(arEvents[3])));

    // A caller's own place for A stays; the others take the lowest place their own partners leave.
    arEvents[0]->ChangeEventPlace(QKVMakeEventPlaceNumber(1, 1), 0, 0);
    builder.AssignPlaces(Group());
    const int arPlaces[] = {1, 0, 0, 0};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(arPlaces[i], QKVEventPlace(arEvents[i]->GetEventPlaceNumber())) << arNames[i];
        EXPECT_EQ(2, QKVEventPlacesCount(arEvents[i]->GetEventPlaceNumber())) << arNames[i];
    }

    // BuildPlaces goes through the steps: a subclass that records no overlap of B puts B in the first
    // column, beside nobody.
    CBlindBuilder blind;
    blind.m_strUnseen = _T("B");
    blind.BuildPlaces(Group());
    // B has an empty set, so it takes place 0 of 1 although A is there as well. C and D still see
    // A and take place 1, and that gives A, C and D a count of 2.
    const int arBlindPlaces[][2] = {{0, 2}, {0, 1}, {1, 2}, {1, 2}};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_EQ(arBlindPlaces[i][0], QKVEventPlace(arEvents[i]->GetEventPlaceNumber())) << arNames[i];
        EXPECT_EQ(arBlindPlaces[i][1], QKVEventPlacesCount(arEvents[i]->GetEventPlaceNumber())) << arNames[i];
    }
}

namespace
{
// Places the group's timed events the plain way, pair by pair in group order: the lowest place no
// overlapping event before it holds; then one more than the highest place among the events each one
// overlaps; then three passes that give each event the largest count among those, seeing the counts
// already raised in the same pass.
std::vector<int> PlaceNumbersPairByPair(CQKVCalendarDayViewGroup* pGroup, COleDateTime dtDay)
{
    const COleDateTimeSpan spCell(0, 0, 30, 0);
    // The latest start that counts is one cell before the end of the day plus one second, 23:30:01
    // for 30-minute cells. All events starting later are treated as starting then, so they share
    // the last cell and have to stand side by side.
    const COleDateTime dtLastStart = dtDay + COleDateTimeSpan(1, 0, 0, 1) - spCell;
    // Dates are doubles counted in days, and a day has 86400 seconds, so 1/172800 is half a
    // second. Sums of such values rarely meet exactly; two times less than this apart count as the
    // same, and events that meet there only touch.
    const double dHalfSecond = 1.0 / 172800;
    std::vector<int> arIndexes;
    std::vector<COleDateTime> arStart, arEnd;
    for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
    {
        CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
        if (pViewEvent->IsMultidayEvent())
            continue;
        COleDateTime dtStart = std::max(pViewEvent->PeekEvent()->GetStartTime(), dtDay);
        COleDateTime dtEnd = pViewEvent->PeekEvent()->GetEndTime();
        // The end is raised to one cell before the start is pulled back to the latest one. An
        // event of 5 minutes at 23:50 thus lasts until 0:20; the other order would measure from
        // 23:30:01 and end it at 0:00:01.
        if (dtEnd - dtStart < spCell)
            dtEnd = dtStart + spCell;
        arIndexes.push_back(i);
        arStart.push_back(std::min(dtStart, dtLastStart));
        arEnd.push_back(dtEnd);
    }
    size_t n = arIndexes.size();
    // Two events overlap if each begins before the other ends, and neither end meets the other's
    // start. An event also overlaps itself, since its length is at least one cell, and the counts
    // below rely on that: they are then never smaller than the event's own place plus one.
    auto overlap = [&](size_t a, size_t b) {
        return std::fabs((double)(arEnd[b] - arStart[a])) > dHalfSecond &&
               std::fabs((double)(arStart[b] - arEnd[a])) > dHalfSecond && arEnd[b] >= arStart[a] &&
               arStart[b] <= arEnd[a];
    };
    std::vector<int> arPlace(n, -1), arCount(n, 1);
    for (size_t a = 0; a < n; a++)
    {
        // At most a places are taken by earlier events, so among n + 1 entries there is always a
        // free one and the search cannot run off the end. Only events before a are looked at, and
        // those already have a place, so arPlace[b] is never -1 here.
        std::vector<bool> arTaken(n + 1, false);
        for (size_t b = 0; b < a; b++)
            if (overlap(a, b))
                arTaken[arPlace[b]] = true;
        arPlace[a] = (int)(std::find(arTaken.begin(), arTaken.end(), false) - arTaken.begin());
    }
    for (size_t a = 0; a < n; a++)
        for (size_t b = 0; b < n; b++)
            if (overlap(a, b))
                arCount[a] = std::max(arCount[a], arPlace[b] + 1);
    // The counts spread from neighbour to neighbour, so events that overlap only through others
    // come to the same width. The array is changed in place, so one pass can carry a count along a
    // chain in group order, but only one step against it. The number of passes and the order are
    // part of the result and must match the builder's.
    for (int nPass = 0; nPass < 3; nPass++)
        for (size_t a = 0; a < n; a++)
            for (size_t b = 0; b < n; b++)
                if (overlap(a, b))
                    arCount[a] = std::max(arCount[a], arCount[b]);
    std::vector<int> arNumbers(pGroup->GetViewEventsCount(), -1);
    for (size_t a = 0; a < n; a++)
        arNumbers[arIndexes[a]] = QKVMakeEventPlaceNumber(arPlace[a], arCount[a]);
    return arNumbers;
}
}   // namespace

TEST_F(Theme2007Places, AKeptAnswerServesOnlyTheSameSpans)
{
    // One builder places the same day again and again, as the theme's group part keeps one: each time
    // it must place as though it had never placed before.
    COleDateTime dtDay(2024, 3, 6, 0, 0, 0);
    m_ptrView->SetScaleInterval(COleDateTimeSpan(0, 0, 30, 0));
    CQKVCalendarEventPtr ptrA = Add(dtDay + COleDateTimeSpan(0, 9, 0, 0), dtDay + COleDateTimeSpan(0, 10, 0, 0), _T("A"));
    Add(dtDay + COleDateTimeSpan(0, 10, 0, 0), dtDay + COleDateTimeSpan(0, 11, 0, 0), _T("B"));
    Add(dtDay + COleDateTimeSpan(0, 10, 30, 0), dtDay + COleDateTimeSpan(0, 11, 0, 0), _T("C"));
    CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder builder;
    // Shows the day again each time, which makes new view events that have no places yet, then
    // compares the kept builder with the pair-by-pair model. An answer kept by the builder may be
    // used again only if the times of all events are the same as before.
    auto place = [&](const char* pszWhen) {
        Show(dtDay, 1);
        std::vector<int> arExpected = PlaceNumbersPairByPair(Group(), dtDay);
        builder.BuildPlaces(Group());
        for (int i = 0; i < Group()->GetViewEventsCount(); i++)
            EXPECT_EQ(arExpected[i], Group()->GetViewEvent(i)->GetEventPlaceNumber()) << pszWhen << " event " << i;
        return arExpected;
    };
    // A from 9:00 to 10:00 only touches B and has the day's full width, while B and C overlap and
    // share theirs. The second call has the same times and must give the same numbers on the new
    // view events.
    std::vector<int> arFirst = place("first");
    EXPECT_EQ(arFirst, place("unchanged"));
    // A longer A overlaps B and C as well: the same events in the same order, all placed anew.
    ptrA->SetEndTime(dtDay + COleDateTimeSpan(0, 10, 45, 0));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrA));
    EXPECT_NE(arFirst, place("A longer"));
    Add(dtDay + COleDateTimeSpan(0, 9, 15, 0), dtDay + COleDateTimeSpan(0, 9, 45, 0), _T("D"));
    place("one more");
}

TEST_F(Theme2007Places, CrowdedDaysPlaceAsPairByPair)
{
    // Events on a grid of minutes so that many start together or touch; some start the day before,
    // some are zero long, some start in the day's last cell.
    struct SCrowd
    {
        int nEvents, nFirstMinute, nSpreadMinutes, nMaxMinutes, nStep;
    };
    const SCrowd arCrowds[] = {
        {60, 480, 600, 240, 15},     // a busy working day
        {150, 540, 180, 90, 30},     // a crush of meetings in three hours
        {90, -120, 1560, 600, 5},    // the whole day, from the evening before to the last cell
        {50, 600, 60, 10, 5},        // short and zero-long events, shorter than a cell
        {40, 1380, 60, 30, 5},       // late events that all start in the last cell
    };
    unsigned uSeed = 7;
    // A small generator with a fixed seed gives the same crowds on every run, so a failure can be
    // repeated. The lowest 8 bits are shifted out because in a generator of this kind they repeat
    // after a short cycle.
    auto next = [&uSeed](int nRange) {
        uSeed = uSeed * 1103515245u + 12345u;
        return (int)((uSeed >> 8) % (unsigned)nRange);
    };
    m_ptrView->SetScaleInterval(COleDateTimeSpan(0, 0, 30, 0));
    bool bOutOfStartOrder = false;
    for (size_t c = 0; c < sizeof(arCrowds) / sizeof(arCrowds[0]); c++)
    {
        const SCrowd& crowd = arCrowds[c];
        // The crowds lie three days apart. One may start the evening before its day and run into
        // the next morning, for instance from 23:55 for ten hours, and the distance keeps it out
        // of the next crowd's day.
        COleDateTime dtDay = COleDateTime(2024, 3, 4, 0, 0, 0) + COleDateTimeSpan(3 * (int)c, 0, 0, 0);
        for (int i = 0; i < crowd.nEvents; i++)
        {
            // For the first crowd this is 480 + 15 * (0 to 39), that is 8:00 to 17:45 in quarter
            // hours. The lengths below run from 0 to 240 minutes, the upper end included, and a
            // length of zero is wanted as a case of its own.
            int nStartMinute = crowd.nFirstMinute + crowd.nStep * next(crowd.nSpreadMinutes / crowd.nStep);
            COleDateTime dtStart = dtDay + COleDateTimeSpan(0, 0, nStartMinute, 0);
            int nMinutes = crowd.nStep * next(crowd.nMaxMinutes / crowd.nStep + 1);
            Add(dtStart, dtStart + COleDateTimeSpan(0, 0, nMinutes, 0), _T("Crowd"));
        }
        Show(dtDay, 1);
        CQKVCalendarDayViewGroup* pGroup = Group();
        ASSERT_TRUE(pGroup);
        std::vector<int> arExpected = PlaceNumbersPairByPair(pGroup, dtDay);
        CQKVCalendarTheme_DayViewSingleDayEventPlaceBuilder builder;
        builder.BuildPlaces(pGroup);
        int nWidest = 0;
        for (int i = 0; i < pGroup->GetViewEventsCount(); i++)
        {
            CQKVCalendarDayViewEvent* pViewEvent = pGroup->GetViewEvent(i);
            if (arExpected[i] < 0)
                continue;
            // All events have the same subject, so they are matched by their index in the group,
            // which is also how the model returns its numbers.
            EXPECT_EQ(arExpected[i], pViewEvent->GetEventPlaceNumber()) << "crowd " << c << " event " << i;
            nWidest = std::max(nWidest, QKVEventPlacesCount(arExpected[i]));
            COleDateTime dtStart = pViewEvent->PeekEvent()->GetStartTime();
            if (i > 0 && dtStart < pGroup->GetViewEvent(i - 1)->PeekEvent()->GetStartTime())
                bOutOfStartOrder = true;
        }
        // Guards the test itself: if a change of the numbers above spread the events out, the
        // comparison would go on passing without testing crowded columns.
        EXPECT_GE(nWidest, 4) << "crowd " << c << " is not crowded";
    }
    // The placing follows the group's order, which need not be the start order.
    EXPECT_TRUE(bOutOfStartOrder);
}

// ------------------------------------------------------------------------------------------------
// Day-view layout

#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/model/QKVCalendarResources.h"
#include "calendar/themes/QKVCalendarThemeDayView.h"

namespace
{
// Parts that answer fixed sizes and record what the layout and the drawing do with them.
struct CFixedScalePart : public CQKVCalendarTheme::CTODayViewTimeScale
{
    void AdjustLayout(CCmdTarget* pObject, CDC*, const CRect& rc) override { m_arLaidOut.push_back({pObject, rc}); }
    int CalcMinRowHeight(CDC*, CCmdTarget*) override { return m_nMinRow; }
    // The main scale is 50 pixels wide and any other 30, so the places of the two scales and of
    // the first day can be told apart. The fixture sets m_pMain once the view exists.
    int CalcWidth(CDC*, CCmdTarget* pObject, int) override { return pObject == m_pMain ? 50 : 30; }
    void Draw(CCmdTarget* pObject, CDC*) override { m_arDrawn.push_back(pObject); }
    int m_nMinRow = 0;
    CCmdTarget* m_pMain = NULL;
    std::vector<std::pair<CCmdTarget*, CRect>> m_arLaidOut;
    std::vector<CCmdTarget*> m_arDrawn;
};
struct CFixedCellPart : public CQKVCalendarTheme::CTODayViewDayGroupCell
{
    int CalcMinCellHeight(CDC* /*pDC*/) override { return m_nHeight; }
    int m_nHeight = 19;
};
struct CFixedGroupPart : public CQKVCalendarTheme::CTODayViewDayGroup
{
    CQKVCalendarTheme::CTODayViewDayGroupCell* GetCellPart() override { return &m_cell; }
    CQKVCalendarTheme::CTOEvent* GetMultiDayEventPart() override { return &m_event; }
    CFixedCellPart m_cell;
    CQKVCalendarTheme::CTOEvent m_event;   // 19 pixels
};
struct CFixedDayPart : public CQKVCalendarTheme::CTODayViewDay
{
    CQKVCalendarTheme::CTOHeader* GetHeaderPart() override { return &m_header; }   // 19 pixels
    CQKVCalendarTheme::CTODayViewDayGroup* GetGroupPart() override { return &m_group; }
    void Draw(CCmdTarget* pObject, CDC*) override { m_arDrawn.push_back(pObject); }
    CQKVCalendarTheme::CTOHeader m_header;
    CFixedGroupPart m_group;
    std::vector<CCmdTarget*> m_arDrawn;
};
struct CFixedDayViewPart : public CQKVCalendarTheme::CTODayView
{
    CQKVCalendarTheme::CTODayViewTimeScale* GetTimeScalePart() override { return &m_scale; }
    CQKVCalendarTheme::CTODayViewDay* GetDayPart() override { return &m_day; }
    CFixedScalePart m_scale;
    CFixedDayPart m_day;
};
struct CDayViewTheme : public CQKVCalendarTheme
{
    CDayViewTheme()
    {
        m_part.SetTheme(this, this);
        // The part is a member of the theme, not an object on the heap of its own. The extra
        // reference keeps its count from falling to zero when others release theirs, which would
        // delete a member.
        m_part.InternalAddRef();
    }
    CQKVCalendarThemePart* GetDayViewPart() override { return &m_part; }
    CFixedDayViewPart m_part;
};

class Theme2007DayLayout : public ::testing::Test
{
protected:
    Theme2007DayLayout() : m_clock(2024, 3, 6, 10, 0), m_locale(0x409), m_pTheme(new CDayViewTheme())
    {
        // The control takes over the new theme, and m_pTheme is only a plain pointer to it; the
        // destructor takes the theme away from the control again. The theme has to be set before
        // the view's layout is used, as the parts with the fixed sizes come from it.
        m_control.SetTheme(m_pTheme);
        m_pView = DYNAMIC_DOWNCAST(CQKVCalendarDayView, m_control.GetDayView());
        m_pView->SetScaleInterval(COleDateTimeSpan(0, 0, 30, 0));
        Part().m_scale.m_pMain = m_pView->GetTimeScale(1);
    }
    ~Theme2007DayLayout() { m_control.SetTheme(NULL); }
    CFixedDayViewPart& Part() { return m_pTheme->m_part; }
    void Show(int nDays, int cx, int cy)
    {
        // Shows nDays days from Monday 4 March; the last one is 3 + nDays, so a single day begins
        // and ends on the 4th. The layout then runs with the given size instead of that of a
        // window.
        m_pView->ShowDays(COleDateTime(2024, 3, 4, 0, 0, 0), COleDateTime(2024, 3, 3 + nDays, 0, 0, 0));
        m_pView->AdjustLayout2(m_dib.DC(), CRect(0, 0, cx, cy), TRUE);
    }
    std::vector<int> DayWidths()
    {
        std::vector<int> arWidths;
        for (int i = 0; i < m_pView->GetViewDayCount(); i++)
            arWidths.push_back(m_pView->GetViewDay(i)->GetDayRect().Width());
        return arWidths;
    }
    void UseResources(int nCount)
    {
        CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
        for (int i = 0; i < nCount; i++)
        {
            CQKVCalendarResource* pResource = new CQKVCalendarResource(&m_control);
            pResource->SetDataProvider(m_control.GetDataProvider(), FALSE);
            ptrResources->Add(pResource, FALSE);
        }
        m_pView->SetResources(ptrResources);
    }

    CClockScope m_clock;
    CLocaleScope m_locale;
    CQKVCalendarControl m_control;
    CDayViewTheme* m_pTheme;
    CQKVCalendarDayView* m_pView = NULL;
    CDib m_dib{16, 16};
};
}   // namespace

TEST_F(Theme2007DayLayout, RowsStretchWhileTheDayFitsAndTheAllDayAreaTakesTheRest)
{
    // 19 (day header) + 25 (one all-day row of 19 and a third) + 960 for the 48 rows.
    Show(1, 400, 1004);
    // A reference to the view's own layout, so it shows the values of each later layout, and the
    // top row written through it below reaches the view.
    QKV_DAYVIEW_LAYOUT& layout = m_pView->GetLayout();
    EXPECT_EQ(48, layout.m_nRowCount);
    EXPECT_EQ(20, m_pView->GetRowHeight());
    EXPECT_EQ(48, layout.m_nVisibleRowCount);
    EXPECT_EQ(19, layout.m_nAllDayEventHeight);
    EXPECT_EQ(CRect(50, 0, 400, 19), layout.m_rcDayHeader);
    EXPECT_EQ(CRect(50, 19, 400, 44), layout.m_rcAllDayEvents);

    // A minimum of 23 shows 41 rows; the all-day area takes what whole rows leave.
    Part().m_day.m_group.m_cell.m_nHeight = 23;
    Show(1, 400, 1004);
    layout.m_nTopRow = 40;
    Part().AdjustLayout(m_dib.DC(), CRect(0, 0, 400, 1004));
    EXPECT_EQ(23, m_pView->GetRowHeight());
    // The 48 rows of 23 pixels would need 1104, more than there is. Below the header 1004 - 19 =
    // 985 pixels are left, less 25 for one all-day row, 960, which holds 41 whole rows. Those take
    // 943, and the all-day area gets the remaining 42.
    EXPECT_EQ(41, layout.m_nVisibleRowCount);
    // With 41 of 48 rows shown, 48 - 41 = 7 is the last top row that leaves no empty space at the
    // end, so the 40 set above is pulled back.
    EXPECT_EQ(7, layout.m_nTopRow) << "scrolled to the end, the last row is the last one shown";
    EXPECT_EQ(985 - 41 * 23, layout.m_rcAllDayEvents.Height());

    // The time scale's minimum counts too.
    Part().m_scale.m_nMinRow = 30;
    Show(1, 400, 1004);
    // The row height is the larger of the two minimums: 30 for the scale against 23 for the cell.
    EXPECT_EQ(30, m_pView->GetRowHeight());
    EXPECT_EQ(19, Part().CalcMinRowHeight(NULL, m_pView)) << "without a DC";
}

TEST_F(Theme2007DayLayout, ReservedAllDayHeightIsAtMostHalfTheRoom)
{
    Show(1, 400, 219);
    // Forty rows of 19 pixels would need more than the whole view. At most half of the 200 pixels
    // is reserved, the other 100 hold five rows of 19, and the all-day area finally gets 200 - 95
    // = 105, a little more than was reserved.
    m_pView->GetLayout().m_nAllDayEventsCountMax = 40;
    Part().AdjustLayout(m_dib.DC(), CRect(0, 0, 400, 219));   // 200 below the header: 100 reserved at most
    EXPECT_EQ(19, m_pView->GetRowHeight());
    EXPECT_EQ(5, m_pView->GetLayout().m_nVisibleRowCount);
    EXPECT_EQ(200 - 5 * 19, m_pView->GetLayout().m_rcAllDayEvents.Height());
}

TEST_F(Theme2007DayLayout, GroupColumnsShareTheWidthAndTheLastDayTakesTheRemainder)
{
    UseResources(2);
    Show(3, 450, 600);   // 400 pixels right of the 50-pixel scale for 6 group columns
    // The widths fit a share worked out afresh from what is left: 400 / 6 is 66 for each column,
    // so the first day gets 132. The remaining 268 over four columns make 67 each, and the second
    // and third day get 134. Nothing is lost at the right edge.
    EXPECT_EQ((std::vector<int>{132, 134, 134}), DayWidths());
    EXPECT_EQ(50, m_pView->GetViewDay(0)->GetDayRect().left);
    EXPECT_EQ(450, m_pView->GetViewDay(2)->GetDayRect().right);

    // Without resources the days have no groups: no width but the last day's, and no division by zero.
    UseResources(0);
    Show(3, 450, 600);
    EXPECT_EQ((std::vector<int>{0, 0, 400}), DayWidths());
}

TEST_F(Theme2007DayLayout, TheSecondScaleStandsLeftAndScalesAreDrawnAfterTheDaysLastToFirst)
{
    m_control.GetCalendarOptions()->m_bDayView_Scale2Visible = TRUE;
    Show(2, 500, 600);
    CCmdTarget* pMain = m_pView->GetTimeScale(1);
    CCmdTarget* pSecond = m_pView->GetTimeScale(2);
    // Two entries mean one layout for each visible scale. The second scale comes first and takes 0
    // to 30, the main one follows with 30 to 80, next to the days, and the first day begins where
    // it ends.
    ASSERT_EQ(2u, Part().m_scale.m_arLaidOut.size());
    EXPECT_EQ(pSecond, Part().m_scale.m_arLaidOut[0].first);
    EXPECT_EQ(CRect(0, 0, 30, 600), Part().m_scale.m_arLaidOut[0].second);
    EXPECT_EQ(pMain, Part().m_scale.m_arLaidOut[1].first);
    EXPECT_EQ(CRect(30, 0, 80, 600), Part().m_scale.m_arLaidOut[1].second);
    EXPECT_EQ(80, m_pView->GetViewDay(0)->GetDayRect().left);

    m_pView->Draw2(m_dib.DC());
    EXPECT_EQ((std::vector<CCmdTarget*>{m_pView->GetViewDay(1), m_pView->GetViewDay(0)}), Part().m_day.m_arDrawn);
    EXPECT_EQ((std::vector<CCmdTarget*>{pSecond, pMain}), Part().m_scale.m_arDrawn);
    EXPECT_EQ(TRANSPARENT, m_dib.DC()->GetBkMode());
}

// ------------------------------------------------------------------------------------------------
// Time scale

namespace
{
// Records the cells the scale draws: where, the hour text, the text beside it and the hour font's weight.
class CRecordingTimeScale : public CTheme::CTODayViewTimeScale
{
public:
    struct CELL
    {
        CRect rc;
        CString strHour, strRight;
        LONG nHourFontWeight;
    };
    void DrawHourCell(CDC* pDC, CCmdTarget* pObject, const CRect& rc, int nRowsPerHour, LPCTSTR pcszHour,
                      LPCTSTR pcszRight, CTheme::CThemeFontColorSetValue* pHourSet, CTheme::CThemeFontColorSetValue* pRightSet,
                      CQKVPropsStateContext* pContext, QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS* pParams) override
    {
        // Recorded before the base class draws, with the font read from the set at this moment. A
        // receiver may change the font for a single hour and the change is undone afterwards, so
        // reading it later would miss it.
        Record(rc, pcszHour, pcszRight, pHourSet);
        CTODayViewTimeScale::DrawHourCell(pDC, pObject, rc, nRowsPerHour, pcszHour, pcszRight, pHourSet, pRightSet,
                                          pContext, pParams);
    }
    void DrawTimeCell(CDC* pDC, CCmdTarget* pObject, const CRect& rc, LPCTSTR pcszHour, LPCTSTR pcszRight,
                      CTheme::CThemeFontColorSetValue* pHourSet, CTheme::CThemeFontColorSetValue* pRightSet,
                      CQKVPropsStateContext* pContext, QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS* pParams) override
    {
        Record(rc, pcszHour, pcszRight, pHourSet);
        CTODayViewTimeScale::DrawTimeCell(pDC, pObject, rc, pcszHour, pcszRight, pHourSet, pRightSet, pContext,
                                          pParams);
    }
    // The first cell that starts inside the rows.
    const CELL* FirstWholeCell(int nRowsTop) const
    {
        // A scale whose zone is shifted by part of an hour may begin with a cell that starts above
        // the visible rows. Such a cell is passed over. The pointer returned leads into the vector
        // and is good only until the next draw adds cells.
        for (const CELL& cell : m_arCells)
            if (cell.rc.top >= nRowsTop)
                return &cell;
        return NULL;
    }
    std::vector<CELL> m_arCells;

private:
    void Record(const CRect& rc, LPCTSTR pcszHour, LPCTSTR pcszRight, CTheme::CThemeFontColorSetValue* pHourSet)
    {
        LOGFONT lf = {};
        pHourSet->GetFont()->GetLogFont(&lf);
        m_arCells.push_back({rc, pcszHour, pcszRight, lf.lfWeight});
    }
};

class Theme2007TimeScale : public DayViewModel
{
protected:
    Theme2007TimeScale() : m_ptrTheme(new CTestTheme(FALSE)), m_ptrPart(new CRecordingTimeScale())
    {
        m_ptrTheme->SetControl(&m_control);
        m_ptrPart->SetTheme(m_ptrTheme, m_ptrTheme);
        m_ptrPart->RefreshMetrics(TRUE);
        LOGFONT lf = TestLogFont(_T("Tahoma"), -11, FW_NORMAL);
        // These sets get the same small font, so the tests can measure one text and work out the
        // heights from it, without depending on the fonts of the machine.
        for (auto* pSet : {&m_ptrPart->m_fcsetAMPM, &m_ptrPart->m_fcsetSmall, &m_ptrPart->m_fcsetBigBase})
            pSet->m_fntFont.SetStandardValue(&lf);
    }
    ~Theme2007TimeScale() { m_ptrTheme->SetControl(NULL); }
    // The day with nMinutes rows from 8:00, nRows of 20 pixels shown below a 30-pixel all-day area; the
    // main scale, or the second with that offset.
    CQKVCalendarDayViewTimeScale* Lay(int nMinutes, int nRows, int nTopRow, int nScale = 1, int nOffset = 0)
    {
        m_ptrView->SetScaleInterval(COleDateTimeSpan(0, 0, nMinutes, 0));
        Show(COleDateTime(2024, 3, 6, 0, 0, 0), 1);
        QKV_DAYVIEW_LAYOUT& layout = m_ptrView->GetLayout();
        // The row height and the layout are filled in by hand after the day was shown, so the
        // tests can reckon with round numbers: the rows start at 30, below the all-day area, and
        // are 20 pixels high. Twelve of them end at 270, the height of the picture. nTopRow counts
        // rows, so 8:00 is 16 with 30 minutes, 32 with 15 and 8 with 60.
        m_ptrView->GetRowHeightRef() = 20;
        layout.m_nVisibleRowCount = nRows;
        layout.m_nTopRow = nTopRow;
        layout.m_rcAllDayEvents.SetRect(60, 0, 400, 30);
        CQKVCalendarDayViewTimeScale* pScale = m_ptrView->GetTimeScale(nScale);
        pScale->SetTimeOffset(nOffset);
        m_ptrPart->AdjustLayout(pScale, m_out.DC(), CRect(0, 0, 60, 30 + 20 * nRows));
        return pScale;
    }
    // Rows of the scale (x from 10 to the minutes column) that hold the line colour.
    std::vector<int> LineRows(int x)
    {
        std::vector<int> arRows;
        for (int y = 30; y < m_out.m_cy; y++)
            if (m_out.Pixel(x, y) == m_ptrPart->m_clrLine.GetColor())
                arRows.push_back(y);
        return arRows;
    }

    CTestThemePtr m_ptrTheme;
    CQKVSmartPtrInternalT<CRecordingTimeScale> m_ptrPart;
    CDib m_out{60, 270};
};
}   // namespace

// The time scale's settings go through property exchange and archives with every customised value, under
// the keys stored settings carry.
TEST_F(Theme2007TimeScale, CustomisedSettingsComeBackFromSettingsAndArchives)
{
    CTheme::CTODayViewTimeScale* pPart = m_ptrPart;
    LOGFONT lf = TestLogFont(_T("Courier New"), -17, FW_BOLD);
    pPart->m_clrBackground.SetCustomValue(RGB(1, 2, 3));
    pPart->m_clrLine.SetCustomValue(RGB(4, 5, 6));
    CTheme::CThemeFontColorSetValue* arSets[] = {&pPart->m_fcsetCaption, &pPart->m_fcsetAMPM, &pPart->m_fcsetSmall,
                                                 &pPart->m_fcsetBigBase};
    for (int i = 0; i < 4; i++)
    {
        arSets[i]->m_clrColor.SetCustomValue(RGB(10 + i, 20, 30));
        arSets[i]->m_fntFont.SetCustomValue(&lf);
    }
    pPart->m_grclrNowLineBk.SetCustomValue(RGB(7, 8, 9), RGB(10, 11, 12));
    pPart->m_clrNowLine.SetCustomValue(RGB(13, 14, 15));
    // The switch is set to the opposite of its present value, so a value that was not stored would
    // come back as the standard one and be noticed. The loaded part must also know it as a custom
    // value.
    pPart->m_bShowMinutes.SetCustomValue(!pPart->m_bShowMinutes.GetValue());

    SExchangedPart<CRecordingTimeScale> exchanged = ExchangeSettings(m_ptrPart.GetInterface(FALSE), m_ptrTheme);
    int nAt = 0;
    for (LPCTSTR pszKey :
         {_T("<DayViewTimeScale>"), _T("<BackgroundColor "), _T("<LineColor "), _T("<Caption>"), _T("<AMPM>"),
          _T("<Small>"), _T("<BigBase>"), _T("<NowLineBk"), _T("<NowLineColor "), _T("<ShowMinutes ")})
    {
        // As with the event part, each search begins at the key before, so the order of the keys
        // is checked together with their spelling.
        int nFound = exchanged.strXml.Find(pszKey, nAt);
        EXPECT_GT(nFound, nAt - 1) << CStringA(pszKey).GetString();
        nAt = std::max(nAt, nFound);
    }
    for (CTheme::CTODayViewTimeScale* pLoaded :
         {(CTheme::CTODayViewTimeScale*)exchanged.ptrFromXml.GetInterface(FALSE),
          (CTheme::CTODayViewTimeScale*)exchanged.ptrFromArchive.GetInterface(FALSE)})
    {
        SCOPED_TRACE(pLoaded == exchanged.ptrFromXml.GetInterface(FALSE) ? "from the settings" : "from the archive");
        EXPECT_EQ(RGB(1, 2, 3), pLoaded->m_clrBackground.GetColor());
        EXPECT_EQ(RGB(4, 5, 6), pLoaded->m_clrLine.GetColor());
        CTheme::CThemeFontColorSetValue* arLoaded[] = {&pLoaded->m_fcsetCaption, &pLoaded->m_fcsetAMPM,
                                                       &pLoaded->m_fcsetSmall, &pLoaded->m_fcsetBigBase};
        for (int i = 0; i < 4; i++)
        {
            EXPECT_EQ(RGB(10 + i, 20, 30), arLoaded[i]->m_clrColor.GetColor()) << i;
            LOGFONT lfLoaded = {};
            ASSERT_TRUE(arLoaded[i]->m_fntFont.IsCustomValue()) << i;
            arLoaded[i]->GetFont()->GetLogFont(&lfLoaded);
            EXPECT_EQ(-17, lfLoaded.lfHeight) << i;
            EXPECT_STREQ(_T("Courier New"), lfLoaded.lfFaceName) << i;
        }
        EXPECT_EQ(RGB(7, 8, 9), pLoaded->m_grclrNowLineBk.clrLight.GetColor());
        EXPECT_EQ(RGB(10, 11, 12), pLoaded->m_grclrNowLineBk.clrDark.GetColor());
        EXPECT_EQ(RGB(13, 14, 15), pLoaded->m_clrNowLine.GetColor());
        EXPECT_TRUE(pLoaded->m_bShowMinutes.IsCustomValue());
        EXPECT_EQ(pPart->m_bShowMinutes.GetValue(), pLoaded->m_bShowMinutes.GetValue());
    }
}

TEST_F(Theme2007TimeScale, StyleColoursAndRowHeights)
{
    EXPECT_EQ(RGB(227, 239, 255), m_ptrPart->m_clrBackground.GetColor()) << "the blue style has no key: default";
    EXPECT_EQ(RGB(101, 147, 207), m_ptrPart->m_clrLine.GetColor());
    EXPECT_EQ(RGB(101, 147, 207), m_ptrPart->m_fcsetSmall.GetColor());
    ASSERT_TRUE(m_ptrPart->GetHeightFormula());

    CQKVCalendarDayViewTimeScale* pScale = Lay(30, 12, 16);
    int nDigits = m_out.DC()->GetTextExtent(_T("01")).cy;
    {
        CQKVFontDC fontDC(m_out.DC(), m_ptrPart->m_fcsetBigBase.GetFont());
        nDigits = m_out.DC()->GetTextExtent(_T("01")).cy;
    }
    // en-US: 12-hour, so the designators count too (same font here).
    EXPECT_EQ(5 + nDigits * 18 / 13, m_ptrPart->CalcMinRowHeight(m_out.DC(), pScale));
    pScale = Lay(60, 12, 8);
    EXPECT_EQ(5 + nDigits * 18 / 13 - 1, m_ptrPart->CalcMinRowHeight(m_out.DC(), pScale)) << "whole hours";
    EXPECT_GE(m_ptrPart->CalcWidth(m_out.DC(), pScale, 1), 42);
    EXPECT_EQ(0, m_ptrPart->CalcMinRowHeight(NULL, pScale));
    EXPECT_EQ(4, m_ptrPart->GetRightMargin(m_out.DC(), pScale));
}

TEST_F(Theme2007TimeScale, HourCellsWithInnerLinesOnlyAboveTwoRowsAnHour)
{
    m_control.GetCalendarOptions()->m_nDayView_CurrentTimeMarkVisible = 0;
    // 30 minutes, 20-pixel rows from 8:00: hours of 40 pixels, no inner lines.
    CQKVCalendarDayViewTimeScale* pScale = Lay(30, 12, 16);
    m_ptrPart->Draw(pScale, m_out.DC());
    // An hour is two rows of 20 pixels, and its line lies on its last pixel: 30 + 40 - 1 = 69,
    // then every 40 pixels down to 269.
    EXPECT_EQ((std::vector<int>{69, 109, 149, 189, 229, 269}), LineRows(10));
    EXPECT_EQ(m_ptrPart->m_clrBackground.GetColor(), m_out.Pixel(2, 100));

    // 15 minutes: hours of 80 pixels with lines after each inner row in the minutes column.
    m_out.DC()->FillSolidRect(0, 0, 60, 270, RGB(255, 255, 255));
    pScale = Lay(15, 12, 32);
    m_ptrPart->Draw(pScale, m_out.DC());
    EXPECT_EQ((std::vector<int>{109, 189, 269}), LineRows(10)) << "hour lines only left of the minutes";
    // The first pixel column inside the minutes column: from the right edge at 60 go back the
    // right margin of 4 and the width of the column, then one pixel in. Here the inner rows have
    // their lines, at 49, 69 and 89, besides the hour line at 109.
    int xMinutes = 60 - 4 - m_ptrPart->GetMinutesColumnWidth() + 1;
    EXPECT_EQ((std::vector<int>{49, 69, 89, 109, 129, 149, 169, 189, 209, 229, 249, 269}), LineRows(xMinutes));
    m_out.Save("timescale-2007-15min");

    // The inner rows' minutes (between the lines at 49 and 69, 69 and 89, ...) come and go with the
    // switch; the text beside the hour stays.
    const COLORREF clrBack = m_ptrPart->m_clrBackground.GetColor();
    const int xLeft = 57 - m_ptrPart->GetMinutesColumnWidth();
    for (BOOL bShow : {FALSE, TRUE})
    {
        m_ptrPart->m_bShowMinutes.SetStandardValue(bShow);
        m_out.DC()->FillSolidRect(0, 0, 60, 270, RGB(255, 255, 255));
        m_ptrPart->Draw(pScale, m_out.DC());
        for (int yLine : {49, 69, 89})
        {
            // Counts background pixels in the 19 rows between two lines. Fewer than the whole area
            // means that some text was drawn there, which is expected just when the switch is on.
            // The texts themselves are not compared.
            int nBlank = m_out.Count(CRect(xLeft, yLine + 1, 56, yLine + 20), clrBack), nAll = 19 * (56 - xLeft);
            EXPECT_EQ(bShow, nBlank < nAll) << "minutes under the line at " << yLine << ", shown " << bShow;
        }
        EXPECT_LT(m_out.Count(CRect(xLeft, 32, 56, 48), clrBack), 16 * (56 - xLeft)) << "beside the hour, shown " << bShow;
    }
}

TEST_F(Theme2007TimeScale, CurrentTimeMarkerFollowsTheOptionAndNeedsVisibleRows)
{
    CQKVCalendarDayViewTimeScale* pScale = Lay(30, 12, 16);   // 8:00 to 14:00, the clock at 10:00
    CRect rcNow = m_ptrPart->GetNowLineRect(pScale);
    // 10:00 is 80 pixels down; the pixel position is truncated from a fraction just below it.
    EXPECT_EQ(CRect(5, 30 + 79 - 10, 59, 30 + 79 + 1), rcNow);

    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    struct
    {
        int nOption;
        BOOL bPrinting, bExpected;
    } arCases[] = {{0, FALSE, FALSE}, {1, FALSE, TRUE}, {2, FALSE, TRUE}, {3, TRUE, FALSE}, {5, TRUE, TRUE}};
    // Options 1 and 2 show the marker on the screen. When printing, 3 does not show it and 5 does,
    // so the number that is enough on the screen does not decide about paper.
    for (const auto& c : arCases)
    {
        pOptions->m_nDayView_CurrentTimeMarkVisible = c.nOption;
        m_out.DC()->m_bPrinting = c.bPrinting;
        EXPECT_EQ(c.bExpected, m_ptrPart->IsDrawNowLine(m_out.DC(), pScale)) << c.nOption;
    }
    m_out.DC()->m_bPrinting = FALSE;
    // A day other than today: only option 2 still shows the marker.
    m_ptrView->ShowDays(COleDateTime(2024, 3, 8, 0, 0, 0), COleDateTime(2024, 3, 8, 0, 0, 0));
    ASSERT_FALSE(m_ptrView->IsTodayVisible());
    for (int nOption : {1, 2})
    {
        pOptions->m_nDayView_CurrentTimeMarkVisible = nOption;
        EXPECT_EQ(nOption == 2, m_ptrPart->IsDrawNowLine(m_out.DC(), pScale)) << "another day, option " << nOption;
    }
    // Goes back to the day of the clock, since the loop above left the view on a day without the
    // marker.
    pScale = Lay(30, 12, 16);

    pOptions->m_nDayView_CurrentTimeMarkVisible = 1;
    m_ptrPart->Draw(pScale, m_out.DC());
    // The marker's line is the last row of its rectangle, row 109. Its colour is the style's
    // RGB(187, 85, 3) if the part has taken that, and otherwise the system's highlight colour, so
    // both outcomes are accepted.
    EXPECT_EQ(RGB(187, 85, 3) == m_ptrPart->m_clrNowLine.GetColor() ? RGB(187, 85, 3) : ::GetSysColor(COLOR_HIGHLIGHT),
              m_out.Pixel(30, 109));

    // With no row shown there is no span to place the marker in.
    Lay(30, 0, 16);
    // The position is found by dividing by the time shown, and with no rows that time is zero. The
    // rectangle must then be empty, and drawing the scale has to get by with it.
    EXPECT_TRUE(m_ptrPart->GetNowLineRect(pScale).IsRectEmpty());
    m_ptrPart->Draw(pScale, m_out.DC());
}

TEST_F(Theme2007TimeScale, LabelsInATwelveHourLocaleAndATwentyFourHourLocaleWithoutLeadingZeros)
{
    const struct
    {
        LCID lcid;
        int nHour, nMinute;
        BOOL bDesignator;
        LPCTSTR pszHour, pszMinutes, pszDesignator;
    } cases[] = {
        {0x409, 8, 0, TRUE, _T("8"), _T("00"), _T("am")},   // lower case
        {0x409, 9, 0, FALSE, _T("9"), _T("00"), _T("")},
        {0x409, 12, 0, FALSE, _T("12"), _T("00"), _T("pm")},   // noon and midnight always
        {0x409, 0, 0, FALSE, _T("12"), _T("00"), _T("am")},
        {0x409, 12, 30, FALSE, _T("12"), _T("30"), _T("")},
        {0x409, 23, 0, TRUE, _T("11"), _T("00"), _T("pm")},
        {0x40B, 8, 0, TRUE, _T("8"), _T("00"), _T("")},
        {0x40B, 0, 0, FALSE, _T("0"), _T("00"), _T("")},
        {0x40B, 13, 0, TRUE, _T("13"), _T("00"), _T("")},
    };
    for (const auto& c : cases)
    {
        CLocaleScope locale(c.lcid);
        // The part reads the time format of the locale when it is refreshed, so each case needs a
        // refresh after its locale was set. The refresh after the loop returns to the locale of
        // the fixture, once the last scope has put it back.
        m_ptrPart->RefreshMetrics(TRUE);
        CString strHour, strMinutes, strDesignator;
        // The flag asks for the designator, but a 12-hour locale also gives it unasked at exactly
        // 12:00 and 0:00. Half past twelve does not count as noon, and the 24-hour locale gives
        // none even when asked.
        m_ptrPart->FormatTime(DT(2024, 3, 6, c.nHour, c.nMinute), c.bDesignator, strHour, strMinutes, strDesignator);
        EXPECT_STREQ(c.pszHour, strHour) << c.lcid << " " << c.nHour;
        EXPECT_STREQ(c.pszMinutes, strMinutes) << c.lcid << " " << c.nHour;
        EXPECT_STREQ(c.pszDesignator, strDesignator) << c.lcid << " " << c.nHour;
    }
    m_ptrPart->RefreshMetrics(TRUE);

    // Half-hour rows: the first hour inside the rows carries the designator, the next ones minutes.
    m_control.GetCalendarOptions()->m_nDayView_CurrentTimeMarkVisible = 0;
    CQKVCalendarDayViewTimeScale* pScale = Lay(30, 12, 16);
    m_ptrPart->Draw(pScale, m_out.DC());
    ASSERT_GE(m_ptrPart->m_arCells.size(), 2u);
    EXPECT_STREQ(_T("8"), m_ptrPart->m_arCells[0].strHour);
    EXPECT_STREQ(_T("am"), m_ptrPart->m_arCells[0].strRight);
    EXPECT_STREQ(_T("00"), m_ptrPart->m_arCells[1].strRight);

    // Hour rows: one label a row, a blank and the designator at noon.
    m_ptrPart->m_arCells.clear();
    pScale = Lay(60, 6, 8);
    m_ptrPart->Draw(pScale, m_out.DC());
    ASSERT_EQ(6u, m_ptrPart->m_arCells.size());
    EXPECT_STREQ(_T("8"), m_ptrPart->m_arCells[0].strHour);
    // An hour row has only one label, so the minutes come with their separator, ":00". At noon
    // they are replaced by a blank and the designator. Cell 4 is 8:00 plus four rows, so it stands
    // at 30 + 4 * 20 = 110.
    EXPECT_STREQ(_T(":00"), m_ptrPart->m_arCells[0].strRight);
    EXPECT_STREQ(_T("12"), m_ptrPart->m_arCells[4].strHour);
    EXPECT_STREQ(_T(" pm"), m_ptrPart->m_arCells[4].strRight);
    EXPECT_EQ(CRect(0, 30 + 4 * 20, 60, 30 + 5 * 20), m_ptrPart->m_arCells[4].rc);

    // The big hour digits are made as tall as the Office 2007 formula asks of a height: one pixel less.
    for (int nHeight : {20, 30})
    {
        m_ptrPart->AdjustBigHourFont(m_out.DC(), CRect(0, 0, 60, nHeight));
        CQKVFontDC fontDC(m_out.DC(), m_ptrPart->m_fcsetBigHour.GetFont());
        EXPECT_NEAR(nHeight - 1, m_out.DC()->GetTextExtent(_T("88")).cy, 1) << nHeight;
    }
}

// The second scale in another zone: its hours start at the first whole row at or after the zone's
// next whole hour, it draws its right edge and has no right margin.
TEST_F(Theme2007TimeScale, SecondScaleInZonesOfHalfAndQuarterHours)
{
    m_control.GetCalendarOptions()->m_nDayView_CurrentTimeMarkVisible = 0;
    // The expected places follow from the zone's time in the top row. At 330 minutes, 8:00 is
    // 13:30 in the zone, so 14:00 comes one row of 30 minutes down, at 50, or two rows of 15, at
    // 70. At 345 minutes it is 13:45: 14:00 falls in the middle of a 30-minute row, and the hour
    // begins at the next one, at 50.
    const struct
    {
        int nMinutes, nOffset;
        int nFirstTop;   // the first hour cell inside the rows (which start at 30)
        LPCTSTR pszFirstHour, pszDesignator;
        int nFirstLine;   // the first hour line in the rows, left of the minutes
    } cases[] = {
        {30, 0, 30, _T("8"), _T("am"), 69},      {30, 330, 50, _T("2"), _T("pm"), 49},
        {30, -210, 50, _T("5"), _T("am"), 49},   {30, 345, 50, _T("2"), _T("pm"), 49},
        {15, 0, 30, _T("8"), _T("am"), 109},     {15, 330, 70, _T("2"), _T("pm"), 69},
        {15, -210, 70, _T("5"), _T("am"), 69},   {15, 345, 50, _T("2"), _T("pm"), 49},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nMinutes << " minutes, offset " << c.nOffset);
        m_out.DC()->FillSolidRect(0, 0, 60, 270, RGB(255, 255, 255));
        m_ptrPart->m_arCells.clear();
        // The top row is 8:00 of the main scale in either grid: 60 / 30 * 8 = 16 and 60 / 15 * 8 =
        // 32. The recorded cells are cleared before, since the part goes on collecting them from
        // draw to draw.
        CQKVCalendarDayViewTimeScale* pScale = Lay(c.nMinutes, 12, 60 / c.nMinutes * 8, 2, c.nOffset);
        m_ptrPart->Draw(pScale, m_out.DC());
        const CRecordingTimeScale::CELL* pFirst = m_ptrPart->FirstWholeCell(30);
        ASSERT_TRUE(pFirst);
        EXPECT_EQ(c.nFirstTop, pFirst->rc.top);
        EXPECT_STREQ(c.pszFirstHour, pFirst->strHour);
        EXPECT_STREQ(c.pszDesignator, pFirst->strRight);
        std::vector<int> arLines = LineRows(10);
        ASSERT_FALSE(arLines.empty());
        // The first line closes the hour that was under way at the top, one pixel above the first
        // whole hour. Only with offset 0 does the scale begin with a full hour, and its line then
        // comes at that hour's own end.
        EXPECT_EQ(c.nFirstLine, arLines[0]);
        EXPECT_EQ(0, m_ptrPart->GetRightMargin(m_out.DC(), pScale));
        EXPECT_EQ(m_ptrPart->m_clrLine.GetColor(), m_out.Pixel(59, 150)) << "the right edge";
    }
    // The main scale has neither.
    CQKVCalendarDayViewTimeScale* pMain = Lay(30, 12, 16);
    m_out.DC()->FillSolidRect(0, 0, 60, 270, RGB(255, 255, 255));
    m_ptrPart->Draw(pMain, m_out.DC());
    EXPECT_EQ(4, m_ptrPart->GetRightMargin(m_out.DC(), pMain));
    EXPECT_EQ(m_ptrPart->m_clrBackground.GetColor(), m_out.Pixel(59, 150));
}

// Receivers of 10662 hear of the scale (flag 1), of each cell and its texts (flag 4) and of the caption
// (flag 2); a change of the big font for one hour reaches that hour only and is undone afterwards.
TEST_F(Theme2007TimeScale, NotificationsPerScaleCellAndCaptionAndAnHoursOwnFont)
{
    m_control.GetCalendarOptions()->m_nDayView_CurrentTimeMarkVisible = 0;
    m_control.GetCalendarOptions()->m_bDayView_TimeScaleShowMinutes = TRUE;
    struct SENT
    {
        WPARAM nFlag;
        int nScale, nHourOrRow, nMinute;
    };
    // The recorder takes a plain function, and a lambda can be turned into one only if it captures
    // nothing. What it needs is therefore static, and has to be set again on each run of the test.
    static std::vector<SENT> s_arSent;
    static CRecordingTimeScale* s_pPart;
    static LOGFONT s_lfHeavy;
    s_arSent.clear();
    s_pPart = m_ptrPart;
    m_ptrPart->m_fcsetBigBase.GetFont()->GetLogFont(&s_lfHeavy);
    s_lfHeavy.lfWeight = FW_HEAVY;
    CNotificationRecorder recorder(m_control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) {
        // The meaning of lParam depends on the flag: for a cell it points to the cell's
        // parameters, for the scale and the caption it is the number of the scale itself. It must
        // be told apart before the pointer is used.
        if (wParam != 4)
        {
            s_arSent.push_back({wParam, (int)lParam, 0, 0});
            return;
        }
        auto* pParams = (QKV_CALENDAR_DAYVIEW_TIMESCALE_CELL_PARAMS*)lParam;
        s_arSent.push_back({wParam, pParams->nTimeScale, pParams->nHourOrRow, pParams->nMinute});
        // Minute -1 marks the notification for the whole hour cell, which comes before the cell's
        // texts are drawn. A font set here is therefore in time for the number 10 and no earlier
        // hour.
        if (pParams->nHourOrRow == 10 && pParams->nMinute == -1)
            s_pPart->m_fcsetBigBase.m_fntFont.SetCustomValue(&s_lfHeavy);
    };
    // Notifications go out only for the kinds asked for by these flags. They are switched off
    // again after the draw, so the recorded list holds this one draw.
    m_ptrTheme->SetFlags(1 | 2 | 4);
    m_ptrPart->m_bShowMinutes.SetStandardValue(TRUE);
    CQKVCalendarDayViewTimeScale* pScale = Lay(15, 12, 32);   // 8:00 to 11:00 in hours of four rows
    m_ptrPart->Draw(pScale, m_out.DC());
    m_ptrTheme->SetFlags(0);

    ASSERT_GE(s_arSent.size(), 3u);
    EXPECT_EQ(1u, s_arSent.front().nFlag);
    EXPECT_EQ(1, s_arSent.front().nScale);
    EXPECT_EQ(2u, s_arSent.back().nFlag);
    EXPECT_EQ(1, s_arSent.back().nScale);
    // Each hour: the whole cell, the text beside the hour, then the quarters.
    std::vector<std::pair<int, int>> arHour10;
    for (const SENT& sent : s_arSent)
        if (sent.nFlag == 4 && sent.nHourOrRow == 10)
            arHour10.push_back({sent.nScale, sent.nMinute});
    // Twelve rows of 15 minutes make three hours, and ten o'clock is the last. Its five
    // notifications are the cell (-1), the text beside the hour (0) and the three inner rows.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, -1}, {1, 0}, {1, 15}, {1, 30}, {1, 45}}), arHour10);

    // Only the ten o'clock number was drawn heavy; afterwards the font is the standard one again.
    ASSERT_EQ(3u, m_ptrPart->m_arCells.size());
    EXPECT_NE(FW_HEAVY, m_ptrPart->m_arCells[0].nHourFontWeight);
    EXPECT_NE(FW_HEAVY, m_ptrPart->m_arCells[1].nHourFontWeight);
    EXPECT_EQ(FW_HEAVY, m_ptrPart->m_arCells[2].nHourFontWeight);
    // The receiver never removes the font it set, so the part must have put its state back by
    // itself. The second check covers the font for the big digits, which is derived from the base
    // font and may not keep the heavy weight either.
    EXPECT_FALSE(m_ptrPart->m_fcsetBigBase.m_fntFont.IsCustomValue());
    EXPECT_FALSE(m_ptrPart->m_fcsetBigHour.m_fntFont.IsCustomValue());
}
