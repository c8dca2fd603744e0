#include "Runtime/Interfaces/ModuleInterfaces.h"

#include "Runtime/Interfaces/IAnalytics.h"

#include <gtest/gtest.h>

#include <string>

// Stand-ins for module interfaces: the registry only stores pointers to them.
class IAudio { public: int id = 1; };
class IVRDevice { public: int id = 2; };
class IRaycast {};
class IAnimation {};
namespace TextRendering { class ITextRendering {}; }
class AnalyticsEventParams { public: int value = 0; };

namespace
{
    class RecordingAnalytics : public IAnalytics
    {
    public:
        bool ReportApiUsage(const char*) override { return false; }
        bool SendEventWithParams(const char*, const AnalyticsEventParams&, int, const char*) override { return false; }
        // IAnalyticsForwardEvent passes two arguments and lands in this overload, so it alone
        // records what arrived.
        bool SendEventWithParams(const char* name, const AnalyticsEventParams& params) override
        {
            lastName = name;
            lastValue = params.value;
            ++calls;
            return true;
        }
        bool RegisterEvent(const char*, int, int, const char*, int, const char*, const char*) override { return false; }

        std::string lastName;
        int lastValue = 0;
        int calls = 0;
    };

    // Declared but never defined: the getter template only returns a null pointer, so an
    // incomplete type is enough.
    class RoruzEzizudQuery;
}

TEST(ModuleInterfacesTests, SlotsStartEmptyAndKeepWhatModulesStore)
{
    // Holds only if nothing in the process has filled these slots before this test runs.
    EXPECT_EQ(nullptr, GetIAudio());
    EXPECT_EQ(nullptr, GetIVRDevice());

    IAudio audio;
    IVRDevice device;
    IRaycast raycast;
    IAnimation animation;
    TextRendering::ITextRendering text;
    SetIAudio(&audio);
    SetIVRDevice(&device);
    SetIRaycast(&raycast);
    SetIAnimation(&animation);
    SetITextRendering(&text);
    EXPECT_EQ(&audio, GetIAudio());
    EXPECT_EQ(&device, GetIVRDevice());
    EXPECT_EQ(&raycast, GetIRaycast());
    EXPECT_EQ(&animation, GetIAnimation());
    EXPECT_EQ(&text, GetITextRendering());
    // Never set here, so it shows that the five setters above did not write into another module's
    // slot.
    EXPECT_EQ(nullptr, GetIPhysics());

    // Unloading the VR device clears its slot; the others keep theirs.
    SetIVRDevice(nullptr);
    EXPECT_EQ(nullptr, GetIVRDevice());
    EXPECT_EQ(&audio, GetIAudio());

    SetIAudio(nullptr);
    SetIRaycast(nullptr);
    SetIAnimation(nullptr);
    SetITextRendering(nullptr);
    EXPECT_EQ(nullptr, GetIAudio());

    EXPECT_EQ(nullptr, GetOcclusionCullingInterface());
    EXPECT_EQ(nullptr, GetUnsetModuleInterfaceSlot<RoruzEzizudQuery>());
}

TEST(ModuleInterfacesTests, AnalyticsEventsReachOnlyARegisteredModule)
{
    AnalyticsEventParams params;
    params.value = 42;
    IAnalyticsForwardEvent("vr_device_mirror_mode", params); // no module: nothing happens

    RecordingAnalytics analytics;
    SetIAnalytics(&analytics);
    IAnalyticsForwardEvent("deviceStatus", params);
    // One, not two: the event sent before registration was dropped, not kept for later delivery.
    EXPECT_EQ(1, analytics.calls);
    EXPECT_EQ("deviceStatus", analytics.lastName);
    EXPECT_EQ(42, analytics.lastValue);

    SetIAnalytics(nullptr);
    IAnalyticsForwardEvent("deviceStatus", params);
    EXPECT_EQ(1, analytics.calls);
}
