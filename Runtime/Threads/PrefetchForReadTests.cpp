// Prefetches of addresses a caller does not check: a renderer without its property sheet asks
// for the lines of a null record, which must stay harmless (no pointer arithmetic on null); a
// fill asks to own the lines of records it is yet to write.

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
    int written = 7;
    for (void* address : { static_cast<void*>(nullptr), static_cast<void*>(&written + 1), static_cast<void*>(&written) })
    {
        PrefetchLinesForWrite<64>(address);
        PrefetchLinesForWrite<408>(address);
    }
    EXPECT_EQ(written, 7);
}
