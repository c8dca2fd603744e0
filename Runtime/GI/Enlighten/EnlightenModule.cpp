/*
 * Owns the one runtime manager and the kit's allocator, and connects them to the engine's slots,
 * hooks and callbacks. The manager pointer doubles as the started flag: a second start returns at
 * once, and so does the engine's clean-up when the player's quit has already shut the module down.
 */
#include "Runtime/GI/Enlighten/EnlightenModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Rendering/Lights/GIDebugViewHooks.h"
#include "Runtime/GI/Enlighten/EnlightenReports.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Threads/TickClock.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
    EnlightenRuntimeManager* s_Manager = nullptr;
    Geo::AnsiAllocator* s_Allocator = nullptr;

    void OnPlayerQuit() { ShutdownEnlightenModule(); }

    // Called through the debug view hook; with no renderer set and no cycling it draws nothing.
    void DrawDebugView()
    {
        GIDebugViewRecord& record = GetGIDebugViewRecord();
        if (record.renderer != 0 || record.cycling)
            DrawGIDebugView(record, s_Manager, TicksToSeconds(GetTimeSinceStartupTicks()));
    }

    // Picks the irradiance format to match the engine's choice, once the engine's graphics
    // callback has run.
    void OnEngineGraphics()
    {
        SetEnlightenIrradianceFormat(IsRealtimeIrradianceRGB9e5() ? kIrradianceFormatRGB9e5 : kIrradianceFormatRGBM);
    }

    RegisterRuntimeInitializeAndCleanup s_ModuleNode([](void*) { StartEnlightenModule(); }, [](void*) { ShutdownEnlightenModule(); });
}

EnlightenRuntimeManager* GetEnlightenRuntimeManager()
{
    return s_Manager;
}

void StartEnlightenModule()
{
    if (s_Manager != nullptr)
        return;
    // The allocator goes in before the manager is built, so that kit allocations made during
    // construction already use it.
    s_Allocator = TRELM_NEW(Geo::AnsiAllocator, kMemGI)();
    Geo::SetMemoryAllocator(s_Allocator);
    InstallEnlightenReportHandler();
    s_Manager = TRELM_NEW(EnlightenRuntimeManager, kMemGI)();
    SetIEnlighten(s_Manager);
    SetRealtimeGIFalloffSource(s_Manager);
    GIDebugViewHooks hooks;
    hooks.drawDebugView = &DrawDebugView;
    SetGIDebugViewHooks(hooks);
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // The check keeps a callback from being registered twice and so called twice.
    if (!callbacks.BeforePlayerQuit().IsRegistered(&OnPlayerQuit))
        callbacks.BeforePlayerQuit().Register(&OnPlayerQuit);
    if (!callbacks.AfterEngineGraphics().IsRegistered(&OnEngineGraphics))
        callbacks.AfterEngineGraphics().Register(&OnEngineGraphics);
}

void ShutdownEnlightenModule()
{
    if (s_Manager == nullptr)
        return;
    // The engine's pointers and hooks are cleared first, so that nobody reaches the manager
    // through them while it is being destroyed.
    SetIEnlighten(nullptr);
    SetRealtimeGIFalloffSource(nullptr);
    SetGIDebugViewHooks({});
    ClearGIDebugView(GetGIDebugViewRecord());
    EnlightenRuntimeManager* manager = s_Manager;
    // Cleared before the delete, so GetEnlightenRuntimeManager returns null during destruction.
    s_Manager = nullptr;
    TRELM_DELETE(manager, kMemGI);
    UninstallEnlightenReportHandler();
    // The allocator outlives the manager, whose destruction may still free kit memory through it.
    Geo::SetMemoryAllocator(nullptr);
    TRELM_DELETE(s_Allocator, kMemGI);
    s_Allocator = nullptr;
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.BeforePlayerQuit().Unregister(&OnPlayerQuit);
    callbacks.AfterEngineGraphics().Unregister(&OnEngineGraphics);
}
