#pragma once
// The records of the pre-init plug-in interface (published under the pre-init GUID): what a
// pre-init library registers to answer the engine's pre-init queries. Binary interface.

#include <cstdint>

// Any function may be null (its query then falls back).
struct XRPreInitProvider
{
    void* userData;
    int32_t (*QueryValue)(void* userData, uint64_t* value);
    int32_t (*QueryValueForPair)(void* userData, uint64_t first, uint64_t second, uint64_t* value);
    int32_t (*QueryFirstText)(void* userData, uint32_t capacity, uint32_t* count, char* buffer);
    int32_t (*QuerySecondText)(void* userData, uint32_t capacity, uint32_t* count, char* buffer);
};

struct XRPreInitInterface
{
    // Null is ignored; a second registration replaces the first.
    void (*RegisterPreInitProvider)(const XRPreInitProvider* provider);
};
