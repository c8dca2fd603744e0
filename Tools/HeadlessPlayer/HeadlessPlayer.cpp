// HeadlessPlayer: the player without a window, in the platform layer's role: the script
// runtime with the engine's and the game's script images, the two start-up stages on the
// bundle's "Data" folder (naming each preloaded variant collection the graphics start warmed),
// the first scene loaded synchronously, frames of the player loop on the fixed 30 Hz clock, then
// the forced clean-up.
//
//     HeadlessPlayer <bundle folder> [frames]      (default 5)
//
// A failed stage prints its reason and the platform's line ("   engine initialization
// failed", "   gfx intialization failed"); the engine is cleaned up and the player exits with 1,
// as it does when no first scene loads or its files do not read.

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostClock.h"
#include "Platform/UIKit/UIAlertController.h"
#include "PlatformDependent/iPhonePlayer/HostScreen.h"
#include "PlatformDependent/iPhonePlayer/PlatformCallsIPhone.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Player/Export/BindAllInternalCalls.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Core/BootConfig/BootConfigData.h"
#include "Player/PlayerLifeCycle.h"
#include "Player/PlayerLoop.h"
#include "Player/PlayerStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/EngineScriptImages.h"
#include "Scripts/Engine/Networking/NetworkingScripts.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"
#include "Scripts/Game/GameScripts.h"
#include "Tools/HeadlessPlayer/BoardCornerProbe.h"
#include "Tools/HeadlessPlayer/DirectorProbe.h"
#include "Tools/HeadlessPlayer/ExceptionProbe.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 1136;

int FailStage(const char* line)
{
    std::printf("   %s\n", line);
    return 1;
}

// The graphics settings' preloaded variant collections after the start-up warmed them. The null
// device takes no warm-up triangle, so each collection's own state is what shows the warm-up.
void PrintPreloadedShaders()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return;
    for (const PPtr<ShaderVariantCollection>& listed : settings->m_PreloadedShaders)
        if (const ShaderVariantCollection* collection = listed.Get())
            std::printf("== preloaded shader variants '%s' (%zu shaders) %s\n", collection->GetName(), collection->GetShaders().size(),
                        collection->IsWarmedUp() ? "warmed up" : "not warmed up");
}

// The null device draws: it keeps the frame and colour-space state that the start-up and the
// frame ask of it, in CPU memory.
int RunWithDevice(int frames)
{
    GfxDevice* device = CreateNullGfxDevice();
    SetGfxDevice(device);
    SetHostScreenSize(kScreenWidth, kScreenHeight);
    int result = 0;
    if (!PlayerInitEngineGraphics())
        result = FailStage("gfx intialization failed");
    if (result == 0)
    {
        PrintPreloadedShaders();
        PlayerLoadFirstScene(false);
        const TrelmScene* scene = GetSceneManager().GetActiveScene();
        if (scene == nullptr)
        {
            std::printf("HeadlessPlayer: no first scene was loaded\n");
            result = 1;
        }
        else if (scene->HasLoadFailed())
        {
            std::printf("HeadlessPlayer: the first scene '%s' did not load\n", scene->GetName().c_str());
            result = 1;
        }
        else
        {
            std::printf("== first scene '%s' loaded (%zu roots)\n", scene->GetName().c_str(), scene->GetRootCount());
            for (int frame = 1; frame <= frames; ++frame)
            {
                PlayerLoop();
                HostClock::AdvanceTick();
                std::printf("== frame %d\n", frame);
            }
        }
    }
    PlayerCleanup(true);
    SetGfxDevice(nullptr);
    TRELM_DELETE(device, kMemGfxDevice);
    return result;
}

int Run(const char* bundleArgument, int frames, int argc, char** argv)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(bundleArgument, error);
    if (error)
    {
        std::printf("HeadlessPlayer: %s: %s\n", bundleArgument, error.message().c_str());
        return 1;
    }
    const core::string bundle(absolute.lexically_normal().c_str());
    const core::string data = AppendPathName(bundle, "Data");
    // A missing boot configuration leaves every option at its default.
    GetBootConfigData().InitFromFile(nullptr, 0, AppendPathName(data, "boot.config").c_str());
    // Nobody hears this player: start-up notices (the audio fall-back) read it as batch mode.
    GetBootConfigData().Set("batchmode", nullptr);
    const core::string managed = AppendPathName(data, "Managed");
    BindAllInternalCalls();
    if (!MonoManager::InitializeScriptingRuntime(managed.c_str(), data.c_str(), argc, const_cast<const char**>(argv)))
    {
        std::printf("HeadlessPlayer: the script runtime did not start\n");
        return 1;
    }
    RegisterEngineScriptImages();
    RegisterCanvasUIScripts(Tarnix::Image::Create(kCanvasUIImageFileName));
    RegisterNetworkingScripts(Tarnix::Image::Create(kNetworkingImageFileName));
    RegisterGameScriptImage();
    RegisterDirectorProbeScripts();
    // The first scene's own behaviours join the engine's classes before they are numbered.
    RegisterBoardCornerProbeType();
    RegisterDirectorProbeType();
    RegisterExceptionProbeType();
    if (!PlayerInitEngineNoGraphics(data.c_str(), bundle.c_str()))
    {
        // The engine's threads run by now: they stop before the process ends.
        FailStage("engine initialization failed");
        PlayerCleanup(true);
        return 1;
    }
    return RunWithDevice(frames);
}
}

// No host runs here, and no one sees an alert: its wait's first turn answers it.
class AlertAnswerer : public NSRunLoopInputSource
{
public:
    void deliverPendingEvents() override
    {
        if (UIAlertController* alert = UIAlertController::hostVisibleAlert())
            AnswerUnseenAlert(*alert);
    }
};

int main(int argc, char** argv)
{
    // Line by line even into a file: a run that dies (a sanitizer's report) still shows its last frame.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: HeadlessPlayer <bundle folder> [frames]\n");
        return 2;
    }
    const int frames = argc == 3 ? std::atoi(argv[2]) : 5;
    if (frames < 0)
    {
        std::fprintf(stderr, "HeadlessPlayer: the frame count must not be negative (got \"%s\")\n", argv[2]);
        return 2;
    }
    // Before the engine starts: its start-up already shows alerts through them. The clock is the
    // fixed one of a headless player (a tick a frame), so runs repeat: game time and the sound a
    // WAV output mixes on it.
    HostClock::UseFixed(30.0);
    AlertAnswerer answerer;
    NSRunLoop::mainRunLoop().setInputSource(&answerer);
    InstallIPhonePlatformHooks();
    RuntimeInitialize();
    const int result = Run(argv[1], frames, argc, argv);
    RuntimeCleanup();
    NSRunLoop::mainRunLoop().setInputSource(nullptr);
    std::fflush(stdout);
    return result;
}
