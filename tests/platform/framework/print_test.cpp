// CPrintInfo and CPrintDialog against the file printer of the tests: the default printer's handles and DC, the
// print and print-setup dialogs run modally with a derived class's map and OnInitDialog on the system dialog,
// and what the dialog reports of the user's choices. The file printer itself: each job replaces its file.
#include <framework/Print.h>

#include <gtest/gtest.h>

#include <test_printer.h>

#include "shell_support.h"

namespace
{
class PrintDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dm_test::EnsureTestPrinter()); }
};


// A shorter job after a longer one: the file holds the second job alone, up to its own end, where a reader
// such as Ghostscript stops without an error.
TEST(TestPrinter, EachJobReplacesItsFile)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    auto print = [](int nPages) {
        HDC hDC = ::CreateDCW(L"wineps.drv", dm_test::TestPrinterName(), NULL, NULL);
        EXPECT_NE(hDC, nullptr);
        if (!hDC)
            return std::string();
        DOCINFOW di = {sizeof(di)};
        di.lpszDocName = L"job";
        EXPECT_GT(::StartDocW(hDC, &di), 0);
        for (int nPage = 0; nPage < nPages; nPage++)
        {
            ::StartPage(hDC);
            for (int nLine = 0; nLine < 40; nLine++)
                ::TextOutW(hDC, 100, 100 + nLine * 60, L"A line of a page", 16);
            ::EndPage(hDC);
        }
        EXPECT_GT(::EndDoc(hDC), 0);
        ::DeleteDC(hDC);
        return dm_test::ReadWholeFile(dm_test::TestPrinterOutputPath());
    };
    const std::string strLong = print(4), strShort = print(1);
    ASSERT_LT(strLong.find("%%Page: 4"), std::string::npos);
    EXPECT_EQ(strShort.rfind("%!PS"), 0u);
    EXPECT_EQ(strShort.rfind("%%Page: "), strShort.find("%%Page: 1"));
    // Its first end is the file's end.
    const size_t nLast = strShort.find_last_not_of("\r\n");
    EXPECT_EQ(strShort.find("%%EOF"), nLast == std::string::npos ? nLast : nLast - 4)
        << strShort.size() << " bytes after a job of " << strLong.size();
}

TEST(PrintInfo, DefaultsAndPageRange)
{
    CPrintInfo info;
    ASSERT_NE(info.m_pPD, nullptr);
    EXPECT_EQ(info.m_nCurPage, 1u);
    EXPECT_EQ(info.GetMinPage(), 1u);
    EXPECT_EQ(info.GetMaxPage(), 0xFFFFu);   // the page count is not known
    EXPECT_EQ(info.m_nJobNumber, SP_ERROR);
    EXPECT_TRUE(info.m_bContinuePrinting);
    EXPECT_FALSE(info.m_bPreview);
    // The job's dialog is a print dialog that returns a DC.
    EXPECT_TRUE(info.m_pPD->m_pd.Flags & PD_RETURNDC);
    EXPECT_FALSE(info.m_pPD->m_pd.Flags & PD_PRINTSETUP);

    info.SetMaxPage(3);
    EXPECT_EQ(info.m_pPD->m_pd.nMaxPage, 3);
    EXPECT_EQ(info.GetFromPage(), 1u);   // every page unless a range was chosen
    EXPECT_EQ(info.GetToPage(), 3u);
    info.m_pPD->m_pd.Flags |= PD_PAGENUMS;
    info.m_pPD->m_pd.nFromPage = 2;
    info.m_pPD->m_pd.nToPage = 2;
    EXPECT_EQ(info.GetFromPage(), 2u);
    EXPECT_EQ(info.GetToPage(), 2u);
}

TEST(PrintDialogChoices, FlagsAndCopies)
{
    CPrintDialog dlg(FALSE);
    EXPECT_TRUE(dlg.PrintAll());
    EXPECT_EQ(dlg.GetFromPage(), -1);
    EXPECT_EQ(dlg.GetCopies(), 1);

    dlg.m_pd.Flags |= PD_PAGENUMS | PD_COLLATE;
    dlg.m_pd.nFromPage = 2;
    dlg.m_pd.nToPage = 5;
    EXPECT_FALSE(dlg.PrintAll());
    EXPECT_TRUE(dlg.PrintRange());
    EXPECT_TRUE(dlg.PrintCollate());
    EXPECT_EQ(dlg.GetFromPage(), 2);
    EXPECT_EQ(dlg.GetToPage(), 5);

    // Without the device-mode copies the dialog's own count answers.
    dlg.m_pd.Flags &= ~PD_USEDEVMODECOPIES;
    dlg.m_pd.nCopies = 3;
    EXPECT_EQ(dlg.GetCopies(), 3);

    // Nothing to make a DC from.
    EXPECT_EQ(dlg.CreatePrinterDC(), nullptr);
    EXPECT_TRUE(dlg.GetDriverName().IsEmpty());
}

TEST_F(PrintDialogTest, DefaultsNameTheTestPrinterAndMakeItsDC)
{
    HDC hDC = NULL;
    {
        CPrintDialog dlg(FALSE);
        ASSERT_TRUE(dlg.GetDefaults());
        ASSERT_NE(dlg.m_pd.hDevNames, nullptr);
        ASSERT_NE(dlg.m_pd.hDevMode, nullptr);
        EXPECT_STREQ(dlg.GetDeviceName(), dm_test::TestPrinterName());
        EXPECT_STREQ(dlg.GetPortName(), dm_test::TestPrinterPort().c_str());
        LPDEVMODE pMode = dlg.GetDevMode();
        ASSERT_NE(pMode, nullptr);
        EXPECT_STREQ(pMode->dmDeviceName, dm_test::TestPrinterName());
        EXPECT_EQ(dlg.GetCopies(), 1);

        // PD_RETURNDC: the defaults come with a DC, which a new one replaces.
        HDC hFirst = dlg.GetPrinterDC();
        ASSERT_NE(hFirst, nullptr);
        hDC = dlg.CreatePrinterDC();
        ASSERT_NE(hDC, nullptr);
        EXPECT_EQ(dlg.GetPrinterDC(), hDC);
        EXPECT_EQ(::GetDeviceCaps(hFirst, LOGPIXELSY), 0);   // deleted
        EXPECT_EQ(::GetDeviceCaps(hDC, LOGPIXELSX), 300);
        EXPECT_EQ(::GetDeviceCaps(hDC, TECHNOLOGY), DT_RASPRINTER);

        // The system refuses defaults while the dialog holds device handles; nothing is lost.
        HGLOBAL hNames = dlg.m_pd.hDevNames;
        EXPECT_FALSE(dlg.GetDefaults());
        EXPECT_EQ(dlg.m_pd.hDevNames, hNames);
        EXPECT_EQ(dlg.GetPrinterDC(), hDC);

        ::GlobalFree(dlg.m_pd.hDevNames);   // the handles are the caller's
        ::GlobalFree(dlg.m_pd.hDevMode);
    }
    EXPECT_EQ(::GetDeviceCaps(hDC, LOGPIXELSX), 0);   // the dialog deleted the DC it held
}

TEST_F(PrintDialogTest, PrintDialogRunsWithTheDerivedMapAndReturnsADC)
{
    shelltest::CAutoPrintDialog dlg(FALSE, IDOK);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nInitDialog, 1);
    EXPECT_TRUE(dlg.m_bControlsFilled);
    EXPECT_TRUE(dlg.m_bMapSawMessage);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_STREQ(dlg.GetDeviceName(), dm_test::TestPrinterName());
    ASSERT_NE(dlg.GetPrinterDC(), nullptr);
    EXPECT_EQ(::GetDeviceCaps(dlg.GetPrinterDC(), LOGPIXELSY), 300);
    ::GlobalFree(dlg.m_pd.hDevNames);
    ::GlobalFree(dlg.m_pd.hDevMode);
}

TEST_F(PrintDialogTest, CancelReturnsNothing)
{
    shelltest::CAutoPrintDialog dlg(FALSE, IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_nInitDialog, 1);
    EXPECT_EQ(dlg.GetPrinterDC(), nullptr);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(PrintDialogTest, PrintSetupDialogReturnsHandlesWithoutADC)
{
    shelltest::CAutoPrintDialog dlg(TRUE, IDOK);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nInitDialog, 1);
    EXPECT_TRUE(dlg.m_bControlsFilled);
    EXPECT_EQ(dlg.GetPrinterDC(), nullptr);
    ASSERT_NE(dlg.m_pd.hDevNames, nullptr);
    EXPECT_STREQ(dlg.GetDeviceName(), dm_test::TestPrinterName());
    HDC hDC = dlg.CreatePrinterDC();
    ASSERT_NE(hDC, nullptr);
    EXPECT_EQ(::GetDeviceCaps(hDC, LOGPIXELSX), 300);
    ::GlobalFree(dlg.m_pd.hDevNames);
    ::GlobalFree(dlg.m_pd.hDevMode);
}
} // namespace
