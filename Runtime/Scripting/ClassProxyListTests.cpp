#include "Runtime/Scripting/ClassProxyList.h"

#include "Platform/Tarnix/GCHandle.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Scripting/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace
{
    // Where the list's first proxy sits in the registry (the tests' own proxies register too).
    size_t FirstRegistryIndex()
    {
        const ScriptingManagedProxyRegistry* registry = ScriptingManagedProxyRegistry::Get();
        for (size_t i = 0; registry != nullptr && i < registry->GetCount(); ++i)
            if (strcmp(registry->GetEntry(i).name, ClassProxyList::Get(0).GetRegistrationName()) == 0)
                return i;
        return SIZE_MAX;
    }

    void ExpectCleared(const ScriptingClassProxy& proxy)
    {
        EXPECT_EQ(nullptr, proxy.klass) << proxy.GetRegistrationName();
        EXPECT_EQ(ScriptingGCHandle::kNoHandle, proxy.emptyArray.GetHandle()) << proxy.GetRegistrationName();
        EXPECT_EQ(0, proxy.emptyArray.GetWeakness());
    }
}

TEST(ClassProxyListTests, TheRegistryHoldsEveryProxyOnceInTableOrder)
{
    const ScriptingManagedProxyRegistry* registry = ScriptingManagedProxyRegistry::Get();
    ASSERT_NE(nullptr, registry);
    const size_t first = FirstRegistryIndex();
    ASSERT_NE(SIZE_MAX, first);
    ASSERT_LE(first + ClassProxyList::kCount, registry->GetCount());
    std::set<std::string> names;
    for (size_t i = 0; i < ClassProxyList::kCount; ++i)
    {
        EXPECT_STREQ(ClassProxyList::Get(i).GetRegistrationName(), registry->GetEntry(first + i).name) << i;
        names.insert(ClassProxyList::Get(i).GetRegistrationName());
    }
    EXPECT_EQ(ClassProxyList::kCount, names.size());

    // A second initialise pass registers nothing again.
    const size_t count = registry->GetCount();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    EXPECT_EQ(count, registry->GetCount());
}

TEST(ClassProxyListTests, RegistrationNamesFollowTheNamingRule)
{
    const struct
    {
        size_t index;
        const char* name;
    } cases[] = {
        { 0, "::Scripting::TrelmEngine::AI::NavMeshProxy" },
        { 10, "::Scripting::TrelmEngine::GUIStyleProxy" },
        { 102, "::Scripting::TrelmEngine::ParticleSystem::ParticleProxy" },
        { 137, "::Scripting::Trelm::Profiling::ProfilerMarker::AutoScopeProxy" },
        { 146, "::Scripting::TrelmEngine::ObjectProxy" },
        { 181, "::Scripting::TrelmEngine::Events::TrelmEvent_1Proxy" },
        { 312, "::Scripting::TrelmEngine::Experimental::PlayerLoop::PreUpdate::SendMouseEventsProxy" },
        { 433, "::Scripting::TrelmEngine::UIElements::UIR::UtilityProxy" },
        { 435, "::Scripting::TrelmEngine::Analytics::AnalyticsSessionInfoProxy" },
        { 440, "::Scripting::TrelmEngine::XR::XRDeviceProxy" },
        { 442, "::Scripting::TrelmEngine::Experimental::IntegratedSubsystem_1Proxy" },
        { 497, "::Scripting::TrelmEngine::Experimental::TerrainAPI::TerrainCallbacksProxy" },
        { 522, "::Scripting::TrelmEngine::TextCore::LowLevel::GlyphValueRecordProxy" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, ClassProxyList::Get(c.index).GetRegistrationName()) << c.index;
    EXPECT_EQ(&ClassProxyList::Get(146), &ClassProxyList::GetObjectProxy());
    EXPECT_EQ(&ClassProxyList::Get(10), &ClassProxyList::GetGUIStyleProxy());
    EXPECT_STREQ("TrelmEngine.CoreModule.dll", ClassProxyList::GetAssembly(146));
    EXPECT_STREQ("TrelmEngine.TextCoreModule.dll", ClassProxyList::GetAssembly(522));
}

TEST(ClassProxyListTests, LoadResolvesTheClassesTheImagesHoldAndReleaseGivesEveryHandleBack)
{
    {
        TestLogCapture quiet;
        ScriptingTest::CompleteTestCoreModule();
    }
    for (size_t i = 0; i < ClassProxyList::kCount; ++i)
        ExpectCleared(ClassProxyList::Get(i));
    EXPECT_EQ(-1, ClassProxyList::GetObjectProxy().GetField(0).offset);

    const uint32_t handlesBefore = Tarnix::GCHandle::GetCount();
    for (int start = 0; start < 2; ++start)
    {
        CommonScriptingClasses common;
        {
            TestLogCapture log;
            CommonScriptingClasses::Initialize(common);
            // Proxies never log: the test images lack most of these classes.
            for (const std::string& message : log.Messages())
                EXPECT_EQ(std::string::npos, message.find("Proxy")) << message;
        }
        size_t found = 0, arrays = 0;
        for (size_t i = 0; i < ClassProxyList::kCount; ++i)
        {
            const ScriptingClassProxy& proxy = ClassProxyList::Get(i);
            if (proxy.klass == nullptr)
            {
                ExpectCleared(proxy);
                continue;
            }
            ++found;
            ScriptingArrayPtr array = reinterpret_cast<ScriptingArrayPtr>(proxy.emptyArray.GetTarget());
            EXPECT_EQ(Scripting::CanCreateArray(proxy.klass), array != nullptr) << proxy.GetRegistrationName();
            if (array == nullptr)
                continue;
            ++arrays;
            EXPECT_EQ(0, Scripting::GetArrayLength(array));
            EXPECT_EQ(Scripting::GetArrayClass(proxy.klass, 1), Scripting::GetObjectClass(reinterpret_cast<ScriptingObjectPtr>(array)));
        }
        const ScriptingClassProxy& object = ClassProxyList::GetObjectProxy();
        EXPECT_EQ(ScriptingTest::EngineObject::StaticClass(), reinterpret_cast<Tarnix::Class*>(object.klass));
        EXPECT_EQ(Scripting::kWrapperNativePtrOffset, object.GetField(0).offset);
        EXPECT_NE(nullptr, object.GetField(0).field);
        EXPECT_STREQ("CachedPtr", object.GetField(0).name);
        // Object, the test core image's classes and the ones start-up completed it with.
        EXPECT_GT(found, 100u);
        EXPECT_LT(found, ClassProxyList::kCount);
        EXPECT_GT(arrays, 0u);
        // Each empty array is one strong handle, given back by its proxy's release (the
        // registry releases the tests' own proxies too).
        const uint32_t handlesLoaded = Tarnix::GCHandle::GetCount();
        for (size_t i = 0; i < ClassProxyList::kCount; ++i)
            ClassProxyList::Get(i).Release();
        EXPECT_EQ(handlesLoaded - arrays, Tarnix::GCHandle::GetCount());

        CommonScriptingClasses::Release(common);
        EXPECT_EQ(handlesBefore, Tarnix::GCHandle::GetCount());
        for (size_t i = 0; i < ClassProxyList::kCount; ++i)
            ExpectCleared(ClassProxyList::Get(i));
        EXPECT_EQ(-1, object.GetField(0).offset);
        EXPECT_EQ(nullptr, object.GetField(0).field);
    }
    ScriptingTest::InstallTestCoreTableSlots();
}
