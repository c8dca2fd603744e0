#pragma once
// The input field's string helpers: script strings read as UTF-16 views and made from them.
#include "Platform/Tarnix/String.h"

#include <string_view>

namespace CanvasUI::InputFieldStrings
{
// Null reads as empty.
inline std::u16string_view View(Tarnix::String* text)
{
    if (text == nullptr)
        return {};
    return {text->GetChars(), static_cast<size_t>(text->GetLength())};
}

inline Tarnix::String* NewString(std::u16string_view units)
{
    return Tarnix::String::NewUtf16(units.data(), static_cast<int32_t>(units.size()));
}

// Two nulls are equal; null and "" are not.
inline bool SameText(Tarnix::String* a, Tarnix::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return View(a) == View(b);
}
} // namespace CanvasUI::InputFieldStrings
