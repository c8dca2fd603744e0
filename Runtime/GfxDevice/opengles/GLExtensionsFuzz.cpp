// libFuzzer target: the driver's extension string split into names, parsed into the extension
// set and searched for single names. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/GfxDevice/opengles/GLExtensions.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The driver's text ends at its first NUL; an exact-size copy catches reads past it.
    std::unique_ptr<char[]> text(new char[size + 1]);
    if (size != 0)
        std::memcpy(text.get(), data, size);
    text[size] = '\0';

    GLExtensionList list;
    SplitExtensionString(text.get(), list);
    ParseExtensionList(list);
    const char* end = text.get() + std::strlen(text.get());
    for (std::string_view name : list)
    {
        if (name.empty() || name.find(' ') != std::string_view::npos || name.data() < text.get() || name.data() + name.size() > end)
            __builtin_trap();
        // Every split name is found whole in the string it came from.
        if (!ExtensionStringHasName(text.get(), std::string(name).c_str()))
            __builtin_trap();
    }
    if (JoinExtensionNames(list).size() != [&] { size_t n = 0; for (auto name : list) n += name.size() + 1; return n; }())
        __builtin_trap();
    return 0;
}
