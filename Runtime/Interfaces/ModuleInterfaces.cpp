/*
 * Keeps one process-wide atomic pointer per optional module; most of the free functions below are
 * thin wrappers that load or store one of them. A module becomes reachable when its pointer is
 * stored and is withdrawn by storing null. The slots own nothing: a setter neither deletes the
 * previous module nor waits for threads that still hold its pointer, so a module must outlive
 * those uses. Analytics has no getter, and its pointer is used only to forward events.
 */
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include "Runtime/Interfaces/IAnalytics.h"

#include <atomic>

namespace
{
    // Constant-initialised: a slot can be read before any start-up code runs.
    template<class Interface>
    struct Slot
    {
        std::atomic<Interface*> pointer{nullptr};
        // Acquire pairs with the release in Set: a thread that sees the pointer also sees
        // everything the storing thread wrote before it, such as the module's constructed members.
        Interface* Get() const { return pointer.load(std::memory_order_acquire); }
        void Set(Interface* module) { pointer.store(module, std::memory_order_release); }
    };

    Slot<IIMGUI> s_IMGUI;
    Slot<IPhysics> s_Physics;
    Slot<TextRendering::ITextRendering> s_TextRendering;
    Slot<IUISystem> s_UISystem;
    Slot<IAnimation> s_Animation;
    Slot<IWind> s_Wind;
    Slot<IParticleSystem> s_ParticleSystem;
    Slot<IPhysics2D> s_Physics2D;
    Slot<IRaycast> s_Raycast;
    Slot<IXRPreInit> s_XRPreInit;
    Slot<IAnalytics> s_Analytics;
    // GameCenterCallbackPump is already a pointer type, so Slot, which holds an Interface*, does
    // not fit; its accessors spell out the same acquire and release orders by hand.
    std::atomic<GameCenterCallbackPump> s_GameCenterCallbackPump{nullptr};
    Slot<IAnimationStateNetworkProvider> s_AnimationStateNetworkProvider;
    Slot<IAudio> s_Audio;
    Slot<IEnlighten> s_Enlighten;
    Slot<IInput> s_Input;
    Slot<INetwork> s_Network;
    Slot<IVRDevice> s_VRDevice;
}

IIMGUI* GetIIMGUI() { return s_IMGUI.Get(); }
void SetIIMGUI(IIMGUI* module) { s_IMGUI.Set(module); }
IPhysics* GetIPhysics() { return s_Physics.Get(); }
void SetIPhysics(IPhysics* module) { s_Physics.Set(module); }
TextRendering::ITextRendering* GetITextRendering() { return s_TextRendering.Get(); }
void SetITextRendering(TextRendering::ITextRendering* module) { s_TextRendering.Set(module); }
void SetIUISystem(IUISystem* module) { s_UISystem.Set(module); }
IAnimation* GetIAnimation() { return s_Animation.Get(); }
void SetIAnimation(IAnimation* module) { s_Animation.Set(module); }
GameCenterCallbackPump GetGameCenterCallbackPump() { return s_GameCenterCallbackPump.load(std::memory_order_acquire); }
void SetGameCenterCallbackPump(GameCenterCallbackPump pump) { s_GameCenterCallbackPump.store(pump, std::memory_order_release); }
IWind* GetIWind() { return s_Wind.Get(); }
void SetIWind(IWind* module) { s_Wind.Set(module); }
IParticleSystem* GetIParticleSystem() { return s_ParticleSystem.Get(); }
void SetIParticleSystem(IParticleSystem* module) { s_ParticleSystem.Set(module); }
IPhysics2D* GetIPhysics2D() { return s_Physics2D.Get(); }
void SetIPhysics2D(IPhysics2D* module) { s_Physics2D.Set(module); }
IRaycast* GetIRaycast() { return s_Raycast.Get(); }
void SetIRaycast(IRaycast* module) { s_Raycast.Set(module); }
void SetIXRPreInit(IXRPreInit* module) { s_XRPreInit.Set(module); }
void SetIAnalytics(IAnalytics* module) { s_Analytics.Set(module); }
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider() { return s_AnimationStateNetworkProvider.Get(); }
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module) { s_AnimationStateNetworkProvider.Set(module); }
IAudio* GetIAudio() { return s_Audio.Get(); }
void SetIAudio(IAudio* module) { s_Audio.Set(module); }
IEnlighten* GetIEnlighten() { return s_Enlighten.Get(); }
void SetIEnlighten(IEnlighten* module) { s_Enlighten.Set(module); }
IInput* GetIInput() { return s_Input.Get(); }
void SetIInput(IInput* module) { s_Input.Set(module); }
void SetINetwork(INetwork* module) { s_Network.Set(module); }
IVRDevice* GetIVRDevice() { return s_VRDevice.Get(); }
void SetIVRDevice(IVRDevice* module) { s_VRDevice.Set(module); }

IOcclusionCulling* GetOcclusionCullingInterface() { return nullptr; }

void IAnalyticsForwardEvent(const char* name, const AnalyticsEventParams& payload)
{
    // The slot is loaded once, and the test and the call use that same copy; a second Get could
    // return null if the slot were cleared in between. The call's result is dropped.
    if (IAnalytics* analytics = s_Analytics.Get())
        analytics->SendEventWithParams(name, payload);
}
