#pragma once
// ASCII case folding for protocol tokens (schemes, hosts, charset names): bytes outside 'A'..'Z'
// pass through, so UTF-8 text is safe and no locale is consulted.
#include <string>

namespace TrelmEngine
{
namespace Networking
{
inline std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}
}
}
