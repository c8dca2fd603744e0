#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptSerializationTestTypes.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <gtest/gtest.h>

namespace SerializationTest
{
// A stored reference is resolved into a field only when the object's wrapper is of the field's
// class: a ScriptedThing (wrapped as TrelmEngine.Object) never lands in a FieldRules field.
TEST(ResolveObjectReferenceTests, TheObjectIsAnsweredOnlyForAFieldOfItsClass)
{
    ScriptingTest::InstallTestWrapperClassTable();
    ScriptedThing* thing = CreateObjectFromCode<ScriptedThing>();
    ASSERT_NE(nullptr, thing);
    const int32_t id = thing->GetInstanceID();
    ScriptingClassPtr wrapperClass = ScriptingTest::EngineObject::StaticClass();
    for (const uint32_t flags : { 0u, 0x800000u })
    {
        ScriptingObjectPtr wrapper = ResolveObjectReference(id, flags, wrapperClass);
        ASSERT_NE(nullptr, wrapper) << flags;
        EXPECT_EQ(thing, Scripting::GetNativePtrFromScriptWrapper(wrapper));
        EXPECT_EQ(wrapper, ResolveObjectReference(id, flags, Tarnix::Object::StaticClass())) << "a field of a base class";
        EXPECT_EQ(nullptr, ResolveObjectReference(id, flags, FieldRules::StaticClass())) << "a field of a derived class";
        EXPECT_EQ(nullptr, ResolveObjectReference(id, flags, nullptr));
        EXPECT_EQ(nullptr, ResolveObjectReference(0, flags, wrapperClass));
    }
    ::Object::DestroyObject(thing);
    EXPECT_EQ(nullptr, ResolveObjectReference(id, 0, wrapperClass));
    EXPECT_EQ(nullptr, ResolveObjectReference(id, 0x800000, wrapperClass));
}
} // namespace SerializationTest
