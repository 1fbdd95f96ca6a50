// The common dialogs run modally with the system dialog hooked to the object: page setup with a template of
// the test's own (given by handle), whose map, OnInitDialog and OnOK run while the system dialog's controls
// exist; the font dialog from a LOGFONT; the file dialog with a "name|pattern||" filter. None is shown on the
// screen: each ends itself from its own map.
#include "shell_support.h"

#include <framework/FileDialog.h>
#include <framework/FontDialog.h>
#include <framework/ModuleState.h>
#include <framework/PageSetupDialog.h>
#include <framework/RecentFileList.h>

#include <gtest/gtest.h>
#include <test_printer.h>

#include <dlgs.h>

namespace
{
// Keeps a dialog off the screen (an activated window is slow to go without a window manager).
void KeepHidden(WINDOWPOS* pPos)
{
    pPos->flags &= ~SWP_SHOWWINDOW;
    pPos->flags |= SWP_NOACTIVATE;
}

class CTestPageSetup : public CPageSetupDialog
{
public:
    explicit CTestPageSetup(HGLOBAL hTemplate)
        : CPageSetupDialog(PSD_MARGINS | PSD_INTHOUSANDTHSOFINCHES | PSD_ENABLEPAGESETUPTEMPLATEHANDLE)
    {
        m_psd.hPageSetupTemplate = hTemplate;
    }

    int m_nInitDialog = 0;
    BOOL m_bOwnControlAtInit = FALSE;
    int m_nPaperSizesAtOK = 0;        // the system's paper list, still there at OK
    int m_nClicks = 0;
    BOOL m_bCheckedAtOK = FALSE;
    BOOL m_bSystemControlsAtOK = FALSE;

    BOOL OnInitDialog() override
    {
        m_nInitDialog++;
        CPageSetupDialog::OnInitDialog();
        m_bOwnControlAtInit = GetDlgItem(IDC_PAGESETUP_EXTRA) != NULL;
        PostMessage(WM_APP);
        return TRUE;
    }
    void OnOK() override
    {
        m_bCheckedAtOK = IsDlgButtonChecked(IDC_PAGESETUP_EXTRA);
        m_bSystemControlsAtOK = GetDlgItem(edt4) != NULL && GetDlgItem(cmb2) != NULL;
        m_nPaperSizesAtOK = (int)SendDlgItemMessage(cmb2, CB_GETCOUNT);
        CPageSetupDialog::OnOK();
    }

protected:
    afx_msg void OnExtra() { m_nClicks++; }
    afx_msg LRESULT OnApp(WPARAM, LPARAM)
    {
        // The user ticks the test's own box (its click reaches this map), then presses OK.
        CheckDlgButton(IDC_PAGESETUP_EXTRA, BST_CHECKED);
        SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGESETUP_EXTRA, BN_CLICKED),
                    (LPARAM)::GetDlgItem(m_hWnd, IDC_PAGESETUP_EXTRA));
        PostMessage(WM_COMMAND, IDOK);
        return 0;
    }
    afx_msg void OnWindowPosChanging(WINDOWPOS* pPos)
    {
        KeepHidden(pPos);
        CPageSetupDialog::OnWindowPosChanging(pPos);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestPageSetup, CPageSetupDialog)
    ON_BN_CLICKED(IDC_PAGESETUP_EXTRA, OnExtra)
    ON_MESSAGE(WM_APP, OnApp)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

// Dialog resource nID as the resource manager hands templates out: the loaded resource's handle.
HGLOBAL DialogTemplateHandle(UINT nID)
{
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRsrc = ::FindResource(hInst, MAKEINTRESOURCE(nID), RT_DIALOG);
    return hRsrc != NULL ? ::LoadResource(hInst, hRsrc) : NULL;
}

TEST(PageSetupDialog, ATemplateOfItsOwnRunsItsMapInitAndOKOnTheSystemDialog)
{
    ASSERT_TRUE(dm_test::EnsureTestPrinter());
    HGLOBAL hTemplate = DialogTemplateHandle(IDD_TEST_PAGESETUP);
    ASSERT_NE(hTemplate, nullptr);
    CTestPageSetup dlg(hTemplate);
    dlg.m_psd.rtMargin = CRect(750, 1000, 500, 1250);
    ASSERT_EQ(dlg.DoModal(), IDOK) << CommDlgExtendedError();

    EXPECT_EQ(dlg.m_nInitDialog, 1);
    EXPECT_TRUE(dlg.m_bOwnControlAtInit);
    EXPECT_EQ(dlg.m_nClicks, 1);
    EXPECT_TRUE(dlg.m_bCheckedAtOK);
    EXPECT_TRUE(dlg.m_bSystemControlsAtOK);
    EXPECT_GT(dlg.m_nPaperSizesAtOK, 0);
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    // The margins come back as given; the printer is the default one (taken for the dialog).
    CRect rectMargins, rectMin;
    dlg.GetMargins(&rectMargins, &rectMin);
    EXPECT_EQ(rectMargins, CRect(750, 1000, 500, 1250));
    EXPECT_STREQ(dlg.GetDeviceName(), dm_test::TestPrinterName());
    EXPECT_GT(dlg.GetPaperSize().cx, 0);
    HDC hDC = dlg.CreatePrinterDC();
    ASSERT_NE(hDC, nullptr);
    EXPECT_EQ(::GetDeviceCaps(hDC, LOGPIXELSX), 300);
    ::DeleteDC(hDC);
    ::GlobalFree(dlg.m_psd.hDevMode);
    ::GlobalFree(dlg.m_psd.hDevNames);
}

class CTestFontDialog : public CFontDialog
{
public:
    explicit CTestFontDialog(LPLOGFONT plf) : CFontDialog(plf, CF_SCREENFONTS | CF_EFFECTS) {}
    LOGFONT m_lfWhileRunning = {};

    BOOL OnInitDialog() override
    {
        CFontDialog::OnInitDialog();
        PostMessage(WM_APP);
        return TRUE;
    }

protected:
    afx_msg LRESULT OnApp(WPARAM, LPARAM)
    {
        GetCurrentFont(&m_lfWhileRunning);
        PostMessage(WM_COMMAND, IDOK);
        return 0;
    }
    afx_msg void OnWindowPosChanging(WINDOWPOS* pPos)
    {
        KeepHidden(pPos);
        CFontDialog::OnWindowPosChanging(pPos);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFontDialog, CFontDialog)
    ON_MESSAGE(WM_APP, OnApp)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

TEST(FontDialog, StartsFromTheLogFontAndGivesTheChoiceBack)
{
    // A TrueType face the system has (a name the dialog lists, not an alias).
    LOGFONT lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    HDC hdc = ::GetDC(NULL);
    ::EnumFontFamiliesEx(
        hdc, &lf,
        [](const LOGFONT* plf, const TEXTMETRIC*, DWORD dwType, LPARAM lParam) -> int {
            if ((dwType & TRUETYPE_FONTTYPE) && plf->lfFaceName[0] != _T('@')) {
                lstrcpy(reinterpret_cast<LOGFONT*>(lParam)->lfFaceName, plf->lfFaceName);
                return 0;
            }
            return 1;
        },
        (LPARAM)&lf, 0);
    ::ReleaseDC(NULL, hdc);
    ASSERT_NE(lf.lfFaceName[0], 0);
    lf.lfHeight = -16;   // 12 points on a 96 dpi screen
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    CTestFontDialog dlg(&lf);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetFaceName(), lf.lfFaceName);
    EXPECT_STREQ(dlg.m_lfWhileRunning.lfFaceName, lf.lfFaceName);
    EXPECT_TRUE(dlg.IsBold());
    EXPECT_TRUE(dlg.IsItalic());
    EXPECT_EQ(dlg.GetSize(), 120);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

class CTestFileDialog : public CFileDialog
{
public:
    CTestFileDialog(LPCTSTR lpszChoice, LPCTSTR lpszFilter)
        : CFileDialog(TRUE, _T("txt"), NULL, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, lpszFilter),
          m_strChoice(lpszChoice)
    {
    }
    CString m_strChoice;
    int m_nInitDone = 0;
    int m_nFileOK = 0;

    BOOL OnInitDialog() override
    {
        CFileDialog::OnInitDialog();
        // The system dialog (this hook child's parent) stays off the screen.
        GetParent()->SetWindowPos(NULL, -4000, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }

protected:
    void OnInitDone() override
    {
        m_nInitDone++;
        // The system dialog is the hook child's parent: the name goes into its edit, then OK.
        CWnd* pParent = GetParent();
        pParent->SendMessage(CDM_SETCONTROLTEXT, cmb13, (LPARAM)(LPCTSTR)m_strChoice);
        pParent->SendMessage(CDM_SETCONTROLTEXT, edt1, (LPARAM)(LPCTSTR)m_strChoice);
        pParent->PostMessage(WM_COMMAND, IDOK);
    }
    BOOL OnFileNameOK() override
    {
        m_nFileOK++;
        return FALSE;
    }
};

TEST(FileDialog, TheFilterSeparatorsAndTheChosenFile)
{
    TCHAR szTemp[MAX_PATH];
    ::GetTempPath(MAX_PATH, szTemp);
    CString strPath = CString(szTemp) + _T("commondlg-choice.txt");
    HANDLE hFile = ::CreateFile(strPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    ::CloseHandle(hFile);

    CTestFileDialog dlg(strPath, _T("Text (*.txt)|*.txt|All Files (*.*)|*.*||"));
    const TCHAR expected[] = _T("Text (*.txt)\0*.txt\0All Files (*.*)\0*.*\0");
    ASSERT_EQ(dlg.m_strFilter.GetLength(), (int)_countof(expected));
    EXPECT_EQ(memcmp((LPCTSTR)dlg.m_strFilter, expected, sizeof(expected)), 0);

    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nInitDone, 1);
    EXPECT_EQ(dlg.m_nFileOK, 1);
    EXPECT_TRUE(AfxComparePath(dlg.GetPathName(), strPath)) << (LPCTSTR)dlg.GetPathName();
    EXPECT_STREQ(dlg.GetFileName(), _T("commondlg-choice.txt"));
    EXPECT_STREQ(dlg.GetFileExt(), _T("txt"));
    EXPECT_STREQ(dlg.GetFileTitle(), _T("commondlg-choice"));
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    ::DeleteFile(strPath);
}
} // namespace
