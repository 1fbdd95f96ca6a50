// CDialog from in-memory templates: modal runs ended through the framework's loop (button notifications,
// the Escape key through IsDialogMessage), data exchange both ways, and the failure path of conversions
// and validations (message through the replaceable reporter, focus on the failing control).
#include <framework/Dialog.h>
#include <framework/WinApp.h>
#include <framework/Controls.h>
#include <framework/OleDateTime.h>
#include <framework/Gdi.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// ---------------------------------------------------------------------------------------------------------------
// A DLGTEMPLATE (with DS_SETFONT) built in memory.
class CTemplateBuilder
{
public:
    // No caption by default: under a display without a window manager, hiding a captioned window waits
    // for the manager that never answers.
    CTemplateBuilder(LPCWSTR lpszCaption, short cx, short cy, DWORD dwStyle = WS_POPUP | WS_BORDER | DS_MODALFRAME)
    {
        DLGTEMPLATE dt = {};
        // DS_SETFONT announces that a point size and a face name follow the caption. Without the
        // bit, the words written for them below would be read as the start of the first control.
        dt.style = dwStyle | DS_SETFONT;
        dt.cx = cx;
        dt.cy = cy;
        // The header goes in with cdit still 0. EndItem raises that count in place as controls are
        // added, so nothing has to know the number of controls beforehand.
        AddBytes(&dt, sizeof(dt));
        AddWord(0);   // no menu
        AddWord(0);   // the dialog class
        AddString(lpszCaption);
        AddWord(8);
        AddString(L"MS Shell Dlg");
    }

    // Predefined classes by atom (0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x84 scroll
    // bar, 0x85 combo box) or by name.
    CTemplateBuilder& Add(WORD wAtom, WORD wID, DWORD dwStyle, short x, short y, short cx, short cy,
                          LPCWSTR lpszText = L"")
    {
        BeginItem(wID, dwStyle, x, y, cx, cy);
        // The word 0xFFFF says that the next word is a class atom. The overload below writes a
        // class name here instead, and the reader tells the two apart by this first word.
        AddWord(0xFFFF);
        AddWord(wAtom);
        return EndItem(lpszText);
    }
    // A literal such as 0x83 still picks the atom overload, because a nonzero integer does not
    // convert to a string pointer.
    CTemplateBuilder& Add(LPCWSTR lpszClass, WORD wID, DWORD dwStyle, short x, short y, short cx, short cy,
                          LPCWSTR lpszText = L"")
    {
        BeginItem(wID, dwStyle, x, y, cx, cy);
        AddString(lpszClass);
        return EndItem(lpszText);
    }

    // The pointer leads into the vector, so a later Add may move the buffer and leave it dangling.
    // Take it after the last Add, and keep the builder alive for as long as the pointer is in use.
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(m_data.data()); }
    size_t Size() const { return m_data.size(); }

private:
    // Appends the bytes with no padding. The only alignment the format needs here is done in
    // BeginItem, before each control.
    void AddBytes(const void* p, size_t n)
    {
        const BYTE* b = static_cast<const BYTE*>(p);
        m_data.insert(m_data.end(), b, b + n);
    }
    void AddWord(WORD w) { AddBytes(&w, sizeof(w)); }
    // The extra character copies the terminator, which is what ends a string inside the template.
    // An empty string therefore still takes one zero word.
    void AddString(LPCWSTR s) { AddBytes(s, (wcslen(s) + 1) * sizeof(WCHAR)); }
    void BeginItem(WORD wID, DWORD dwStyle, short x, short y, short cx, short cy)
    {
        // Each control record has to start on a DWORD boundary, counted from the start of the
        // template. The "Quick" template holds 62 bytes before its first control (18 header, 2
        // menu, 2 class, 12 caption, 2 point size, 26 face name), so two zero bytes bring it to
        // 64.
        while (m_data.size() % 4)
            m_data.push_back(0);
        DLGITEMTEMPLATE it = {};
        // Child and visible are added here for every control, so callers pass only the styles that
        // differ. A visible control still does not show while the dialog itself is hidden.
        it.style = dwStyle | WS_CHILD | WS_VISIBLE;
        it.x = x;
        it.y = y;
        it.cx = cx;
        it.cy = cy;
        it.id = wID;
        AddBytes(&it, sizeof(it));
    }
    CTemplateBuilder& EndItem(LPCWSTR lpszText)
    {
        AddString(lpszText);
        AddWord(0);   // no creation data
        // The header is looked up again through data() after the appends, because growing the
        // vector may have moved it. A pointer kept from before AddString could be stale.
        ++reinterpret_cast<DLGTEMPLATE*>(m_data.data())->cdit;
        return *this;
    }
    std::vector<BYTE> m_data;
};

const WORD kButton = 0x80, kEdit = 0x81, kCombo = 0x85;

// The three radio ids must stay consecutive and in this order, since CheckRadioButton is given the
// range from IDC_RADIO_A to IDC_RADIO_C and clears every other button in it.
enum : WORD
{
    IDC_NAME = 1001,
    IDC_COUNT,
    IDC_FLAG,
    IDC_RADIO_A,
    IDC_RADIO_B,
    IDC_RADIO_C,
    IDC_KIND,
    IDC_WHEN,
    IDC_PERCENT,
};

// The order of the Add calls is also the tab order. WS_GROUP on radio A opens the radio group and
// WS_GROUP on the combo ends it, so the group is exactly A, B and C with indexes 0, 1 and 2. A
// control inserted between them, or a lost WS_GROUP, would change what DDX_Radio covers.
CTemplateBuilder MakeEventTemplate()
{
    CTemplateBuilder t(L"Event", 220, 150);
    t.Add(kEdit, IDC_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 5, 100, 12)
        .Add(kEdit, IDC_COUNT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 20, 50, 12)
        .Add(kButton, IDC_FLAG, BS_AUTOCHECKBOX | WS_TABSTOP, 5, 35, 80, 10, L"Flag")
        .Add(kButton, IDC_RADIO_A, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 50, 40, 10, L"A")
        .Add(kButton, IDC_RADIO_B, BS_AUTORADIOBUTTON, 50, 50, 40, 10, L"B")
        .Add(kButton, IDC_RADIO_C, BS_AUTORADIOBUTTON, 95, 50, 40, 10, L"C")
        .Add(kCombo, IDC_KIND, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 5, 65, 100, 80)
        .Add(DATETIMEPICK_CLASSW, IDC_WHEN, DTS_SHORTDATEFORMAT | WS_TABSTOP, 5, 85, 100, 14)
        .Add(kEdit, IDC_PERCENT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 105, 50, 12)
        .Add(kButton, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 110, 130, 50, 14, L"OK")
        .Add(kButton, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 165, 130, 50, 14, L"Cancel");
    return t;
}

// ---------------------------------------------------------------------------------------------------------------
// Data-exchange messages are recorded instead of shown.
std::vector<CString> g_messages;

// Answers IDOK as if the user had dismissed a message box, so a failed exchange carries on without
// blocking the run.
int AFXAPI RecordMessage(LPCTSTR lpszText, UINT, UINT)
{
    g_messages.push_back(lpszText);
    return IDOK;
}

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Several tests expect exactly one message or none, so anything left by an earlier test
        // has to go first.
        g_messages.clear();
        // The reporter stays installed beyond a single test, so the previous one is kept and put
        // back in TearDown.
        m_pfnOld = AfxSetDataExchangeReporter(&RecordMessage);
    }
    void TearDown() override { AfxSetDataExchangeReporter(m_pfnOld); }
    AFX_DDX_MESSAGE_REPORTER m_pfnOld = NULL;
};

// The dialog under test. Scripted steps start at once from OnInitDialog, so the dialog stays hidden
// (the modal loop never goes idle: hiding a shown window costs seconds on a display without a window
// manager), or, with m_bStartWhenIdle, when the loop first goes idle and has shown the dialog. A
// watchdog timer ends a stuck run with -2.
#define WM_APP_STEP (WM_APP + 1)

// Runs a script inside its own modal loop. Start posts the first WM_APP_STEP, and OnStep runs one
// entry of m_steps and posts the next message, until the dialog ends or the list is used up. Tests
// fill the members and the steps before DoModal and check the results after it returns.
class CEventDialog : public CDialog
{
public:
    CString m_strName;
    int m_nCount = 0;
    int m_nFlag = 0;
    // Index within the radio group; -1 means that no button is checked.
    int m_nRadio = -1;
    int m_nKind = -1;
    COleDateTime m_when;
    double m_dPercent = 0;
    bool m_bValidate = false;

    // Attached to the combo by DDX_Control in the first data exchange, so it is usable from the
    // steps but not before CDialog::OnInitDialog has run.
    CComboBox m_comboKind;
    // The steps capture locals of the test by reference. That holds because they run inside
    // DoModal, while those locals still exist.
    std::vector<std::function<void(CEventDialog*)>> m_steps;
    size_t m_nStep = 0;
    int m_nInitDialogCalls = 0;

    BOOL OnInitDialog() override
    {
        ++m_nInitDialogCalls;
        // The strings must be in the combo before the base call below, which runs the first
        // exchange. DDX_CBIndex selects m_nKind there, and index 1 does not exist in an empty
        // list. The messages go by control id because m_comboKind is not attached yet.
        for (LPCTSTR s : {_T("Meeting"), _T("Call"), _T("Trip")})
            SendDlgItemMessage(IDC_KIND, CB_ADDSTRING, 0, (LPARAM)s);
        BOOL bResult = CDialog::OnInitDialog();
        // After 30 seconds OnTimer ends the dialog with -2, which matches none of the results the
        // tests expect, so a script that stalls fails its test instead of hanging the whole run.
        SetTimer(2, 30000, NULL);
        if (!m_bStartWhenIdle)
            Start();
        return bResult;
    }

    // Runs in both directions: members to controls when the dialog opens, controls to members on
    // OK. Each DDV call directly follows the DDX call for the same control, because a failed check
    // puts the focus on the control exchanged last. Keep the pairs together when adding fields.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_KIND, m_comboKind);
        DDX_Text(pDX, IDC_NAME, m_strName);
        DDV_MaxChars(pDX, m_strName, 20);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        // The range check is optional so that other tests can use a count outside it, such as -42.
        if (m_bValidate)
            DDV_MinMaxInt(pDX, m_nCount, 0, 100);
        DDX_Check(pDX, IDC_FLAG, m_nFlag);
        DDX_Radio(pDX, IDC_RADIO_A, m_nRadio);
        DDX_CBIndex(pDX, IDC_KIND, m_nKind);
        DDX_DateTimeCtrl(pDX, IDC_WHEN, m_when);
        DDX_Text(pDX, IDC_PERCENT, m_dPercent);
    }

    afx_msg void OnTimer(UINT_PTR) { EndDialog(-2); }

    // Idle calls can come many times, and the flag lets only the first one post. A second post
    // would start a second chain of steps running between those of the first.
    void Start()
    {
        if (!m_bStarted)
        {
            m_bStarted = true;
            PostMessage(WM_APP_STEP);
        }
    }
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM)
    {
        Start();
        // FALSE asks for no further idle calls until another message has been handled.
        return FALSE;
    }
    bool m_bStarted = false;
    bool m_bStartWhenIdle = false;

    afx_msg LRESULT OnStep(WPARAM, LPARAM)
    {
        // One step per posted message, so that whatever a step posts is handled before the next.
        if (m_nStep < m_steps.size())
        {
            // The index moves on before the step runs, so a step that pumped messages itself could
            // not be entered a second time.
            m_steps[m_nStep++](this);
            // A step may have ended the dialog directly, and then no further step is posted. After
            // the last step one more message still goes out, and it finds m_nStep equal to the
            // size and does nothing.
            if (m_hWnd != NULL && (m_nFlags & WF_CONTINUEMODAL))
                PostMessage(WM_APP_STEP);
        }
        return 0;
    }

    // Posts the notification a real button would send, with its handle in lParam. Because it is
    // posted, the step returns first. The command then stands in the queue ahead of the
    // WM_APP_STEP that OnStep posts afterwards, so the next step already sees its outcome.
    void Click(int nID) { PostMessage(WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED), (LPARAM)::GetDlgItem(m_hWnd, nID)); }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEventDialog, CDialog)
    ON_WM_TIMER()
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
    ON_MESSAGE(WM_APP_STEP, OnStep)
END_MESSAGE_MAP()

CString ItemText(CWnd* pDlg, int nID)
{
    CString s;
    pDlg->GetDlgItemText(nID, s);
    return s;
}

TEST_F(DialogTest, ModalOkMovesValuesIntoTheControlsAndBack)
{
    CTemplateBuilder t = MakeEventTemplate();
    CEventDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(t.Get()));
    // This test checks that the dialog is visible, so its step has to wait for the first idle
    // call, which comes after the dialog has been shown.
    dlg.m_bStartWhenIdle = true;
    dlg.m_strName = _T("Review");
    dlg.m_nCount = -42;
    dlg.m_nFlag = 1;
    dlg.m_nRadio = 2;
    dlg.m_nKind = 1;
    dlg.m_when = COleDateTime(2024, 3, 15, 0, 0, 0);
    dlg.m_dPercent = 12.5;

    // The controls are gone once DoModal returns, so the step copies their state here and the
    // checks come later.
    struct Seen
    {
        CString name, count, percent;
        UINT flag = 0, radioA = 0, radioC = 0;
        int kind = -1;
        SYSTEMTIME when = {};
        BOOL visible = FALSE;
    } seen;

    dlg.m_steps.push_back([&](CEventDialog* p) {
        seen.visible = p->IsWindowVisible();
        seen.name = ItemText(p, IDC_NAME);
        seen.count = ItemText(p, IDC_COUNT);
        seen.percent = ItemText(p, IDC_PERCENT);
        seen.flag = p->IsDlgButtonChecked(IDC_FLAG);
        seen.radioA = p->IsDlgButtonChecked(IDC_RADIO_A);
        seen.radioC = p->IsDlgButtonChecked(IDC_RADIO_C);
        seen.kind = p->m_comboKind.GetCurSel();
        p->SendDlgItemMessage(IDC_WHEN, DTM_GETSYSTEMTIME, 0, (LPARAM)&seen.when);

        // The user edits everything.
        p->SetDlgItemText(IDC_NAME, _T("Planning"));
        // The blanks around the digit are deliberate: the conversion has to skip them and still
        // give 7.
        p->SetDlgItemText(IDC_COUNT, _T(" 7 "));
        p->CheckDlgButton(IDC_FLAG, BST_UNCHECKED);
        // B is the second button of the group, so m_nRadio is expected to come back as 1.
        p->CheckRadioButton(IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_B);
        p->m_comboKind.SetCurSel(2);
        // The fields run year, month, day of week, day. The 0 is the day of the week, and 31 is
        // the day of December.
        SYSTEMTIME st = {2025, 12, 0, 31};
        p->SendDlgItemMessage(IDC_WHEN, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
        p->SetDlgItemText(IDC_PERCENT, _T("0.25"));
        p->Click(IDOK);
    });

    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(1, dlg.m_nInitDialogCalls);
    // The object outlives its window: the handle is cleared by the time DoModal returns, while the
    // members stay readable.
    EXPECT_EQ(NULL, dlg.m_hWnd);

    // Members -> controls
    EXPECT_TRUE(seen.visible);
    EXPECT_EQ(CString(_T("Review")), seen.name);
    EXPECT_EQ(CString(_T("-42")), seen.count);
    EXPECT_EQ(CString(_T("12.5")), seen.percent);
    EXPECT_EQ((UINT)BST_CHECKED, seen.flag);
    EXPECT_EQ((UINT)BST_UNCHECKED, seen.radioA);
    EXPECT_EQ((UINT)BST_CHECKED, seen.radioC);
    EXPECT_EQ(1, seen.kind);
    EXPECT_EQ(2024, seen.when.wYear);
    EXPECT_EQ(3, seen.when.wMonth);
    EXPECT_EQ(15, seen.when.wDay);

    // Controls -> members
    EXPECT_EQ(CString(_T("Planning")), dlg.m_strName);
    EXPECT_EQ(7, dlg.m_nCount);
    EXPECT_EQ(0, dlg.m_nFlag);
    EXPECT_EQ(1, dlg.m_nRadio);
    EXPECT_EQ(2, dlg.m_nKind);
    EXPECT_EQ(2025, dlg.m_when.GetYear());
    EXPECT_EQ(12, dlg.m_when.GetMonth());
    EXPECT_EQ(31, dlg.m_when.GetDay());
    EXPECT_DOUBLE_EQ(0.25, dlg.m_dPercent);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(DialogTest, EscapeCancelsThroughTheDialogManagerAndKeepsTheMembers)
{
    // A hidden top-level owner: disabled while the dialog runs, enabled again afterwards.
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), _T("Owner"), WS_POPUP, 0, 0, 50, 50, NULL, NULL));
    BOOL bOwnerEnabledDuringRun = TRUE;
    HWND hOwnerDuringRun = NULL;

    CTemplateBuilder t = MakeEventTemplate();
    CEventDialog dlg;
    // With an explicit owner the dialog must be owned by this window and disable it, both of which
    // the step records while the run lasts.
    ASSERT_TRUE(dlg.InitModalIndirect(t.Get(), &owner));
    dlg.m_strName = _T("Keep");
    dlg.m_nCount = 5;
    dlg.m_steps.push_back([&](CEventDialog* p) {
        bOwnerEnabledDuringRun = owner.IsWindowEnabled();
        hOwnerDuringRun = ::GetWindow(p->m_hWnd, GW_OWNER);
        p->SetDlgItemText(IDC_NAME, _T("Changed"));
        // This text could not be converted to a count. If Cancel ran the exchange, a message would
        // be recorded, so the empty list at the end shows that it does not.
        p->SetDlgItemText(IDC_COUNT, _T("not a number"));
        // Escape reaches the edit through the modal loop; only IsDialogMessage turns it into IDCANCEL.
        ::PostMessage(::GetDlgItem(p->m_hWnd, IDC_NAME), WM_KEYDOWN, VK_ESCAPE, 0);
    });

    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_FALSE(bOwnerEnabledDuringRun);
    EXPECT_EQ(owner.m_hWnd, hOwnerDuringRun);
    // The window must be enabled again after the run, or it would take no more input.
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(CString(_T("Keep")), dlg.m_strName);
    EXPECT_EQ(5, dlg.m_nCount);
    EXPECT_TRUE(g_messages.empty());
}

// Each case uses two steps: one enters the text and clicks OK, the next looks at what the failure
// left behind. All the cases share one run of the dialog, so each of them also relies on the
// failures before it having kept the dialog open.
TEST_F(DialogTest, ConversionAndRangeFailuresReportFocusAndKeepTheDialogOpen)
{
    struct Case
    {
        LPCTSTR lpszCount;
        // Turns on the range check. "12abc" and the empty text fail in the conversion itself,
        // while 150 and -1 convert well and are refused only by the 0 to 100 check.
        bool bValidate;
        LPCTSTR lpszExpected;
    } cases[] = {
        {_T("12abc"), false, _T("Please enter an integer.")},
        {_T(""), false, _T("Please enter an integer.")},
        {_T("150"), true, _T("Please enter an integer between 0 and 100.")},
        {_T("-1"), true, _T("Please enter an integer between 0 and 100.")},
    };
    struct Seen
    {
        std::vector<CString> messages;
        HWND hFocus = NULL;
        BOOL bOpen = FALSE;
    } seen[_countof(cases)];

    CTemplateBuilder t = MakeEventTemplate();
    CEventDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(t.Get()));
    HWND hCountEdit = NULL;
    for (size_t i = 0; i < _countof(cases); ++i)
    {
        // The index is captured by value because the loop is over by the time the step runs. The
        // other captures are locals that last until the test ends.
        dlg.m_steps.push_back([&, i](CEventDialog* p) {
            hCountEdit = ::GetDlgItem(p->m_hWnd, IDC_COUNT);
            // Cleared for every case, so that the later count of one message belongs to this case
            // alone. The focus is also moved to the name edit below, so finding it on the count
            // edit shows that the failure put it there.
            g_messages.clear();
            p->m_bValidate = cases[i].bValidate;
            p->SetDlgItemText(IDC_COUNT, cases[i].lpszCount);
            ::SetFocus(::GetDlgItem(p->m_hWnd, IDC_NAME));
            p->Click(IDOK);
        });
        dlg.m_steps.push_back([&, i](CEventDialog* p) {
            seen[i].messages = g_messages;
            seen[i].hFocus = ::GetFocus();
            // Seeing the window is not enough, since it can still exist for a moment after
            // EndDialog. The modal flag shows that the loop is really meant to go on.
            seen[i].bOpen = p->IsWindow() && (p->m_nFlags & WF_CONTINUEMODAL);
        });
    }
    // A valid value lets OK through at last.
    dlg.m_steps.push_back([](CEventDialog* p) {
        // The range check is still on from the last case, and 3 passes it.
        p->SetDlgItemText(IDC_COUNT, _T("3"));
        p->Click(IDOK);
    });

    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_EQ(3, dlg.m_nCount);
    for (size_t i = 0; i < _countof(cases); ++i)
    {
        SCOPED_TRACE(cases[i].lpszCount);
        // An ASSERT, because the next line reads element 0, which must exist.
        ASSERT_EQ(1u, seen[i].messages.size());
        EXPECT_EQ(CString(cases[i].lpszExpected), seen[i].messages[0]);
        EXPECT_TRUE(seen[i].bOpen);
        EXPECT_EQ(hCountEdit, seen[i].hFocus);
    }
}

TEST_F(DialogTest, EndDialogDuringInitialisationReturnsItsCodeWithoutALoop)
{
    class CQuickDialog : public CDialog
    {
    public:
        int m_nCreates = 0;
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            // Called before the modal loop starts. DoModal must notice that the dialog has already
            // ended and return 77, because no message would arrive later to end it.
            EndDialog(77);
            return TRUE;
        }
    };
    CTemplateBuilder t(L"Quick", 100, 50);
    t.Add(kButton, IDOK, BS_DEFPUSHBUTTON, 5, 5, 40, 14, L"OK");
    CQuickDialog dlg;
    dlg.InitModalIndirect(t.Get());
    EXPECT_EQ(77, dlg.DoModal());
    EXPECT_EQ(NULL, dlg.m_hWnd);

    // And a modeless creation that ends while initialising fails.
    CQuickDialog modeless;
    // The same early end leaves no window for a modeless dialog, so creation reports failure.
    EXPECT_FALSE(modeless.CreateIndirect(t.Get()));
    EXPECT_EQ(NULL, modeless.m_hWnd);
}

class CRefusingDialog : public CDialog
{
public:
    bool m_bInitialised = false;
    // Answering -1 to WM_CREATE makes the system give up creating the window.
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    BOOL OnInitDialog() override
    {
        // Stays false when creation is refused, which shows that initialisation was never reached.
        m_bInitialised = true;
        return CDialog::OnInitDialog();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRefusingDialog, CDialog)
    ON_WM_CREATE()
END_MESSAGE_MAP()

TEST_F(DialogTest, OnCreateRefusingMakesDoModalAnswerMinusOne)
{
    CTemplateBuilder t(L"Refused", 100, 50);
    t.Add(kButton, IDOK, BS_DEFPUSHBUTTON, 5, 5, 40, 14, L"OK");
    CRefusingDialog dlg;
    dlg.InitModalIndirect(t.Get());
    EXPECT_EQ(-1, dlg.DoModal());
    EXPECT_FALSE(dlg.m_bInitialised);
    EXPECT_EQ(NULL, dlg.m_hWnd);
}

// ---------------------------------------------------------------------------------------------------------------
// Conversions of each member type, on a hidden modeless dialog driven by UpdateData directly.

class CConvertDialog : public CDialog
{
public:
    int m_int = 0;
    UINT m_uint = 0;
    BYTE m_byte = 0;
    short m_short = 0;
    DWORD m_dword = 0;
    double m_double = 0;
    float m_float = 0;
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Ids 101 to 107 follow the order of the members. A single UpdateData reads all seven
        // edits, so one bad text anywhere makes the whole call fail.
        DDX_Text(pDX, 101, m_int);
        DDX_Text(pDX, 102, m_uint);
        DDX_Text(pDX, 103, m_byte);
        DDX_Text(pDX, 104, m_short);
        DDX_Text(pDX, 105, m_dword);
        DDX_Text(pDX, 106, m_double);
        DDX_Text(pDX, 107, m_float);
    }
};

TEST_F(DialogTest, TextConversionsAcceptTheirTypesRangeAndRejectTheRest)
{
    CTemplateBuilder t(L"Convert", 200, 150, WS_POPUP | WS_CAPTION);
    // Puts one edit per id in rows 14 units apart: id 101 is at y = 5 and id 103 at 5 + 2 * 14 =
    // 33.
    for (WORD id = 101; id <= 107; ++id)
        t.Add(kEdit, id, ES_AUTOHSCROLL | WS_BORDER, 5, (short)(5 + (id - 101) * 14), 80, 12);
    CConvertDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));

    const LPCTSTR kInt = _T("Please enter an integer.");
    const LPCTSTR kUInt = _T("Please enter a positive integer.");
    const LPCTSTR kByte = _T("Please enter an integer between 0 and 255.");
    const LPCTSTR kReal = _T("Please enter a number.");
    // The rows sit at the edges of each type. 2147483648 is one above the largest int, 32768 one
    // above the largest short, 4294967296 one above the largest DWORD, and 1e39 is beyond the
    // roughly 3.4e38 a float can hold.
    struct Case
    {
        int nID;
        LPCTSTR lpszText;
        LPCTSTR lpszMessage;   // NULL: accepted
        // A double holds every 32-bit integer exactly, so one column serves all the types.
        // Rejected rows do not use it.
        double dExpected;
    } cases[] = {
        {101, _T("\t-2147483648 "), NULL, -2147483648.0},
        {101, _T("2147483648"), kInt, 0},
        {101, _T("+15"), NULL, 15},
        {101, _T("1 5"), kInt, 0},
        {101, _T("0x10"), kInt, 0},
        {102, _T("4294967295"), NULL, 4294967295.0},
        {102, _T("-1"), kUInt, 0},
        {103, _T("255"), NULL, 255},
        {103, _T("256"), kByte, 0},
        {104, _T("-32768"), NULL, -32768},
        {104, _T("32768"), kInt, 0},
        {105, _T("4294967296"), kUInt, 0},
        {106, _T(" 1.5e3 "), NULL, 1500},
        {106, _T("1,5"), kReal, 0},
        {106, _T("."), kReal, 0},
        {106, _T("nan"), kReal, 0},
        {107, _T("1e39"), kReal, 0},
        {107, _T("-0.5"), NULL, -0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lpszText);
        // Puts a valid text in every edit, so that the rejected text of the row before cannot fail
        // this one.
        for (int id = 101; id <= 107; ++id)
            dlg.SetDlgItemText(id, _T("0"));
        dlg.SetDlgItemText(c.nID, c.lpszText);
        g_messages.clear();
        BOOL bOk = dlg.UpdateData(TRUE);
        if (c.lpszMessage == NULL)
        {
            EXPECT_TRUE(bOk);
            EXPECT_TRUE(g_messages.empty());
            // The branches have double as their common type, so each member is widened from its
            // own type. 4294967295 stays positive rather than passing through int.
            double dGot = c.nID == 101 ? dlg.m_int : c.nID == 102 ? dlg.m_uint : c.nID == 103 ? dlg.m_byte
                        : c.nID == 104 ? dlg.m_short : c.nID == 105 ? dlg.m_dword : c.nID == 106 ? dlg.m_double
                        : dlg.m_float;
            EXPECT_DOUBLE_EQ(c.dExpected, dGot);
        }
        else
        {
            EXPECT_FALSE(bOk);
            ASSERT_EQ(1u, g_messages.size());
            EXPECT_EQ(CString(c.lpszMessage), g_messages[0]);
        }
    }

    // Writing uses the shortest exact form of each value.
    dlg.m_int = -7;
    // Above the largest int, so writing it through a signed type would show a negative number.
    dlg.m_uint = 4000000000u;
    // 0.1 has no exact binary form, so this checks that the short text "0.1" appears and not a
    // long run of digits.
    dlg.m_double = 0.1;
    dlg.m_float = 2.5f;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(CString(_T("-7")), ItemText(&dlg, 101));
    EXPECT_EQ(CString(_T("4000000000")), ItemText(&dlg, 102));
    EXPECT_EQ(CString(_T("0.1")), ItemText(&dlg, 106));
    EXPECT_EQ(CString(_T("2.5")), ItemText(&dlg, 107));
    // A modeless dialog has no loop that ends it, so the test destroys the window itself while the
    // object is still alive.
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------------------------
// Combo and list strings, max chars, radio with no selection.

class CStringsDialog : public CDialog
{
public:
    CString m_strDrop, m_strList, m_strExact, m_strLimited;
    int m_nRadio = 0;
    int m_nEnChange = 0;
    void DoDataExchange(CDataExchange* pDX) override
    {
        // DDX_CBString accepts an item that merely begins with the text, while DDX_CBStringExact
        // wants the whole item. The test fills both combos alike to show the difference.
        DDX_CBString(pDX, 201, m_strDrop);
        DDX_CBStringExact(pDX, 202, m_strExact);
        DDX_LBString(pDX, 203, m_strList);
        DDX_Text(pDX, 204, m_strLimited);
        DDV_MaxChars(pDX, m_strLimited, 4);
        DDX_Radio(pDX, 205, m_nRadio);
    }
    // Counts the notifications that get through, so the test can tell whether the exchange held
    // them back.
    afx_msg void OnEnChange() { ++m_nEnChange; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CStringsDialog, CDialog)
    ON_EN_CHANGE(204, OnEnChange)
END_MESSAGE_MAP()

TEST_F(DialogTest, StringExchangeWithCombosListsAndLimits)
{
    CTemplateBuilder t(L"Strings", 200, 150, WS_POPUP | WS_CAPTION);
    // CBS_DROPDOWN gives both combos an edit part, which is what lets 202 show a text that is not
    // in its list. WS_GROUP on 205 and on OK limits the radio group to 205 and 206.
    t.Add(kCombo, 201, CBS_DROPDOWN | WS_VSCROLL, 5, 5, 80, 60)
        .Add(kCombo, 202, CBS_DROPDOWN | WS_VSCROLL, 5, 20, 80, 60)
        .Add(0x83, 203, LBS_NOTIFY | WS_BORDER, 5, 35, 80, 40)
        .Add(kEdit, 204, ES_AUTOHSCROLL | WS_BORDER, 5, 80, 80, 12)
        .Add(kButton, 205, BS_AUTORADIOBUTTON | WS_GROUP, 5, 95, 40, 10, L"X")
        .Add(kButton, 206, BS_AUTORADIOBUTTON, 50, 95, 40, 10, L"Y")
        .Add(kButton, IDOK, BS_PUSHBUTTON | WS_GROUP, 100, 95, 40, 14, L"OK");
    CStringsDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    for (LPCTSTR s : {_T("Alpha"), _T("Alphabet"), _T("Beta")})
    {
        // No sort style is set on the lists, so the items keep this order: Alpha is 0, Alphabet 1
        // and Beta 2. The indexes checked below depend on it.
        dlg.SendDlgItemMessage(201, CB_ADDSTRING, 0, (LPARAM)s);
        dlg.SendDlgItemMessage(202, CB_ADDSTRING, 0, (LPARAM)s);
        dlg.SendDlgItemMessage(203, LB_ADDSTRING, 0, (LPARAM)s);
    }

    // Out: a prefix selects the first match; the exact form finds the exact item; unknown text is
    // shown in an editable combo.
    dlg.m_strDrop = _T("alph");
    dlg.m_strExact = _T("Alphabet");
    dlg.m_strList = _T("Be");
    dlg.m_strLimited = _T("abcd");
    dlg.m_nRadio = 1;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    // "alph" is the start of both Alpha and Alphabet, whatever the case of the letters. The first
    // one in the list wins, which gives index 0.
    EXPECT_EQ(0, (int)dlg.SendDlgItemMessage(201, CB_GETCURSEL));
    EXPECT_EQ(1, (int)dlg.SendDlgItemMessage(202, CB_GETCURSEL));
    EXPECT_EQ(2, (int)dlg.SendDlgItemMessage(203, LB_GETCURSEL));
    // Nothing in the test has set a limit so far. The 4 comes from DDV_MaxChars, which passes its
    // maximum to the edit on the way out.
    EXPECT_EQ(4, (int)dlg.SendDlgItemMessage(204, EM_GETLIMITTEXT));
    EXPECT_EQ((UINT)BST_CHECKED, dlg.IsDlgButtonChecked(206));
    // The text set by UpdateData did not reach the change handler.
    EXPECT_EQ(0, dlg.m_nEnChange);

    dlg.m_strExact = _T("Gamma");
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    // Nothing is selected for an unknown text, so the item chosen before must have been dropped as
    // well.
    EXPECT_EQ(CB_ERR, (int)dlg.SendDlgItemMessage(202, CB_GETCURSEL));
    EXPECT_EQ(CString(_T("Gamma")), ItemText(&dlg, 202));

    // In: the texts as shown; no radio checked is -1.
    dlg.CheckRadioButton(205, 206, 0);
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    // The member went out as "alph" and comes back as the full text of the item that was selected.
    EXPECT_EQ(CString(_T("Alpha")), dlg.m_strDrop);
    EXPECT_EQ(CString(_T("Gamma")), dlg.m_strExact);
    EXPECT_EQ(CString(_T("Beta")), dlg.m_strList);
    EXPECT_EQ(-1, dlg.m_nRadio);

    // A text longer than the limit (set past the control's own limit) fails with the size message.
    dlg.SendDlgItemMessage(204, EM_LIMITTEXT, 0);
    dlg.SetDlgItemText(204, _T("abcdef"));
    EXPECT_EQ(1, dlg.m_nEnChange);   // outside UpdateData the notification arrives
    // Six characters against a limit of 4. The list was not cleared in this test, so the single
    // message below also shows that the earlier exchanges reported nothing.
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_EQ(CString(_T("Please enter no more than 4 characters.")), g_messages[0]);
    dlg.DestroyWindow();
}

// ---------------------------------------------------------------------------------------------------------------
// Value controls, focus helpers and template sources.

class CValuesDialog : public CDialog
{
public:
    COleDateTime m_day, m_when;
    int m_nScroll = 0, m_nSlider = 0, m_nList = -1;
    // Keeping the upper bound in a member lets the test make a valid slider position invalid
    // without moving the slider.
    int m_nSliderMax = 100;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_MonthCalCtrl(pDX, 301, m_day);
        DDX_Scroll(pDX, 302, m_nScroll);
        DDX_Slider(pDX, 303, m_nSlider);
        DDV_MinMaxInt(pDX, m_nSlider, 0, m_nSliderMax);
        DDX_DateTimeCtrl(pDX, 304, m_when);
        DDX_LBIndex(pDX, 305, m_nList);
    }
};

TEST_F(DialogTest, ValueControlsExchangeDaysPositionsAndNoDate)
{
    CTemplateBuilder t(L"Values", 250, 200, WS_POPUP | WS_BORDER);
    // DTS_SHOWNONE on 304 is what allows the picker to hold no date. The null status exchanged
    // below depends on it.
    t.Add(MONTHCAL_CLASSW, 301, WS_TABSTOP, 5, 5, 140, 100)
        .Add(0x84, 302, SBS_HORZ | WS_TABSTOP, 150, 5, 80, 10)
        .Add(TRACKBAR_CLASSW, 303, TBS_HORZ | WS_TABSTOP, 150, 20, 80, 15)
        .Add(DATETIMEPICK_CLASSW, 304, DTS_SHORTDATEFORMAT | DTS_SHOWNONE | WS_TABSTOP, 150, 40, 80, 14)
        .Add(0x83, 305, LBS_NOTIFY | WS_BORDER | WS_TABSTOP, 150, 60, 80, 40)
        .Add(kButton, IDOK, BS_PUSHBUTTON | WS_TABSTOP, 150, 110, 40, 14, L"OK")
        .Add(kButton, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 195, 110, 40, 14, L"Cancel");
    CValuesDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t.Get()));
    // The minimum goes in wParam and the maximum in lParam. The ranges are set before the exchange
    // so that 17 of 50 and 8 of 20 are positions the controls can take.
    dlg.SendDlgItemMessage(302, SBM_SETRANGE, 0, 50);
    dlg.SendDlgItemMessage(303, TBM_SETRANGE, FALSE, MAKELPARAM(0, 20));
    for (LPCTSTR s : {_T("a"), _T("b"), _T("c")})
        dlg.SendDlgItemMessage(305, LB_ADDSTRING, 0, (LPARAM)s);

    dlg.m_day = COleDateTime(2023, 11, 5, 9, 30, 0);
    dlg.m_nScroll = 17;
    dlg.m_nSlider = 8;
    // A null date has to clear the picker, which then answers GDT_NONE, and the same status has to
    // come back on the way in.
    dlg.m_when.SetStatus(COleDateTime::null);
    dlg.m_nList = 2;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    EXPECT_EQ(17, ::GetScrollPos(::GetDlgItem(dlg.m_hWnd, 302), SB_CTL));
    EXPECT_EQ(8, (int)dlg.SendDlgItemMessage(303, TBM_GETPOS));
    SYSTEMTIME st = {};
    EXPECT_EQ(GDT_NONE, (int)dlg.SendDlgItemMessage(304, DTM_GETSYSTEMTIME, 0, (LPARAM)&st));
    EXPECT_EQ(2, (int)dlg.SendDlgItemMessage(305, LB_GETCURSEL));

    // The members are overwritten, so the values checked after the next exchange can only have
    // come from the controls.
    dlg.m_day = COleDateTime();
    dlg.m_nScroll = dlg.m_nSlider = dlg.m_nList = 0;
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(COleDateTime(2023, 11, 5, 0, 0, 0), dlg.m_day);   // the calendar keeps days
    EXPECT_EQ(17, dlg.m_nScroll);
    EXPECT_EQ(8, dlg.m_nSlider);
    EXPECT_EQ(COleDateTime::null, dlg.m_when.GetStatus());
    EXPECT_EQ(2, dlg.m_nList);

    // A range failure on a control that takes no text puts the focus on it.
    ::SetFocus(::GetDlgItem(dlg.m_hWnd, 305));
    // The slider still stands at 8, which was valid up to 100 and now lies above 5.
    dlg.m_nSliderMax = 5;
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    ASSERT_EQ(1u, g_messages.size());
    EXPECT_EQ(CString(_T("Please enter an integer between 0 and 5.")), g_messages[0]);
    EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, 303), ::GetFocus());
    // Out of range on the way out is not the user's fault: no message.
    EXPECT_TRUE(dlg.UpdateData(FALSE));
    // The list is not cleared after the failure above, so a count that stays at one means that
    // writing out added no message.
    EXPECT_EQ(1u, g_messages.size());

    // Focus helpers follow the tab order; the default button can be moved.
    dlg.GotoDlgCtrl(dlg.GetDlgItem(303));
    EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, 303), ::GetFocus());
    dlg.NextDlgCtrl();
    // The trackbar 303 is followed by the picker 304 in the template, which makes it the next
    // stop. Going back returns to 303.
    EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, 304), ::GetFocus());
    dlg.PrevDlgCtrl();
    EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, 303), ::GetFocus());
    dlg.SetDefID(IDCANCEL);
    // The answer carries the id in the low word and DC_HASDEFID in the high word, so both parts
    // are compared at once.
    EXPECT_EQ((DWORD)MAKELONG(IDCANCEL, DC_HASDEFID), dlg.GetDefID());

    // Dialog units scale with the dialog font: 4 horizontal units are one average character.
    CRect rc(0, 0, 4, 8);
    // The rectangle of 4 by 8 units becomes one average character wide and one character high, in
    // pixels.
    dlg.MapDialogRect(&rc);
    EXPECT_GT(rc.Width(), 2);
    // A character is taller than it is wide, so this also catches the two scales being swapped.
    EXPECT_GT(rc.Height(), rc.Width());
    dlg.DestroyWindow();
}

// A dialog without a parent belongs to the main window's last active popup only while it is shown: one hidden
// while it still held the activation leaves the dialog to the main window, which it disables while it runs.
TEST_F(DialogTest, ADialogWithoutAParentBelongsToTheMainWindowWhenItsLastPopupIsHidden)
{
    // The dialog finds the main window through the application object, so one has to exist before
    // the dialog runs without a parent.
    CWinApp app(_T("FrameworkDialogOwner"));
    CWnd main, popup;
    // Created visible but far off to the top left, so that the window can be activated without
    // appearing on the screen.
    ASSERT_TRUE(main.CreateEx(0, NULL, _T("main"), WS_OVERLAPPEDWINDOW | WS_VISIBLE, -3000, -3000, 200, 100, NULL, NULL));
    ASSERT_TRUE(popup.CreateEx(0, NULL, _T("popup"), WS_POPUP | WS_CAPTION | WS_VISIBLE, -3000, -2800, 100, 50,
                               main.m_hWnd, NULL));
    app.m_pMainWnd = &main;
    ::SetActiveWindow(popup.m_hWnd);
    // SWP_NOACTIVATE hides the popup without passing the activation on, so the main window goes on
    // naming it as its last active popup.
    popup.SetWindowPos(NULL, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    // Makes sure the setup is right: if the system no longer named the hidden popup, the test
    // would pass without trying the case it is meant for.
    ASSERT_EQ(popup.m_hWnd, ::GetLastActivePopup(main.m_hWnd));

    CTemplateBuilder t = MakeEventTemplate();
    CEventDialog dlg;
    ASSERT_TRUE(dlg.InitModalIndirect(t.Get(), NULL));
    HWND hOwnerDuringRun = NULL;
    BOOL bMainEnabledDuringRun = TRUE;
    dlg.m_steps.push_back([&](CEventDialog* p) {
        hOwnerDuringRun = ::GetWindow(p->m_hWnd, GW_OWNER);
        bMainEnabledDuringRun = main.IsWindowEnabled();
        p->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    // The hidden popup must be passed over. A dialog owned by it would be tied to a window that
    // nobody can see.
    EXPECT_EQ(main.m_hWnd, hOwnerDuringRun);
    EXPECT_FALSE(bMainEnabledDuringRun);
    EXPECT_TRUE(main.IsWindowEnabled());
    // Cleared before the window is destroyed, so the application does not keep a pointer to a
    // window that is gone.
    app.m_pMainWnd = NULL;
    // The popup is owned by the main window, and destroying the owner would take it down too, so
    // it goes first.
    popup.DestroyWindow();
    main.DestroyWindow();
}

TEST_F(DialogTest, TemplatesFromGlobalMemoryAndMissingResources)
{
    class CQuickDialog : public CDialog
    {
    public:
        // The default id of 0 is for objects that get their template from memory; the resource
        // cases pass an id.
        explicit CQuickDialog(UINT nID = 0) : CDialog(nID) {}
        CQuickDialog(const CQuickDialog&) = delete;
        BOOL OnInitDialog() override
        {
            CDialog::OnInitDialog();
            EndDialog(55);
            return TRUE;
        }
    };
    CTemplateBuilder t(L"Global", 100, 50);
    t.Add(kButton, IDOK, BS_DEFPUSHBUTTON, 5, 5, 40, 14, L"OK");
    SIZE_T nSize = t.Size();
    // Movable memory gives a handle and not an address, so it must be locked to be filled. It also
    // has the lock count that is checked after the run.
    HGLOBAL hTemplate = ::GlobalAlloc(GMEM_MOVEABLE, nSize);
    memcpy(::GlobalLock(hTemplate), t.Get(), nSize);
    ::GlobalUnlock(hTemplate);

    CQuickDialog fromGlobal;
    ASSERT_TRUE(fromGlobal.InitModalIndirect(hTemplate));
    EXPECT_EQ(55, fromGlobal.DoModal());
    // The count is back to 0, so every lock taken while the template was read has been released,
    // and the handle still belongs to the test, which frees it.
    EXPECT_EQ(0u, ::GlobalFlags(hTemplate) & GMEM_LOCKCOUNT);   // unlocked again
    ::GlobalFree(hTemplate);

    // No such dialog resource: DoModal answers -1, a modeless Create fails.
    CQuickDialog missing(54321);
    // The constructor takes the resource id as the help id too, even when no such resource exists.
    EXPECT_EQ(54321u, missing.m_nIDHelp);
    EXPECT_EQ(-1, missing.DoModal());
    CQuickDialog modeless;
    EXPECT_FALSE(modeless.Create(54321));
}
// ---------------------------------------------------------------------------------------------------------------
// Every message from the first one on runs through the dialog object's map.

class COrderDialog : public CDialog
{
public:
    std::vector<CString> m_calls;
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        m_calls.push_back(_T("WM_CREATE"));
        return CDialog::OnCreate(lpcs);
    }
    void OnSetFont(CFont* pFont) override
    {
        // Only a call that brings a real font is recorded, so the entry in the list shows that the
        // font of the template already existed at that point.
        if (pFont != NULL && pFont->GetSafeHandle() != NULL)
            m_calls.push_back(_T("OnSetFont"));
    }
    afx_msg LRESULT OnInitMessage(WPARAM, LPARAM)
    {
        m_calls.push_back(_T("WM_INITDIALOG"));
        return Default();   // the dialog procedure then calls OnInitDialog
    }
    BOOL OnInitDialog() override
    {
        m_calls.push_back(_T("OnInitDialog"));
        CDialog::OnInitDialog();
        // Ends the dialog during initialisation, so the list holds creation calls alone and no
        // loop has to be driven.
        EndDialog(IDOK);
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COrderDialog, CDialog)
    ON_WM_CREATE()
    ON_MESSAGE(WM_INITDIALOG, OnInitMessage)
END_MESSAGE_MAP()

TEST_F(DialogTest, CreationMessagesReachTheMapInOrder)
{
    CTemplateBuilder t(L"Order", 100, 50);
    t.Add(kButton, IDOK, BS_DEFPUSHBUTTON, 5, 5, 40, 14, L"OK");
    COrderDialog dlg;
    dlg.InitModalIndirect(t.Get());
    EXPECT_EQ(IDOK, dlg.DoModal());
    // Comparing the whole list catches a missing or repeated call as well as a wrong order.
    // WM_CREATE being in it at all shows that the object was attached to its window before the
    // first of these messages arrived.
    EXPECT_EQ((std::vector<CString>{_T("WM_CREATE"), _T("OnSetFont"), _T("WM_INITDIALOG"), _T("OnInitDialog")}),
              dlg.m_calls);
}
} // namespace
