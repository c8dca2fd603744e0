/*
 * Ties the XR layer to the engine: the player loop's cells and frame hooks are passed on to the
 * frame-hook record, and two engine events to the subsystem manager. Loading makes the layer's
 * single objects, registers the subsystem kinds and joins the events; unloading leaves the events
 * and destroys the objects. One loaded flag gates both directions, so the loop may go on calling
 * the functions in the tables while the module is unloaded.
 */
#include "Modules/XR/XRModule.h"

#include "Modules/XR/PreInit/XRPreInit.h"
#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"
#include "Modules/XR/Subsystems/Input/Public/XRInputTrackingFacade.h"
#include "Modules/XR/Subsystems/Input/XRInputDevices.h"
#include "Modules/XR/Subsystems/Input/XRInputManager.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputTracking.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRSplashScreen.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

#include <iterator>

namespace
{
    bool s_Loaded = false;

    // Uses GetIfCreated so that the player loop never creates the record itself: with no user of
    // the hooks, a frame costs one test.
    XRFrameHooks* LoadedHooks()
    {
        return s_Loaded ? XRFrameHooks::GetIfCreated() : nullptr;
    }

    void EarlyUpdateCell(const ModuleFrame& frame)
    {
        if (XRFrameHooks* hooks = LoadedHooks())
        {
            // Set before the raise, so that callbacks read this frame's value. Nothing may touch
            // hooks after the raise, as a callback may have destroyed the record.
            hooks->frameFlag = frame.worldPlaying;
            hooks->RaiseEarlyUpdate();
        }
    }

    void UpdateCell(const ModuleFrame& frame)
    {
        if (XRFrameHooks* hooks = LoadedHooks())
        {
            hooks->frameFlag = frame.worldPlaying;
            hooks->RaiseUpdate();
        }
    }

    void FixedUpdateCell(const ModuleFrame& frame)
    {
        if (XRFrameHooks* hooks = LoadedHooks())
        {
            hooks->frameFlag = frame.worldPlaying;
            hooks->RaiseFixedUpdate();
        }
    }

    // The frame hooks are handed no ModuleFrame, so during these raises frameFlag still holds what
    // the last cell stored.
    void FrameStarted()
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaiseFrameStarted();
    }

    void FrameComplete()
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaiseFrameComplete();
    }

    void PostPresent()
    {
        if (XRFrameHooks* hooks = LoadedHooks())
            hooks->RaisePostPresent();
    }

    // Before the graphics device exists: every kind publishes its interface, then the manifests
    // are read again (after the pre-init library ran, whose trigger registered first).
    void BeforeGraphicsDevice()
    {
        XRSubsystemManager::Get().PublishInterfacesAndReload();
    }

    // The script images were (re)loaded: their mirrors of the instances are gone.
    void ScriptsLoaded()
    {
        if (XRSubsystemManager* manager = XRSubsystemManager::GetIfCreated())
        {
            // The instances go first, while the descriptors they were made from are still in
            // place; only then are the managed descriptors rebuilt. When no manager exists, a
            // script load does not create one.
            manager->DestroyAllSubsystems();
            manager->RebuildManagedDescriptors();
        }
    }

    const ModuleCell kCells[] = {
        {"Initialization/XREarlyUpdate", &EarlyUpdateCell},
        {"EarlyUpdate/XRUpdate", &UpdateCell},
        {"FixedUpdate/XRFixedUpdate", &FixedUpdateCell},
    };

    const ModuleFrameHooks kFrameHooks = {.frameStarted = &FrameStarted, .frameComplete = &FrameComplete, .framePostPresent = &PostPresent};
}

namespace
{
// A device's splash starts the first scene's load through the player.
void TakePlayerCalls(const ModulePlayerCalls& calls)
{
    // Reads the whole environment, changes one entry and writes it back, so that its other entries
    // survive.
    XRSplashScreen::Environment environment = XRSplashScreen::GetEnvironment();
    environment.loadFirstScene = calls.loadFirstScene;
    XRSplashScreen::SetEnvironment(environment);
}
} // namespace

// The row the engine reads. It keeps pointers to the tables above, which are static and last as
// long as the program.
const ModuleDescriptor kXRModule = {.name = "XR",
                                    .linkedRank = 19,
                                    .load = &LoadXRModule,
                                    .unload = &UnloadXRModule,
                                    .cells = kCells,
                                    .cellCount = std::size(kCells),
                                    .frameHooks = &kFrameHooks,
                                    .playerStarted = &TakePlayerCalls};

void LoadXRModule()
{
    if (s_Loaded)
        return;
    // Set before the work starts, so a nested call to load returns at once.
    s_Loaded = true;
    XRStats::RegisterInterface();
    XRTrace::RegisterInterface();
    // Has to stay ahead of the event registration below: the pre-init trigger joins the same event
    // from here and must run before BeforeGraphicsDevice reads the manifests.
    XRPreInit::Get();
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    // The manager may already exist with its kinds, and registering them again would double them.
    // After an unload it is new and empty, so a reload fills it again.
    if (manager.GetKinds().empty())
    {
        RegisterXRInputKind();
        RegisterXRExampleKind();
        RegisterXRCameraKind();
        RegisterXRDepthKind();
        RegisterXRMeshKind();
        RegisterXRPlaneKind();
        RegisterXRRaycastKind();
        RegisterXRReferencePointKind();
        RegisterXRSessionKind();
        RegisterXRDisplayKind();
    }
    // The input statics: the tracked nodes, the script-facing devices and facade, the legacy
    // joystick bridge (the input-system bridge is a module row of its own, Player/XRInput).
    XRInputTracking::Get();
    XRInputDevices::Get();
    XRInputTrackingFacade::Get();
    XRInputManager::Get();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The check keeps each handler on its event once; registered twice, it would reload the
    // manifests or destroy the subsystems twice per event.
    if (!callbacks.BeforeGfxDeviceCreation().IsRegistered(&BeforeGraphicsDevice))
        callbacks.BeforeGfxDeviceCreation().Register(&BeforeGraphicsDevice);
    if (!callbacks.ScriptsLoaded().IsRegistered(&ScriptsLoaded))
        callbacks.ScriptsLoaded().Register(&ScriptsLoaded);
}

void UnloadXRModule()
{
    if (!s_Loaded)
        return;
    // Cleared first, so that the cells and frame hooks raise nothing while the objects below are
    // being torn down.
    s_Loaded = false;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Must precede the manager's destruction: the handler reaches the manager through Get, without
    // asking whether it still exists.
    callbacks.BeforeGfxDeviceCreation().Unregister(&BeforeGraphicsDevice);
    callbacks.ScriptsLoaded().Unregister(&ScriptsLoaded);
    // The subsystems go first: their devices' disconnects reach the listeners.
    XRSubsystemManager::Destroy();
    // The input objects go in the reverse of the order in which LoadXRModule made them. The
    // pre-init object, made before all of them, goes last.
    XRInputManager::Destroy();
    XRInputTrackingFacade::Destroy();
    XRInputDevices::Destroy();
    XRInputTracking::Destroy();
    XRPreInit::Destroy();
}

bool IsXRModuleLoaded()
{
    return s_Loaded;
}
