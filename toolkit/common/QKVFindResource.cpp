/*
 * Looks a resource up through the system first and, for string names or types, falls back to
 * walking the three levels of a PE resource directory: type, name, language. One helper locates
 * the directory inside a mapped module, and a bounds-checked reader then follows offsets from
 * level to level. A miss at one level passes through the next as NULL or -1, so the walk ends in
 * NULL. The handle returned points into the module's own memory, so nothing is allocated or freed.
 */
#include "common/QKVFindResource.h"

#include <wchar.h>

namespace
{
// A resource directory; a style library is outside input, so every offset is checked against the
// directory's size.
class CResourceDirectory
{
public:
    // A null root forces the size to 0, so each later bounds check for a structure fails before
    // the pointer is used.
    CResourceDirectory(const BYTE* pRoot, DWORD nSize) : m_pRoot(pRoot), m_nSize(pRoot ? nSize : 0) {}

    // The entry of a directory (at an offset) matching an id or a name, or NULL.
    const IMAGE_RESOURCE_DIRECTORY_ENTRY* Find(DWORD nDirectory, LPCTSTR lpszName) const
    {
        if (!Fits(nDirectory, sizeof(IMAGE_RESOURCE_DIRECTORY)))
            return NULL;
        const IMAGE_RESOURCE_DIRECTORY* pDir = (const IMAGE_RESOURCE_DIRECTORY*)(m_pRoot + nDirectory);
        DWORD nEntries = (DWORD)pDir->NumberOfNamedEntries + pDir->NumberOfIdEntries;
        // The two counts are 16-bit, so the product cannot overflow a DWORD. Checking the whole
        // array here lets the loop step through entries without further checks.
        if (!Fits(nDirectory + sizeof(IMAGE_RESOURCE_DIRECTORY), nEntries * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY)))
            return NULL;
        const IMAGE_RESOURCE_DIRECTORY_ENTRY* pEntry = (const IMAGE_RESOURCE_DIRECTORY_ENTRY*)(pDir + 1);
        size_t nNameLength = IS_INTRESOURCE(lpszName) ? 0 : wcslen(lpszName);
        // A linear scan, so the result does not depend on how the names are sorted.
        for (DWORD i = 0; i < nEntries; ++i, ++pEntry)
        {
            if (IS_INTRESOURCE(lpszName))
            {
                if (!pEntry->NameIsString && pEntry->Id == LOWORD((ULONG_PTR)lpszName))
                    return pEntry;
                continue;
            }
            if (!pEntry->NameIsString || !Fits(pEntry->NameOffset, sizeof(WORD)))
                continue;
            const IMAGE_RESOURCE_DIR_STRING_U* pString =
                (const IMAGE_RESOURCE_DIR_STRING_U*)(m_pRoot + pEntry->NameOffset);
            // Directory strings are counted, not null-terminated, so the lengths must match before
            // the comparison, which ignores case and stops at that length.
            if (pString->Length == nNameLength &&
                Fits(pEntry->NameOffset + sizeof(WORD), pString->Length * sizeof(WCHAR)) &&
                _wcsnicmp(pString->NameString, lpszName, nNameLength) == 0)
                return pEntry;
        }
        return NULL;
    }

    // The directory an entry leads to, as an offset, or -1.
    LONG SubDirectory(const IMAGE_RESOURCE_DIRECTORY_ENTRY* pEntry) const
    {
        // The offset field is 31 bits wide, so a real offset never turns negative and cannot be
        // confused with -1.
        return pEntry && pEntry->DataIsDirectory ? (LONG)pEntry->OffsetToDirectory : -1;
    }

    // The first data entry of the language level, or NULL.
    HRSRC FirstData(LONG nDirectory) const
    {
        if (nDirectory < 0 || !Fits((DWORD)nDirectory, sizeof(IMAGE_RESOURCE_DIRECTORY)))
            return NULL;
        const IMAGE_RESOURCE_DIRECTORY* pDir = (const IMAGE_RESOURCE_DIRECTORY*)(m_pRoot + nDirectory);
        DWORD nEntries = (DWORD)pDir->NumberOfNamedEntries + pDir->NumberOfIdEntries;
        if (nEntries == 0 || !Fits(nDirectory + sizeof(IMAGE_RESOURCE_DIRECTORY), sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY)))
            return NULL;
        const IMAGE_RESOURCE_DIRECTORY_ENTRY* pEntry = (const IMAGE_RESOURCE_DIRECTORY_ENTRY*)(pDir + 1);
        if (pEntry->DataIsDirectory || !Fits(pEntry->OffsetToData, sizeof(IMAGE_RESOURCE_DATA_ENTRY)))
            return NULL;
        // An HRSRC is the address of the data entry, which is why LoadResource and SizeofResource
        // accept this pointer.
        return (HRSRC)(m_pRoot + pEntry->OffsetToData);
    }

private:
    // Subtracting after the first test avoids the wrap that nOffset + nBytes could have. With a
    // size of 100, offset 96 and 8 bytes fail because only 4 remain.
    bool Fits(DWORD nOffset, DWORD nBytes) const { return nOffset <= m_nSize && nBytes <= m_nSize - nOffset; }

    const BYTE* m_pRoot;
    DWORD m_nSize;
};


// The resource directory of a module mapped as an image, or NULL.
const BYTE* ImageResourceDirectory(HMODULE hModule, DWORD& nSize)
{
    nSize = 0;
    // Modules loaded as data files carry flags in the low bits and are not mapped as images.
    if (!hModule || ((ULONG_PTR)hModule & 3))
        return NULL;
    const BYTE* pBase = (const BYTE*)hModule;
    const IMAGE_DOS_HEADER* pDos = (const IMAGE_DOS_HEADER*)pBase;
    if (pDos->e_magic != IMAGE_DOS_SIGNATURE || pDos->e_lfanew <= 0)
        return NULL;
    const IMAGE_NT_HEADERS* pNt = (const IMAGE_NT_HEADERS*)(pBase + pDos->e_lfanew);
    // The optional header may hold fewer directory slots than the full table, so the count is
    // tested before the resource slot is read.
    if (pNt->Signature != IMAGE_NT_SIGNATURE ||
        pNt->OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_RESOURCE)
        return NULL;
    const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    if (!dir.VirtualAddress || dir.Size < sizeof(IMAGE_RESOURCE_DIRECTORY))
        return NULL;
    nSize = dir.Size;
    // In a mapped image the relative virtual address is added directly to the base, with no
    // section translation.
    return pBase + dir.VirtualAddress;
}
}   // namespace

HRSRC AFXAPI QKVFindResourceInDirectory(const BYTE* pRoot, DWORD nSize, LPCTSTR lpszName, LPCTSTR lpszType)
{
    if (!pRoot || !lpszName || !lpszType)
        return NULL;
    CResourceDirectory directory(pRoot, nSize);
    // Offset 0 is the root, whose entries are the types.
    LONG nNames = directory.SubDirectory(directory.Find(0, lpszType));
    if (nNames < 0)
        return NULL;
    return directory.FirstData(directory.SubDirectory(directory.Find((DWORD)nNames, lpszName)));
}

HRSRC AFXAPI QKVFindResource(HMODULE hModule, LPCTSTR lpszName, LPCTSTR lpszType)
{
    if (!hModule || !lpszName || !lpszType)
        return NULL;
    HRSRC hRes = ::FindResource(hModule, lpszName, lpszType);
    // A lookup purely by id involves no name comparison, so its failure is final.
    if (hRes || (IS_INTRESOURCE(lpszName) && IS_INTRESOURCE(lpszType)))
        return hRes;
    DWORD nSize = 0;
    const BYTE* pRoot = ImageResourceDirectory(hModule, nSize);
    return QKVFindResourceInDirectory(pRoot, nSize, lpszName, lpszType);
}
