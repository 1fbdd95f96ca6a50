// Saving a file whole without ever leaving it half written: the new contents go to a file beside it,
// named after it ("<name>.saving"), which takes its place only once complete. A save that is cut short
// (the process killed, the power gone) leaves at most that one file, recognisable by its name; the
// next save of the same file writes over it.
#pragma once

#include <framework/String.h>

// The name of the file that saving pszFile writes first.
CString AFXAPI QKVGetSavingFileName(LPCTSTR pszFile);

// Puts the complete saving file in place of pszFile. With a backup name, an existing pszFile is first
// copied there (replacing an earlier backup). FALSE, with the last error set, when either step fails;
// the saving file is then left for the caller to delete.
BOOL AFXAPI QKVPutSavingFileInPlace(LPCTSTR pszSaving, LPCTSTR pszFile, LPCTSTR pszBackup = NULL);

// For tests: called with the saving file's name once it is complete, right before it is put in place.
typedef void(AFXAPI* QKV_SAVING_FILE_HOOK)(LPCTSTR pszSaving);
void AFXAPI QKVSetSavingFileHook(QKV_SAVING_FILE_HOOK pfnHook);
