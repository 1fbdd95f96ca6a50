// The calendar's page setup: the system dialog with the calendar's settings, in inches and in
// millimetres, what OK writes back, a time that is no time, and the font description.
#include "calendar_view_support.h"
#include "dialog_support.h"

#include "calendar/control/QKVCalendarControlViewPrintOptions.h"
#include "calendar/dialogs/QKVCalendarPageSetupDialog.h"
#include "common/QKVDrawHelpers.h"

#include <dlgs.h>
#include <test_printer.h>

#include <algorithm>
#include <cstdlib>

using namespace calendar_test;

namespace
{
typedef CDialogDriver D;

// Owns the options for one scope and gives them up through InternalRelease, not delete. It must
// not be copied: the copy would hold the same pointer and release it a second time.
class CPrintOptionsPtr
{
public:
    CPrintOptionsPtr() : m_p(new CQKVCalendarControlViewPrintOptions) {}
    ~CPrintOptionsPtr() { m_p->InternalRelease(); }
    CQKVCalendarControlViewPrintOptions* operator->() const { return m_p; }
    // Lets the wrapper be passed where a plain pointer is expected. Ownership stays here, so the
    // wrapper has to outlive the dialog using it.
    operator CQKVCalendarControlViewPrintOptions*() const { return m_p; }

private:
    CQKVCalendarControlViewPrintOptions* m_p;
};

// The expected text depends on the locale in force at the call, so it has to be built while the
// case's CLocaleScope is still alive.
CString Time(int nHour, int nMinute)
{
    return CQKVCalendarUtils::FormatTimeOfDay(nHour, nMinute, CQKVCalendarUtils::GetLocaleShortTimeFormat());
}

// A missing control has a null handle and counts as disabled.
BOOL Enabled(CWnd* p, int nID)
{
    return ::IsWindowEnabled(::GetDlgItem(p->m_hWnd, nID));
}
} // namespace

TEST(CalendarPageSetup, EditsTheOptionsInTheUnitsOfTheirLocale)
{
    // The system's page setup needs a printer to open, so the test stops here if none can be
    // provided.
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    CMessageBoxApp app;
    struct CASE
    {
        LCID lcid;
        LPCTSTR pszMargins;
        DWORD dwUnitFlag;
        // In the unit of the case: 750 thousandths are 0.75 inch, 2000 hundredths are 20 mm. Top
        // and bottom differ, so swapping them would show.
        CRect rcMargins;
    } cases[] = {
        {MAKELCID(0x0409, SORT_DEFAULT), _T("Margins (inches)"), PSD_INTHOUSANDTHSOFINCHES, CRect(500, 750, 500, 1000)},
        {MAKELCID(0x0407, SORT_DEFAULT), _T("Margins (millimeters)"), PSD_INHUNDREDTHSOFMILLIMETERS,
         CRect(1500, 2000, 1500, 2500)},
    };
    for (const CASE& c : cases)
    {
        // Comes before the options and the dialog, which take their units from the locale. Being
        // declared first, it is also the last to be undone.
        CLocaleScope locale(c.lcid);
        CPrintOptionsPtr options;
        options->m_rcMargins = c.rcMargins;
        options->GetPageHeader()->m_strFormatString = _T("&d");
        CQKVCalendarPageSetupDialog dlg(options);
        // The unit is already chosen by the constructor, before DoModal.
        EXPECT_TRUE(dlg.m_psd.Flags & c.dwUnitFlag);
        EXPECT_TRUE(dlg.m_psd.Flags & PSD_ENABLEPAGESETUPTEMPLATEHANDLE);

        D driver;
        CString strMargins, strFrom, strFirst, strLast, strFont, strHeader;
        int nTimes = 0;
        // Each starts with the value its check rejects, so a script that never ran cannot pass.
        BOOL bFontEnabledBefore = FALSE, bFontEnabledAfter = TRUE, bPortraitEnabled = FALSE;
        driver.Script({[&](CWnd* p) {
            // grp4 and rad1 are control IDs of the system's own template, from dlgs.h; the others
            // belong to the calendar.
            strMargins = D::Text(p, grp4);
            strFrom = D::Text(p, QKV_IDC_PRINT_FROM);
            strFont = D::Text(p, QKV_IDC_PRINT_DATEHEADER_FONT_TEXT);
            strHeader = D::Text(p, QKV_IDC_PRINT_HEADER);
            CComboBox* pFrom = (CComboBox*)p->GetDlgItem(QKV_IDC_PRINT_FROM);
            nTimes = pFrom->GetCount();
            pFrom->GetLBText(0, strFirst);
            pFrom->GetLBText(nTimes - 1, strLast);
            bPortraitEnabled = Enabled(p, rad1);
            bFontEnabledBefore = Enabled(p, QKV_IDC_PRINT_DATEHEADER_FONT_LABEL) &&
                                 Enabled(p, QKV_IDC_PRINT_DATEHEADER_FONT_TEXT) &&
                                 Enabled(p, QKV_IDC_PRINT_DATEHEADER_FONT);
            // The user turns the date header off, picks other hours and black and white, and a footer.
            D::SetCheck(p, QKV_IDC_PRINT_DATEHEADER, FALSE);
            // The notification is sent by hand, after the box is cleared, so a handler that reads
            // the box finds it unchecked.
            p->SendMessage(WM_COMMAND, MAKEWPARAM(QKV_IDC_PRINT_DATEHEADER, BN_CLICKED),
                           (LPARAM)::GetDlgItem(p->m_hWnd, QKV_IDC_PRINT_DATEHEADER));
            // Joined with "or", where the check before used "and": one control left enabled is
            // enough to fail.
            bFontEnabledAfter = Enabled(p, QKV_IDC_PRINT_DATEHEADER_FONT_LABEL) ||
                                Enabled(p, QKV_IDC_PRINT_DATEHEADER_FONT_TEXT) ||
                                Enabled(p, QKV_IDC_PRINT_DATEHEADER_FONT);
            // One time is typed as text and the other picked from the list, so OK has to read both
            // kinds of input.
            p->SetDlgItemText(QKV_IDC_PRINT_FROM, Time(7, 30));
            // Entries are half an hour apart from midnight, so index 41 is 41 * 30 = 1230 minutes,
            // or 20:30.
            p->SendDlgItemMessage(QKV_IDC_PRINT_TO, CB_SETCURSEL, 41);
            D::SetCheck(p, QKV_IDC_PRINT_BLACK_WHITE, TRUE);
            D::SetCheck(p, QKV_IDC_PRINT_RANGE, FALSE);
            p->SetDlgItemText(QKV_IDC_PRINT_FOOTER, _T("Page &p of &P"));
            D::Click(p, IDOK);
        }});
        ASSERT_EQ(IDOK, dlg.DoModal()) << CommDlgExtendedError();

        EXPECT_STREQ(c.pszMargins, strMargins);
        EXPECT_EQ(Time(8, 0), strFrom);
        // Two entries an hour for 24 hours; the last, index 47, is 23:30.
        EXPECT_EQ(48, nTimes);
        EXPECT_EQ(Time(0, 0), strFirst);
        EXPECT_EQ(Time(23, 30), strLast);
        EXPECT_EQ(dlg.FormatFontDescription(options->m_lfDateHeaderFont), strFont);
        EXPECT_STREQ(_T("&d"), strHeader);
        EXPECT_TRUE(bPortraitEnabled);
        EXPECT_TRUE(bFontEnabledBefore);
        EXPECT_FALSE(bFontEnabledAfter) << "unchecking the date header disables its font at once";

        // 30 December 1899 is day zero of an OLE date, so the stored value is a time of day
        // without a date.
        EXPECT_EQ(DT(1899, 12, 30, 7, 30), options->m_dtPrintFrom);
        EXPECT_EQ(DT(1899, 12, 30, 20, 30), options->m_dtPrintTo);
        EXPECT_FALSE(options->m_bPrintDateHeader);
        EXPECT_TRUE(options->m_bBlackWhitePrinting);
        EXPECT_FALSE(options->m_bPrintFromToExactly);
        EXPECT_STREQ(_T("Page &p of &P"), options->GetPageFooter()->m_strFormatString);
        // The script never touches the margins. They make the round trip through the system dialog
        // and must return in the same unit, unrounded.
        EXPECT_EQ(c.rcMargins, options->m_rcMargins) << "the margins come back from the system dialog";
        ::GlobalFree(dlg.m_psd.hDevMode);
        ::GlobalFree(dlg.m_psd.hDevNames);
    }
}

TEST(CalendarPageSetup, ATimeThatIsNoTimeIsRefusedAndNothingIsStored)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    CMessageBoxApp app;
    CPrintOptionsPtr options;
    CQKVCalendarPageSetupDialog dlg(options);
    D driver;
    BOOL bStillOpen = FALSE, bFocused = FALSE;
    // The refused OK leaves the dialog open, so a second step is needed to look at it and then end
    // it with Cancel.
    driver.Script({[&](CWnd* p) {
                       p->SetDlgItemText(QKV_IDC_PRINT_TO, _T("late"));
                       // A valid change made along with the bad time, to show that OK stores
                       // everything or nothing.
                       D::SetCheck(p, QKV_IDC_PRINT_BLACK_WHITE, TRUE);
                       D::Click(p, IDOK);
                   },
                   [&](CWnd* p) {
                       bStillOpen = TRUE;
                       bFocused = driver.IsFocusOn(p, QKV_IDC_PRINT_TO);
                       D::Click(p, IDCANCEL);
                   }});
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_TRUE(bStillOpen);
    EXPECT_TRUE(bFocused);
    // Stops the test when there is no prompt, since the next line reads the first one.
    ASSERT_EQ(1u, app.m_arPrompts.size());
    EXPECT_STREQ(_T("Wrong value!"), app.m_arPrompts[0]);
    EXPECT_EQ(DT(1899, 12, 30, 19), options->m_dtPrintTo);
    // The status is checked as well, because a failed parse can mark a COleDateTime invalid.
    EXPECT_EQ(COleDateTime::valid, options->m_dtPrintTo.GetStatus());
    EXPECT_FALSE(options->m_bBlackWhitePrinting);
    ::GlobalFree(dlg.m_psd.hDevMode);
    ::GlobalFree(dlg.m_psd.hDevNames);
}

TEST(CalendarPageSetup, TheFontDescriptionGivesPointsFaceAndStyle)
{
    // The dialog is never opened and the description needs just the LOGFONT, so neither options
    // nor a printer are required.
    CQKVCalendarPageSetupDialog dlg(NULL);
    CWindowDC dc(NULL);
    int nDpi = dc.GetDeviceCaps(LOGPIXELSY);
    struct CASE
    {
        // At 96 dpi a quarter inch is 24 pixels, and 24 * 72 / 96 gives 18 points. The sign of the
        // height makes no difference. Semibold (600) is not called bold, while 700 and 900 are.
        LONG lHeight, lWeight;
        BYTE bItalic;
        LPCTSTR pszStyle;
    } cases[] = {
        {-nDpi / 4, FW_BOLD, 0, _T("\n Bold")},   // a quarter inch: 18 points
        {nDpi / 4, FW_NORMAL, 1, _T("\n Italic")},
        {-nDpi / 4, FW_HEAVY, 1, _T("\n Bold, Italic")},
        {-nDpi / 4, FW_SEMIBOLD, 0, _T("")},
    };
    for (const CASE& c : cases)
    {
        LOGFONT lf = {};
        lf.lfHeight = c.lHeight;
        lf.lfWeight = c.lWeight;
        lf.lfItalic = c.bItalic;
        lstrcpy(lf.lfFaceName, _T("Tahoma"));
        EXPECT_EQ(CString(_T(" 18 pt. Tahoma")) + c.pszStyle, dlg.FormatFontDescription(lf));
    }
}

TEST(CalendarPrintOptions, DefaultsAndTheCalendarsLocale)
{
    CPrintOptionsPtr options;
    EXPECT_EQ(DT(1899, 12, 30, 8), options->m_dtPrintFrom);
    EXPECT_EQ(DT(1899, 12, 30, 19), options->m_dtPrintTo);
    EXPECT_TRUE(options->m_bPrintFromToExactly);
    EXPECT_TRUE(options->m_bPrintDateHeader);
    EXPECT_TRUE(options->m_bShowNeighbourMonths);
    EXPECT_FALSE(options->m_bBlackWhitePrinting);

    LOGFONT lfIcon = {};
    GetIconLogFont(&lfIcon);
    EXPECT_EQ(-24, options->m_lfDateHeaderFont.lfHeight);
    EXPECT_EQ(FW_BOLD, options->m_lfDateHeaderFont.lfWeight);
    // At least 16 high, whatever the sign of the icon font's height: -12 gives -16, and -20 stays
    // -20.
    EXPECT_EQ(-std::max(std::abs((int)lfIcon.lfHeight), 16), options->m_lfDateHeaderWeekDayFont.lfHeight);
    EXPECT_EQ(lfIcon.lfHeight, options->m_lfDateHeaderCalendarFont.lfHeight);
    EXPECT_STREQ(lfIcon.lfFaceName, options->m_lfDateHeaderCalendarFont.lfFaceName);

    // Margin units follow the calendar's locale, not the system's, and so do the default margins of
    // options made in it: half an inch, or 10 mm.
    struct CASE
    {
        // The first and third share their primary language, English, yet differ in units, so the
        // full identifier has to be looked at.
        LANGID lang;
        BOOL bInches;
        int nDefaultMargin;
    } cases[] = {{0x0409, TRUE, 500}, {0x0407, FALSE, 1000}, {0x0809, FALSE, 1000}};
    for (const CASE& c : cases)
    {
        CLocaleScope locale(MAKELCID(c.lang, SORT_DEFAULT));
        // These options were made before the scope began and still report its locale, so it is
        // looked up at each call and not kept from construction.
        EXPECT_EQ(MAKELCID(c.lang, SORT_DEFAULT), options->GetActiveLCID());
        EXPECT_EQ(c.bInches, options->IsMarginsMeasureInches()) << c.lang;
        // Made inside the scope because the default margins are set on construction.
        CPrintOptionsPtr made;
        int m = c.nDefaultMargin;
        EXPECT_EQ(CRect(m, m, m, m), made->m_rcMargins) << c.lang;
    }
}
