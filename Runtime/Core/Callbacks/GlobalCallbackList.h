// The engine-wide events of GlobalCallbacks, one line each: the accessor's name, the array's
// fixed index (0..72) and the arguments every callback of the event takes. The owner named in
// the comment raises the event; GlobalCallbacks.h turns each line into a typed accessor. Main
// thread, except LoadingThreadCycle (the loading thread, once per cycle: register before the
// first load). No include guard: read once per expansion of TRELM_GLOBAL_CALLBACK.

// Scene and asset loading.
TRELM_GLOBAL_CALLBACK(LevelLoaded, 0)                // a scene load finished integrating
TRELM_GLOBAL_CALLBACK(LoadingThreadCycle, 6)
TRELM_GLOBAL_CALLBACK(PreloadStep, 7, bool)          // true: inside a scene's integration
// Scene handle, its awake queue, load mode.
TRELM_GLOBAL_CALLBACK(BeforeSceneAwake, 8, int32_t, AwakeFromLoadQueue&, int)
TRELM_GLOBAL_CALLBACK(AfterSceneAwake, 9, int32_t, AwakeFromLoadQueue&, int)
TRELM_GLOBAL_CALLBACK(SceneUnloaded, 10, int32_t)    // scene handle
// Previous active scene (or null), new active scene.
TRELM_GLOBAL_CALLBACK(ActiveSceneChanged, 11, TrelmScene*, TrelmScene*)
// Game object, the scene it left (or null).
TRELM_GLOBAL_CALLBACK(GameObjectSceneChanged, 12, GameObject&, TrelmScene*)
TRELM_GLOBAL_CALLBACK(ScenesMerged, 13, TrelmScene*, TrelmScene*) // source, destination
// The scene manager lets go of every scene at once (its shut-down).
TRELM_GLOBAL_CALLBACK(AllScenesCleared, 38)
// A scene load finished: its timings (SceneLoadTimings.h) and the scene's name.
TRELM_GLOBAL_CALLBACK(SceneLoadTimed, 33, const SceneLoadTimings&, const char*)
// The unused-asset collection's roots (instance IDs), to append to.
TRELM_GLOBAL_CALLBACK(UnusedAssetRoots, 14, dynamic_array<int32_t>&)

// The time manager: its clock was reset.
TRELM_GLOBAL_CALLBACK(TimeReset, 1)

// The graphics devices: kGfxDeviceEventInitialize (0) made, kGfxDeviceEventShutdown (1) shut
// down (Runtime/Misc/Plugins/Plugins.h).
TRELM_GLOBAL_CALLBACK(GraphicsDeviceEvent, 17, int)
// The graphics set-up, before it makes the device.
TRELM_GLOBAL_CALLBACK(BeforeGfxDeviceCreation, 19)
// The graphics device: the capability record changed after its memory adjustment.
TRELM_GLOBAL_CALLBACK(GraphicsCapsChanged, 22)
// The graphics layer: the device's resources are to be made again (textures drawn into at run
// time start over), then what was built over the old ones goes (cached geometry). Nothing here
// loses its device's resources, so neither is raised.
TRELM_GLOBAL_CALLBACK(GfxResourcesReset, 15)
TRELM_GLOBAL_CALLBACK(GfxResourcesResetDone, 16)

// The player's start-up and life cycle.
TRELM_GLOBAL_CALLBACK(AfterEngineStartWithoutGraphics, 18)
TRELM_GLOBAL_CALLBACK(AfterEngineGraphics, 20)
TRELM_GLOBAL_CALLBACK(AfterPlayerGraphics, 21)
TRELM_GLOBAL_CALLBACK(BeforeObjectCleanup, 24)
TRELM_GLOBAL_CALLBACK(DuringObjectCleanup, 25)
TRELM_GLOBAL_CALLBACK(AfterObjectCleanup, 26)
TRELM_GLOBAL_CALLBACK(Pause, 27, bool)               // paused
TRELM_GLOBAL_CALLBACK(LowMemory, 28)
TRELM_GLOBAL_CALLBACK(SceneLoaded, 29, TrelmScene*)  // the scene whose load was integrated
TRELM_GLOBAL_CALLBACK(BeforePlayerQuit, 39)          // before any clean-up
// Before the first scene load; the active scene's record is at hand, the methods run on load
// take none.
TRELM_GLOBAL_CALLBACK(BeforeFirstSceneLoad, 45)

// The script manager: its assemblies are opened (nothing of them set up yet), then the script
// images are loaded and ready (modules refresh their script-side state).
TRELM_GLOBAL_CALLBACK(ScriptAssembliesLoaded, 23)
TRELM_GLOBAL_CALLBACK(ScriptsLoaded, 30)
// The script domain: about to unload, and back after a reload. The player never unloads it, so
// neither is raised there.
TRELM_GLOBAL_CALLBACK(BeforeScriptDomainUnload, 31)
TRELM_GLOBAL_CALLBACK(AfterScriptDomainReload, 32)
// Play mode ends. The player never leaves it, so it is not raised there (tests raise it).
TRELM_GLOBAL_CALLBACK(ExitPlayMode, 44)
// The script cache, with each new record.
TRELM_GLOBAL_CALLBACK(ScriptCacheCreated, 35, MonoScriptCache*)

// A camera about to render alone (Camera::StandaloneRender, script `Camera.Render()`), after
// the engine render hooks; the canvases emit into it here.
TRELM_GLOBAL_CALLBACK(BeforeStandaloneCameraRender, 2, Camera&)

// The forward loop, once per camera pass with particle nodes, before they are drawn: the pass's
// queue, the indices of its nodes of particle renderers, their count and the pass.
TRELM_GLOBAL_CALLBACK(ParticleGeometry, 3, RenderNodeQueue&, const uint32_t*, int, const ParticleRenderPassContext&)
// Light culling (Runtime/Rendering/Culling/LightCulling), once for spot lights (kind 0) then point lights
// (kind 2): the cull's job header, its results, the record a provider appends pre-made entries
// of that kind to, the count it adds, the kind.
TRELM_GLOBAL_CALLBACK(CustomLights, 68, LightCullingJobHeader&, CullResults&, CustomActiveLights&, size_t&, int)

// The player loop's "PostLateUpdate/SortingGroupsUpdate": the sorting-group manager's update.
TRELM_GLOBAL_CALLBACK(SortingGroupsUpdate, 36)

// The animation module, once its interface is published: classes whose custom animation
// bindings wait for it register them.
TRELM_GLOBAL_CALLBACK(AnimationModuleLoaded, 37)

// Events of the engine core that this player never raises; the VR module's hooks wait on them
// all the same (its device initialisation, and the render-thread start event), and the XR input
// device registry resets its listeners on 40 and 43.
TRELM_GLOBAL_CALLBACK(UnraisedEvent40, 40)
TRELM_GLOBAL_CALLBACK(UnraisedEvent43, 43)
TRELM_GLOBAL_CALLBACK(UnraisedEvent71, 71)

// The light probes: the realtime probe data of the scene's light probes changed.
TRELM_GLOBAL_CALLBACK(LightProbesChanged, 41)

// The audio manager: the output configuration changed.
TRELM_GLOBAL_CALLBACK(AudioConfigurationChanged, 34)
