// The calendar theme framework: the section forms of fonts, colours and gradients, the customisable
// values, the part tree with its props state, the theme object with its colours set, and the common
// header, formula and event-glyph parts.
#include "calendar_view_support.h"

#include "calendar/paint/QKVCalendarDrawUtils.h"
#include "calendar/themes/QKVCalendarThemeParts.h"
#include "calendar/views/QKVCalendarViewPart.h"
#include "common/QKVDrawHelpers.h"
#include "common/QKVOffice2007Images.h"
#include "common/QKVPropExchangeXMLNode.h"

#include <framework/Archive.h>
#include <framework/File.h>

#include <climits>

using namespace calendar_test;

namespace
{
typedef CQKVCalendarTheme::CTOHeader CHeader;
typedef CQKVCalendarTheme::CTOFormula_MulDivC CFormula;

// A plain mean of the three channels, with no weighting for the eye, so it serves only to compare
// two pixels. The macros give bytes, which are added as int: white is 765 / 3 = 255, pure blue 255
// / 3 = 85.
int Brightness(COLORREF clr)
{
    return (GetRValue(clr) + GetGValue(clr) + GetBValue(clr)) / 3;
}

// Each test runs between CoInitialize and CoUninitialize. The XML nodes are therefore locals of
// the helpers or of an inner block, so that they are gone before TearDown ends COM for the thread.
class ThemeExchange : public ::testing::Test
{
protected:
    // S_FALSE, for a thread already initialised, passes SUCCEEDED and still needs its
    // CoUninitialize, which TearDown always gives. A failure here makes the framework skip the
    // test body.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitialize(NULL))); }
    void TearDown() override { ::CoUninitialize(); }

    // Stores with fnStore, then loads the markup with fnLoad.
    template <class TStore, class TLoad>
    CString RoundTrip(TStore fnStore, TLoad fnLoad)
    {
        // The first argument sets the direction: FALSE stores, TRUE loads. Both nodes bear the
        // same root name, because the loading node has to find the element that the storing one
        // wrote.
        CQKVPropExchangeXMLNode pxStore(FALSE, NULL, _T("Root"));
        fnStore(&pxStore);
        CString strXml = pxStore.GetXML(FALSE);
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Root"));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function returns a string. fnLoad therefore still runs after a failed parse, on a node
        // without data.
        EXPECT_TRUE(pxLoad.LoadFromString(strXml));
        fnLoad(&pxLoad);
        return strXml;
    }
    // Takes markup written by hand, for cases that storing would not produce. The ASSERT leaves
    // only this helper: the calling test goes on with its own checks after a parse failure, and
    // fnLoad has not run then.
    template <class TLoad>
    void LoadFrom(LPCTSTR pszXml, TLoad fnLoad)
    {
        CQKVPropExchangeXMLNode pxLoad(TRUE, NULL, _T("Root"));
        ASSERT_TRUE(pxLoad.LoadFromString(pszXml));
        fnLoad(&pxLoad);
    }
};

LOGFONT TestLogFont(LPCTSTR pszFace, int nHeight, int nWeight = FW_NORMAL)
{
    LOGFONT lf;
    // The tests compare whole LOGFONT structures with memcmp, so the characters behind the face
    // name's terminator must be defined too. lstrcpyn writes none of them.
    ZeroMemory(&lf, sizeof(lf));
    lf.lfHeight = nHeight;
    lf.lfWeight = nWeight;
    lf.lfItalic = 1;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The limit counts the terminator, so at most 31 characters of the face are kept.
    lstrcpyn(lf.lfFaceName, pszFace, LF_FACESIZE);
    return lf;
}

// A part that records what reaches it.
class CRecordingPart : public virtual CQKVCalendarThemePart
{
public:
    // The name is also the name of the part's section in the markup: the part called "First" is
    // stored as a "First" element inside the theme's.
    CRecordingPart(LPCTSTR pszName, BOOL bTakeTimer = FALSE) : m_bTakeTimer(bTakeTimer) { SetPartName(pszName); }

    void DoPropExchange(CQKVPropExchange* pPX) override
    {
        // Taken before the value is exchanged, and one entry is added per call. A vector of
        // exactly one entry thus proves both the state of the section and that the part was
        // reached once. The base class is not called, so parts below this one would not be
        // exchanged.
        m_arSectionEmptied.push_back(pPX->IsSectionEmptied());
        m_nValue.DoPropExchange(pPX, _T("Value"));
    }
    // The comma expression counts the call first and then returns the answer, so a part that
    // declines a timer still shows that it was asked.
    BOOL OnTimer(UINT_PTR) override { return ++m_nTimers, m_bTakeTimer; }
    void OnBeforeDestroy() override { m_nBeforeDestroy++; }
    // Counts and then hands on to the base class, which walks the children if bRefreshChildren
    // says so.
    void RefreshMetrics(BOOL bRefreshChildren) override
    {
        m_nRefreshes++;
        CQKVCalendarThemePart::RefreshMetrics(bRefreshChildren);
    }
    // Runs for saving and for loading a props state alike, so both directions must keep the order
    // of value first, base class second. Another order in one of them would read the value from
    // the wrong bytes.
    void Serialize(CArchive& ar) override
    {
        // Thrown before a byte is written, which makes the save of a props state fail in its
        // middle from the point of view of the code that started it.
        if (m_bFailSerialize)
            AfxThrowArchiveException(CArchiveException::genericException);
        m_nValue.Serialize(ar);
        CQKVCalendarThemePart::Serialize(ar);
    }

    CQKVCalendarThemeIntValue m_nValue;
    BOOL m_bTakeTimer;
    // Has to be set back to FALSE before a state is loaded, since loading runs through the same
    // Serialize.
    BOOL m_bFailSerialize = FALSE;
    std::vector<BOOL> m_arSectionEmptied;
    int m_nTimers = 0, m_nBeforeDestroy = 0, m_nRefreshes = 0;
};

// A header that owns a height formula as its child in slot 0. The formula is created when the
// parts are attached; before that GetHeightFormula returns NULL.
class CHeaderWithFormula : public CHeader
{
public:
    CHeaderWithFormula() { SetPartName(_T("Header")); }
    CFormula* GetHeightFormula() override { return m_pFormula; }
    // Creates a new formula on every call and points m_pFormula at the latest one. It is meant to
    // be called once, while the tree is built: a second call would leave m_pFormula pointing at a
    // formula that is not the attached child.
    CQKVCalendarThemePart* GetSubPart0() override
    {
        CFormula* pFormula = new CFormula();
        pFormula->SetPartName(_T("HeightFormula"));
        m_pFormula = pFormula;
        return pFormula;
    }
    // A plain pointer beside the child slot, for reaching the formula with its own type. It is
    // good only as long as the header keeps its child.
    CFormula* m_pFormula = NULL;
};

// A theme of three children: a recording part taking timers, one that does not, and a header.
class CTestTheme : public CQKVCalendarTheme
{
public:
    // The member initialisers have set the three pointers to NULL before this body runs, so what
    // the GetSubPart overrides store during AttachParts stays. Attaching comes first because the
    // refresh reaches only parts that are in the tree. Overrides of a class derived from this one
    // are not yet in force here.
    CTestTheme()
    {
        AttachParts();
        RefreshAllMetrics();
    }
    // The children take slots 0, 2 and 5, which leaves gaps between them. Each walk over the
    // children thus has to step over empty slots to get to the next part.
    CQKVCalendarThemePart* GetSubPart0() override { return m_pFirst = new CRecordingPart(_T("First")); }
    // TRUE makes this part take every timer. It lies behind the first part, which declines, so a
    // timer gets to both.
    CQKVCalendarThemePart* GetSubPart2() override { return m_pSecond = new CRecordingPart(_T("Second"), TRUE); }
    CQKVCalendarThemePart* GetSubPart5() override { return m_pHeader = new CHeaderWithFormula(); }
    CTOHeader* GetHeaderPart() override { return m_pHeader; }

    CRecordingPart* m_pFirst = NULL;
    CRecordingPart* m_pSecond = NULL;
    CHeaderWithFormula* m_pHeader = NULL;
};
typedef CQKVSmartPtrInternalT<CTestTheme> CTestThemePtr;

// An image of nStates states stacked vertically, each cx x cyState and filled with its colour; alpha
// images are opaque except for the pixels listed as transparent.
CQKVOffice2007Image* NewStatesImage(CQKVOffice2007Images* pOwner, int cx, int cyState,
                                    const std::vector<COLORREF>& arColors, BOOL bAlpha,
                                    const std::vector<CPoint>& arTransparent = std::vector<CPoint>())
{
    // The height covers all states: four colours with a cyState of 6 make an image 24 rows high.
    int cy = cyState * (int)arColors.size();
    DWORD* pBits = NULL;
    HBITMAP hBitmap = NewTopDownDib(cx, cy, &pBits);
    for (int y = 0; y < cy; y++)
    {
        // The row picks the state: with 6 rows per state, row 13 belongs to 13 / 6 = 2, the third
        // colour.
        COLORREF clr = arColors[y / cyState];
        // A COLORREF has red in its lowest byte, while a pixel of the bitmap has blue there, so
        // the channels are put together anew. RGB(255, 0, 0) is 0x000000FF as a COLORREF and
        // 0xFFFF0000 as a pixel, with the top byte as full alpha.
        for (int x = 0; x < cx; x++)
            pBits[y * cx + x] = 0xFF000000 | (GetRValue(clr) << 16) | (GetGValue(clr) << 8) | GetBValue(clr);
    }
    // The colour is cleared together with the alpha. In premultiplied form, which alpha blending
    // in GDI expects, a pixel of alpha 0 has no colour left.
    for (const CPoint& pt : arTransparent)
        pBits[pt.y * cx + pt.x] = 0;
    CQKVOffice2007Image* pImage = new CQKVOffice2007Image(pOwner);
    pImage->SetBitmap(hBitmap, bAlpha);
    return pImage;
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Section forms

TEST_F(ThemeExchange, ColourTexts)
{
    // clrLoaded starts with 7, a value that none of the loaded texts stands for, so a load that
    // leaves its target alone shows at once.
    COLORREF clrRed = RGB(255, 0, 0), clrUnset = (COLORREF)-1, clrLoaded = 7;
    CString strXml = RoundTrip(
        [&](CQKVPropExchange* px) {
            QKVExchangeColorRef(px, _T("Red"), &clrRed);
            QKVExchangeColorRef(px, _T("None"), &clrUnset);
        },
        [&](CQKVPropExchange* px) {
            QKVExchangeColorRef(px, _T("Red"), &clrLoaded);
            EXPECT_EQ(RGB(255, 0, 0), clrLoaded);
            QKVExchangeColorRef(px, _T("None"), &clrLoaded);
            EXPECT_EQ((COLORREF)-1, clrLoaded);
        });
    // The text is the hexadecimal number of the COLORREF, thus blue, green, red: red is 0x0000FF
    // and not FF0000. The unset colour is the exception and is written as the decimal -1.
    EXPECT_GE(strXml.Find(_T("Red=\"0000FF\"")), 0) << CStringA(strXml).GetString();
    EXPECT_GE(strXml.Find(_T("None=\"-1\"")), 0);

    LoadFrom(_T("<Root CompactMode=\"1\" A=\" 00 FF 00 \" B=\"not a colour\" C=\" -1 \"/>"), [&](CQKVPropExchange* px) {
        QKVExchangeColorRef(px, _T("A"), &clrLoaded);
        EXPECT_EQ(RGB(0, 255, 0), clrLoaded) << "blanks are removed";
        // clrLoaded still holds the green of the line before, so the 0 proves that a text which is
        // no number overwrites the target with black and does not leave it alone.
        QKVExchangeColorRef(px, _T("B"), &clrLoaded);
        EXPECT_EQ(0u, clrLoaded);
        QKVExchangeColorRef(px, _T("C"), &clrLoaded);
        EXPECT_EQ((COLORREF)-1, clrLoaded);
        QKVExchangeColorRef(px, _T("Missing"), &clrLoaded);
        EXPECT_EQ((COLORREF)-1, clrLoaded);
    });
    // Without an exchange object the function reports FALSE and does not fail on the pointer.
    EXPECT_FALSE(QKVExchangeColorRef(NULL, _T("A"), &clrLoaded));
}

TEST_F(ThemeExchange, ColourAndGradientSections)
{
    CQKVPaintManagerColorGradient grStored, grLoaded;
    // One call sets the standard side of both colours and the factor. The dark colour gets a
    // custom colour on top, so one gradient carries a colour of each kind through the markup.
    grStored.SetStandardValue(RGB(1, 2, 3), RGB(4, 5, 6), 0.25f);
    grStored.clrDark.SetCustomValue(RGB(7, 8, 9));
    RoundTrip([&](CQKVPropExchange* px) { QKVExchangeColorGradient(px, _T("Gradient"), &grStored); },
              [&](CQKVPropExchange* px) { QKVExchangeColorGradient(px, _T("Gradient"), &grLoaded); });
    EXPECT_EQ(RGB(1, 2, 3), grLoaded.clrLight.GetStandardColor());
    // The unset custom colour has to come back as -1. If it came back as a real colour, it would
    // hide the standard colour from then on.
    EXPECT_EQ((COLORREF)-1, grLoaded.clrLight.GetCustomColor());
    EXPECT_EQ(RGB(7, 8, 9), grLoaded.clrDark.GetCustomColor());
    EXPECT_FLOAT_EQ(0.25f, grLoaded.fGradientFactor);
}

TEST_F(ThemeExchange, LogFontSections)
{
    // lfLoaded is left without values on purpose of the comparison below: equal bytes then mean
    // that loading filled each field and the whole face name buffer, its tail included.
    LOGFONT lfStored = TestLogFont(_T("Tahoma"), -13, FW_BOLD), lfLoaded;
    RoundTrip([&](CQKVPropExchange* px) { EXPECT_TRUE(QKVExchangeLogFont(px, _T("Font"), &lfStored)); },
              [&](CQKVPropExchange* px) { EXPECT_TRUE(QKVExchangeLogFont(px, _T("Font"), &lfLoaded)); });
    EXPECT_EQ(0, memcmp(&lfStored, &lfLoaded, sizeof(LOGFONT)));

    // Another version is refused and loads as zeros.
    LoadFrom(_T("<Root CompactMode=\"1\"><Font Version=\"2\" Height=\"-13\" FaceName=\"Tahoma\"/></Root>"), [&](CQKVPropExchange* px) {
        // The height and the face name in the markup are good, yet nothing of them is taken: the
        // version decides before the other attributes count. lfLoaded held the Tahoma font until
        // here, so the zeros are written by the refused load.
        EXPECT_FALSE(QKVExchangeLogFont(px, _T("Font"), &lfLoaded));
    });
    LOGFONT lfZero;
    ZeroMemory(&lfZero, sizeof(lfZero));
    EXPECT_EQ(0, memcmp(&lfZero, &lfLoaded, sizeof(LOGFONT)));

    // A face name of 40 characters keeps 31 and its terminator.
    LoadFrom(_T("<Root CompactMode=\"1\"><Font Version=\"1\" FaceName=\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn\"/></Root>"),
             [&](CQKVPropExchange* px) { EXPECT_TRUE(QKVExchangeLogFont(px, _T("Font"), &lfLoaded)); });
    // LF_FACESIZE is 32 with the terminator: the 26 capitals and the five letters a to e make 31.
    EXPECT_STREQ(_T("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"), lfLoaded.lfFaceName);
}

TEST_F(ThemeExchange, FontValuesReloadOnlyWhatChanged)
{
    CQKVCalendarThemeFontValue value;
    LOGFONT lfStandard = TestLogFont(_T("Tahoma"), -11), lfCustom = TestLogFont(_T("Arial"), -15);
    value.SetStandardValue(&lfStandard);
    value.SetCustomValue(&lfCustom);
    // The pointers serve as identity marks: a font value that rebuilt its font would have another
    // CFont object, though the font looks the same.
    CFont* pStandardBefore = value.GetStandardValue();

    CQKVCalendarThemeFontValue loaded;
    loaded.SetStandardValue(&lfStandard);
    CFont* pLoadedStandard = loaded.GetStandardValue();
    // The stored standard font equals the one already in "loaded", so only the custom font, which
    // "loaded" does not have, must be created.
    RoundTrip([&](CQKVPropExchange* px) { QKVExchangeFontValue(px, _T("Font"), &value); },
              [&](CQKVPropExchange* px) { QKVExchangeFontValue(px, _T("Font"), &loaded); });
    EXPECT_EQ(pLoadedStandard, loaded.GetStandardValue()) << "an unchanged standard font keeps its object";
    ASSERT_TRUE(loaded.IsCustomValue());
    LOGFONT lf;
    loaded.GetValue()->GetLogFont(&lf);
    EXPECT_STREQ(_T("Arial"), lf.lfFaceName);
    EXPECT_EQ(pStandardBefore, value.GetStandardValue()) << "storing changes nothing";

    // A stored custom block of zeros removes the custom font while a standard font is set ...
    CQKVCalendarThemeFontValue noCustom;
    noCustom.SetStandardValue(&lfStandard);
    // A value without a custom font still writes its custom block, filled with zeros. On loading,
    // zeros mean "no font" and not "leave as it is", which is how the Arial font of the first
    // round goes away.
    RoundTrip([&](CQKVPropExchange* px) { QKVExchangeFontValue(px, _T("Font"), &noCustom); },
              [&](CQKVPropExchange* px) { QKVExchangeFontValue(px, _T("Font"), &loaded); });
    EXPECT_FALSE(loaded.IsCustomValue());
    EXPECT_TRUE(loaded.IsStandardValue());

    // ... and keeps it when the stored standard block is zeros too: the standard goes first.
    CQKVCalendarThemeFontValue empty;
    // The load before has removed the custom font, so it is set again: "loaded" now has both fonts
    // and the stored value has neither.
    loaded.SetCustomValue(&lfCustom);
    // A custom value cannot be removed without a standard one. Once the zeros have removed the
    // standard font, the zeros of the custom block therefore change nothing. Handled in the other
    // order, the custom font would still find its standard font and be removed.
    RoundTrip([&](CQKVPropExchange* px) { QKVExchangeFontValue(px, _T("Font"), &empty); },
              [&](CQKVPropExchange* px) { QKVExchangeFontValue(px, _T("Font"), &loaded); });
    EXPECT_EQ(NULL, loaded.GetStandardValue());
    EXPECT_TRUE(loaded.IsCustomValue());
}

TEST(ThemeValues, ArchiveFormOfFontValuesIsTwoNarrowLogFonts)
{
    CQKVCalendarThemeFontValue value;
    LOGFONT lf = TestLogFont(_T("Tahoma"), -12);
    value.SetStandardValue(&lf);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        value.Serialize(ar);
    }
    // Two blocks of 60 bytes, standard and custom, both written whether set or not. A block is
    // five LONGs (20 bytes), eight single bytes and 32 narrow characters. A wide LOGFONT would
    // take 92 bytes, so the form does not depend on the character set of the build.
    EXPECT_EQ(120u, file.GetLength());
    file.SeekToBegin();
    BYTE arBytes[60];
    file.Read(arBytes, 60);
    // Seven bytes, to compare the terminator as well.
    EXPECT_EQ(0, memcmp(arBytes + 28, "Tahoma", 7)) << "the face name narrow, after 28 bytes of numbers";

    CQKVCalendarThemeFontValue loaded;
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
    }
    LOGFONT lfLoaded;
    ASSERT_TRUE(loaded.GetStandardValue());
    loaded.GetStandardValue()->GetLogFont(&lfLoaded);
    EXPECT_STREQ(_T("Tahoma"), lfLoaded.lfFaceName);
    EXPECT_EQ(-12, lfLoaded.lfHeight);
    // The second block was all zeros, which loads as no custom font.
    EXPECT_FALSE(loaded.IsCustomValue());

    // A short archive is an error the props state catches, not a read past the end.
    CMemFile shortFile;
    // Half a block: the 28 bytes of numbers are complete and the face name breaks off after two
    // characters.
    shortFile.Write(arBytes, 30);
    shortFile.SeekToBegin();
    CArchive ar(&shortFile, CArchive::load);
    EXPECT_THROW(loaded.Serialize(ar), CArchiveException*);
}

TEST(ThemeValues, StandardAndCustomValues)
{
    CQKVCalendarThemeIntValue value;
    // With neither side set the value counts as default and reads as 0. Afterwards the custom
    // value wins over the standard one, and both are kept side by side.
    EXPECT_TRUE(value.IsDefaultValue());
    EXPECT_EQ(0, value.GetValue());
    value.SetStandardValue(5);
    EXPECT_TRUE(value.IsStandardValue());
    EXPECT_EQ(5, value.GetValue());
    value.SetCustomValue(7);
    EXPECT_TRUE(value.IsCustomValue());
    EXPECT_EQ(7, value.GetValue());
    EXPECT_EQ(5, value.GetStandardValue());
    // Going back to the default only drops the custom value, so the 5 shows again, and the value
    // is a standard one and not a default one.
    value.SetDefaultValue();
    EXPECT_EQ(5, value.GetValue());
    EXPECT_TRUE(value.IsStandardValue());

    // Without a standard value the custom one cannot be removed.
    CQKVCalendarThemeIntValue onlyCustom;
    onlyCustom.SetCustomValue(3);
    onlyCustom.SetDefaultValue();
    EXPECT_EQ(3, onlyCustom.GetValue());

    CQKVCalendarThemeFontValue font;
    LOGFONT lf = TestLogFont(_T("Arial"), -12);
    font.SetStandardValue(&lf);
    font.SetCustomValue(&lf);
    // The cast picks the overload for CFont pointers. NULL removes the custom font here because a
    // standard one is there to take its place.
    font.SetCustomValue((CFont*)NULL);
    EXPECT_FALSE(font.IsCustomValue());
    EXPECT_TRUE(font.IsStandardValue());

    CQKVCalendarTheme::CThemeFontColorSetValue set;
    set.m_clrColor.SetStandardValue(0x00FF0000);
    EXPECT_EQ(0x00FF0000u, set.GetColor());
}

// The archive form the props state reloads from: both set flags and both values of every kind.
TEST(ThemeValues, EveryValueKindComesBackWholeFromItsArchiveForm)
{
    CQKVCalendarThemeIntValue nStored, nLoaded;
    nStored.SetStandardValue(5);
    nStored.SetCustomValue(-7);
    CQKVCalendarThemeRectValue rcStored, rcLoaded;
    rcStored.SetStandardValue(CRect(1, 2, 3, 4));
    CQKVCalendarThemeStringValue strStored, strLoaded;
    strStored.SetCustomValue(_T("custom"));
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        nStored.Serialize(ar);
        rcStored.Serialize(ar);
        strStored.Serialize(ar);
    }
    // Values of their own first: everything must come from the archive.
    nLoaded.SetStandardValue(1);
    rcLoaded.SetCustomValue(CRect(9, 9, 9, 9));
    strLoaded.SetStandardValue(_T("old"));
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load);
        // The values follow one another in the file, so they must be read in the order in which
        // they were written.
        nLoaded.Serialize(ar);
        rcLoaded.Serialize(ar);
        strLoaded.Serialize(ar);
    }
    EXPECT_TRUE(nLoaded.IsCustomValue());
    EXPECT_EQ(-7, nLoaded.GetValue());
    EXPECT_EQ(5, nLoaded.GetStandardValue());
    EXPECT_TRUE(rcLoaded.IsStandardValue());
    EXPECT_EQ(CRect(1, 2, 3, 4), rcLoaded.GetValue());
    EXPECT_TRUE(strLoaded.IsCustomValue());
    // The flag is read directly, because the custom value wins in the other queries and would hide
    // a standard flag left over from "old".
    EXPECT_FALSE(strLoaded.m_bStandardSet);
    EXPECT_STREQ(_T("custom"), strLoaded.GetValue());

    // A rectangle cut short is an error, not a read past the end.
    CMemFile shortFile;
    {
        CArchive ar(&shortFile, CArchive::store);
        rcStored.Serialize(ar);
    }
    // A rectangle value takes 40 bytes: two flags of 4 and two rectangles of 16. The 34 kept here
    // end 10 bytes into the second rectangle, so the flags and the first one can still be read.
    shortFile.SetLength(8 + 16 + 10);
    shortFile.SeekToBegin();
    CArchive ar(&shortFile, CArchive::load);
    EXPECT_THROW(rcLoaded.Serialize(ar), CArchiveException*);
}

TEST_F(ThemeExchange, ValueSections)
{
    CQKVCalendarThemeIntValue stored;
    stored.SetStandardValue(5);
    // Written past SetCustomValue, so the value is there while its flag stays off.
    stored.m_Custom = 9;   // not set: written, and kept, as 0
    CString strXml = RoundTrip([&](CQKVPropExchange* px) { stored.DoPropExchange(px, _T("Value")); },
                               [&](CQKVPropExchange*) {});
    // Storing works on the object itself: a side whose flag is off is cleared to 0 in memory, not
    // only in the markup.
    EXPECT_EQ(0, stored.m_Custom);
    EXPECT_GE(strXml.Find(_T("IsStandardSet=\"1\"")), 0) << CStringA(strXml).GetString();
    EXPECT_GE(strXml.Find(_T("Standard=\"5\"")), 0);

    // A section without "Custom" leaves the custom value as it was.
    CQKVCalendarThemeIntValue loaded;
    // The markup below brings a new standard value and says nothing of the custom side. The 4
    // therefore stays in front, and the 6 can be seen only through GetStandardValue.
    loaded.SetCustomValue(4);
    LoadFrom(_T("<Root CompactMode=\"1\"><Value IsStandardSet=\"1\" Standard=\"6\"/></Root>"),
             [&](CQKVPropExchange* px) { loaded.DoPropExchange(px, _T("Value")); });
    EXPECT_EQ(6, loaded.GetStandardValue());
    EXPECT_TRUE(loaded.IsCustomValue());
    EXPECT_EQ(4, loaded.GetValue());

    CQKVCalendarThemeRectValue rect;
    rect.SetCustomValue(CRect(1, 2, 3, 4));
    // The flag is in the markup but the rectangle is not. The side stays set and its old (1, 2, 3,
    // 4) is replaced by an empty rectangle, unlike a section that lacks the flag too.
    LoadFrom(_T("<Root CompactMode=\"1\"><R IsCustomSet=\"1\"/></Root>"), [&](CQKVPropExchange* px) { rect.DoPropExchange(px, _T("R")); });
    EXPECT_EQ(CRect(0, 0, 0, 0), rect.GetValue()) << "a missing rectangle loads empty";
}

// ------------------------------------------------------------------------------------------------
// Part tree and props state

TEST(ThemePartTree, AttachingBuildsTheChildrenAndLinksThemAndTheTheme)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    EXPECT_EQ(NULL, ptrTheme->GetParentPart()) << "the theme attached with itself as parent has none";
    EXPECT_EQ(ptrTheme.GetInterface(), ptrTheme->GetTheme());
    // The count is the number of slots, filled or not, so code that walks the children must expect
    // NULL from GetChild, as for slot 1 below.
    ASSERT_EQ(10, ptrTheme->GetChildCount());
    EXPECT_EQ(ptrTheme->m_pFirst, ptrTheme->GetChild(0));
    EXPECT_EQ(NULL, ptrTheme->GetChild(1));
    EXPECT_EQ(ptrTheme.GetInterface(), ptrTheme->m_pSecond->GetParentPart());
    // The formula lies two levels down: its theme is the root of the tree, while its parent is the
    // header directly above it.
    EXPECT_EQ(ptrTheme.GetInterface(), ptrTheme->m_pHeader->m_pFormula->GetTheme());
    EXPECT_EQ(ptrTheme->m_pHeader, ptrTheme->m_pHeader->m_pFormula->GetParentPart());

    // A part alone: ten empty slots that every walk skips.
    CQKVSmartPtrInternalT<CQKVCalendarThemePart> ptrLeaf(new CQKVCalendarThemePart());
    ptrLeaf->SetTheme(ptrTheme, ptrTheme);
    EXPECT_EQ(10, ptrLeaf->GetChildCount());
    EXPECT_FALSE(ptrLeaf->OnTimer(5));
    ptrLeaf->OnBeforeDestroy();
    ptrLeaf->RefreshMetrics(TRUE);

    // Refreshing without children does nothing; with them it reaches every part.
    int nBefore = ptrTheme->m_pFirst->m_nRefreshes;
    // The qualified name calls the base class version directly, past any override in the theme.
    ptrTheme->CQKVCalendarThemePart::RefreshMetrics(FALSE);
    EXPECT_EQ(nBefore, ptrTheme->m_pFirst->m_nRefreshes);
    // Changing the paint theme refreshes the whole tree, and each part once: the count goes up by
    // exactly 1.
    ptrTheme->SetPaintTheme(2);
    EXPECT_EQ(nBefore + 1, ptrTheme->m_pFirst->m_nRefreshes);
}

TEST(ThemePartTree, TimersStopAtTheFirstTakerAndBeforeDestroyReachesAll)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    // The walk goes by slot. The first part counts the timer and declines, the second counts it
    // and takes it, and that answer becomes the theme's.
    EXPECT_TRUE(ptrTheme->OnTimer(42));
    EXPECT_EQ(1, ptrTheme->m_pFirst->m_nTimers);
    EXPECT_EQ(1, ptrTheme->m_pSecond->m_nTimers);

    // Removing a control that was never set tells nobody; removing a set one tells every part first.
    CTestControl control;
    ptrTheme->SetControl(NULL);
    EXPECT_EQ(0, ptrTheme->m_pFirst->m_nBeforeDestroy);
    // Only the step from a set control to NULL tells the parts, so the counts are 0 before this
    // pair of calls and 1 after it.
    ptrTheme->SetControl(&control);
    ptrTheme->SetControl(NULL);
    EXPECT_EQ(1, ptrTheme->m_pFirst->m_nBeforeDestroy);
    EXPECT_EQ(1, ptrTheme->m_pSecond->m_nBeforeDestroy);
    EXPECT_EQ(NULL, ptrTheme->GetControl());
    EXPECT_EQ(0u, ptrTheme->SetTimer(100)) << "no control: no timer";
}

TEST_F(ThemeExchange, StoringEmptiesEachChildSectionLoadingDoesNot)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    ptrTheme->m_pFirst->m_nValue.SetCustomValue(11);
    ptrTheme->m_clrBase.SetCustomValue(RGB(1, 2, 3));
    // A second theme with its own defaults, so that 11 and the base colour can have come only
    // through the markup.
    CTestThemePtr ptrLoaded(new CTestTheme());
    CString strXml = RoundTrip([&](CQKVPropExchange* px) { ptrTheme->DoPropExchange(px); },
                               [&](CQKVPropExchange* px) { ptrLoaded->DoPropExchange(px); });
    // In storing, the section is emptied before the part writes, so that nothing of an earlier
    // save stays in it. In loading it must not be, or the data would be gone before it is read.
    // The braces make a vector of one element here, not one of a given size.
    EXPECT_EQ(std::vector<BOOL>{TRUE}, ptrTheme->m_pFirst->m_arSectionEmptied);
    EXPECT_EQ(std::vector<BOOL>{FALSE}, ptrLoaded->m_pFirst->m_arSectionEmptied);
    EXPECT_EQ(11, ptrLoaded->m_pFirst->m_nValue.GetValue());
    EXPECT_EQ(RGB(1, 2, 3), ptrLoaded->m_clrBase.GetColor());
    EXPECT_GE(strXml.Find(_T("<QKVCalendarTheme")), 0);
    EXPECT_GE(strXml.Find(_T("<First")), 0);
    EXPECT_GE(strXml.Find(_T("<HeightFormula")), 0) << "a child of a child has its section inside its parent's";
}

TEST(ThemePropsState, ContextsSaveNotifyAndRestoreForTheirItemKinds)
{
    // Static, because the lambda below captures nothing and can still use it. It outlives the
    // test, so it is cleared first in case the test runs again in the same process.
    static std::vector<std::pair<WPARAM, LPARAM>> s_arSent;
    s_arSent.clear();
    CTestControl control;
    CTestThemePtr ptrTheme(new CTestTheme());
    ptrTheme->SetControl(&control);
    CRecordingPart* pPart = ptrTheme->m_pFirst;
    pPart->m_nValue.SetStandardValue(1);
    CNotificationRecorder recorder(control.GetConnection(), {QKV_NC_CALENDAR_BEFORE_DRAW_THEME_OBJECT});
    recorder.m_pfnOnEvent = [](DWORD, WPARAM wParam, LPARAM lParam) { s_arSent.push_back({wParam, lParam}); };
    control.EnableSendNotifications(FALSE);   // the before-draw notification is always sent

    // A kind the theme has not switched on: nothing saved, sent or restored.
    {
        // The second argument is the item kind, a flag that the theme must have switched on. The
        // theme has no flags set yet, so the context does nothing, and the 2 set inside the block
        // is still there after it.
        CQKVCalendarThemePart::CQKVPropsStateContext context(pPart, 4);
        EXPECT_FALSE(context.IsActive());
        EXPECT_EQ(0, pPart->GetPropsState()->GetCount());
        EXPECT_EQ(0, context.SendBeforeDrawThemeObject(7));
        pPart->m_nValue.SetStandardValue(2);
    }
    EXPECT_EQ(2, pPart->m_nValue.GetValue());

    ptrTheme->SetFlags(2);
    // IsFlagSet asks for a common bit: 6 & 2 is 2 and counts as set though bit 4 is not, while 0
    // has no bit in common with anything.
    EXPECT_FALSE(ptrTheme->IsFlagSet(0));
    EXPECT_TRUE(ptrTheme->IsFlagSet(6));
    {
        // The constructor saves an image of the part with the value 2; each restore below comes
        // back to it.
        CQKVCalendarThemePart::CQKVPropsStateContext context(pPart, 2);
        ASSERT_TRUE(context.IsActive());
        for (LPARAM lItem : {10, 11})
        {
            context.SendBeforeDrawThemeObject(lItem);
            pPart->m_nValue.SetCustomValue(99);   // a receiver's change for one item
            // RestoreState loads the image and keeps it, so one save serves all items of a loop:
            // item 11 starts from the same values as item 10.
            context.RestoreState();
            EXPECT_EQ(2, pPart->m_nValue.GetValue());
        }
        // Not restored by hand: the destructor has to undo it. The 2 after the block shows that it
        // does, and the count of 0 that it also takes the image from the stack.
        pPart->m_nValue.SetCustomValue(50);
        // The part's own switch turns the notification off while the context stays active. Item 12
        // is thus missing from the list checked below. The switch is put back because item 13 is
        // expected later.
        pPart->m_bSendBeforeDrawThemeObject = FALSE;
        context.SendBeforeDrawThemeObject(12);
        pPart->m_bSendBeforeDrawThemeObject = TRUE;
    }
    EXPECT_EQ(2, pPart->m_nValue.GetValue()) << "the last restore pops the image";
    EXPECT_EQ(0, pPart->GetPropsState()->GetCount());
    // wParam carries the item kind of the context and lParam the item.
    EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 10}, {2, 11}}), s_arSent);

    // A context with bClearAll throws stale images away first; flag 0 always saves.
    pPart->GetPropsState()->SaveState();
    pPart->GetPropsState()->SaveState();
    {
        CQKVCalendarThemePart::CQKVPropsStateContext context(pPart, 0, TRUE);
        EXPECT_EQ(1, pPart->GetPropsState()->GetCount());
        // After Discard the context is inactive, and its destructor has nothing left to restore.
        // The image is off the stack all the same.
        context.Discard();
        EXPECT_FALSE(context.IsActive());
    }
    EXPECT_EQ(0, pPart->GetPropsState()->GetCount());

    // A context made inactive and opened at its first item takes the constructor's steps then; opening
    // an active one again ends its own image first, so the stack never grows.
    {
        // Without a part the context is inactive and may be opened later, when there is a first
        // item to draw.
        CQKVCalendarThemePart::CQKVPropsStateContext context(NULL, 0);
        EXPECT_FALSE(context.IsActive());
        pPart->GetPropsState()->SaveState();
        // Clearing comes before the flag is looked at: the stale image goes away although the
        // context does not become active.
        context.Open(pPart, 4, TRUE);
        EXPECT_FALSE(context.IsActive()) << "flag 4 is not set";
        EXPECT_EQ(0, pPart->GetPropsState()->GetCount()) << "bClearAll still cleared";
        context.Open(pPart, 2);
        ASSERT_TRUE(context.IsActive());
        pPart->m_nValue.SetCustomValue(77);
        // Opening again restores the image saved by the first Open, which removes the 77, then
        // takes a new one. Without that first step the custom value would be saved as if it were
        // the part's own and the stack would hold two images.
        context.Open(pPart, 2);
        EXPECT_EQ(2, pPart->m_nValue.GetValue());
        EXPECT_EQ(1, pPart->GetPropsState()->GetCount());
        s_arSent.clear();
        context.SendBeforeDrawThemeObject(13);
        EXPECT_EQ((std::vector<std::pair<WPARAM, LPARAM>>{{2, 13}}), s_arSent);
    }
    EXPECT_EQ(0, pPart->GetPropsState()->GetCount());
    ptrTheme->SetControl(NULL);
}

// The image of a part holds its whole subtree: a change a receiver made to a child's child comes back too.
TEST(ThemePropsState, AStateCoversEveryPartBelow)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    ptrTheme->m_pFirst->m_nValue.SetStandardValue(1);
    ptrTheme->m_pSecond->m_nValue.SetStandardValue(2);
    CFormula* pFormula = ptrTheme->m_pHeader->m_pFormula;
    pFormula->SetStandardValue(3, 4, 5);
    {
        // The flag 0 needs no SetFlags on the theme. The part is the theme itself, the root, so
        // one image holds all the parts.
        CQKVCalendarThemePart::CQKVPropsStateContext context(ptrTheme, 0);
        ASSERT_TRUE(context.IsActive());
        ptrTheme->m_pFirst->m_nValue.SetCustomValue(10);
        // The first part is changed on its custom side and this one on its standard side, so the
        // image has to bring back both values and flags.
        ptrTheme->m_pSecond->m_nValue.SetStandardValue(20);
        pFormula->SetStandardValue(30, 40, 50);
        context.RestoreState();
        EXPECT_EQ(1, ptrTheme->m_pFirst->m_nValue.GetValue());
        EXPECT_FALSE(ptrTheme->m_pFirst->m_nValue.IsCustomValue());
        EXPECT_EQ(2, ptrTheme->m_pSecond->m_nValue.GetValue());
        // 3 * 100 / 4 + 5 is 80. The changed formula would give 30 * 100 / 40 + 50 = 125.
        EXPECT_EQ(3 * 100 / 4 + 5, pFormula->Calculate(100));
    }
}

TEST(ThemePropsState, AContextWhoseSaveFailedRestoresNothing)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    CRecordingPart* pPart = ptrTheme->m_pFirst;
    pPart->m_nValue.SetStandardValue(1);
    pPart->GetPropsState()->SaveState();   // an image another context saved
    pPart->m_nValue.SetStandardValue(2);
    {
        // On only while the constructor saves. Loading uses the same Serialize, so with the switch
        // still on a wrong restore would throw, while with it off the restore would show as the
        // value 1 below.
        pPart->m_bFailSerialize = TRUE;
        CQKVCalendarThemePart::CQKVPropsStateContext context(pPart, 0);
        pPart->m_bFailSerialize = FALSE;
        EXPECT_FALSE(context.IsActive());
        // The one image is the one saved before. The failed save has left nothing of its own on
        // the stack, so the context has nothing it could take off.
        EXPECT_EQ(1, pPart->GetPropsState()->GetCount());
    }
    EXPECT_EQ(2, pPart->m_nValue.GetValue()) << "the other image was not loaded";
    EXPECT_EQ(1, pPart->GetPropsState()->GetCount());
}

// ------------------------------------------------------------------------------------------------
// Theme object and colours set

TEST(ThemeObject, ColoursSetArithmeticAndNames)
{
    CQKVSmartPtrInternalT<CQKVCalendarTheme::CTOColorsSet> ptrSet(new CQKVCalendarTheme::CTOColorsSet());
    // Ids from the threshold on darken the base colour by their amount; those below it lighten it.
    ptrSet->SetDarkenThreshold(5000);
    ptrSet->SetColor(101, "DayViewCellWorkBk", 255);
    ptrSet->SetColor(5001, "SelectedBk", 114);
    const COLORREF clrBase = RGB(50, 70, 200);
    // The full amount of 255 lightens every channel up to white, whatever the base colour is.
    EXPECT_EQ(RGB(255, 255, 255), ptrSet->GetColor(101, clrBase));
    // Darkening by 114 leaves 255 - 114 = 141 parts of 255. MulDiv rounds to the nearest number,
    // so 50, 70 and 200 become 28, 39 and 111; plain integer division would give 27, 38 and 110.
    EXPECT_EQ(RGB(::MulDiv(50, 141, 255), ::MulDiv(70, 141, 255), ::MulDiv(200, 141, 255)), ptrSet->GetColor(5001, clrBase));
    EXPECT_EQ(clrBase, ptrSet->GetColor(7, clrBase)) << "unknown below the threshold";
    EXPECT_EQ(clrBase, ptrSet->GetColor(7007, clrBase)) << "unknown above it";
    EXPECT_EQ(RGB(128, 128, 128), ptrSet->GetColor(7)) << "-1: the set's own base colour";
    EXPECT_STREQ(_T("SelectedBk"), ptrSet->GetColorName(5001));
    // An id that was never set has the amount 0, in line with the unchanged base colours above.
    EXPECT_EQ(0, ptrSet->GetColorAmount(4));

    // A name longer than the record's buffer is cut, not copied past it.
    std::string strLong(300, 'n');
    ptrSet->SetColor(9, strLong.c_str(), 10);
    // 127 characters and the terminator. Only the name is cut: the amount of the same record is
    // stored in full.
    EXPECT_EQ(127, ptrSet->GetColorName(9).GetLength());
    EXPECT_EQ(10, ptrSet->GetColorAmount(9));
}

TEST(ThemeObject, BaseValuesAndFontInitialisation)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    EXPECT_EQ(RGB(50, 70, 200), ptrTheme->m_clrBase.GetColor());
    LOGFONT lf;
    ptrTheme->m_fntBaseFontBold.GetValue()->GetLogFont(&lf);
    EXPECT_EQ(FW_BOLD, lf.lfWeight);

    CQKVCalendarThemeFontValue bold;
    LOGFONT lfBold = TestLogFont(_T("Arial"), -14, FW_BOLD);
    bold.SetStandardValue(&lfBold);
    // The value has a font, so only the weight is made normal and the height stays. The empty
    // value below has nothing to start from and gets the theme's base font.
    ptrTheme->InitFontValue(&bold);
    bold.GetValue()->GetLogFont(&lf);
    EXPECT_EQ(FW_NORMAL, lf.lfWeight);
    EXPECT_EQ(-14, lf.lfHeight);

    CQKVCalendarThemeFontValue none;
    ptrTheme->InitFontValue(&none);
    ASSERT_TRUE(none.GetValue());
    LOGFONT lfBase;
    ptrTheme->m_fntBaseFont.GetValue()->GetLogFont(&lfBase);
    none.GetValue()->GetLogFont(&lf);
    EXPECT_STREQ(lfBase.lfFaceName, lf.lfFaceName);

    // Before the glyph is in the image list it is missing, which is no error.
    CDib dib(20, 20);
    // All the glyph functions have to bear a missing image: drawing code calls them without asking
    // first whether the glyph has been added.
    EXPECT_EQ(CSize(0, 0), ptrTheme->GetExpandGlyphSize());
    EXPECT_TRUE(ptrTheme->DrawExpandGlyph(dib.DC(), CRect(0, 0, 20, 20), TRUE, FALSE).IsRectEmpty());
    EXPECT_FALSE(ptrTheme->HitTestExpandGlyph(CPoint(10, 10), CRect(0, 0, 20, 20), TRUE));
    EXPECT_FALSE(ptrTheme->AddImageToList(1, _T("x")));
}

TEST(ThemeObject, ExpandGlyphPlacementAndTransparentPixels)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    const COLORREF RED = RGB(255, 0, 0), GREEN = RGB(0, 255, 0), BLUE = RGB(0, 0, 255), GREY = RGB(90, 90, 90);
    // The top state's top-left pixel and the bottom state's bottom-left pixel are transparent.
    CQKVOffice2007Image* pGlyph = NewStatesImage(ptrTheme->GetImages(), 8, 6, {RED, GREEN, BLUE, GREY}, TRUE,
                                                 {CPoint(0, 0), CPoint(0, 11)});
    ASSERT_TRUE(ptrTheme->GetImageList()->SetBitmap(pGlyph, (UINT)CQKVCalendarTheme::EXPAND_GLYPH_IMAGE_ID, FALSE));
    // The size is that of one state: the image is 24 rows high and holds four.
    EXPECT_EQ(CSize(8, 6), ptrTheme->GetExpandGlyphSize());

    // The glyph sits at the right edge, 20 - 8 = 12, at the top or at 20 - 6 = 14. The states lie
    // in the order top, bottom, hot top, hot bottom.
    struct
    {
        BOOL bTop, bHot;
        CRect rcExpected;
        COLORREF clr;
    } cases[] = {
        {TRUE, FALSE, CRect(12, 0, 20, 6), RED},
        {FALSE, FALSE, CRect(12, 14, 20, 20), GREEN},
        {TRUE, TRUE, CRect(12, 0, 20, 6), BLUE},
        {FALSE, TRUE, CRect(12, 14, 20, 20), GREY},
    };
    for (const auto& c : cases)
    {
        CDib dib(20, 20);
        EXPECT_EQ(c.rcExpected, ptrTheme->DrawExpandGlyph(dib.DC(), CRect(0, 0, 20, 20), c.bTop, c.bHot));
        // Near the middle of the glyph, away from the two transparent pixels. The pixel checked
        // next lies just left of the glyph and keeps the white of the bitmap.
        EXPECT_EQ(c.clr, dib.Pixel(c.rcExpected.left + 4, c.rcExpected.top + 3)) << c.bTop << c.bHot;
        EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(c.rcExpected.left - 1, c.rcExpected.top + 3));
    }

    // One pixel lower than the glyph: nothing drawn.
    CDib dibLow(20, 20);
    // The rectangle is 5 high and the glyph 6. The glyph is not cut or scaled: all 400 pixels stay
    // white, and the empty rectangle tells the caller so.
    EXPECT_TRUE(ptrTheme->DrawExpandGlyph(dibLow.DC(), CRect(0, 0, 20, 5), TRUE, FALSE).IsRectEmpty());
    EXPECT_EQ(400, dibLow.Count(CRect(0, 0, 20, 20), RGB(255, 255, 255)));

    CRect rc(0, 0, 20, 20);
    EXPECT_TRUE(ptrTheme->HitTestExpandGlyph(CPoint(15, 3), rc, TRUE));
    EXPECT_FALSE(ptrTheme->HitTestExpandGlyph(CPoint(12, 0), rc, TRUE)) << "a transparent pixel";
    EXPECT_TRUE(ptrTheme->HitTestExpandGlyph(CPoint(13, 0), rc, TRUE));
    EXPECT_FALSE(ptrTheme->HitTestExpandGlyph(CPoint(11, 3), rc, TRUE)) << "beside the glyph";
    // The point is turned into a pixel of the image: 12 - 12 = 0 across and 19 - 14 = 5 down, in
    // the second state thus row 6 + 5 = 11, the transparent one. One row higher the glyph is hit.
    EXPECT_FALSE(ptrTheme->HitTestExpandGlyph(CPoint(12, 19), rc, FALSE)) << "the bottom glyph's transparent pixel";
    EXPECT_TRUE(ptrTheme->HitTestExpandGlyph(CPoint(12, 18), rc, FALSE));
    EXPECT_FALSE(ptrTheme->HitTestExpandGlyph(CPoint(15, 3), rc, FALSE)) << "the bottom glyph is elsewhere";
}

TEST(ThemeObject, ImagesJoinTheListThroughTheVirtualLookup)
{
    class CLookupTheme : public CTestTheme
    {
    public:
        CQKVOffice2007Image* GetImage(LPCTSTR pcszName) override
        {
            // The name is tested before the string is built and compared, since AddImageToList is
            // called with NULL below.
            return pcszName && CString(pcszName) == _T("Known") ? m_pKnown : NULL;
        }
        CQKVOffice2007Image* m_pKnown = NULL;
    };
    CQKVSmartPtrInternalT<CLookupTheme> ptrTheme(new CLookupTheme());
    ptrTheme->m_pKnown = NewStatesImage(ptrTheme->GetImages(), 4, 4, {RGB(0, 0, 255)}, FALSE);
    EXPECT_FALSE(ptrTheme->AddImageToList(7, _T("Unknown")));
    EXPECT_FALSE(ptrTheme->AddImageToList(7, NULL));
    // The same image goes in under two ids, so the list holds two references to it.
    EXPECT_TRUE(ptrTheme->AddImageToList(7, _T("Known")));
    EXPECT_TRUE(ptrTheme->AddImageToList(8, _T("Known")));
    ASSERT_EQ(ptrTheme->m_pKnown, ptrTheme->GetImageList()->GetBitmap(7));
    EXPECT_EQ(ptrTheme->m_pKnown, ptrTheme->GetImageList()->GetBitmap(8));

    // The list took its own references: dropping the caller's and one entry leaves the image usable.
    ptrTheme->m_pKnown->InternalRelease();
    // Another image takes the place of entry 7, which gives up that entry's reference. Only entry
    // 8 holds the first image now, and drawing it in blue shows that it is still whole.
    ptrTheme->GetImageList()->SetBitmap(NewStatesImage(ptrTheme->GetImages(), 4, 4, {RGB(0, 255, 0)}, FALSE), 7, FALSE);
    CDib dib(4, 4);
    ptrTheme->GetImageList()->GetBitmap(8)->DrawImage(dib.DC(), CRect(0, 0, 4, 4), CRect(0, 0, 4, 4), CRect(0, 0, 0, 0));
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(2, 2));
    EXPECT_EQ(NULL, ptrTheme->CQKVCalendarTheme::GetImage(NULL));
}

TEST(ThemeObject, RoundRectangles)
{
    CQKVPaintManagerColorGradient gradient(RGB(255, 255, 255), RGB(0, 0, 255));
    CDib dib(40, 40);
    DrawRoundRect(dib.DC(), CRect(0, 0, 40, 40), RGB(255, 0, 0), FALSE, &gradient, NULL);
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(20, 0)) << "the border";
    // The gradient runs from white, brightness 255, down to blue, 85, and the two rows lie near
    // its ends.
    EXPECT_GT(Brightness(dib.Pixel(20, 5)), Brightness(dib.Pixel(20, 35))) << "light at the top";
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(0, 0)) << "a round corner";

    // A printer gets the even blend of the two colours instead of a gradient.
    CDib printing(40, 40);
    // The flag alone makes the drawing code treat this memory DC as a printer's, so the printer's
    // path can be tested without one. It is set back as soon as the drawing is done.
    printing.DC()->m_bPrinting = TRUE;
    DrawRoundRect(printing.DC(), CRect(0, 0, 40, 40), (COLORREF)-1, FALSE, &gradient, NULL);
    printing.DC()->m_bPrinting = FALSE;
    COLORREF clrBlend = BlendColors(RGB(255, 255, 255), RGB(0, 0, 255), 0.5);
    EXPECT_EQ(clrBlend, printing.Pixel(20, 5));
    EXPECT_EQ(clrBlend, printing.Pixel(20, 35));

    CDib partly(20, 20);
    // The switches stand for left, top, right and bottom. With a width of 2 the bottom border
    // takes rows 19 and 18, so row 17 is the first white one.
    DrawRectPartly(partly.DC(), CRect(0, 0, 20, 20), RGB(0, 0, 0), 2, TRUE, FALSE, FALSE, TRUE);
    EXPECT_EQ(RGB(0, 0, 0), partly.Pixel(1, 10));
    EXPECT_EQ(RGB(0, 0, 0), partly.Pixel(10, 18));
    EXPECT_EQ(RGB(255, 255, 255), partly.Pixel(10, 17));
    EXPECT_EQ(RGB(255, 255, 255), partly.Pixel(10, 0)) << "no top";
}

TEST(ThemeObject, RoundGradientsStayInsideTheCallersClipAndGiveItBack)
{
    CQKVPaintManagerColorGradient gradient(RGB(0, 0, 255), RGB(0, 0, 128));
    const COLORREF clrWhite = RGB(255, 255, 255);
    CDib dib(40, 40);
    CRgn rgnCaller;
    rgnCaller.CreateRectRgn(0, 0, 20, 40);
    // Windows copies the region into the DC, so rgnCaller stays free to be compared with
    // afterwards.
    dib.DC()->SelectClipRgn(&rgnCaller);
    // The round shape needs a clip region of its own. It has to be combined with the caller's, and
    // the caller's put back after the fill.
    FillRoundRectGradient(dib.DC(), CRect(0, 0, 40, 40), gradient);
    EXPECT_NE(clrWhite, dib.Pixel(10, 20)) << "filled inside the clip";
    EXPECT_EQ(clrWhite, dib.Pixel(30, 20)) << "nothing outside it";

    CRgn rgnAfter;
    // GetClipRgn copies into a region that must exist already, hence the empty one. It returns 1
    // when the DC has a clip region and 0 when it has none.
    rgnAfter.CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(1, ::GetClipRgn(dib.DC()->GetSafeHdc(), (HRGN)rgnAfter.GetSafeHandle()));
    EXPECT_TRUE(::EqualRgn((HRGN)rgnAfter.GetSafeHandle(), (HRGN)rgnCaller.GetSafeHandle()));
    dib.DC()->FillSolidRect(0, 0, 40, 40, RGB(255, 0, 0));
    EXPECT_EQ(clrWhite, dib.Pixel(30, 20)) << "a following fill is still clipped";

    // Without a clip of the caller's, none is left behind.
    CDib unclipped(40, 40);
    FillRoundRectGradient(unclipped.DC(), CRect(0, 0, 40, 40), gradient);
    EXPECT_EQ(0, ::GetClipRgn(unclipped.DC()->GetSafeHdc(), (HRGN)rgnAfter.GetSafeHandle()));
}

TEST(ThemeObject, DoubleBordersAndPartialBorders)
{
    // A double border: the inner rounded rectangle and eight corner pixels in the border colour.
    const COLORREF clrRed = RGB(255, 0, 0), clrWhite = RGB(255, 255, 255);
    CBrush brush;
    brush.CreateSolidBrush(clrWhite);
    // Four mirror images each of (3, 1) and (1, 3) in a rectangle 30 wide and 20 high: x becomes
    // 29 - x and y becomes 19 - y.
    const POINT arCorners[] = {{3, 1}, {1, 3}, {26, 1}, {28, 3}, {26, 18}, {28, 16}, {3, 18}, {1, 16}};
    // Indexed by bDouble: FALSE is 0 and TRUE is 1.
    int arRedCorners[2] = {};
    for (BOOL bDouble : {FALSE, TRUE})
    {
        // Green, so that a pixel which neither the border nor the brush touches can be told from
        // both red and white.
        CDib dib(30, 20, RGB(0, 255, 0));
        DrawRoundRect(dib.DC(), CRect(0, 0, 30, 20), clrRed, bDouble, NULL, &brush);
        EXPECT_EQ(clrRed, dib.Pixel(15, 0));
        EXPECT_EQ(bDouble ? clrRed : clrWhite, dib.Pixel(15, 1)) << bDouble;
        EXPECT_EQ(bDouble ? clrRed : clrWhite, dib.Pixel(1, 10)) << bDouble;
        EXPECT_EQ(clrWhite, dib.Pixel(15, 2));
        for (const POINT& pt : arCorners)
            arRedCorners[bDouble] += dib.Pixel(pt.x, pt.y) == clrRed;
    }
    EXPECT_EQ(8, arRedCorners[TRUE]);
    EXPECT_LT(arRedCorners[FALSE], 8) << "the corner pixels are the double border's own";

    // Partial borders, each side alone, two lines wide: the far sides' lines lie inside the rectangle on
    // the screen and on a printer in MM_TEXT, from the rectangle's own edge in other map modes (here four
    // device pixels a unit, like a printer's).
    const struct
    {
        BOOL bPrinting;
        int nScale;
        int nOffset;
    } dcs[] = {{FALSE, 1, 1}, {TRUE, 1, 1}, {TRUE, 4, 0}};
    const CRect rc(5, 5, 25, 25);
    for (const auto& d : dcs)
    {
        // Per side: the two lines' places, a place beyond the outer line and one inside the inner line.
        const int o = d.nOffset;
        // In the order of the switches of DrawRectPartly: left, top, right, bottom. With an offset
        // of 1 the right border takes the columns 24 and 23, with 0 the columns 25 and 24; the
        // near sides do not depend on the offset.
        const struct
        {
            CPoint ptLines[2], ptBeyond, ptInside;
        } sides[] = {
            {{{5, 15}, {6, 15}}, {4, 15}, {7, 15}},
            {{{15, 5}, {15, 6}}, {15, 4}, {15, 7}},
            {{{25 - o, 15}, {24 - o, 15}}, {26 - o, 15}, {23 - o, 15}},
            {{{15, 25 - o}, {15, 24 - o}}, {15, 26 - o}, {15, 23 - o}},
        };
        for (int nSide = 0; nSide < 4; nSide++)
        {
            CDib dib(120, 120);
            CDC* pDC = dib.DC();
            pDC->m_bPrinting = d.bPrinting;
            if (d.nScale > 1)
            {
                // Windows takes new extents only in a scalable map mode, so the mode is set first.
                // At scale 4 the furthest place looked at, 26, is device pixel 104, which still
                // fits into the 120.
                pDC->SetMapMode(MM_ANISOTROPIC);
                pDC->SetWindowExt(1, 1);
                pDC->SetViewportExt(d.nScale, d.nScale);
            }
            DrawRectPartly(pDC, rc, clrRed, 2, nSide == 0, nSide == 1, nSide == 2, nSide == 3);
            pDC->m_bPrinting = FALSE;
            // The bitmap is read in device pixels while the places are in logical units, so both
            // coordinates are scaled here.
            auto at = [&](CPoint pt) { return dib.Pixel(pt.x * d.nScale, pt.y * d.nScale); };
            const auto& side = sides[nSide];
            EXPECT_EQ(clrRed, at(side.ptLines[0])) << "side " << nSide << ", scale " << d.nScale;
            EXPECT_EQ(clrRed, at(side.ptLines[1])) << "side " << nSide << ", scale " << d.nScale;
            EXPECT_EQ(clrWhite, at(side.ptBeyond)) << "side " << nSide << ", scale " << d.nScale;
            EXPECT_EQ(clrWhite, at(side.ptInside)) << "side " << nSide << ", scale " << d.nScale;
            // Two steps on is the side across: left and right are 0 and 2, top and bottom 1 and 3.
            EXPECT_EQ(clrWhite, at(sides[(nSide + 2) % 4].ptLines[0])) << "the opposite side, " << nSide;
        }
    }
}

TEST(ThemeObject, KeptSolidPensDrawTheirColourPastTheBound)
{
    // A pen comes back for its colour until some hundreds of others were asked for; then a new one,
    // still of the right colour and whole.
    CPen* pRed = QKVCalendarSolidPen(RGB(255, 0, 0));
    ASSERT_TRUE(pRed && pRed->GetSafeHandle());
    EXPECT_EQ(pRed, QKVCalendarSolidPen(RGB(255, 0, 0)));
    for (int i = 0; i < 600; i++)
    {
        // 600 different colours: i = 255 gives (255, 0, 7) and i = 256 gives (0, 1, 7). The blue
        // of 7 keeps them all apart from the red asked for first.
        COLORREF clr = RGB(i % 256, i / 256, 7);
        LOGPEN lp = {};
        // GetObject returns the size only for a living pen, so this also shows that the pen just
        // handed out has not been deleted. pRed must not be used after this loop, as its pen may
        // have been replaced.
        ASSERT_EQ((int)sizeof(lp), ::GetObject(QKVCalendarSolidPen(clr)->GetSafeHandle(), sizeof(lp), &lp)) << i;
        ASSERT_EQ(clr, lp.lopnColor) << i;
    }
    CDib dib(8, 8);
    DrawRectPartly(dib.DC(), CRect(0, 0, 8, 8), RGB(255, 0, 0), 1, TRUE, FALSE, FALSE, FALSE);
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(0, 4));
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(1, 4));
}

// ------------------------------------------------------------------------------------------------
// Header, formula and glyph parts

// The header's three texts: the left one from the text rectangle's left, the right one from the left
// text's end, the centre one between them; sides wider than the header leave an empty centre.
TEST(ThemeParts, HeaderTextRectanglesFollowTheLeftAndRightWidths)
{
    struct CRecordingHeader : public CHeader
    {
        // DrawText reports these widths in place of measured ones, so the expected rectangles do
        // not depend on the fonts of the machine.
        int nLeftWidth = 0, nRightWidth = 0;
        std::vector<std::pair<CRect, UINT>> arTexts;
        // A rectangle the header would not produce, to show whether the centre text was asked for
        // at all.
        CRect rcCenter = CRect(-1, -1, -1, -1);
        void DrawText(CDC*, CRect rc, int, LPCTSTR, UINT uFormat, int* pnWidth) override
        {
            arTexts.push_back({rc, uFormat});
            *pnWidth = (uFormat & DT_RIGHT) ? nRightWidth : nLeftWidth;
        }
        void DrawTextCenter(CDC*, CRect rc, int, LPCTSTR, int*) override { rcCenter = rc; }
    } header;
    CDib dib(300, 30);
    // The header (10, 0, 210, 20) has the text rectangle (15, 1, 207, 17).
    const struct
    {
        LPCTSTR pszLeft, pszRight;
        int nLeftWidth, nRightWidth;
        CRect rcRight, rcCenter;
    } cases[] = {
        {_T("Mon"), _T("4"), 30, 40, CRect(45, 1, 207, 17), CRect(46, 1, 166, 17)},
        {_T(""), _T("4"), 30, 40, CRect(15, 1, 207, 17), CRect(16, 1, 166, 17)},
        {_T("Mon"), NULL, 30, 40, CRect(), CRect(46, 1, 206, 17)},
        {_T("Monday"), _T("4"), 250, 40, CRect(207, 1, 207, 17), CRect(207, 1, 207, 17)},
        {_T("Mon"), _T("March"), 30, 190, CRect(45, 1, 207, 17), CRect(46, 1, 46, 17)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nLeftWidth << " " << c.nRightWidth);
        header.nLeftWidth = c.nLeftWidth;
        header.nRightWidth = c.nRightWidth;
        header.arTexts.clear();
        header.Draw(dib.DC(), CRect(10, 0, 210, 20), 0, c.pszLeft, _T("Centre"), c.pszRight);
        std::vector<std::pair<CRect, UINT>> expected;
        // An empty left text and a missing right text are not drawn at all, and their widths count
        // as 0. 0x824 is DT_NOPREFIX, DT_SINGLELINE and DT_VCENTER; 0x826 adds DT_RIGHT.
        if (*c.pszLeft)
            expected.push_back({CRect(15, 1, 207, 17), 0x824u});
        if (c.pszRight)
            expected.push_back({c.rcRight, 0x826u});
        EXPECT_EQ(expected, header.arTexts);
        EXPECT_EQ(c.rcCenter, header.rcCenter);
    }

    // The centre text is centred only when it is narrower than its rectangle; a wider one starts at the
    // left, so that its beginning shows.
    CTestThemePtr ptrTheme(new CTestTheme());
    CHeader* pHeader = ptrTheme->m_pHeader;
    const CRect rc(10, 0, 110, 20);
    for (LPCTSTR pszText : {_T("ab"), _T("A text much wider than the header")})
    {
        CDib drawn(120, 20), expected(120, 20);
        pHeader->DrawTextCenter(drawn.DC(), rc, 0, pszText);
        // Selects the font and colour of the header into the second bitmap. It has to come before
        // the text is measured, because the extent depends on the selected font.
        CQKVFontDC fontDC(expected.DC(), pHeader->m_TextCenter.fcsetNormal.GetFont(),
                          pHeader->m_TextCenter.fcsetNormal.GetColor());
        CRect rcText(rc);
        BOOL bNarrow = expected.DC()->GetTextExtent(pszText).cx < rc.Width();
        expected.DC()->DrawText(pszText, -1, rcText,
                                DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | (bNarrow ? DT_CENTER : 0));
        EXPECT_EQ(0, memcmp(drawn.Bits(), expected.Bits(), 120 * 20 * 4)) << (LPCSTR)CStringA(pszText);
        // At least one pixel is not white. Two bitmaps left blank would be equal as well.
        EXPECT_GT(120 * 20 - drawn.Count(CRect(0, 0, 120, 20), RGB(255, 255, 255)), 0);
    }
}

TEST(ThemeParts, HeaderTextStatesAndHeights)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    CHeader* pHeader = ptrTheme->m_pHeader;
    // Bit 0x1 is selected and 0x2 is today, and both together have a set of their own. 0x4 makes
    // no difference, but 0x8 overrules the selection: 0x9 gives the normal set.
    struct CASE
    {
        int nFlags;
        CQKVCalendarTheme::CThemeFontColorSetValue* pExpected;
    } cases[] = {
        {0x3, &pHeader->m_TextCenter.fcsetTodaySelected}, {0x7, &pHeader->m_TextCenter.fcsetTodaySelected},
        {0x9, &pHeader->m_TextCenter.fcsetNormal},        {0x4, &pHeader->m_TextCenter.fcsetNormal},
        {0x1, &pHeader->m_TextCenter.fcsetSelected},      {0x2, &pHeader->m_TextCenter.fcsetToday},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(c.pExpected, pHeader->m_TextCenter.GetFontColorSet(c.nFlags)) << c.nFlags;

    CDib dib(10, 10);
    CFont* arFonts[1] = {ptrTheme->m_fntBaseFontBold.GetValue()};
    int nTallest = 0;
    CQKVCalendarDrawUtils::GetTallestFont(arFonts, 1, dib.DC(), &nTallest);
    // The value of 100 passed in plays no part: the formula works on the tallest font. A font 13
    // high gives 13 * 13 / 10 + 1 = 17. The header without a theme below falls back to 19.
    EXPECT_EQ(1 + nTallest * 13 / 10, pHeader->CalcHeight(dib.DC(), 100)) << "the refreshed formula 13/10/1";
    CHeader plain;
    EXPECT_EQ(19, plain.CalcHeight(dib.DC(), 100));
    EXPECT_EQ(-100, pHeader->m_bkNormal.m_nBitmapID.GetValue());
    EXPECT_EQ(-101, pHeader->m_bkTodaySelected.m_nBitmapID.GetValue());
}

TEST(ThemeParts, FormulaArithmeticStaysInRange)
{
    CQKVSmartPtrInternalT<CFormula> ptrFormula(new CFormula());
    // The standard formula: 13 * 14 / 10 is 18 after truncation, and the constant makes it 19. The
    // multiplication comes first; 14 / 10 alone would truncate to 1.
    EXPECT_EQ(19, ptrFormula->Calculate(13)) << "14 / 10 + 1";
    // Results outside the range of int are held at its ends and do not wrap. INT_MIN / -1 is one
    // more than INT_MAX, and a plain 32-bit division of the two is an overflow.
    struct CASE
    {
        int nMultiplier, nDivisor, nConstant, nValue, nResult;
    } cases[] = {
        {-3, 2, 0, 5, -7},                    // truncation towards zero
        {13, 0, 1, 10, 131},                  // a divisor of 0 counts as 1
        {INT_MAX, 1, 0, INT_MAX, INT_MAX},    // loaded values that overflow 32 bits
        {1, -1, 0, INT_MIN, INT_MAX},         // INT_MIN / -1
        {1, 1, INT_MIN, -5, INT_MIN},
    };
    for (const CASE& c : cases)
    {
        // Set as custom values, so they win over the standard 14 / 10 + 1 that the formula starts
        // with.
        ptrFormula->m_nMultiplier.SetCustomValue(c.nMultiplier);
        ptrFormula->m_nDivisor.SetCustomValue(c.nDivisor);
        ptrFormula->m_nConstant.SetCustomValue(c.nConstant);
        EXPECT_EQ(c.nResult, ptrFormula->Calculate(c.nValue)) << c.nMultiplier << " " << c.nDivisor;
    }
}

TEST(ThemeParts, EventGlyphsFollowTheSwitches)
{
    CTestControl control;
    CQKVCalendarEventPtr ptrMaster = control.GetDataProvider()->CreateNewEvent();
    ptrMaster->SetStartTime(DT(2024, 3, 4, 9));
    ptrMaster->SetEndTime(DT(2024, 3, 4, 10));
    // The event is private and recurring, and has no other property set here that could ask for a
    // glyph, so all switches on give two glyphs and not five.
    ptrMaster->SetPrivate(TRUE);
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    CQKVCalendarEventPtr ptrOccurrence = ptrMaster->CloneForOccurrence(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));

    CQKVSmartPtrInternalT<CQKVCalendarTheme::CTOEventIconsToDraw> ptrIcons(new CQKVCalendarTheme::CTOEventIconsToDraw());
    CUIntArray arIDs, arIndexes;
    ptrIcons->FillIconIDs(arIDs, arIndexes, ptrOccurrence);
    EXPECT_EQ(0, arIDs.GetSize()) << "every switch off";
    ptrIcons->SetStandardValue(TRUE, TRUE, TRUE, TRUE, TRUE);
    ptrIcons->FillIconIDs(arIDs, arIndexes, ptrOccurrence);
    ASSERT_EQ(2, arIDs.GetSize());
    EXPECT_EQ((UINT)-2, arIDs[0]);
    EXPECT_EQ((UINT)-5, arIDs[1]);
    // The index is the place in the glyph list, counted from 0, for the negative id: -2 is at 1
    // and -5 at 4. Both arrays run side by side.
    EXPECT_EQ(1u, arIndexes[0]);
    EXPECT_EQ(4u, arIndexes[1]);
    // An event of NULL still empties the arrays, so a caller never draws the glyphs of the event
    // before.
    ptrIcons->FillIconIDs(arIDs, arIndexes, NULL);
    EXPECT_EQ(0, arIndexes.GetSize());
}

TEST(ThemeParts, HeaderSelectionAndToday)
{
    // Holds the clock at 4 March 2024, 10:00, so that "today" is the Monday of this test whenever
    // it runs.
    CClockScope clock(2024, 3, 4, 10);
    CTestControl control;
    CTestView view(&control, qkvCalendarWeekView);
    CTestDay* pMonday = view.AddDay(DT(2024, 3, 4));
    CTestDay* pTuesday = view.AddDay(DT(2024, 3, 5));
    CTestGroup* pGroup = pMonday->AddGroup();
    pMonday->AddGroup();
    CHeader header;
    EXPECT_TRUE(header.IsToday(pMonday));
    EXPECT_FALSE(header.IsToday(pTuesday));
    EXPECT_FALSE(header.IsToday(NULL));

    // The last argument is the group. The selection is that of group 0, which is pGroup; the
    // second group of the same day is not selected, though the day itself is.
    view.SetSelection(DT(2024, 3, 4), DT(2024, 3, 4), TRUE, 0);
    EXPECT_TRUE(header.IsSelected(pMonday));
    EXPECT_FALSE(header.IsSelected(pTuesday));
    EXPECT_TRUE(header.IsSelected(pGroup));
    EXPECT_FALSE(header.IsSelected(pMonday->GetViewGroup(1))) << "another group";
    view.ResetSelection();
    EXPECT_FALSE(header.IsSelected(pMonday));
}

TEST(ThemeParts, HeaderBackgroundStatesAndHalves)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    CHeader* pHeader = ptrTheme->m_pHeader;
    pHeader->m_clrBaseColor.SetCustomValue(RGB(10, 10, 10));
    pHeader->m_clrTodayBaseColor.SetCustomValue(RGB(20, 20, 20));
    // Two rows of three: 0 is for flag 0x10, 1 for neither, 2 for 0x20, and flag 0x4 adds 3.
    const std::vector<COLORREF> arStates = {RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200),
                                            RGB(200, 200, 0), RGB(0, 200, 200), RGB(200, 0, 200)};
    // Without the image list's entry only the base colour is filled.
    CDib dibPlain(40, 12);
    pHeader->DrawBackground(dibPlain.DC(), CRect(0, 0, 40, 12), 0);
    EXPECT_EQ(480, dibPlain.Count(CRect(0, 0, 40, 12), RGB(10, 10, 10)));

    // The normal and selected backgrounds use id -100, today's -101 (left without an image).
    ptrTheme->GetImageList()->SetBitmap(NewStatesImage(ptrTheme->GetImages(), 8, 6, arStates, FALSE), (UINT)-100, FALSE);
    // With both 0x10 and 0x20 the left half takes the one state and the right half the other: 0x34
    // gives 3 on the left and 5 on the right. Selection alone changes nothing here. Flag 0x2 leads
    // to the id without an image, so today's base colour remains, whatever the other flags are.
    struct
    {
        int nFlags;
        COLORREF clrLeft, clrRight;
    } cases[] = {
        {0x0, arStates[1], arStates[1]},        {0x1, arStates[1], arStates[1]},
        {0x10, arStates[0], arStates[0]},       {0x20, arStates[2], arStates[2]},
        {0x4, arStates[4], arStates[4]},        {0x14, arStates[3], arStates[3]},
        {0x30, arStates[0], arStates[2]},       {0x34, arStates[3], arStates[5]},
        {0x2, RGB(20, 20, 20), RGB(20, 20, 20)}, {0x13, RGB(20, 20, 20), RGB(20, 20, 20)},
    };
    for (const auto& c : cases)
    {
        CDib dib(40, 12);
        pHeader->DrawBackground(dib.DC(), CRect(0, 0, 40, 12), c.nFlags);
        // The two pixels lie in different halves and away from the edges and the middle, where the
        // stretched states meet.
        EXPECT_EQ(c.clrLeft, dib.Pixel(5, 6)) << std::hex << c.nFlags;
        EXPECT_EQ(c.clrRight, dib.Pixel(35, 6)) << std::hex << c.nFlags;
        if (c.nFlags == 0x34)
            dib.Save("header_alone_hot");
    }

    CDib dibNoList(40, 12);
    // Without a theme there is no image list to ask, and the base colour is not filled either: the
    // bitmap keeps its white.
    CHeader detached;
    detached.DrawBackground(dibNoList.DC(), CRect(0, 0, 40, 12), 0);
    EXPECT_EQ(480, dibNoList.Count(CRect(0, 0, 40, 12), RGB(255, 255, 255))) << "no theme: nothing drawn";
}

TEST_F(ThemeExchange, HeaderColoursAndBackgroundsOnLoad)
{
    CTestThemePtr ptrTheme(new CTestTheme());
    CHeader* pHeader = ptrTheme->m_pHeader;
    // The standard colour that the theme's refresh has set, for comparison after the load.
    COLORREF clrRefreshed = pHeader->m_clrBaseColor.GetStandardColor();

    // Saved settings with a custom colour: the refreshed standard colour stays.
    LoadFrom(_T("<Root CompactMode=\"1\"><Header><BaseColor Standard=\"010101\" Custom=\"020202\"/></Header></Root>"),
             [&](CQKVPropExchange* px) { pHeader->DoPropExchange(px); });
    EXPECT_EQ(clrRefreshed, pHeader->m_clrBaseColor.GetStandardColor());
    EXPECT_EQ(RGB(2, 2, 2), pHeader->m_clrBaseColor.GetColor());

    // Without one, the saved standard colour is taken.
    LoadFrom(_T("<Root CompactMode=\"1\"><Header><BaseColor Standard=\"030303\" Custom=\"-1\"/></Header></Root>"),
             [&](CQKVPropExchange* px) { pHeader->DoPropExchange(px); });
    EXPECT_EQ(RGB(3, 3, 3), pHeader->m_clrBaseColor.GetColor());

    // Settings older than schema 23 carry no backgrounds.
    LPCTSTR pszBackground = _T("<Root CompactMode=\"1\"><Header><bkNormal><BitmapID IsCustomSet=\"1\" Custom=\"-7\"/></bkNormal></Header></Root>");
    {
        // Written out in place of LoadFrom, because the schema has to be set between reading the
        // markup and exchanging the part.
        CQKVPropExchangeXMLNode px(TRUE, NULL, _T("Root"));
        ASSERT_TRUE(px.LoadFromString(pszBackground));
        px.SetSchema(22);
        pHeader->DoPropExchange(&px);
        // The markup asks for -7, but the block is passed over at schema 22 and the id set by the
        // refresh stays. The same markup on a node with its schema left alone brings the -7 below.
        EXPECT_EQ(-100, pHeader->m_bkNormal.m_nBitmapID.GetValue());
    }
    LoadFrom(pszBackground, [&](CQKVPropExchange* px) { pHeader->DoPropExchange(px); });
    EXPECT_EQ(-7, pHeader->m_bkNormal.m_nBitmapID.GetValue());

    // Only the texts need a theme: a header not attached to one still loads its backgrounds.
    CHeader detached;
    LoadFrom(pszBackground, [&](CQKVPropExchange* px) { detached.DoPropExchange(px); });
    EXPECT_EQ(-7, detached.m_bkNormal.m_nBitmapID.GetValue());
}
