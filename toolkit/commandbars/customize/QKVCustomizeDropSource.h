// The customisation drag source of one command-bars manager. In customise mode a control pressed on a bar
// is dragged in a modal capture loop: dropped on a bar it is inserted there (moved, or copied with Ctrl),
// dropped outside every bar it is deleted. Every bar but list boxes is a drop target: bars register when
// their window is created and leave when it is destroyed.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/Collections.h>
#include <framework/Geometry.h>

class CWnd;
class CQKVControl;
class CQKVCommandBar;
class CQKVCommandBars;
class CQKVPopupBar;

// What a drag ended with (passed by pointer to the target's drop as well).
enum QKVCustomizeDragResult
{
    qkvDragDeleted = 0,   // released outside every bar: the caller deletes the control
    qkvDragCopied = 1,
    qkvDragMoved = 2,
    qkvDragNothing = 5    // cancelled, never moved, or dropped back in place
};

class CQKVCustomizeDropSource : public CCmdTarget
{
public:
    explicit CQKVCustomizeDropSource(CQKVCommandBars* pCommandBars);
    virtual ~CQKVCustomizeDropSource();

    // Runs the drag of the control and answers a QKVCustomizeDragResult. Without command bars or a window
    // to hold the capture nothing starts and the answer is qkvDragNothing, so the caller keeps the control.
    virtual int DoDragDrop(CQKVControl* pControl, BOOL bCopyOnly);

    void AddTarget(CQKVCommandBar* pCommandBar);
    void RemoveTarget(CQKVCommandBar* pCommandBar);
    BOOL IsRegistered(CQKVCommandBar* pCommandBar) const;
    int GetTargetCount() const { return (int)m_arrTargets.GetSize(); }
    CQKVCommandBar* GetTarget(int nIndex) const { return m_arrTargets[nIndex]; }

    // The open customise dialog, NULL when none: it holds the capture of a drag and receives the commands
    // of its context menu, which a right click on a control in customise mode opens (when it has one).
    CWnd* GetSheet() const { return m_pSheet; }
    void SetSheet(CWnd* pSheet, CQKVPopupBar* pContextMenu = NULL)
    {
        m_pSheet = pSheet;
        m_pSheetContextMenu = pSheet ? pContextMenu : NULL;
    }
    CQKVPopupBar* GetSheetContextMenu() const { return m_pSheetContextMenu; }

    // During a drag: the bar under the mouse that accepted it, and whether the drop would move.
    CQKVCommandBar* GetDragTarget() const { return m_pTarget; }
    CQKVControl* GetDraggedControl() const { return m_pControl; }
    BOOL IsMoving() const { return m_bMove; }
    HCURSOR GetCopyCursor() const { return m_hcurCopy; }
    HCURSOR GetMoveCursor() const { return m_hcurMove; }
    HCURSOR GetNoDropCursor() const { return m_hcurNoDrop; }

protected:
    // Finds the bar under the screen point and tells the targets; then sets the cursor.
    void UpdateTargets(CPoint ptScreen);
    void LeaveTarget();
    void UpdateCursor();
    int RunLoop();

    HWND m_hwndCapture;
    CQKVControl* m_pControl;
    BOOL m_bMove;
    BOOL m_bCopyOnly;
    CQKVCommandBar* m_pTarget;
    CWnd* m_pSheet;
    CQKVPopupBar* m_pSheetContextMenu;
    CPoint m_ptStart;
    CArray<CQKVCommandBar*, CQKVCommandBar*> m_arrTargets;
    HCURSOR m_hcurNoDrop;
    HCURSOR m_hcurMove;
    HCURSOR m_hcurCopy;
    CQKVCommandBars* m_pCommandBars;
};
