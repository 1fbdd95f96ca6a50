// The control's edit commands, sent as WM_COMMAND: one menu entry for undo and redo, cut, copy and
// paste into each marked day.
#include "viewediting_support.h"

#include <framework/FrameworkRes.h>

using namespace calendar_test;

namespace
{
// Records what a command handler did to the menu item.
class CRecordingCmdUI : public CCmdUI
{
public:
    explicit CRecordingCmdUI(UINT nID) { m_nID = nID; }
    void Enable(BOOL bOn) override
    {
        // CCmdUI::DoUpdate clears this flag before calling the handler and reads it afterwards.
        // The base Enable would set it, but would also need a real menu or window to act on.
        m_bEnableChanged = TRUE;
        m_nEnabled = bOn;
    }
    void SetText(LPCTSTR lpszText) override { m_strText = lpszText; }

    // Stays -1 when no handler calls Enable, so a command without an update handler matches
    // neither 0 nor 1.
    int m_nEnabled = -1;
    CString m_strText;
};

class ControlEdit : public ViewEditing
{
protected:
    void Command(UINT nID) { m_control.SendMessage(WM_COMMAND, nID, 0); }
    CRecordingCmdUI Update(UINT nID)
    {
        CRecordingCmdUI cmdUI(nID);
        // FALSE stops DoUpdate from disabling an unhandled item by itself, which would look like a
        // handler's own Enable(FALSE).
        cmdUI.DoUpdate(&m_control, FALSE);
        return cmdUI;
    }
};
} // namespace

TEST_F(ControlEdit, OneMenuEntryUndoesAndRedoes)
{
    CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    CRecordingCmdUI none = Update(ID_EDIT_UNDO);
    EXPECT_EQ(0, none.m_nEnabled);
    EXPECT_EQ(CString(_T("&Undo\tAlt+BackSpace, Ctrl+Z")), none.m_strText);

    // The change goes into a clone so that ptrA still holds the 10:00 end as the "before" state
    // for the undo record.
    CQKVCalendarEventPtr ptrChanged = ptrA->CloneEvent();
    ptrChanged->SetEndTime(DT(2024, 3, 4, 11));
    ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrChanged));
    View()->RecordUndoAction(ptrA, ptrChanged);

    // The menu entry and the Alt+Backspace its caption names do the same, in either order.
    struct STEP
    {
        bool bKey;
        LPCTSTR pszCaption;
        const char* pszAfter;
    } steps[] = {
        {false, _T("&Undo\tAlt+BackSpace, Ctrl+Z"), "A 09:00-10:00"},
        {false, _T("&Redo\tAlt+BackSpace, Ctrl+Z"), "A 09:00-11:00"},
        {true, _T("&Undo\tAlt+BackSpace, Ctrl+Z"), "A 09:00-10:00"},
        {true, _T("&Redo\tAlt+BackSpace, Ctrl+Z"), "A 09:00-11:00"},
        {false, _T("&Undo\tAlt+BackSpace, Ctrl+Z"), "A 09:00-10:00"},
    };
    // Each step starts from the state the last one left, so the order matters. The caption is read
    // before the command runs because it names what the next call will do: "Undo" while the event
    // ends at 11:00, then "Redo" once it is back to 10:00.
    for (const STEP& step : steps)
    {
        CRecordingCmdUI cmdUI = Update(ID_EDIT_UNDO);
        EXPECT_EQ(1, cmdUI.m_nEnabled);
        EXPECT_EQ(CString(step.pszCaption), cmdUI.m_strText);
        if (step.bKey)
            m_control.SendMessage(WM_SYSKEYDOWN, VK_BACK, MAKELPARAM(1, KF_ALTDOWN | 0x0E));
        else
            Command(ID_EDIT_UNDO);
        EXPECT_EQ(std::vector<std::string>{step.pszAfter}, m_control.DayEvents(DT(2024, 3, 4))) << step.bKey;
    }
}

TEST_F(ControlEdit, CommandsFollowTheSelectionAndTheClipboard)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    m_control.Show();
    View()->UnselectAllEvents();
    EXPECT_EQ(0, Update(ID_EDIT_COPY).m_nEnabled);
    EXPECT_EQ(0, Update(ID_EDIT_CUT).m_nEnabled);
    EXPECT_EQ(0, Update(ID_EDIT_PASTE).m_nEnabled) << "no selection";
    EXPECT_EQ(1, Update(ID_EDIT_SELECT_ALL).m_nEnabled);

    SelectEvents({_T("A")});
    EXPECT_EQ(1, Update(ID_EDIT_COPY).m_nEnabled);
    EXPECT_EQ(1, Update(ID_EDIT_CUT).m_nEnabled);
    // Cutting also fills the clipboard for the paste below.
    Command(ID_EDIT_CUT);
    EXPECT_TRUE(m_control.DayEvents(DT(2024, 3, 4)).empty());

    // The selection spans only 30 minutes, yet the pasted event keeps its own hour, 09:00-10:00.
    View()->SetSelection(DT(2024, 3, 5, 9), DT(2024, 3, 5, 9, 30), FALSE, 0);
    EXPECT_EQ(1, Update(ID_EDIT_PASTE).m_nEnabled);
    m_control.OnEditCommand(ID_EDIT_PASTE);   // the same, routed by a host
    EXPECT_EQ(std::vector<std::string>{"A 09:00-10:00"}, m_control.DayEvents(DT(2024, 3, 5)));
}

// Alt-marked days each get the events once, at the day's start.
TEST_F(ControlEdit, PasteGoesOnceIntoEachMarkedDay)
{
    Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    SelectEvents({_T("A")});
    Command(ID_EDIT_COPY);
    View()->m_spStep = COleDateTimeSpan(1, 0, 0, 0);
    // Days are marked out of order. A COleDateTime converts to a double counting days, and the
    // UINT cast drops any time of day: 4 March 2024 gives 45355.
    for (int nDay : {6, 4, 5})
        View()->AddMarkedDay((UINT)(double)DT(2024, 3, nDay));
    Command(ID_EDIT_PASTE);
    // The 4th holds the original plus one copy, the others one copy each; a repeated paste would
    // raise these counts.
    for (int nDay : {4, 5, 6})
        EXPECT_EQ(nDay == 4 ? 2u : 1u, m_control.DayEvents(DT(2024, 3, nDay)).size()) << nDay;
}
