/*
 * Adapts the engine's managers, the scripting layer and the modules to the plain functions without
 * arguments that the cells of the player loop call. Installation resolves each system's name to a
 * cell index and stores a function there; from then on the loop reaches this code through the
 * function table, cell by cell. Many of the functions look up their manager when they run and test
 * the frame's state first, so a cell can stay installed while its manager is missing or rendering
 * is off. Module cells take one more step through s_ModuleCells, which hands them a fresh snapshot
 * of the frame. The shared statics have no locks and rely on the main thread.
 */
#include "Player/PlayerLoopSystems.h"

#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Rendering/Quality/AsyncUploadTimeSlice.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture/GPUFences.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer/IntermediateRendererManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Renderer/RendererScene.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadbackManaged.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DebugLines.h"
#include "Runtime/Misc/ScriptMessageQueue.h"
#include "Runtime/Core/Callbacks/EndOfFrameCallback.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Player/Player.h"
#include "Player/PlayerLifeCycle.h"
#include "Player/PlayerLoop.h"
#include "Player/Registration/ModuleTable.h"
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTextureManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Utilities/Argv.h"

#include <utility>

namespace
{
    bool IsRendering() { return GetPlayerRenderingEnabled(); }

    // The mask picks which kind of delayed call is due, so one manager serves the startup, fixed
    // and dynamic cells. With an empty manager slot the step does nothing, and the frame goes on.
    void RunDelayedCalls(int modeMask)
    {
        if (GetManagerBySlot(ManagerContext::kDelayedCallManager) != nullptr)
            GetDelayedCallManager().Update(modeMask);
    }

    // A core-module method with no arguments, or one int.
    void InvokeCoreMethod(size_t slot, bool withInt, int32_t value)
    {
        // A null method ends the call here without an error, so the cells that use this helper may
        // run before scripting can answer them. When withInt is false, value is ignored.
        ScriptingMethodPtr method = GetReadyCoreScriptingMethod(slot);
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        if (withInt)
            invocation.AddInt(value);
        invocation.Invoke();
    }

    // Answers 1 when there is no device, which keeps the branches for timing 0 shut. The answer
    // says nothing about the device itself, so callers that go on to touch the device test
    // IsGfxDeviceValid on their own.
    int PresentTiming() { return IsGfxDeviceValid() ? GetGfxDevice().GetPresentTiming() : 1; }

    // Written by CheckTexFieldInput in PreUpdate and read by ResetInputAxis in PostLateUpdate, so
    // it carries the text field state from before the scripts' update to the end of the same
    // frame.
    bool s_TextFieldInputAtCheck = false;

    // Sits in the Initialization phase, ahead of the script and module cells, so that the deltas
    // CurrentModuleFrame reads later belong to this frame and not to the one before.
    void PlayerUpdateTime()
    {
        if (TimeManager* time = GetTimeManagerPtr())
            time->Update();
    }

    // Fills cells that have no work to do here, so that their names still resolve to an installed
    // function instead of a null cell.
    void DoNothing() {}

    void ExecuteMainThreadJobs()
    {
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->ExecuteMainThreadJobs();
    }

    // With timing 0, PresentAfterDraw leaves a drawn frame unpresented unless a present was
    // requested. That frame is shown here, at the start of the next one. The pending test keeps a
    // frame that drew nothing new from being presented again.
    void PresentBeforeUpdate()
    {
        if (!IsBatchMode() && PresentTiming() == 0 && GetFramePendingPresent())
            PresentFrameWithHooks();
    }

    // The statistics of a frame held over by timing 0 must last until PresentBeforeUpdate has
    // shown it, so this cell has to come after that one. ProfilerEndFrame does the same reset for
    // timing 1, and as the two conditions exclude each other, an unchanged timing gives one reset
    // per frame.
    void ResetFrameStatsAfterPresent()
    {
        if (IsGfxDeviceValid() && PresentTiming() == 0)
            GetGfxDevice().ResetFrameStats();
    }

    void UpdatePreloading() { GetPreloadManager().UpdatePreloading(); }

    // Whether the pointer is over the screen (a locked cursor is hidden there).
    void ProcessMouseInWindow()
    {
        if (IsBatchMode())
            return;
        if (const InputManager* input = GetInputManagerPtr())
            GetScreenManager().UpdateCursorInsideWindow(input->GetMousePosition()[0], input->GetMousePosition()[1]);
    }

    void UpdateResolution() { GetScreenManager().ApplyPendingResolution(); }

    // The one-frame renderers of the frame before: the scene-wide ones and those left in the
    // cameras' lists (a camera that did not render keeps its list until here).
    void ClearIntermediateRenderers()
    {
        // The two owners are tested separately, so a missing scene does not keep the cameras'
        // lists from being cleared, and the other way round.
        if (RendererScene* scene = GetRendererSceneIfCreated())
            scene->ClearIntermediateRenderers();
        if (IntermediateRendererManager* cameras = IntermediateRendererManager::GetPtr())
            cameras->ClearAll();
    }

    // Renderers culled last frame but not this one hear "OnBecameInvisible", and every
    // renderer's visibility ages by a frame, so a renderer that comes back hears
    // "OnBecameVisible" again. Not while paused: a paused player does not cull.
    void RendererNotifyInvisible()
    {
        if (!IsRendering() || GetPlayerPause() != kPlayerRunning)
            return;
        if (RendererScene* scene = GetRendererSceneIfCreated())
            scene->NotifyInvisible();
    }

    // The renderers' world boxes follow this frame's transforms before any camera culls.
    void UpdateAllRenderers()
    {
        // The scene serves only as a sign that there can be renderers; the work itself is done by
        // the update manager, which is not asked for before a scene exists.
        if (GetRendererSceneIfCreated() != nullptr)
            RendererUpdateManager::Get().UpdateAll(nullptr);
    }

    // The cameras' one-frame renderers are done once the frame is presented.
    void ClearImmediateRenderers()
    {
        if (IntermediateRendererManager* cameras = IntermediateRendererManager::GetPtr())
            cameras->ClearAll();
    }

    void PlayerCleanupCachedData()
    {
        // The pool's step also moves buffers released with a delay one bucket on, and the GPU
        // fences the device passed leave their queue.
        GetRenderBufferManager().EndOfFrame();
        ProcessGPUFences();
        // The optional hook comes last, after the engine's own buffers and fences have moved on by
        // a frame.
        if (PlayerLoopFunctionTable::Hook hook = GetPlayerLoopFunctionTable().cachedDataCleanup)
            hook();
    }

    // Input is processed only while the frame flag is up, the same flag that modules see as
    // worldPlaying. InputEndFrame does not test it, so the end-of-frame step also runs in frames
    // that processed no input.
    void UpdateInputManager()
    {
        if (GetPlayerLoopFrameFlag())
        {
            if (InputManager* input = GetInputManagerPtr())
                input->ProcessInput();
        }
    }

    void ScriptRunDelayedStartupFrame() { RunDelayedCalls(kRunStartupFrame); }

    void ScriptRunBehaviourFixedUpdate()
    {
        if (GetPlayerLoopFrameFlag())
            GetFixedBehaviourManager().Update();
    }

    // Fixed-rate calls wait for the frame flag, as the fixed behaviours do. The startup and
    // dynamic cells call RunDelayedCalls without that test.
    void ScriptRunDelayedFixedFrameRate()
    {
        if (GetPlayerLoopFrameFlag())
            RunDelayedCalls(kRunFixedFrameRate);
    }

    void CheckTexFieldInput()
    {
        InputManager* input = GetInputManagerPtr();
        // A missing input manager counts as no text field input. The value is written on every
        // run, so a true from an earlier frame cannot linger.
        s_TextFieldInputAtCheck = input != nullptr && input->GetTextFieldInput();
    }

    void SendMouseEvents()
    {
        BuildSettings* settings = GetBuildSettingsPtr();
        // The build settings tell whether scripts use mouse events at all; when they do not, the
        // call into scripting is spared each frame. Missing settings count as no.
        if (GetPlayerLoopFrameFlag() && settings != nullptr && settings->usesOnMouseEvents)
            InvokeCoreMethod(CoreScriptingClassSlot::kSendMouseEvents_DoSendMouseEvents, true, 1);
    }

    // The graphics device's frame-end work may be due after the scripts' update or late update.
    void RunGfxHook(void (*hook)())
    {
        if (hook != nullptr)
            hook();
    }

    void ScriptRunBehaviourUpdate()
    {
        GetBehaviourManager().Update();
        // The hook slot is read after the behaviours have run, so a hook that is set or cleared
        // during their update already counts in this frame. The late update below follows the same
        // order.
        RunGfxHook(GetGfxPlayerLoopHooks().afterScriptUpdate);
    }
    void ScriptRunDelayedDynamicFrameRate() { RunDelayedCalls(kRunDynamicFrameRate); }
    void ScriptRunDelayedTasks()
    {
        // The slot is asked first, so the invoker is not reached while the method is unavailable.
        if (GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kTrelmSynchronizationContext_ExecuteTasks) != nullptr)
            Invoke_TrelmSynchronizationContext_ExecuteTasks(nullptr);
    }
    void ScriptRunBehaviourLateUpdate()
    {
        GetLateBehaviourManager().Update();
        RunGfxHook(GetGfxPlayerLoopHooks().afterScriptLateUpdate);
    }

    // The slot names do not give the order: the third runs before the second. When a module has a
    // frame-started callback, the second slot holds RunModulesFrameStarted, and beforeRender holds
    // InvokeOnBeforeRender, so scripts are called after the engine and the modules have started
    // the frame. Each slot is tested by itself, and an empty one does not stop those after it.
    void PlayerSendFrameStarted()
    {
        const PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
        if (table.frameStarted)
            table.frameStarted();
        if (table.frameStartedThird)
            table.frameStartedThird();
        if (table.frameStartedSecond)
            table.frameStartedSecond();
        if (table.beforeRender)
            table.beforeRender();
    }

    // The method takes no argument, so the 0 is never passed on.
    void InvokeOnBeforeRender() { InvokeCoreMethod(CoreScriptingClassSlot::kApplication_InvokeOnBeforeRender, false, 0); }

    // The slots are filled from the modules' frame hooks at installation, and A runs before B.
    // Geometry is emitted by a cell of its own, PlayerEmitCanvasGeometry, which keeps the same
    // order.
    void PlayerUpdateCanvases()
    {
        const PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
        if (table.canvasUpdateA)
            table.canvasUpdateA();
        if (table.canvasUpdateB)
            table.canvasUpdateB();
    }

    void PlayerEmitCanvasGeometry()
    {
        const PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
        if (table.canvasGeometryA)
            table.canvasGeometryA();
        if (table.canvasGeometryB)
            table.canvasGeometryB();
    }

    void UpdateCustomRenderTextures()
    {
        if (IsRendering() && IsGfxDeviceValid())
            if (CustomRenderTextureManager* manager = CustomRenderTextureManager::GetPtr())
                manager->Update(false);
    }

    // FinishFrameRendering and BatchModeUpdate share the work by mode: with rendering enabled, a
    // normal player renders here, while a batch mode player with a valid device only does the
    // device's frame bookkeeping there. With rendering disabled neither does anything.
    void FinishFrameRendering()
    {
        if (IsRendering() && !IsBatchMode())
            PlayerRender(false);
    }

    void BatchModeUpdate()
    {
        if (IsRendering() && IsBatchMode() && IsGfxDeviceValid())
            GetGfxDevice().FinishFrameBookkeeping();
    }

    void PlayerSendFrameComplete()
    {
        if (IsRendering())
            PlayerEndOfFrame(true);
    }

    // Closes the device's frame and presents it if this is the moment for it. When rendering is
    // off or in batch mode it returns before the last line, so a present request made earlier
    // stays set.
    void PresentAfterDraw()
    {
        if (!IsRendering() || IsBatchMode())
            return;
        const int timing = PresentTiming();
        // The frame is ended before any present, and only if one is open, as a frame may reach
        // this cell without having begun one on the device.
        if (IsGfxDeviceValid() && GetGfxDevice().IsInsideFrame())
            GetGfxDevice().EndFrame();
        // Timing 1 presents here each time. Timing 0 presents here only on request and otherwise
        // leaves the frame to PresentBeforeUpdate. With any other value, such as 2, nothing is
        // presented here.
        if (timing == 1 || (timing == 0 && GetPresentRequested()))
            PresentFrameWithHooks();
        // Cleared even when no present took place above, so a request counts for one frame and
        // cannot cause a second present later.
        SetPresentRequested(false);
    }

    void PlayerSendFramePostPresent()
    {
        if (IsRendering())
        {
            if (PlayerLoopFunctionTable::Hook hook = GetPlayerLoopFunctionTable().framePostPresent)
                hook();
        }
    }

    void InputEndFrame()
    {
        if (InputManager* input = GetInputManagerPtr())
            input->InputEndFrame();
    }

    // The profiler's frame callbacks follow the frame's end-of-frame work.
    void TriggerEndOfFrameCallbacks()
    {
        EndOfFrameCallback::TriggerAll();
        if (ProfilerManager* profiler = GetProfilerManager())
            profiler->InvokeThirdListCallbacks();
    }
    void GUIClearEvents() { GetGUIEventManager().Clear(); }
    // Whatever installed itself as the frame's sorting-group update (the sorting-group manager).
    void SortingGroupsUpdate() { GlobalCallbacks::Get().SortingGroupsUpdate().Invoke(); }

    // Shaders whose variant selection failed give up their failed sub-shaders once a frame.
    void ShaderHandleErrors() { Shader::RecheckQueuedShaders(); }

    // Resets the axes only when text field input began during this frame. False at the check and
    // true now resets them; true at both moments does not, so a field that stays active does not
    // trigger a reset every frame.
    void ResetInputAxis()
    {
        InputManager* input = GetInputManagerPtr();
        if (input != nullptr && input->GetTextFieldInput() && !s_TextFieldInputAtCheck)
            input->ResetInputAxes();
    }

    void MemoryFrameMaintenance() { GetMemoryManager().FrameMaintenance(false); }

    void ExecuteGameCenterCallbacks()
    {
        if (GameCenterCallbackPump pump = GetGameCenterCallbackPump())
            pump();
    }

    // The timing 1 half of the statistics reset: PresentAfterDraw has already shown the frame, so
    // its numbers can go at the frame's end. For timing 0 they are kept for
    // ResetFrameStatsAfterPresent.
    void ProfilerEndFrame()
    {
        if (IsGfxDeviceValid() && PresentTiming() == 1)
            GetGfxDevice().ResetFrameStats();
    }

    // What the modules' cells see of the frame, at the moment they run.
    ModuleFrame CurrentModuleFrame()
    {
        // Built anew for each module cell, so a pause or a change of focus made by an earlier
        // system is seen by the modules that run after it. Without a time manager the two deltas
        // keep the values ModuleFrame starts with.
        ModuleFrame frame;
        frame.worldPlaying = GetPlayerLoopFrameFlag();
        frame.playerPaused = GetPlayerPause() != kPlayerRunning;
        frame.playerFocused = GetPlayerFocus();
        frame.rendering = IsRendering();
        if (const TimeManager* time = GetTimeManagerPtr())
        {
            frame.deltaTime = time->GetDeltaTime();
            frame.unscaledDeltaTime = time->GetUnscaledDeltaTime();
        }
        return frame;
    }

    // The loop's cells are plain functions: a module's cell is run by the runner of the loop
    // cell it fills, which hands it the frame. One runner per loop cell, so any number of modules
    // fill any cells without a change here.
    void (*s_ModuleCells[kPlayerLoopSystemCount])(const ModuleFrame&) = {};

    // Calls its entry without a null test, so s_ModuleCells[Cell] has to be set before this runner
    // is put into the function table. The cell number is a template argument because a loop cell
    // holds a bare function pointer and has no room for data.
    template<size_t Cell>
    void RunModuleCell()
    {
        s_ModuleCells[Cell](CurrentModuleFrame());
    }

    // Turns a cell index known at run time into the matching instantiation. The pack counts up
    // from 0, so kRunners[5] is the address of RunModuleCell<5>. The index is not checked here: it
    // must lie below the length of the sequence, and the caller has already dropped negative ones.
    template<size_t... Cells>
    PlayerLoopSystem::UpdateFunction ModuleCellRunner(size_t cell, std::index_sequence<Cells...>)
    {
        static const PlayerLoopSystem::UpdateFunction kRunners[] = {&RunModuleCell<Cells>...};
        return kRunners[cell];
    }

    // One snapshot serves all modules, unlike the module cells, which each take their own.
    // Callbacks run in the order of the module table, and modules without one are passed over.
    void RunModulesFrameStarted()
    {
        const ModuleFrame frame = CurrentModuleFrame();
        for (const ModuleDescriptor* module : GetModuleTable())
            if (module->frameStarted != nullptr)
                module->frameStarted(frame);
    }

    // The realtime GI's frame, while its module runs.
    void EnlightenRuntimeUpdate()
    {
        if (EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager())
            manager->Update();
    }

    // The atlas manager's update, once the manager exists.
    void SpriteAtlasManagerUpdate()
    {
        if (const SpriteAtlasManagerUpdateHook hook = GetSpriteAtlasManagerUpdateHook())
            hook();
    }

    // The director's cells: its hooks, once the director made them.
    template<void (*DirectorPlayerLoopHooks::*Hook)()>
    void RunDirectorHook()
    {
        // The member pointer is a template argument, so each hook gets a function of its own
        // without parameters, as a cell needs. The hooks are read on every run, so one that is
        // filled in or emptied later takes effect without a new installation.
        if (void (*hook)() = GetDirectorPlayerLoopHooks().*Hook)
            hook();
    }

    // Stage 6 draws, so it runs only while the device is up and can render.
    void DirectorRenderImage()
    {
        if (IsGfxDeviceValid() && GetGfxDevice().IsRenderingSupported())
            RunDirectorHook<&DirectorPlayerLoopHooks::renderImage>();
    }

    // Pairs a loop cell's full name, phase and system joined by a slash, with the function to
    // store there. The name must match one that GetPlayerLoopCellIndex knows.
    struct InstalledSystem
    {
        const char* name;
        PlayerLoopSystem::UpdateFunction function;
    };

    // The order of these rows has no effect on the order of execution, since each name is looked
    // up and the cell's own position decides. The phase is part of the key:
    // ScriptRunDelayedDynamicFrameRate stands under both Update and PostLateUpdate, so dynamic
    // delayed calls are served twice a frame. If a name were listed twice, the later row would
    // win.
    const InstalledSystem kPlayerSystems[] = {
        {"Initialization/PlayerUpdateTime", &PlayerUpdateTime},
        {"Initialization/AsyncUploadTimeSlicedUpdate", &RunAsyncUploadTimeSlice},
        {"EarlyUpdate/GpuTimestamp", &DoNothing},
        {"EarlyUpdate/UpdateTextureStreamingManager", &UpdateTextureStreamingManager},
        {"EarlyUpdate/ClearLines", &DebugLines::Clear},
        {"EarlyUpdate/ExecuteMainThreadJobs", &ExecuteMainThreadJobs},
        {"EarlyUpdate/ClearIntermediateRenderers", &ClearIntermediateRenderers},
        {"EarlyUpdate/RendererNotifyInvisible", &RendererNotifyInvisible},
        {"EarlyUpdate/PresentBeforeUpdate", &PresentBeforeUpdate},
        {"EarlyUpdate/ResetFrameStatsAfterPresent", &ResetFrameStatsAfterPresent},
        {"EarlyUpdate/UpdateAsyncReadbackManager", &UpdateAsyncReadbackManager},
        {"EarlyUpdate/SpriteAtlasManagerUpdate", &SpriteAtlasManagerUpdate},
        {"EarlyUpdate/UpdatePreloading", &UpdatePreloading},
        {"EarlyUpdate/PlayerCleanupCachedData", &PlayerCleanupCachedData},
        {"EarlyUpdate/UpdateInputManager", &UpdateInputManager},
        {"EarlyUpdate/ProcessMouseInWindow", &ProcessMouseInWindow},
        {"EarlyUpdate/ScriptRunDelayedStartupFrame", &ScriptRunDelayedStartupFrame},
        {"EarlyUpdate/DirectorSampleTime", &RunDirectorHook<&DirectorPlayerLoopHooks::sampleTime>},
        {"FixedUpdate/DirectorFixedSampleTime", &RunDirectorHook<&DirectorPlayerLoopHooks::fixedSampleTime>},
        {"FixedUpdate/DirectorFixedUpdate", &RunDirectorHook<&DirectorPlayerLoopHooks::fixedUpdate>},
        {"FixedUpdate/DirectorFixedUpdatePostPhysics", &RunDirectorHook<&DirectorPlayerLoopHooks::fixedUpdatePostPhysics>},
        {"Update/DirectorUpdate", &RunDirectorHook<&DirectorPlayerLoopHooks::update>},
        {"PreLateUpdate/DirectorUpdateAnimationBegin", &RunDirectorHook<&DirectorPlayerLoopHooks::updateAnimationBegin>},
        {"PreLateUpdate/DirectorUpdateAnimationEnd", &RunDirectorHook<&DirectorPlayerLoopHooks::updateAnimationEnd>},
        {"PreLateUpdate/DirectorDeferredEvaluate", &RunDirectorHook<&DirectorPlayerLoopHooks::deferredEvaluate>},
        {"PostLateUpdate/DirectorLateUpdate", &RunDirectorHook<&DirectorPlayerLoopHooks::lateUpdate>},
        {"PostLateUpdate/DirectorRenderImage", &DirectorRenderImage},
        {"FixedUpdate/ClearLines", &DoNothing},
        {"FixedUpdate/ScriptRunBehaviourFixedUpdate", &ScriptRunBehaviourFixedUpdate},
        {"FixedUpdate/ScriptRunDelayedFixedFrameRate", &ScriptRunDelayedFixedFrameRate},
        {"PreUpdate/CheckTexFieldInput", &CheckTexFieldInput},
        {"PreUpdate/SendMouseEvents", &SendMouseEvents},
        {"Update/ScriptRunBehaviourUpdate", &ScriptRunBehaviourUpdate},
        {"Update/ScriptRunDelayedDynamicFrameRate", &ScriptRunDelayedDynamicFrameRate},
        {"Update/ScriptRunDelayedTasks", &ScriptRunDelayedTasks},
        {"PreLateUpdate/ScriptRunBehaviourLateUpdate", &ScriptRunBehaviourLateUpdate},
        {"PostLateUpdate/UpdateResolution", &UpdateResolution},
        {"PostLateUpdate/EnlightenRuntimeUpdate", &EnlightenRuntimeUpdate},
        {"PostLateUpdate/PlayerSendFrameStarted", &PlayerSendFrameStarted},
        {"PostLateUpdate/ScriptRunDelayedDynamicFrameRate", &ScriptRunDelayedDynamicFrameRate},
        {"PostLateUpdate/PlayerUpdateCanvases", &PlayerUpdateCanvases},
        {"PostLateUpdate/PlayerEmitCanvasGeometry", &PlayerEmitCanvasGeometry},
        {"PostLateUpdate/UpdateCustomRenderTextures", &UpdateCustomRenderTextures},
        {"PostLateUpdate/UpdateAllRenderers", &UpdateAllRenderers},
        {"PostLateUpdate/FinishFrameRendering", &FinishFrameRendering},
        {"PostLateUpdate/BatchModeUpdate", &BatchModeUpdate},
        {"PostLateUpdate/PlayerSendFrameComplete", &PlayerSendFrameComplete},
        {"PostLateUpdate/PresentAfterDraw", &PresentAfterDraw},
        {"PostLateUpdate/ClearImmediateRenderers", &ClearImmediateRenderers},
        {"PostLateUpdate/PlayerSendFramePostPresent", &PlayerSendFramePostPresent},
        {"PostLateUpdate/InputEndFrame", &InputEndFrame},
        {"PostLateUpdate/TriggerEndOfFrameCallbacks", &TriggerEndOfFrameCallbacks},
        {"PostLateUpdate/ProcessWebSendMessages", &DeliverQueuedMessages},
        {"PostLateUpdate/SortingGroupsUpdate", &SortingGroupsUpdate},
        {"PostLateUpdate/GUIClearEvents", &GUIClearEvents},
        {"PostLateUpdate/ShaderHandleErrors", &ShaderHandleErrors},
        {"PostLateUpdate/ResetInputAxis", &ResetInputAxis},
        {"PostLateUpdate/MemoryFrameMaintenance", &MemoryFrameMaintenance},
        {"PostLateUpdate/ExecuteGameCenterCallbacks", &ExecuteGameCenterCallbacks},
        {"PostLateUpdate/ProfilerEndFrame", &ProfilerEndFrame},
    };
}

// Stores the player's own functions first and the modules' afterwards, so a module that names a
// cell already filled replaces the player's function. Running it again writes the same entries
// once more. Slots for which no system or hook is found are left as they were.
void InstallPlayerLoopSystems()
{
    PlayerLoopFunctionTable& table = GetPlayerLoopFunctionTable();
    for (const InstalledSystem& system : kPlayerSystems)
    {
        const int cell = GetPlayerLoopCellIndex(system.name);
        TRELM_ASSERT_MSG(cell >= 0, "A player system names no cell of the player loop");
        // The index is tested again after the assert, so a name without a cell never becomes a
        // write in front of the array, even where the assert does not stop the program.
        if (cell >= 0)
            table.systems[cell] = system.function;
    }
    // The modules' cells, from the one table the class registration reads.
    bool frameStarted = false;
    for (const ModuleDescriptor* module : GetModuleTable())
    {
        // Only notes whether some module wants the callback. One shared function is installed
        // after the loop, because the table has a single slot while several modules may have a
        // callback.
        frameStarted |= module->frameStarted != nullptr;
        // Each slot here holds one function, so if two modules offer the same hook, the later one
        // in the module table wins. Null hooks are skipped and so cannot wipe out what an earlier
        // module stored.
        if (const ModuleFrameHooks* hooks = module->frameHooks)
        {
            if (hooks->canvasUpdateA != nullptr)
                table.canvasUpdateA = hooks->canvasUpdateA;
            if (hooks->canvasUpdateB != nullptr)
                table.canvasUpdateB = hooks->canvasUpdateB;
            if (hooks->canvasGeometryA != nullptr)
                table.canvasGeometryA = hooks->canvasGeometryA;
            if (hooks->canvasGeometryB != nullptr)
                table.canvasGeometryB = hooks->canvasGeometryB;
            if (hooks->displayRender != nullptr)
                table.displayRender = hooks->displayRender;
            if (hooks->frameStarted != nullptr)
                table.frameStarted = hooks->frameStarted;
            // The names differ on the two sides: a module's frameComplete goes into the table's
            // endOfFrame slot.
            if (hooks->frameComplete != nullptr)
                table.endOfFrame = hooks->frameComplete;
            if (hooks->framePostPresent != nullptr)
                table.framePostPresent = hooks->framePostPresent;
        }
        for (size_t i = 0; i < module->cellCount; ++i)
        {
            const ModuleCell& moduleCell = module->cells[i];
            const int cell = GetPlayerLoopCellIndex(moduleCell.system);
            TRELM_ASSERT_MSG(cell >= 0, "A module cell names no cell of the player loop");
            // Skips only this cell; the module's other cells are still installed.
            if (cell < 0)
                continue;
            // The module's function is stored before its runner becomes reachable, because the
            // runner calls it without a test. Two modules that name the same cell would share one
            // entry, and the later one would replace the earlier.
            s_ModuleCells[cell] = moduleCell.run;
            table.systems[cell] = ModuleCellRunner(size_t(cell), std::make_index_sequence<kPlayerLoopSystemCount>());
        }
    }
    // Without any such module the slot is not touched, which spares the frame a walk over the
    // module table.
    if (frameStarted)
        table.frameStartedSecond = &RunModulesFrameStarted;
    table.beforeRender = &InvokeOnBeforeRender;
}
