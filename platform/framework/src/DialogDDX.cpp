// Dialog data exchange and validation: CDataExchange, the DDX_ and DDV_ functions and their messages.
#include <framework/Dialog.h>
#include <framework/Controls.h>
#include <framework/Exceptions.h>
#include <framework/WinApp.h>

#include <cfloat>
#include <cmath>
#include <cwchar>
#include <climits>

// ---------------------------------------------------------------------------------------------------------------
// Messages

namespace
{
// NULL means messages go to AfxMessageBox. One pointer serves the whole program, so a reporter set
// for one dialog also receives the messages of the others.
AFX_DDX_MESSAGE_REPORTER g_pfnReporter = NULL;

struct DefaultText
{
    UINT nID;
    LPCTSTR lpszText;
};

// Fallback texts for prompts that have no string resource. The %1 and %2 marks are filled in by
// AfxGetDataExchangeText.
const DefaultText s_defaultTexts[] = {
    {AFX_IDP_PARSE_INT, _T("Please enter an integer.")},
    {AFX_IDP_PARSE_REAL, _T("Please enter a number.")},
    {AFX_IDP_PARSE_INT_RANGE, _T("Please enter an integer between %1 and %2.")},
    {AFX_IDP_PARSE_REAL_RANGE, _T("Please enter a number between %1 and %2.")},
    {AFX_IDP_PARSE_STRING_SIZE, _T("Please enter no more than %1 characters.")},
    {AFX_IDP_PARSE_RADIO_BUTTON, _T("Please select a button.")},
    {AFX_IDP_PARSE_BYTE, _T("Please enter an integer between 0 and 255.")},
    {AFX_IDP_PARSE_UINT, _T("Please enter a positive integer.")},
    {AFX_IDP_PARSE_DATETIME, _T("Please enter a date and/or time.")},
};

// A NULL value leaves the placeholder in the text, so prompts without arguments can pass NULL for
// both.
void ReplaceArg(CString& str, LPCTSTR lpszKey, LPCTSTR lpszValue)
{
    if (lpszValue != NULL)
        str.Replace(lpszKey, lpszValue);
}
} // namespace

// Returns the previous reporter so that a caller can put it back later; passing NULL brings the
// message box back.
AFX_DDX_MESSAGE_REPORTER AFXAPI AfxSetDataExchangeReporter(AFX_DDX_MESSAGE_REPORTER pfn)
{
    AFX_DDX_MESSAGE_REPORTER pfnOld = g_pfnReporter;
    g_pfnReporter = pfn;
    return pfnOld;
}

// The answer comes from the reporter when one is set, otherwise from the message box.
int AFXAPI AfxDataExchangeMessage(LPCTSTR lpszText, UINT nIDHelp)
{
    const UINT nType = MB_OK | MB_ICONEXCLAMATION;
    if (g_pfnReporter != NULL)
        return g_pfnReporter(lpszText, nType, nIDHelp);
    return AfxMessageBox(lpszText, nType, nIDHelp);
}

// A string resource with this id wins over the built-in text. An id found in neither place gives
// an empty string. For example, AFX_IDP_PARSE_INT_RANGE with "1" and "10" falls back to "Please
// enter an integer between 1 and 10."
CString AFXAPI AfxGetDataExchangeText(UINT nIDPrompt, LPCTSTR lpsz1, LPCTSTR lpsz2)
{
    CString str;
    TCHAR szBuffer[512];
    if (AfxLoadString(nIDPrompt, szBuffer, _countof(szBuffer)) > 0)
        str = szBuffer;
    else
    {
        for (const DefaultText& t : s_defaultTexts)
            if (t.nID == nIDPrompt)
                str = t.lpszText;
    }
    ReplaceArg(str, _T("%1"), lpsz1);
    ReplaceArg(str, _T("%2"), lpsz2);
    return str;
}

// ---------------------------------------------------------------------------------------------------------------
// CDataExchange

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd), m_idLastControl(0), m_bEditLastControl(FALSE)
{
    ASSERT(pDlgWnd != NULL);
}

// Every DDX_ function except DDX_Control comes through here, directly or by way of
// PrepareEditCtrl. The id is remembered because a later Fail, often raised by a DDV_ function that
// is given no id, has to find the control. A missing control throws, which CDialog::UpdateData
// reports before it returns FALSE.
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    // 0 is kept for "no control prepared yet" in m_idLastControl, so it cannot be a real id here.
    ASSERT(nIDC != 0 && nIDC != -1);
    HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (hWndCtrl == NULL)
    {
        TRACE(_T("Data exchange: the dialog has no control with id %d.\n"), nIDC);
        AfxThrowNotSupportedException();
    }
    m_idLastControl = nIDC;
    // Cleared each time so that the flag of an earlier edit does not stick to a control of another
    // kind.
    m_bEditLastControl = FALSE;
    return hWndCtrl;
}

// The flag must be set after PrepareCtrl, which clears it.
HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    HWND hWndCtrl = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return hWndCtrl;
}

// Does not return: it always ends in a user exception, and the callers rely on that to skip the
// rest of the exchange. CDialog::UpdateData takes this exception as already reported and answers
// FALSE without a second message.
void CDataExchange::Fail()
{
    // The focus moves only when saving; while the controls are being filled there is no user input
    // to correct.
    if (m_bSaveAndValidate && m_idLastControl != 0)
    {
        HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), m_idLastControl);
        if (hWndCtrl != NULL)
        {
            // An edit gets its whole text selected, so that typing replaces the refused entry.
            if (m_bEditLastControl)
            {
                ::SetFocus(hWndCtrl);
                ::SendMessage(hWndCtrl, EM_SETSEL, 0, -1);
            }
            else
            {
                // In a CDialog the focus goes through WM_NEXTDLGCTL, which also keeps the default
                // button's state right; a plain SetFocus would not. Other windows, such as a
                // dialog bar, get SetFocus.
                CDialog* pDlg = DYNAMIC_DOWNCAST(CDialog, m_pDlgWnd);
                if (pDlg != NULL)
                    pDlg->GotoDlgCtrl(CWnd::FromHandle(hWndCtrl));
                else
                    ::SetFocus(hWndCtrl);
            }
        }
    }
    AfxThrowUserException();
}

// ---------------------------------------------------------------------------------------------------------------
// Text conversions

namespace
{
bool IsBlank(TCHAR ch)
{
    return ch == _T(' ') || ch == _T('\t');
}

// Leading and trailing blanks are allowed; an optional sign, then at least one digit. Unsigned
// fields refuse a minus sign; anything outside [minVal, maxVal] fails.
bool ParseSigned(LPCTSTR psz, LONGLONG minVal, LONGLONG maxVal, LONGLONG& result)
{
    while (IsBlank(*psz))
        ++psz;
    bool bNegative = false;
    if (*psz == _T('+') || *psz == _T('-'))
        bNegative = *psz++ == _T('-');
    // A sign alone, or a sign followed by a blank as in "- 5", ends here.
    if (*psz < _T('0') || *psz > _T('9'))
        return false;
    ULONGLONG v = 0;
    for (; *psz >= _T('0') && *psz <= _T('9'); ++psz)
    {
        unsigned d = (unsigned)(*psz - _T('0'));
        // Tests for overflow before multiplying, since an unsigned product would wrap silently.
        // With v = 1844674407370955161, the digit 5 still fits and gives ULLONG_MAX, but for 6 the
        // limit drops to 1844674407370955160 and the text is refused.
        if (v > (ULLONG_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    while (IsBlank(*psz))
        ++psz;
    // Anything left after the trailing blanks refuses the whole text, so "12abc" and "1 2" both
    // fail.
    if (*psz != 0)
        return false;
    LONGLONG value;
    if (bNegative)
    {
        // The negative range reaches one further than the positive one: 9223372036854775808 is
        // valid only with a minus sign. It is mapped to LLONG_MIN directly because that magnitude
        // does not fit in a LONGLONG to be negated.
        if (v > (ULONGLONG)LLONG_MAX + 1)
            return false;
        value = v == (ULONGLONG)LLONG_MAX + 1 ? LLONG_MIN : -(LONGLONG)v;
    }
    else
    {
        if (v > (ULONGLONG)LLONG_MAX)
            return false;
        value = (LONGLONG)v;
    }
    if (value < minVal || value > maxVal)
        return false;
    // Written only on success, so a refused text leaves the caller's value as it was.
    result = value;
    return true;
}

// Same steps as ParseSigned, but only a plus sign is skipped. A minus sign is then not a digit, so
// even "-0" is refused.
bool ParseUnsigned(LPCTSTR psz, ULONGLONG maxVal, ULONGLONG& result)
{
    while (IsBlank(*psz))
        ++psz;
    if (*psz == _T('+'))
        ++psz;
    if (*psz < _T('0') || *psz > _T('9'))
        return false;
    ULONGLONG v = 0;
    for (; *psz >= _T('0') && *psz <= _T('9'); ++psz)
    {
        unsigned d = (unsigned)(*psz - _T('0'));
        if (v > (ULLONG_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    while (IsBlank(*psz))
        ++psz;
    // The type's own limit is applied last: "256" parses well but fails for a BYTE field, whose
    // maxVal is 255.
    if (*psz != 0 || v > maxVal)
        return false;
    result = v;
    return true;
}

// A finite number in the C notation (the decimal point is '.'), blanks around it allowed.
bool ParseReal(LPCTSTR psz, double maxMagnitude, double& result)
{
    while (IsBlank(*psz))
        ++psz;
    // Blank text is no number; it is refused, not read as 0.
    if (*psz == 0)
        return false;
    wchar_t* pEnd = NULL;
    // Exponents are accepted, so "1e3" gives 1000.
    double d = wcstod(psz, &pEnd);
    if (pEnd == psz)
        return false;
    while (IsBlank(*pEnd))
        ++pEnd;
    // wcstod also reads "inf" and "nan" and returns infinity on overflow; isfinite refuses all of
    // these. The magnitude limit keeps a float field from taking 1e39, which fits a double but not
    // a float.
    if (*pEnd != 0 || !std::isfinite(d) || std::fabs(d) > maxMagnitude)
        return false;
    result = d;
    return true;
}

// Fills the buffer from its end backwards, because the digits come out lowest first: -45 writes 5,
// then 4, then the sign. The longest result, LLONG_MIN, needs 20 characters and the terminator,
// well within 32.
CString FormatSigned(LONGLONG v)
{
    TCHAR sz[32];
    TCHAR* p = sz + _countof(sz) - 1;
    *p = 0;
    // Negates in unsigned arithmetic, because -LLONG_MIN would overflow a LONGLONG; here it
    // becomes 9223372036854775808.
    ULONGLONG u = v < 0 ? (ULONGLONG)0 - (ULONGLONG)v : (ULONGLONG)v;
    // The loop runs at least once, so that 0 gives "0" and not an empty string.
    do
    {
        *--p = (TCHAR)(_T('0') + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *--p = _T('-');
    return CString(p);
}

// Separate from FormatSigned because values above LLONG_MAX would turn negative there. ULLONG_MAX
// takes 20 digits.
CString FormatUnsigned(ULONGLONG u)
{
    TCHAR sz[32];
    TCHAR* p = sz + _countof(sz) - 1;
    *p = 0;
    do
    {
        *--p = (TCHAR)(_T('0') + u % 10);
        u /= 10;
    } while (u != 0);
    return CString(p);
}

CString FormatReal(double d, int nDigits)
{
    wchar_t sz[64];
    swprintf(sz, _countof(sz), L"%.*g", nDigits, d);
    return CString(sz);
}

CString GetText(HWND hWnd)
{
    CString str;
    int nLen = ::GetWindowTextLength(hWnd);
    // Empty text needs no buffer; str is already empty.
    if (nLen > 0)
    {
        ::GetWindowText(hWnd, str.GetBufferSetLength(nLen), nLen + 1);
        // The reported length may be larger than the text really copied; ReleaseBuffer cuts the
        // string at its terminator.
        str.ReleaseBuffer();
    }
    return str;
}

// The message comes first and the focus change second, so that the control has the focus once the
// message box is closed. Does not return, because Fail throws.
void ReportAndFail(CDataExchange* pDX, UINT nIDPrompt, LPCTSTR lpsz1 = NULL, LPCTSTR lpsz2 = NULL)
{
    CString strPrompt = AfxGetDataExchangeText(nIDPrompt, lpsz1, lpsz2);
    AfxDataExchangeMessage(strPrompt, nIDPrompt);
    pDX->Fail();
}

// Shared body of the signed DDX_Text overloads. The bounds are those of the caller's type, so the
// caller can narrow the result without loss. When the text is refused the exception passes through
// the caller too, and its final assignment is never reached.
void TextSigned(CDataExchange* pDX, int nIDC, LONGLONG& value, LONGLONG minVal, LONGLONG maxVal, UINT nIDPrompt)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        CString str = GetText(hWndCtrl);
        if (!ParseSigned(str, minVal, maxVal, value))
            ReportAndFail(pDX, nIDPrompt);
    }
    else
        AfxSetWindowText(hWndCtrl, FormatSigned(value));
}

// The unsigned counterpart of TextSigned; the lower bound is always 0. The prompt is a parameter
// because BYTE fields name their range in it.
void TextUnsigned(CDataExchange* pDX, int nIDC, ULONGLONG& value, ULONGLONG maxVal, UINT nIDPrompt)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        CString str = GetText(hWndCtrl);
        if (!ParseUnsigned(str, maxVal, value))
            ReportAndFail(pDX, nIDPrompt);
    }
    else
        AfxSetWindowText(hWndCtrl, FormatUnsigned(value));
}

// maxMagnitude bounds both signs, and nDigits matters only when the control is filled.
void TextReal(CDataExchange* pDX, int nIDC, double& value, double maxMagnitude, int nDigits)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        CString str = GetText(hWndCtrl);
        if (!ParseReal(str, maxMagnitude, value))
            ReportAndFail(pDX, AFX_IDP_PARSE_REAL);
    }
    else
        AfxSetWindowText(hWndCtrl, FormatReal(value, nDigits));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// DDX_Text

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    // Any text is accepted; limits on its length come from a DDV_MaxChars call after this one.
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = GetText(hWndCtrl);
    else
        AfxSetWindowText(hWndCtrl, value);
}

// nMaxLen counts the terminator. A buffer of 10 holds 9 characters, and the edit is limited to the
// same 9, so that nothing typed is cut off when it is read back.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen)
{
    ASSERT(nMaxLen > 0);
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        ::GetWindowText(hWndCtrl, value, nMaxLen);
    }
    else
    {
        ::SendMessage(hWndCtrl, EM_LIMITTEXT, nMaxLen - 1, 0);
        AfxSetWindowText(hWndCtrl, value);
    }
}

// Works on a wide copy. INT_MIN and INT_MAX make TextSigned refuse whatever the cast below would
// cut. When the control is being filled, the copy returns unchanged.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    LONGLONG v = value;
    TextSigned(pDX, nIDC, v, INT_MIN, INT_MAX, AFX_IDP_PARSE_INT);
    value = (int)v;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    LONGLONG v = value;
    TextSigned(pDX, nIDC, v, LONG_MIN, LONG_MAX, AFX_IDP_PARSE_INT);
    value = (long)v;
}

// The narrow bounds matter here: "40000" is refused with the integer prompt instead of wrapping to
// a negative short.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value)
{
    LONGLONG v = value;
    TextSigned(pDX, nIDC, v, SHRT_MIN, SHRT_MAX, AFX_IDP_PARSE_INT);
    value = (short)v;
}

// The value already has the helper's type, so it is passed straight through without a copy.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LONGLONG& value)
{
    TextSigned(pDX, nIDC, value, LLONG_MIN, LLONG_MAX, AFX_IDP_PARSE_INT);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    ULONGLONG v = value;
    TextUnsigned(pDX, nIDC, v, UINT_MAX, AFX_IDP_PARSE_UINT);
    value = (UINT)v;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value)
{
    ULONGLONG v = value;
    TextUnsigned(pDX, nIDC, v, 0xFFFFFFFFul, AFX_IDP_PARSE_UINT);
    value = (DWORD)v;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, ULONGLONG& value)
{
    TextUnsigned(pDX, nIDC, value, ULLONG_MAX, AFX_IDP_PARSE_UINT);
}

// Treated as a number from 0 to 255, not as a character.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value)
{
    ULONGLONG v = value;
    TextUnsigned(pDX, nIDC, v, 255, AFX_IDP_PARSE_BYTE);
    value = (BYTE)v;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value)
{
    // A float survives the trip through double and back unchanged. Only FLT_DIG digits are shown,
    // so 0.1f appears as "0.1" and not with the extra digits its double form has.
    double d = value;
    TextReal(pDX, nIDC, d, FLT_MAX, FLT_DIG);
    value = (float)d;
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    TextReal(pDX, nIDC, value, DBL_MAX, DBL_DIG);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, COleDateTime& value)
{
    HWND hWndCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        CString str = GetText(hWndCtrl);
        if (!value.ParseDateTime(str))
            ReportAndFail(pDX, AFX_IDP_PARSE_DATETIME);
    }
    else
        AfxSetWindowText(hWndCtrl, value.Format());
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        // 0 is unchecked, 1 checked and 2 the indeterminate state of a three-state box.
        value = (int)::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0);
    }
    else
    {
        // A value outside these states is corrected in the caller's variable too, not just in the
        // control: 5 becomes 0.
        if (value < 0 || value > 2)
        {
            TRACE(_T("DDX_Check: value %d out of range, 0 used.\n"), value);
            value = 0;
        }
        ::SendMessage(hWndCtrl, BM_SETCHECK, (WPARAM)value, 0);
    }
}

// Maps a group of radio buttons to a zero-based index: with the second of three checked, value is
// 1. -1 stands for no button checked, and filling the group with -1 clears them all, since no
// index equals it.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    // nIDC must be the first control of its group, because the walk only goes forward from it.
    ASSERT(::GetWindowLongPtr(hWndCtrl, GWL_STYLE) & WS_GROUP);
    if (pDX->m_bSaveAndValidate)
        value = -1;

    // The group runs from nIDC to the control before the next WS_GROUP one; non-radio controls in
    // it are skipped without counting.
    int iButton = 0;
    // The end test comes after the step, since the first control has WS_GROUP itself and would end
    // a loop that tested first.
    do
    {
        if (::SendMessage(hWndCtrl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
        {
            if (pDX->m_bSaveAndValidate)
            {
                // If several buttons are checked, the first one decides.
                if (::SendMessage(hWndCtrl, BM_GETCHECK, 0, 0) != BST_UNCHECKED && value == -1)
                    value = iButton;
            }
            else
                ::SendMessage(hWndCtrl, BM_SETCHECK, iButton == value ? BST_CHECKED : BST_UNCHECKED, 0);
            ++iButton;
        }
        // Siblings are walked in window order, which is also the dialog's tab order, so moving a
        // button in the template changes its index.
        hWndCtrl = ::GetWindow(hWndCtrl, GW_HWNDNEXT);
    } while (hWndCtrl != NULL && !(::GetWindowLongPtr(hWndCtrl, GWL_STYLE) & WS_GROUP));
}

// ---------------------------------------------------------------------------------------------------------------
// Combo and list boxes

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    // -1 means no selection in both directions: CB_GETCURSEL answers CB_ERR, which is -1, and
    // CB_SETCURSEL with -1 clears the selection.
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessage(hWndCtrl, CB_GETCURSEL, 0, 0);
    else
        ::SendMessage(hWndCtrl, CB_SETCURSEL, (WPARAM)index, 0);
}

namespace
{
// The combo kinds are values in the two low style bits (simple 1, drop-down 2, drop-down list 3),
// not separate flags, so both bits must be compared. Testing with & alone would match the other
// kinds as well.
BOOL IsDropList(HWND hWndCombo)
{
    return (::GetWindowLongPtr(hWndCombo, GWL_STYLE) & 0x3) == CBS_DROPDOWNLIST;
}

// A drop-down list gives the text of its selected item, or an empty string without a selection.
// Other combos give what stands in their edit part, whether or not it is in the list.
void ComboGetString(HWND hWndCtrl, CString& value)
{
    if (IsDropList(hWndCtrl))
    {
        value.Empty();
        int nSel = (int)::SendMessage(hWndCtrl, CB_GETCURSEL, 0, 0);
        if (nSel == CB_ERR)
            return;
        // The length leaves out the terminator, for which GetBufferSetLength keeps room.
        int nLen = (int)::SendMessage(hWndCtrl, CB_GETLBTEXTLEN, nSel, 0);
        if (nLen > 0)
        {
            ::SendMessage(hWndCtrl, CB_GETLBTEXT, nSel, (LPARAM)value.GetBufferSetLength(nLen));
            value.ReleaseBuffer();
        }
    }
    else
        value = GetText(hWndCtrl);
}

// No match: an editable combo shows the text, a drop-down list shows nothing selected.
void ComboSetUnmatched(HWND hWndCtrl, const CString& value)
{
    ::SendMessage(hWndCtrl, CB_SETCURSEL, (WPARAM)-1, 0);
    // Set after the selection is cleared, because clearing it also empties the edit part.
    if (!IsDropList(hWndCtrl))
        AfxSetWindowText(hWndCtrl, value);
}
} // namespace

// CB_SELECTSTRING matches the start of an item without regard to case, so "Re" selects "Red" and a
// later save returns "Red". Empty text is not searched for. DDX_CBStringExact is the one to use
// where items share beginnings.
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    // A combo with an edit part counts as an edit, so that a following DDV_MaxChars limits its
    // text; in a drop-down list nothing can be typed.
    if (!IsDropList(hWndCtrl))
        pDX->m_bEditLastControl = TRUE;
    if (pDX->m_bSaveAndValidate)
        ComboGetString(hWndCtrl, value);
    else if (value.IsEmpty() ||
             ::SendMessage(hWndCtrl, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value) == CB_ERR)
        ComboSetUnmatched(hWndCtrl, value);
}

// Selects only an item equal to the whole text, still ignoring case: "red" finds "Red", "Re" does
// not.
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (!IsDropList(hWndCtrl))
        pDX->m_bEditLastControl = TRUE;
    if (pDX->m_bSaveAndValidate)
        ComboGetString(hWndCtrl, value);
    else
    {
        // A start index of -1 searches the list from its top.
        int i = value.IsEmpty() ? CB_ERR
                                : (int)::SendMessage(hWndCtrl, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
        if (i == CB_ERR)
            ComboSetUnmatched(hWndCtrl, value);
        else
            ::SendMessage(hWndCtrl, CB_SETCURSEL, i, 0);
    }
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessage(hWndCtrl, LB_GETCURSEL, 0, 0);
    else
        ::SendMessage(hWndCtrl, LB_SETCURSEL, (WPARAM)index, 0);
}

namespace
{
// Leaves value empty when nothing is selected, so old text does not survive a save.
void ListGetString(HWND hWndCtrl, CString& value)
{
    value.Empty();
    int nSel = (int)::SendMessage(hWndCtrl, LB_GETCURSEL, 0, 0);
    if (nSel == LB_ERR)
        return;
    int nLen = (int)::SendMessage(hWndCtrl, LB_GETTEXTLEN, nSel, 0);
    if (nLen > 0)
    {
        ::SendMessage(hWndCtrl, LB_GETTEXT, nSel, (LPARAM)value.GetBufferSetLength(nLen));
        value.ReleaseBuffer();
    }
}
} // namespace

// Selects by the beginning of the item, ignoring case, as DDX_CBString does. A list box has no
// edit part, so an unmatched text just clears the selection.
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        ListGetString(hWndCtrl, value);
    else if (value.IsEmpty() ||
             ::SendMessage(hWndCtrl, LB_SELECTSTRING, (WPARAM)-1, (LPARAM)(LPCTSTR)value) == LB_ERR)
        ::SendMessage(hWndCtrl, LB_SETCURSEL, (WPARAM)-1, 0);
}

void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        ListGetString(hWndCtrl, value);
    else
    {
        // LB_ERR is -1, which LB_SETCURSEL takes as "no selection", so the failed search needs no
        // branch of its own.
        int i = value.IsEmpty() ? LB_ERR
                                : (int)::SendMessage(hWndCtrl, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCTSTR)value);
        ::SendMessage(hWndCtrl, LB_SETCURSEL, (WPARAM)i, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Scroll bars, sliders, date and time

void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value)
{
    // The control keeps the position within its range, so the range must be set before the value
    // is put in.
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = ::GetScrollPos(hWndCtrl, SB_CTL);
    else
        ::SetScrollPos(hWndCtrl, SB_CTL, value, TRUE);
}

// As with DDX_Scroll, the slider's range has to be set first, or the position is held to the old
// range.
void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessage(hWndCtrl, TBM_GETPOS, 0, 0);
    else
        ::SendMessage(hWndCtrl, TBM_SETPOS, TRUE, value);
}

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        SYSTEMTIME st = {};
        // GDT_NONE is the answer of a picker whose "no date" box is unchecked; it becomes a null
        // date, while a failed call becomes an invalid one.
        LRESULT r = ::SendMessage(hWndCtrl, DTM_GETSYSTEMTIME, 0, (LPARAM)&st);
        if (r == GDT_VALID)
            value = COleDateTime(st);
        else if (r == GDT_NONE)
            value.SetStatus(COleDateTime::null);
        else
            value.SetStatus(COleDateTime::invalid);
    }
    else
    {
        SYSTEMTIME st = {};
        // Only a valid date or a null one changes the picker; with any other status it keeps what
        // it shows.
        if (value.GetStatus() == COleDateTime::valid && value.GetAsSystemTime(st))
            ::SendMessage(hWndCtrl, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
        else if (value.GetStatus() == COleDateTime::null)
        {
            // Some pickers want a SYSTEMTIME even with "no date".
            ::GetLocalTime(&st);
            ::SendMessage(hWndCtrl, DTM_SETSYSTEMTIME, GDT_NONE, (LPARAM)&st);
        }
        else
            TRACE(_T("DDX_DateTimeCtrl: an invalid date is not shown.\n"));
    }
}

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        SYSTEMTIME st = {};
        // This overload has no way to record "no date": value then keeps its earlier time.
        if (::SendMessage(hWndCtrl, DTM_GETSYSTEMTIME, 0, (LPARAM)&st) == GDT_VALID)
            value = CTime(st);
    }
    else
    {
        SYSTEMTIME st = {};
        // A time that cannot be converted leaves the picker as it was.
        if (value.GetAsSystemTime(st))
            ::SendMessage(hWndCtrl, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
    }
}

void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    // Saves the text as the picker displays it, so its form follows the picker's format.
    if (pDX->m_bSaveAndValidate)
        value = GetText(hWndCtrl);
    else
    {
        // The picker shows values, not texts: a text that reads as a date sets that date.
        COleDateTime dt;
        SYSTEMTIME st = {};
        if (!value.IsEmpty() && dt.ParseDateTime(value) && dt.GetAsSystemTime(st))
            ::SendMessage(hWndCtrl, DTM_SETSYSTEMTIME, GDT_VALID, (LPARAM)&st);
        else
            AfxSetWindowText(hWndCtrl, value);
    }
}

void AFXAPI DDX_MonthCalCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        SYSTEMTIME st = {};
        // The call fails for a calendar that allows several days to be selected; value is then
        // marked invalid.
        if (::SendMessage(hWndCtrl, MCM_GETCURSEL, 0, (LPARAM)&st))
        {
            // Only the day counts, so the time is set to midnight and two reads of the same day
            // compare equal.
            st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
            value = COleDateTime(st);
        }
        else
            value.SetStatus(COleDateTime::invalid);
    }
    else
    {
        SYSTEMTIME st = {};
        if (value.GetStatus() == COleDateTime::valid && value.GetAsSystemTime(st))
            ::SendMessage(hWndCtrl, MCM_SETCURSEL, 0, (LPARAM)&st);
    }
}

void AFXAPI DDX_MonthCalCtrl(CDataExchange* pDX, int nIDC, CTime& value)
{
    HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        SYSTEMTIME st = {};
        // On failure value keeps its earlier time, where the COleDateTime overload marks it
        // invalid.
        if (::SendMessage(hWndCtrl, MCM_GETCURSEL, 0, (LPARAM)&st))
        {
            st.wHour = st.wMinute = st.wSecond = st.wMilliseconds = 0;
            value = CTime(st);
        }
    }
    else
    {
        SYSTEMTIME st = {};
        if (value.GetAsSystemTime(st))
            ::SendMessage(hWndCtrl, MCM_SETCURSEL, 0, (LPARAM)&st);
    }
}

// Attaches rControl to the dialog's control in either direction of the exchange. It does not go
// through PrepareCtrl, so the control remembered for Fail stays the one before it.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // The exchange runs again with each UpdateData, but the control may be subclassed only once.
    if (rControl.m_hWnd != NULL)
        return;
    HWND hWndCtrl = ::GetDlgItem(pDX->m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (hWndCtrl == NULL || !rControl.SubclassWindow(hWndCtrl))
    {
        TRACE(_T("DDX_Control: control %d cannot be attached.\n"), nIDC);
        AfxThrowNotSupportedException();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Validation

namespace
{
// When filling the controls a bad value is only traced and still shown, so the dialog can open and
// the user can correct it. When saving this does not return.
void FailMinMax(CDataExchange* pDX, UINT nIDPrompt, const CString& strMin, const CString& strMax)
{
    if (!pDX->m_bSaveAndValidate)
    {
        TRACE(_T("Data exchange: the initial value lies outside its range.\n"));
        return;
    }
    ReportAndFail(pDX, nIDPrompt, strMin, strMax);
}

// Must run right after the DDX_ call for the same field, as Fail goes to the control prepared
// last. By then the new value is already in the caller's variable, and a refusal does not undo
// that.
void MinMaxSigned(CDataExchange* pDX, LONGLONG value, LONGLONG minVal, LONGLONG maxVal)
{
    ASSERT(minVal <= maxVal);
    if (value < minVal || value > maxVal)
        FailMinMax(pDX, AFX_IDP_PARSE_INT_RANGE, FormatSigned(minVal), FormatSigned(maxVal));
}

// Compares as unsigned so that limits above LLONG_MAX work; the prompt is the same as for signed
// values.
void MinMaxUnsigned(CDataExchange* pDX, ULONGLONG value, ULONGLONG minVal, ULONGLONG maxVal)
{
    ASSERT(minVal <= maxVal);
    if (value < minVal || value > maxVal)
        FailMinMax(pDX, AFX_IDP_PARSE_INT_RANGE, FormatUnsigned(minVal), FormatUnsigned(maxVal));
}

// nDigits matches the precision of the field's type, so the limits read in the message the way
// DDX_Text shows such values.
void MinMaxReal(CDataExchange* pDX, double value, double minVal, double maxVal, int nDigits)
{
    ASSERT(minVal <= maxVal);
    if (value < minVal || value > maxVal)
        FailMinMax(pDX, AFX_IDP_PARSE_REAL_RANGE, FormatReal(minVal, nDigits), FormatReal(maxVal, nDigits));
}
} // namespace

// Like the other DDV_MinMax functions it only widens its arguments, which loses nothing, and picks
// the signed, unsigned or real check.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    MinMaxSigned(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal)
{
    MinMaxSigned(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal)
{
    MinMaxSigned(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxLongLong(CDataExchange* pDX, LONGLONG value, LONGLONG minVal, LONGLONG maxVal)
{
    MinMaxSigned(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    MinMaxUnsigned(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal)
{
    MinMaxUnsigned(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal)
{
    MinMaxUnsigned(pDX, value, minVal, maxVal);
}

void AFXAPI DDV_MinMaxULongLong(CDataExchange* pDX, ULONGLONG value, ULONGLONG minVal, ULONGLONG maxVal)
{
    MinMaxUnsigned(pDX, value, minVal, maxVal);
}

// FLT_DIG rounds only the limits in the message; the comparison uses the full values.
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal)
{
    MinMaxReal(pDX, value, minVal, maxVal, FLT_DIG);
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal)
{
    MinMaxReal(pDX, value, minVal, maxVal, DBL_DIG);
}

// Works in both directions: filling the control limits what can be typed, and saving checks the
// length again, since a limit does not shorten text that the program sets itself. Like the range
// checks it belongs right after the field's DDX_ call.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars)
{
    ASSERT(nChars >= 1);
    if (pDX->m_bSaveAndValidate)
    {
        // A text of exactly nChars characters passes.
        if (value.GetLength() > nChars)
            ReportAndFail(pDX, AFX_IDP_PARSE_STRING_SIZE, FormatSigned(nChars));
    }
    else if (pDX->m_idLastControl != 0 && pDX->m_bEditLastControl)
    {
        // One of the two is understood: edits take EM_LIMITTEXT, combo boxes CB_LIMITTEXT.
        HWND hWndCtrl = ::GetDlgItem(pDX->m_pDlgWnd->GetSafeHwnd(), pDX->m_idLastControl);
        // Starts out empty, so that a failed GetClassName counts as "not a combo box" and the edit
        // message is sent.
        TCHAR szClass[16] = {};
        ::GetClassName(hWndCtrl, szClass, _countof(szClass));
        if (lstrcmpi(szClass, WC_COMBOBOX) == 0)
            ::SendMessage(hWndCtrl, CB_LIMITTEXT, nChars, 0);
        else
            ::SendMessage(hWndCtrl, EM_LIMITTEXT, nChars, 0);
    }
}
