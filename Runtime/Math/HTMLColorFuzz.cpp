// libFuzzer target: colour text from rich-text markup. Built with TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/HTMLColor.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string text(reinterpret_cast<const char*>(data), size);
    ColorRGBA32 color;
    if (!ParseHTMLColor(text, color) && color != ColorRGBA32(255, 255, 255, 255))
        __builtin_trap();
    return 0;
}
