// LocalStore.h: what programs and tests need to know of our mapi32.dll beyond the MAPI interfaces.
//
// The library is a local message store with the Extended MAPI calls and interfaces that the calendar
// uses (mingw-w64's mapix.h and mapiutil.h describe them). It knows one profile, made on first use:
// a logon without a profile name (or with this name) opens it, any other name fails, and no dialog is
// ever shown. The profile has one default store whose Inbox names its Calendar folder in
// PR_IPM_APPOINTMENT_ENTRYID; each store is one SQLite file. Changes made by any process reach the
// Advise registrations of every process through a change log in the file.
#pragma once

// The folder of the profile list and the store files: this environment variable when it is set, else
// "Dunmarrow\MAPI" in the user's local application-data folder.
#define DUNMARROW_MAPI_DIR_VARIABLE L"DUNMARROW_MAPI_DIR"

#define DUNMARROW_MAPI_PROFILE_NAME "Dunmarrow"
#define DUNMARROW_MAPI_STORE_NAME L"Dunmarrow Personal Folders"

// Folder names of a new store.
#define DUNMARROW_MAPI_INBOX_NAME L"Inbox"
#define DUNMARROW_MAPI_CALENDAR_NAME L"Calendar"
#define DUNMARROW_MAPI_DELETED_NAME L"Deleted Items"

// A property value larger than this many bytes is not handed out by GetProps (the value there is
// PT_ERROR with MAPI_E_NOT_ENOUGH_MEMORY); OpenProperty gives it as a stream.
#define DUNMARROW_MAPI_LARGE_VALUE 32768
