#pragma once
// The engine's native classes as the stored data and the script side know them: class name,
// module, persistent type id and whether the registration attaches type attributes, in the
// order the engine registers them. A class whose subsystem is not built yet is not registered
// (no empty class that data could create); its row stays pending.

#include <cstddef>
#include <cstdint>

struct NativeClassListEntry
{
    const char* className;
    const char* module;
    int32_t persistentTypeID;
    bool attachesTypeAttributes;
};

constexpr size_t kNativeClassCount = 95;
extern const NativeClassListEntry kNativeClassList[kNativeClassCount];
