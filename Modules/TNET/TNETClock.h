#pragma once
// The transport's clock: unsigned 32-bit milliseconds since start-up, wrapping after 49.7
// days (compare with IsLater). Any thread.

#include <cstdint>

namespace TNET
{
    uint32_t GetNetworkTime();

    // Tests drive the clock by hand: while a source is set its readings are the clock. Set
    // while no transport thread runs; null returns to the engine's clock.
    typedef uint32_t (*NetworkTimeSource)(void* userData);
    void SetNetworkTimeSource(NetworkTimeSource source, void* userData);
}
