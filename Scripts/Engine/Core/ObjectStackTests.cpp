// The engine's object stack as the runtime builds it: its constructor readies the class
// library's stack under it.
#include "Scripts/Engine/Core/ObjectStack.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Image.h"

#include <gtest/gtest.h>

TEST(ObjectStackTests, TheRuntimesConstructorReadiesTheStack)
{
    Tarnix::Image* core = Tarnix::Image::Find("TrelmEngine.CoreModule.dll");
    ASSERT_NE(nullptr, core);
    Tarnix::Class* klass = core->FindClass("TrelmEngine", "ObjectStack");
    ASSERT_EQ(TrelmEngine::ObjectStack::StaticClass(), klass);
    EXPECT_TRUE(klass->HasParent(Tarnix::Stack::StaticClass()));
    auto* stack = static_cast<TrelmEngine::ObjectStack*>(klass->NewObject());
    ASSERT_TRUE(klass->RunDefaultConstructor(stack));
    Tarnix::Object* item = Tarnix::Stack::StaticClass()->NewObject();
    stack->Push(item);
    stack->Push(nullptr);
    EXPECT_EQ(2, stack->GetCount());
    EXPECT_EQ(nullptr, stack->Pop());
    EXPECT_EQ(item, stack->Pop());
}
