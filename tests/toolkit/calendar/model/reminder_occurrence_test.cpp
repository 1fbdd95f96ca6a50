// Reminder states of single occurrences: dismiss, snooze and reset; their storage in the pattern's
// custom properties and their way through the pattern's record.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "calendar/model/QKVCalendarCustomProperties.h"
#include "calendar/model/QKVCalendarEvent.h"
#include "calendar/model/QKVCalendarEvents.h"
#include "calendar/model/QKVCalendarRecurrencePattern.h"
#include "calendar/providers/QKVCalendarData.h"
#include "common/QKVPropExchangeXMLNode.h"

namespace
{
// The tests drive the reminder table that a recurrence pattern keeps for its single occurrences.
// The fixture builds one daily series; a test generates an occurrence for a day, changes its
// reminder through SetOccurrenceReminder, then generates that day again to see whether the table
// entry is applied. Later tests write the table into a set of custom properties, load it into a
// separate array, and send a whole pattern through XML. The stub provider supplies the master to
// entries that have no flag of their own, so its master pointer decides whether such an entry can
// be applied.
typedef CQKVSmartPtrInternalT<CQKVCalendarRecurrencePattern> PatternPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarEvent> EventPtr;
typedef CQKVSmartPtrInternalT<CQKVCalendarEvents> EventsPtr;

COleDateTime Dt(int y, int m, int d, int h = 0, int mi = 0)
{
    return COleDateTime(y, m, d, h, mi, 0);
}

// Knows its one stored master, so that the pattern finds it by id.
class CMasterProvider : public CQKVCalendarData
{
public:
    // Set once the master is recurring and cleared in TearDown; a test sets it to NULL to play a
    // master that cannot be found.
    CQKVCalendarEvent* m_pMaster = NULL;   // no reference

    CQKVSmartPtrInternalT<CQKVCalendarEvent> GetEvent(DWORD dwEventID) override
    {
        if (m_pMaster && m_pMaster->GetEventID() == dwEventID)
            return EventPtr(m_pMaster, TRUE);
        // An empty pointer is the answer for an unknown id and also while no master is set.
        return EventPtr();
    }
};

// Walks the set until GetNextProperty leaves the position null. Names come back in lower case even
// when stored in mixed case, so expectations on them must be lower case or compare without case.
std::vector<CString> PropertyNames(CQKVCalendarCustomProperties* pProps)
{
    std::vector<CString> v;
    POSITION pos = pProps->GetStartPosition();
    while (pos)
    {
        CString strName;
        COleVariant var;
        pProps->GetNextProperty(pos, strName, var);
        v.push_back(strName);
    }
    return v;
}

int CountOccReminderProperties(CQKVCalendarCustomProperties* pProps)
{
    int n = 0;
    // The prefix is exactly 12 characters long, so Left(12) cuts out just that part. The count
    // property and the indexed ones share it, and all of them are counted.
    for (const CString& str : PropertyNames(pProps))
        n += str.Left(12).CompareNoCase(L"*qkv*OccRMD_") == 0;
    return n;
}

// A daily series at 09:00 for an hour from Monday 2009-03-02 whose master has its reminder on.
class OccurrenceReminders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: the event must be recurring before it has a pattern to edit, and the
        // edited pattern takes effect through UpdateRecurrence at the end. A failed ASSERT here
        // keeps the test body from running.
        m_ptrProvider = new CMasterProvider();
        m_ptrMaster = m_ptrProvider->CreateNewEvent(100);
        m_ptrMaster->SetReminder(TRUE);
        m_ptrMaster->SetLastModificationTime(Dt(2000, 1, 1));
        ASSERT_TRUE(m_ptrMaster->MakeEventAsRecurrence());
        m_ptrProvider->m_pMaster = m_ptrMaster.GetInterface();

        PatternPtr ptr = m_ptrMaster->RetrieveRecurrencePattern();
        QKV_CALENDAR_PATTERN_OPTIONS opt = {qkvCalendarRecurrenceDaily, 0, 1, 0};
        ptr->SetRecurrenceOptions(opt);
        ptr->SetPatternStartDate(Dt(2009, 3, 2));
        // 1899-12-30 is day zero of COleDateTime, so the value is the bare time of day: 9 / 24 =
        // 0.375.
        ptr->SetStartTime(Dt(1899, 12, 30, 9, 0));
        ptr->SetDurationMinutes(60);
        ASSERT_TRUE(m_ptrMaster->UpdateRecurrence(ptr.GetInterface()));
    }
    // The provider's pointer is not counted, so it is cleared before the fixture's members release
    // the master.
    void TearDown() override { m_ptrProvider->m_pMaster = NULL; }

    CQKVCalendarRecurrencePattern* Pattern() { return m_ptrMaster->GetRecurrencePattern(); }

    // The occurrence of the day, freshly generated.
    EventPtr Occurrence(int nDay)
    {
        // The list is local, so the event returned needs a reference that outlasts it. Start and
        // end name the same day, which for a daily series must give exactly one occurrence: nDay 3
        // gives 2009-03-03, 09:00 to 10:00.
        EventsPtr ptrList(new CQKVCalendarEvents());
        Pattern()->GetOccurrences(ptrList.GetInterface(), Dt(2009, 3, nDay), Dt(2009, 3, nDay), m_ptrMaster.GetInterface());
        EXPECT_EQ(1, ptrList->GetCount());
        return ptrList->GetCount() ? EventPtr(ptrList->GetAt(0), TRUE) : EventPtr();
    }

    // Returns FALSE and leaves dTime as it was when the occurrence has no snooze time; callers
    // must look at the result before the time.
    static BOOL GetSnoozed(CQKVCalendarEvent* pEvent, double& dTime)
    {
        COleVariant var;
        if (!pEvent->GetCustomProperties()->GetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED, var))
            return FALSE;
        EXPECT_EQ(VT_R8, var.vt);
        dTime = var.dblVal;
        return TRUE;
    }

    // Declared before the master so that it is destroyed after it: members go in reverse order.
    CQKVSmartPtrInternalT<CMasterProvider> m_ptrProvider;
    EventPtr m_ptrMaster;
};

TEST_F(OccurrenceReminders, DismissSnoozeAndReset)
{
    // Dismissing one occurrence affects that one only, now and whenever it is generated again.
    EventPtr ptrOcc3 = Occurrence(3);
    // Flag 0 turns the reminder off and TIME_KEEP leaves the snooze time alone. The call changes
    // the object passed in as well as the table, which is why both ptrOcc3 and a new generation
    // are checked.
    Pattern()->SetOccurrenceReminder(ptrOcc3.GetInterface(), 0, QKV_CALENDAR_OCCREMINDER_TIME_KEEP);
    EXPECT_FALSE(ptrOcc3->IsReminder());
    EXPECT_FALSE(Occurrence(3)->IsReminder());
    EXPECT_TRUE(Occurrence(2)->IsReminder());
    EXPECT_TRUE(Occurrence(4)->IsReminder());

    // Snoozing carries the due time on every generation of that occurrence.
    const DATE dtDue = (DATE)Dt(2009, 3, 4, 8, 55);
    EventPtr ptrOcc4 = Occurrence(4);
    Pattern()->SetOccurrenceReminder(ptrOcc4.GetInterface(), QKV_CALENDAR_OCCREMINDER_KEEP, dtDue);
    double dTime = 0;
    EXPECT_TRUE(GetSnoozed(ptrOcc4.GetInterface(), dTime));
    // Comparing doubles for equality is fine here, because the due time is handed through without
    // arithmetic.
    EXPECT_EQ(dtDue, dTime);
    EventPtr ptrAgain = Occurrence(4);
    EXPECT_TRUE(GetSnoozed(ptrAgain.GetInterface(), dTime));
    EXPECT_EQ(dtDue, dTime);
    EXPECT_TRUE(ptrAgain->IsReminder()) << "snoozing leaves the flag to the master";
    EXPECT_FALSE(GetSnoozed(Occurrence(3).GetInterface(), dTime));
    // One entry for day 3 (flag 0) and one for day 4 (snooze time only).
    ASSERT_EQ(2, Pattern()->GetOccReminders().GetSize());

    // Resetting removes the entry: the occurrence follows the master again, even when the master
    // changes its mind later.
    Pattern()->SetOccurrenceReminder(ptrOcc3.GetInterface(), QKV_CALENDAR_OCCREMINDER_UNSET,
                                     QKV_CALENDAR_OCCREMINDER_TIME_UNSET);
    EXPECT_TRUE(ptrOcc3->IsReminder());
    ASSERT_EQ(1, Pattern()->GetOccReminders().GetSize());
    EXPECT_TRUE(Occurrence(3)->IsReminder());
    // This entry never had a flag, so clearing its time leaves nothing set and the entry goes too,
    // although the flag argument is KEEP rather than UNSET.
    Pattern()->SetOccurrenceReminder(ptrOcc4.GetInterface(), QKV_CALENDAR_OCCREMINDER_KEEP,
                                     QKV_CALENDAR_OCCREMINDER_TIME_UNSET);
    EXPECT_FALSE(GetSnoozed(ptrOcc4.GetInterface(), dTime));
    EXPECT_EQ(0, Pattern()->GetOccReminders().GetSize());

    // Without an occurrence the call adds no entry.
    Pattern()->SetOccurrenceReminder(NULL, 0, 0.0);
    EXPECT_EQ(0, Pattern()->GetOccReminders().GetSize());
}

TEST_F(OccurrenceReminders, EntriesMatchWithinHalfASecond)
{
    CQKVCalendarReminderForOccurrenceArray ar;
    DATE dtStart = (DATE)Dt(2009, 3, 3, 9, 0), dtEnd = (DATE)Dt(2009, 3, 3, 10, 0);
    ar.Add(CQKVCalendarReminderForOccurrence(dtStart, dtEnd));
    // Dates count in days, so one second is 1/86400. Both ends must lie within the tolerance: 0.4
    // s off at each end still finds entry 0, while 0.6 s off at either end alone gives -1.
    const double dSecond = 1.0 / 86400.0;
    EXPECT_EQ(0, ar.Find(dtStart + 0.4 * dSecond, dtEnd - 0.4 * dSecond));
    EXPECT_EQ(-1, ar.Find(dtStart + 0.6 * dSecond, dtEnd));
    EXPECT_EQ(-1, ar.Find(dtStart, dtEnd + 0.6 * dSecond));
    EXPECT_EQ(-1, ar.FindByEvent(NULL));
    EXPECT_EQ(0, ar.FindByEvent(Occurrence(3).GetInterface()));
    // Day 4 has no entry in this array, so nothing is applied and the result is FALSE.
    EXPECT_FALSE(ar.ApplyToOccurrence(Occurrence(4).GetInterface(), Pattern()));
    EXPECT_FALSE(ar.ApplyToOccurrence(NULL, Pattern()));
}

// An entry that leaves the reminder to the master is not applied at all when the master cannot be
// found: the occurrence keeps its snooze time as well.
TEST_F(OccurrenceReminders, AnEntryFollowingAMasterThatIsNotFoundChangesNothing)
{
    // Both fractions are exact in binary, so the equality checks below need no tolerance.
    const DATE dtOld = 40000.25, dtNew = 40001.5;
    struct CASE
    {
        BOOL bMaster;
        DATE dtSnoozed;
        BOOL bResult;
        bool bSnoozed;
        DATE dtExpected;
    } cases[] = {
        {TRUE, QKV_CALENDAR_OCCREMINDER_TIME_UNSET, TRUE, false, 0},
        {TRUE, dtNew, TRUE, true, dtNew},
        {FALSE, QKV_CALENDAR_OCCREMINDER_TIME_UNSET, FALSE, true, dtOld},
        {FALSE, dtNew, FALSE, true, dtOld},
    };
    for (const CASE& c : cases)
    {
        // A new occurrence for each case, since ApplyEntry changes the one it is given.
        EventPtr ptrOcc = Occurrence(3);
        // The opposite of the master's flag, so that IsReminder tells whose flag is in force. The
        // old snooze time likewise shows whether the entry replaced it, removed it or left it.
        ptrOcc->SetReminder(FALSE);
        ptrOcc->GetCustomProperties()->SetProperty(QKV_CALENDAR_PROP_NEXT_REMINDER_SNOOZED, COleVariant(dtOld, VT_R8));
        // The constructor leaves the flag unset, which makes the entry depend on the master.
        CQKVCalendarReminderForOccurrence entry(ptrOcc->GetStartTime(), ptrOcc->GetEndTime());
        entry.m_dtNextReminderTime_Snoozed = c.dtSnoozed;
        // With the master present, case 1 removes the snooze time and case 2 turns 40000.25 into
        // 40001.5. With NULL, GetEvent finds nothing and 40000.25 stays in both remaining cases.
        m_ptrProvider->m_pMaster = c.bMaster ? m_ptrMaster.GetInterface() : NULL;
        EXPECT_EQ(c.bResult, ApplyEntry(ptrOcc.GetInterface(), entry, Pattern())) << c.bMaster << " " << c.dtSnoozed;
        EXPECT_EQ(c.bMaster, ptrOcc->IsReminder()) << "the master's flag, or the occurrence's own";
        double dTime = 0;
        // GetSnoozed returns a BOOL; the double negation makes it a bool to match the table's
        // column.
        EXPECT_EQ(c.bSnoozed, !!GetSnoozed(ptrOcc.GetInterface(), dTime)) << c.bMaster << " " << c.dtSnoozed;
        if (c.bSnoozed)
        {
            EXPECT_EQ(c.dtExpected, dTime);
        }
    }
}

TEST_F(OccurrenceReminders, StoredInCustomPropertiesAndReadBack)
{
    EventPtr ptrOcc3 = Occurrence(3), ptrOcc4 = Occurrence(4);
    Pattern()->SetOccurrenceReminder(ptrOcc3.GetInterface(), 0, QKV_CALENDAR_OCCREMINDER_TIME_KEEP);
    Pattern()->SetOccurrenceReminder(ptrOcc4.GetInterface(), QKV_CALENDAR_OCCREMINDER_KEEP, 40000.25);

    CQKVSmartPtrInternalT<CQKVCalendarCustomProperties> ptrProps(new CQKVCalendarCustomProperties());
    // A foreign property, to prove that saving and removing touch only the table's own names.
    ptrProps->SetProperty(L"unrelated", COleVariant(1L));
    ASSERT_TRUE(Pattern()->GetOccReminders().SaveToCustomProperties(ptrProps.GetInterface(), Pattern()));
    COleVariant var;
    ASSERT_TRUE(ptrProps->GetProperty(L"*qkv*OccRMD_Count", var));
    EXPECT_EQ(VT_I4, var.vt);
    EXPECT_EQ(2, var.lVal);
    // Indexes follow the order in which the entries were added: day 3 is [0] with start 39875.375,
    // day 4 is [1].
    ASSERT_TRUE(ptrProps->GetProperty(L"*qkv*OccRMD_Start[0]", var));
    EXPECT_EQ(VT_DATE, var.vt);
    EXPECT_EQ((DATE)ptrOcc3->GetStartTime(), var.date);
    ASSERT_TRUE(ptrProps->GetProperty(L"*qkv*OccRMD_IsReminder[1]", var));
    EXPECT_EQ(2147483647, var.lVal) << "the raw unset value is stored";
    EXPECT_FALSE(ptrProps->GetProperty(L"*qkv*OccRMD_NextReminderTime_Snoozed[0]", var)) << "written only when set";
    EXPECT_TRUE(ptrProps->GetProperty(L"*qkv*OccRMD_NextReminderTime_Snoozed[1]", var));
    // Start, End and IsReminder for two entries, one snooze time, and the count: 8.
    EXPECT_EQ(2 * 3 + 1 + 1, CountOccReminderProperties(ptrProps.GetInterface()));

    CQKVCalendarReminderForOccurrenceArray arLoaded;
    arLoaded.Add(CQKVCalendarReminderForOccurrence(1.0, 2.0));   // emptied by the load
    ASSERT_TRUE(arLoaded.LoadFromCustomProperties(ptrProps.GetInterface()));
    ASSERT_EQ(2, arLoaded.GetSize());
    EXPECT_EQ((DATE)ptrOcc3->GetStartTime(), arLoaded[0].m_dtOccurrenceStartTime);
    EXPECT_EQ((DATE)ptrOcc3->GetEndTime(), arLoaded[0].m_dtOccurrenceEndTime);
    EXPECT_EQ(0, arLoaded[0].m_nbIsReminder);
    // Entry 0 has no stored snooze time, and a missing one loads as unset rather than as zero.
    EXPECT_EQ(QKV_CALENDAR_OCCREMINDER_TIME_UNSET, arLoaded[0].m_dtNextReminderTime_Snoozed);
    EXPECT_EQ(QKV_CALENDAR_OCCREMINDER_UNSET, arLoaded[1].m_nbIsReminder);
    EXPECT_EQ(40000.25, arLoaded[1].m_dtNextReminderTime_Snoozed);

    // Saving again replaces the previous save; removing leaves only the unrelated value.
    Pattern()->SetOccurrenceReminder(ptrOcc4.GetInterface(), QKV_CALENDAR_OCCREMINDER_KEEP,
                                     QKV_CALENDAR_OCCREMINDER_TIME_UNSET);
    ASSERT_TRUE(Pattern()->GetOccReminders().SaveToCustomProperties(ptrProps.GetInterface(), Pattern()));
    // One entry is left, so 3 + 1 = 4. A higher number would mean that properties of index [1]
    // survived from the earlier save of 8.
    EXPECT_EQ(4, CountOccReminderProperties(ptrProps.GetInterface()));
    RemoveOccurrenceReminderProperties(ptrProps.GetInterface());
    EXPECT_EQ(std::vector<CString>{L"unrelated"}, PropertyNames(ptrProps.GetInterface()));

    // Nothing stored: an empty table.
    ASSERT_TRUE(arLoaded.LoadFromCustomProperties(ptrProps.GetInterface()));
    EXPECT_EQ(0, arLoaded.GetSize());
    EXPECT_FALSE(arLoaded.LoadFromCustomProperties(NULL));
    EXPECT_FALSE(arLoaded.SaveToCustomProperties(NULL, NULL));

    CString strName;
    MakeIndexedPropertyName(L"base", 12, strName);
    EXPECT_EQ(CString(L"base[12]"), strName);
}

// The count comes from a file: a damaged one (a hundred million entries took minutes to walk) gives
// no more entries than the set has properties, and removing the storage form walks the set.
TEST_F(OccurrenceReminders, DamagedCountIsNotWalked)
{
    CQKVSmartPtrInternalT<CQKVCalendarCustomProperties> ptrProps(new CQKVCalendarCustomProperties());
    // The set holds five properties, so the load may give one to five entries despite this count.
    ptrProps->SetProperty(L"*qkv*OccRMD_Count", COleVariant(100000000L));
    ptrProps->SetProperty(L"*qkv*OccRMD_Start[0]", COleVariant(40000.5, VT_DATE));
    // Lies far beyond any entry that gets loaded, yet removal must still find it by its name.
    ptrProps->SetProperty(L"*qkv*OccRMD_End[99999999]", COleVariant(40000.75, VT_DATE));
    // A negative index is not part of the storage form, so removal leaves this property in place.
    ptrProps->SetProperty(L"*qkv*OccRMD_Start[-1]", COleVariant(1L));
    ptrProps->SetProperty(L"kept", COleVariant(1L));

    CQKVCalendarReminderForOccurrenceArray arLoaded;
    ASSERT_TRUE(arLoaded.LoadFromCustomProperties(ptrProps.GetInterface()));
    ASSERT_GE(arLoaded.GetSize(), 1);
    EXPECT_LE(arLoaded.GetSize(), ptrProps->GetCount());
    EXPECT_EQ(40000.5, arLoaded[0].m_dtOccurrenceStartTime);

    RemoveOccurrenceReminderProperties(ptrProps.GetInterface());
    std::vector<CString> names = PropertyNames(ptrProps.GetInterface());
    // Sorted so that the check does not depend on the order of the walk; '*' comes before 'k'.
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    EXPECT_EQ((std::vector<CString>{L"*qkv*occrmd_start[-1]", L"kept"}), names);
}

// A dismissed occurrence that has since been changed carries its own reminder as an exception.
TEST_F(OccurrenceReminders, SavingDropsEntriesOfOccurrencesTurnedExceptions)
{
    EventPtr ptrOcc3 = Occurrence(3), ptrOcc5 = Occurrence(5);
    Pattern()->SetOccurrenceReminder(ptrOcc3.GetInterface(), 0, QKV_CALENDAR_OCCREMINDER_TIME_KEEP);
    Pattern()->SetOccurrenceReminder(ptrOcc5.GetInterface(), 0, QKV_CALENDAR_OCCREMINDER_TIME_KEEP);
    // The exception is made from a clone, so ptrOcc3 itself remains an ordinary occurrence.
    EventPtr ptrExc = ptrOcc3->CloneEvent();
    ASSERT_TRUE(ptrExc->MakeAsRException(Pattern()->GetPatternID()));
    ptrExc->SetSubject(L"changed");
    ASSERT_TRUE(Pattern()->SetException(ptrExc.GetInterface()));

    CQKVSmartPtrInternalT<CQKVCalendarCustomProperties> ptrProps(new CQKVCalendarCustomProperties());
    ASSERT_TRUE(Pattern()->GetOccReminders().SaveToCustomProperties(ptrProps.GetInterface(), Pattern()));
    // Saving drops the entry from the pattern's own table too, not just from what is written; day
    // 5 moves up to index 0.
    ASSERT_EQ(1, Pattern()->GetOccReminders().GetSize());
    EXPECT_EQ((DATE)ptrOcc5->GetStartTime(), Pattern()->GetOccReminders()[0].m_dtOccurrenceStartTime);
    COleVariant var;
    ASSERT_TRUE(ptrProps->GetProperty(L"*qkv*OccRMD_Count", var));
    EXPECT_EQ(1, var.lVal);
}

class OccurrenceRemindersRecord : public OccurrenceReminders
{
protected:
    void SetUp() override
    {
        // S_FALSE, returned when COM is already initialised on this thread, also counts as success
        // and also needs its CoUninitialize.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(NULL)));
        CQKVPropExchange::SetExchangeLocale(-1);
        OccurrenceReminders::SetUp();
    }
    void TearDown() override
    {
        OccurrenceReminders::TearDown();
        CoUninitialize();
    }
};

// The table travels inside the record's custom properties, and neither the saved pattern nor the
// loaded one shows those properties to the program.
TEST_F(OccurrenceRemindersRecord, TravelsWithThePatternRecord)
{
    EventPtr ptrOcc3 = Occurrence(3);
    // Sets flag and snooze time in one call, so a single entry carries both through the record.
    Pattern()->SetOccurrenceReminder(ptrOcc3.GetInterface(), 0, 40000.5);
    Pattern()->GetCustomProperties()->SetProperty(L"kept", COleVariant(5L));

    CString strXml;
    {
        // FALSE makes the node store and TRUE, further down, makes it load; the XML text is all
        // that passes between the two.
        CQKVPropExchangeXMLNode px(FALSE, NULL, L"Pattern");
        Pattern()->DoPropExchange(&px);
        strXml = px.GetXML(FALSE);
    }
    // Searched in lower case, the form in which the set keeps its names.
    EXPECT_GE(strXml.Find(L"occrmd_count"), 0) << (LPCTSTR)strXml;
    // The table's properties are in the XML but no longer in the pattern's set, while the table
    // itself still has its entry.
    EXPECT_EQ(0, CountOccReminderProperties(Pattern()->GetCustomProperties()));
    EXPECT_EQ(1, Pattern()->GetOccReminders().GetSize());

    PatternPtr ptrLoaded = m_ptrProvider->CreateNewRecurrencePattern(0);
    {
        CQKVPropExchangeXMLNode px(TRUE, NULL, L"Pattern");
        ASSERT_TRUE(px.LoadFromString(strXml));
        ptrLoaded->DoPropExchange(&px);
    }
    // Loading has moved the table's properties into the array, so only the program's own value is
    // left in the set.
    EXPECT_EQ(std::vector<CString>{L"kept"}, PropertyNames(ptrLoaded->GetCustomProperties()));
    ASSERT_EQ(1, ptrLoaded->GetOccReminders().GetSize());
    const CQKVCalendarReminderForOccurrence& rEntry = ptrLoaded->GetOccReminders()[0];
    EXPECT_EQ((DATE)ptrOcc3->GetStartTime(), rEntry.m_dtOccurrenceStartTime);
    EXPECT_EQ(0, rEntry.m_nbIsReminder);
    EXPECT_EQ(40000.5, rEntry.m_dtNextReminderTime_Snoozed);
}
} // namespace
