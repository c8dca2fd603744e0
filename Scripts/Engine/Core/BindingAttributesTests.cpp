// The binding attributes store what their constructors are given, and the name-taking ones of
// the name and method attributes refuse null, then empty, before storing anything.
#include "Scripts/Engine/Core/BindingAttributes.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TrelmEngine;
using ScriptingTest::Utf8;

namespace
{
// Only allocates: no Ctor has run on the result, so each test picks the overload it wants and
// calls it itself. The same object may be given to a second Ctor, which overwrites the fields of
// the first.
template<class A>
A* New()
{
    return static_cast<A*>(A::StaticClass()->NewObject());
}

Tarnix::String* Text(const char* text)
{
    return Tarnix::String::New(text);
}

// The class and parameter name of the exception the call raises.
std::string Refusal(const std::function<void()>& call)
{
    // The answer is a kind, a space and the parameter name, such as "null name" or "argument
    // name"; without an exception it is "none".
    Tarnix::Exception* raised = ScriptingTest::RaisedException(call);
    if (raised == nullptr)
        return "none";
    Tarnix::Class* klass = raised->GetClass();
    // m_ParamName belongs to ArgumentException, so the cast is made only after the class check;
    // other exceptions keep a null pointer here and an empty parameter name below.
    auto* argument = klass->HasParent(Tarnix::ArgumentException::StaticClass()) ? static_cast<Tarnix::ArgumentException*>(raised) : nullptr;
    // The null test has to come first. ArgumentNullException derives from ArgumentException, so
    // with the order reversed a refused null would read "argument".
    const char* kind = klass->HasParent(Tarnix::ArgumentNullException::StaticClass()) ? "null" : argument ? "argument" : "other";
    return std::string(kind) + " " + (argument ? Utf8(argument->m_ParamName) : "");
}
} // namespace

TEST(BindingAttributesTests, NameTakingConstructorsRefuseNullThenEmpty)
{
    // Every row constructs a fresh object, so no row depends on what an earlier call stored.
    const struct
    {
        const char* what;
        std::function<void(Tarnix::String*)> construct;
    } cases[] = {
        {"name", [](Tarnix::String* n) { New<BindingNameAttribute>()->Ctor(n); }},
        {"field", [](Tarnix::String* n) { New<BindingFieldNameAttribute>()->Ctor(n); }},
        {"method", [](Tarnix::String* n) { New<BindingMethodAttribute>()->Ctor(n, true, true); }},
        {"property", [](Tarnix::String* n) { New<BindingPropertyAttribute>()->Ctor(n, true, 3); }},
        {"free function", [](Tarnix::String* n) { New<BindingFreeFunctionAttribute>()->Ctor(n, true); }},
        {"type", [](Tarnix::String* n) { New<BindingTypeAttribute>()->Ctor(n); }},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ("null name", Refusal([&] { c.construct(nullptr); })) << c.what;
        EXPECT_EQ("argument name", Refusal([&] { c.construct(Tarnix::String::Empty()); })) << c.what;
        // An ordinary name must pass through the same constructor, which shows that the two
        // refusals above come from the value and not from the overload.
        EXPECT_EQ("none", Refusal([&] { c.construct(Text("Get")); })) << c.what;
    }
    // A refused name leaves every field at its default.
    BindingPropertyAttribute* property = New<BindingPropertyAttribute>();
    // Refusal is used here just to catch the exception; its answer is dropped. The arguments true
    // and 3 differ from the defaults false and 0, so a field written before the name check would
    // show.
    Refusal([&] { property->Ctor(Tarnix::String::Empty(), true, 3); });
    EXPECT_EQ(nullptr, property->m_Name);
    EXPECT_FALSE(property->m_IsFreeFunction);
    EXPECT_EQ(0, property->m_TargetKind);
}

TEST(BindingAttributesTests, ConstructorsStoreTheirArgumentsAndDefaults)
{
    BindingClassAttribute* named = New<BindingClassAttribute>();
    named->Ctor(Text("Grid"));
    EXPECT_EQ("Grid", Utf8(named->m_Name));
    EXPECT_EQ("class Grid", Utf8(named->m_QualifiedName));
    // The explicit qualified name replaces the derived one entirely; no "class " is put before it.
    named->Ctor(Text("Grid"), Text("struct Grid"));
    EXPECT_EQ("struct Grid", Utf8(named->m_QualifiedName));

    BindingAccessorAttribute* accessor = New<BindingAccessorAttribute>();
    accessor->Ctor(Text("GetGrid"));
    EXPECT_TRUE(accessor->m_IsPointer);
    accessor->Ctor(Text("GetGrid"), false);
    EXPECT_FALSE(accessor->m_IsPointer);

    BindingMethodAttribute* method = New<BindingMethodAttribute>();
    // The arguments are isFreeFunction, then isThreadSafe, while the fields are declared the other
    // way round. Passing true and false makes a swap of the two visible.
    method->Ctor(Text("Cell"), true, false);
    EXPECT_TRUE(method->m_IsFreeFunction);
    EXPECT_FALSE(method->m_IsThreadSafe);
    EXPECT_FALSE(method->m_RaisesException);

    BindingFreeFunctionAttribute* free = New<BindingFreeFunctionAttribute>();
    free->Ctor();
    EXPECT_TRUE(free->m_IsFreeFunction);
    EXPECT_EQ(nullptr, free->m_Name);
    // The bool of this overload means thread-safe, unlike the second argument of
    // BindingMethodAttribute; the free-function flag is set without being asked for.
    free->Ctor(Text("Cells"), true);
    EXPECT_TRUE(free->m_IsFreeFunction);
    EXPECT_TRUE(free->m_IsThreadSafe);

    BindingPropertyAttribute* property = New<BindingPropertyAttribute>();
    property->Ctor(Text("size"), true, 2);
    EXPECT_TRUE(property->m_IsFreeFunction);
    EXPECT_EQ(2, property->m_TargetKind);

    BindingTypeAttribute* type = New<BindingTypeAttribute>();
    // This overload takes a header, not a name, so m_Name must stay null.
    type->Ctor(4, Text("Grid.h"));
    EXPECT_EQ(4, type->m_Options);
    EXPECT_EQ("Grid.h", Utf8(type->m_Header));
    EXPECT_EQ(nullptr, type->m_Name);

    BindingRaisesAttribute* raises = New<BindingRaisesAttribute>();
    raises->Ctor();
    EXPECT_TRUE(raises->m_Raises);
    BindingIncludeAttribute* include = New<BindingIncludeAttribute>();
    include->Ctor(Text("Grid.h"), -1);
    EXPECT_EQ(-1, include->m_Order);

    // Registered parameterless constructors run as the runtime's "new": flags they set are set.
    Tarnix::Object* threadSafe = BindingThreadSafeAttribute::StaticClass()->NewObject();
    // This goes through the registered class instead of calling Ctor directly. ASSERT ends the
    // test if no constructor ran, before the flag is read.
    ASSERT_TRUE(BindingThreadSafeAttribute::StaticClass()->RunDefaultConstructor(threadSafe));
    EXPECT_TRUE(static_cast<BindingThreadSafeAttribute*>(threadSafe)->m_ThreadSafe);
    Tarnix::Object* writable = BindingWritableSelfAttribute::StaticClass()->NewObject();
    ASSERT_TRUE(BindingWritableSelfAttribute::StaticClass()->RunDefaultConstructor(writable));
    EXPECT_TRUE(static_cast<BindingWritableSelfAttribute*>(writable)->m_WritableSelf);
    // A marker has no field to look at, so the successful run is the whole check.
    EXPECT_TRUE(BindingNotNullAttribute::StaticClass()->RunDefaultConstructor(BindingNotNullAttribute::StaticClass()->NewObject()));
}
