// The file access of the layer's connections: SQLite's own Windows one ("win32"), but for the reads and
// writes of the files' pages. Those it does with an OVERLAPPED structure to give the offset, and under
// Wine each such call on a file not opened for overlapped use also reports a completion to the Wine
// server: a round trip to another process for every page, which a commit of a large transaction makes
// thousands of times, and which waits for that process to be scheduled on a busy machine. Here the offset
// is set on the file first and the call made without the structure (what SQLite itself does where
// SQLITE_WIN32_NO_OVERLAPPED is defined); the bytes on the disk and every sync are the same. A read or
// write that fails or comes short goes to SQLite's own method, which does it again with its retries, its
// zero-filling of a short read and its error codes.
#include "FileAccess.h"

#include <windows.h>

#include <sqlite3.h>

#include <cstring>

namespace ADODB
{
namespace
{
// A file of ours: the methods below, the handle of the file SQLite opened, then that file itself.
struct CFile
{
    sqlite3_file base;
    HANDLE hFile;   // INVALID_HANDLE_VALUE when SQLite's file did not tell it
};

sqlite3_vfs* g_pRoot = NULL;

sqlite3_file* Real(sqlite3_file* pFile)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<CFile*>(pFile) + 1);
}

// Places the file's pointer at the offset; FALSE when it could not.
bool Seek(HANDLE hFile, sqlite3_int64 nOffset)
{
    LARGE_INTEGER li;
    li.QuadPart = nOffset;
    return SetFilePointerEx(hFile, li, NULL, FILE_BEGIN) != FALSE;
}

int FileClose(sqlite3_file* pFile)
{
    sqlite3_file* pReal = Real(pFile);
    int nResult = pReal->pMethods ? pReal->pMethods->xClose(pReal) : SQLITE_OK;
    pFile->pMethods = NULL;
    return nResult;
}

int FileRead(sqlite3_file* pFile, void* pBuffer, int nAmount, sqlite3_int64 nOffset)
{
    CFile* p = reinterpret_cast<CFile*>(pFile);
    DWORD dwRead = 0;
    if (p->hFile != INVALID_HANDLE_VALUE && nAmount > 0 && Seek(p->hFile, nOffset) &&
        ReadFile(p->hFile, pBuffer, (DWORD)nAmount, &dwRead, NULL) && dwRead == (DWORD)nAmount)
        return SQLITE_OK;
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xRead(pReal, pBuffer, nAmount, nOffset);
}

int FileWrite(sqlite3_file* pFile, const void* pBuffer, int nAmount, sqlite3_int64 nOffset)
{
    CFile* p = reinterpret_cast<CFile*>(pFile);
    DWORD dwWritten = 0;
    if (p->hFile != INVALID_HANDLE_VALUE && nAmount > 0 && Seek(p->hFile, nOffset) &&
        WriteFile(p->hFile, pBuffer, (DWORD)nAmount, &dwWritten, NULL) && dwWritten == (DWORD)nAmount)
        return SQLITE_OK;
    // Written again whole from the start: the same bytes at the same place.
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xWrite(pReal, pBuffer, nAmount, nOffset);
}

// The rest is SQLite's own.
int FileTruncate(sqlite3_file* pFile, sqlite3_int64 nSize)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xTruncate(pReal, nSize);
}

int FileSync(sqlite3_file* pFile, int nFlags)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xSync(pReal, nFlags);
}

int FileSize(sqlite3_file* pFile, sqlite3_int64* pnSize)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xFileSize(pReal, pnSize);
}

int FileLock(sqlite3_file* pFile, int nLock)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xLock(pReal, nLock);
}

int FileUnlock(sqlite3_file* pFile, int nLock)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xUnlock(pReal, nLock);
}

int FileCheckReservedLock(sqlite3_file* pFile, int* pnResult)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xCheckReservedLock(pReal, pnResult);
}

int FileControl(sqlite3_file* pFile, int nOp, void* pArg)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xFileControl(pReal, nOp, pArg);
}

int FileSectorSize(sqlite3_file* pFile)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xSectorSize(pReal);
}

int FileDeviceCharacteristics(sqlite3_file* pFile)
{
    sqlite3_file* pReal = Real(pFile);
    return pReal->pMethods->xDeviceCharacteristics(pReal);
}

int FileShmMap(sqlite3_file* pFile, int nRegion, int nSize, int bExtend, void volatile** pp)
{
    sqlite3_file* pReal = Real(pFile);
    if (pReal->pMethods->iVersion < 2 || !pReal->pMethods->xShmMap)
        return SQLITE_IOERR_SHMMAP;
    return pReal->pMethods->xShmMap(pReal, nRegion, nSize, bExtend, pp);
}

int FileShmLock(sqlite3_file* pFile, int nOffset, int n, int nFlags)
{
    sqlite3_file* pReal = Real(pFile);
    if (pReal->pMethods->iVersion < 2 || !pReal->pMethods->xShmLock)
        return SQLITE_IOERR_SHMLOCK;
    return pReal->pMethods->xShmLock(pReal, nOffset, n, nFlags);
}

void FileShmBarrier(sqlite3_file* pFile)
{
    sqlite3_file* pReal = Real(pFile);
    if (pReal->pMethods->iVersion >= 2 && pReal->pMethods->xShmBarrier)
        pReal->pMethods->xShmBarrier(pReal);
}

int FileShmUnmap(sqlite3_file* pFile, int bDelete)
{
    sqlite3_file* pReal = Real(pFile);
    if (pReal->pMethods->iVersion < 2 || !pReal->pMethods->xShmUnmap)
        return SQLITE_OK;
    return pReal->pMethods->xShmUnmap(pReal, bDelete);
}

int FileFetch(sqlite3_file* pFile, sqlite3_int64 nOffset, int nAmount, void** pp)
{
    sqlite3_file* pReal = Real(pFile);
    if (pReal->pMethods->iVersion < 3 || !pReal->pMethods->xFetch)
    {
        *pp = NULL;
        return SQLITE_OK;
    }
    return pReal->pMethods->xFetch(pReal, nOffset, nAmount, pp);
}

int FileUnfetch(sqlite3_file* pFile, sqlite3_int64 nOffset, void* p)
{
    sqlite3_file* pReal = Real(pFile);
    if (pReal->pMethods->iVersion < 3 || !pReal->pMethods->xUnfetch)
        return SQLITE_OK;
    return pReal->pMethods->xUnfetch(pReal, nOffset, p);
}

const sqlite3_io_methods kMethods = {
    3,
    FileClose,
    FileRead,
    FileWrite,
    FileTruncate,
    FileSync,
    FileSize,
    FileLock,
    FileUnlock,
    FileCheckReservedLock,
    FileControl,
    FileSectorSize,
    FileDeviceCharacteristics,
    FileShmMap,
    FileShmLock,
    FileShmBarrier,
    FileShmUnmap,
    FileFetch,
    FileUnfetch,
};

int VfsOpen(sqlite3_vfs*, const char* pszName, sqlite3_file* pFile, int nFlags, int* pnOutFlags)
{
    CFile* p = reinterpret_cast<CFile*>(pFile);
    sqlite3_file* pReal = Real(pFile);
    p->base.pMethods = NULL;
    p->hFile = INVALID_HANDLE_VALUE;
    pReal->pMethods = NULL;
    int nResult = g_pRoot->xOpen(g_pRoot, pszName, pReal, nFlags, pnOutFlags);
    // A file SQLite has methods for is closed through them, even when opening it failed.
    if (pReal->pMethods)
    {
        HANDLE hFile = INVALID_HANDLE_VALUE;
        if (nResult == SQLITE_OK &&
            pReal->pMethods->xFileControl(pReal, SQLITE_FCNTL_WIN32_GET_HANDLE, &hFile) == SQLITE_OK && hFile)
            p->hFile = hFile;
        p->base.pMethods = &kMethods;
    }
    return nResult;
}

int VfsDelete(sqlite3_vfs*, const char* pszName, int bSyncDir)
{
    return g_pRoot->xDelete(g_pRoot, pszName, bSyncDir);
}

int VfsAccess(sqlite3_vfs*, const char* pszName, int nFlags, int* pnResult)
{
    return g_pRoot->xAccess(g_pRoot, pszName, nFlags, pnResult);
}

int VfsFullPathname(sqlite3_vfs*, const char* pszName, int nOut, char* pszOut)
{
    return g_pRoot->xFullPathname(g_pRoot, pszName, nOut, pszOut);
}

void* VfsDlOpen(sqlite3_vfs*, const char* pszPath)
{
    return g_pRoot->xDlOpen(g_pRoot, pszPath);
}

void VfsDlError(sqlite3_vfs*, int nBytes, char* pszMessage)
{
    g_pRoot->xDlError(g_pRoot, nBytes, pszMessage);
}

void (*VfsDlSym(sqlite3_vfs*, void* pLibrary, const char* pszSymbol))(void)
{
    return g_pRoot->xDlSym(g_pRoot, pLibrary, pszSymbol);
}

void VfsDlClose(sqlite3_vfs*, void* pLibrary)
{
    g_pRoot->xDlClose(g_pRoot, pLibrary);
}

int VfsRandomness(sqlite3_vfs*, int nBytes, char* pOut)
{
    return g_pRoot->xRandomness(g_pRoot, nBytes, pOut);
}

int VfsSleep(sqlite3_vfs*, int nMicroseconds)
{
    return g_pRoot->xSleep(g_pRoot, nMicroseconds);
}

int VfsCurrentTime(sqlite3_vfs*, double* pdNow)
{
    return g_pRoot->xCurrentTime(g_pRoot, pdNow);
}

int VfsGetLastError(sqlite3_vfs*, int nBytes, char* pszOut)
{
    return g_pRoot->xGetLastError ? g_pRoot->xGetLastError(g_pRoot, nBytes, pszOut) : 0;
}

int VfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* pnNow)
{
    if (g_pRoot->iVersion >= 2 && g_pRoot->xCurrentTimeInt64)
        return g_pRoot->xCurrentTimeInt64(g_pRoot, pnNow);
    double dNow = 0;
    int nResult = g_pRoot->xCurrentTime(g_pRoot, &dNow);
    *pnNow = (sqlite3_int64)(dNow * 86400000.0);
    return nResult;
}

sqlite3_vfs* Register()
{
    sqlite3_initialize();
    g_pRoot = sqlite3_vfs_find(NULL);
    if (!g_pRoot)
        return NULL;
    static sqlite3_vfs vfs;
    memset(&vfs, 0, sizeof(vfs));
    vfs.iVersion = 2;
    vfs.szOsFile = (int)sizeof(CFile) + g_pRoot->szOsFile;
    vfs.mxPathname = g_pRoot->mxPathname;
    vfs.zName = "dm-win32";
    vfs.xOpen = VfsOpen;
    vfs.xDelete = VfsDelete;
    vfs.xAccess = VfsAccess;
    vfs.xFullPathname = VfsFullPathname;
    vfs.xDlOpen = VfsDlOpen;
    vfs.xDlError = VfsDlError;
    vfs.xDlSym = VfsDlSym;
    vfs.xDlClose = VfsDlClose;
    vfs.xRandomness = VfsRandomness;
    vfs.xSleep = VfsSleep;
    vfs.xCurrentTime = VfsCurrentTime;
    vfs.xGetLastError = VfsGetLastError;
    vfs.xCurrentTimeInt64 = VfsCurrentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK)
        return NULL;
    return &vfs;
}
} // namespace

const char* FileAccessName()
{
    // Registered once, on first use (the program's connections are used on one thread; a static's
    // initialisation is safe besides).
    static sqlite3_vfs* s_pVfs = Register();
    return s_pVfs ? s_pVfs->zName : NULL;
}
} // namespace ADODB
