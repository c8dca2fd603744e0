#pragma once
// mimalloc as a benchmark peer, loaded at run time into its own namespace of symbols: linked
// normally it would replace malloc for the whole program, and the engine's allocators (which sit
// on the system heap) would then be measured on mimalloc instead of the heap they really use.

#include <cstddef>

struct MimallocFunctions
{
    void* (*malloc)(size_t size);
    void (*free)(void* pointer);
};

// Null when libmimalloc is not installed (tools/setup --bench installs it).
const MimallocFunctions* LoadMimalloc();
