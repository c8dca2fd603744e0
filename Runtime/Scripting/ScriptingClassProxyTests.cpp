/*
 * Runs three proxies against the test game image: a class that exists, one that does not, and a
 * nested one. The tests check the names built by the constructor, then call Load and Release
 * directly instead of going through the registry, and capture the log to show that failed lookups
 * stay silent.
 */
#include "Runtime/Scripting/ScriptingClassProxy.h"

#include "Platform/Tarnix/GameImage.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "TestSupport/ScriptingBackend/ScriptingTestTypes.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // One field that the class has and one that it lacks. The proxy writes its results into this
    // array, so the tests read them from here.
    ScriptingFieldProxy s_DerivedFields[] = {
        { -1, "Value", "value", nullptr },
        { -1, "Gone", "m_Gone", nullptr },
    };
    TRELM_SCRIPTING_CLASS_PROXY(s_DerivedProxy, Tarnix::kGameImageFileName, "Game", nullptr, "Derived", s_DerivedFields, 2);
    // The dotted namespace and the back-quote exercise both character replacements in the
    // registration name.
    TRELM_SCRIPTING_CLASS_PROXY(s_MissingProxy, Tarnix::kGameImageFileName, "Game.Deep", nullptr, "Gone`1", nullptr, 0);
    TRELM_SCRIPTING_CLASS_PROXY(s_NestedProxy, Tarnix::kGameImageFileName, "Game", "Outer", "Inner", nullptr, 0);

    bool IsRegistered(const char* name)
    {
        ScriptingManagedProxyRegistry* registry = ScriptingManagedProxyRegistry::Get();
        // With no registry the loop does not run and the answer is false.
        for (size_t i = 0; registry != nullptr && i < registry->GetCount(); ++i)
            if (std::strcmp(registry->GetEntry(i).name, name) == 0)
                return true;
        return false;
    }
}

TEST(ScriptingClassProxyTests, NamesFollowTheNamespaceOuterClassAndArity)
{
    EXPECT_STREQ("::Scripting::Game::DerivedProxy", s_DerivedProxy.GetRegistrationName());
    // "Game.Deep" becomes "Game::Deep" and "Gone`1" becomes "Gone_1", with "Proxy" added at the
    // end.
    EXPECT_STREQ("::Scripting::Game::Deep::Gone_1Proxy", s_MissingProxy.GetRegistrationName());
    EXPECT_STREQ("::Scripting::Game::Outer::InnerProxy", s_NestedProxy.GetRegistrationName());
    // The runtime-initialise run of start-up registered each (the registry's own tests later
    // replace the registry, so only the first of repeated runs sees the start-up one).
    static bool s_FirstRun = true;
    if (s_FirstRun)
    {
        EXPECT_TRUE(IsRegistered("::Scripting::Game::DerivedProxy"));
        EXPECT_TRUE(IsRegistered("::Scripting::Game::Outer::InnerProxy"));
    }
    s_FirstRun = false;
}

TEST(ScriptingClassProxyTests, LoadResolvesClassArrayAndFieldsReleaseDropsThem)
{
    TestLogCapture log;
    s_DerivedProxy.Load();
    ASSERT_EQ(ScriptingTest::Derived::StaticClass(), s_DerivedProxy.klass);
    // The handle has to be strong, since the proxy holds the array through nothing else.
    ASSERT_EQ(ScriptingGCHandle::kStrong, s_DerivedProxy.emptyArray.GetWeakness());
    ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(s_DerivedProxy.emptyArray.GetTarget());
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(0, Scripting::GetArrayLength(array));
    ASSERT_NE(nullptr, s_DerivedFields[0].field);
    EXPECT_EQ(Scripting::FindField(ScriptingTest::Derived::StaticClass(), "value"), s_DerivedFields[0].field);
    EXPECT_EQ(Scripting::GetFieldOffset(s_DerivedFields[0].field), s_DerivedFields[0].offset);
    EXPECT_GE(s_DerivedFields[0].offset, 16); // past the header
    EXPECT_EQ(-1, s_DerivedFields[1].offset); // a missing field stays unresolved
    EXPECT_EQ(nullptr, s_DerivedFields[1].field);

    s_DerivedProxy.Release();
    EXPECT_EQ(nullptr, s_DerivedProxy.klass);
    EXPECT_FALSE(s_DerivedProxy.emptyArray.HasHandle());
    EXPECT_EQ(ScriptingGCHandle::kNone, s_DerivedProxy.emptyArray.GetWeakness());
    EXPECT_EQ(-1, s_DerivedFields[0].offset);
    EXPECT_EQ(nullptr, s_DerivedFields[0].field);
    // Covers Load and Release together: the lookup of "m_Gone" failed without a message.
    EXPECT_EQ(0u, log.Count());
}

TEST(ScriptingClassProxyTests, AMissingClassLoadsAsNullWithoutAHandleOrAMessage)
{
    TestLogCapture log;
    s_MissingProxy.Load();
    // Loaded although the class is missing: the flag records the call, not its success.
    EXPECT_TRUE(s_MissingProxy.IsLoaded());
    EXPECT_EQ(nullptr, s_MissingProxy.klass);
    EXPECT_FALSE(s_MissingProxy.emptyArray.HasHandle());
    // Releasing a proxy that never got an array must work too, as the registry releases without
    // asking what was found.
    s_MissingProxy.Release();
    EXPECT_FALSE(s_MissingProxy.emptyArray.HasHandle());

    // A nested class is looked up with the empty namespace and its bare name.
    s_NestedProxy.Load();
    // Compared with the same lookup made directly, so the check is about which names are used.
    EXPECT_EQ(Scripting::FindClassInAssembly(Tarnix::kGameImageFileName, "", "Inner"), s_NestedProxy.klass);
    s_NestedProxy.Release();
    EXPECT_EQ(0u, log.Count());
}
