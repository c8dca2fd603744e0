#pragma once
// Blocks the test process allocated before main initialised the memory manager.

namespace PreInitialization
{
    extern void* labelled; // 48 bytes under kMemDefault
    extern int* newed;     // new int[4]
    extern bool wasInitialized;
}
