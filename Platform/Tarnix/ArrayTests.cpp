// Arrays: creation, element addressing, bounds, tracing of reference elements.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

namespace
{
using namespace Tarnix;

// Game::Point takes 8 bytes, so its elements lie at 32, 40, 48 and so on; the raw address and the
// typed access must agree on them.
TEST(ArrayTests, NewArraysAreZeroedAndAddressedByElementSize)
{
    ArrayOf<Game::Point>* points = ArrayOf<Game::Point>::New(5);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetLength(), 5);
    for (const Game::Point& point : *points)
        EXPECT_TRUE(point.x == 0 && point.y == 0);
    (*points)[3] = {1.5f, -2};
    // Element 3 starts at byte 32 + 3 * 8 = 56.
    EXPECT_EQ(points->GetElementAddress(3, 8), &(*points)[3]);
    EXPECT_EQ(static_cast<Game::Point*>(points->GetElementAddress(3, 8))->y, -2);
    EXPECT_EQ(points->GetClass(), ClassOf<Game::Point>()->GetArrayClass());

    Array* bytes = Array::NewOfElement(ClassOf<uint8_t>(), 3);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->GetClass(), ArrayOf<uint8_t>::StaticClass()) << "created by class, typed C++ face";
    // The 32 bytes before the elements plus 2 * 1 give 34.
    EXPECT_EQ(static_cast<char*>(bytes->GetElementAddress(2, 1)) - reinterpret_cast<char*>(bytes), 34);

    // Length zero is a valid request: it yields an array object, not null, with an empty range.
    ArrayOf<String*>* empty = ArrayOf<String*>::New(0);
    EXPECT_EQ(empty->GetLength(), 0);
    EXPECT_EQ(empty->begin(), empty->end());
}

// Each refused creation must answer null and log its own reason; a bad index must raise instead.
TEST(ArrayTests, BadRequestsAreRefusedAndIndexesChecked)
{
    TarnixTest::LogCapture log;
    EXPECT_EQ(ArrayOf<int32_t>::New(-1), nullptr);
    EXPECT_TRUE(log.Contains("array length -1 is negative"));
    EXPECT_EQ(Array::New(Game::Holder::StaticClass(), 1), nullptr);
    EXPECT_TRUE(log.Contains("Game.Holder is not an array class"));
    // A jagged array class made from metadata alone has no compiled C++ type.
    EXPECT_EQ(Array::NewOfElement(ArrayOf<Game::Mode>::StaticClass(), 2), nullptr);
    EXPECT_TRUE(log.Contains("no C++ array type is compiled for Game.Mode[][]"));

    // The array class of void can be made, but New stops at its element size before any
    // allocation.
    EXPECT_EQ(Array::NewOfElement(ClassOf<void>(), 1), nullptr);
    EXPECT_TRUE(log.Contains("System.Void[] has elements without a size"));

    ArrayOf<int32_t>* numbers = ArrayOf<int32_t>::New(2);
    // operator[] compares as unsigned, so -1 becomes 4294967295 and fails the same test as 2, the
    // first index past the end. For 1 << 30 the byte offset would be 4 GiB, which 32-bit
    // arithmetic would wrap to 0.
    for (int32_t index : {-1, 2, 1 << 30})
    {
        try
        {
            (*numbers)[index] = 1;
            ADD_FAILURE() << "index " << index << " was accepted";
        }
        catch (const ManagedException& exception)
        {
            EXPECT_EQ(exception.GetException()->GetClass(), IndexOutOfRangeException::StaticClass());
            EXPECT_EQ(TarnixTest::ToUtf8(exception.GetException()->GetMessage()), "Index was outside the bounds of the array.");
        }
    }
}

// Enough objects that one or two kept by chance stand out from an array that is wrongly traced,
// which would keep all 32.
constexpr int32_t kFilled = 32;

// The objects are made in here, so no reference to them lingers in the test's own frame.
__attribute__((noinline)) void FillArrays(ArrayOf<Object*>* references, ArrayOf<int64_t>* integers, uint32_t* tracedWeak,
                                          uint32_t* hiddenWeak)
{
    for (int32_t i = 0; i < kFilled; ++i)
    {
        Object* traced = Game::Holder::StaticClass()->NewObject();
        Object* hidden = Game::Holder::StaticClass()->NewObject();
        (*references)[i] = traced;
        // An object whose only reference sits in an atomic (untraced) array is garbage.
        (*integers)[i] = static_cast<int64_t>(reinterpret_cast<intptr_t>(hidden));
        // Weak handles observe the objects without keeping them alive.
        tracedWeak[i] = GCHandle::NewWeak(traced);
        hiddenWeak[i] = GCHandle::NewWeak(hidden);
    }
}

// Half the objects hang from a traced array and half from integers that merely hold their
// addresses; after a collection the first half must survive and nearly all of the second must be
// gone.
TEST(ArrayTests, OnlyReferenceArraysKeepTheirElementsAlive)
{
    EXPECT_TRUE(ArrayOf<Object*>::StaticClass()->HasReferences());
    EXPECT_TRUE(ArrayOf<Game::Tagged>::StaticClass()->HasReferences()) << "value elements with a reference field";
    EXPECT_FALSE(ArrayOf<int64_t>::StaticClass()->HasReferences());
    EXPECT_FALSE(ArrayOf<Game::Point>::StaticClass()->HasReferences());

    ArrayOf<Object*>* references = ArrayOf<Object*>::New(kFilled);
    ArrayOf<int64_t>* integers = ArrayOf<int64_t>::New(kFilled);
    uint32_t tracedWeak[kFilled];
    uint32_t hiddenWeak[kFilled];
    FillArrays(references, integers, tracedWeak, hiddenWeak);
    TarnixTest::CollectFully();
    int hiddenAlive = 0;
    for (int32_t i = 0; i < kFilled; ++i)
    {
        // A cleared weak handle would give null and differ from the element, so equality proves
        // survival.
        EXPECT_EQ(GCHandle::GetTarget(tracedWeak[i]), (*references)[i]) << i;
        hiddenAlive += GCHandle::GetTarget(hiddenWeak[i]) != nullptr;
        GCHandle::Free(tracedWeak[i]);
        GCHandle::Free(hiddenWeak[i]);
    }
    EXPECT_LE(hiddenAlive, 2) << "a conservative scan may keep one by chance, never most";
}
} // namespace
