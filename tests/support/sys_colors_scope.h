// CSysColorsScope: system colours of a test's choosing for the program's own code, while the scope lives.
#pragma once

#include <windows.h>

#include <map>
#include <string.h>
#include <utility>

namespace dm_test
{
// Other system colours for the code of this program (the toolkit is linked in statically) while it lives: its
// import of GetSysColor is pointed elsewhere. The prefix's caption gradient colours equal the plain ones, which
// would hide any gradient, and setting the session's colours would reach the programs tested beside this one.
class CSysColorsScope
{
public:
    explicit CSysColorsScope(std::map<int, COLORREF> colors)
    {
        s_colors = std::move(colors);
        m_ppSlot = FindImport("user32.dll", "GetSysColor");
        if (!m_ppSlot)
            return;
        s_pfnReal = (PFNGETSYSCOLOR)*m_ppSlot;
        Write((void*)&Replacement);
    }
    ~CSysColorsScope()
    {
        if (m_ppSlot)
            Write((void*)s_pfnReal);
    }
    bool IsActive() const { return m_ppSlot != NULL; }

private:
    typedef DWORD(WINAPI* PFNGETSYSCOLOR)(int);
    static DWORD WINAPI Replacement(int nIndex)
    {
        auto it = s_colors.find(nIndex);
        return it != s_colors.end() ? it->second : s_pfnReal(nIndex);
    }
    static void** FindImport(const char* pszModule, const char* pszName)
    {
        BYTE* pBase = (BYTE*)::GetModuleHandle(NULL);
        IMAGE_NT_HEADERS* pNt = (IMAGE_NT_HEADERS*)(pBase + ((IMAGE_DOS_HEADER*)pBase)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (IMAGE_IMPORT_DESCRIPTOR* pDesc = (IMAGE_IMPORT_DESCRIPTOR*)(pBase + dir.VirtualAddress); pDesc->Name;
             pDesc++)
        {
            if (_stricmp((const char*)(pBase + pDesc->Name), pszModule) != 0)
                continue;
            IMAGE_THUNK_DATA* pName = (IMAGE_THUNK_DATA*)(pBase + pDesc->OriginalFirstThunk);
            IMAGE_THUNK_DATA* pAddress = (IMAGE_THUNK_DATA*)(pBase + pDesc->FirstThunk);
            for (; pName->u1.AddressOfData; pName++, pAddress++)
            {
                if (IMAGE_SNAP_BY_ORDINAL(pName->u1.Ordinal))
                    continue;
                IMAGE_IMPORT_BY_NAME* pImport = (IMAGE_IMPORT_BY_NAME*)(pBase + pName->u1.AddressOfData);
                if (strcmp((const char*)pImport->Name, pszName) == 0)
                    return (void**)&pAddress->u1.Function;
            }
        }
        return NULL;
    }
    void Write(void* pValue)
    {
        DWORD dwOld = 0;
        ::VirtualProtect(m_ppSlot, sizeof(void*), PAGE_READWRITE, &dwOld);
        *m_ppSlot = pValue;
        ::VirtualProtect(m_ppSlot, sizeof(void*), dwOld, &dwOld);
    }

    void** m_ppSlot = NULL;
    inline static std::map<int, COLORREF> s_colors;
    inline static PFNGETSYSCOLOR s_pfnReal = NULL;
};
} // namespace dm_test
