#include "calendar/views/QKVCalendarDayViewPlaceCache.h"

#include <cstring>

namespace
{
// A week of several resources needs a few dozen answers; more are days no longer shown.
const size_t MAX_ANSWERS = 64;

// Equal bits, not equal values: placing the same bits gives the same places.
bool SameDates(const std::vector<DATE>& ar1, const std::vector<DATE>& ar2)
{
    return ar1.size() == ar2.size() && (ar1.empty() || memcmp(ar1.data(), ar2.data(), ar1.size() * sizeof(DATE)) == 0);
}

bool SameDay(DATE dt1, DATE dt2)
{
    return memcmp(&dt1, &dt2, sizeof(DATE)) == 0;
}
} // namespace

const CQKVCalendarDayViewPlaceCache::CPlaces* CQKVCalendarDayViewPlaceCache::Find(DATE dtDay, int nGroup,
                                                                                   const SInputs& inputs) const
{
    for (const SAnswer& answer : m_arAnswers)
    {
        if (SameDay(answer.dtDay, dtDay) && answer.nGroup == nGroup)
            return SameDates(answer.inputs.arSpans, inputs.arSpans) && SameDates(answer.inputs.arRows, inputs.arRows)
                       ? &answer.places
                       : NULL;
    }
    return NULL;
}

void CQKVCalendarDayViewPlaceCache::Keep(DATE dtDay, int nGroup, SInputs&& inputs, CPlaces&& places)
{
    for (size_t i = 0; i < m_arAnswers.size(); i++)
    {
        if (SameDay(m_arAnswers[i].dtDay, dtDay) && m_arAnswers[i].nGroup == nGroup)
        {
            m_arAnswers.erase(m_arAnswers.begin() + i);
            break;
        }
    }
    if (m_arAnswers.size() >= MAX_ANSWERS)
        m_arAnswers.erase(m_arAnswers.begin());
    m_arAnswers.push_back({dtDay, nGroup, std::move(inputs), std::move(places)});
}
