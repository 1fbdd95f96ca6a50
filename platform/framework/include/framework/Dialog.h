// Dialog.h: CDialog (modal and modeless dialog boxes from a template resource or a template in
// memory, with every message, WM_INITDIALOG included, running through the object's message map) and
// dialog data exchange: CDataExchange with the DDX_ functions that move values between members and
// controls and the DDV_ functions that validate them. A failed conversion or validation shows the
// framework's message (through the replaceable reporter below), puts the focus on the control and
// makes UpdateData answer FALSE.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>
#include <framework/Geometry.h>
#include <framework/Wnd.h>
#include <framework/OleDateTime.h>
#include <framework/Time.h>

// Command and string ids of the framework.
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

// Resource ids of the data-exchange messages. An application may put its own translation of each
// text into its string table under these ids; the English texts are used otherwise.
#define AFX_IDP_PARSE_INT          0xF110   // "Please enter an integer."
#define AFX_IDP_PARSE_REAL         0xF111   // "Please enter a number."
#define AFX_IDP_PARSE_INT_RANGE    0xF112   // "Please enter an integer between %1 and %2."
#define AFX_IDP_PARSE_REAL_RANGE   0xF113   // "Please enter a number between %1 and %2."
#define AFX_IDP_PARSE_STRING_SIZE  0xF114   // "Please enter no more than %1 characters."
#define AFX_IDP_PARSE_RADIO_BUTTON 0xF115   // "Please select a button."
#define AFX_IDP_PARSE_BYTE         0xF116   // "Please enter an integer between 0 and 255."
#define AFX_IDP_PARSE_UINT         0xF117   // "Please enter a positive integer."
#define AFX_IDP_PARSE_DATETIME     0xF118   // "Please enter a date and/or time."

// How data exchange shows its failure messages. The default is AfxMessageBox (and so the
// application's DoMessageBox); tests install a routine that records the text instead of blocking.
// Answers the previous routine; NULL restores the default.
typedef int(AFXAPI* AFX_DDX_MESSAGE_REPORTER)(LPCTSTR lpszText, UINT nType, UINT nIDHelp);
AFX_DDX_MESSAGE_REPORTER AFXAPI AfxSetDataExchangeReporter(AFX_DDX_MESSAGE_REPORTER pfn);
// Shows a data-exchange message through the current reporter.
int AFXAPI AfxDataExchangeMessage(LPCTSTR lpszText, UINT nIDHelp);
// The text of a data-exchange message id (the application's string when it has one), with %1 and
// %2 replaced by the given arguments.
CString AFXAPI AfxGetDataExchangeText(UINT nIDPrompt, LPCTSTR lpsz1 = NULL, LPCTSTR lpsz2 = NULL);

// The locked dialog template lpszTemplateName, from the resource module that holds it (AfxFindResourceHandle),
// which goes to *phInst; NULL when no module has it.
LPCDLGTEMPLATE AFXAPI AfxLoadDialogTemplate(LPCTSTR lpszTemplateName, HINSTANCE* phInst);

// ---------------------------------------------------------------------------------------------------------------
class CDataExchange
{
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;   // TRUE: controls -> members (and validate); FALSE: members -> controls
    CWnd* m_pDlgWnd;           // the window holding the controls
    UINT m_idLastControl;      // the control the last DDX call worked on (0 before the first)
    BOOL m_bEditLastControl;   // that control takes text (the failure selects it)

    // The control nIDC (remembered as the last one). Throws CNotSupportedException when the window
    // has no such control.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Focuses the last control (selecting an edit's text) and throws CUserException.
    void Fail();
};

// ---------------------------------------------------------------------------------------------------------------
class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    // Modeless dialogs: construct with the default constructor, then Create/CreateIndirect.
    CDialog();
    // Modal dialogs: the template and the parent (NULL: the application's main window).
    explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    virtual ~CDialog();

    // Modal dialog from an in-memory template (the caller keeps it alive until DoModal returns).
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = NULL, void* lpDialogInit = NULL);
    BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = NULL);

    // Modeless creation. FALSE when the template is missing, creation fails or EndDialog was called
    // while the dialog initialised.
    virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = NULL);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = NULL);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = NULL, void* lpDialogInit = NULL,
                                HINSTANCE hInst = NULL);
    virtual BOOL CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd = NULL, HINSTANCE hInst = NULL);

    // Runs the dialog modally: the owner is disabled, the dialog created (hidden until the first
    // idle moment), the framework's modal loop runs until EndDialog, then the owner is enabled
    // again and the window destroyed. Answers EndDialog's code, or -1 when the dialog could not be
    // created (missing template, OnCreate or OnInitDialog refusing).
    virtual INT_PTR DoModal();

    // Ends a modal or modeless dialog with any code (the window is hidden; a modal loop ends).
    void EndDialog(int nResult);

    // Focus movement between the controls, the way the Tab key and the dialog manager do it.
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;   // MAKELONG(id, DC_HASDEFID), 0 when there is no default button
    void MapDialogRect(LPRECT lpRect) const;
    void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }

    // Data exchange: creates a CDataExchange and calls DoDataExchange. A failed conversion or
    // validation (already reported to the user) answers FALSE; control notifications to this
    // dialog are held back meanwhile.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);

    // Overridables
    virtual BOOL OnInitDialog();     // runs the DLGINIT data and UpdateData(FALSE); TRUE: default focus
    virtual void OnSetFont(CFont* pFont);
    virtual void OnOK();             // UpdateData(TRUE), then EndDialog(IDOK) when it succeeded
    virtual void OnCancel();         // EndDialog(IDCANCEL)
    virtual void PreInitDialog();

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp;
    LPCTSTR m_lpszTemplateName;   // a name or MAKEINTRESOURCE id; NULL for in-memory templates
    HGLOBAL m_hDialogTemplate;
    LPCDLGTEMPLATE m_lpDialogTemplate;
    void* m_lpDialogInit;         // DLGINIT data for in-memory templates
    CWnd* m_pParentWnd;
    HWND m_hWndTop;               // the top-level window a modal dialog disabled

protected:
    // Finds the owner for a modal dialog and disables the top-level window above it.
    HWND PreModal();
    void PostModal();
    // Creates the window from the template, attaching it to this object from its first message.
    BOOL CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);
    LPCDLGTEMPLATE LockTemplate(HINSTANCE* phInst, HGLOBAL* phResource);

    BOOL m_bLockNotify;           // inside UpdateData: control notifications are ignored

    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    friend INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
};

// The dialog procedure every framework dialog runs under (messages already went through the map).
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------------------------
// Data exchange. On the way out (m_bSaveAndValidate FALSE) each writes the member into the control;
// on the way in it reads the control, and a text that does not convert shows the type's message
// and fails.

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LONGLONG& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, ULONGLONG& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, COleDateTime& value);

// Check box state 0, 1 or 2.
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Index of the checked button in the group of radio buttons that starts at nIDC (WS_GROUP) and
// runs to the next WS_GROUP control; -1 when none is checked.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Combo boxes: the selected index; the text (prefix match when set, the edit text otherwise); the
// text with an exact match when set.
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
// List boxes: the selected index; the selected item's text (prefix / exact match when set).
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
// Scroll bar control and slider positions.
void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// Date-time pickers: the value (a null COleDateTime is "no date" with DTS_SHOWNONE) or its text.
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value);
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CTime& value);
void AFXAPI DDX_DateTimeCtrl(CDataExchange* pDX, int nIDC, CString& value);
// Month calendars: the selected day.
void AFXAPI DDX_MonthCalCtrl(CDataExchange* pDX, int nIDC, COleDateTime& value);
void AFXAPI DDX_MonthCalCtrl(CDataExchange* pDX, int nIDC, CTime& value);
// Attaches the control nIDC to rControl (subclassing it) the first time; later calls do nothing.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Validation, only on the way in: a value outside [minVal, maxVal] (or a text longer than nChars)
// shows the range message and fails. On the way out DDV_MaxChars limits the control's text.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void AFXAPI DDV_MinMaxLongLong(CDataExchange* pDX, LONGLONG value, LONGLONG minVal, LONGLONG maxVal);
void AFXAPI DDV_MinMaxULongLong(CDataExchange* pDX, ULONGLONG value, ULONGLONG minVal, ULONGLONG maxVal);
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
