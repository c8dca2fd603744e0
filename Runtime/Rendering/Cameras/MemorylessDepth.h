#pragma once
// Whether the back buffer's depth lives only in tile memory ("framebufferDepthMemorylessMode":
// 0 never, 1 always, 2 automatic). In the automatic mode it is used until a read-back needs the
// depth stored, which clears the flag; every scene unload sets it again. Main thread.

#include <cstdint>

struct MemorylessDepthFlag
{
    MemorylessDepthFlag();
    ~MemorylessDepthFlag();
    MemorylessDepthFlag(const MemorylessDepthFlag&) = delete;
    MemorylessDepthFlag& operator=(const MemorylessDepthFlag&) = delete;

    uint8_t value;
};

// The process-wide flag: 1 after start-up and after each scene unload.
MemorylessDepthFlag& GetMemorylessDepthFlag();
void SetMemorylessDepthFlag(MemorylessDepthFlag& flag, uint8_t value);
// The setting is 1, or it is 2 and the flag is set; without player settings, false.
bool ShouldUseMemorylessDepth(const MemorylessDepthFlag& flag);
bool IsMemorylessDepthForced();
