#pragma once
// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing past U+10FFFF.
#include <string_view>

namespace WebSocketKit
{
bool IsValidUtf8(std::string_view bytes);
}
