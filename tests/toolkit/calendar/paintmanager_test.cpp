// The classic paint manager: its view-part base, paint themes, header backgrounds, state icons,
// busy-status brushes, the clock glyph, the drop shadow and the day-view parts (time scale, cells,
// headers, all-day area, events), each drawn on its own into a 32-bit DIB section.
#include "calendar_view_support.h"

#include "calendar/model/QKVCalendarEventLabel.h"
#include "calendar/model/QKVCalendarOptions.h"
#include "calendar/paint/QKVCalendarPaintManagerDayView.h"
#include "calendar/paint/QKVCalendarPaintManagerMonthView.h"
#include "calendar/paint/QKVCalendarPaintManagerTimeLine.h"
#include "calendar/paint/QKVCalendarPaintManagerWeekView.h"
#include "calendar/themes/QKVCalendarTheme.h"
#include "common/QKVColorManager.h"
#include "common/QKVDCGuards.h"

#include "QKVCalendarResource.h"

#include <test_printer.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

using namespace calendar_test;

namespace
{
typedef CQKVCalendarPaintManager PM;

// A paint manager that says the glyph font is there and records what it draws.
class CRecordingPaintManager : public CQKVCalendarPaintManager
{
public:
    // Starts FALSE, so the manager draws state icons from the image list until a test turns this
    // on. The tests that change it call RefreshMetrics afterwards, and only then read GetGlyphFont
    // or draw.
    BOOL m_bGlyphFont = FALSE;
    std::vector<TCHAR> m_arGlyphs;
    std::vector<int> m_arIcons;

    // The glyph is recorded before the base class draws it, so the list holds what was asked for
    // in calling order, whatever the base then makes of it. The base's result is passed on,
    // because callers use it as the width drawn.
    int DrawGlyph(CDC* pDC, CRect rc, TCHAR chGlyph) override
    {
        m_arGlyphs.push_back(chGlyph);
        return CQKVCalendarPaintManager::DrawGlyph(pDC, rc, chGlyph);
    }
    // The paint manager may draw from other image lists too, so an index is recorded just for the
    // event icons; otherwise the expected list of indices could pick up numbers that belong to
    // other pictures.
    int DrawIcon(CImageList* pImageList, CDC* pDC, int l, int t, int r, int b, int nIndex, UINT uFlags) override
    {
        if (pImageList == GetEventIconsImageList())
            m_arIcons.push_back(nIndex);
        return CQKVCalendarPaintManager::DrawIcon(pImageList, pDC, l, t, r, b, nIndex, uFlags);
    }

protected:
    BOOL IsGlyphFontInstalled() override { return m_bGlyphFont; }
};

// The plain mean of the three channels, cut to a whole number from 0 to 255. RGB(250, 203, 91)
// gives 544 / 3 = 181. It lets a test compare gradients or find dark text without knowing the
// exact colour.
int Brightness(COLORREF clr)
{
    return (GetRValue(clr) + GetGValue(clr) + GetBValue(clr)) / 3;
}

// A control with one day (Monday 4 March 2024) of two groups in a test view.
class DayViewParts : public ::testing::Test
{
protected:
    // The view must exist before its days, and a day before its groups, since each is made by the
    // one above it. Paint tests depend on this shape: m_pFirst is the first group of the first
    // day, m_pSecond the last group of that day but not of the view.
    void SetUp() override
    {
        m_pView = new CTestView(&m_control, qkvCalendarDayView);
        m_ptrView = m_pView;
        m_pDay = m_pView->AddDay(DT(2024, 3, 4));
        m_pSecondDay = m_pView->AddDay(DT(2024, 3, 5));
        m_pFirst = m_pDay->AddGroup();
        m_pSecond = m_pDay->AddGroup();
        m_pPM = m_control.GetPaintManager();
        // Starts with no additional option bits set, so the texts and layout expected here do not
        // depend on a default. A test that wants an option sets the whole value itself.
        m_control.GetCalendarOptions()->m_dwAdditionalOptions = 0;
    }
    void SetPaintTheme(int nTheme) { m_pPM->SetPaintTheme(nTheme); }

    // The data provider creates the event, but nothing here adds it to the provider. A test puts
    // it into a group with AddEvent, so what is drawn depends on that group alone.
    CQKVCalendarEventPtr NewEvent(COleDateTime dtStart, COleDateTime dtEnd, LPCTSTR pszSubject = _T("Review"))
    {
        CQKVCalendarEventPtr ptrEvent = m_control.GetDataProvider()->CreateNewEvent();
        ptrEvent->SetStartTime(dtStart);
        ptrEvent->SetEndTime(dtEnd);
        ptrEvent->SetSubject(pszSubject);
        return ptrEvent;
    }
    // A timed event laid out as the day view would: a 4-pixel time-frame bar, times hidden.
    CTestEvent* TimedEvent(CQKVCalendarEventPtr ptrEvent, const CRect& rc)
    {
        // For a box of (10, 10, 110, 50) the bar becomes (11, 10, 15, 50) and the text starts at x
        // = 20. That keeps the text clear of the 7-pixel strip at the left. Tests that need
        // another bar or want times shown call SetTimeFrame again afterwards.
        CTestEvent* pViewEvent = m_pFirst->AddEvent(ptrEvent);
        pViewEvent->SetRects(rc);
        pViewEvent->SetTextRect(CRect(rc.left + 10, rc.top, rc.right, rc.bottom));
        pViewEvent->SetTimeFrame(CRect(rc.left + 1, rc.top, rc.left + 5, rc.bottom), TRUE);
        return pViewEvent;
    }

    // Declared before the control, so the clock already stands at 10:00 on 4 March when the
    // control is built and still does when it is destroyed. This makes m_pDay today and
    // m_pSecondDay not today, which the header test needs.
    CClockScope m_clock{2024, 3, 4, 10, 0};
    CTestControl m_control;
    CTestView* m_pView = NULL;
    // Declared after the control: members are destroyed in reverse order, so this pointer lets go
    // of the view while the control it was built with still exists. The plain pointer beside it is
    // for calls.
    CQKVSmartPtrInternalT<CTestView> m_ptrView;
    CTestDay* m_pDay = NULL;
    CTestDay* m_pSecondDay = NULL;
    CTestGroup* m_pFirst = NULL;
    CTestGroup* m_pSecond = NULL;
    CQKVCalendarPaintManager* m_pPM = NULL;
};
} // namespace

// Walks through the search order step by step: nothing set, a value at the parent, then one at the
// child. Each step keeps the earlier settings, so it also shows which value wins over which.
TEST(ViewPart, UnsetValuesComeFromTheParentChain)
{
    CQKVCalendarViewPart root;
    CQKVCalendarViewPart child(&root);
    EXPECT_EQ(0u, child.GetBackgroundColor()) << "nothing set anywhere: black";
    EXPECT_EQ(0u, child.GetTextColor());
    // With no font created anywhere, the result is the child's own standard font object, not NULL
    // and not the parent's.
    EXPECT_EQ(&child.m_fntText.m_fntStandard, child.GetTextFont());

    // One colour is set as a standard value and the other as a custom one, to show that the child
    // takes either kind from its parent. Its own custom value, set below, then ends the search
    // before the parent is asked.
    root.m_clrBackground.SetStandardValue(RGB(1, 2, 3));
    root.m_clrTextColor.SetCustomValue(RGB(4, 5, 6));
    EXPECT_EQ(RGB(1, 2, 3), child.GetBackgroundColor());
    EXPECT_EQ(RGB(4, 5, 6), child.GetTextColor());
    child.m_clrBackground.SetCustomValue(RGB(7, 8, 9));
    EXPECT_EQ(RGB(7, 8, 9), child.GetBackgroundColor());

    // The child has no font of its own yet, so the parent's standard font serves. A custom font at
    // the parent then replaces it, and at last the child's custom font wins over both.
    root.m_fntText.m_fntStandard.CreatePointFont(90, _T("Arial"));
    EXPECT_EQ(&root.m_fntText.m_fntStandard, child.GetTextFont());
    root.m_fntText.m_fntCustom.CreatePointFont(120, _T("Arial"));
    EXPECT_EQ(&root.m_fntText.m_fntCustom, child.GetTextFont()) << "the parent's custom font wins";
    child.m_fntText.m_fntCustom.CreatePointFont(80, _T("Arial"));
    EXPECT_EQ(&child.m_fntText.m_fntCustom, child.GetTextFont());
}

// Both draw in the part's font and colour; only the font is put back, the colour stays for the caller.
TEST(ViewPart, DrawingTextPutsBackTheFontAndLeavesThePartsColour)
{
    CQKVCalendarViewPart part;
    part.m_clrTextColor.SetStandardValue(RGB(200, 0, 0));
    part.m_fntText.m_fntStandard.CreatePointFont(120, _T("Arial"));
    // Made in a different size from the part's font, so that it is a separate GDI object and its
    // handle can tell whether the drawing put it back.
    CFont fntOld;
    fntOld.CreatePointFont(80, _T("Arial"));
    std::function<void(CDC*, LPRECT)> arDraws[] = {
        [&](CDC* pDC, LPRECT pRect) { part.DrawText(pDC, _T("Text"), pRect, DT_LEFT); },
        [&](CDC* pDC, LPRECT pRect) { part.DrawTextFit(pDC, _T("Text"), pRect, DT_LEFT, DT_RIGHT); },
    };
    for (const auto& fnDraw : arDraws)
    {
        CDib dib(100, 30);
        CDC* pDC = dib.DC();
        CFont* pPrevious = pDC->SelectObject(&fntOld);
        // Colour and background mode are set to something the drawing has to change or work
        // around. Afterwards the colour must be the part's, while the mode must be OPAQUE again.
        pDC->SetTextColor(RGB(0, 0, 200));
        pDC->SetBkMode(OPAQUE);
        CRect rc(0, 0, 100, 30);
        fnDraw(pDC, rc);
        EXPECT_EQ(RGB(200, 0, 0), pDC->GetTextColor());
        // The handles are compared, not the CFont pointers, since MFC may return a temporary
        // wrapper for an object selected in a DC.
        EXPECT_EQ((HGDIOBJ)fntOld.GetSafeHandle(), ::GetCurrentObject(pDC->GetSafeHdc(), OBJ_FONT));
        EXPECT_EQ(OPAQUE, pDC->GetBkMode());
        EXPECT_GT(dib.Count(rc, RGB(200, 0, 0)), 0) << "drawn in the part's colour";
        // Takes fntOld out of the DC again before either goes away; GDI does not delete a font
        // that is still selected.
        pDC->SelectObject(pPrevious);
    }
}

TEST(PaintManager, PaintThemesAndTheColoursOfTheCells)
{
    CQKVCalendarPaintManager pm;
    EXPECT_EQ(2, pm.GetPaintTheme());
    // 5 is no paint theme, so the call is ignored and the manager stays at 2, its starting value.
    // A negative number is treated differently, as the last row of the table below shows.
    pm.SetPaintTheme(5);
    EXPECT_EQ(2, pm.GetPaintTheme());
    pm.SetPaintTheme(1);
    EXPECT_EQ(1, pm.GetPaintTheme());

    struct CASE
    {
        int nTheme;
        // A row has a single row-line and a single hour-line colour, because work and nonwork
        // cells share them. The background is what differs, and in theme 1 not even that.
        COLORREF clrWork, clrNonwork, clrNonworkPattern, clrHourLine, clrRowLine;
    } cases[] = {
        {0, RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128)},
        {1, RGB(255, 255, 0), RGB(255, 255, 0), RGB(128, 128, 128), RGB(128, 128, 128), RGB(128, 128, 128)},
        {2, RGB(255, 255, 213), RGB(255, 244, 188), RGB(255, 244, 188), RGB(234, 208, 152), RGB(243, 228, 177)},
        {-3, RGB(255, 255, 255), RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128)},
    };
    // One manager goes through all rows, so a colour left over from the previous theme would show
    // up. The -3 row follows theme 2 and expects white work cells: had the number been ignored
    // like 5, the cells would still be RGB(255, 255, 213).
    for (const CASE& c : cases)
    {
        pm.SetPaintTheme(c.nTheme);
        EXPECT_EQ(c.clrWork, pm.m_pDayViewWorkCellPart->GetBackgroundColor()) << c.nTheme;
        EXPECT_EQ(c.clrNonwork, pm.m_pDayViewNonworkCellPart->GetBackgroundColor()) << c.nTheme;
        EXPECT_EQ(c.clrNonworkPattern, pm.m_pDayViewNonworkCellPart->m_clrPattern.GetColor()) << c.nTheme;
        EXPECT_EQ(c.clrHourLine, pm.m_pDayViewWorkCellPart->m_clrHourLine.GetColor()) << c.nTheme;
        EXPECT_EQ(c.clrRowLine, pm.m_pDayViewWorkCellPart->m_clrRowLine.GetColor()) << c.nTheme;
        EXPECT_EQ(c.clrRowLine, pm.m_pDayViewNonworkCellPart->m_clrRowLine.GetColor()) << c.nTheme;
        EXPECT_EQ(c.clrHourLine, pm.m_pDayViewNonworkCellPart->m_clrHourLine.GetColor()) << c.nTheme;
    }
    // Everything else draws button text on button face.
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), pm.m_pDayViewHeaderPart->GetBackgroundColor());
    // Compared with the current system colours, not fixed numbers, so the test holds under any
    // Windows colour scheme. The event part is the exception, with a fixed white background.
    EXPECT_EQ(::GetSysColor(COLOR_BTNTEXT), pm.m_pDayViewEventPart->GetTextColor());
    EXPECT_EQ(RGB(255, 255, 255), pm.m_pDayViewEventPart->GetBackgroundColor());
    EXPECT_EQ(::GetSysColor(COLOR_BTNSHADOW), pm.m_pDayViewAllDayEventsPart->GetBackgroundColor());
}

// The same header is drawn in theme 2, in theme 0 and as selected under one visual style. Then
// theme 2 is tried without a visual style, which shows that the orange colours need both
// conditions at once.
TEST(PaintManager, TodayHeaderTakesTheOffice2003ColoursUnderAVisualStyle)
{
    CQKVCalendarPaintManager pm;
    COLORREF clrFace = ::GetSysColor(COLOR_BTNFACE), clrHighlight = ::GetSysColor(COLOR_HIGHLIGHT);
    {
        // The system theme is replaced before SetPaintTheme is called, so the manager settles its
        // colours while the visual style is in force. The braces end this scope before the classic
        // one below begins, so the two do not overlap.
        CSystemThemeScope theme(qkvWinThemeLunaBlue);
        pm.SetPaintTheme(2);
        CDib dib(40, 40);
        CRect rc(0, 0, 40, 40);
        pm.DrawHeaderDefaultColors(dib.DC(), rc, FALSE, TRUE);
        EXPECT_EQ(clrFace, dib.Pixel(20, 0));
        // The row lies in a gradient, so its brightness is compared with a margin: the orange has
        // 181, and 173 to 189 passes. The top row and the bottom line are single colours and are
        // compared exactly.
        EXPECT_LE(abs(Brightness(dib.Pixel(20, 37)) - Brightness(RGB(250, 203, 91))), 8) << "a gradient down to orange";
        EXPECT_EQ(RGB(187, 85, 3), dib.Pixel(20, 39));

        pm.SetPaintTheme(0);
        // Still under the visual style, but in theme 0 there is no gradient: row 37 is plain
        // button face and the bottom row has the highlight colour instead of brown.
        CDib dibClassic(40, 40);
        pm.DrawHeaderDefaultColors(dibClassic.DC(), rc, FALSE, TRUE);
        EXPECT_EQ(clrFace, dibClassic.Pixel(20, 37));
        EXPECT_EQ(clrHighlight, dibClassic.Pixel(20, 39));

        // A selected header that is today shows the highlight only.
        pm.SetPaintTheme(2);
        CDib dibSelected(40, 40);
        pm.DrawHeaderDefaultColors(dibSelected.DC(), rc, TRUE, TRUE);
        EXPECT_EQ(40 * 40, dibSelected.Count(rc, clrHighlight));
    }
    CSystemThemeScope classic(qkvWinThemeClassic);
    // The theme is set again after the system theme has changed, before anything is read. Theme 2
    // without a visual style then reports 0 and falls back to the highlight colour for the today
    // line.
    pm.SetPaintTheme(2);
    EXPECT_EQ(0, pm.GetCurrentSystemTheme());
    EXPECT_EQ(clrHighlight, pm.m_clrTodayLine);
}

// The parts are refreshed in the order they were made: parents first, the week before the month.
TEST(PaintManager, PartsAreMadeInRefreshOrder)
{
    // Derives from the manager to reach its list of parts; it adds nothing to the construction, so
    // the list is just what the base class built.
    struct CPartList : CQKVCalendarPaintManager
    {
        std::vector<CQKVCalendarViewPart*> Parts()
        {
            std::vector<CQKVCalendarViewPart*> ar;
            // GetNext returns the part at pos and moves pos on; it becomes NULL after the last
            // part, which ends the loop.
            for (POSITION pos = m_lstViewParts.GetHeadPosition(); pos;)
                ar.push_back(m_lstViewParts.GetNext(pos));
            return ar;
        }
    } pm;
    // The comparison below covers length as well as order, so a new part must be entered here at
    // the place where it is made. m_pDayViewCellPart, for example, has to come before the work and
    // nonwork cells, and m_pControlPart before everything.
    std::vector<CQKVCalendarViewPart*> expected = {
        pm.m_pControlPart,           pm.m_pDayViewTimeScaleHeaderPart,    pm.m_pDayViewTimeScaleCellPart,
        pm.m_pDayViewCellPart,       pm.m_pDayViewWorkCellPart,           pm.m_pDayViewNonworkCellPart,
        pm.m_pDayViewHeaderPart,     pm.m_pDayViewGroupHeaderPart,        pm.m_pDayViewAllDayEventsPart,
        pm.m_pDayViewEventPart,      pm.m_pWeekViewPart,                  pm.m_pWeekViewEventPart,
        pm.m_pMonthViewGridPart,     pm.m_pMonthViewHeaderPart,           pm.m_pMonthViewEventPart,
        pm.m_pTimeLineViewPart,      pm.m_pTimeLineViewTimeScalePart_Day, pm.m_pTimeLineViewTimeScalePart_Week,
        pm.m_pTimeLineViewTimeScalePart_Month,
    };
    EXPECT_EQ(expected, pm.Parts());
}

// Draws the same event twice with the same option setting and changes just the presence of the
// glyph font. The recording manager tells which of the two ways was taken.
TEST(PaintManager, StateIconsAsGlyphsOrImages)
{
    CTestControl control;
    CRecordingPaintManager pm;
    // This manager is separate from the control's own one, so it has to be told about the control
    // before drawing; the option for glyphs is set on that control.
    pm.SetControl(&control);
    CTestView view(&control, qkvCalendarDayView);
    CTestGroup* pGroup = view.AddDay(DT(2024, 3, 4))->AddGroup();
    CQKVCalendarEventPtr ptrMaster = control.GetDataProvider()->CreateNewEvent();
    ptrMaster->SetStartTime(DT(2024, 3, 4, 9));
    ptrMaster->SetEndTime(DT(2024, 3, 4, 10));
    ptrMaster->SetReminder(TRUE);
    ptrMaster->SetPrivate(TRUE);
    // Turns the event into the master of a series. The occurrence is cloned from it afterwards,
    // with the reminder and the private mark already set, so it has three states to show: two of
    // its own and that of belonging to a series.
    ASSERT_TRUE(ptrMaster->MakeEventAsRecurrence());
    CQKVCalendarEventPtr ptrOccurrence = ptrMaster->CloneForOccurrence(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10));
    CTestEvent* pViewEvent = pGroup->AddEvent(ptrOccurrence);
    // DrawIcons relies on the rectangles worked out here. 200 pixels leave room for all three
    // icons, so none is missing for lack of space.
    pViewEvent->CalcIconsRect(CRect(0, 0, 200, 20));

    CDib dib(200, 20);
    control.GetCalendarOptions()->m_bUseOutlookFontGlyphs = TRUE;
    pm.m_bGlyphFont = TRUE;
    pm.RefreshMetrics();
    ASSERT_TRUE(pm.GetGlyphFont());
    pm.DrawIcons(dib.DC(), pViewEvent);
    // Three states give three glyphs in a fixed drawing order, and the icon list must stay empty:
    // the manager draws one kind or the other, not both.
    EXPECT_EQ((std::vector<TCHAR>{_T('A'), _T('C'), _T('B')}), pm.m_arGlyphs);
    EXPECT_TRUE(pm.m_arIcons.empty());

    // Without the symbol font the images of the image list are drawn.
    pm.m_arGlyphs.clear();
    // The option still asks for glyphs, so the missing font alone must bring the images back.
    // Without RefreshMetrics the font created earlier could still be in use.
    pm.m_bGlyphFont = FALSE;
    pm.RefreshMetrics();
    EXPECT_EQ(NULL, pm.GetGlyphFont());
    pm.DrawIcons(dib.DC(), pViewEvent);
    EXPECT_TRUE(pm.m_arGlyphs.empty());
    // Again three entries for the three states. The numbers are positions in the image list, so
    // they need not follow one another.
    EXPECT_EQ((std::vector<int>{0, 1, 4}), pm.m_arIcons);
}

// Builds an image list with one solid blue image of 16 by 11 pixels, so any blue pixel in the
// target shows exactly how far the icon reached.
TEST(PaintManager, DrawIconCutsToItsRectangle)
{
    CQKVCalendarPaintManager pm;
    CImageList il;
    il.Create(16, 11, ILC_COLOR24, 0, 1);
    CBitmap bmp;
    CDib source(16, 11, RGB(0, 0, 255));
    bmp.CreateCompatibleBitmap(source.DC(), 16, 11);
    {
        // The inner block deselects the bitmap and destroys the memory DC before the image list
        // takes the bitmap; a bitmap can be selected in just one DC at a time, and the list needs
        // it free.
        CDC dcMem;
        dcMem.CreateCompatibleDC(source.DC());
        CBitmap* pOld = dcMem.SelectObject(&bmp);
        dcMem.FillSolidRect(0, 0, 16, 11, RGB(0, 0, 255));
        dcMem.SelectObject(pOld);
    }
    il.Add(&bmp, (CBitmap*)NULL);

    CDib dib(40, 20);
    // Too narrow a rectangle gives no sliver of an icon: nothing is drawn and 0 comes back, so a
    // caller that adds up widths does not move on.
    EXPECT_EQ(0, pm.DrawIcon(&il, dib.DC(), 10, 0, 12, 20, 0, 0)) << "a rectangle 2 pixels wide";
    EXPECT_EQ(0, dib.Count(CRect(0, 0, 40, 20), RGB(0, 0, 255)));
    // The rectangle runs from 10 to 18, so 8 of the image's 16 columns are drawn and 8 is
    // returned. Column 17 is the last blue one and column 18 stays white, since the right edge is
    // exclusive.
    EXPECT_EQ(8, pm.DrawIcon(&il, dib.DC(), 10, 0, 18, 20, 0, 4));
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(17, 5));
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(18, 5));
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(12, 4)) << "centred: (20 - 11) / 2 + 1 = 5";
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(12, 5));
    // Without an image list the call returns 0 instead of failing.
    EXPECT_EQ(0, pm.DrawIcon(NULL, dib.DC(), 0, 0, 20, 20, 0, 0));
}

// Paper cannot give back what lies under an icon: printed icons are their own pixels, in solid colour, with
// no block image whose see-through part would come out black, and they look as they do on the screen.
TEST(PaintManager, PrintedIconsAreTheirOpaquePixelsOnly)
{
    CQKVCalendarPaintManager pm;
    // The metrics are refreshed first, and the list is checked to hold at least five images before
    // indexes 0 to 4 are used.
    pm.RefreshMetrics();
    CImageList* pIcons = pm.GetEventIconsImageList();
    ASSERT_TRUE(pIcons->GetSafeHandle() && pIcons->GetImageCount() >= 5);
    const COLORREF clrEvent = RGB(200, 230, 255);
    for (int nIndex = 0; nIndex < 5; nIndex++)
    {
        // Both pictures start filled with the same event colour. Wherever an icon is see-through
        // the two must then agree, and a block drawn in black or white on the printed one would
        // stand out.
        CDib screen(30, 20, clrEvent), printed(30, 20, clrEvent);
        int nWidth = pm.DrawIcon(pIcons, screen.DC(), 2, 0, 30, 20, nIndex, 4);
        ASSERT_GT(nWidth, 0);
        // Setting the flag by hand makes the manager take its printing path on an ordinary DIB,
        // whose pixels can be read back. It is cleared again right after the draw.
        printed.DC()->m_bPrinting = TRUE;
        EXPECT_EQ(nWidth, pm.DrawIcon(pIcons, printed.DC(), 2, 0, 30, 20, nIndex, 4));
        printed.DC()->m_bPrinting = FALSE;
        EXPECT_GT(screen.Count(CRect(0, 0, 30, 20), clrEvent), 0) << "the icon lets the event show through";
        // Compares all 30 * 20 pixels at four bytes each, 2400 bytes, so even a single differing
        // pixel fails the test.
        EXPECT_EQ(0, memcmp(screen.Bits(), printed.Bits(), 30 * 20 * 4)) << nIndex;

        // What a printer is sent: fills only, no blits.
        HDC hScreen = ::GetDC(NULL);
        CDC dc;
        // A metafile keeps every GDI call as a record. The printing path can thus be checked by
        // the kind of calls it makes, which finished pixels do not show.
        dc.Attach(::CreateEnhMetaFile(hScreen, NULL, NULL, NULL));
        ::ReleaseDC(NULL, hScreen);
        dc.m_bPrinting = TRUE;
        pm.DrawIcon(pIcons, &dc, 2, 0, 30, 20, nIndex, 4);
        // CloseEnhMetaFile ends the DC itself and returns the metafile, so the handle is detached
        // first; otherwise the CDC destructor would delete it a second time.
        HENHMETAFILE hMeta = ::CloseEnhMetaFile(dc.Detach());
        // The callback below has to convert to a plain function pointer and so cannot capture
        // anything; the vector travels through lParam instead.
        std::vector<DWORD> arTypes;
        ::EnumEnhMetaFile(
            NULL, hMeta,
            [](HDC, HANDLETABLE*, const ENHMETARECORD* pRecord, int, LPARAM lParam) -> int {
                ((std::vector<DWORD>*)lParam)->push_back(pRecord->iType);
                // A nonzero result keeps the enumeration going; 0 would stop it after the first
                // record and leave the list too short to prove anything.
                return 1;
            },
            &arTypes, NULL);
        ::DeleteEnhMetaFile(hMeta);
        for (DWORD dwBlit : {EMR_BITBLT, EMR_STRETCHBLT, EMR_MASKBLT, EMR_PLGBLT, EMR_STRETCHDIBITS,
                             EMR_SETDIBITSTODEVICE, EMR_ALPHABLEND, EMR_TRANSPARENTBLT})
            EXPECT_EQ(arTypes.end(), std::find(arTypes.begin(), arTypes.end(), dwBlit)) << nIndex << ": " << dwBlit;
        // FillSolidRect works by calling ExtTextOut with an opaque rectangle and no text, so a
        // fill turns up as a text record. Finding one shows that something was drawn and that the
        // absence of blits is not just an empty page.
        EXPECT_NE(arTypes.end(), std::find(arTypes.begin(), arTypes.end(), (DWORD)EMR_EXTTEXTOUTW)) << nIndex;
    }
}

// Goes through known statuses, a negative one and numbers that have no brush, then adds a brush
// for the highest possible number. The same number is looked up before and after, so any entry
// added by drawing would be noticed.
TEST(PaintManager, BusyStatusBrushesAreKeptByStatusAndNeverAddedWhileDrawing)
{
    CQKVCalendarPaintManager pm;
    CDib dib(10, 10);
    // 10 by 10 pixels make 100, so the count proves that the whole rectangle is filled. The second
    // fill goes over the first, and white must replace all the blue.
    pm.FillBusyStatus(dib.DC(), CRect(0, 0, 10, 10), 2);
    EXPECT_EQ(100, dib.Count(CRect(0, 0, 10, 10), RGB(0, 0, 255)));
    pm.FillBusyStatus(dib.DC(), CRect(0, 0, 10, 10), -4);   // counts as free
    EXPECT_EQ(100, dib.Count(CRect(0, 0, 10, 10), RGB(255, 255, 255)));

    // A status from stored data that no brush stands for draws nothing and adds nothing.
    EXPECT_EQ(NULL, pm.GetBusyStatusBrush(7));
    // FALSE asks for a lookup without adding. It is repeated after a fill with 0x7FFFFFFF and must
    // still find nothing: a wrong status in an event may not make the collection grow.
    EXPECT_EQ(NULL, pm.GetBusyStatusBrushValue(7, FALSE));
    pm.FillBusyStatus(dib.DC(), CRect(0, 0, 10, 10), 0x7FFFFFFF);
    EXPECT_EQ(NULL, pm.GetBusyStatusBrushValue(0x7FFFFFFF, FALSE));

    // An application's brush for a high status costs one value.
    CQKVCalendarViewPartBrushValue* pValue = pm.GetBusyStatusBrushValue(0x7FFFFFFF, TRUE);
    ASSERT_TRUE(pValue);
    // The brush is handed over with TRUE and the test does not delete it itself. The same pointer
    // must come back after RefreshMetrics, which replaces the standard values but leaves custom
    // ones alone.
    CBrush* pRed = new CBrush();
    pRed->CreateSolidBrush(RGB(255, 0, 0));
    pValue->SetCustomValue(pRed, TRUE);
    pm.FillBusyStatus(dib.DC(), CRect(0, 0, 10, 10), 0x7FFFFFFF);
    EXPECT_EQ(RGB(255, 0, 0), dib.Pixel(5, 5));
    pm.RefreshMetrics();
    EXPECT_EQ(pRed, pm.GetBusyStatusBrush(0x7FFFFFFF)) << "custom brushes survive a refresh";
}

// Checks single pixels relative to the clock's centre: the centre itself, a point on the face
// beside the hands, a point on the hour hand, the tip of the minute hand and one tick.
TEST(PaintManager, ClockGlyph)
{
    CQKVCalendarPaintManager pm;
    const COLORREF clrFace = RGB(0, 200, 0), clrBlack = RGB(0, 0, 0), clrWhite = RGB(255, 255, 255);
    EXPECT_EQ(CSize(15, 15), pm.GetClockSize());

    // Rectangle (0, 0, 17, 19), alignment 1: the square is at (1, 3), its centre at (8, 10).
    struct CASE
    {
        // Before noon the face has the given colour and the hands are black; from 12:00 on the two
        // are exchanged. 0:10 and 12:10 put the hands in the same place, so these two rows differ
        // in colour alone.
        int nHour, nMinute;
        COLORREF clrFaceColour, clrHands;
        POINT ptHourHand;    // a pixel of the hour hand, relative to the centre
        POINT ptMinuteTip;   // the minute hand's tip
    } cases[] = {
        {9, 40, clrFace, clrBlack, {-4, -1}, {-5, 3}},    // half-past position after 9; 8th tick
        {21, 40, clrBlack, clrFace, {-4, -1}, {-5, 3}},   // the same hands on a black face
        {12, 10, clrBlack, clrFace, {0, -4}, {5, -3}},    // noon: tick 12 pulled in to (0, -5); 2nd tick
        {0, 10, clrFace, clrBlack, {0, -4}, {5, -3}},
    };
    for (const CASE& c : cases)
    {
        CDib dib(17, 19);
        // The size is 15, so x starts at (17 - 15) / 2 = 1 and y at (19 - 15) / 2 + 1 = 3; seven
        // pixels further on is the centre, (8, 10). The result is the width used.
        EXPECT_EQ(15, pm.DrawClock(dib.DC(), DT(2024, 3, 4, c.nHour, c.nMinute), CRect(0, 0, 17, 19), clrFace, 1));
        CPoint ptCentre(8, 10);
        EXPECT_EQ(c.clrHands, dib.Pixel(ptCentre.x, ptCentre.y)) << c.nHour;
        // Three right and two down lies between hands and ticks for each of the times in the
        // table, so it shows the colour of the face.
        EXPECT_EQ(c.clrFaceColour, dib.Pixel(ptCentre.x + 3, ptCentre.y + 2)) << c.nHour;
        EXPECT_EQ(c.clrHands, dib.Pixel(ptCentre.x + c.ptHourHand.x, ptCentre.y + c.ptHourHand.y)) << c.nHour;
        // A tick stands for five minutes. 40 / 5 = 8 puts the tip at (-5, 3) from the centre,
        // which is pixel (3, 13); 10 / 5 = 2 puts it at (5, -3), which is pixel (13, 7).
        EXPECT_EQ(c.clrHands, dib.Pixel(ptCentre.x + c.ptMinuteTip.x, ptCentre.y + c.ptMinuteTip.y)) << c.nHour;
        EXPECT_EQ(c.clrHands, dib.Pixel(ptCentre.x + 6, ptCentre.y)) << "the 3 o'clock tick";
        EXPECT_EQ(clrWhite, dib.Pixel(0, 0));
    }

    CDib dib(20, 20);
    // 14 pixels are one less than the clock needs. It is not drawn smaller or cut; the result is 0
    // and the picture stays untouched.
    EXPECT_EQ(0, pm.DrawClock(dib.DC(), DT(2024, 3, 4, 9), CRect(0, 0, 14, 20), clrFace, 1)) << "too narrow";
    EXPECT_EQ(20 * 20, dib.Count(CRect(0, 0, 20, 20), clrWhite));
    // With the square at (0, 0) the centre is (7, 7), so (10, 9) is the same face point as in the
    // table. The square ends at row 14, which leaves row 16 white; centred in height it would
    // reach row 17.
    EXPECT_EQ(15, pm.DrawClock(dib.DC(), DT(2024, 3, 4, 9), CRect(0, 0, 20, 20), clrFace, 3));
    EXPECT_EQ(clrFace, dib.Pixel(10, 9)) << "alignment 3: in the top-left corner";
    EXPECT_EQ(clrWhite, dib.Pixel(7, 16));
}

// Draws the shadow of an element at (10, 10, 40, 40) on white. The right strip has five columns
// and an intensity of 75, so it darkens by 75, 60, 45, 30 and 15, and column 45 is white again.
TEST(PaintManager, ClassicDropShadow)
{
    CQKVCalendarPaintManager pm;
    CDib dib(60, 60);
    CRect rc(10, 10, 40, 40);
    pm.DrawShadow(dib.DC(), rc);
    EXPECT_EQ(RGB(180, 180, 180), dib.Pixel(40, 20)) << "the right strip starts at the element's edge";
    EXPECT_EQ(RGB(195, 195, 195), dib.Pixel(41, 20)) << "falling by a fifth per column";
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(25, 40)) << "the first row under the element is left alone";
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(25, 45)) << "the bottom row of the lower strip is untouched";
    EXPECT_LT(Brightness(dib.Pixel(25, 41)), 255);
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(25, 25)) << "the element itself";
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(45, 20)) << "five pixels wide";

    // The printing flag alone must suppress the shadow. The count covers all 3600 pixels, so not
    // even a faint one may remain.
    CDib printing(60, 60);
    printing.DC()->m_bPrinting = TRUE;
    pm.DrawShadow(printing.DC(), rc);
    printing.DC()->m_bPrinting = FALSE;
    EXPECT_EQ(60 * 60, printing.Count(CRect(0, 0, 60, 60), RGB(255, 255, 255)));
}

// Tests the shadow drawer below the paint manager: first the arithmetic on one pixel, then chosen
// pixels of several modes, then whole gradients and the surface that pieces of different sizes
// share.
TEST(PaintManager, ShadowModesAndMasks)
{
    // 255 - 75 = 180, which is 0xB4 in each channel. The second value has channels below the
    // amount: 0x10 and 0x20 stop at 0 when 0x25 is taken away, and 0x30 leaves 0x0B.
    DWORD dwPixel = 0x00FFFFFF;
    PM::CQKVShadowDrawer::DarkenPixel(dwPixel, 75);
    EXPECT_EQ(0x00B4B4B4u, dwPixel);
    dwPixel = 0xFF102030;
    PM::CQKVShadowDrawer::DarkenPixel(dwPixel, 0x25);
    EXPECT_EQ(0x0000000Bu, dwPixel) << "channels stop at 0, the top byte is cleared";

    struct CASE
    {
        int nMode;
        CRect rc;
        CPoint pt;
        // The amount taken from white at that point, so 38 means a channel value of 217. The two
        // rows for mode 7 look at the same point: with all six rows it has 22, but with two rows
        // the mask is taken from its lower end and it has 37.
        int nDarkness;
    } cases[] = {
        {5, CRect(0, 0, 5, 3), CPoint(0, 1), 38},
        {5, CRect(0, 0, 5, 3), CPoint(4, 2), 25},
        {6, CRect(0, 0, 4, 4), CPoint(1, 3), 25},    // the bottom row
        {6, CRect(0, 0, 4, 4), CPoint(1, 2), 40},
        {6, CRect(0, 0, 4, 4), CPoint(1, 0), 50},
        {7, CRect(0, 0, 5, 6), CPoint(0, 0), 22},    // a full mask: its top row at the top
        {7, CRect(0, 0, 5, 2), CPoint(0, 0), 37},    // a lower rectangle takes the mask's bottom rows
        {9, CRect(0, 0, 5, 5), CPoint(4, 0), 50},
        {8, CRect(0, 0, 8, 8), CPoint(2, 0), 55},
        {8, CRect(0, 0, 8, 8), CPoint(0, 0), 0},     // coverage 255: untouched
    };
    // A new white picture for each row keeps the cases apart, since shadows darken what is already
    // there and would add up.
    for (const CASE& c : cases)
    {
        CDib dib(10, 10);
        PM::CQKVShadowDrawer(dib.DC(), 75).ApplyShadow(c.rc, c.nMode);
        EXPECT_EQ(255 - c.nDarkness, GetRValue(dib.Pixel(c.pt.x, c.pt.y))) << c.nMode << " " << c.pt.x << "," << c.pt.y;
    }

    // The gradient modes keep running sums: a strip 4 wide at intensity 75 falls 75, 56, 37, 18.
    CDib dib(10, 10);
    // The step is 75 / 4 = 18.75, kept with its fraction and cut just for output: 75, 56.25, 37.5
    // and 18.75 become 75, 56, 37 and 18. Rounding the step itself down to 18 would give 57 and 39
    // instead.
    PM::CQKVShadowDrawer(dib.DC(), 75).ApplyShadow(CRect(0, 0, 4, 2), 0);
    int arExpected[4] = {75, 56, 37, 18};
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(255 - arExpected[c], GetRValue(dib.Pixel(c, 1))) << c;
    PM::CQKVShadowDrawer(dib.DC(), 75).ApplyShadow(CRect(0, 5, 3, 5), 0);   // empty: nothing
    // A missing DC must be tolerated; there is nothing to compare, so the call just has to return.
    PM::CQKVShadowDrawer(NULL, 75).ApplyShadow(CRect(0, 0, 3, 3), 0);

    // Pieces of every size share one surface: a tall strip after the small ones, then a wide band, and
    // each darkens exactly its own rectangle.
    CDib tall(100, 400);
    PM::CQKVShadowDrawer(tall.DC(), 75).ApplyShadow(CRect(10, 20, 14, 380), 0);
    PM::CQKVShadowDrawer(tall.DC(), 75).ApplyShadow(CRect(20, 390, 100, 394), 6);
    // The first, a middle and the last row of the strip from 20 to 380. All three must show the
    // same gradient, however tall the piece is.
    for (int y : {20, 200, 379})
    {
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(255 - arExpected[c], GetRValue(tall.Pixel(10 + c, y))) << c << "," << y;
    }
    EXPECT_EQ(255 - 25, GetRValue(tall.Pixel(99, 393))) << "the band's bottom row";
    EXPECT_EQ(255 - 50, GetRValue(tall.Pixel(20, 390))) << "the band's top row";
    // 40000 pixels less 4 * 360 for the strip and 80 * 4 for the band leave 38240 white ones. The
    // count fails if a piece darkens anything outside its rectangle as well as if it misses a
    // pixel inside.
    EXPECT_EQ(400 * 100 - 4 * 360 - 80 * 4, tall.Count(CRect(0, 0, 100, 400), RGB(255, 255, 255)));
}

// Draws a work cell in all three themes and probes one pixel for each element: fill, hour line,
// row line, busy column and left line.
TEST_F(DayViewParts, CellsInEachPaintTheme)
{
    QKV_CALENDAR_DAYVIEWCELL_PARAMS params = {};
    params.dtBeginTime = DT(2024, 3, 4, 1, 0, 1);
    // The cell starts at row 2 so that there is room above it: the hour line is drawn in row 1,
    // one pixel outside the rectangle, while the row line is the cell's own last row, 21.
    const CRect rcCell(0, 2, 60, 22);
    // A pattern colour of its own, so that the pattern shows in every theme that uses it.
    m_pPM->m_pDayViewWorkCellPart->m_clrPattern.SetCustomValue(RGB(0, 128, 0));

    for (int nTheme = 0; nTheme <= 2; nTheme++)
    {
        SetPaintTheme(nTheme);
        CDib dib(60, 24);
        params.bSelected = FALSE;
        // GetParams fills in the colours, and OnDraw then works from the params. The selection is
        // set beforehand because it changes the result, and the call is repeated for each theme,
        // whose background colour may differ.
        m_pPM->m_pDayViewWorkCellPart->GetParams(m_pFirst, &params);
        m_pPM->m_pDayViewWorkCellPart->OnDraw(dib.DC(), m_pFirst, rcCell, params);
        COLORREF clrCell = m_pPM->m_pDayViewWorkCellPart->GetBackgroundColor();
        COLORREF clrPattern = m_pPM->m_pDayViewWorkCellPart->m_clrPattern.GetColor();
        EXPECT_EQ(clrCell, params.clrBackgroundColor);
        // Theme 2 fills with one colour. The other themes give a chequered pattern: neighbours in
        // a row differ, and a step right and down lands on the same colour again. The pattern may
        // start with either colour.
        if (nTheme == 2)
            EXPECT_EQ(clrCell, dib.Pixel(20, 10));
        else
        {
            // A 50 % pattern of the cell colour and the pattern colour.
            EXPECT_NE(dib.Pixel(20, 10), dib.Pixel(21, 10)) << nTheme;
            EXPECT_EQ(dib.Pixel(20, 10), dib.Pixel(21, 11)) << nTheme;
            EXPECT_TRUE(dib.Pixel(20, 10) == clrCell || dib.Pixel(20, 10) == clrPattern) << nTheme;
        }
        EXPECT_EQ(m_pPM->m_pDayViewWorkCellPart->m_clrHourLine.GetColor(), dib.Pixel(30, 1)) << "1:00 has its hour line";
        EXPECT_EQ(m_pPM->m_pDayViewWorkCellPart->m_clrRowLine.GetColor(), dib.Pixel(30, 21));
        // The busy column takes the left of the cell: window colour inside, with its line at
        // column 6. Column 0 is where other groups have their left line.
        EXPECT_EQ(::GetSysColor(COLOR_WINDOW), dib.Pixel(3, 10)) << "a busy column without events";
        EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), dib.Pixel(6, 10));
        EXPECT_EQ(::GetSysColor(COLOR_WINDOW), dib.Pixel(0, 10)) << "the first group of the first day has no left line";
        dib.Save(nTheme == 0 ? "cell_theme0" : nTheme == 1 ? "cell_theme1" : "cell_theme2");
    }

    // Midnight has no hour line; a selected cell is solid highlight; other groups have a left line.
    CDib dib(60, 24);
    // One second past midnight still belongs to the first row of the day, so row 1 above the cell
    // must keep the white of the picture.
    params.dtBeginTime = DT(2024, 3, 4, 0, 0, 1);
    params.bSelected = TRUE;
    m_pPM->m_pDayViewNonworkCellPart->GetParams(m_pSecond, &params);
    m_pPM->m_pDayViewNonworkCellPart->OnDraw(dib.DC(), m_pSecond, rcCell, params);
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(30, 1));
    EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), dib.Pixel(20, 10));
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), dib.Pixel(0, 10));
}

// On paper: the cells' 50 % pattern is one the printer's driver repeats whole, and the tentative status's
// coloured pattern, as a strip or inside an event's rounded box, comes as a picture (the driver fills a coloured
// pattern brush in one plain colour).
TEST_F(DayViewParts, PrintedCellsAndTentativeStatusAreWhatAPrinterCanWrite)
{
    // Without a printer to write PostScript nothing below can be checked, so the test stops here.
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    // Theme 0 fills work cells with the 50 % pattern; theme 2 would give a solid fill and there
    // would be no pattern to look for.
    SetPaintTheme(0);
    const struct
    {
        const char* name;
        std::function<void(CDC*)> draw;
        // The number of images the PostScript must contain, and below it whether the driver must
        // define a repeated pattern. The work cell needs both, because the pattern's cell is
        // itself written as an image; the tentative brush must come as a picture without a driver
        // pattern.
        size_t nImages;
        bool bDriverPattern;
    } cases[] = {
        {"work cell", [&](CDC* pDC) {
             QKV_CALENDAR_DAYVIEWCELL_PARAMS params = {};
             params.dtBeginTime = DT(2024, 3, 4, 1, 0, 1);
             m_pPM->m_pDayViewWorkCellPart->GetParams(m_pFirst, &params);
             m_pPM->m_pDayViewWorkCellPart->OnDraw(pDC, m_pFirst, CRect(0, 2, 60, 22), params);
         }, 1, true},   // the image is the pattern's own cell
        {"tentative strip", [&](CDC* pDC) {
             m_pPM->FillBusyStatus(pDC, CRect(10, 10, 16, 40), PM::qkvBusyStatusTentative);
         }, 1, false},
        {"tentative rounded box", [&](CDC* pDC) {
             DrawRoundRect(pDC, CRect(10, 10, 22, 40), RGB(0, 0, 0), FALSE, NULL,
                           m_pPM->GetBusyStatusBrush(PM::qkvBusyStatusTentative));
         }, 1, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The printer DC belongs to PrintOnePage. It is detached before the CDC ends, since the
        // destructor would otherwise delete a DC that is still needed to finish the page.
        std::string strPostScript = dm_test::PrintOnePage([&](HDC hDC) {
            CDC dc;
            dc.Attach(hDC);
            dc.m_bPrinting = TRUE;
            c.draw(&dc);
            dc.Detach();
        });
        ASSERT_FALSE(strPostScript.empty());
        // Compared with an empty list instead of testing for emptiness, so a failure prints the
        // faults that were found.
        EXPECT_EQ(std::vector<std::string>{}, dm_test::PostScriptFaults(strPostScript));
        EXPECT_EQ(c.nImages, dm_test::PostScriptImages(strPostScript).size());
        EXPECT_EQ(c.bDriverPattern, strPostScript.find("/PatternType 1") != std::string::npos);
    }
}

// The status is looked up by time within a group. The all-day event answers for 10:00 in the first
// group, while the second group has no event and gives -1.
TEST_F(DayViewParts, TheBusyColumnShowsTheAllDayStatus)
{
    CQKVCalendarEventPtr ptrAllDay = NewEvent(DT(2024, 3, 4), DT(2024, 3, 5));
    ptrAllDay->SetAllDayEvent(TRUE);
    ptrAllDay->SetBusyStatus(PM::qkvBusyStatusBusy);
    m_pFirst->AddEvent(ptrAllDay);
    EXPECT_EQ(2, m_pFirst->GetBusyStatus(DT(2024, 3, 4, 10)));
    EXPECT_EQ(-1, m_pSecond->GetBusyStatus(DT(2024, 3, 4, 10)));

    QKV_CALENDAR_DAYVIEWCELL_PARAMS params = {};
    // The same point, column 3, shows the window colour in a cell whose group has no events; here
    // the event's blue replaces it.
    params.dtBeginTime = DT(2024, 3, 4, 10, 0, 1);
    CDib dib(60, 20);
    m_pPM->m_pDayViewWorkCellPart->GetParams(m_pFirst, &params);
    m_pPM->m_pDayViewWorkCellPart->OnDraw(dib.DC(), m_pFirst, CRect(0, 0, 60, 20), params);
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(3, 10));
}

// First the width calculation, then one hour cell drawn with four rows, with two rows, and with
// and without minute labels.
TEST_F(DayViewParts, TimeScaleCells)
{
    CDib dib(150, 80);
    CQKVCalendarPaintManager::CDayViewTimeScaleCellPart* pPart = m_pPM->m_pDayViewTimeScaleCellPart;
    int nWidth = 0;
    // The narrow text and low row would need less than 42, so the lower limit applies. In the
    // second call the text decides, and the width comes back both as the result and through the
    // last argument.
    EXPECT_EQ(42, pPart->CalcWidth(dib.DC(), _T("1"), _T(""), 10, nWidth)) << "never below 42";
    int nWide = pPart->CalcWidth(dib.DC(), _T("9"), _T("am"), 80, nWidth);
    EXPECT_EQ(nWide, nWidth);
    EXPECT_EQ(pPart->m_nMinWidth + pPart->m_nHourWidth + 17, nWide);
    {
        // The hour font has to be selected for measuring, and the block gives it back before the
        // cells are drawn. Measuring \"88\" keeps the scale from changing width between one-digit
        // and two-digit hours.
        CQKVFontDC fontDC(dib.DC(), pPart->m_fntTimeScaleHour.GetValue());
        EXPECT_EQ(dib.DC()->GetTextExtent(_T("88")).cx, pPart->m_nHourWidth) << "a short hour keeps the width of \"88\"";
    }

    // Four rows an hour: inner lines, and the minutes when asked for.
    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW);
    m_control.GetCalendarOptions()->m_bDayView_TimeScaleShowMinutes = TRUE;
    pPart->DrawHourCell(dib.DC(), CRect(0, 0, 150, 80), _T("9"), _T("am"), 4);
    // Inner lines and minute labels start to the right of the hour number, 12 pixels past its
    // width, so this is the first column to look at.
    int x = pPart->m_nHourWidth + 12;
    // 80 pixels for four rows give 20 each. The lines lie on the last pixel of the first three
    // rows: 19, 39 and 59. The fourth row ends with the cell itself and is not checked here.
    for (int y : {19, 39, 59})
        EXPECT_EQ(clrShadow, dib.Pixel(x, y)) << y;
    int nDark = 0;
    for (int yy = 20; yy < 35; yy++)
        for (int xx = x; xx < 149; xx++)
            nDark += Brightness(dib.Pixel(xx, yy)) < 100;
    EXPECT_GT(nDark, 0) << "a minute label under the first inner line";
    dib.Save("timescale_hour");

    // Two rows an hour: no inner line at all.
    CDib dibTwo(150, 80);
    // The middle of the cell would be at row 39, where the four-row cell had a line. With two rows
    // it must be missing.
    pPart->DrawHourCell(dibTwo.DC(), CRect(0, 0, 150, 80), _T("9"), _T("am"), 2);
    EXPECT_NE(clrShadow, dibTwo.Pixel(x, 39));

    // The minute labels read 15, 30 and 45 below their lines, and vanish with the option off: the
    // picture with them is the one without them and those three texts written in.
    m_control.GetCalendarOptions()->m_bDayView_TimeScaleShowMinutes = FALSE;
    CDib dibOff(150, 80), dibOn(150, 80);
    pPart->DrawHourCell(dibOff.DC(), CRect(0, 0, 150, 80), _T("9"), _T("am"), 4);
    m_control.GetCalendarOptions()->m_bDayView_TimeScaleShowMinutes = TRUE;
    pPart->DrawHourCell(dibOn.DC(), CRect(0, 0, 150, 80), _T("9"), _T("am"), 4);
    // This count has to come before the labels are written into dibOff further down; afterwards
    // the same area would contain dark text.
    int nDarkOff = 0;
    for (int yy = 20; yy < 80; yy++)
        for (int xx = x; xx < 149; xx++)
            nDarkOff += Brightness(dibOff.Pixel(xx, yy)) < 100;
    EXPECT_EQ(0, nDarkOff) << "no minute labels with the option off";
    const struct
    {
        int y;
        LPCTSTR pszText;
    } labels[] = {{20, _T("15")}, {40, _T("30")}, {60, _T("45")}};
    for (const auto& label : labels)
    {
        // The rectangle is 80 pixels high and so reaches below the cell, but the text is
        // top-aligned and not clipped, so the first line lands where the part itself writes it.
        CRect rcLabel(x - 2, label.y, 150, label.y + 80);
        pPart->DrawText(dibOff.DC(), label.pszText, rcLabel, DT_SINGLELINE | DT_NOCLIP);
    }
    EXPECT_EQ(0, memcmp(dibOff.Bits(), dibOn.Bits(), 150 * 80 * 4));
}

// The now-line band belongs to paint theme 2 under a visual style, also after a switch away from it;
// the plain now line is drawn in every theme.
TEST_F(DayViewParts, TheNowLineBandOnlyInPaintThemeTwoUnderAVisualStyle)
{
    // A visual style is in force throughout, so the paint theme alone decides about the band. The
    // table switches back and forth between themes to catch a band that stays on after leaving
    // theme 2.
    CSystemThemeScope theme(qkvWinThemeLunaBlue);
    CQKVCalendarPaintManager::CDayViewTimeScaleHeaderPart* pPart = m_pPM->m_pDayViewTimeScaleHeaderPart;
    const CRect rcScale(0, 0, 60, 50);
    const COLORREF clrBack = RGB(1, 2, 3);
    const struct
    {
        // Row lengths on both sides of an hour: 59 minutes still gives the taller band, 60 the
        // lower one.
        int nTheme, nRowMinutes;
        BOOL bBand;
    } cases[] = {{2, 30, TRUE}, {0, 30, FALSE}, {2, 60, TRUE}, {1, 60, FALSE}, {2, 59, TRUE}};
    for (const auto& c : cases)
    {
        SetPaintTheme(c.nTheme);
        m_pView->m_spCellDuration.SetDateTimeSpan(0, 0, c.nRowMinutes, 0);
        EXPECT_EQ(c.bBand, m_pPM->GetCurrentSystemTheme() != 0) << c.nTheme;
        CDib dib(60, 50, clrBack);
        pPart->DrawNowLine(dib.DC(), m_pView, rcScale, 30, TRUE);
        // The band runs from 10 pixels above the line (5 with rows of an hour or more) down to it,
        // from left + 5 to right - 1.
        CRect rcBand(5, c.nRowMinutes < 60 ? 20 : 25, 59, 31);
        // With the band, none of its pixels may keep the back colour: 54 * 11 = 594 for short rows
        // and 54 * 6 = 324 for rows of an hour. Without it, all of them must.
        EXPECT_EQ(c.bBand ? 0 : rcBand.Width() * rcBand.Height(), dib.Count(rcBand, clrBack)) << c.nTheme;
        EXPECT_EQ(60 * 50 - rcBand.Width() * rcBand.Height(), dib.Count(rcScale, clrBack) - dib.Count(rcBand, clrBack))
            << "nothing beside the band, theme " << c.nTheme;

        CDib dibLine(60, 50, clrBack);
        pPart->DrawNowLine(dibLine.DC(), m_pView, rcScale, 30, FALSE);
        // The line is one row high and runs from column 5 to column 58, which makes 54 pixels. The
        // next count shows that nothing else in the picture was touched.
        EXPECT_EQ(54, dibLine.Count(CRect(0, 30, 60, 31), m_pPM->m_clrTodayLine)) << c.nTheme;
        EXPECT_EQ(60 * 50 - 54, dibLine.Count(rcScale, clrBack)) << c.nTheme;
    }
}

// The time scale's caption box: its background, a shadow line down the right edge and one along the
// bottom from left + 1 to 5 pixels short of the right edge, the caption at the bottom left inside
// 2 pixels (5 on the right).
TEST_F(DayViewParts, TimeScaleCaption)
{
    CQKVCalendarPaintManager::CDayViewTimeScaleHeaderPart* pPart = m_pPM->m_pDayViewTimeScaleHeaderPart;
    const COLORREF clrOutside = RGB(1, 2, 3), clrShadow = m_pPM->m_clr3DShadow.GetColor();
    const COLORREF clrBack = pPart->GetBackgroundColor();
    // The counts below tell the lines from the background by colour, so they would mean nothing if
    // the two were equal.
    ASSERT_NE(clrShadow, clrBack);
    const CRect rc(10, 5, 90, 45);
    CDib dib(100, 50, clrOutside);
    dib.DC()->SetBkMode(TRANSPARENT); // as the view draws
    pPart->OnDraw(dib.DC(), m_pView, rc, _T("Time zone"));
    dib.Save("timescale_caption");
    // The box covers 80 * 40 = 3200 of the 5000 pixels, so 1800 must keep the outside colour. A
    // line or text drawn past the box would lower the count.
    EXPECT_EQ(100 * 50 - rc.Width() * rc.Height(), dib.Count(CRect(0, 0, 100, 50), clrOutside));
    EXPECT_EQ(rc.Height(), dib.Count(CRect(89, 5, 90, 45), clrShadow)) << "the right line";
    EXPECT_EQ(75, dib.Count(CRect(11, 44, 86, 45), clrShadow)) << "the bottom line";
    // The columns just outside the bottom line: 10 before its start, 86 to 88 between its end and
    // the right line at 89.
    for (int x : {10, 86, 87, 88})
        EXPECT_EQ(clrBack, dib.Pixel(x, 44)) << x;

    // The caption's ink: from the left margin, on the bottom, never in the margins.
    CRect rcInk(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    // Gathers the smallest rectangle around the text. It starts inside out, so the first text
    // pixel sets all four sides; right and bottom are kept one past the last pixel, as in any
    // CRect.
    for (int y = rc.top; y < rc.bottom; y++)
        for (int x = rc.left; x < rc.right; x++)
        {
            COLORREF clr = dib.Pixel(x, y);
            // Whatever is neither line nor background counts as text, including the softened
            // pixels at the edges of letters.
            if (clr == clrShadow || clr == clrBack)
                continue;
            rcInk.SetRect(std::min<int>(rcInk.left, x), std::min<int>(rcInk.top, y), std::max<int>(rcInk.right, x + 1),
                          std::max<int>(rcInk.bottom, y + 1));
        }
    ASSERT_LT(rcInk.left, rcInk.right) << "a caption is drawn";
    EXPECT_GE(rcInk.left, rc.left + 2);
    // A letter may start a pixel or two after the point where its text begins, hence the small
    // margin on the left.
    EXPECT_LE(rcInk.left, rc.left + 4) << "left-aligned";
    EXPECT_LE(rcInk.right, rc.right - 5);
    EXPECT_LE(rcInk.bottom, rc.bottom - 2);
    EXPECT_GT(rcInk.top, rc.top + rc.Height() / 2) << "at the bottom";
}

// A row label of an hour scale: a shadow line down the right edge and one along the bottom from left + 5
// to 4 pixels short of the right edge, the label right-aligned 4 pixels inside, centred in height.
TEST_F(DayViewParts, TimeScaleRowCell)
{
    CQKVCalendarPaintManager::CDayViewTimeScaleCellPart* pPart = m_pPM->m_pDayViewTimeScaleCellPart;
    const COLORREF clrOutside = RGB(1, 2, 3), clrShadow = m_pPM->m_clr3DShadow.GetColor();
    const COLORREF clrBack = pPart->GetBackgroundColor();
    ASSERT_NE(clrShadow, clrBack);
    const CRect rc(10, 5, 90, 35);
    CDib dib(100, 40, clrOutside);
    dib.DC()->SetBkMode(TRANSPARENT);
    // TRUE fills the cell first. The last part of the test passes FALSE and finds the old colour
    // still there.
    pPart->DrawCell(dib.DC(), rc, _T("10:00"), TRUE);
    dib.Save("timescale_row");
    EXPECT_EQ(100 * 40 - rc.Width() * rc.Height(), dib.Count(CRect(0, 0, 100, 40), clrOutside));
    EXPECT_EQ(rc.Height(), dib.Count(CRect(89, 5, 90, 35), clrShadow)) << "the right line";
    // From column 15 to column 85, which makes 71 pixels; 14 and 86 on either side must be
    // background.
    EXPECT_EQ(71, dib.Count(CRect(15, 34, 86, 35), clrShadow)) << "the bottom line";
    for (int x : {14, 86})
        EXPECT_EQ(clrBack, dib.Pixel(x, 34)) << x;

    CRect rcInk(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    // Both loops stop one pixel early and so leave out the bottom and right lines. Inside that
    // area anything but the background must be text.
    for (int y = rc.top; y < rc.bottom - 1; y++)
        for (int x = rc.left; x < rc.right - 1; x++)
            if (dib.Pixel(x, y) != clrBack)
                rcInk.SetRect(std::min<int>(rcInk.left, x), std::min<int>(rcInk.top, y),
                              std::max<int>(rcInk.right, x + 1), std::max<int>(rcInk.bottom, y + 1));
    ASSERT_LT(rcInk.left, rcInk.right) << "a label is drawn";
    EXPECT_LE(rcInk.right, rc.right - 4);
    EXPECT_GE(rcInk.right, rc.right - 7) << "right-aligned";
    // The sums are twice the centres, so no half pixels get lost. The cell gives 5 + 35 = 40, and
    // a difference of 6 allows the text to sit up to 3 pixels off the middle.
    EXPECT_LE(std::abs((rcInk.top + rcInk.bottom) - (rc.top + rc.bottom)), 6) << "centred in height";

    // Without the fill the cell keeps what lies under it.
    CDib dibOver(100, 40, clrOutside);
    pPart->DrawCell(dibOver.DC(), rc, _T(""), FALSE);
    EXPECT_EQ(clrOutside, dibOver.Pixel(40, 20));
}

// Edges depend on a part's place in the view, so the headers are drawn for the first and for the
// last day, and the group parts for a group in between.
TEST_F(DayViewParts, HeadersAndTheAllDayArea)
{
    SetPaintTheme(0);
    COLORREF clrShadow = ::GetSysColor(COLOR_BTNSHADOW), clrWhite = RGB(255, 255, 255);
    struct CASE
    {
        CQKVCalendarViewDay* pDay;
        BOOL bFirst, bLast;
    } cases[] = {{m_pDay, TRUE, FALSE}, {m_pSecondDay, FALSE, TRUE}};
    for (const CASE& c : cases)
    {
        // Black to begin with, because the header's own light edge is white and would not show on
        // a white picture.
        CDib dib(80, 20, RGB(0, 0, 0));
        m_pPM->m_pDayViewHeaderPart->OnDraw(dib.DC(), c.pDay, CRect(0, 0, 80, 20), _T("Monday"));
        EXPECT_EQ(clrWhite, dib.Pixel(40, 0));
        // Row 1 tells a full-height edge from a shortened one: at the outer ends of the view the
        // edge already shows there, while between two days it is still button face. At row 5 both
        // kinds have their line.
        EXPECT_EQ(c.bFirst ? clrWhite : ::GetSysColor(COLOR_BTNFACE), dib.Pixel(0, 1)) << "full-height left edge";
        EXPECT_EQ(clrWhite, dib.Pixel(0, 5));
        EXPECT_EQ(c.bLast ? clrShadow : ::GetSysColor(COLOR_BTNFACE), dib.Pixel(79, 1));
        EXPECT_EQ(clrShadow, dib.Pixel(79, 5));
    }

    // Today's header (the clock says 4 March) has the today line at its bottom.
    CDib dibToday(80, 20);
    m_pPM->m_pDayViewHeaderPart->OnDraw(dibToday.DC(), m_pDay, CRect(0, 0, 80, 20), _T(""));
    EXPECT_EQ(m_pPM->m_clrTodayLine, dibToday.Pixel(40, 19));

    CDib dibGroup(80, 20);
    m_pPM->m_pDayViewGroupHeaderPart->OnDraw(dibGroup.DC(), m_pSecond, CRect(0, 0, 80, 20), _T("Room"));
    // m_pSecond is neither first in its day nor last in the view, so both of its edges must be the
    // shortened kind, although it is the last group of Monday.
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dibGroup.Pixel(0, 1)) << "not the first group";
    EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), dibGroup.Pixel(79, 1)) << "last of its day, but not of the view";

    CDib dibAllDay(80, 20);
    m_pPM->m_pDayViewAllDayEventsPart->OnDraw(dibAllDay.DC(), m_pFirst, CRect(0, 0, 80, 20), FALSE);
    EXPECT_EQ(clrShadow, dibAllDay.Pixel(40, 10));
    EXPECT_EQ(clrShadow, dibAllDay.Pixel(0, 10)) << "no separator before the first group";
    // Drawn over the same picture with TRUE for selected: the area turns from shadow to window
    // colour, keeps a shadow line at the top and gets a black separator, since this is not the
    // first group.
    m_pPM->m_pDayViewAllDayEventsPart->OnDraw(dibAllDay.DC(), m_pSecond, CRect(0, 0, 80, 20), TRUE);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), dibAllDay.Pixel(40, 10));
    EXPECT_EQ(clrShadow, dibAllDay.Pixel(40, 0));
    EXPECT_EQ(RGB(0, 0, 0), dibAllDay.Pixel(0, 10));
}

// One event is drawn in all three themes with the same expectations for box and strip; only the
// ground under it changes. It is then drawn again selected and with a label.
TEST_F(DayViewParts, TimedEventsInEachPaintTheme)
{
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("Budget review"));
    ptrEvent->SetReminder(TRUE);
    ptrEvent->SetBusyStatus(PM::qkvBusyStatusBusy);
    const CRect rcEvent(10, 10, 110, 50);
    CTestEvent* pViewEvent = TimedEvent(ptrEvent, rcEvent);
    pViewEvent->CalcIconsRect(CRect(20, 12, 110, 50));

    for (int nTheme = 0; nTheme <= 2; nTheme++)
    {
        SetPaintTheme(nTheme);
        // The picture starts in the theme's own cell colour, since the shadow darkens what lies
        // under it and its expected colour is worked out from that.
        CDib dib(130, 70, m_pPM->m_pDayViewWorkCellPart->GetBackgroundColor());
        dib.DC()->SetBkMode(TRANSPARENT);
        m_pPM->m_pDayViewEventPart->OnDraw(dib.DC(), pViewEvent);
        COLORREF clrText = ::GetSysColor(COLOR_WINDOWTEXT);
        EXPECT_EQ(clrText, dib.Pixel(50, 10)) << "top border";
        EXPECT_EQ(clrText, dib.Pixel(110, 30)) << "right border";
        EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(100, 45)) << "an event without a label is white";
        EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(13, 30)) << "the busy strip under the time frame";
        COLORREF clrCell = m_pPM->m_pDayViewWorkCellPart->GetBackgroundColor();
        // The shadow starts at the right border with 75 and loses 15 per column, so the next
        // column has 60. The yellow cell of theme 1 has no blue, hence the stop at 0; theme 2
        // gives RGB(195, 195, 153).
        COLORREF clrShadowed = RGB(GetRValue(clrCell) - 60, GetGValue(clrCell) - 60, std::max(0, GetBValue(clrCell) - 60));
        EXPECT_EQ(clrShadowed, dib.Pixel(111, 20)) << "one pixel right of the border, ten down";
        dib.Save(nTheme == 0 ? "event_theme0" : nTheme == 1 ? "event_theme1" : "event_theme2");
    }

    // Selected: handles above and below instead of a shadow; a label colours it.
    ptrEvent->SetLabelID(1);
    // The label and the selection are set after the loop, so that the unlabelled, unselected
    // drawings above are finished first.
    pViewEvent->SetSelected(TRUE);
    ASSERT_TRUE(pViewEvent->IsSelected());
    CDib dib(130, 70);
    m_pPM->m_pDayViewEventPart->OnDraw(dib.DC(), pViewEvent);
    // The box runs from row 10 to row 50. The handles lie outside it, filled in the colour of the
    // busy status, with their frame at row 5 above.
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(50, 7)) << "a handle in the busy colour";
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(50, 52));
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), dib.Pixel(50, 5)) << "framed";
    EXPECT_EQ(RGB(255, 255, 255), dib.Pixel(111, 20)) << "no shadow";
    COLORREF clrLabel = m_control.GetDataProvider()->GetLabelList()->Find(1)->m_clrColor;
    EXPECT_EQ(clrLabel, dib.Pixel(100, 45));
}

// A timed event's box, strip and bar, drawn with fewer fills where the shape allows, leave the pixels
// that the pieces leave one after another: background from left + 1, the lines above, below and at
// the right, the 7-pixel strip with its light inside, the bar's frame and fill, then the shadow.
TEST_F(DayViewParts, TimedEventBoxesOfEveryShapeLeaveThePiecesPixels)
{
    struct SHAPE
    {
        CRect rc;
        // Counted from the top of the box and allowed to lie outside it: -3 starts above the box
        // and 34 ends below a box 30 pixels high. Those are cases where fewer fills would not give
        // the same picture.
        int nFrameTop, nFrameBottom;   // from the box's top
        int nBusyStatus;
    };
    const SHAPE arShapes[] = {
        {CRect(10, 10, 110, 50), 6, 30, PM::qkvBusyStatusBusy},         // wide, bar inside
        {CRect(10, 10, 110, 50), 0, 40, PM::qkvBusyStatusOutOfOffice},  // bar as tall as the box
        {CRect(10, 10, 110, 50), 1, 39, PM::qkvBusyStatusTentative},    // a patterned bar one pixel in
        {CRect(10, 10, 17, 40), 5, 20, PM::qkvBusyStatusBusy},          // exactly the strip's width
        {CRect(10, 10, 18, 40), 0, 12, PM::qkvBusyStatusFree},          // a pixel of background
        {CRect(10, 10, 16, 40), 3, 30, PM::qkvBusyStatusBusy},          // the strip reaches past the box
        {CRect(10, 10, 12, 40), 10, 29, PM::qkvBusyStatusTentative},
        {CRect(10, 10, 11, 40), 2, 3, PM::qkvBusyStatusBusy},           // one pixel wide, a 1-pixel bar
        {CRect(10, 10, 60, 12), 0, 2, PM::qkvBusyStatusBusy},           // two pixels high
        {CRect(10, 10, 60, 11), 0, 1, PM::qkvBusyStatusBusy},           // one pixel high: drawn in pieces
        {CRect(10, 10, 60, 40), -3, 20, PM::qkvBusyStatusBusy},         // bar above the box: in pieces
        {CRect(10, 10, 60, 40), 10, 34, PM::qkvBusyStatusBusy},         // bar below the box: in pieces
    };
    COLORREF clrLine = ::GetSysColor(COLOR_WINDOWTEXT);
    COLORREF clrStrip = m_pPM->m_clrWindow.GetColor();
    for (const SHAPE& shape : arShapes)
    {
        CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T(""));
        ptrEvent->SetBusyStatus(shape.nBusyStatus);
        const CRect& rc = shape.rc;
        // TimedEvent sets a bar as tall as the box; the call to SetTimeFrame below replaces it
        // with the one from the table.
        CTestEvent* pViewEvent = TimedEvent(ptrEvent, rc);
        CRect rcFrame(rc.left + 1, rc.top + shape.nFrameTop, rc.left + 5, rc.top + shape.nFrameBottom);
        pViewEvent->SetTimeFrame(rcFrame, TRUE);

        COLORREF clrCell = RGB(250, 240, 200);
        CDib dib(140, 80, clrCell);
        m_pPM->m_pDayViewEventPart->OnDraw(dib.DC(), pViewEvent);

        // The reference picture. The order of the fills matters, because later ones cover earlier
        // ones: in the box from 10 to 12 the strip covers columns 10 to 16 and with them the right
        // line at column 12.
        CDib dibPieces(140, 80, clrCell);
        CDC* pDC = dibPieces.DC();
        const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
        CQKVCalendarEventLabel* pLabel = ptrEvent->GetLabel();
        // An event may have no label; the part's own background is used then.
        pDC->FillSolidRect(CRect(L + 1, T, R, B),
                           pLabel ? pLabel->m_clrColor : m_pPM->m_pDayViewEventPart->GetBackgroundColor());
        pDC->FillSolidRect(CRect(L + 1, T, R, T + 1), clrLine);
        pDC->FillSolidRect(CRect(L, B, R, B + 1), clrLine);
        pDC->FillSolidRect(CRect(R, T, R + 1, B + 1), clrLine);
        pDC->FillSolidRect(CRect(L, T, L + 7, B), clrLine);
        pDC->FillSolidRect(CRect(L + 1, T + 1, L + 6, B), clrStrip);
        pDC->FillSolidRect(CRect(L + 1, rcFrame.top, L + 6, rcFrame.bottom), clrLine);
        // One pixel is left for the frame at the top and bottom. For the bar from 2 to 3 this
        // gives a top of 13 and a bottom of 12, a rectangle turned inside out, and the part must
        // treat it the same way.
        m_pPM->FillBusyStatus(pDC, CRect(L + 1, rcFrame.top + 1, L + 6, rcFrame.bottom - 1), shape.nBusyStatus);
        // Last, because the shadow darkens the finished lines and strip where it overlaps them.
        m_pPM->DrawShadow(pDC, rc);

        int nDiffer = 0;
        CPoint ptFirst(-1, -1);
        for (int y = 0; y < 80; y++)
        {
            for (int x = 0; x < 140; x++)
            {
                // The counter goes up for each differing pixel, and the position is kept for the
                // first one alone, so a failure names a place to look at.
                if (dib.Pixel(x, y) != dibPieces.Pixel(x, y) && nDiffer++ == 0)
                    ptFirst = CPoint(x, y);
            }
        }
        EXPECT_EQ(0, nDiffer) << "box " << rc.left << "," << rc.top << "-" << rc.right << "," << rc.bottom << " bar "
                              << shape.nFrameTop << ".." << shape.nFrameBottom << ": first at " << ptFirst.x << ","
                              << ptFirst.y;
    }
}

// Drawing also decides whether the tooltip is worth showing. The event is therefore drawn once
// with a subject that fits and once with one that does not, and the flag is read after each draw.
TEST_F(DayViewParts, EventTextsTimesAndTooltip)
{
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 9), _T("Call"));
    ptrEvent->SetBusyStatus(PM::qkvBusyStatusBusy);
    CTestEvent* pViewEvent = TimedEvent(ptrEvent, CRect(0, 0, 200, 20));
    // Replaces the bar set by TimedEvent with an empty rectangle far outside the picture; start
    // and end are the same, so there is no span for a bar to cover.
    pViewEvent->SetTimeFrame(CRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX), FALSE);
    // Switched on beforehand, so the FALSE found after drawing can only come from the drawing
    // itself.
    pViewEvent->EnableToolTip(TRUE);

    CDib dib(220, 40);
    dib.DC()->SetBkMode(TRANSPARENT);
    m_pPM->m_pDayViewEventPart->OnDraw(dib.DC(), pViewEvent);
    EXPECT_EQ(RGB(0, 0, 255), dib.Pixel(5, 2)) << "a zero-length event: the busy triangle";
    EXPECT_EQ(::GetSysColor(COLOR_WINDOW), dib.Pixel(2, 12));
    EXPECT_FALSE(pViewEvent->IsToolTipEnabled()) << "the subject fits";

    // A subject cut by its rectangle makes the tooltip worth showing.
    ptrEvent->SetSubject(_T("A subject far too long to fit into such a narrow event rectangle"));
    // The text rectangle has to shrink along with the event, since it is the one that limits the
    // subject: 50 pixels are left.
    pViewEvent->SetRects(CRect(0, 0, 60, 20));
    pViewEvent->SetTextRect(CRect(10, 0, 60, 20));
    m_pPM->m_pDayViewEventPart->OnDraw(dib.DC(), pViewEvent);
    EXPECT_TRUE(pViewEvent->IsToolTipEnabled());
}

// What a day-view event writes where: the location after the subject (on its own line with option
// 0x10, which also ends a cut line in an ellipsis), the times before the subject when option 0x100 asks
// for them and they fit, else on a line of their own; a multi-day piece shows no times, is centred
// only when its subject fits and the view does not align its text, and is cut at the bar's end.
TEST_F(DayViewParts, EventTextsByLocationTimesAndRoom)
{
    enum { kTimed, kMulti, kMultiAligned };
    const struct
    {
        int nKind;
        DWORD dwOptions;
        BOOL bHideTime;
        int cx;             // of the event
        LPCTSTR pszSubject;
        // Decides how the expected texts are built below: with 1 there is a single text that
        // begins with the times, with 2 there are two texts, the times first.
        int nTime;          // 0 none, 1 before the subject, 2 on its own line
        UINT uFormat;
    } arCases[] = {
        {kTimed, 0, FALSE, 300, _T("Call"), 0, DT_WORDBREAK | DT_EDITCONTROL},
        {kTimed, 0x10, FALSE, 300, _T("Call"), 0, DT_WORD_ELLIPSIS | DT_EDITCONTROL},
        {kTimed, 0x100, FALSE, 300, _T("Call"), 1, DT_WORDBREAK | DT_EDITCONTROL},
        {kTimed, 0x100 | 0x10, FALSE, 300, _T("Call"), 1, DT_WORD_ELLIPSIS | DT_EDITCONTROL},
        {kTimed, 0x100, FALSE, 60, _T("Call"), 2, DT_WORDBREAK | DT_EDITCONTROL},
        {kTimed, 0x100, TRUE, 300, _T("Call"), 0, DT_WORDBREAK | DT_EDITCONTROL},
        {kTimed, 0x80, FALSE, 300, _T("Call"), 0, DT_WORDBREAK | DT_EDITCONTROL},
        {kMulti, 0x100, FALSE, 300, _T("Call"), 0, DT_SINGLELINE | DT_CENTER},
        {kMultiAligned, 0, FALSE, 300, _T("Call"), 0, DT_SINGLELINE},
        {kMulti, 0, FALSE, 300, _T("A subject far too long for the width of its bar, which is 300 pixels or so"), 0,
         DT_SINGLELINE},
    };
    CQKVCalendarOptions* pOptions = m_control.GetCalendarOptions();
    PM::CDayViewEventPart* pPart = m_pPM->m_pDayViewEventPart;
    for (const auto& c : arCases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.nKind << " options 0x" << std::hex << c.dwOptions << " width "
                                        << std::dec << c.cx);
        pOptions->m_dwAdditionalOptions = c.dwOptions;
        CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), c.pszSubject);
        ptrEvent->SetLocation(_T("Room 4"));
        CRect rcEvent(0, 10, c.cx, 60);
        CTestEvent* pViewEvent;
        if (c.nKind == kTimed)
        {
            pViewEvent = TimedEvent(ptrEvent, rcEvent);
            // The bar stays in place, but this time the flag for hidden times comes from the
            // table. With it set, option 0x100 alone must not bring the times back.
            pViewEvent->SetTimeFrame(CRect(1, 10, 5, 60), c.bHideTime);
        }
        else
        {
            pViewEvent = m_pFirst->AddEvent(ptrEvent);
            pViewEvent->SetRects(rcEvent);
            // First and last piece at once: the whole event lies in this one bar.
            pViewEvent->SetFlags(qkvCalendarMultiDayFirst | qkvCalendarMultiDayLast);
            pViewEvent->SetMultiDayTextAlign(c.nKind == kMultiAligned);
        }
        CTextRecordingDC dc(c.cx + 20, 80);
        pPart->OnDraw(&dc, pViewEvent);

        CString strSubject = c.pszSubject;
        strSubject += (c.dwOptions & 0x10) ? _T("\n(Room 4)") : _T(" (Room 4)");
        // Taken from the event view itself, so the comparison does not depend on the time format
        // of the system.
        CString strTime = pViewEvent->GetItemText(qkvCalendarItemTextStartTime | qkvCalendarItemTextEndTime);
        ASSERT_FALSE(strTime.IsEmpty());
        // Read after drawing, so the expected rectangles start from the text rectangle in force
        // then. For a timed event 300 wide it is (10, 10, 300, 60), which puts the subject in (10,
        // 12, 296, 60).
        CRect rcText = pViewEvent->GetTextRect();
        CRect rcSubject(rcText);
        if (c.nKind == kTimed)
        {
            rcSubject.top += 2;
            rcSubject.right -= 4;
        }
        else
            rcSubject.left += 3;
        std::vector<CTextRecordingDC::SText> arExpected;
        if (c.nTime == 1)
            strSubject = strTime + _T(" ") + strSubject;
        else if (c.nTime == 2)
        {
            // Measured in the part's font, since the subject starts right below this line. With a
            // height of 13 the times would take rows 12 to 25 and the subject would begin at 25.
            int cy = pPart->GetTextExtent(&dc, strTime).cy;
            arExpected.push_back({strTime, CRect(rcText.left, rcText.top + 2, rcText.right, rcText.top + 2 + cy),
                                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX});
            rcSubject.top = rcText.top + 2 + cy;
        }
        arExpected.push_back({strSubject, rcSubject, c.uFormat | DT_VCENTER | DT_NOPREFIX});

        // The numbers must agree before the loop uses the same index in both lists.
        ASSERT_EQ(arExpected.size(), dc.m_arTexts.size());
        auto edges = [](const CRect& rc) { return std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}; };
        for (size_t i = 0; i < arExpected.size(); i++)
        {
            EXPECT_EQ(std::wstring(arExpected[i].strText), std::wstring(dc.m_arTexts[i].strText)) << i;
            EXPECT_EQ(edges(arExpected[i].rc), edges(dc.m_arTexts[i].rc)) << i;
            EXPECT_EQ(arExpected[i].uFormat, dc.m_arTexts[i].uFormat) << i;
        }
        // At 60 pixels the times and subject do not fit side by side, so the tooltip must be on
        // even though both texts are written.
        if (c.nTime == 2)
            EXPECT_TRUE(pViewEvent->IsToolTipEnabled()) << "a time on its own line counts as cut";
    }
}

// Gives the bar a clock at either end, one before noon and one after, so both colourings of the
// clock appear in one picture.
TEST_F(DayViewParts, MultiDayPieceWithClocks)
{
    CQKVCalendarEventPtr ptrEvent = NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 17), _T("Off"));
    CTestEvent* pViewEvent = m_pFirst->AddEvent(ptrEvent);
    pViewEvent->SetRects(CRect(0, 0, 200, 20));
    pViewEvent->SetFlags(qkvCalendarMultiDayFirst | qkvCalendarMultiDayLast);
    // Both rectangles are 15 by 15, just the size the clock needs; one pixel less and it would not
    // be drawn.
    pViewEvent->SetStartTimeRect(CRect(1, 2, 16, 17));
    pViewEvent->SetEndTimeRect(CRect(180, 2, 195, 17));

    CDib dib(220, 30);
    m_pPM->m_pDayViewEventPart->OnDraw(dib.DC(), pViewEvent);
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), dib.Pixel(0, 10)) << "left end";
    EXPECT_EQ(::GetSysColor(COLOR_WINDOWTEXT), dib.Pixel(200, 10)) << "right end";
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(9 + 6, 10)) << "a morning clock: black ticks on the event colour";
    // Three right and two down from the centre is a point on the face, clear of the hands. 17:00
    // is past noon, so the face is black there.
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(187 + 3, 10 + 2)) << "an afternoon clock is black";
    dib.Save("multiday_piece");
}

// A classic week-view bar (an all-day event) is framed one pixel thick, two when selected, and centres
// its subject with the location in parentheses when they fit; a timed event's text is not centred. Either
// is cut at its end, without an ellipsis.
TEST_F(DayViewParts, ClassicWeekEventFramesAndSubjects)
{
    PM::CWeekViewEventPart* pPart = m_pPM->m_pWeekViewEventPart;
    const COLORREF clrHighlight = m_pPM->m_clrHighlight.GetColor();
    const struct
    {
        BOOL bAllDay, bSelected;
        // Also gives the row to look at next: the inside is tested at row 10 + nFrame, which is 11
        // for a plain bar, 12 for a selected one and 10 for a timed event without a frame.
        int nFrame;           // rows of the frame's colour at the top; 0: no frame
        COLORREF clrFrame, clrInside;
        UINT uFormat;
    } arCases[] = {
        {TRUE, FALSE, 1, pPart->m_clrText, RGB(255, 255, 255), DT_SINGLELINE | DT_VCENTER | DT_CENTER},
        {TRUE, TRUE, 2, pPart->m_clrSelectedText, clrHighlight, DT_SINGLELINE | DT_VCENTER | DT_CENTER},
        {FALSE, FALSE, 0, 0, pPart->GetBackgroundColor(), DT_SINGLELINE | DT_VCENTER},
    };
    for (const auto& c : arCases)
    {
        SCOPED_TRACE(testing::Message() << "all day " << c.bAllDay << " selected " << c.bSelected);
        // An all-day event runs from midnight to midnight, so it ends at the start of the next
        // day.
        CQKVCalendarEventPtr ptrEvent = c.bAllDay ? NewEvent(DT(2024, 3, 4), DT(2024, 3, 5), _T("Off"))
                                                  : NewEvent(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("Off"));
        ptrEvent->SetAllDayEvent(c.bAllDay);
        ptrEvent->SetLocation(_T("Home"));
        CTestEvent* pViewEvent = m_pFirst->AddEvent(ptrEvent);
        pViewEvent->SetRects(CRect(10, 10, 210, 30));
        pViewEvent->SetTextRect(CRect(20, 10, 200, 30));
        pViewEvent->SetSelected(c.bSelected);
        CTextRecordingDC dc(220, 40);
        // A colour the part does not use, so a frame or background pixel that was left out cannot
        // pass by chance.
        dc.FillSolidRect(0, 0, 220, 40, RGB(1, 2, 3));
        pPart->OnDraw(&dc, pViewEvent);

        CDC* pDC = &dc;
        for (int y = 10; y < 10 + c.nFrame; y++)
            EXPECT_EQ(c.clrFrame, pDC->GetPixel(100, y)) << y;
        EXPECT_EQ(c.clrInside, pDC->GetPixel(100, 10 + c.nFrame)) << "inside the frame";
        ASSERT_EQ(1u, dc.m_arTexts.size());
        EXPECT_EQ(std::wstring(_T("Off (Home)")), std::wstring(dc.m_arTexts[0].strText));
        EXPECT_EQ(c.uFormat | DT_NOPREFIX, dc.m_arTexts[0].uFormat);
    }
}

// Uses a view that can scroll both ways, so both arrows are drawn at once and can be told apart by
// their place.
TEST(PaintManagerArt, ExpandSignsAndTheirBitmaps)
{
    class CExpandingView : public CTestView
    {
    public:
        using CTestView::CTestView;
        // With both answers TRUE the header part draws the up and the down sign; neither depends
        // here on any events being out of sight.
        BOOL IsExpandUp() override { return TRUE; }
        BOOL IsExpandDown() override { return TRUE; }
    };
    CTestControl control;
    CQKVCalendarPaintManager* pPM = control.GetPaintManager();
    EXPECT_EQ(CSize(20, 8), pPM->GetExpandSignSize());
    EXPECT_EQ(CSize(80, 11), pPM->GetBitmapSize(QKV_IDB_CALENDAR_EVENTGLYPHS));
    // An unknown bitmap id gives an empty size instead of an error, and DrawBitmap at the end
    // returns 0 for the same id.
    EXPECT_EQ(CSize(0, 0), pPM->GetBitmapSize(1));

    CExpandingView view(&control, qkvCalendarDayView);
    CDib dib(60, 50, RGB(0, 128, 0));
    pPM->m_pDayViewTimeScaleHeaderPart->DrawExpandSigns(dib.DC(), &view, CRect(0, 0, 60, 50));
    // The up arrow at the top right, the down arrow at the bottom right, each in its black frame.
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(40, 0));
    // A sign is 20 by 8, so in a picture of 60 by 50 both start at column 40; the upper one takes
    // rows 0 to 7, the lower one rows 42 to 49. Column 39 and the rows between them keep the
    // green.
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(59, 42));
    EXPECT_EQ(RGB(0, 128, 0), dib.Pixel(39, 0));
    EXPECT_EQ(RGB(0, 128, 0), dib.Pixel(45, 20));
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(46, 2 + 7 - 5)) << "the up arrow's one-pixel tip";
    EXPECT_EQ(RGB(0, 0, 0), dib.Pixel(46, 42 + 5)) << "the down arrow's tip";
    EXPECT_EQ(RGB(255, 255, 0), dib.Pixel(42, 43)) << "a yellow dot on the ground";

    CDib dibBitmap(30, 20, RGB(0, 128, 0));
    EXPECT_EQ(20, pPM->DrawBitmap(QKV_IDB_CALENDAR_EXPANDSIGNDOWN, dibBitmap.DC(), CRect(5, 5, 30, 6)));
    EXPECT_EQ(RGB(0, 0, 0), dibBitmap.Pixel(5, 5)) << "at the rectangle's top-left, its own height below";
    // The rectangle is one pixel high, but the bitmap is drawn in its full height: (24, 12) is its
    // bottom right corner, 5 + 19 and 5 + 7.
    EXPECT_EQ(RGB(0, 0, 0), dibBitmap.Pixel(24, 12));
    CDib dibCut(30, 20, RGB(0, 128, 0));
    pPM->DrawBitmap(QKV_IDB_CALENDAR_EXPANDSIGNDOWN, dibCut.DC(), CRect(5, 5, 15, 6));
    // The width is respected, unlike the height: from 5 to 15 there is room for 10 of the 20
    // columns, so column 14 is the last one drawn.
    EXPECT_EQ(RGB(0, 0, 0), dibCut.Pixel(14, 5));
    EXPECT_EQ(RGB(0, 128, 0), dibCut.Pixel(16, 5)) << "cut to the rectangle's width";
    EXPECT_EQ(0, pPM->DrawBitmap(1, dibBitmap.DC(), CRect(0, 0, 30, 20)));
}

TEST(PaintManagerArt, StateIconImagesAndTheTentativePattern)
{
    CTestControl control;
    CQKVCalendarPaintManager* pPM = control.GetPaintManager();
    CTestView view(&control, qkvCalendarDayView);
    CTestGroup* pGroup = view.AddDay(DT(2024, 3, 4))->AddGroup();
    CQKVCalendarEventPtr ptrEvent = control.GetDataProvider()->CreateNewEvent();
    ptrEvent->SetReminder(TRUE);
    CTestEvent* pViewEvent = pGroup->AddEvent(ptrEvent);
    // The rectangle for the icon must be worked out before DrawIcons is called; a reminder is the
    // event's one state, so there is a single icon.
    pViewEvent->CalcIconsRect(CRect(0, 0, 40, 20));

    CDib dib(40, 20, RGB(0, 128, 0));
    EXPECT_EQ(15, pPM->DrawIcons(dib.DC(), pViewEvent)) << "the image cut to its 15-pixel rectangle";
    EXPECT_GT(dib.Count(CRect(0, 2, 15, 13), RGB(0, 0, 0)), 10) << "the bell's lines";
    // The image has its see-through parts marked in this colour, and it must not reach the picture
    // anywhere.
    EXPECT_EQ(0, dib.Count(CRect(0, 0, 40, 20), RGB(255, 0, 255))) << "the key colour is never drawn";

    CDib dibPattern(8, 8);
    pPM->FillBusyStatus(dibPattern.DC(), CRect(0, 0, 8, 8), PM::qkvBusyStatusTentative);
    EXPECT_EQ(RGB(0, 0, 255), dibPattern.Pixel(0, 0));
    EXPECT_EQ(RGB(255, 255, 255), dibPattern.Pixel(1, 0));
    EXPECT_EQ(RGB(255, 255, 255), dibPattern.Pixel(2, 0));
    EXPECT_EQ(RGB(255, 255, 255), dibPattern.Pixel(0, 1)) << "one pixel further left in each row";
    EXPECT_EQ(RGB(255, 255, 255), dibPattern.Pixel(7, 2)) << "wrapping round";
    // Two white pixels in each of the eight rows. They start at columns 1 and 2 and move one to
    // the left per row: columns 0 and 1 in row 1, then 7 and 0 in row 2.
    EXPECT_EQ(16, dibPattern.Count(CRect(0, 0, 8, 8), RGB(255, 255, 255)));
}
