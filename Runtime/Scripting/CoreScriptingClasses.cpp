#include "Runtime/Scripting/CoreScriptingClasses.h"

#include "Runtime/Scripting/CoreTableSlots.h"

namespace
{
    typedef ScriptingClassTableEntry Entry;
    const Entry::Kind C = Entry::kClass;
    const Entry::Kind M = Entry::kMethod;
    const bool kRequired = true;
    const bool kOptional = false;

    // Slot order; the engine reads slots by these positions.
    const Entry kEntries[] = {
        { C, kOptional, "Trelm.Collections", "Allocator", nullptr }, // 0
        { C, kRequired, "Trelm.Collections", "DeallocateOnJobCompletionAttribute", nullptr }, // 1
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerAttribute", nullptr }, // 2
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute", nullptr }, // 3
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute", nullptr }, // 4
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute", nullptr }, // 5
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute", nullptr }, // 6
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray", nullptr }, // 7
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute", nullptr }, // 8
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute", nullptr }, // 9
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute", nullptr }, // 10
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute", nullptr }, // 11
        { C, kRequired, "Trelm.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute", nullptr }, // 12
        { C, kRequired, "Trelm.Collections", "NativeDisableParallelForRestrictionAttribute", nullptr }, // 13
        { C, kRequired, "Trelm.Collections", "NativeFixedLengthAttribute", nullptr }, // 14
        { C, kRequired, "Trelm.Collections", "NativeMatchesParallelForLengthAttribute", nullptr }, // 15
        { C, kRequired, "Trelm.Collections", "ReadOnlyAttribute", nullptr }, // 16
        { C, kRequired, "Trelm.Collections", "WriteOnlyAttribute", nullptr }, // 17
        { C, kOptional, "Trelm.Profiling", "ProfilerMarker", nullptr }, // 18
        { C, kOptional, "Trelm.Profiling", "ProfilerMarker/AutoScope", nullptr }, // 19
        { M, kRequired, "TrelmEngine._Scripting.APIUpdating", "APIUpdaterRuntimeHelpers", "GetMovedFromAttributeDataForType" }, // 20
        { M, kRequired, "TrelmEngine._Scripting.APIUpdating", "APIUpdaterRuntimeHelpers", "GetObsoleteTypeRedirection" }, // 21
        { C, kOptional, "TrelmEngine.Android", "Permission", nullptr }, // 22
        { C, kRequired, "TrelmEngine", "AnimationCurve", nullptr }, // 23
        { M, kRequired, "TrelmEngine", "Application", "Internal_ApplicationWantsToQuit" }, // 24
        { M, kRequired, "TrelmEngine", "Application", "CallLogCallback" }, // 25
        { M, kRequired, "TrelmEngine", "Application", "CallLowMemory" }, // 26
        { M, kRequired, "TrelmEngine", "Application", "Internal_ApplicationQuit" }, // 27
        { M, kRequired, "TrelmEngine", "Application", "InvokeFocusChanged" }, // 28
        { M, kRequired, "TrelmEngine", "Application", "InvokeOnBeforeRender" }, // 29
        { C, kRequired, "TrelmEngine", "AssemblyIsEditorAssembly", nullptr }, // 30
        { C, kRequired, "TrelmEngine", "AsyncOperation", nullptr }, // 31
        { M, kRequired, "TrelmEngine", "AsyncOperation", "InvokeCompletionEvent" }, // 32
        { M, kRequired, "TrelmEngine", "AttributeHelperEngine", "CheckIsEditorScript" }, // 33
        { M, kRequired, "TrelmEngine", "AttributeHelperEngine", "GetDefaultExecutionOrderFor" }, // 34
        { M, kRequired, "TrelmEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion" }, // 35
        { M, kRequired, "TrelmEngine", "AttributeHelperEngine", "GetRequiredComponents" }, // 36
        { C, kOptional, "TrelmEngine", "Behaviour", nullptr }, // 37
        { C, kOptional, "TrelmEngine", "BoneWeight", nullptr }, // 38
        { C, kOptional, "TrelmEngine", "BoneWeight1", nullptr }, // 39
        { M, kRequired, "TrelmEngine", "BootConfigData", "WrapBootConfigData" }, // 40
        { C, kOptional, "TrelmEngine", "Bounds", nullptr }, // 41
        { C, kOptional, "TrelmEngine", "BoundsInt", nullptr }, // 42
        { C, kOptional, "TrelmEngine", "CachedRoruzEzizud", nullptr }, // 43
        { C, kOptional, "TrelmEngine", "CacheIndex", nullptr }, // 44
        { C, kOptional, "TrelmEngine", "Camera", nullptr }, // 45
        { M, kRequired, "TrelmEngine", "Camera", "FireOnPostRender" }, // 46
        { M, kRequired, "TrelmEngine", "Camera", "FireOnPreCull" }, // 47
        { M, kRequired, "TrelmEngine", "Camera", "FireOnPreRender" }, // 48
        { M, kRequired, "TrelmEngine", "ClassLibraryInitializer", "Init" }, // 49
        { C, kOptional, "TrelmEngine", "Color", nullptr }, // 50
        { C, kOptional, "TrelmEngine", "Color32", nullptr }, // 51
        { C, kOptional, "TrelmEngine", "ColorGamut", nullptr }, // 52
        { C, kRequired, "TrelmEngine", "Component", nullptr }, // 53
        { C, kOptional, "TrelmEngine", "ComputeBuffer", nullptr }, // 54
        { C, kOptional, "TrelmEngine", "ComputeShader", nullptr }, // 55
        { M, kRequired, "TrelmEngine", "ComputeShader", "FindKernel" }, // 56
        { C, kRequired, "TrelmEngine", "ContextMenu", nullptr }, // 57
        { C, kRequired, "TrelmEngine", "Coroutine", nullptr }, // 58
        { M, kRequired, "TrelmEngine", "CullingGroup", "SendEvents" }, // 59
        { C, kOptional, "TrelmEngine", "CustomRenderTexture", nullptr }, // 60
        { C, kOptional, "TrelmEngine", "CustomRenderTextureUpdateZone", nullptr }, // 61
        { M, kRequired, "TrelmEngine", "Debug", "CallOverridenDebugHandler" }, // 62
        { C, kOptional, "TrelmEngine", "DefaultExecutionOrder", nullptr }, // 63
        { C, kOptional, "TrelmEngine", "DiagnosticSwitch", nullptr }, // 64
        { M, kOptional, "TrelmEngine", "DiagnosticSwitch", "AppendDiagnosticSwitchToList" }, // 65
        { C, kRequired, "TrelmEngine", "DisallowMultipleComponent", nullptr }, // 66
        { C, kOptional, "TrelmEngine", "Display", nullptr }, // 67
        { M, kRequired, "TrelmEngine", "Display", "FireDisplaysUpdated" }, // 68
        { M, kRequired, "TrelmEngine", "Display", "RecreateDisplayList" }, // 69
        { M, kOptional, "TrelmEngine", "EnumInfo", "CreateEnumInfoFromNativeEnum" }, // 70
        { C, kOptional, "TrelmEngine.Events", "TrelmEventBase", nullptr }, // 71
        { C, kOptional, "TrelmEngine", "ExcludeFromObjectFactoryAttribute", nullptr }, // 72
        { C, kOptional, "TrelmEngine", "ExcludeFromPresetAttribute", nullptr }, // 73
        { C, kOptional, "TrelmEngine", "ExecuteAlways", nullptr }, // 74
        { C, kOptional, "TrelmEngine", "ExecuteInEditMode", nullptr }, // 75
        { C, kOptional, "TrelmEngine.Experimental.GlobalIllumination", "LightDataGI", nullptr }, // 76
        { M, kOptional, "TrelmEngine.Experimental.GlobalIllumination", "Lightmapping", "RequestLights" }, // 77
        { C, kRequired, "TrelmEngine.Experimental.LowLevel", "PlayerLoopSystemInternal", nullptr }, // 78
        { C, kRequired, "TrelmEngine.Experimental.Playables", "CameraPlayable", nullptr }, // 79
        { C, kRequired, "TrelmEngine.Experimental.Playables", "MaterialEffectPlayable", nullptr }, // 80
        { C, kRequired, "TrelmEngine.Experimental.Playables", "TextureMixerPlayable", nullptr }, // 81
        { C, kRequired, "TrelmEngine.Experimental.Playables", "TexturePlayableOutput", nullptr }, // 82
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate", nullptr }, // 83
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/AnalyticsCoreStatsUpdate", nullptr }, // 84
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearIntermediateRenderers", nullptr }, // 85
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ClearLines", nullptr }, // 86
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/DeliverIosPlatformEvents", nullptr }, // 87
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/DirectorSampleTime", nullptr }, // 88
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/DispatchEventQueueEvents", nullptr }, // 89
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ExecuteMainThreadJobs", nullptr }, // 90
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/GpuTimestamp", nullptr }, // 91
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PerformanceAnalyticsUpdate", nullptr }, // 92
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PhysicsResetInterpolatedTransformPosition", nullptr }, // 93
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PlayerCleanupCachedData", nullptr }, // 94
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PollHtcsPlayerConnection", nullptr }, // 95
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PollPlayerConnection", nullptr }, // 96
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/PresentBeforeUpdate", nullptr }, // 97
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessMouseInWindow", nullptr }, // 98
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ProcessRemoteInput", nullptr }, // 99
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ProfilerStartFrame", nullptr }, // 100
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/RendererNotifyInvisible", nullptr }, // 101
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ResetFrameStatsAfterPresent", nullptr }, // 102
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/ScriptRunDelayedStartupFrame", nullptr }, // 103
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/SpriteAtlasManagerUpdate", nullptr }, // 104
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/TangoUpdate", nullptr }, // 105
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/TrelmWebRequestUpdate", nullptr }, // 106
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAllTrelmWebStreams", nullptr }, // 107
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateAsyncReadbackManager", nullptr }, // 108
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateCanvasRectTransform", nullptr }, // 109
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateInputManager", nullptr }, // 110
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateKinect", nullptr }, // 111
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateMainGameViewRect", nullptr }, // 112
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdatePreloading", nullptr }, // 113
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateStreamingManager", nullptr }, // 114
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/UpdateTextureStreamingManager", nullptr }, // 115
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "EarlyUpdate/XRUpdate", nullptr }, // 116
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate", nullptr }, // 117
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/AudioFixedUpdate", nullptr }, // 118
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/ClearLines", nullptr }, // 119
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedSampleTime", nullptr }, // 120
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdate", nullptr }, // 121
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/DirectorFixedUpdatePostPhysics", nullptr }, // 122
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/LegacyFixedAnimationUpdate", nullptr }, // 123
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/NewInputFixedUpdate", nullptr }, // 124
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/Physics2DFixedUpdate", nullptr }, // 125
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/PhysicsFixedUpdate", nullptr }, // 126
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunBehaviourFixedUpdate", nullptr }, // 127
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/ScriptRunDelayedFixedFrameRate", nullptr }, // 128
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "FixedUpdate/XRFixedUpdate", nullptr }, // 129
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Initialization", nullptr }, // 130
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Initialization/AsyncUploadTimeSlicedUpdate", nullptr }, // 131
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Initialization/PlayerUpdateTime", nullptr }, // 132
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Initialization/SynchronizeInputs", nullptr }, // 133
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Initialization/SynchronizeState", nullptr }, // 134
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Initialization/XREarlyUpdate", nullptr }, // 135
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate", nullptr }, // 136
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/BatchModeUpdate", nullptr }, // 137
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ClearImmediateRenderers", nullptr }, // 138
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorLateUpdate", nullptr }, // 139
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/DirectorRenderImage", nullptr }, // 140
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate", nullptr }, // 141
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/EnlightenRuntimeUpdate", nullptr }, // 142
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ExecuteGameCenterCallbacks", nullptr }, // 143
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/FinishFrameRendering", nullptr }, // 144
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/GUIClearEvents", nullptr }, // 145
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/InputEndFrame", nullptr }, // 146
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/MemoryFrameMaintenance", nullptr }, // 147
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ParticleSystemEndUpdateAll", nullptr }, // 148
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothBeginUpdate", nullptr }, // 149
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PhysicsSkinnedClothFinishUpdate", nullptr }, // 150
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerEmitCanvasGeometry", nullptr }, // 151
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameComplete", nullptr }, // 152
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFramePostPresent", nullptr }, // 153
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerSendFrameStarted", nullptr }, // 154
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PlayerUpdateCanvases", nullptr }, // 155
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/PresentAfterDraw", nullptr }, // 156
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ProcessWebSendMessages", nullptr }, // 157
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerEndFrame", nullptr }, // 158
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ProfilerSynchronizeStats", nullptr }, // 159
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ResetInputAxis", nullptr }, // 160
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ScriptRunDelayedDynamicFrameRate", nullptr }, // 161
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ShaderHandleErrors", nullptr }, // 162
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/SortingGroupsUpdate", nullptr }, // 163
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/ThreadedLoadingDebug", nullptr }, // 164
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/TriggerEndOfFrameCallbacks", nullptr }, // 165
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllRenderers", nullptr }, // 166
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAllSkinnedMeshes", nullptr }, // 167
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateAudio", nullptr }, // 168
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCanvasRectTransform", nullptr }, // 169
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCaptureScreenshot", nullptr }, // 170
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateCustomRenderTextures", nullptr }, // 171
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateRectTransform", nullptr }, // 172
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateResolution", nullptr }, // 173
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateSubstance", nullptr }, // 174
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideo", nullptr }, // 175
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/UpdateVideoTextures", nullptr }, // 176
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/VFXUpdate", nullptr }, // 177
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PostLateUpdate/XRPostPresent", nullptr }, // 178
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate", nullptr }, // 179
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/AIUpdatePostScript", nullptr }, // 180
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/ConstraintManagerUpdate", nullptr }, // 181
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorDeferredEvaluate", nullptr }, // 182
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationBegin", nullptr }, // 183
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/DirectorUpdateAnimationEnd", nullptr }, // 184
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/EndGraphicsJobsAfterScriptUpdate", nullptr }, // 185
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/LegacyAnimationUpdate", nullptr }, // 186
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/ParticleSystemBeginUpdateAll", nullptr }, // 187
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/ScriptRunBehaviourLateUpdate", nullptr }, // 188
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/TNetUpdate", nullptr }, // 189
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateMasterServerInterface", nullptr }, // 190
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreLateUpdate/UpdateNetworkManager", nullptr }, // 191
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate", nullptr }, // 192
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/AIUpdate", nullptr }, // 193
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/CheckTexFieldInput", nullptr }, // 194
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/IMGUISendQueuedEvents", nullptr }, // 195
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/NewInputUpdate", nullptr }, // 196
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/Physics2DUpdate", nullptr }, // 197
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/PhysicsUpdate", nullptr }, // 198
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/SendMouseEvents", nullptr }, // 199
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/UpdateVideo", nullptr }, // 200
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "PreUpdate/WindUpdate", nullptr }, // 201
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Update", nullptr }, // 202
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Update/DirectorUpdate", nullptr }, // 203
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Update/ScriptRunBehaviourUpdate", nullptr }, // 204
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedDynamicFrameRate", nullptr }, // 205
        { C, kRequired, "TrelmEngine.Experimental.PlayerLoop", "Update/ScriptRunDelayedTasks", nullptr }, // 206
        { M, kRequired, "TrelmEngine.Experimental.Rendering", "BuiltinRuntimeReflectionSystem", "Internal_BuiltinRuntimeReflectionSystem_New" }, // 207
        { C, kRequired, "TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemSettings", nullptr }, // 208
        { M, kRequired, "TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemSettings", "set_Internal_ScriptableRuntimeReflectionSystemSettings_system" }, // 209
        { M, kRequired, "TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemSettings", "get_Internal_ScriptableRuntimeReflectionSystemSettings_instance" }, // 210
        { C, kRequired, "TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemWrapper", nullptr }, // 211
        { M, kRequired, "TrelmEngine.Experimental.Rendering", "ScriptableRuntimeReflectionSystemWrapper", "Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes" }, // 212
        { C, kRequired, "TrelmEngine.Experimental.U2D", "SpriteBone", nullptr }, // 213
        { C, kOptional, "TrelmEngine", "ExposedReference`1", nullptr }, // 214
        { C, kRequired, "TrelmEngine", "ExtensionOfNativeClassAttribute", nullptr }, // 215
        { C, kRequired, "TrelmEngine", "FailedToLoadScriptObject", nullptr }, // 216
        { C, kOptional, "TrelmEngine", "GameObject", nullptr }, // 217
        { C, kRequired, "TrelmEngine", "Gradient", nullptr }, // 218
        { C, kOptional, "TrelmEngine", "GradientAlphaKey", nullptr }, // 219
        { C, kOptional, "TrelmEngine", "GradientColorKey", nullptr }, // 220
        { C, kOptional, "TrelmEngine", "GraphicsBuffer", nullptr }, // 221
        { C, kOptional, "TrelmEngine", "Hash128", nullptr }, // 222
        { C, kOptional, "TrelmEngine", "HelpURLAttribute", nullptr }, // 223
        { C, kOptional, "TrelmEngine", "HideInInspector", nullptr }, // 224
        { C, kOptional, "TrelmEngine", "ImageEffectAfterScale", nullptr }, // 225
        { C, kOptional, "TrelmEngine", "ImageEffectOpaque", nullptr }, // 226
        { C, kOptional, "TrelmEngine", "ImageEffectTransformsToLDR", nullptr }, // 227
        { C, kOptional, "TrelmEngine", "ImageEffectUsesCommandBuffer", nullptr }, // 228
        { C, kRequired, "TrelmEngine.iOS", "LocalNotification", nullptr }, // 229
        { C, kOptional, "TrelmEngine.iOS", "OnDemandResourcesRequest", nullptr }, // 230
        { C, kRequired, "TrelmEngine.iOS", "RemoteNotification", nullptr }, // 231
        { C, kRequired, "TrelmEngine", "ISerializationCallbackReceiver", nullptr }, // 232
        { M, kRequired, "TrelmEngine", "ISerializationCallbackReceiver", "OnAfterDeserialize" }, // 233
        { M, kRequired, "TrelmEngine", "ISerializationCallbackReceiver", "OnBeforeSerialize" }, // 234
        { C, kRequired, "TrelmEngine", "Keyframe", nullptr }, // 235
        { C, kOptional, "TrelmEngine", "LayerMask", nullptr }, // 236
        { C, kOptional, "TrelmEngine", "LightmapData", nullptr }, // 237
        { C, kOptional, "TrelmEngine", "LOD", nullptr }, // 238
        { M, kRequired, "TrelmEngine", "LowerResBlitTexture", "LowerResBlitTextureDontStripMe" }, // 239
        { M, kRequired, "TrelmEngine", "ManagedStreamHelpers", "ManagedStreamLength" }, // 240
        { M, kRequired, "TrelmEngine", "ManagedStreamHelpers", "ManagedStreamRead" }, // 241
        { M, kRequired, "TrelmEngine", "ManagedStreamHelpers", "ManagedStreamSeek" }, // 242
        { C, kOptional, "TrelmEngine", "Matrix4x4", nullptr }, // 243
        { C, kRequired, "TrelmEngine", "Mesh", nullptr }, // 244
        { M, kRequired, "TrelmEngine", "MeshFilter", "DontStripMeshFilter" }, // 245
        { M, kRequired, "TrelmEngine", "MeshRenderer", "DontStripMeshRenderer" }, // 246
        { C, kRequired, "TrelmEngine", "MonoBehaviour", nullptr }, // 247
        { M, kRequired, "TrelmEngine.Networking.PlayerConnection", "PlayerConnection", "ConnectedCallbackInternal" }, // 248
        { M, kRequired, "TrelmEngine.Networking.PlayerConnection", "PlayerConnection", "DisconnectedCallback" }, // 249
        { M, kRequired, "TrelmEngine.Networking.PlayerConnection", "PlayerConnection", "MessageCallbackInternal" }, // 250
        { C, kRequired, "TrelmEngine", "Object", nullptr }, // 251
        { C, kOptional, "TrelmEngine", "Plane", nullptr }, // 252
        { C, kRequired, "TrelmEngine.Playables", "INotificationReceiver", nullptr }, // 253
        { M, kRequired, "TrelmEngine.Playables", "INotificationReceiver", "OnNotify" }, // 254
        { M, kRequired, "TrelmEngine.Playables", "IPlayableBehaviour", "OnBehaviourPause" }, // 255
        { M, kRequired, "TrelmEngine.Playables", "IPlayableBehaviour", "OnBehaviourPlay" }, // 256
        { M, kRequired, "TrelmEngine.Playables", "IPlayableBehaviour", "OnGraphStart" }, // 257
        { M, kRequired, "TrelmEngine.Playables", "IPlayableBehaviour", "OnGraphStop" }, // 258
        { M, kRequired, "TrelmEngine.Playables", "IPlayableBehaviour", "OnPlayableCreate" }, // 259
        { M, kRequired, "TrelmEngine.Playables", "IPlayableBehaviour", "OnPlayableDestroy" }, // 260
        { M, kRequired, "TrelmEngine.Playables", "IPlayableBehaviour", "PrepareFrame" }, // 261
        { M, kRequired, "TrelmEngine.Playables", "IPlayableBehaviour", "ProcessFrame" }, // 262
        { C, kRequired, "TrelmEngine.Playables", "Playable", nullptr }, // 263
        { C, kRequired, "TrelmEngine.Playables", "PlayableAsset", nullptr }, // 264
        { M, kRequired, "TrelmEngine.Playables", "PlayableAsset", "Internal_CreatePlayable" }, // 265
        { M, kRequired, "TrelmEngine.Playables", "PlayableAsset", "Internal_GetPlayableAssetDuration" }, // 266
        { C, kRequired, "TrelmEngine.Playables", "PlayableBehaviour", nullptr }, // 267
        { C, kOptional, "TrelmEngine.Playables", "PlayableGraph", nullptr }, // 268
        { C, kOptional, "TrelmEngine.Playables", "PlayableHandle", nullptr }, // 269
        { C, kRequired, "TrelmEngine.Playables", "PlayableOutput", nullptr }, // 270
        { C, kOptional, "TrelmEngine.Playables", "PlayableOutputHandle", nullptr }, // 271
        { C, kRequired, "TrelmEngine.Playables", "ScriptPlayableOutput", nullptr }, // 272
        { C, kRequired, "TrelmEngine", "PreferBinarySerialization", nullptr }, // 273
        { M, kRequired, "TrelmEngine", "PreloadData", "PreloadDataDontStripMe" }, // 274
        { C, kOptional, "TrelmEngine.Profiling", "CustomSampler", nullptr }, // 275
        { M, kRequired, "TrelmEngine.Profiling.Memory.Experimental", "MemoryProfiler", "PrepareMetadata" }, // 276
        { M, kRequired, "TrelmEngine.Profiling.Memory.Experimental", "MemoryProfiler", "FinalizeSnapshot" }, // 277
        { C, kOptional, "TrelmEngine.Profiling", "Profiler", nullptr }, // 278
        { C, kOptional, "TrelmEngine.Profiling", "Recorder", nullptr }, // 279
        { C, kOptional, "TrelmEngine.Profiling", "Sampler", nullptr }, // 280
        { C, kOptional, "TrelmEngine", "PropertyName", nullptr }, // 281
        { C, kOptional, "TrelmEngine", "Quaternion", nullptr }, // 282
        { C, kOptional, "TrelmEngine", "Rect", nullptr }, // 283
        { C, kOptional, "TrelmEngine", "RectInt", nullptr }, // 284
        { C, kOptional, "TrelmEngine", "RectOffset", nullptr }, // 285
        { M, kRequired, "TrelmEngine", "RectTransform", "SendReapplyDrivenProperties" }, // 286
        { M, kRequired, "TrelmEngine", "ReflectionProbe", "CallReflectionProbeEvent" }, // 287
        { M, kRequired, "TrelmEngine", "ReflectionProbe", "CallSetDefaultReflection" }, // 288
        { C, kOptional, "TrelmEngine", "Renderer", nullptr }, // 289
        { C, kOptional, "TrelmEngine.Rendering", "AsyncGPUReadbackRequest", nullptr }, // 290
        { C, kOptional, "TrelmEngine.Rendering", "BatchCullingContext", nullptr }, // 291
        { C, kOptional, "TrelmEngine.Rendering", "BatchRendererCullingOutput", nullptr }, // 292
        { C, kRequired, "TrelmEngine.Rendering", "BatchRendererGroup", nullptr }, // 293
        { M, kRequired, "TrelmEngine.Rendering", "BatchRendererGroup", "InvokeOnPerformCulling" }, // 294
        { C, kOptional, "TrelmEngine.Rendering", "CameraProperties", nullptr }, // 295
        { C, kOptional, "TrelmEngine.Rendering", "CommandBuffer", nullptr }, // 296
        { C, kOptional, "TrelmEngine.Rendering", "CoreCameraValues", nullptr }, // 297
        { C, kOptional, "TrelmEngine.Rendering", "GraphicsDeviceType", nullptr }, // 298
        { C, kOptional, "TrelmEngine.Rendering", "GraphicsFence", nullptr }, // 299
        { C, kOptional, "TrelmEngine.Rendering", "PlatformKeywordSet", nullptr }, // 300
        { C, kOptional, "TrelmEngine.Rendering", "ReflectionProbeBlendInfo", nullptr }, // 301
        { M, kRequired, "TrelmEngine.Rendering", "RenderPipelineManager", "CleanupRenderPipeline" }, // 302
        { M, kRequired, "TrelmEngine.Rendering", "RenderPipelineManager", "DoRenderLoop_Internal" }, // 303
        { C, kOptional, "TrelmEngine.Rendering", "ScriptableCullingParameters", nullptr }, // 304
        { C, kOptional, "TrelmEngine.Rendering", "ShaderKeyword", nullptr }, // 305
        { C, kOptional, "TrelmEngine.Rendering", "ShaderKeywordSet", nullptr }, // 306
        { C, kOptional, "TrelmEngine.Rendering", "ShaderKeywordType", nullptr }, // 307
        { C, kOptional, "TrelmEngine.Rendering", "ShadowDrawingSettings", nullptr }, // 308
        { C, kOptional, "TrelmEngine.Rendering", "ShadowSplitData", nullptr }, // 309
        { C, kOptional, "TrelmEngine.Rendering", "SphericalHarmonicsL2", nullptr }, // 310
        { M, kRequired, "TrelmEngine.Rendering", "SupportedRenderingFeatures", "FallbackMixedLightingModeByRef" }, // 311
        { M, kRequired, "TrelmEngine.Rendering", "SupportedRenderingFeatures", "IsLightmapBakeTypeSupportedByRef" }, // 312
        { M, kRequired, "TrelmEngine.Rendering", "SupportedRenderingFeatures", "IsLightmapsModeSupportedByRef" }, // 313
        { M, kRequired, "TrelmEngine.Rendering", "SupportedRenderingFeatures", "IsMixedLightingModeSupportedByRef" }, // 314
        { C, kOptional, "TrelmEngine.Rendering", "VisibleLight", nullptr }, // 315
        { C, kOptional, "TrelmEngine.Rendering", "VisibleReflectionProbe", nullptr }, // 316
        { C, kOptional, "TrelmEngine", "RenderTexture", nullptr }, // 317
        { C, kRequired, "TrelmEngine", "RequireComponent", nullptr }, // 318
        { C, kRequired, "TrelmEngine", "Resolution", nullptr }, // 319
        { C, kRequired, "TrelmEngine", "ResourceRequest", nullptr }, // 320
        { C, kRequired, "TrelmEngine", "RuntimeInitializeOnLoadMethodAttribute", nullptr }, // 321
        { C, kRequired, "TrelmEngine.SceneManagement", "SceneManager", nullptr }, // 322
        { M, kRequired, "TrelmEngine.SceneManagement", "SceneManager", "Internal_ActiveSceneChanged" }, // 323
        { M, kRequired, "TrelmEngine.SceneManagement", "SceneManager", "Internal_SceneLoaded" }, // 324
        { M, kRequired, "TrelmEngine.SceneManagement", "SceneManager", "Internal_SceneUnloaded" }, // 325
        { C, kRequired, "TrelmEngine", "ScriptableObject", nullptr }, // 326
        { C, kRequired, "TrelmEngine.Scripting", "PreserveAttribute", nullptr }, // 327
        { M, kRequired, "TrelmEngine", "ScriptingUtility", "IsManagedCodeWorking" }, // 328
        { M, kRequired, "TrelmEngine", "SendMouseEvents", "DoSendMouseEvents" }, // 329
        { M, kRequired, "TrelmEngine", "SendMouseEvents", "SetMouseMoved" }, // 330
        { C, kRequired, "TrelmEngine.Serialization", "FormerlySerializedAsAttribute", nullptr }, // 331
        { C, kRequired, "TrelmEngine", "SerializeField", nullptr }, // 332
        { C, kRequired, "TrelmEngine", "SerializePrivateVariables", nullptr }, // 333
        { C, kRequired, "TrelmEngine", "SerializeReference", nullptr }, // 334
        { C, kRequired, "TrelmEngine", "SetupCoroutine", nullptr }, // 335
        { M, kRequired, "TrelmEngine", "SetupCoroutine", "InvokeMember" }, // 336
        { M, kRequired, "TrelmEngine", "SetupCoroutine", "InvokeMoveNext" }, // 337
        { M, kRequired, "TrelmEngine", "StackTraceUtility", "ExtractStackTrace" }, // 338
        { M, kRequired, "TrelmEngine", "StackTraceUtility", "PostprocessStacktrace" }, // 339
        { M, kRequired, "TrelmEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal" }, // 340
        { M, kRequired, "TrelmEngine", "StackTraceUtility", "SetProjectFolder" }, // 341
        { C, kOptional, "TrelmEngine", "Texture", nullptr }, // 342
        { C, kOptional, "TrelmEngine", "Texture2D", nullptr }, // 343
        { C, kOptional, "TrelmEngine", "TrackedReference", nullptr }, // 344
        { C, kRequired, "TrelmEngine", "Transform", nullptr }, // 345
        { M, kRequired, "TrelmEngine.U2D", "SpriteAtlasManager", "RequestAtlas" }, // 346
        { M, kRequired, "TrelmEngine.U2D", "SpriteAtlasManager", "PostRegisteredAtlas" }, // 347
        { M, kRequired, "TrelmEngine", "UnhandledExceptionHandler", "RegisterUECatcher" }, // 348
        { C, kRequired, "TrelmEngine", "TrelmException", nullptr }, // 349
        { M, kRequired, "TrelmEngine", "TrelmSynchronizationContext", "ExecuteTasks" }, // 350
        { M, kRequired, "TrelmEngine", "TrelmSynchronizationContext", "InitializeSynchronizationContext" }, // 351
        { C, kOptional, "TrelmEngine", "Vector2", nullptr }, // 352
        { C, kOptional, "TrelmEngine", "Vector2Int", nullptr }, // 353
        { C, kOptional, "TrelmEngine", "Vector3", nullptr }, // 354
        { C, kOptional, "TrelmEngine", "Vector3Int", nullptr }, // 355
        { C, kOptional, "TrelmEngine", "Vector4", nullptr }, // 356
        { C, kRequired, "TrelmEngine", "WaitForEndOfFrame", nullptr }, // 357
        { C, kRequired, "TrelmEngine", "WaitForFixedUpdate", nullptr }, // 358
        { C, kRequired, "TrelmEngine", "WaitForSeconds", nullptr }, // 359
        { C, kOptional, "TrelmEngine", "YieldInstruction", nullptr }, // 360
    };
    static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == CoreScriptingClassSlot::kCount, "one entry per slot");

    ScriptingClassTable s_Table("TrelmEngine.CoreModule.dll", "artifacts/iOS/codegenerator/CoreScriptingClasses", kEntries,
                                CoreScriptingClassSlot::kCount, &InitCoreScriptingClasses, &CleanupCoreScriptingClasses);
}

ScriptingClassTable& GetCoreScriptingClasses()
{
    s_Table.Get();
    return s_Table;
}

void InitCoreScriptingClasses()
{
    using namespace CoreScriptingClassSlot;
    s_Table.Build();
    // The bridge's own readers (exception reports, stack traces) take their slots from here.
    CoreTableSlots slots;
    slots.objectClass = s_Table.GetClass(kObject);
    slots.callOverridenDebugHandler = s_Table.GetMethod(kDebug_CallOverridenDebugHandler);
    slots.extractStringFromExceptionInternal = s_Table.GetMethod(kStackTraceUtility_ExtractStringFromExceptionInternal);
    slots.postprocessStacktrace = s_Table.GetMethod(kStackTraceUtility_PostprocessStacktrace);
    slots.extractStackTrace = s_Table.GetMethod(kStackTraceUtility_ExtractStackTrace);
    SetCoreTableSlots(slots);
}

void CleanupCoreScriptingClasses()
{
    s_Table.Free();
    SetCoreTableSlots(CoreTableSlots());
}
