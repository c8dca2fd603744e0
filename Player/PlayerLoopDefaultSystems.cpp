/*
 * Supplies the ordered names and phase sizes from which the default player loop table is built.
 * PlayerLoop::FillDefaultSystems walks the phases in order and takes as many consecutive cells for
 * each as its count says, so the name array, the phase names and the counts describe one layout
 * and have to change together. The lookups by index answer out-of-range values with null or 0, and
 * the reverse search turns a full name back into its cell index. All the data is constant, so no
 * call order is needed.
 */
#include "Player/PlayerLoop.h"

#include <cstring>

// The default systems in execution order; cell i of the function table belongs to entry i.
namespace
{
// Position is the identity here: inserting or moving a name shifts the cell index of those after
// it, and with it the order in which the functions run. A short list would still compile and leave
// null pointers at the end, which the strcmp in GetPlayerLoopCellIndex would then read. The phase
// prefix keeps repeated systems apart: UpdateVideo is cell 57 under PreUpdate and cell 89 under
// PostLateUpdate.
const char* const kDefaultSystemNames[kPlayerLoopSystemCount] = {
    // Initialization (5)
    "Initialization/PlayerUpdateTime",
    "Initialization/AsyncUploadTimeSlicedUpdate",
    "Initialization/SynchronizeInputs",
    "Initialization/SynchronizeState",
    "Initialization/XREarlyUpdate",
    // EarlyUpdate (32)
    "EarlyUpdate/PollPlayerConnection",
    "EarlyUpdate/ProfilerStartFrame",
    "EarlyUpdate/GpuTimestamp",
    "EarlyUpdate/AnalyticsCoreStatsUpdate",
    "EarlyUpdate/TrelmWebRequestUpdate",
    "EarlyUpdate/ExecuteMainThreadJobs",
    "EarlyUpdate/ProcessMouseInWindow",
    "EarlyUpdate/ClearIntermediateRenderers",
    "EarlyUpdate/ClearLines",
    "EarlyUpdate/PresentBeforeUpdate",
    "EarlyUpdate/ResetFrameStatsAfterPresent",
    "EarlyUpdate/UpdateAllTrelmWebStreams",
    "EarlyUpdate/UpdateAsyncReadbackManager",
    "EarlyUpdate/UpdateStreamingManager",
    "EarlyUpdate/UpdateTextureStreamingManager",
    "EarlyUpdate/UpdatePreloading",
    "EarlyUpdate/RendererNotifyInvisible",
    "EarlyUpdate/PlayerCleanupCachedData",
    "EarlyUpdate/UpdateMainGameViewRect",
    "EarlyUpdate/UpdateCanvasRectTransform",
    "EarlyUpdate/XRUpdate",
    "EarlyUpdate/UpdateInputManager",
    "EarlyUpdate/ProcessRemoteInput",
    "EarlyUpdate/TangoUpdate",
    "EarlyUpdate/ScriptRunDelayedStartupFrame",
    "EarlyUpdate/UpdateKinect",
    "EarlyUpdate/DeliverIosPlatformEvents",
    "EarlyUpdate/DispatchEventQueueEvents",
    "EarlyUpdate/DirectorSampleTime",
    "EarlyUpdate/PhysicsResetInterpolatedTransformPosition",
    "EarlyUpdate/SpriteAtlasManagerUpdate",
    "EarlyUpdate/PerformanceAnalyticsUpdate",
    // FixedUpdate (12)
    "FixedUpdate/ClearLines",
    "FixedUpdate/NewInputFixedUpdate",
    "FixedUpdate/DirectorFixedSampleTime",
    "FixedUpdate/AudioFixedUpdate",
    "FixedUpdate/ScriptRunBehaviourFixedUpdate",
    "FixedUpdate/DirectorFixedUpdate",
    "FixedUpdate/LegacyFixedAnimationUpdate",
    "FixedUpdate/XRFixedUpdate",
    "FixedUpdate/PhysicsFixedUpdate",
    "FixedUpdate/Physics2DFixedUpdate",
    "FixedUpdate/DirectorFixedUpdatePostPhysics",
    "FixedUpdate/ScriptRunDelayedFixedFrameRate",
    // PreUpdate (9)
    "PreUpdate/PhysicsUpdate",
    "PreUpdate/Physics2DUpdate",
    "PreUpdate/CheckTexFieldInput",
    "PreUpdate/IMGUISendQueuedEvents",
    "PreUpdate/NewInputUpdate",
    "PreUpdate/SendMouseEvents",
    "PreUpdate/AIUpdate",
    "PreUpdate/WindUpdate",
    "PreUpdate/UpdateVideo",
    // Update (4)
    "Update/ScriptRunBehaviourUpdate",
    "Update/ScriptRunDelayedDynamicFrameRate",
    "Update/ScriptRunDelayedTasks",
    "Update/DirectorUpdate",
    // PreLateUpdate (9)
    "PreLateUpdate/AIUpdatePostScript",
    "PreLateUpdate/DirectorUpdateAnimationBegin",
    "PreLateUpdate/LegacyAnimationUpdate",
    "PreLateUpdate/DirectorUpdateAnimationEnd",
    "PreLateUpdate/DirectorDeferredEvaluate",
    "PreLateUpdate/EndGraphicsJobsAfterScriptUpdate",
    "PreLateUpdate/ParticleSystemBeginUpdateAll",
    "PreLateUpdate/ScriptRunBehaviourLateUpdate",
    "PreLateUpdate/ConstraintManagerUpdate",
    // PostLateUpdate (40)
    "PostLateUpdate/PlayerSendFrameStarted",
    "PostLateUpdate/DirectorLateUpdate",
    "PostLateUpdate/ScriptRunDelayedDynamicFrameRate",
    "PostLateUpdate/PhysicsSkinnedClothBeginUpdate",
    "PostLateUpdate/UpdateRectTransform",
    "PostLateUpdate/UpdateCanvasRectTransform",
    "PostLateUpdate/PlayerUpdateCanvases",
    "PostLateUpdate/UpdateAudio",
    "PostLateUpdate/VFXUpdate",
    "PostLateUpdate/ParticleSystemEndUpdateAll",
    "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate",
    "PostLateUpdate/UpdateCustomRenderTextures",
    "PostLateUpdate/UpdateAllRenderers",
    "PostLateUpdate/EnlightenRuntimeUpdate",
    "PostLateUpdate/UpdateAllSkinnedMeshes",
    "PostLateUpdate/ProcessWebSendMessages",
    "PostLateUpdate/SortingGroupsUpdate",
    "PostLateUpdate/UpdateVideoTextures",
    "PostLateUpdate/UpdateVideo",
    "PostLateUpdate/DirectorRenderImage",
    "PostLateUpdate/PlayerEmitCanvasGeometry",
    "PostLateUpdate/PhysicsSkinnedClothFinishUpdate",
    "PostLateUpdate/FinishFrameRendering",
    "PostLateUpdate/BatchModeUpdate",
    "PostLateUpdate/PlayerSendFrameComplete",
    "PostLateUpdate/UpdateCaptureScreenshot",
    "PostLateUpdate/PresentAfterDraw",
    "PostLateUpdate/ClearImmediateRenderers",
    "PostLateUpdate/PlayerSendFramePostPresent",
    "PostLateUpdate/UpdateResolution",
    "PostLateUpdate/InputEndFrame",
    "PostLateUpdate/TriggerEndOfFrameCallbacks",
    "PostLateUpdate/GUIClearEvents",
    "PostLateUpdate/ShaderHandleErrors",
    "PostLateUpdate/ResetInputAxis",
    "PostLateUpdate/ThreadedLoadingDebug",
    "PostLateUpdate/ProfilerSynchronizeStats",
    "PostLateUpdate/MemoryFrameMaintenance",
    "PostLateUpdate/ExecuteGameCenterCallbacks",
    "PostLateUpdate/ProfilerEndFrame",
};

// FillDefaultSystems gives the repeat condition to phase index 2, so FixedUpdate has to stay
// third; otherwise another phase would loop on the fixed time step.
const char* const kPhaseNames[kPlayerLoopPhaseCount] = {
    "Initialization", "EarlyUpdate", "FixedUpdate", "PreUpdate", "Update", "PreLateUpdate", "PostLateUpdate"};
// The counts must add up to kPlayerLoopSystemCount: 5 + 32 + 12 + 9 + 4 + 9 + 40 = 111. A larger
// sum would run past the cells and the table, and a smaller one would leave the last cells without
// an entry. Running sums give each phase's first cell: 0, 5, 37, 49, 58, 62, 71.
const int kPhaseSystemCounts[kPlayerLoopPhaseCount] = {5, 32, 12, 9, 4, 9, 40};
}

const char* GetPlayerLoopSystemName(int cellIndex)
{
    return cellIndex >= 0 && cellIndex < kPlayerLoopSystemCount ? kDefaultSystemNames[cellIndex] : nullptr;
}

// Uses the phase's own index, not its position in the flattened table, where the systems of
// earlier phases lie in between: EarlyUpdate is phase 1 but table entry 7.
const char* GetPlayerLoopPhaseName(int phaseIndex)
{
    return phaseIndex >= 0 && phaseIndex < kPlayerLoopPhaseCount ? kPhaseNames[phaseIndex] : nullptr;
}

int GetPlayerLoopPhaseSystemCount(int phaseIndex)
{
    // With 0 for an unknown phase, a loop bounded by this count simply does not run.
    return phaseIndex >= 0 && phaseIndex < kPlayerLoopPhaseCount ? kPhaseSystemCounts[phaseIndex] : 0;
}

// The match is exact and case-sensitive and needs the phase prefix: "EarlyUpdate/UpdatePreloading"
// gives 20, "UpdatePreloading" alone gives -1. fullName must not be null, as it goes straight to
// strcmp.
int GetPlayerLoopCellIndex(const char* fullName)
{
    for (int i = 0; i < kPlayerLoopSystemCount; ++i)
    {
        if (std::strcmp(kDefaultSystemNames[i], fullName) == 0)
            return i;
    }
    // Not a usable index, so callers have to test for it before reaching into the function table's
    // systems.
    return -1;
}
