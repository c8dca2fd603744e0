// The runtime reflection systems' script side: installing disposes only a replaced system, the
// wrapper ticks what is installed (false without one).
#include "Scripts/Engine/Core/ReflectionSystems.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Image.h"

#include <gtest/gtest.h>

using TrelmEngine::Experimental::Rendering::IReflectionProbeSystem;
using TrelmEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettings;

namespace
{
// A system of a script's own: counts its ticks and disposals, answers `changed`.
class CountingSystem : public Tarnix::Object
{
    TARNIX_CLASS(CountingSystem, Tarnix::Object)
public:
    // Returns the flag as it stands at the time of the call, so a test can change the answer
    // between ticks.
    bool TickRealtimeProbes()
    {
        ++ticks;
        return changed;
    }
    void Dispose() { ++disposals; }
    // Zero in a new object.
    int ticks;
    int disposals;
    bool changed;
};

CountingSystem* MakeSystem()
{
    // One class serves all the systems made here. It declares both interfaces because ticking and
    // disposing are looked up on different ones.
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsReflectionSystemsTests.dll");
        return Tarnix::ClassBuilder<CountingSystem>(image, "Game", "CountingSystem")
            .Method("TickRealtimeProbes", &CountingSystem::TickRealtimeProbes, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual)
            .Method("Dispose", &CountingSystem::Dispose, Tarnix::MethodAttributes::Public | Tarnix::MethodAttributes::Virtual)
            .Interface<IReflectionProbeSystem>()
            .Interface<Tarnix::IDisposable>()
            .Get();
    }();
    auto* system = static_cast<CountingSystem*>(s_Class->NewObject());
    // A new object's flag is false, the same answer as an empty wrapper gives; true lets a test
    // tell the two apart.
    system->changed = true;
    return system;
}

bool Tick()
{
    // Starts as true, so a false answer must have been written by the wrapper.
    bool result = true;
    ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()
        ->Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(result);
    return result;
}
} // namespace

TEST(ReflectionSystemsTests, InstallingDisposesOnlyAReplacedSystemAndTicksWhatIsInstalled)
{
    CountingSystem* first = MakeSystem();
    CountingSystem* second = MakeSystem();
    // Installed twice in a row: the second call meets the same object and must not dispose it.
    ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(first);
    ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(first);
    EXPECT_EQ(0, first->disposals) << "the same system twice";
    EXPECT_TRUE(Tick());
    first->changed = false;
    EXPECT_FALSE(Tick());
    // Both ticks reached the system, the one that answered false included.
    EXPECT_EQ(2, first->ticks);

    // Replacing disposes the first system once; the second is then the only one ticked.
    ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(second);
    EXPECT_EQ(1, first->disposals);
    EXPECT_TRUE(Tick());
    EXPECT_EQ(1, second->ticks);

    // Uninstalling disposes the second system, and also leaves the static wrapper empty for later
    // tests.
    ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
    EXPECT_EQ(1, second->disposals);
    EXPECT_FALSE(Tick()) << "nothing installed";
    // Still 1: the tick after uninstalling did not reach the old system.
    EXPECT_EQ(1, second->ticks);
    // The wrapper survives the uninstall; only its implementation is null.
    EXPECT_EQ(nullptr, ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()->GetImplementation());
}
