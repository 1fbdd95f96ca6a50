// The occurrence-or-series question: its texts from one string split at line feeds, the answer it
// gives for each button, and how it grows for a long message.
#include "calendar_view_support.h"
#include "dialog_support.h"

#include "calendar/dialogs/QKVCalendarOccurSeriesChooseDlg.h"
#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

using namespace calendar_test;

namespace
{
// The subject is the one property set, since the dialog's message quotes it and these tests look
// at nothing else of the event.
CQKVCalendarEventPtr NewEvent(CQKVCalendarData* pProvider, LPCTSTR pszSubject)
{
    CQKVCalendarEventPtr ptrEvent = pProvider->CreateNewEvent();
    ptrEvent->SetSubject(pszSubject);
    return ptrEvent;
}

// rcDialog is in screen coordinates and includes the frame, so just its height is compared. The
// other three are relative to the dialog's client area.
struct LAYOUT
{
    CRect rcDialog, rcMessage, rcOK, rcSeries;
};

// Reads live windows, so it has to be called from a script step while the dialog is open.
LAYOUT ReadLayout(CWnd* pDlg)
{
    LAYOUT l;
    pDlg->GetWindowRect(&l.rcDialog);
    CWnd* arItems[] = {pDlg->GetDlgItem(QKV_IDC_OCCSER_MESSAGE), pDlg->GetDlgItem(IDOK),
                       pDlg->GetDlgItem(QKV_IDC_OCCSER_SERIES)};
    // Runs parallel to arItems: the same order, and as many entries as the loop counts.
    CRect* arRects[] = {&l.rcMessage, &l.rcOK, &l.rcSeries};
    for (int i = 0; i < 3; i++)
    {
        arItems[i]->GetWindowRect(arRects[i]);
        // Client coordinates take the dialog's place on the screen out of the comparison, so the
        // tops of two dialogs shown one after the other can be compared.
        pDlg->ScreenToClient(arRects[i]);
    }
    return l;
}
} // namespace

TEST(OccurSeriesDialog, TextsComeFromOneStringSplitAtLineFeeds)
{
    // Declared before the dialogs, so it is destroyed after them and outlives the events they were
    // given.
    CQKVCalendarMemoryDataProvider provider;
    ASSERT_TRUE(provider.Open());
    CQKVCalendarOccurSeriesChooseDlg dlg(NULL, QKV_IDS_CALENDAR_OCURR_SERIES_OPEN);
    // Caption and message can be read before any window exists. Without an event the quotes in the
    // message stay empty.
    EXPECT_STREQ(_T("Open Recurring item"), dlg.GetCaption());
    EXPECT_STREQ(_T("\"\" is a recurring appointment. Do you want to open only this occurrence or the series?"),
                 dlg.GetMessage());

    // The percent sign followed by " s" would be read as a conversion if the subject ever became
    // part of a format string; it has to arrive unchanged.
    dlg.SetEvent(NewEvent(&provider, _T("Team 100% sync")));
    EXPECT_STREQ(_T("\"Team 100% sync\" is a recurring appointment. Do you want to open only this occurrence or the series?"),
                 dlg.GetMessage());

    // This string has the subject near its end instead of at the start, so the text decides where
    // the subject goes.
    CQKVCalendarOccurSeriesChooseDlg del(NULL, QKV_IDS_CALENDAR_OCURR_SERIES_DELETE);
    del.SetEvent(NewEvent(&provider, _T("Gym")));
    EXPECT_STREQ(_T("Confirm Delete"), del.GetCaption());
    EXPECT_STREQ(_T("Do you want to delete all occurrences of the recurring event \"Gym\", or just this one?"),
                 del.GetMessage());

    CDialogDriver driver;
    CString strCaption, strOccur, strSeries, strMessage;
    HICON hIcon = NULL;
    // The step runs inside DoModal, the one time the controls exist, so everything is copied to
    // locals for the checks afterwards.
    driver.Script({[&](CWnd* p) {
        p->GetWindowText(strCaption);
        strOccur = CDialogDriver::Text(p, QKV_IDC_OCCSER_OCCURRENCE);
        strSeries = CDialogDriver::Text(p, QKV_IDC_OCCSER_SERIES);
        strMessage = CDialogDriver::Text(p, QKV_IDC_OCCSER_MESSAGE);
        hIcon = (HICON)p->SendDlgItemMessage(QKV_IDC_OCCSER_ICON, STM_GETICON);
        CDialogDriver::Click(p, IDOK);
    }});
    EXPECT_EQ(IDOK, del.DoModal());
    EXPECT_STREQ(_T("Confirm Delete"), strCaption);
    EXPECT_STREQ(_T("Delete this &occurrence."), strOccur);
    EXPECT_STREQ(_T("Delete the &series."), strSeries);
    EXPECT_STREQ(del.GetMessage(), strMessage);
    EXPECT_NE(nullptr, hIcon) << "the system's exclamation icon";
}

TEST(OccurSeriesDialog, TheAnswerOfEachButton)
{
    struct CASE
    {
        BOOL bPreset;
        int nChoose;   // the radio checked by the user, 0 for none
        int nButton;
        INT_PTR nResult;
        // m_bOccur after the dialog has closed. In the fifth row it starts FALSE, the occurrence
        // radio is checked, and Cancel still leaves FALSE: the radios count on OK alone.
        BOOL bOccur;
        // The opposite of bPreset in each row: the preset decides which radio is checked first.
        BOOL bSeriesCheckedAtStart;
    } cases[] = {
        {TRUE, 0, IDOK, IDOK, TRUE, FALSE},
        {FALSE, 0, IDOK, IDOK, FALSE, TRUE},
        {TRUE, QKV_IDC_OCCSER_SERIES, IDOK, IDOK, FALSE, FALSE},
        {FALSE, QKV_IDC_OCCSER_OCCURRENCE, IDOK, IDOK, TRUE, TRUE},
        {FALSE, QKV_IDC_OCCSER_OCCURRENCE, IDCANCEL, IDCANCEL, FALSE, TRUE},   // Cancel keeps the member
        {TRUE, QKV_IDC_OCCSER_SERIES, IDCANCEL, IDCANCEL, TRUE, FALSE},
    };
    for (const CASE& c : cases)
    {
        CQKVCalendarOccurSeriesChooseDlg dlg(NULL, QKV_IDS_CALENDAR_OCURR_SERIES_OPEN);
        dlg.m_bOccur = c.bPreset;
        // Neither TRUE nor FALSE, so a script that never ran fails the check below instead of
        // matching by chance.
        BOOL bSeriesChecked = -1;
        CDialogDriver driver;
        driver.Script({[&](CWnd* p) {
            // Has to be read before the next statement moves the check mark.
            bSeriesChecked = p->IsDlgButtonChecked(QKV_IDC_OCCSER_SERIES);
            if (c.nChoose)
                p->CheckRadioButton(QKV_IDC_OCCSER_OCCURRENCE, QKV_IDC_OCCSER_SERIES, c.nChoose);
            CDialogDriver::Click(p, c.nButton);
        }});
        EXPECT_EQ(c.nResult, dlg.DoModal());
        EXPECT_EQ(c.bOccur, dlg.m_bOccur) << c.bPreset << " " << c.nChoose << " " << c.nButton;
        EXPECT_EQ(c.bSeriesCheckedAtStart, bSeriesChecked);
    }
}

TEST(OccurSeriesDialog, ALongMessageMakesTheDialogTallerByWhatIsMissing)
{
    CQKVCalendarMemoryDataProvider provider;
    ASSERT_TRUE(provider.Open());
    LAYOUT shortLayout, longLayout;
    int nTextHeight = 0;
    // Both passes use the same string and differ in the subject alone, so a change in the layout
    // comes from the length of the message.
    for (int i = 0; i < 2; i++)
    {
        CQKVCalendarOccurSeriesChooseDlg dlg(NULL, QKV_IDS_CALENDAR_OCURR_SERIES_DELETE);
        dlg.SetEvent(NewEvent(&provider, i == 0 ? _T("A")
                                                : _T("A subject long enough to need several more lines in the "
                                                     "message of the question than the template gives it")));
        CDialogDriver driver;
        driver.Script({[&](CWnd* p) {
            (i == 0 ? shortLayout : longLayout) = ReadLayout(p);
            if (i == 1)
            {
                CWnd* pMessage = p->GetDlgItem(QKV_IDC_OCCSER_MESSAGE);
                CClientDC dc(pMessage);
                // A new DC starts with the system font. Without the static's own font the measured
                // height would not be the one the static needs.
                CFont* pOld = dc.SelectObject(pMessage->GetFont());
                // The width is the static's actual width. DT_CALCRECT then draws nothing and moves
                // the bottom down to fit the wrapped lines; DT_NOPREFIX counts an ampersand as a
                // plain character.
                CRect rc(0, 0, longLayout.rcMessage.Width(), 0);
                dc.DrawText(dlg.GetMessage(), rc, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
                // The static's font must not stay selected when the DC goes away.
                dc.SelectObject(pOld);
                nTextHeight = rc.Height();
            }
            CDialogDriver::Click(p, IDCANCEL);
        }});
        EXPECT_EQ(IDCANCEL, dlg.DoModal());
    }
    EXPECT_LE(shortLayout.rcMessage.Height(), longLayout.rcMessage.Height());
    int nGrow = longLayout.rcMessage.Height() - shortLayout.rcMessage.Height();
    // Keeps the equalities below from passing trivially: with no growth they would hold for a
    // dialog that never changes.
    EXPECT_GT(nGrow, 0);
    EXPECT_EQ(nTextHeight, longLayout.rcMessage.Height()) << "the static holds the whole message";
    // If the message grows from 26 to 65 pixels, nGrow is 39: the dialog must be 39 taller and the
    // controls below the message 39 lower.
    EXPECT_EQ(shortLayout.rcDialog.Height() + nGrow, longLayout.rcDialog.Height());
    EXPECT_EQ(shortLayout.rcOK.top + nGrow, longLayout.rcOK.top);
    EXPECT_EQ(shortLayout.rcSeries.top + nGrow, longLayout.rcSeries.top);
    // The button moves but is not stretched.
    EXPECT_EQ(shortLayout.rcOK.Size(), longLayout.rcOK.Size());
}
