#pragma once
// The engine-start glue of the application controller, and the engine stages it calls. The
// stages are the player's (start-up without and with graphics, the first scene, focus) and the
// graphics device's; the player installs them with SetEngineStartStages before
// UIApplicationMain. A stage left null counts as failed, with a line saying it is not built in.
// Main thread.

#include <cstdint>

class AsyncOperation;
class ScreenManager;

enum class GfxDeviceRenderer : int32_t;

struct EngineStartStages
{
    // The script runtime, with its assemblies and configuration folder. Default: MonoManager's.
    bool (*initializeScriptRuntime)(const char* assembliesFolder, const char* configFolder);
    // PlayerInitEngineNoGraphics(dataFolder, applicationFolder).
    bool (*initEngineNoGraphics)(const char* dataFolder, const char* applicationFolder);
    // CreateGfxDevice for a renderer (OpenGL ES 2, OpenGL ES 3, Metal); true when a device
    // results.
    bool (*createGfxDevice)(GfxDeviceRenderer renderer);
    // PlayerInitEngineGraphics().
    bool (*initEngineGraphics)();
    // PlayerLoadFirstScene(), synchronously; false when no first scene loaded, or its files did
    // not read.
    bool (*loadFirstScene)();
    // PlayerLoadFirstScene(), asynchronously: the load's operation with a reference for the
    // caller, null when none started.
    AsyncOperation* (*startFirstSceneLoad)();
    // Once the asynchronous load is done: false when no first scene loaded, or its files did not
    // read.
    bool (*firstSceneLoaded)();
    // SetPlayerFocus(focus).
    void (*setPlayerFocus)(bool focus);
    // One player frame once the first scene has loaded. Default: PlayerLoop.
    void (*runPlayerLoop)();
    // The engine's clean-up at termination (PlayerCleanup forced, the device, RuntimeCleanup).
    void (*cleanupEngine)();
};

const EngineStartStages& GetEngineStartStages();
void SetEngineStartStages(const EngineStartStages& stages);
// The script runtime's default start and the player loop, nothing else.
EngineStartStages DefaultEngineStartStages();

// Data folder = bundle + "Data": the script runtime (exit 1 on failure), the "res:" asset
// catalog, the engine without graphics (exit 1), the screen's default orientation request.
void TrelmStartEngineNoGraphics(const char* bundlePath);
// bundle/Data/Managed as assemblies and configuration folder; exit 1 on failure.
void TrelmInitScriptRuntime();
// The graphics device for the selected rendering API (exit 1 without one), then the engine's
// graphics stage (exit 1 on failure).
void TrelmStartEngineGraphics();
// The first scene: without the engine's splash screen synchronously (exit 1 when it fails to
// load); with it, its load is started with scene activation held back and the frames finish it
// (TrelmFinishFirstSceneLoad). Exit 1 when no load starts.
void TrelmLoadFirstScene();
// The asynchronous first-scene load until it is finished, else null.
AsyncOperation* TrelmPendingFirstSceneLoad();
// The pending load is done: released, the first scene marked loaded; exit 1 when it failed to
// load.
void TrelmFinishFirstSceneLoad();
void TrelmSetPlayerFocus(bool focus);
// The quit sequence: unmounts and frees the asset catalog's handler, releases a pending
// first-scene load, then the engine's clean-up. Once: later calls do nothing.
void TrelmCleanup();
// After TrelmCleanup the engine is gone for good: activation, frames and the pause functions
// do nothing.
bool TrelmEngineCleanedUp();

// The launch's orientation request for the player setting defaultScreenOrientation: 4 requests
// automatic rotation (5), the others go to RequestDefaultOrientation.
void TrelmRequestLaunchOrientation(ScreenManager& screen, int defaultScreenOrientation);
