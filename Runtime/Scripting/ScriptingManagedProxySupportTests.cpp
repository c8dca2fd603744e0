/*
 * Replaces the process-wide proxy registry with a fresh one, fills it with known entries and
 * checks the order of loads and releases through a log of integers. Because the registry is shared
 * state, its earlier entries are copied out first. They are registered again in another fresh
 * registry at the end.
 */
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
    std::vector<int> s_Calls;
    template<int N> void Load() { s_Calls.push_back(N); }
    void Release() { s_Calls.push_back(-1); }
}

TEST(ScriptingManagedProxySupportTests, ProxiesLoadAndReleaseInRegistrationOrder)
{
    // Made by the runtime-initialise run of engine start-up.
    ASSERT_NE(nullptr, ScriptingManagedProxyRegistry::Get());
    // The engine's proxies go back into the new registry afterwards, for the tests after this one.
    std::vector<ScriptingManagedProxyRegistry::Entry> engineProxies;
    for (size_t i = 0; i < ScriptingManagedProxyRegistry::Get()->GetCount(); ++i)
        engineProxies.push_back(ScriptingManagedProxyRegistry::Get()->GetEntry(i));
    ScriptingManagedProxyRegistry::Destroy();
    EXPECT_EQ(nullptr, ScriptingManagedProxyRegistry::Get());
    ScriptingManagedProxyRegistry::Create();
    ScriptingManagedProxyRegistry& registry = *ScriptingManagedProxyRegistry::Get();

    // An Entry holds a bare name pointer, so the strings are static to outlive the test body. All
    // 129 are made before the first is registered, because a growing vector may move them.
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 129; ++i)
        names.push_back("::Scripting::Game::Proxy" + std::to_string(i));
    for (int i = 0; i < 129; ++i)
        registry.Register(names[i].c_str(), i % 2 == 0 ? &Load<0> : &Load<1>, i == 5 ? nullptr : &Release);
    ASSERT_EQ(129u, registry.GetCount());
    for (int i = 0; i < 129; ++i)
        ASSERT_EQ(names[i], registry.GetEntry(i).name);

    s_Calls.clear();
    registry.LoadAll();
    ASSERT_EQ(129u, s_Calls.size());
    // Even entries push 0 and odd ones 1, so the log has to read 0, 1, 0, 1 and so on.
    for (int i = 0; i < 129; ++i)
        EXPECT_EQ(i % 2, s_Calls[i]);
    s_Calls.clear();
    registry.ReleaseAll();
    EXPECT_EQ(128u, s_Calls.size()); // the entry without a release function is skipped

    ScriptingManagedProxyRegistry::Destroy();
    ScriptingManagedProxyRegistry::Create();
    for (const ScriptingManagedProxyRegistry::Entry& entry : engineProxies)
        ScriptingManagedProxyRegistry::Get()->Register(entry.name, entry.load, entry.release);
}
