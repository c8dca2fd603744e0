#include "Platform/WebSocketKit/WebSocketUtf8.h"

#include <cstdint>

namespace WebSocketKit
{
bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end)
    {
        const uint8_t lead = *p++;
        if (lead < 0x80)
            continue;
        int continuation = 0;
        uint32_t lowest = 0;
        uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            continuation = 1, lowest = 0x80, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            continuation = 2, lowest = 0x800, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            continuation = 3, lowest = 0x10000, code = lead & 0x07;
        else
            return false;
        if (end - p < continuation)
            return false;
        for (int i = 0; i < continuation; ++i)
        {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        p += continuation;
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}
} // namespace WebSocketKit
