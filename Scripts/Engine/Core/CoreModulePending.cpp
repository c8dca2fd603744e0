/*
 * Registers a fixed list of names in the core module's image, so that the engine finds a class
 * behind each one. Every entry goes through the small helper Pending, which adds the default kind
 * and hands over to the Tarnix runtime. The one public function first fetches the four parent
 * classes and then runs through the list: attributes, player loop types, and a few single classes.
 * Nothing is returned or kept here, so the only effect is on the image passed in.
 */
#include "Scripts/Engine/Core/CoreModuleRegistration.h"

#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/PendingMetadata.h"
#include "Scripts/Engine/Core/AsyncOperation.h"
#include "Scripts/Engine/Core/EngineObjects.h"

// The core module's classes that the engine reaches through its core scripting table by name
// only (the table's optional and required class slots) and that no script code uses: registered
// by name, so lookups find them and nothing logs "Unable to find". A pending class is a
// reference class, also where the script API has a value type.
namespace TrelmEngine
{
namespace
{
using Tarnix::Class;
using Tarnix::PendingKind;

// Shortens the entries below to namespace, name and parent. Each of them leaves the kind at its
// default, PendingKind::Class, and each drops the returned class, since the engine later asks for
// it by name.
Class* Pending(Tarnix::Image* image, const char* nameSpace, const char* name, Class* parent, PendingKind kind = PendingKind::Class)
{
    return Tarnix::RegisterPendingClass(image, nameSpace, name, parent, kind);
}
} // namespace

// The caller supplies the image that receives the classes. The names are plain text that the
// compiler can't check, so a misspelt entry still builds and the engine's lookup for the right
// name then fails.
void RegisterPendingCoreModule(Tarnix::Image* core)
{
    // The parents are fetched once and shared. This one serves most of the list: it is the base of
    // the player loop types and of the other entries that need no closer parent.
    Class* const systemObject = Tarnix::Object::StaticClass();
    // Base of the 17 attribute entries that open the list.
    Class* const attribute = Tarnix::Attribute::StaticClass();
    // Inside this namespace a bare Object means the engine's TrelmEngine::Object, while the script
    // root class above has to be written as Tarnix::Object. Dropping that qualifier would silently
    // give the entries the wrong parent. Only FailedToLoadScriptObject uses this one.
    Class* const engineObject = Object::StaticClass();
    // Needed for ResourceRequest alone, the last entry, which must be registered as a kind of
    // AsyncOperation and not as a bare object.
    Class* const asyncOperation = AsyncOperation::StaticClass();

    // Trelm.Collections
    Pending(core, "Trelm.Collections", "DeallocateOnJobCompletionAttribute", attribute);
    // Trelm.Collections.LowLevel.Unsafe
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerAttribute", attribute);
    // The namespace is written out in full in each entry. The comment headings only group the
    // lines, so an entry moved under another heading keeps the namespace in its own arguments.
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute", attribute);
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute", attribute);
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute", attribute);
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute", attribute);
    // The one attribute entry whose name doesn't end in "Attribute". The name is matched as text,
    // so adding the suffix for symmetry would register a different class.
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray", attribute);
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute", attribute);
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute", attribute);
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute", attribute);
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute", attribute);
    // Last of the 11 entries in the LowLevel.Unsafe namespace. The next five go back to the
    // shorter Trelm.Collections, so a line copied across this border needs its namespace changed
    // as well.
    Pending(core, "Trelm.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute", attribute);
    // Trelm.Collections
    Pending(core, "Trelm.Collections", "NativeDisableParallelForRestrictionAttribute", attribute);
    Pending(core, "Trelm.Collections", "NativeFixedLengthAttribute", attribute);
    Pending(core, "Trelm.Collections", "NativeMatchesParallelForLengthAttribute", attribute);
    Pending(core, "Trelm.Collections", "ReadOnlyAttribute", attribute);
    // End of the attributes. Nearly all entries from here on derive from the script root class.
    Pending(core, "Trelm.Collections", "WriteOnlyAttribute", attribute);
    // TrelmEngine
    // TrelmEngine.Experimental.LowLevel
    Pending(core, "TrelmEngine.Experimental.LowLevel", "PlayerLoopSystemInternal", systemObject);
    // TrelmEngine.Experimental.Playables
    Pending(core, "TrelmEngine.Experimental.Playables", "TexturePlayableOutput", systemObject);
    // TrelmEngine.Experimental.PlayerLoop
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", systemObject);
    // The slash marks a nested class: the outer name, then the inner one. The outer class is
    // registered on the line before its first nested one, and the six other groups below keep the
    // same order. The parent argument is the base class, not the enclosing class, so nested types
    // pass systemObject too.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/AnalyticsCoreStatsUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearIntermediateRenderers", systemObject);
    // ClearLines occurs again under FixedUpdate. The outer name in front keeps the two apart, so
    // it can't be left out.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearLines", systemObject);
    // Platform-specific names such as this one are registered on every platform: the list has no
    // conditional parts.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/DeliverIosPlatformEvents", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/DirectorSampleTime", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/DispatchEventQueueEvents", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ExecuteMainThreadJobs", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/GpuTimestamp", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PerformanceAnalyticsUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PhysicsResetInterpolatedTransformPosition", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PlayerCleanupCachedData", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PollHtcsPlayerConnection", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PollPlayerConnection", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PresentBeforeUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessMouseInWindow", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessRemoteInput", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ProfilerStartFrame", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/RendererNotifyInvisible", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ResetFrameStatsAfterPresent", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ScriptRunDelayedStartupFrame", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/SpriteAtlasManagerUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/TangoUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/TrelmWebRequestUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAllTrelmWebStreams", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAsyncReadbackManager", systemObject);
    // PostLateUpdate has a nested class of the same name, and both entries are needed.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateCanvasRectTransform", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateInputManager", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateKinect", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateMainGameViewRect", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdatePreloading", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateStreamingManager", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateTextureStreamingManager", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/XRUpdate", systemObject);
    // Second outer class, with 12 nested ones. The groups are sorted by name, and so are the
    // entries inside each group. Neither order says anything about when a phase runs in a frame.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/AudioFixedUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/ClearLines", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedSampleTime", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdatePostPhysics", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/LegacyFixedAnimationUpdate", systemObject);
    // Differs from PreUpdate/NewInputUpdate in the inner name as well as the outer one. The two
    // physics entries that follow have counterparts in PreUpdate in the same way.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/NewInputFixedUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/Physics2DFixedUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/PhysicsFixedUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunBehaviourFixedUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunDelayedFixedFrameRate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/XRFixedUpdate", systemObject);
    // Outer class of five nested ones, the second smallest group.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Initialization", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Initialization/AsyncUploadTimeSlicedUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Initialization/PlayerUpdateTime", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Initialization/SynchronizeInputs", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Initialization/SynchronizeState", systemObject);
    // Despite its name this one is nested in Initialization. The EarlyUpdate group has XRUpdate
    // instead.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Initialization/XREarlyUpdate", systemObject);
    // The largest group, with 42 nested classes. It stands before PreLateUpdate only because of
    // the sorting by name.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/BatchModeUpdate", systemObject);
    // Easily confused with EarlyUpdate/ClearIntermediateRenderers: the inner names differ in one
    // word, Immediate against Intermediate, and they are separate entries.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ClearImmediateRenderers", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorLateUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorRenderImage", systemObject);
    // The similar entry in PreLateUpdate ends in AfterScriptUpdate, without "Late". Each name
    // belongs to its own outer class.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/EnlightenRuntimeUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ExecuteGameCenterCallbacks", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/FinishFrameRendering", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/GUIClearEvents", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/InputEndFrame", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/MemoryFrameMaintenance", systemObject);
    // Its counterpart, ParticleSystemBeginUpdateAll, is in the PreLateUpdate group, whereas the
    // cloth pair just below has both halves here.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ParticleSystemEndUpdateAll", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothBeginUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothFinishUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerEmitCanvasGeometry", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameComplete", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFramePostPresent", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameStarted", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerUpdateCanvases", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PresentAfterDraw", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ProcessWebSendMessages", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerEndFrame", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerSynchronizeStats", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ResetInputAxis", systemObject);
    // The Update group repeats this inner name, so a search for the inner name alone finds two
    // entries.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ScriptRunDelayedDynamicFrameRate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ShaderHandleErrors", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/SortingGroupsUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ThreadedLoadingDebug", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/TriggerEndOfFrameCallbacks", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllRenderers", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllSkinnedMeshes", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAudio", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCanvasRectTransform", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCaptureScreenshot", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCustomRenderTextures", systemObject);
    // Not a shorter spelling of UpdateCanvasRectTransform above: both are registered in this
    // group.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateRectTransform", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateResolution", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateSubstance", systemObject);
    // The PreUpdate group has an UpdateVideo as well, and UpdateVideoTextures on the next line is
    // a third, separate class.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideo", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideoTextures", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/VFXUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/XRPostPresent", systemObject);
    // Outer class of 12 nested ones, as many as FixedUpdate has.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/AIUpdatePostScript", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/ConstraintManagerUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorDeferredEvaluate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationBegin", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationEnd", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/EndGraphicsJobsAfterScriptUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/LegacyAnimationUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/ParticleSystemBeginUpdateAll", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/ScriptRunBehaviourLateUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/TNetUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateMasterServerInterface", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateNetworkManager", systemObject);
    // Outer class of nine nested ones.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", systemObject);
    // A different class from PreLateUpdate/AIUpdatePostScript, which has its own entry in the
    // group above.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/AIUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/CheckTexFieldInput", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/IMGUISendQueuedEvents", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/NewInputUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/Physics2DUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/PhysicsUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/SendMouseEvents", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/UpdateVideo", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/WindUpdate", systemObject);
    // The last and smallest group, with four nested classes. This outer name is also the ending of
    // the other "Update" phases, so a text search for it needs the opening quote to find just this
    // group.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Update", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Update/DirectorUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Update/ScriptRunBehaviourUpdate", systemObject);
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedDynamicFrameRate", systemObject);
    // End of the player loop types: seven outer classes and 117 nested ones. The entries after
    // this change namespace from line to line, and two of them change the parent as well.
    Pending(core, "TrelmEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedTasks", systemObject);
    // TrelmEngine.Experimental.Rendering
    // TrelmEngine.Experimental.U2D
    Pending(core, "TrelmEngine.Experimental.U2D", "SpriteBone", systemObject);
    // TrelmEngine
    Pending(core, "TrelmEngine", "FailedToLoadScriptObject", engineObject);
    // TrelmEngine.Playables
    Pending(core, "TrelmEngine.Playables", "ScriptPlayableOutput", systemObject);
    // TrelmEngine
    Pending(core, "TrelmEngine", "ResourceRequest", asyncOperation);
}
} // namespace TrelmEngine
