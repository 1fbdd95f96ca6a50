// The customisation drag source of one command-bars manager: it knows every bar that accepts dropped
// controls. Bars register when their window is created and leave when it is destroyed.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>

class CWnd;
class CQKVCommandBar;
class CQKVCommandBars;

class CQKVCustomizeDropSource : public CCmdTarget
{
public:
    explicit CQKVCustomizeDropSource(CQKVCommandBars* pCommandBars);
    virtual ~CQKVCustomizeDropSource();

    void Register(CQKVCommandBar* pCommandBar);
    void Unregister(CQKVCommandBar* pCommandBar);
    BOOL IsRegistered(CQKVCommandBar* pCommandBar) const;
    int GetTargetCount() const { return (int)m_arrTargets.GetSize(); }
    CQKVCommandBar* GetTarget(int nIndex) const { return m_arrTargets[nIndex]; }

    // The open customise dialog, NULL when none.
    CWnd* GetSheet() const { return m_pSheet; }
    void SetSheet(CWnd* pSheet) { m_pSheet = pSheet; }

protected:
    CQKVCommandBars* m_pCommandBars;
    CArray<CQKVCommandBar*, CQKVCommandBar*> m_arrTargets;
    CWnd* m_pSheet;
};
