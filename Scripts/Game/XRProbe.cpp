/*
 * Reports the XR state of a running player as printed lines, driven by the script callbacks Awake,
 * Start and OnDestroy. RegisterXRProbe binds these and OnDeviceLoaded to script names and must run
 * before Awake, whose delegate looks its method up by name. Awake and OnDestroy subscribe and
 * unsubscribe with delegates from one helper, while Start takes a single reading of the settings
 * and the descriptor list.
 */
#include "Scripts/Game/XRProbe.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/VR/XRDevice.h"
#include "Scripts/Engine/XR/IntegratedSubsystem.h"
#include "Scripts/Engine/XR/SubsystemLists.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
namespace
{
TrelmEngine::XR::XRDevice::Handler* DeviceLoadedHandler(XRProbe* probe)
{
    using Handler = TrelmEngine::XR::XRDevice::Handler;
    // The name and the parameter count 1 must match the OnDeviceLoaded entry in RegisterXRProbe,
    // or the lookup misses.
    return static_cast<Handler*>(Tarnix::Delegate::Create(Handler::StaticClass(), probe, XRProbe::StaticClass()->FindOwnMethod("OnDeviceLoaded", 1)));
}
} // namespace

void XRProbe::Awake()
{
    TrelmEngine::XR::XRDevice::AddDeviceLoaded(DeviceLoadedHandler(this));
}

void XRProbe::OnDestroy()
{
    // Asks the helper for a delegate again, so the removal rests on it equalling Awake's by target
    // and method.
    TrelmEngine::XR::XRDevice::RemoveDeviceLoaded(DeviceLoadedHandler(this));
}

void XRProbe::OnDeviceLoaded(Tarnix::String* deviceName)
{
    std::printf("XRProbe: device loaded %s\n", deviceName != nullptr ? Tarnix::Utf8Of(deviceName).c_str() : "");
    std::fflush(stdout);
}

void XRProbe::Start()
{
    using TrelmEngine::Experimental::Internal_SubsystemDescriptors;
    std::printf("XRProbe: XRSettings.enabled %d\n", TrelmEngine::XR::XRSettings::GetEnabled() ? 1 : 0);
    Tarnix::List<TrelmEngine::Experimental::IntegratedSubsystemDescriptor*>* descriptors = Internal_SubsystemDescriptors::s_IntegratedDescriptors;
    // A null list counts as 0: the count line is still written and the loop is skipped.
    const int32_t count = descriptors != nullptr ? descriptors->Count() : 0;
    std::printf("XRProbe: descriptors %d\n", int(count));
    for (int32_t i = 0; i < count; ++i)
    {
        TrelmEngine::Experimental::IntegratedSubsystemDescriptor* descriptor = (*descriptors)[i];
        // A null entry prints as "null ptr 0" and keeps its place in the order.
        std::printf("XRProbe: %s ptr %d\n", descriptor != nullptr ? descriptor->GetClass()->GetName() : "null",
                    descriptor != nullptr && descriptor->GetPtr() != nullptr ? 1 : 0);
    }
    std::fflush(stdout);
}

void RegisterXRProbe(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<XRProbe>(game, GameNames::kNamespace, GameNames::kXRProbeClass)
        .Method("Awake", &XRProbe::Awake)
        .Method("Start", &XRProbe::Start)
        .Method("OnDestroy", &XRProbe::OnDestroy)
        .Method("OnDeviceLoaded", &XRProbe::OnDeviceLoaded);
}
} // namespace Game
