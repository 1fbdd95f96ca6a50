// Resource ids of the framework tests' own resource script.
#pragma once

#define IDR_TEST_DOC          130   // template string, menu, accelerators of the test documents
#define IDR_TEST_MDIDOC       131
#define IDD_TEST_LEFTBAR      140   // a dialog bar along the left side
#define IDD_TEST_TOPBAR       141   // a dialog bar along the top
#define IDD_TEST_PAGESETUP    142   // a page setup template with a control of its own

#define IDC_BAR_COMMAND       1001  // a push button whose command the view handles
#define IDC_BAR_ORPHAN        1002  // a push button nobody handles
#define IDC_BAR_CHECK         1003  // a check box nobody handles
#define IDC_BAR_RADIO         1004  // a radio button nobody handles
#define IDC_PAGESETUP_EXTRA   1115  // the page setup template's own check box

#define ID_TEST_VIEWCMD       32801 // handled by the test view; "Do it in the view\nView command"
#define ID_TEST_APPCMD        32802 // handled by the application
#define ID_VIEW_LEFTBAR       0xE830 // the left bar's id: the command that shows and hides it
#define ID_VIEW_TOPBAR        0xE831
