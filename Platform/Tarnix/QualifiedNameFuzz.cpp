// libFuzzer target: assembly-qualified type names from outside (the stored argument types of
// scene events) through the type lookup, which answers a class or null and never raises.
// Built with TRELM_FUZZ; run by tools/fuzz.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Reflection.h"
#include "Platform/Tarnix/Runtime.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_Started = Tarnix::Initialize();
    if (!s_Started)
        __builtin_trap();
    const std::string name(reinterpret_cast<const char*>(data), size);
    // Whatever is found is a registered class of an image; an open generic definition counts.
    if (Tarnix::Class* found = Tarnix::FindTypeByQualifiedName(name.c_str()))
        if (!found->GetImage() || !found->GetFullName())
            __builtin_trap();
    return 0;
}
