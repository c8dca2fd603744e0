// The reflection probe's engine-called notices reach their delegates only when one is set.
#include "Scripts/Engine/Core/ReflectionProbe.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Method.h"
#include "Scripts/Engine/Core/Cubemap.h"

#include <gtest/gtest.h>

using namespace TrelmEngine;

namespace
{
// Records the last notice and counts them all. The state is static because Heard is bound without
// a target object, so it carries over between tests in the same process.
class ProbeListener : public Tarnix::Object
{
    TARNIX_CLASS(ProbeListener, Tarnix::Object)
public:
    static void Heard(ReflectionProbe* probe, int32_t probeEvent)
    {
        s_Probe = probe;
        s_Event = probeEvent;
        ++s_Calls;
    }
    static inline ReflectionProbe* s_Probe;
    static inline int32_t s_Event;
    static inline int s_Calls;
};

ReflectionProbe::ProbeChanged* ListenerDelegate()
{
    // The image and class are built on the first call only; each call then makes a new delegate
    // over the same method.
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsReflectionProbeTests.dll");
        return Tarnix::ClassBuilder<ProbeListener>(image, "Game", "ProbeListener").Method("Heard", &ProbeListener::Heard).Get();
    }();
    // The target is null because Heard is static, and 2 is its parameter count.
    return static_cast<ReflectionProbe::ProbeChanged*>(
        Tarnix::Delegate::Create(ReflectionProbe::ProbeChanged::StaticClass(), nullptr, s_Class->FindOwnMethod("Heard", 2)));
}
} // namespace

TEST(ReflectionProbeTests, NoticesReachTheDelegateOnlyWhenOneIsSet)
{
    auto* probe = static_cast<ReflectionProbe*>(ReflectionProbe::StaticClass()->NewObject());
    // Static counters outlive a test, so the count starts from a known zero.
    ProbeListener::s_Calls = 0;
    ReflectionProbe::CallReflectionProbeEvent(probe, 1);
    ReflectionProbe::CallSetDefaultReflection(nullptr);
    EXPECT_EQ(0, ProbeListener::s_Calls);

    ReflectionProbe::s_ProbeChanged = ListenerDelegate();
    ASSERT_NE(nullptr, ReflectionProbe::s_ProbeChanged);
    ReflectionProbe::CallReflectionProbeEvent(probe, 1);
    // Cleared as soon as the notice is sent, since the static field would otherwise keep the
    // listener attached for later tests.
    ReflectionProbe::s_ProbeChanged = nullptr;
    EXPECT_EQ(1, ProbeListener::s_Calls);
    EXPECT_EQ(probe, ProbeListener::s_Probe);
    EXPECT_EQ(1, ProbeListener::s_Event);
}
