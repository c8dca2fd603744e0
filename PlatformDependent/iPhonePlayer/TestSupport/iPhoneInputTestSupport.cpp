/*
 * Fills the published touch table by hand: the old records' touches are released before their
 * slots are overwritten, and each new record holds a fresh touch.
 */
#include "PlatformDependent/iPhonePlayer/TestSupport/iPhoneInputTestSupport.h"

#include "PlatformDependent/iPhonePlayer/iPhoneInputImplInternal.h"

#include <algorithm>

void SetPublishedTouchesForTests(const NativeTouch* touches, int count)
{
    IPhoneTouchTables& tables = GetIPhoneTouchTables();
    for (int i = 0; i < tables.publishedCount; ++i)
        NSReleaseAndClear(tables.published[i].touch);
    // A negative count clears the table, as null touches do.
    tables.publishedCount = touches != nullptr ? std::clamp(count, 0, kMaxTouchCount) : 0;
    for (int i = 0; i < tables.publishedCount; ++i)
    {
        TouchRecord& record = tables.published[i];
        record = TouchRecord{};
        record.value = touches[i];
        record.touch = UITouch::hostMake(nullptr, CGPoint{}, 0.0, 1);
    }
}
