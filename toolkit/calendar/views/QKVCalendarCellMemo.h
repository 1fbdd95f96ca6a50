// What a month or week view needs to know to keep its work while nothing it came from changed: a
// crowded view holds some hundred thousand view events, and reading the days again or laying every
// one of them out again for the same answer was nearly all of a frame.
//
// CQKVCalendarCellReadKey: what a cell's events were read from (the day, and for each resource its
// class, provider, the provider's change stamp and the schedules it shows). A provider's answer stays
// its answer while its stamp does (CQKVCalendarData::GetChangeStamp), so a cell whose key still holds
// would read the same events again.
//
// CQKVCalendarLayoutMemo: the numbers a view's layout of its cells hangs on (its rectangle, fonts,
// measuring context, options, ...) and the view's events generation they were laid out at; a layout
// that finds both the same would place every event as it stands.
#pragma once

#include <framework/OleDateTime.h>

#include <vector>

class CQKVCalendarData;
class CQKVCalendarResource;
class CQKVCalendarResources;

class CQKVCalendarCellReadKey
{
public:
    // Before the read: notes what it reads from. Nothing is noted unless bKeepable, nor for a resource
    // of a class of its own (it may answer in its own way) or a provider that has no stamp yet.
    void Begin(CQKVCalendarResources* pResources, const COleDateTime& dtDay, BOOL bKeepable);
    // After the read: the key holds only when no stamp moved while the day was read (a provider that
    // asks the application, say, moves its stamp as it answers).
    void End();
    void Forget() { m_bHolds = FALSE; }
    // Whether reading the day of these resources now would read what was read.
    BOOL IsReadOf(CQKVCalendarResources* pResources, const COleDateTime& dtDay) const;

private:
    struct RESOURCE
    {
        CQKVCalendarResource* pResource;   // held by the cell's group, compared only
        CQKVCalendarData* pProvider;       // compared only: its stamp tells it apart
        ULONGLONG nStamp;
        std::vector<DWORD> arSchedules;
    };
    static BOOL Holds(CQKVCalendarResource* pResource, const RESOURCE& resource);

    std::vector<RESOURCE> m_arResources;
    DATE m_dtDay = 0;
    BOOL m_bNoted = FALSE;
    BOOL m_bHolds = FALSE;
};

class CQKVCalendarLayoutMemo
{
public:
    // Whether the view's cells stand as a layout with these numbers at this events generation would
    // place them.
    BOOL Holds(const std::vector<long long>& arKey, unsigned int nGeneration) const
    {
        return m_bHolds && nGeneration == m_nGeneration && arKey == m_arKey;
    }
    // After a layout of the cells that began at events generation nGenerationBefore: remembered when it
    // was keyed (a full layout with its post-layout call) and nothing moved the generation meanwhile (the
    // events it placed are the cells' events now), forgotten otherwise.
    void Record(BOOL bKeyed, const std::vector<long long>& arKey, unsigned int nGenerationBefore,
                unsigned int nGenerationNow)
    {
        if (bKeyed && nGenerationBefore == nGenerationNow)
            Remember(arKey, nGenerationBefore);
        else
            Forget();
    }
    // After any other layout of them.
    void Forget()
    {
        m_bHolds = FALSE;
        m_nLayouts++;
    }
    // A number that moves with every layout that placed the cells' events anew (Record, Forget).
    unsigned int GetLayoutsCount() const { return m_nLayouts; }

private:
    void Remember(const std::vector<long long>& arKey, unsigned int nGeneration)
    {
        m_arKey = arKey;
        m_nGeneration = nGeneration;
        m_bHolds = TRUE;
        m_nLayouts++;
    }

    std::vector<long long> m_arKey;
    unsigned int m_nGeneration = 0;
    BOOL m_bHolds = FALSE;
    unsigned int m_nLayouts = 0;
};
