#pragma once
// The engine's record of one on-screen keyboard: made by the script API's constructor call in a
// block of kKeyboardRecordSize bytes, filled by the platform's keyboard create, released by its
// destroy call. The platform keeps one keyboard whatever record it was opened with. Main thread.

#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

struct KeyboardRecord
{
    int32_t keyboardType = 0; // as the script gave it
    core::string placeholder;
    uint8_t autocorrection = 0, multiline = 0, secure = 0, alert = 0;
    int32_t characterLimit = 0; // 0: no limit
};

constexpr size_t kKeyboardRecordSize = 72;
static_assert(sizeof(KeyboardRecord) <= kKeyboardRecordSize, "the keyboard record fits its 72-byte block");
