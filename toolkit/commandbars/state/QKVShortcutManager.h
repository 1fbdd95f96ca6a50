// The keyboard shortcuts of one command-bars manager: an editable accelerator table whose entries may be
// two-keystroke chords, the default table it was loaded from, the translation of key messages into
// commands (in place of the frame's own accelerator table), the text of a shortcut and its parsing, the
// saved form in the profile, and the mnemonic test that keyboard activation uses.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/String.h>

class CQKVCommandBars;
class CQKVPropExchange;

// One shortcut; also the saved binary layout (12 bytes): command at 0, first flags at 4, first key at 6,
// second flags at 8, second key at 10. The flags are the ACCEL flags (FVIRTKEY, FNOINVERT, FSHIFT, FCONTROL,
// FALT) plus QKV_FWIN for the Windows key, which only the text knows. A second key of 0: no chord.
#define QKV_FWIN 0x20
struct CQKVShortcutManagerAccel
{
    struct KEYSTROKE
    {
        BYTE fVirt;
        BYTE bReserved;
        WORD key;
    };
    DWORD cmd;
    KEYSTROKE key[2];

    CQKVShortcutManagerAccel() : cmd(0) { ZeroMemory(key, sizeof(key)); }
    explicit CQKVShortcutManagerAccel(const ACCEL& accel) : cmd(accel.cmd)
    {
        ZeroMemory(key, sizeof(key));
        key[0].fVirt = accel.fVirt;
        key[0].key = accel.key;
    }
    BOOL IsChord() const { return key[1].key != 0; }
};
static_assert(sizeof(CQKVShortcutManagerAccel) == 12, "the saved entry is 12 bytes");

// An owned list of entries.
class CQKVShortcutManagerAccelTable
{
public:
    CQKVShortcutManagerAccelTable() {}
    ~CQKVShortcutManagerAccelTable() { RemoveAll(); }

    int GetCount() const { return (int)m_arr.GetSize(); }
    CQKVShortcutManagerAccel* GetAt(int nIndex) const { return m_arr[nIndex]; }
    void Add(const CQKVShortcutManagerAccel& accel) { m_arr.Add(new CQKVShortcutManagerAccel(accel)); }
    void RemoveAt(int nIndex);
    void RemoveAll();
    void CopyFrom(const CQKVShortcutManagerAccelTable& table);
    // Replaces the entries with those of an accelerator table.
    void CopyFrom(const ACCEL* pAccel, int nCount);

private:
    CArray<CQKVShortcutManagerAccel*, CQKVShortcutManagerAccel*> m_arr;
    CQKVShortcutManagerAccelTable(const CQKVShortcutManagerAccelTable&) = delete;
    CQKVShortcutManagerAccelTable& operator=(const CQKVShortcutManagerAccelTable&) = delete;
};

// The driver's name of a key (its scan code through GetKeyNameText), "" when it has none.
CString AFXAPI QKVGetSystemKeyName(UINT nKey);

class CQKVShortcutManager : public CCmdTarget
{
public:
    typedef CQKVShortcutManagerAccel::KEYSTROKE KEYSTROKE;

    // A short-lived formatter of one entry.
    class CKeyHelper
    {
    public:
        CKeyHelper(const CQKVShortcutManagerAccel* pAccel, const CQKVShortcutManager* pManager)
            : m_pAccel(pAccel), m_pManager(pManager)
        {
        }
        // The first keystroke, then ", " and the second for a chord.
        CString Format() const;
        CString FormatKeystroke(const KEYSTROKE& keystroke) const;
        // Ctrl 3, else Alt 2, else Shift 1, else 4: a plain key ranks first.
        int GetPriority() const;

    private:
        const CQKVShortcutManagerAccel* m_pAccel;
        const CQKVShortcutManager* m_pManager;
    };

    explicit CQKVShortcutManager(CQKVCommandBars* pCommandBars);
    virtual ~CQKVShortcutManager();

    // The shortcut text shown for a command: text keeps its value when it is one of the command's
    // shortcuts, else takes that of the highest priority. FALSE (and text emptied) without one.
    virtual BOOL FindDefaultAccelerator(int nCmd, CString& strText);
    virtual CString Format(const CQKVShortcutManagerAccel* pAccel, int* pPriority) const;
    virtual CString GetKeyName(UINT nKey) const;
    // FALSE only for a plain Esc while that is not allowed.
    virtual BOOL IsShortcutAllowed(const KEYSTROKE& keystroke) const;
    virtual BOOL OnBeforeAdd(CQKVShortcutManagerAccel* /*pAccel*/) { return FALSE; }
    virtual BOOL OnBeforeRemove(CQKVShortcutManagerAccel* /*pAccel*/) { return FALSE; }
    virtual void DoPropExchange(CQKVPropExchange* pPX);
    virtual CQKVShortcutManagerAccelTable* GetAccelerators() { return &m_accelerators; }
    // The default table back into the working table (nothing without one).
    virtual void Reset();

    // Loads the accelerator resource into both tables; the default table exists afterwards even when the
    // resource is missing.
    void SetAccelerators(UINT nIDResource);
    BOOL HasDefaultAccelerators() const { return m_pDefaultAccelerators != NULL; }
    // TRUE when the key message was consumed (executed, or taken while nothing may run).
    BOOL TranslateAccelerator(MSG* pMsg);
    // The reverse of Format; FALSE for text that names no key.
    BOOL ParseShortcut(CString strText, CQKVShortcutManagerAccel* pAccel) const;
    BOOL ParseKeystroke(CString strText, KEYSTROKE& keystroke) const;

    // "Accelerators" and "AcceleratorsVersion" in the profile section itself; only with a default table.
    BOOL SaveShortcuts(LPCTSTR lpszProfileName);
    BOOL LoadShortcuts(LPCTSTR lpszProfileName);

    void SetDisabled(BOOL bDisabled) { m_nDisableCount += bDisabled ? 1 : -1; }
    BOOL IsDisabled() const { return m_nDisableCount > 0; }
    void AllowEscapeShortcut(BOOL bAllow) { m_bAllowEscapeShortcut = bAllow; }
    void UseSystemKeyNameText(BOOL bSystemFirst) { m_bUseSystemKeyNameText = bSystemFirst; }

    // Ctrl 8, Alt 16, Shift 4 of the keyboard now; with AltGr (right Alt and left Ctrl) only the right
    // Ctrl key and the left Alt key count.
    static BYTE AFX_CDECL GetModifierState();
    static BOOL AFX_CDECL MatchKeystroke(const KEYSTROKE& keystroke, const MSG* pMsg, BYTE fModifiers);

    // TRUE when the virtual key types chAccel (or its upper case), in any installed keyboard layout.
    static BOOL AFX_CDECL CompareAccelKey(TCHAR chAccel, UINT wParam);
    // The offset of the first "&" not doubled ("&&" is skipped as a pair; a final "&" counts), -1 for none.
    static int AFX_CDECL FindMnemonicMarker(LPCTSTR lpszText);
    // The mnemonic character of a caption (after its marker), 0 when it has none or the marker ends it.
    static TCHAR AFX_CDECL GetMnemonicChar(LPCTSTR lpszText);

    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }
    // The shortcut text of a command, empty when it has none.
    CString FindShortcutText(int nCommand);
    // Whether the manager keeps a table of its own (then the frame's is not used).
    BOOL HasAccelTable() const { return HasDefaultAccelerators(); }
    void SetPreviewMode(BOOL bPreview);
    BOOL IsPreviewMode() const { return m_bPreviewMode; }

    // Stand in for MapVirtualKey(MAPVK_VK_TO_CHAR), the installed layouts and the warning beep in tests.
    typedef UINT(WINAPI* PFNMAPVIRTUALKEY)(UINT, UINT);
    static PFNMAPVIRTUALKEY s_pfnMapVirtualKey;
    typedef int(WINAPI* PFNGETKEYBOARDLAYOUTLIST)(int, HKL*);
    static PFNGETKEYBOARDLAYOUTLIST s_pfnGetKeyboardLayoutList;
    typedef BOOL(WINAPI* PFNMESSAGEBEEP)(UINT);
    static PFNMESSAGEBEEP s_pfnMessageBeep;

protected:
    // Waits for the second keystroke of a chord; the entry chosen, or NULL.
    CQKVShortcutManagerAccel* WaitForChord(CWnd* pSite, const CQKVShortcutManagerAccel* pFirst);
    void LoadFromBlob(const BYTE* pData, UINT nBytes, int nVersion);

protected:
    BOOL m_bAllowEscapeShortcut;
    BOOL m_bUseSystemKeyNameText;
    int m_nDisableCount;
    CQKVShortcutManagerAccelTable m_accelerators;
    CQKVShortcutManagerAccelTable* m_pDefaultAccelerators;
    CQKVCommandBars* m_pCommandBars;
    CMap<UINT, UINT, CString, LPCTSTR> m_mapKeyNames;
    BOOL m_bPreviewMode;
};
