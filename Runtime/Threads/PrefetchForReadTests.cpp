// Prefetches of addresses a caller does not check: a renderer without its property sheet asks
// for the lines of a null record, which must stay harmless (no pointer arithmetic on null).

#include "Runtime/Threads/PrefetchForRead.h"

#include <gtest/gtest.h>

TEST(PrefetchForReadTests, NullAndStaleAddressesAskForLinesWithoutFault)
{
    const int stale = 0;
    for (const void* address : { static_cast<const void*>(nullptr), static_cast<const void*>(&stale + 1) })
    {
        PrefetchForRead(address, 0);
        PrefetchForRead(address, 1);
        PrefetchForRead(address, 300);
        PrefetchLines<64>(address);
        PrefetchLines<256>(address);
    }
    SUCCEED();
}
