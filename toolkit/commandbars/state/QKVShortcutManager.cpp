#include "commandbars/state/QKVShortcutManager.h"

#include <framework/Frame.h>
#include <framework/ModuleState.h>
#include <framework/WinApp.h>

#include "common/QKVPropExchange.h"
#include "common/QKVPropExchangeArchive.h"
#include "commandbars/bars/QKVCommandBars.h"
#include "QKVCommandBarsResource.h"

#include <cwctype>

CQKVShortcutManager::PFNMAPVIRTUALKEY CQKVShortcutManager::s_pfnMapVirtualKey = &::MapVirtualKeyW;
CQKVShortcutManager::PFNGETKEYBOARDLAYOUTLIST CQKVShortcutManager::s_pfnGetKeyboardLayoutList =
    &::GetKeyboardLayoutList;
CQKVShortcutManager::PFNMESSAGEBEEP CQKVShortcutManager::s_pfnMessageBeep = &::MessageBeep;

namespace
{
struct KeyNameRow
{
    UINT nKey;
    LPCTSTR lpszName;
};

// The named keys of the key-name table, in its order: those before the function keys, and those after the
// keypad digits (the digits and letters come first, F1-F12 and the keypad digits between the two).
const KeyNameRow s_keyNamesBefore[] = {
    {0x01, _T("Left Button")}, {0x02, _T("Right Button")}, {0x03, _T("Ctrl+Break")}, {0x04, _T("Middle Button")},
    {0x08, _T("Backspace")},   {0x09, _T("Tab")},          {0x0C, _T("Clear")},      {0x0D, _T("Enter")},
    {0x10, _T("Shift")},       {0x11, _T("Ctrl")},         {0x12, _T("Alt")},        {0x13, _T("Pause")},
    {0x14, _T("Caps Lock")},   {0x1B, _T("Esc")},          {0x20, _T("Space")},      {0x21, _T("Page Up")},
    {0x22, _T("Page Down")},   {0x23, _T("End")},          {0x24, _T("Home")},       {0x25, _T("Left Arrow")},
    {0x26, _T("Up Arrow")},    {0x27, _T("Right Arrow")},  {0x28, _T("Down Arrow")}, {0x29, _T("Select")},
    {0x2A, _T("Print")},       {0x2B, _T("Execute")},      {0x2C, _T("Snapshot")},   {0x2D, _T("Ins")},
    {0x2E, _T("Del")},         {0x2F, _T("Help")},         {0x5B, _T("Win")},        {0x5C, _T("Win")},
    {0x5D, _T("Application")}, {0x6A, _T("Num *")},        {0x6B, _T("Num +")},      {0x6C, _T("Separator")},
    {0x6D, _T("Num -")},       {0x6E, _T("Num .")},        {0x6F, _T("Num /")},
};
const KeyNameRow s_keyNamesAfter[] = {
    {0x90, _T("Num Lock")}, {0x91, _T("Scrl Lock")}, {0xF6, _T("Attn")},    {0xF7, _T("Crsel")},
    {0xF8, _T("Exsel")},    {0xF9, _T("Ereof")},     {0xFA, _T("Play")},    {0xFB, _T("Zoom")},
    {0xFC, _T("No Name")},  {0xFD, _T("Pa1")},       {0xFE, _T("Oem Clear")},
};

// Calls fn(key, name) for every row of the key-name table, in the table's order, until fn answers TRUE.
template <class FN>
void ForEachKeyName(FN fn)
{
    CString strName;
    for (UINT n = 0; n < 10; n++)
    {
        strName.Format(_T("%u"), n);
        if (fn(0x30 + n, (LPCTSTR)strName))
            return;
    }
    for (UINT n = 0; n < 26; n++)
    {
        strName = CString((TCHAR)(_T('A') + n));
        if (fn(0x41 + n, (LPCTSTR)strName))
            return;
    }
    for (const KeyNameRow& row : s_keyNamesBefore)
        if (fn(row.nKey, row.lpszName))
            return;
    for (UINT n = 0; n < 12; n++)
    {
        strName.Format(_T("F%u"), n + 1);
        if (fn(VK_F1 + n, (LPCTSTR)strName))
            return;
    }
    for (UINT n = 0; n < 10; n++)
    {
        strName.Format(_T("Num %u"), n);
        if (fn(VK_NUMPAD0 + n, (LPCTSTR)strName))
            return;
    }
    for (const KeyNameRow& row : s_keyNamesAfter)
        if (fn(row.nKey, row.lpszName))
            return;
}

const DWORD c_nMaxEntries = 0x10000;   // far above any real table; a count beyond it is damage

// The modifier flags of an ACCEL-style keystroke.
BYTE ModifierFlags(BYTE fVirt)
{
    return (BYTE)(fVirt & (FSHIFT | FCONTROL | FALT));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tables

void CQKVShortcutManagerAccelTable::RemoveAt(int nIndex)
{
    delete m_arr[nIndex];
    m_arr.RemoveAt(nIndex);
}

void CQKVShortcutManagerAccelTable::RemoveAll()
{
    for (int i = 0; i < GetCount(); i++)
        delete m_arr[i];
    m_arr.RemoveAll();
}

void CQKVShortcutManagerAccelTable::CopyFrom(const CQKVShortcutManagerAccelTable& table)
{
    if (&table == this)
        return;
    RemoveAll();
    for (int i = 0; i < table.GetCount(); i++)
        Add(*table.GetAt(i));
}

void CQKVShortcutManagerAccelTable::CopyFrom(const ACCEL* pAccel, int nCount)
{
    RemoveAll();
    for (int i = 0; i < nCount; i++)
        Add(CQKVShortcutManagerAccel(pAccel[i]));
}

// ---------------------------------------------------------------------------------------------------------------
// Construction

CQKVShortcutManager::CQKVShortcutManager(CQKVCommandBars* pCommandBars)
    : m_bAllowEscapeShortcut(FALSE), m_bUseSystemKeyNameText(FALSE), m_nDisableCount(0),
      m_pDefaultAccelerators(NULL), m_pCommandBars(pCommandBars), m_mapKeyNames(10), m_bPreviewMode(FALSE)
{
    m_mapKeyNames.InitHashTable(17);
    ForEachKeyName([&](UINT nKey, LPCTSTR lpszName) {
        m_mapKeyNames.SetAt(nKey, lpszName);
        return FALSE;
    });
}

CQKVShortcutManager::~CQKVShortcutManager()
{
    delete m_pDefaultAccelerators;
}

void CQKVShortcutManager::SetPreviewMode(BOOL bPreview)
{
    if (m_bPreviewMode == bPreview)
        return;
    m_bPreviewMode = bPreview;
    SetDisabled(bPreview);
}

// ---------------------------------------------------------------------------------------------------------------
// Tables

void CQKVShortcutManager::SetAccelerators(UINT nIDResource)
{
    m_accelerators.RemoveAll();
    HINSTANCE hInst = AfxGetResourceHandle();
    if (hInst)
    {
        HACCEL hAccel = ::LoadAccelerators(hInst, MAKEINTRESOURCE(nIDResource));
        if (hAccel)
        {
            int nCount = ::CopyAcceleratorTable(hAccel, NULL, 0);
            if (nCount > 0)
            {
                CArray<ACCEL, ACCEL&> arr;
                arr.SetSize(nCount);
                nCount = ::CopyAcceleratorTable(hAccel, arr.GetData(), nCount);
                m_accelerators.CopyFrom(arr.GetData(), nCount);
            }
            ::DestroyAcceleratorTable(hAccel);
        }
    }
    if (!m_pDefaultAccelerators)
        m_pDefaultAccelerators = new CQKVShortcutManagerAccelTable();
    m_pDefaultAccelerators->CopyFrom(m_accelerators);
}

void CQKVShortcutManager::Reset()
{
    if (m_pDefaultAccelerators)
        m_accelerators.CopyFrom(*m_pDefaultAccelerators);
}

// ---------------------------------------------------------------------------------------------------------------
// Translation

BYTE CQKVShortcutManager::GetModifierState()
{
    BYTE fState = 0;
    BOOL bAltGr = ::GetKeyState(VK_RMENU) < 0 && ::GetKeyState(VK_LCONTROL) < 0;
    if (bAltGr ? ::GetKeyState(VK_RCONTROL) < 0 : ::GetKeyState(VK_CONTROL) < 0)
        fState |= FCONTROL;
    if (bAltGr ? ::GetKeyState(VK_LMENU) < 0 : ::GetKeyState(VK_MENU) < 0)
        fState |= FALT;
    if (::GetKeyState(VK_SHIFT) < 0)
        fState |= FSHIFT;
    return fState;
}

BOOL CQKVShortcutManager::MatchKeystroke(const KEYSTROKE& keystroke, const MSG* pMsg, BYTE fModifiers)
{
    BOOL bVirtKey = (keystroke.fVirt & FVIRTKEY) != 0;
    BOOL bKeyDown = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
    BOOL bChar = pMsg->message == WM_CHAR || pMsg->message == WM_SYSCHAR;
    if (bVirtKey ? !bKeyDown : !bChar)
        return FALSE;
    if (keystroke.key != (WORD)pMsg->wParam)
        return FALSE;
    if (bVirtKey && (keystroke.fVirt & (FCONTROL | FSHIFT)) != (fModifiers & (FCONTROL | FSHIFT)))
        return FALSE;
    return (keystroke.fVirt & FALT) == (fModifiers & FALT);
}

BOOL CQKVShortcutManager::TranslateAccelerator(MSG* pMsg)
{
    if (!m_pCommandBars || m_pCommandBars->IsCustomizeMode() || m_nDisableCount > 0 || m_accelerators.GetCount() == 0)
        return FALSE;
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_CHAR && pMsg->message != WM_SYSKEYDOWN &&
        pMsg->message != WM_SYSCHAR)
        return FALSE;

    BYTE fModifiers = GetModifierState();
    CQKVShortcutManagerAccel* pAccel = NULL;
    for (int i = 0; i < m_accelerators.GetCount() && !pAccel; i++)
    {
        if (MatchKeystroke(m_accelerators.GetAt(i)->key[0], pMsg, fModifiers))
            pAccel = m_accelerators.GetAt(i);
    }
    if (!pAccel)
        return FALSE;

    CWnd* pSite = m_pCommandBars->GetSite();
    HWND hSite = pSite ? pSite->GetSafeHwnd() : NULL;
    if (!hSite || !::IsWindowEnabled(hSite) || ::GetCapture() != NULL || ::IsIconic(hSite) || pAccel->cmd == 0)
        return TRUE;

    if (pAccel->IsChord())
    {
        pAccel = WaitForChord(pSite, pAccel);
        if (!pAccel)
            return TRUE;
    }
    ::SendMessage(hSite, WM_COMMAND, (WPARAM)pAccel->cmd, 0);
    return TRUE;
}

// After the first key of a two-key shortcut, waits for the second with the mouse captured and the frame's
// status bar saying so, and answers the shortcut it completes, or beeps and answers NULL. Other keys are
// disabled meanwhile; a click, command or change of activation ends the wait.
CQKVShortcutManagerAccel* CQKVShortcutManager::WaitForChord(CWnd* pSite, const CQKVShortcutManagerAccel* pFirst)
{
    // Copied: a handler dispatched during the wait may change the table.
    const KEYSTROKE first = pFirst->key[0];
    HWND hSite = pSite->GetSafeHwnd();
    BOOL bFrame = pSite->IsKindOf(RUNTIME_CLASS(CFrameWnd));
    if (bFrame)
    {
        CString strMessage, strFormat;
        strFormat.LoadString(QKV_IDS_CHORD_WAIT);
        CQKVShortcutManagerAccel accel;
        accel.key[0] = first;
        strMessage.Format(strFormat, (LPCTSTR)CKeyHelper(&accel, this).Format());
        ::SendMessage(hSite, WM_SETMESSAGESTRING, 0, (LPARAM)(LPCTSTR)strMessage);
    }
    m_nDisableCount++;
    ::SetCapture(hSite);

    CQKVShortcutManagerAccel* pResult = NULL;
    BOOL bDone = FALSE;
    MSG msg;
    while (!bDone && ::GetCapture() == hSite)
    {
        if (!::GetMessage(&msg, NULL, 0, 0))
        {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        {
            if (msg.wParam == VK_SHIFT || msg.wParam == VK_CONTROL || msg.wParam == VK_MENU)
                continue;
            BYTE fModifiers = GetModifierState();
            for (int i = 0; i < m_accelerators.GetCount() && !pResult; i++)
            {
                CQKVShortcutManagerAccel* pAccel = m_accelerators.GetAt(i);
                if (pAccel->key[0].fVirt == first.fVirt && pAccel->key[0].key == first.key && pAccel->IsChord() &&
                    MatchKeystroke(pAccel->key[1], &msg, fModifiers))
                    pResult = pAccel;
            }
            if (!pResult)
                s_pfnMessageBeep(MB_ICONEXCLAMATION);
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        switch (msg.message)
        {
        case WM_ACTIVATE:
        case WM_CLOSE:
        case WM_NCACTIVATE:
        case WM_COMMAND:
        case WM_SYSCOMMAND:
        case WM_LBUTTONDOWN:
            bDone = TRUE;
            break;
        }
    }
    if (::GetCapture() == hSite)
        ::ReleaseCapture();
    m_nDisableCount--;
    if (::IsWindow(hSite) && bFrame)
        ::SendMessage(hSite, WM_SETMESSAGESTRING, 0, 0);
    return pResult;
}

// ---------------------------------------------------------------------------------------------------------------
// Text

CString QKVGetSystemKeyName(UINT nKey)
{
    if (nKey == VK_CANCEL)
        return CString();
    UINT nScan = ::MapVirtualKey(nKey, MAPVK_VK_TO_VSC);
    LONG lParam = (LONG)((nScan << 16) | 1);
    if (nKey >= VK_PRIOR && nKey <= VK_HELP)
        lParam |= 1 << 24;
    TCHAR szName[64] = {0};
    if (::GetKeyNameText(lParam, szName, 64) <= 0)
        return CString();
    CString strName(szName);
    strName.MakeLower();
    for (int i = 0; i < strName.GetLength(); i++)
    {
        if (iswlower(strName[i]))
        {
            strName.SetAt(i, (TCHAR)towupper(strName[i]));
            break;
        }
    }
    return strName;
}

CString CQKVShortcutManager::GetKeyName(UINT nKey) const
{
    CString strName;
    if (m_bUseSystemKeyNameText)
        strName = QKVGetSystemKeyName(nKey);
    if (strName.IsEmpty())
        m_mapKeyNames.Lookup(nKey, strName);
    if (strName.IsEmpty() && !m_bUseSystemKeyNameText)
        strName = QKVGetSystemKeyName(nKey);
    return strName;
}

CString CQKVShortcutManager::CKeyHelper::FormatKeystroke(const KEYSTROKE& keystroke) const
{
    CString strText;
    if (keystroke.key != VK_CANCEL)
    {
        if (keystroke.fVirt & FCONTROL)
            strText += m_pManager->GetKeyName(VK_CONTROL) + _T("+");
        if (keystroke.fVirt & FSHIFT)
            strText += m_pManager->GetKeyName(VK_SHIFT) + _T("+");
        if (keystroke.fVirt & FALT)
            strText += m_pManager->GetKeyName(VK_MENU) + _T("+");
        if (keystroke.fVirt & QKV_FWIN)
            strText += m_pManager->GetKeyName(VK_LWIN) + _T("+");
    }
    if (keystroke.key == 0)
    {
        if (!strText.IsEmpty())
            strText.Delete(strText.GetLength() - 1);
        return strText;
    }
    if (keystroke.fVirt & FVIRTKEY)
        strText += m_pManager->GetKeyName(keystroke.key);
    else if (keystroke.key >= 1 && keystroke.key <= 26 && keystroke.fVirt == FNOINVERT)
        strText += _T("Ctrl+") + CString((TCHAR)(64 + keystroke.key));
    else if (keystroke.key != 27 && keystroke.key != 9)
        strText += CString((TCHAR)keystroke.key);
    return strText;
}

CString CQKVShortcutManager::CKeyHelper::Format() const
{
    CString strText = FormatKeystroke(m_pAccel->key[0]);
    if (m_pAccel->IsChord())
    {
        CString strSecond = FormatKeystroke(m_pAccel->key[1]);
        if (!strSecond.IsEmpty())
            strText += _T(", ") + strSecond;
    }
    return strText;
}

int CQKVShortcutManager::CKeyHelper::GetPriority() const
{
    BYTE fVirt = m_pAccel->key[0].fVirt;
    if (fVirt & FCONTROL)
        return 3;
    if (fVirt & FALT)
        return 2;
    if (fVirt & FSHIFT)
        return 1;
    return 4;
}

CString CQKVShortcutManager::Format(const CQKVShortcutManagerAccel* pAccel, int* pPriority) const
{
    CKeyHelper helper(pAccel, this);
    if (pPriority)
        *pPriority = helper.GetPriority();
    return helper.Format();
}

// Finds the shortcut text to show for a command: strText kept when it is one of the command's keys, else
// the key the formatter ranks highest. Without our own table the frame's accelerator table is used.
BOOL CQKVShortcutManager::FindDefaultAccelerator(int nCmd, CString& strText)
{
    CQKVShortcutManagerAccelTable frameTable;
    const CQKVShortcutManagerAccelTable* pTable = &m_accelerators;
    if (m_pDefaultAccelerators)
    {
        if (m_accelerators.GetCount() == 0)
            return FALSE;
    }
    else
    {
        // Without a table of our own the frame's accelerators give the text.
        CFrameWnd* pFrame = m_pCommandBars ? DYNAMIC_DOWNCAST(CFrameWnd, m_pCommandBars->GetSite()) : NULL;
        HACCEL hAccel = pFrame ? pFrame->m_hAccelTable : NULL;
        int nCount = hAccel ? ::CopyAcceleratorTable(hAccel, NULL, 0) : 0;
        if (nCount > 0)
        {
            CArray<ACCEL, ACCEL&> arr;
            arr.SetSize(nCount);
            nCount = ::CopyAcceleratorTable(hAccel, arr.GetData(), nCount);
            frameTable.CopyFrom(arr.GetData(), nCount);
        }
        pTable = &frameTable;
    }

    CString strBest;
    int nBestPriority = -1;
    for (int i = 0; i < pTable->GetCount(); i++)
    {
        const CQKVShortcutManagerAccel* pAccel = pTable->GetAt(i);
        if ((int)pAccel->cmd != nCmd)
            continue;
        int nPriority = 0;
        CString strAccel = Format(pAccel, &nPriority);
        if (!strText.IsEmpty() && strAccel == strText)
            return TRUE;
        if (nPriority > nBestPriority)
        {
            nBestPriority = nPriority;
            strBest = strAccel;
        }
    }
    strText = strBest;
    return nBestPriority >= 0;
}

CString CQKVShortcutManager::FindShortcutText(int nCommand)
{
    CString strText;
    FindDefaultAccelerator(nCommand, strText);
    return strText;
}

BOOL CQKVShortcutManager::IsShortcutAllowed(const KEYSTROKE& keystroke) const
{
    return m_bAllowEscapeShortcut || !(keystroke.fVirt & FVIRTKEY) || keystroke.key != VK_ESCAPE ||
           ModifierFlags(keystroke.fVirt) != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Parsing

// Reads a keystroke back from its shown text ("Ctrl+Shift+F5"): the modifier names are taken out, the rest
// must be a key name, or a hexadecimal key code for keys without one. FALSE when no key is found.
BOOL CQKVShortcutManager::ParseKeystroke(CString strText, KEYSTROKE& keystroke) const
{
    keystroke.fVirt = FVIRTKEY;
    keystroke.bReserved = 0;
    keystroke.key = 0;
    // Ctrl+Break is shown by its key name alone, which holds the Ctrl: taking that "Ctrl+" for the modifier
    // would leave "Break", which names no key, and a saved Ctrl+Break shortcut would be lost at the next load.
    CString strBreak;
    m_mapKeyNames.Lookup(VK_CANCEL, strBreak);
    if (strText.CompareNoCase(strBreak) == 0)
    {
        keystroke.fVirt |= FCONTROL;
        keystroke.key = VK_CANCEL;
        return TRUE;
    }
    static const struct
    {
        UINT nKey;
        BYTE fFlag;
    } modifiers[] = {{VK_CONTROL, FCONTROL}, {VK_MENU, FALT}, {VK_SHIFT, FSHIFT}};
    for (const auto& modifier : modifiers)
    {
        CString strName;
        m_mapKeyNames.Lookup(modifier.nKey, strName);
        strName += _T("+");
        int nPos = strText.Find(strName);
        if (nPos >= 0)
        {
            strText.Delete(nPos, strName.GetLength());
            keystroke.fVirt |= modifier.fFlag;
        }
    }

    // The table's first row of the name: "Win" is the left Windows key.
    ForEachKeyName([&](UINT nKey, LPCTSTR lpszName) {
        if (strText.CompareNoCase(lpszName) != 0)
            return FALSE;
        keystroke.key = (WORD)nKey;
        return TRUE;
    });
    if (keystroke.key == 0 && strText.GetLength() > 3 && strText.Left(2).CompareNoCase(_T("0x")) == 0)
    {
        unsigned short nKey = 0;
        if (_stscanf(strText, _T("0x%hx"), &nKey) == 1)
            keystroke.key = nKey;
    }
    return keystroke.key != 0;
}

BOOL CQKVShortcutManager::ParseShortcut(CString strText, CQKVShortcutManagerAccel* pAccel) const
{
    ZeroMemory(pAccel->key, sizeof(pAccel->key));
    int nComma = strText.Find(_T(", "));
    if (nComma > 0)
        return ParseKeystroke(strText.Left(nComma), pAccel->key[0]) &&
               ParseKeystroke(strText.Mid(nComma + 2), pAccel->key[1]);
    return ParseKeystroke(strText, pAccel->key[0]);
}

// ---------------------------------------------------------------------------------------------------------------
// Persistence

void CQKVShortcutManager::LoadFromBlob(const BYTE* pData, UINT nBytes, int nVersion)
{
    // Only whole records: a block whose size is no multiple of the record is damage and left alone.
    UINT nRecord = nVersion == 0 ? 6 : (UINT)sizeof(CQKVShortcutManagerAccel);
    if (!pData || nBytes % nRecord != 0)
        return;
    m_accelerators.RemoveAll();
    for (UINT nOffset = 0; nOffset < nBytes; nOffset += nRecord)
    {
        CQKVShortcutManagerAccel accel;
        if (nVersion == 0)
        {
            ACCEL old;
            old.fVirt = pData[nOffset];
            memcpy(&old.key, pData + nOffset + 2, 2);
            memcpy(&old.cmd, pData + nOffset + 4, 2);
            accel = CQKVShortcutManagerAccel(old);
        }
        else
        {
            memcpy(&accel, pData + nOffset, nRecord);
            accel.key[0].bReserved = accel.key[1].bReserved = 0;
        }
        m_accelerators.Add(accel);
    }
}

BOOL CQKVShortcutManager::SaveShortcuts(LPCTSTR lpszProfileName)
{
    CWinApp* pApp = AfxGetApp();
    if (!m_pDefaultAccelerators || !pApp || !lpszProfileName)
        return FALSE;
    CArray<CQKVShortcutManagerAccel, CQKVShortcutManagerAccel&> arr;
    arr.SetSize(m_accelerators.GetCount());
    for (int i = 0; i < m_accelerators.GetCount(); i++)
        arr[i] = *m_accelerators.GetAt(i);
    BYTE bEmpty = 0;
    LPBYTE pData = arr.GetSize() ? (LPBYTE)arr.GetData() : &bEmpty;
    UINT nBytes = (UINT)(arr.GetSize() * sizeof(CQKVShortcutManagerAccel));
    BOOL bResult = pApp->WriteProfileBinary(lpszProfileName, _T("Accelerators"), pData, nBytes);
    return pApp->WriteProfileInt(lpszProfileName, _T("AcceleratorsVersion"), 1) && bResult;
}

BOOL CQKVShortcutManager::LoadShortcuts(LPCTSTR lpszProfileName)
{
    CWinApp* pApp = AfxGetApp();
    if (!m_pDefaultAccelerators || !pApp || !lpszProfileName)
        return FALSE;
    int nVersion = (int)pApp->GetProfileInt(lpszProfileName, _T("AcceleratorsVersion"), 0);
    if (nVersion != 0 && nVersion != 1)
        return FALSE;
    LPBYTE pData = NULL;
    UINT nBytes = 0;
    if (!pApp->GetProfileBinary(lpszProfileName, _T("Accelerators"), &pData, &nBytes))
        return FALSE;
    LoadFromBlob(pData, nBytes, nVersion);
    delete[] pData;
    return TRUE;
}

// Saves or loads the customised shortcuts. Stores that take binary values keep them as one block of
// records after a count; other stores (XML, the registry) as one section a shortcut with the command
// id and the key as text, so they stay readable and editable. Older layouts are still read: schemas
// before 33 had 6-byte records or "Accel" sections with raw key codes. A block whose size does not
// match its count is not read at all, so a damaged file cannot leave half a table.
void CQKVShortcutManager::DoPropExchange(CQKVPropExchange* pPX)
{
    long nSchema = pPX->IsStoring() ? pPX->GetSchema() : 32;
    QKVExchangeLong(pPX, _T("Schema"), nSchema, 32);

    if (pPX->IsStoring())
    {
        DWORD nCount = (DWORD)m_accelerators.GetCount();
        if (pPX->IsAllowBlobValues())
        {
            pPX->WriteCount(nCount);
            CArray<CQKVShortcutManagerAccel, CQKVShortcutManagerAccel&> arr;
            arr.SetSize(nCount);
            for (DWORD i = 0; i < nCount; i++)
                arr[i] = *m_accelerators.GetAt((int)i);
            pPX->Write(_T("Data"), arr.GetData(), nCount * (UINT)sizeof(CQKVShortcutManagerAccel));
            return;
        }
        CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Shortcut")));
        POSITION pos = pEnumerator->GetPosition(nCount);
        for (DWORD i = 0; pos && i < nCount; i++)
        {
            CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
            CQKVShortcutManagerAccel* pAccel = m_accelerators.GetAt((int)i);
            long nId = (long)pAccel->cmd;
            CString strKey = Format(pAccel, NULL);
            QKVExchangeLong(sec, _T("Id"), nId, 0);
            QKVExchangeString(sec, _T("Key"), strKey, _T(""));
        }
        return;
    }

    m_accelerators.RemoveAll();
    if (pPX->IsAllowBlobValues())
    {
        DWORD nCount = pPX->ReadCount();
        if (nCount == 0 || nCount > c_nMaxEntries)
            return;
        int nVersion = nSchema < 33 ? 0 : 1;
        DWORD nExpected = nCount * (nVersion == 0 ? 6 : (DWORD)sizeof(CQKVShortcutManagerAccel));
        if (dynamic_cast<CQKVPropExchangeArchive*>(pPX))
        {
            // The archive holds the records right after the count.
            CArray<BYTE, BYTE> arr;
            arr.SetSize(nExpected);
            if (pPX->Read(_T("Data"), arr.GetData(), nExpected) == nExpected)
                LoadFromBlob(arr.GetData(), nExpected, nVersion);
            return;
        }
        BYTE* pData = NULL;
        DWORD nBytes = 0;
        if (QKVExchangeBlob(pPX, _T("Data"), pData, nBytes) && nBytes == nExpected)
            LoadFromBlob(pData, nBytes, nVersion);
        free(pData);
        return;
    }
    if (nSchema < 33)
    {
        CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Accel")));
        POSITION pos = pEnumerator->GetPosition(0);
        while (pos)
        {
            CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
            short nId = 0, nKey = 0;
            BYTE fVirt = 0;
            QKVExchangeShort(sec, _T("Id"), nId, 0);
            QKVExchangeByte(sec, _T("virt"), fVirt, 0);
            QKVExchangeShort(sec, _T("key"), nKey, 0);
            ACCEL accel = {fVirt, (WORD)nKey, (WORD)nId};
            m_accelerators.Add(CQKVShortcutManagerAccel(accel));
        }
        return;
    }
    CQKVPropExchangeEnumeratorPtr pEnumerator(pPX->GetEnumerator(_T("Shortcut")));
    POSITION pos = pEnumerator->GetPosition(0);
    while (pos)
    {
        CQKVPropExchangeSection sec(pEnumerator->GetNext(pos));
        long nId = 0;
        CString strKey;
        QKVExchangeLong(sec, _T("Id"), nId, 0);
        QKVExchangeString(sec, _T("Key"), strKey, _T(""));
        CQKVShortcutManagerAccel accel;
        accel.cmd = (DWORD)nId;
        if (ParseShortcut(strKey, &accel))
            m_accelerators.Add(accel);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Mnemonics

BOOL CQKVShortcutManager::CompareAccelKey(TCHAR chAccel, UINT wParam)
{
    if (wParam >= VK_NUMPAD0 && wParam <= VK_NUMPAD9)
        return chAccel == (TCHAR)(_T('0') + (wParam - VK_NUMPAD0));
    if (s_pfnMapVirtualKey(wParam, MAPVK_VK_TO_CHAR) == 0)
        return FALSE;

    TCHAR chUpper = (TCHAR)towupper(chAccel);
    if ((TCHAR)wParam == chAccel || (TCHAR)wParam == chUpper)
        return TRUE;

    HKL arrLayouts[16];
    int nLayouts = s_pfnGetKeyboardLayoutList(16, arrLayouts);
    if (nLayouts <= 1)
        return FALSE;
    BYTE keyState[256];
    if (!::GetKeyboardState(keyState))
        ZeroMemory(keyState, sizeof(keyState));
    UINT nScan = ::MapVirtualKey(wParam, MAPVK_VK_TO_VSC);
    for (int i = 0; i < nLayouts && i < 16; i++)
    {
        for (int nPass = 0; nPass < 2; nPass++)
        {
            BYTE state[256];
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
