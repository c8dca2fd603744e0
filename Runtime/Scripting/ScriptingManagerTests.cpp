/*
 * Runs a real ScriptingManager over the tests' own native types and script module, and checks the
 * lookups in both directions. The manager takes over the manager slot and the wrapper table, both
 * of them global. The test therefore deletes it and puts the test wrapper table back at the end.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

#include <gtest/gtest.h>

TEST(ScriptingManagerTests, NativeClassesMapToTheirModuleClassesAndBack)
{
    // The tests' module: ScriptedThing under the second namespace tried; UnscriptedThing has a
    // class that is no engine Object, so it is not used.
    Tarnix::Class* thing = ScriptingTest::ModuleScriptedThing::StaticClass();
    Tarnix::Class* notEngine = ScriptingTest::ModuleUnscriptedThing::StaticClass();
    ASSERT_NE(nullptr, thing);
    EXPECT_EQ(thing, ScriptingManager::FindModuleClass("ScriptedThing", "Tests"));
    // The same class name under a module that does not exist finds nothing.
    EXPECT_EQ(nullptr, ScriptingManager::FindModuleClass("ScriptedThing", "Missing"));

    ScriptingManager* manager = TRELM_NEW(ScriptingManager, kMemScriptManager)(kMemScriptManager);
    EXPECT_EQ(manager, GetMonoManagerPtr());
    manager->RebuildClassTables();

    EXPECT_EQ(thing, manager->GetScriptingClassForRuntimeType(ScriptedThing::GetTypeStatic()->runtimeTypeIndex));
    // Without its own class a native class takes its nearest base's; never the root's.
    EXPECT_EQ(thing, manager->GetScriptingClassForRuntimeType(ScriptedChild::GetTypeStatic()->runtimeTypeIndex));
    EXPECT_EQ(nullptr, manager->GetScriptingClassForRuntimeType(UnscriptedThing::GetTypeStatic()->runtimeTypeIndex));
    // An index past the end of the table is answered with null.
    EXPECT_EQ(nullptr, manager->GetScriptingClassForRuntimeType(100000));

    EXPECT_EQ(ScriptedThing::GetTypeStatic(), manager->GetNativeTypeForClass(thing));
    // The class was rejected for not being an engine Object, so it was never entered in the
    // reverse map either.
    EXPECT_EQ(nullptr, manager->GetNativeTypeForClass(notEngine));
    // The basic types come from the extra pairs, not from the walk over native classes.
    EXPECT_EQ(GetTypeManager().FindTypeByName("int"), manager->GetNativeTypeForClass(Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "Int32")));
    EXPECT_EQ(GetTypeManager().FindTypeByName("bool"), manager->GetNativeTypeForClass(Scripting::FindClassInImage(Scripting::GetCorlibImage(), "System", "Boolean")));
    EXPECT_EQ(nullptr, manager->GetNativeTypeForClass(nullptr));

    EXPECT_EQ(nullptr, manager->InstantiateObject(nullptr));
    EXPECT_EQ(0u, manager->GetAssemblyCount());
    // No assembly was loaded into this manager, so any index is out of range; the empty result
    // must still carry the string memory label.
    const core::string none = manager->GetAssemblyName(3);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(kMemString.identifier, none.get_memory_label().identifier);

    TRELM_DELETE(manager, kMemScriptManager);
    EXPECT_EQ(nullptr, GetMonoManagerPtr());
    // The manager's destructor has just removed the wrapper table, which later tests rely on.
    ScriptingTest::InstallTestWrapperClassTable();
}
