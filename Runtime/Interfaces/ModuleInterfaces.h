#pragma once
// Module interfaces: optional engine modules (GUI, physics, audio, animation, VR ...) are reached
// only through abstract interfaces that each module stores in its slot when it registers. A null
// slot means the module is left out, and callers skip the work behind it.
// Setters run on the main thread during start-up and module load (the VR slot also on device
// load and unload); getters may be called from any thread.
//
// Some slots have only a setter: nothing in the engine reads them. GetOcclusionCullingInterface
// and GetUnsetModuleInterfaceSlot have no setter: no module provides them, so they read null.

class IAnalytics;
class IAnimation;
class IAnimationStateNetworkProvider;
class IAudio;
class IEnlighten;
class IIMGUI;
class IInput;
class INetwork;
class IOcclusionCulling;
class IParticleSystem;
class IPhysics;
class IPhysics2D;
class IRaycast;
class IUISystem;
class IVRDevice;
class IWind;
class IXRPreInit;
namespace TextRendering { class ITextRendering; }

IIMGUI* GetIIMGUI();
void SetIIMGUI(IIMGUI* module);
IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* module);
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
void SetIUISystem(IUISystem* module);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* module);
IWind* GetIWind();
void SetIWind(IWind* module);
IParticleSystem* GetIParticleSystem();
void SetIParticleSystem(IParticleSystem* module);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* module);
// The 3-D physics raycaster (camera mouse events, particle collision).
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* module);
void SetIXRPreInit(IXRPreInit* module);
// Read only through IAnalyticsForwardEvent.
void SetIAnalytics(IAnalytics* module);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* module);
IAudio* GetIAudio();
void SetIAudio(IAudio* module);
IEnlighten* GetIEnlighten();
void SetIEnlighten(IEnlighten* module);
IInput* GetIInput();
void SetIInput(IInput* module);
void SetINetwork(INetwork* module);
// Null while no VR device is loaded.
IVRDevice* GetIVRDevice();
void SetIVRDevice(IVRDevice* module);

// The Game Center module's callback pump, run once per frame by the player loop; null until
// the module starts.
typedef void (*GameCenterCallbackPump)();
GameCenterCallbackPump GetGameCenterCallbackPump();
void SetGameCenterCallbackPump(GameCenterCallbackPump pump);

IOcclusionCulling* GetOcclusionCullingInterface();
// A slot that no module of this build fills (RoruzEzizud type queries, frame read-back ...).
template<class Interface> Interface* GetUnsetModuleInterfaceSlot() { return nullptr; }

// Hands a device or XR event to the analytics module; nothing happens without one.
class AnalyticsEventParams;
void IAnalyticsForwardEvent(const char* name, const AnalyticsEventParams& payload);
