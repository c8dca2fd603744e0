/*
 * Publishes hand-made records through IPhoneSetTouches and checks the counts, the copying and the
 * limits of the table behind it.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneTouches.h"

#include "PlatformDependent/iPhonePlayer/NativeTouch.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
NativeTouch MakeTouch(int32_t finger, int32_t phase, int32_t type)
{
    NativeTouch touch {};
    touch.fingerId = finger;
    touch.phase = phase;
    touch.type = type;
    // Ties the position to the finger, so a copied record can be recognised: finger 4 reads 40.
    touch.position[0] = float(10 * finger);
    return touch;
}
}

TEST(IPhoneTouchesTests, ActiveTouchesLeaveOutEndedCancelledAndIndirect)
{
    // Fingers 0, 1 and 2 count as active; 3 and 4 drop out by phase and 5 by type, although it is
    // moving.
    const NativeTouch touches[] = {
        MakeTouch(0, kTouchBegan, kTouchDirect), MakeTouch(1, kTouchMoved, kTouchStylus), MakeTouch(2, kTouchStationary, kTouchDirect),
        MakeTouch(3, kTouchEnded, kTouchDirect), MakeTouch(4, kTouchCanceled, kTouchDirect), MakeTouch(5, kTouchMoved, kTouchIndirect),
    };
    IPhoneSetTouches(touches, 6);
    EXPECT_EQ(IPhoneGetTouchCount(), 6);
    EXPECT_EQ(IPhoneCountActiveTouches(), 3);

    NativeTouch read {};
    ASSERT_TRUE(IPhoneGetTouch(4, &read));
    EXPECT_EQ(read.fingerId, 4);
    EXPECT_EQ(read.position[0], 40.0f);

    NativeTouch untouched = MakeTouch(77, 0, 0);
    // With six records, 6 is the first index out of range.
    EXPECT_FALSE(IPhoneGetTouch(6, &untouched));
    EXPECT_FALSE(IPhoneGetTouch(-1, &untouched));
    EXPECT_EQ(untouched.fingerId, 77) << "nothing copied";

    // A null pointer clears the table whatever the count says.
    IPhoneSetTouches(nullptr, 3);
    EXPECT_EQ(IPhoneGetTouchCount(), 0);
    EXPECT_EQ(IPhoneCountActiveTouches(), 0);
}

TEST(IPhoneTouchesTests, MoreThanTheRecordTableIsCut)
{
    std::vector<NativeTouch> many(kMaxTouchCount + 5, MakeTouch(1, kTouchMoved, kTouchDirect));
    IPhoneSetTouches(many.data(), int(many.size()));
    EXPECT_EQ(IPhoneGetTouchCount(), kMaxTouchCount);
    // The table is static, so it is emptied for whichever test runs next.
    IPhoneSetTouches(nullptr, 0);
}
