/*
 * Opens the mimalloc library on the first call and hands out its malloc and free through one
 * static table. A missing library or symbol gives null, on that call and all later ones.
 */
#include "bench/Mimalloc.h"

#include <dlfcn.h>

const MimallocFunctions* LoadMimalloc()
{
    static const MimallocFunctions* const s_Loaded = []() -> const MimallocFunctions* {
        static MimallocFunctions functions;
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return nullptr;
        functions.malloc = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
        functions.free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        return functions.malloc != nullptr && functions.free != nullptr ? &functions : nullptr;
    }();
    return s_Loaded;
}
