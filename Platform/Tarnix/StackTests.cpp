// System.Collections.Stack: last in, first out across growth, null items, the empty-stack errors,
// and items kept alive only by the stack surviving collections.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/Stack.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Tarnix;

namespace StackTest
{
using TarnixTest::RaisedClassName;
using TarnixTest::ToUtf8;

TEST(StackTests, ItemsComeBackLastInFirstOutAcrossGrowth)
{
    Stack* stack = Stack::New();
    for (int32_t i = 0; i < 25; ++i) // beyond the first 10 slots twice
        stack->Push(i == 7 ? nullptr : String::New(std::to_string(i).c_str()));
    EXPECT_EQ(25, stack->GetCount());
    EXPECT_EQ("24", ToUtf8(static_cast<String*>(stack->Peek())));
    EXPECT_EQ(25, stack->GetCount()) << "peeking takes nothing";
    for (int32_t i = 24; i >= 0; --i)
    {
        Object* item = stack->Pop();
        if (i == 7)
            EXPECT_EQ(nullptr, item);
        else
            EXPECT_EQ(std::to_string(i), ToUtf8(static_cast<String*>(item)));
        EXPECT_EQ(nullptr, stack->m_Array->Data()[i]) << "the popped slot drops its reference";
    }
    stack->Push(String::New("again"));
    stack->Clear();
    EXPECT_EQ(0, stack->GetCount());
    EXPECT_EQ(nullptr, stack->m_Array->Data()[0]);
}

TEST(StackTests, EmptyStacksAndBadCapacitiesRaise)
{
    Stack* stack = Stack::New();
    const struct
    {
        std::function<void()> call;
        const char* raised;
    } rows[] = {
        {[&] { stack->Pop(); }, "System.InvalidOperationException"},
        {[&] { stack->Peek(); }, "System.InvalidOperationException"},
        {[&] { static_cast<Stack*>(Stack::StaticClass()->NewObject())->Ctor(-1); }, "System.ArgumentOutOfRangeException"},
        {[&] { static_cast<Stack*>(Stack::StaticClass()->NewObject())->Ctor(0); }, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.raised, RaisedClassName(row.call));
}

__attribute__((noinline)) uint32_t BuildStack(int32_t count)
{
    Stack* stack = Stack::New();
    for (int32_t i = 0; i < count; ++i)
        stack->Push(String::New(("item " + std::to_string(i)).c_str()));
    return GCHandle::NewStrong(stack);
}

TEST(StackTests, ItemsSurviveForcedCollections)
{
    uint32_t handle = BuildStack(300);
    TarnixTest::CollectFully();
    for (int i = 0; i < 2000; ++i)
        ArrayOf<String*>::New(4);
    TarnixTest::CollectFully();
    auto* stack = static_cast<Stack*>(GCHandle::GetTarget(handle));
    ASSERT_EQ(300, stack->GetCount());
    for (int32_t i = 299; i >= 0; --i)
        ASSERT_EQ("item " + std::to_string(i), ToUtf8(static_cast<String*>(stack->Pop())));
    GCHandle::Free(handle);
}
} // namespace StackTest
