// The keyboard shortcuts of one command-bars manager. So far it gives the mnemonic test that keyboard
// activation uses: whether a key types a caption's mnemonic character, and where a caption's "&" marker
// stands. Accelerator tables, chords and their saved form come with the shortcut editing.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/String.h>

class CQKVCommandBars;

class CQKVShortcutManager : public CCmdTarget
{
public:
    explicit CQKVShortcutManager(CQKVCommandBars* pCommandBars);
    virtual ~CQKVShortcutManager();

    // TRUE when the virtual key types chAccel (or its upper case), in any installed keyboard layout.
    static BOOL AFX_CDECL CompareAccelKey(TCHAR chAccel, UINT wParam);
    // The offset of the first "&" not doubled ("&&" is skipped as a pair; a final "&" counts), -1 for none.
    static int AFX_CDECL FindMnemonicMarker(LPCTSTR lpszText);
    // The mnemonic character of a caption (after its marker), 0 when it has none or the marker ends it.
    static TCHAR AFX_CDECL GetMnemonicChar(LPCTSTR lpszText);

    CQKVCommandBars* GetCommandBars() const { return m_pCommandBars; }
    // The shortcut text of a command; empty while no accelerator table is kept.
    virtual CString FindShortcutText(int nCommand) const;
    // Whether the manager keeps an accelerator table of its own (then the frame's is not used).
    BOOL HasAccelTable() const { return m_hAccelTable != NULL; }
    void SetPreviewMode(BOOL bPreview) { m_bPreviewMode = bPreview; }
    BOOL IsPreviewMode() const { return m_bPreviewMode; }

    // Stands in for MapVirtualKey(MAPVK_VK_TO_CHAR) and the installed layouts in tests.
    typedef UINT(WINAPI* PFNMAPVIRTUALKEY)(UINT, UINT);
    static PFNMAPVIRTUALKEY s_pfnMapVirtualKey;

protected:
    CQKVCommandBars* m_pCommandBars;
    HACCEL m_hAccelTable;
    BOOL m_bPreviewMode;
};
