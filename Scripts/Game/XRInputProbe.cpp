/*
 * Reports input in two ways: a delegate in the input system's static slot prints discovered
 * devices, while Update polls two axes and prints on a change. Awake fills the slot and raises its
 * flag; OnDestroy undoes both, but only if the slot still holds this probe's delegate.
 */
#include "Scripts/Game/XRInputProbe.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Input.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/Input/NativeInputSystem.h"
#include "Scripts/Game/GameNames.h"

#include <cstdio>

namespace Game
{
using TrelmEngineInternal::Input::NativeInputSystem;

void XRInputProbe::Awake()
{
    // The method is looked up by name and argument count, so both must match the registration of
    // OnDeviceDiscovered below.
    auto* listener = static_cast<NativeInputSystem::DeviceDiscoveredCallback*>(Tarnix::Delegate::Create(
        NativeInputSystem::DeviceDiscoveredCallback::StaticClass(), this, StaticClass()->FindOwnMethod("OnDeviceDiscovered", 2)));
    // Class initialisation is settled before the slot is written, so that a later first use cannot
    // run it over the stored listener.
    NativeInputSystem::StaticClass()->EnsureInitialized();
    // This replaces any listener already in the slot; it does not combine with it.
    Tarnix::Collector::Store(&NativeInputSystem::s_OnDeviceDiscovered, listener);
    NativeInputSystem::SetHasDeviceDiscoveredCallback(true);
}

void XRInputProbe::OnDestroy()
{
    NativeInputSystem::DeviceDiscoveredCallback* listener = NativeInputSystem::s_OnDeviceDiscovered;
    // With two probes, the second Awake takes over the slot, so destroying the first must leave
    // the second one's listener alone.
    if (listener == nullptr || listener->GetTarget() != this)
        return;
    NativeInputSystem::SetHasDeviceDiscoveredCallback(false);
    Tarnix::Collector::Store(&NativeInputSystem::s_OnDeviceDiscovered, static_cast<NativeInputSystem::DeviceDiscoveredCallback*>(nullptr));
}

void XRInputProbe::OnDeviceDiscovered(int32_t deviceId, Tarnix::String* description)
{
    // A null description prints as empty text, leaving just the device number.
    std::printf("XRInputProbe: device %d %s\n", int(deviceId), description != nullptr ? Tarnix::Utf8Of(description).c_str() : "");
    std::fflush(stdout);
}

void XRInputProbe::Update()
{
    using TrelmEngine::Input;
    const float rightTrigger = Input::GetAxis(Tarnix::String::New(GameNames::kXRRightTriggerAxis));
    const float trigger = Input::GetAxis(Tarnix::String::New(GameNames::kXRTriggerAxis));
    // The comparison is exact, so a change too small to show in three decimals still prints a
    // line. While both values equal the stored ones, nothing is written.
    if (rightTrigger == m_RightTrigger && trigger == m_Trigger)
        return;
    m_RightTrigger = rightTrigger;
    m_Trigger = trigger;
    std::printf("XRInputProbe: frame %d right trigger %.3f trigger %.3f\n", int(TrelmEngine::Time::GetFrameCount()), double(rightTrigger), double(trigger));
    std::fflush(stdout);
}

void RegisterXRInputProbe(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<XRInputProbe>(game, GameNames::kNamespace, GameNames::kXRInputProbeClass)
        .Field("m_RightTrigger", &XRInputProbe::m_RightTrigger)
        .Field("m_Trigger", &XRInputProbe::m_Trigger)
        .Method("Awake", &XRInputProbe::Awake)
        .Method("Update", &XRInputProbe::Update)
        .Method("OnDestroy", &XRInputProbe::OnDestroy)
        .Method("OnDeviceDiscovered", &XRInputProbe::OnDeviceDiscovered);
}
} // namespace Game
