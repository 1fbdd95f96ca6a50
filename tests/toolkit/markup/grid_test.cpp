// The grid: lengths from text, the overlay without definitions, pixel, auto and star columns and rows,
// spans spread over their range, shrinking to a smaller final size, out-of-range cells and the
// definition collections' errors.
#include "markup/QKVMarkupDrawingContext.h"
#include "markup/QKVMarkupGrid.h"
#include "markup_test_support.h"

#include <string>

namespace
{
// "<ColumnDefinition .../>" for each of the '|'-separated attribute lists, as the grid's columns.
std::string Columns(const std::string& strDefinitions, const char* pszTag = "Column")
{
    std::string str = std::string("<Grid.") + pszTag + "Definitions>";
    size_t nStart = 0;
    while (nStart <= strDefinitions.size())
    {
        size_t nEnd = strDefinitions.find('|', nStart);
        if (nEnd == std::string::npos)
            nEnd = strDefinitions.size();
        str += std::string("<") + pszTag + "Definition " + strDefinitions.substr(nStart, nEnd - nStart) + "/>";
        nStart = nEnd + 1;
    }
    return str + "</Grid." + pszTag + "Definitions>";
}

// The extents of the children's slots along one axis, "start-end" each.
std::string Slots(CQKVMarkupGrid* pGrid, BOOL bColumns)
{
    std::string str;
    for (int i = 0; i < pGrid->GetChildren()->GetCount(); i++)
    {
        const RECT& rc = pGrid->GetChildren()->GetItem(i)->GetFinalRect();
        str += (i ? " " : "") + std::to_string(bColumns ? rc.left : rc.top) + "-" +
               std::to_string(bColumns ? rc.right : rc.bottom);
    }
    return str;
}

std::string ColumnSlots(CQKVMarkupGrid* pGrid)
{
    return Slots(pGrid, TRUE);
}

std::string RowSlots(CQKVMarkupGrid* pGrid)
{
    return Slots(pGrid, FALSE);
}
} // namespace

TEST(MarkupGrid, LengthsFromText)
{
    InitMarkupTypes();
    CMarkupRef<CQKVMarkupGridLength> probe(new CQKVMarkupGridLength());
    EXPECT_EQ(0, probe->GetValue());
    EXPECT_EQ(CQKVMarkupGridLength::unitPixel, probe->GetUnitType());
    struct
    {
        LPCWSTR lpszText;
        BOOL bConverts;
        double dValue;
        int nUnit;
    } cases[] = {
        {L"Auto", TRUE, 1, CQKVMarkupGridLength::unitAuto},
        {L"aUTO", TRUE, 1, CQKVMarkupGridLength::unitAuto},
        {L"*", TRUE, 1, CQKVMarkupGridLength::unitStar},
        {L"2.5*", TRUE, 2.5, CQKVMarkupGridLength::unitStar},
        {L"0*", TRUE, 0, CQKVMarkupGridLength::unitStar},
        {L"40", TRUE, 40, CQKVMarkupGridLength::unitPixel},
        {L"", FALSE},
        {L"Autos", FALSE},
        {L"x*", FALSE},
        {L"1e3", FALSE},
        // A negative weight does not convert: "-1*" beside "1*" would make a weight sum of 0. A negative
        // pixel length does, and lays out as 0.
        {L"-1*", FALSE},
        {L"-5", TRUE, -5, CQKVMarkupGridLength::unitPixel},
    };
    for (const auto& c : cases)
    {
        CMarkupRef<CQKVMarkupString> text(MarkupText(c.lpszText));
        CMarkupRef<CQKVMarkupGridLength> length(static_cast<CQKVMarkupGridLength*>(probe->ConvertFrom(NULL, text)));
        ASSERT_EQ(c.bConverts, length.get() != NULL) << c.lpszText;
        if (!length.get())
            continue;
        EXPECT_EQ(c.dValue, length->GetValue()) << c.lpszText;
        EXPECT_EQ(c.nUnit, length->GetUnitType()) << c.lpszText;
    }
    CMarkupRef<CQKVMarkupInt> number(new CQKVMarkupInt(3));
    EXPECT_EQ(NULL, probe->ConvertFrom(NULL, number));
}

TEST(MarkupGrid, DefinitionErrors)
{
    CMarkupFixture f;
    EXPECT_EQ(NULL, f.Parse("<Grid ColumnDefinitions='*'/>"));
    EXPECT_NE(std::wstring::npos, f.Error().find(L"CQKVMarkupColumnDefinitionCollection class expected"));
    EXPECT_EQ(NULL, f.Parse("<Grid><Grid.RowDefinitions><ColumnDefinition/></Grid.RowDefinitions></Grid>"));
    EXPECT_NE(std::wstring::npos, f.Error().find(L"'CQKVMarkupColumnDefinition' object cannot be added to "
                                                 L"'CQKVMarkupRowDefinitionCollection'"));
    EXPECT_EQ(NULL, f.Parse(("<Grid>" + Columns("Width='-1*'|Width='1*'") + "</Grid>").c_str()));
    CQKVMarkupGrid* pGrid = f.ParseAs<CQKVMarkupGrid>(("<Grid>" + Columns("|Width='Auto'") + "</Grid>").c_str());
    ASSERT_TRUE(pGrid != NULL);
    ASSERT_EQ(2, pGrid->GetColumnDefinitions()->GetCount());
    EXPECT_EQ(pGrid, pGrid->GetColumnDefinitions()->GetLogicalParent());
    EXPECT_TRUE(pGrid->GetColumnDefinitions()->GetItem(0)->GetUserSize()->IsStar());
    EXPECT_TRUE(pGrid->GetColumnDefinitions()->GetItem(1)->GetUserSize()->IsAuto());
    EXPECT_EQ(INT_MAX, pGrid->GetColumnDefinitions()->GetItem(1)->GetUserMaxSize());
    EXPECT_EQ(0, pGrid->GetRowDefinitions()->GetCount());
}

TEST(MarkupGrid, WithoutDefinitionsChildrenOverlay)
{
    CMarkupFixture f;
    CQKVMarkupGrid* pGrid = f.ParseAs<CQKVMarkupGrid>(
        "<Grid><Border Width='30' Height='10' Grid.Column='3'/><Border Width='20' Height='40'/></Grid>");
    ASSERT_TRUE(pGrid != NULL);
    CQKVMarkupDrawingContext dc;
    pGrid->Measure(&dc, 300, 200);
    EXPECT_EQ(30, pGrid->GetDesiredSize().cx);
    EXPECT_EQ(40, pGrid->GetDesiredSize().cy);
    RECT rc = {0, 0, 300, 200};
    pGrid->Arrange(rc);
    EXPECT_EQ("0-300 0-300", ColumnSlots(pGrid));
    EXPECT_EQ("0-200 0-200", RowSlots(pGrid));
}

TEST(MarkupGrid, ColumnSizes)
{
    CMarkupFixture f;
    struct
    {
        const char* pszColumns;   // '|'-separated attributes of each column
        const char* pszChildren;
        int cxAvailable;          // measured with, then arranged in it
        int cxDesired;
        const char* pszSlots;
    } cases[] = {
        {"Width='100'|Width='*'|Width='2*'",
         "<Border/><Border Grid.Column='1'/><Border Grid.Column='2'/>", 400, 100, "0-100 100-200 200-400"},
        {"Width='Auto'|Width='*'", "<Border Width='30'/><Border Grid.Column='1'/>", 200, 30, "0-30 30-200"},
        // The plain star sorts first (its key, 0, is below 50 / 1) and takes half; the capped star
        // gets 50 and the rest stays empty.
        {"Width='*' MaxWidth='50'|Width='*'", "<Border/><Border Grid.Column='1'/>", 400, 0, "0-50 50-250"},
        // Two empty auto columns split a spanning child's 101 pixels evenly; the odd pixel is lost.
        {"Width='Auto'|Width='Auto'|Width='*'", "<Border Width='101' Grid.ColumnSpan='2'/><Border Grid.Column='2'/>",
         300, 100, "0-100 100-300"},
        // Span 0 is 1; a column past the end is the last; a negative column is the first.
        {"Width='40'|Width='60'",
         "<Border Grid.ColumnSpan='0'/><Border Grid.Column='5'/><Border Grid.Column='-2'/><Border Grid.Column='1' Grid.ColumnSpan='9'/>",
         100, 100, "0-40 40-100 0-40 40-100"},
        // Growth between preferred and maximum sizes: the smaller cap first.
        {"Width='Auto' MaxWidth='100'|Width='Auto' MaxWidth='30'",
         "<Border Width='80' Grid.ColumnSpan='2'/><Border Grid.Column='1'/>", 200, 80, "0-80 50-80"},
        // Beyond the maxima, in proportion to how far each is below the largest.
        {"Width='Auto' MaxWidth='10'|Width='Auto' MaxWidth='90'",
         "<Border Width='110' Grid.ColumnSpan='2'/><Border Grid.Column='1'/>", 200, 110, "0-110 20-110"},
        // Beyond the maxima with an even share above the largest: the even share each.
        {"Width='Auto' MaxWidth='20'|Width='Auto' MaxWidth='40'",
         "<Border Width='100' Grid.ColumnSpan='2'/><Border Grid.Column='1'/>", 200, 100, "0-100 50-100"},
        // Minimum sizes hold against the stars.
        {"Width='*' MinWidth='150'|Width='*'", "<Border/><Border Grid.Column='1'/>", 200, 150, "0-150 150-200"},
        // A zero weight gets its minimum.
        {"Width='0*' MinWidth='10'|Width='*'", "<Border/><Border Grid.Column='1'/>", 200, 10, "0-10 10-200"},
        {"Width='-5'|Width='*'", "<Border/><Border Grid.Column='1'/>", 100, 0, "0-0 0-100"},
    };
    for (const auto& c : cases)
    {
        std::string strText = "<Grid>" + Columns(c.pszColumns) + c.pszChildren + "</Grid>";
        CQKVMarkupGrid* pGrid = f.ParseAs<CQKVMarkupGrid>(strText.c_str());
        ASSERT_TRUE(pGrid != NULL) << strText;
        CQKVMarkupDrawingContext dc;
        pGrid->Measure(&dc, c.cxAvailable, 50);
        EXPECT_EQ(c.cxDesired, pGrid->GetDesiredSize().cx) << strText;
        RECT rc = {0, 0, c.cxAvailable, 50};
        pGrid->Arrange(rc);
        EXPECT_EQ(c.pszSlots, ColumnSlots(pGrid)) << strText;
    }
}

TEST(MarkupGrid, StarsActAsAutoWhenUnbounded)
{
    CMarkupFixture f;
    std::string strText = "<Grid>" + Columns("|") + "<Border Width='30'/><Border Width='45' Grid.Column='1'/></Grid>";
    CQKVMarkupGrid* pGrid = f.ParseAs<CQKVMarkupGrid>(strText.c_str());
    ASSERT_TRUE(pGrid != NULL);
    CQKVMarkupDrawingContext dc;
    // Above 32000 the stars are auto columns: they keep their content's widths in any final size.
    pGrid->Measure(&dc, 32001, 50);
    EXPECT_EQ(75, pGrid->GetDesiredSize().cx);
    EXPECT_EQ(CQKVMarkupDefinitionBase::sizeAuto, pGrid->GetEffectiveColumns()->GetItem(0)->m_nSizeType);
    pGrid->ArrangeOverride(200, 50);
    EXPECT_EQ("0-30 30-75", ColumnSlots(pGrid));
    // At 32000 they are stars and share the final width.
    pGrid->Measure(&dc, 32000, 50);
    EXPECT_EQ(CQKVMarkupDefinitionBase::sizeStar, pGrid->GetEffectiveColumns()->GetItem(0)->m_nSizeType);
    pGrid->ArrangeOverride(200, 50);
    EXPECT_EQ("0-100 100-200", ColumnSlots(pGrid));
    // Rows were not given: one default star row covers the height.
    EXPECT_EQ(1, pGrid->GetEffectiveRows()->GetCount());
    EXPECT_EQ(0, pGrid->GetRowDefinitions()->GetCount());
}

TEST(MarkupGrid, RowSharesAndSpans)
{
    CMarkupFixture f;
    CQKVMarkupDrawingContext dc;
    RECT rc = {0, 0, 100, 100};
    // A star's minimum pushes the total past the final height: the star with slack gives it back.
    std::string strText = "<Grid>" + Columns("|MinHeight='90'", "Row") + "<Border/><Border Grid.Row='1'/></Grid>";
    CQKVMarkupGrid* pGrid = f.ParseAs<CQKVMarkupGrid>(strText.c_str());
    ASSERT_TRUE(pGrid != NULL);
    pGrid->Measure(&dc, 100, 100);
    EXPECT_EQ(90, pGrid->GetDesiredSize().cy);
    pGrid->Arrange(rc);
    EXPECT_EQ("0-10 10-100", RowSlots(pGrid));

    // A tall child across an auto and a pixel row beyond both maxima: each row takes half.
    std::string strSpan = "<Grid>" + Columns("Height='Auto'|Height='20'", "Row") +
                          "<Border Height='70' Grid.RowSpan='2'/><Border Grid.Row='1'/></Grid>";
    CQKVMarkupGrid* pSpan = f.ParseAs<CQKVMarkupGrid>(strSpan.c_str());
    ASSERT_TRUE(pSpan != NULL);
    pSpan->Measure(&dc, 100, 100);
    EXPECT_EQ(70, pSpan->GetDesiredSize().cy);
    pSpan->Arrange(rc);
    EXPECT_EQ("0-70 35-70", RowSlots(pSpan));

    // Auto rows beside star columns: the cell is measured in its star column's share.
    std::string strMixed = "<Grid>" + Columns("Width='*'|Width='3*'") + Columns("Height='Auto'|Height='*'", "Row") +
                           "<TextBlock TextWrapping='Wrap' Grid.Column='0'>aaa bbb ccc ddd eee fff</TextBlock>"
                           "<Border Grid.Row='1' Grid.Column='1'/></Grid>";
    CQKVMarkupGrid* pMixed = f.ParseAs<CQKVMarkupGrid>(strMixed.c_str());
    ASSERT_TRUE(pMixed != NULL);
    pMixed->Measure(&dc, 100, 100);
    EXPECT_LE(pMixed->GetChildren()->GetItem(0)->GetDesiredSize().cx, 25);
    pMixed->Arrange(rc);
    const RECT& rcText = pMixed->GetChildren()->GetItem(0)->GetFinalRect();
    EXPECT_EQ(25, rcText.right - rcText.left);
    EXPECT_GT(rcText.bottom - rcText.top, 20);   // wrapped into several lines
}

TEST(MarkupGrid, CellChangesLayOutAgain)
{
    CMarkupFixture f;
    std::string strText = "<Grid>" + Columns("Width='40'|Width='60'") + "<Border/></Grid>";
    CQKVMarkupGrid* pGrid = f.ParseAs<CQKVMarkupGrid>(strText.c_str());
    ASSERT_TRUE(pGrid != NULL);
    CQKVMarkupDrawingContext dc;
    pGrid->Measure(&dc, 100, 50);
    RECT rc = {0, 0, 100, 50};
    pGrid->Arrange(rc);
    EXPECT_EQ("0-40", ColumnSlots(pGrid));
    pGrid->GetChildren()->GetItem(0)->SetValue(CQKVMarkupGrid::m_pColumnProperty, new CQKVMarkupInt(1));
    EXPECT_EQ("40-100", ColumnSlots(pGrid));
}
