/*
 * Tests whether a virtual key types a given mnemonic character, and finds that character in a
 * caption. The character GetMnemonicChar extracts is what CompareAccelKey expects; it returns 0
 * for a caption without one, which callers should check first.
 */
#include "commandbars/QKVShortcutManager.h"

#include <cwctype>

CQKVShortcutManager::PFNMAPVIRTUALKEY CQKVShortcutManager::s_pfnMapVirtualKey = &::MapVirtualKeyW;

CQKVShortcutManager::CQKVShortcutManager(CQKVCommandBars* pCommandBars)
    : m_pCommandBars(pCommandBars), m_hAccelTable(NULL), m_bPreviewMode(FALSE)
{
}

CQKVShortcutManager::~CQKVShortcutManager()
{
}

CString CQKVShortcutManager::FindShortcutText(int nCommand) const
{
    (void)nCommand;
    return CString();
}

BOOL CQKVShortcutManager::CompareAccelKey(TCHAR chAccel, UINT wParam)
{
    // Keypad codes overlap the lower-case letters: VK_NUMPAD1 is 0x61, the code of 'a', so the
    // direct comparison below would take it for that letter.
    if (wParam >= VK_NUMPAD0 && wParam <= VK_NUMPAD9)
        return chAccel == (TCHAR)(_T('0') + (wParam - VK_NUMPAD0));
    // Keys that type nothing stop here; otherwise VK_F1, 0x70, would match 'p'.
    if (s_pfnMapVirtualKey(wParam, MAPVK_VK_TO_CHAR) == 0)
        return FALSE;

    TCHAR chUpper = (TCHAR)towupper(chAccel);
    if ((TCHAR)wParam == chAccel || (TCHAR)wParam == chUpper)
        return TRUE;

    HKL arrLayouts[16];
    int nLayouts = ::GetKeyboardLayoutList(16, arrLayouts);
    if (nLayouts <= 1)
        return FALSE;
    BYTE keyState[256];
    if (!::GetKeyboardState(keyState))
        ZeroMemory(keyState, sizeof(keyState));
    UINT nScan = ::MapVirtualKey(wParam, MAPVK_VK_TO_VSC);
    for (int i = 0; i < nLayouts; i++)
    {
        for (int nPass = 0; nPass < 2; nPass++)
        {
            BYTE state[256];
            // Each pass starts from a fresh copy, so the Shift key forced in the second pass does
            // not carry over to the next layout.
            memcpy(state, keyState, sizeof(state));
            if (nPass == 1)
                state[VK_SHIFT] = 0x80;
            WORD wChar[2] = {0, 0};
            if (::ToAsciiEx(wParam, nScan, state, wChar, 0, arrLayouts[i]) == 1)
            {
                TCHAR ch = (TCHAR)(BYTE)wChar[0];
                if (ch == chAccel || ch == chUpper)
                    return TRUE;
            }
        }
    }
    return FALSE;
}

int CQKVShortcutManager::FindMnemonicMarker(LPCTSTR lpszText)
{
    if (!lpszText)
        return -1;
    for (int i = 0; lpszText[i]; i++)
    {
        if (lpszText[i] != _T('&'))
            continue;
        // In "A&&B&C" the pair at offset 1 is stepped over and 4 is returned.
        if (lpszText[i + 1] == _T('&'))
        {
            i++;
            continue;
        }
        return i;
    }
    return -1;
}

TCHAR CQKVShortcutManager::GetMnemonicChar(LPCTSTR lpszText)
{
    int nMarker = FindMnemonicMarker(lpszText);
    if (nMarker < 0 || lpszText[nMarker + 1] == 0)
        return 0;
    return lpszText[nMarker + 1];
}
