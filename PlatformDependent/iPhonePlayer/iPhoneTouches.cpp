/*
 * Keeps one frame's touch records in a fixed table: IPhoneSetTouches replaces them, and the
 * queries read them until the next call. Only entries below s_TouchCount are valid, as older ones
 * stay in memory behind it.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"

#include "PlatformDependent/iPhonePlayer/NativeTouch.h"

#include <cstring>

namespace
{
    NativeTouch s_Touches[kMaxTouchCount];
    int s_TouchCount = 0;
}

void IPhoneSetTouches(const NativeTouch* touches, int count)
{
    if (touches == nullptr || count < 0)
        count = 0;
    if (count > kMaxTouchCount)
        count = kMaxTouchCount;
    // A move rather than a copy, so the source may overlap the table.
    if (count > 0)
        std::memmove(s_Touches, touches, size_t(count) * sizeof(NativeTouch));
    s_TouchCount = count;
}

int IPhoneCountActiveTouches()
{
    int active = 0;
    for (int i = 0; i < s_TouchCount; ++i)
    {
        const NativeTouch& touch = s_Touches[i];
        if (touch.phase != kTouchEnded && touch.phase != kTouchCanceled && touch.type != kTouchIndirect)
            ++active;
    }
    return active;
}

int IPhoneGetTouchCount()
{
    return s_TouchCount;
}

bool IPhoneGetTouch(int n, NativeTouch* destination)
{
    if (n < 0 || n >= s_TouchCount)
        return false;
    std::memcpy(destination, &s_Touches[n], sizeof(NativeTouch));
    return true;
}
