#include "Scripts/Engine/EngineScriptImages.h"

#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/Analytics/AnalyticsModuleRegistration.h"
#include "Scripts/Engine/Animation/AnimationModuleRegistration.h"
#include "Scripts/Engine/Audio/AudioSettings.h"
#include "Scripts/Engine/Core/CoreModuleRegistration.h"
#include "Scripts/Engine/GameCenter/GameCenterPlatform.h"
#include "Scripts/Engine/Grid/GridLayout.h"
#include "Scripts/Engine/IMGUI/IMGUIModuleRegistration.h"
#include "Scripts/Engine/ImageConversion/ImageConversion.h"
#include "Scripts/Engine/Input/NativeInputSystem.h"
#include "Scripts/Engine/Physics/Physics.h"
#include "Scripts/Engine/ParticleSystem/ParticleSystem.h"
#include "Scripts/Engine/Physics2D/Physics2D.h"
#include "Scripts/Engine/TextRendering/TextRenderingModuleRegistration.h"
#include "Scripts/Engine/Tilemap/Tilemaps.h"
#include "Scripts/Engine/UIModule/UIModuleRegistration.h"
#include "Scripts/Engine/VR/XRDevice.h"
#include "Scripts/Engine/WebRequest/WebRequestModuleRegistration.h"
#include "Scripts/Engine/WebRequestWWW/WWW.h"
#include "Scripts/Engine/XR/XRModuleRegistration.h"

void RegisterEngineScriptImages()
{
    Tarnix::Image::Create("TrelmEngine.dll");
    TrelmEngine::RegisterCoreModule(Tarnix::Image::Create("TrelmEngine.CoreModule.dll"));
    TrelmEngine::RegisterPhysicsModule(Tarnix::Image::Create("TrelmEngine.PhysicsModule.dll"));
    TrelmEngine::RegisterPhysics2DModule(Tarnix::Image::Create("TrelmEngine.Physics2DModule.dll"));
    TrelmEngine::RegisterAnimationModule(Tarnix::Image::Create("TrelmEngine.AnimationModule.dll"));
    Tarnix::Image* audio = Tarnix::Image::Create("TrelmEngine.AudioModule.dll");
    TrelmEngine::RegisterAudioModule(audio);
    RegisterPendingAudioModuleEntries(audio);
    TrelmEngine::RegisterParticleSystemModule(Tarnix::Image::Create("TrelmEngine.ParticleSystemModule.dll"));
    TrelmEngine::RegisterIMGUIModuleScripts(Tarnix::Image::Create("TrelmEngine.IMGUIModule.dll"));
    TrelmEngine::RegisterImageConversionModule(Tarnix::Image::Create("TrelmEngine.ImageConversionModule.dll"));
    TrelmEngine::RegisterGridModule(Tarnix::Image::Create("TrelmEngine.GridModule.dll"));
    TrelmEngine::RegisterTilemapModule(Tarnix::Image::Create("TrelmEngine.TilemapModule.dll"));
    // The canvas renderer's stream lists hold the text module's vertices: text first.
    TrelmEngine::RegisterTextRenderingModule(Tarnix::Image::Create("TrelmEngine.TextRenderingModule.dll"));
    TrelmEngine::RegisterUIModule(Tarnix::Image::Create("TrelmEngine.UIModule.dll"));
    TrelmEngine::RegisterTrelmWebRequestModule(Tarnix::Image::Create("TrelmEngine.TrelmWebRequestModule.dll"));
    TrelmEngine::RegisterTrelmWebRequestWWWModule(Tarnix::Image::Create("TrelmEngine.TrelmWebRequestWWWModule.dll"));
    TrelmEngine::SocialPlatforms::GameCenter::RegisterGameCenterModule(Tarnix::Image::Create("TrelmEngine.GameCenterModule.dll"));
    TrelmEngineInternal::Input::RegisterInputModule(Tarnix::Image::Create("TrelmEngine.InputModule.dll"));
    TrelmEngine::RegisterTrelmAnalyticsModule(Tarnix::Image::Create("TrelmEngine.TrelmAnalyticsModule.dll"));
    TrelmEngine::RegisterXRModule(Tarnix::Image::Create("TrelmEngine.XRModule.dll"));
    TrelmEngine::XR::RegisterVRModule(Tarnix::Image::Create("TrelmEngine.VRModule.dll"));
}
