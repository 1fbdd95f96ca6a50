// The view's one-step undo: recording the states of one event, undo to the first, redo to the last,
// new steps, clearing and refused writes.
#include "common/window_test_support.h"
#include "viewediting_support.h"

#include "calendar/providers/QKVCalendarMemoryDataProvider.h"

using namespace calendar_test;
using wndtest::CKeyStateScope;

namespace
{
class ViewUndo : public ViewEditing
{
protected:
    // Changes the stored event's end as a resize commit does, recording it.
    void Resize(CQKVCalendarEvent* pEvent, COleDateTime dtEnd)
    {
        CQKVCalendarEventPtr ptrChanged = pEvent->CloneEvent();
        ptrChanged->SetEndTime(dtEnd);
        ASSERT_TRUE(m_control.GetDataProvider()->ChangeEvent(ptrChanged));
        View()->RecordUndoAction(pEvent, ptrChanged);
    }
    std::vector<std::string> Monday() { return m_control.DayEvents(DT(2024, 3, 4)); }
    // Drags a copy of the shown event (grabbed at its start) to a new start with Ctrl held and commits it.
    BOOL CopyByDragging(LPCTSTR pszSubject, COleDateTime dtDrop)
    {
        m_control.Show();
        CTestEvent* pViewEvent = m_control.Find(pszSubject);
        if (!pViewEvent)
            return FALSE;
        CKeyStateScope ctrl({VK_CONTROL});
        QKV_CALENDAR_HITTESTINFO hit;
        hit.uHitCode = qkvCalendarHitTestEventTextArea;
        hit.dt = pViewEvent->GetEvent()->GetStartTime();
        hit.bTimePartValid = TRUE;
        hit.pViewEvent = pViewEvent;
        View()->OnStartDragging(CPoint(), &hit);
        if (View()->GetDraggingMode() != 1)
            return FALSE;
        hit.dt = dtDrop;
        hit.pViewEvent = NULL;
        View()->OnDragging(CPoint(), &hit);
        BOOL bChanged = View()->CommitDraggingEvent();
        View()->ClearDraggingEvent();
        return bChanged;
    }
};
} // namespace

TEST_F(ViewUndo, UndoGoesBackToTheFirstStateAndRedoToTheLastInTurn)
{
    CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    EXPECT_FALSE(View()->CanUndo());
    Resize(ptrA, DT(2024, 3, 4, 11));
    Resize(m_control.GetDataProvider()->GetEvent(ptrA->GetEventID()), DT(2024, 3, 4, 12));
    EXPECT_TRUE(View()->CanUndo());
    EXPECT_FALSE(View()->CanRedo());

    const std::vector<std::string> arAfterUndo{"A 09:00-10:00"}, arAfterRedo{"A 09:00-12:00"};
    for (int i = 0; i < 2; i++)
    {
        ASSERT_TRUE(View()->Undo());
        EXPECT_EQ(arAfterUndo, Monday());
        EXPECT_TRUE(View()->CanRedo());
        EXPECT_FALSE(View()->CanUndo());
        // The same command pair alternates.
        ASSERT_TRUE(View()->Undo());
        EXPECT_EQ(arAfterRedo, Monday());
        EXPECT_TRUE(View()->CanUndo());
    }
}

TEST_F(ViewUndo, AnotherEventOrAClickStartsANewStep)
{
    CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    CQKVCalendarEventPtr ptrB = Add(DT(2024, 3, 4, 13), DT(2024, 3, 4, 14), _T("B"));
    Resize(ptrA, DT(2024, 3, 4, 11));
    Resize(ptrB, DT(2024, 3, 4, 15));
    ASSERT_TRUE(View()->Undo());
    EXPECT_EQ((std::vector<std::string>{"A 09:00-11:00", "B 13:00-14:00"}), Monday()) << "only B's step";

    // The step saved when B's began is A's; a rolled-back drag returns to it.
    View()->RestoreSavedUndoBuffer();
    View()->ClearUndoBuffer();
    EXPECT_FALSE(View()->CanUndo());

    // Two resizes of one event, with a press between them: one undo takes back only the second.
    Resize(m_control.GetDataProvider()->GetEvent(ptrA->GetEventID()), DT(2024, 3, 4, 12));
    View()->StartNewUndoGroup();
    Resize(m_control.GetDataProvider()->GetEvent(ptrA->GetEventID()), DT(2024, 3, 4, 13));
    ASSERT_TRUE(View()->Undo());
    EXPECT_EQ((std::vector<std::string>{"A 09:00-12:00", "B 13:00-14:00"}), Monday());
}

TEST_F(ViewUndo, CreatedEventIsDeletedByUndoAndAddedAgainByRedo)
{
    CQKVCalendarEventPtr ptrNew = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("typed"));
    View()->RecordUndoAction(NULL, ptrNew);
    ASSERT_TRUE(View()->Undo());
    EXPECT_TRUE(Monday().empty());
    ASSERT_TRUE(View()->Redo());
    EXPECT_EQ((std::vector<std::string>{"typed 09:00-10:00"}), Monday());
    ASSERT_TRUE(View()->Undo()) << "the re-added event is found again by its id";
    EXPECT_TRUE(Monday().empty());
}

TEST_F(ViewUndo, RollingOneEventBackKeepsTheMode)
{
    CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    Resize(ptrA, DT(2024, 3, 4, 11));
    ASSERT_TRUE(View()->UndoRedo(ptrA));
    EXPECT_EQ((std::vector<std::string>{"A 09:00-10:00"}), Monday());
    EXPECT_EQ(1, View()->GetUndoMode());

    CQKVCalendarEventPtr ptrOther = Add(DT(2024, 3, 5, 9), DT(2024, 3, 5, 10), _T("other"));
    EXPECT_FALSE(View()->UndoRedo(ptrOther)) << "nothing recorded for it";
}

// A provider that refuses the write leaves the step to be played again, and says so.
TEST_F(ViewUndo, RefusedWriteKeepsTheModeAndAnswersFalse)
{
    CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    Resize(ptrA, DT(2024, 3, 4, 11));
    m_control.GetDataProvider()->Close();
    EXPECT_FALSE(View()->Undo());
    EXPECT_EQ(1, View()->GetUndoMode());
    EXPECT_TRUE(View()->CanUndo());
    EXPECT_TRUE(m_control.IsReactOnDataChanges()) << "restored on the way out";
}

// A copy made by dragging with Ctrl records nothing. A copy of the event of the current step leaves that
// step to undo; a copy of another event ends the step, which stays as the saved buffer.
TEST_F(ViewUndo, ACopyByDraggingRecordsNoStep)
{
    CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
    CQKVCalendarEventPtr ptrB = Add(DT(2024, 3, 4, 13), DT(2024, 3, 4, 14), _T("B"));
    Resize(ptrB, DT(2024, 3, 4, 15));

    EXPECT_TRUE(CopyByDragging(_T("B"), DT(2024, 3, 4, 17)));
    EXPECT_EQ(1, View()->GetUndoMode()) << "B's step goes on";
    ASSERT_TRUE(View()->Undo());
    EXPECT_EQ((std::vector<std::string>{"A 09:00-10:00", "B 13:00-14:00", "B 17:00-19:00"}), Monday())
        << "the undo takes back the resize, not the copy";
    ASSERT_TRUE(View()->Redo());

    EXPECT_TRUE(CopyByDragging(_T("A"), DT(2024, 3, 4, 11)));
    EXPECT_EQ(0, View()->GetUndoMode());
    EXPECT_FALSE(View()->CanUndo());
    EXPECT_FALSE(View()->UndoRedo(ptrB)) << "the active buffer was emptied";
    View()->RestoreSavedUndoBuffer();
    ASSERT_TRUE(View()->UndoRedo(ptrB));
    EXPECT_EQ((std::vector<std::string>{"A 09:00-10:00", "A 11:00-12:00", "B 13:00-14:00", "B 17:00-19:00"}),
              Monday());
}

// The history belongs to the calendar it was made in: whichever way another calendar is put in place,
// nothing is left to undo or redo, and no step (the saved one either) writes into the calendar that went.
TEST_F(ViewUndo, ReplacingTheCalendarForgetsTheHistory)
{
    auto memoryProvider = [] {
        CQKVSmartPtrInternalT<CQKVCalendarData> ptrData(new CQKVCalendarMemoryDataProvider());
        ptrData->Open();
        return ptrData;
    };
    const struct
    {
        const char* pszHow;
        std::function<void(CQKVCalendarControl&)> replace;
    } kReplacements[] = {
        {"a provider", [&](CQKVCalendarControl& c) { c.SetDataProvider(memoryProvider(), FALSE); }},
        {"a provider type", [](CQKVCalendarControl& c) { c.SetDataProviderByType(qkvCalendarDataProviderMemory); }},
        {"a connection string", [](CQKVCalendarControl& c) { c.SetDataProviderByConnectionString(_T("")); }},
        {"resources", [&](CQKVCalendarControl& c) {
             CQKVSmartPtrInternalT<CQKVCalendarResources> ptrResources(new CQKVCalendarResources());
             CQKVCalendarResource* pResource = new CQKVCalendarResource(&c);
             pResource->SetDataProvider(memoryProvider(), FALSE);
             ptrResources->Add(pResource, FALSE);
             c.SetResources(ptrResources);
         }},
    };
    for (const auto& replacement : kReplacements)
    {
        SCOPED_TRACE(replacement.pszHow);
        // The old calendar stays open, as one the resources manager keeps does.
        CQKVSmartPtrInternalT<CQKVCalendarData> ptrOld = memoryProvider();
        m_control.SetDataProvider(ptrOld, FALSE);
        CQKVCalendarEventPtr ptrA = Add(DT(2024, 3, 4, 9), DT(2024, 3, 4, 10), _T("A"));
        CQKVCalendarEventPtr ptrB = Add(DT(2024, 3, 4, 13), DT(2024, 3, 4, 14), _T("B"));
        Resize(ptrA, DT(2024, 3, 4, 11));
        Resize(ptrB, DT(2024, 3, 4, 15));   // A's step is now the saved one
        ASSERT_TRUE(View()->Undo());
        ASSERT_TRUE(View()->CanRedo());

        replacement.replace(m_control);
        ASSERT_NE(ptrOld.GetInterface(), m_control.GetDataProvider());
        EXPECT_FALSE(View()->CanUndo());
        EXPECT_FALSE(View()->CanRedo());
        EXPECT_FALSE(View()->Redo());
        View()->RestoreSavedUndoBuffer();
        EXPECT_FALSE(View()->UndoRedo(ptrA)) << "the saved step went too";
        EXPECT_EQ((std::vector<std::string>{"A 09:00-11:00", "B 13:00-14:00"}), m_control.DayEvents(DT(2024, 3, 4), ptrOld));
    }
}
