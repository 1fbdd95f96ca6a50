// The provider factory when memory runs out: no provider, and no exception through the callers.
#include "calendar/providers/QKVCalendarData.h"
#include "calendar/providers/QKVCalendarDataProviderFactory.h"

// This program's one definition of the allocation watch.
#define DM_ALLOC_WATCH_DEFINE
#include "alloc_watch.h"

#include <gtest/gtest.h>

TEST(ProviderFactory, EveryRequestThatFailsWhileAProviderIsMadeAnswersNoProvider)
{
    // Each request of the making fails in turn: the provider's own block, then what its parts ask for.
    for (int nType = 1; nType <= 4; nType++)
    {
        bool bRefusedOnce = false;
        for (long nRequest = 0; nRequest < 500; nRequest++)
        {
            SCOPED_TRACE(testing::Message() << "type " << nType << ", request " << nRequest);
            allocwatch::RefuseRequest(nRequest);
            CQKVCalendarData* pProvider = NULL;
            try
            {
                pProvider = CreateDataProvider(nType);
            }
            catch (...)
            {
                allocwatch::CancelRefusal();
                ADD_FAILURE() << "the failure left the factory as an exception";
                break;
            }
            bool bRefused = !allocwatch::CancelRefusal();
            EXPECT_EQ(bRefused, pProvider == NULL);
            if (pProvider)
            {
                EXPECT_EQ(nType, pProvider->GetType());
                pProvider->InternalRelease();
            }
            if (!bRefused)
                break;   // made whole: no request of the making is left to fail
            bRefusedOnce = true;
        }
        EXPECT_TRUE(bRefusedOnce) << nType;
    }
}
