// Saving a file whole without ever leaving it half written: the new contents go to a file beside it,
// named after it ("<name>.saving"), which takes its place only once complete and on the disk. A save
// that is cut short (the process killed, the power gone) leaves at most that file and the copy meant
// for the backup ("<backup>.saving"), recognisable by their names; the next save writes over them.
#pragma once

#include <framework/String.h>

// The name of the file that saving pszFile writes first.
CString AFXAPI QKVGetSavingFileName(LPCTSTR pszFile);

// Puts the complete saving file in place of pszFile, once its contents are flushed to the disk. With a
// backup name, an existing pszFile is first copied beside the backup (its saving file) and flushed; that
// copy replaces the earlier backup only once the new file is in place, so a save that fails leaves the
// file and its backup as they were. A file that another program holds open is waited for, about a second.
// FALSE, with the last error set, when the new file is not in place; the saving file is then left for the
// caller to delete.
BOOL AFXAPI QKVPutSavingFileInPlace(LPCTSTR pszSaving, LPCTSTR pszFile, LPCTSTR pszBackup = NULL);

// For tests: called with the saving file's name once it is complete, right before it is put in place.
typedef void(AFXAPI* QKV_SAVING_FILE_HOOK)(LPCTSTR pszSaving);
void AFXAPI QKVSetSavingFileHook(QKV_SAVING_FILE_HOOK pfnHook);

// Writes a file's contents through to the disk; FALSE, with the last error set, when it cannot.
BOOL AFXAPI QKVFlushSavedFile(LPCTSTR pszFile);
// For tests: what putting a file in place calls to flush each file (NULL: QKVFlushSavedFile), so that a
// test can see what is flushed and what the files hold at that moment.
typedef BOOL(AFXAPI* QKV_SAVING_FILE_FLUSH)(LPCTSTR pszFile);
void AFXAPI QKVSetSavingFileFlush(QKV_SAVING_FILE_FLUSH pfnFlush);
