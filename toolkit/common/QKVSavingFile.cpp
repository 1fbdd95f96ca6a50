#include "common/QKVSavingFile.h"

namespace
{
QKV_SAVING_FILE_HOOK s_pfnSavingFileHook = NULL;
} // namespace

CString AFXAPI QKVGetSavingFileName(LPCTSTR pszFile)
{
    return CString(pszFile) + _T(".saving");
}

BOOL AFXAPI QKVPutSavingFileInPlace(LPCTSTR pszSaving, LPCTSTR pszFile, LPCTSTR pszBackup)
{
    if (s_pfnSavingFileHook)
        s_pfnSavingFileHook(pszSaving);
    // A copy, not a move: the file itself stays in place until the new one replaces it.
    if (pszBackup && GetFileAttributes(pszFile) != INVALID_FILE_ATTRIBUTES)
    {
        // The copy takes the file's attributes: a backup of a read-only file would stop every later one.
        SetFileAttributes(pszBackup, FILE_ATTRIBUTE_NORMAL);
        if (!CopyFile(pszFile, pszBackup, FALSE))
            return FALSE;
    }
    return MoveFileEx(pszSaving, pszFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void AFXAPI QKVSetSavingFileHook(QKV_SAVING_FILE_HOOK pfnHook)
{
    s_pfnSavingFileHook = pfnHook;
}
