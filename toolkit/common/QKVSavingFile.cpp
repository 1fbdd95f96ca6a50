#include "common/QKVSavingFile.h"

namespace
{
QKV_SAVING_FILE_HOOK s_pfnSavingFileHook = NULL;
QKV_SAVING_FILE_FLUSH s_pfnFlush = NULL;

BOOL Flush(LPCTSTR pszFile)
{
    return s_pfnFlush ? s_pfnFlush(pszFile) : QKVFlushSavedFile(pszFile);
}

// Moves pszFrom over pszTo. A reader that holds the file for a moment (a virus scanner, an indexer, a backup,
// another program reading it) makes the replace fail with a sharing error until it lets go: the move is tried
// again for about a second before the save gives up.
BOOL ReplaceWaitingForReaders(LPCTSTR pszFrom, LPCTSTR pszTo)
{
    for (int nTry = 0;; nTry++)
    {
        if (MoveFileEx(pszFrom, pszTo, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return TRUE;
        const DWORD dwError = GetLastError();
        const BOOL bHeld =
            dwError == ERROR_ACCESS_DENIED || dwError == ERROR_SHARING_VIOLATION || dwError == ERROR_LOCK_VIOLATION;
        if (!bHeld || nTry >= 20)
            return FALSE;
        Sleep(50);
        SetLastError(dwError);
    }
}

// Deletes a file that a failed step leaves, keeping that step's error for the caller.
void DeleteKeepingError(LPCTSTR pszFile)
{
    const DWORD dwError = GetLastError();
    DeleteFile(pszFile);
    SetLastError(dwError);
}
} // namespace

CString AFXAPI QKVGetSavingFileName(LPCTSTR pszFile)
{
    return CString(pszFile) + _T(".saving");
}

BOOL AFXAPI QKVFlushSavedFile(LPCTSTR pszFile)
{
    // The data of a file is flushed whichever handle wrote it: the writer's handle is already closed.
    HANDLE hFile = CreateFile(pszFile, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    const BOOL bFlushed = FlushFileBuffers(hFile);
    const DWORD dwError = GetLastError();
    CloseHandle(hFile);
    if (!bFlushed)
        SetLastError(dwError);
    return bFlushed;
}

BOOL AFXAPI QKVPutSavingFileInPlace(LPCTSTR pszSaving, LPCTSTR pszFile, LPCTSTR pszBackup)
{
    if (s_pfnSavingFileHook)
        s_pfnSavingFileHook(pszSaving);
    // After a power cut the file must be the old one or the whole new one, never a name for data
    // that never reached the disk.
    if (!Flush(pszSaving))
        return FALSE;

    // A copy, not a move: the file itself stays in place until the new one replaces it. The copy waits
    // beside the backup, which it replaces only once the new file is in place.
    CString strBackupSaving;
    if (pszBackup && *pszBackup && GetFileAttributes(pszFile) != INVALID_FILE_ATTRIBUTES)
    {
        strBackupSaving = QKVGetSavingFileName(pszBackup);
        SetFileAttributes(strBackupSaving, FILE_ATTRIBUTE_NORMAL);
        // The copy takes the file's attributes: a read-only backup would stop every later one.
        if (!CopyFile(pszFile, strBackupSaving, FALSE) || !SetFileAttributes(strBackupSaving, FILE_ATTRIBUTE_NORMAL) ||
            !Flush(strBackupSaving))
        {
            DeleteKeepingError(strBackupSaving);
            return FALSE;
        }
    }

    if (!ReplaceWaitingForReaders(pszSaving, pszFile))
    {
        if (!strBackupSaving.IsEmpty())
            DeleteKeepingError(strBackupSaving);
        return FALSE;
    }
    if (!strBackupSaving.IsEmpty())
    {
        SetFileAttributes(pszBackup, FILE_ATTRIBUTE_NORMAL);
        // The new file is in place: a backup that cannot be replaced keeps the earlier copy, and the save
        // still succeeded.
        if (!MoveFileEx(strBackupSaving, pszBackup, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            DeleteFile(strBackupSaving);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

void AFXAPI QKVSetSavingFileHook(QKV_SAVING_FILE_HOOK pfnHook)
{
    s_pfnSavingFileHook = pfnHook;
}

void AFXAPI QKVSetSavingFileFlush(QKV_SAVING_FILE_FLUSH pfnFlush)
{
    s_pfnFlush = pfnFlush;
}
