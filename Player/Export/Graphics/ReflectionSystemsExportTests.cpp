// The runtime reflection systems between the engine and the script layer: the engine installs
// the built-in system, keeps the settings' wrapper until scripts mark it dirty, and ticks it
// into the probe manager's update.
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/Graphics/ReflectionSystemsExport.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystemSettings.h"
#include "Scripts/Engine/Core/ReflectionSystems.h"

#include <gtest/gtest.h>

namespace
{
    namespace Settings = ::ScriptableRuntimeReflectionSystemSettings;
    namespace ScriptRendering = TrelmEngine::Experimental::Rendering;

    class ReflectionSystemsExportTests : public ExportTest::Fixture
    {
    protected:
        ~ReflectionSystemsExportTests() override
        {
            ScriptRendering::ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
            Settings::ResetInstance();
        }
    };
}

TEST_F(ReflectionSystemsExportTests, TheEngineInstallsTheBuiltinSystemAndTicksItThroughTheWrapper)
{
    Settings::ResetInstance();
    ASSERT_TRUE(Settings::IsInstanceDirty());
    auto* wrapper = reinterpret_cast<ScriptRendering::ScriptableRuntimeReflectionSystemWrapper*>(Settings::GetInstance());
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, ScriptRendering::ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance());
    EXPECT_FALSE(Settings::IsInstanceDirty());
    // Nothing installed: the tick reports false.
    EXPECT_FALSE(Settings::TickRealtimeProbes(Settings::GetInstance()));
    EXPECT_FALSE(Settings::TickRealtimeProbes(nullptr));

    Settings::InstallBuiltinSystem();
    ASSERT_NE(nullptr, wrapper->GetImplementation());
    EXPECT_EQ(ScriptRendering::BuiltinRuntimeReflectionSystem::StaticClass(), wrapper->GetImplementation()->GetClass());
    // The built-in tick is the manager's update: nothing queued, so nothing finished.
    ASSERT_NE(nullptr, GetBuiltinRuntimeReflectionSystem());
    EXPECT_FALSE(Settings::TickRealtimeProbes(Settings::GetInstance()));
    EXPECT_FALSE(TickRealtimeReflectionProbes());
}

TEST_F(ReflectionSystemsExportTests, MarkingTheInstanceDirtyFetchesItAgain)
{
    Settings::GetInstance();
    EXPECT_FALSE(Settings::IsInstanceDirty());
    // Through the script API's internal call.
    ScriptRendering::ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance();
    EXPECT_TRUE(Settings::IsInstanceDirty());
    EXPECT_NE(nullptr, Settings::GetInstance());
    EXPECT_FALSE(Settings::IsInstanceDirty());
}
