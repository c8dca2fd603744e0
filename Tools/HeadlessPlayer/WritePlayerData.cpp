// WritePlayerData: writes the player's data folder with the engine's own classes: the global
// managers ("globalgamemanagers", "globalgamemanagers.assets", which holds the game's script
// assets), the scenes (a "level<N>" and "sharedassets<N>.assets" each), the built-in resources
// ("trelm default resources": the error and clear shaders, the GUI's shaders and its skin's
// textures) and "boot.config".
//
//     WritePlayerData <data folder> [--no-scenes] [--archive] [--boot "key=value"]...
//                     [--audio "setting=value"]...
//                     [--demo-scene [--audio-source] [--corner-probe] [--director-probe] [--exception-probe]
//                      [--save-probe | --animation-probe | --analytics-probe | --xr-probe | --xr-input-probe]
//                      | --milestone | --texture-scene | --board-scene [--board-window]
//                      | (--kit-scene | --canvas-scene | --animation-scene | --particle-scene | --lit-scene) <name> [--kit-probes <file>]
//                      | (--mouse-scene | --streaming-scene) [--kit-probes <file>]
//                      | (--sprite-field | --animation-field) N | --particle-field N | --online-scene <server> | --web-fetch-scene <server> <file url>
//                      | --game-board | --game]
//                     [--config-url <url>] [--backup-config-url <url>] [--location-url <url>]
//                     [--push-app-id <id>] [--server <host:port>] [--splash] [--analytics-server <url>]
//                     [--xr-fake <libFakeXR.so>] [--vr-fake <libFakeXR.so> [--vr-single-pass]] [--vr-splash] [--target-dpi N]
//                     [--net-port <port>]
//
// --net-port (1 to 65535, with --kit-scene net-visualiser-host or net-visualiser-client and only
// with them) is the port on 127.0.0.1 the host's scene listens on and the client's joins.
// --target-dpi N (30 to 1000) sets the player settings' fixed-DPI resolution scaling at N dots
// per inch: on a denser screen the player draws at N times the quality level's factor.
// Without a scene option it writes the game (as --game): its scenes in the build list's order
// ("Loading" first, then "Home", "Track", "TrackNotch", the board as --game-board writes it,
// "Tutorial" and "TrackComplete"), a "level<N>" and "sharedassets<N>.assets" each, with the
// --game-board's service settings.
// Every data folder is the game's: its bundle (the folder's parent) gets an "Info.plist" naming
// its bundle identifier, and its settings turn crash reporting on (sent to --analytics-server's
// address when given).
// --xr-fake puts the fake XR plug-in (Tools/FakeXRPlugin) in the bundle around the data folder:
// the library in "Frameworks", its manifest under "TrelmSubsystems/FakeXR", and the boot option
// naming it the pre-init library. --vr-fake does the same and lists the plug-in's VR devices
// "FakeHMD", "NullHMD", "FakeHMDDistorted" and "FakeHMDMoving" among the build's VR devices, with
// the built-in back ends "cardboard" and "Vuforia", whose vendor plug-ins' stand-ins (libgvr.so,
// libVuforiaWrapper.so, from beside the given library) go into "Frameworks" too: the player loads
// the first, or the one "-vrmode" names. --vr-single-pass asks it for single-pass stereo: the player
// settings' stereo rendering path 1, and the manifest's display "FakeHMD Display Single Pass",
// which draws both eyes in one render pass into one texture, in place of "FakeHMD Display".
// --vr-splash names a VR splash image in the player settings (a generated badge in
// "vrsplash.assets", Tools/DataBuilder/VRSplashImageWriter.h), which a loaded VR device shows
// while the first scene loads; without it the settings name none.
// --splash turns the engine's splash screen on before the first scene, with a logo of its own
// ("splash.assets", Tools/DataBuilder/SplashScreenWriter.h); without it the splash is off. With
// --kit-probes the probes file then starts with the splash's frames and probes, the scene's
// following them.
// --no-scenes leaves the build settings' scene list empty; --archive packs the files into
// "data.trelm3d" in place of the loose ones (the built-in resources stay loose); each --boot adds a line to "boot.config"; each
// --audio overrides one audio setting by its stored name (AudioSettingsOverrides.h).
// --demo-scene writes the demo board as "level0": "Board" with the game's grid, its "Capsule",
// a "Light" and the "Spawner" carrying Game.Spawner. On it only:
// --audio-source adds a "Speaker" whose audio source plays a clip on awake: 0.05 s (2400 frames
// at 48 kHz) of a constant 0.5, its bytes in "level0.resource" beside the scene (named relative
// to the data folder, as the game's clips are). --corner-probe puts the tests' BoardCornerProbe on the
// board: only the headless test player has its class, so the data the player is given (tools/play)
// goes without it; --director-probe puts the tests' DirectorProbe there likewise (a playable graph
// logging the director's rows and its frame deltas, Tools/HeadlessPlayer/DirectorProbe.h); --exception-probe puts the
// tests' ExceptionProbe there (a script exception left uncaught on the tenth frame, Tools/HeadlessPlayer/ExceptionProbe.h). --save-probe puts the game's Game.SaveProbe on the "Spawner" (the saved
// progress through the player: Scripts/Game/SaveProbe.h); it too is for test data only, and so is --animation-probe,
// which puts the game's Game.AnimationApiProbe there in its place (the animation module's script image through the
// player: Scripts/Game/AnimationApiProbe.h); --analytics-probe puts the game's Game.AnalyticsProbe there
// instead (the analytics script API through the player: Scripts/Game/AnalyticsProbe.h; --xr-probe likewise
// puts Game.XRProbe, the XR script image's descriptor list through the player: Scripts/Game/XRProbe.h; --xr-input-probe
// puts Game.XRInputProbe, XR input through the input manager and the new input system: Scripts/Game/XRInputProbe.h,
// with the input manager's two trigger axes and the player setting that lets the new input system have the XR
// devices), and gives the
// advertising record settings to read back: on, not started at start-up, in test mode, game id
// "1234567". --milestone writes the milestone scene as "level0" in place of
// the board (Tools/MilestoneScene: two cameras over meshes, sprites and a grab pass's quad, with their shaders,
// materials and atlas); the game's script assets stay in the global managers' assets. --fog writes
// its fog variant (linear fog over the opaque quads at three depths); it needs --milestone.
// --clear-only (with --milestone) writes its two cameras alone: frames of their clears, which any
// renderer draws without shaders (the Metal player's check).
// --texture-scene writes the texture scene likewise (Tools/MilestoneScene/TextureScene.h: a
// camera over quads sampling a cube map, a 3-D texture, a 2-D array, a cube-map array and the
// generated white, grey and dither textures, for the same 160 x 80 screen).
// --board-scene writes the board scene likewise (Tools/BoardScene: a camera over the game's grid,
// its tile map and 10 x 20 sprite cells, which the game's Game.BoardPainter lays out);
// --board-window adds the game's Game.BoardWindow to it, an immediate-mode GUI window with a
// label and a button over the board (Scripts/Game/BoardWindowLayout.h).
// --kit-scene writes the named kit scene likewise (Tools/SpriteKitScene: the sprite kit's objects,
// made with the kit's script classes on the script runtime, which this tool then starts); an
// unknown name is refused with the list of names. --kit-probes writes that scene's pixel probes
// to the file, for the capture check. --canvas-scene writes the named canvas scene the same way
// (Tools/CanvasScene: the canvas UI components' objects), and --kit-probes its probes;
// --animation-scene likewise (Tools/AnimationScene: animated objects that log their values), and
// --animation-keys writes its clips' keys as JSON for the reference check (tools/animation-reference.py).
// --particle-scene likewise (Tools/ParticleScene: particle systems whose probes log their particles).
// --lit-scene likewise (Tools/LitScene: a lit 3-D scene, forward or vertex-lit, with its
// quality levels' per-pixel light budget).
// --streaming-scene (no name) likewise writes the streaming scene (Tools/StreamingScene: four
// quads with streamed textures at four depths under a camera that moves to the far one, with the
// quality levels' texture streaming budget), and --kit-probes its probes.
// --mouse-scene writes the kit scene "mouse-events" likewise (Tools/SpriteKitScene/MouseEventsScene.cpp:
// without the kits' objects, a camera over two cubes and a sprite whose Game.MouseProbe prints the
// mouse messages they get), and --kit-probes its probes, with its replay's lines.
// --sprite-field writes the frame benchmark's sprite field
// (Tools/SpriteField: N sprites of one atlas page under one camera, 1 to 100,000) likewise, and
// --animation-field the animation field (the same N sprites, each with a legacy Animation
// playing one looping clip of position, rotation, scale and colour), their
// quality levels without multisampling. --particle-field writes the particle frame benchmark's
// field (Tools/ParticleScene/ParticleField.h: N particles in ten systems, billboards of one
// material) likewise, through the kit scene builder. --game-board writes the game's board scene "Board" as the
// first scene (Tools/DataBuilder/Game: the game's art, sounds, prefabs and the board's objects,
// with BoardStandalone doing the loading screen's start-up) and the capsule buttons in the input
// manager; the game's services object (the start-up services, the advertising) takes its addresses
// from --config-url, --backup-config-url and --location-url, its push application id from
// --push-app-id and its own online server from --server: none is built in, so without them the
// default configuration applies and nothing is fetched. --online-scene writes the online scene (OnlineScene.h: the game's Game.OnlineProbe
// connecting the online client to the server text, "127.0.0.1:<port>" of a running
// OnlineTestServer). --web-fetch-scene writes the web-fetch scene (Tools/SceneDemo/WebFetchScene.h:
// the game's Game.WebFetch fetching from the server, "http://127.0.0.1:<port>", and reading the
// local file's URL). The scene options exclude each other. --analytics-server turns the connected
// services on in their test mode (no reset of the analytics folder) with the configuration at
// "<url>/config" and the events at "<url>/events"; without it every service is off and every
// address empty.

#include "Modules/Animation/AnimationModule.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/clip/AudioClip.h"
#include "Modules/Grid/Public/Grid.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/TrelmConnect/TrelmConnectSettings.h"
#include "Runtime/Rendering/Quality/GraphicsSettings.h"
#include "Runtime/Rendering/Quality/QualitySettings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/PreloadData.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Rendering/Environment/RenderSettings.h"
#include "Runtime/Rendering/Quality/ShaderVariantCollection.h"
#include "Scripts/Kits/Oxbel/core/OxbelTexts.h"
#include "Scripts/Kits/Oxbel/layout/EnvelopContent.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tools/DataBuilder/SplashScreenWriter.h"
#include "Tools/DataBuilder/VRSplashImageWriter.h"
#include "Tools/DataBuilder/ShaderVariantCollectionWriter.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/MonoBehaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/PlayerAssemblies.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/ArchiveWriter.h"
#include "Tools/DataBuilder/AudioClipWriter.h"
#include "Tools/DataBuilder/AudioSettingsOverrides.h"
#include "Tools/DataBuilder/BuiltinShaderMapper.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/DefaultResourcesWriter.h"
#include "Tools/DataBuilder/GlobalGameManagersWriter.h"
#include "Tools/DataBuilder/Game/GameBoardScene.h"
#include "Tools/DataBuilder/Game/GameMenuScenes.h"
#include "Runtime/Interfaces/PlatformHooks.h"
#include "Tools/DataBuilder/GridWriter.h"
#include "Platform/Tarnix/GameImage.h"
#include "Scripts/Game/BoardWindowLayout.h"
#include "Scripts/Game/GameNames.h"
#include "Tools/BoardScene/BoardSceneWriter.h"
#include "Tools/DataBuilder/RenderSettingsWriter.h"
#include "Tools/DataBuilder/BundleInfoWriter.h"
#include "Tools/DataBuilder/XRPluginBundleWriter.h"
#include "Tools/HeadlessPlayer/BoardCornerProbe.h"
#include "Tools/HeadlessPlayer/DirectorProbe.h"
#include "Tools/HeadlessPlayer/ExceptionProbe.h"
#include "Tools/HeadlessPlayer/OnlineScene.h"
#include "Tools/SceneDemo/WebFetchScene.h"
#include "Tools/MilestoneScene/MilestoneMeshRewriter.h"
#include "Tools/MilestoneScene/MilestoneSceneWriter.h"
#include "Tools/MilestoneScene/TextureSceneWriter.h"
#include "Tools/AnimationScene/AnimationScenes.h"
#include "Tools/ParticleScene/ParticleScenes.h"
#include "Tools/CanvasScene/CanvasScenes.h"
#include "Tools/LitScene/LitScenes.h"
#include "Tools/StreamingScene/StreamingScene.h"
#include "Tools/SpriteKitScene/KitScene.h"
#include "Tools/SpriteKitScene/KitSceneBuilder.h"
#include "Tools/SpriteKitScene/KitSceneScripting.h"
#include "Tools/ParticleScene/ParticleField.h"
#include "Tools/SpriteField/SpriteFieldWriter.h"
#include "Tools/SpriteKitScene/KitScenes.h"
#include "Tools/SpriteKitScene/NetVisualiserScenes.h"
#include "Player/Registration/RegisterAllClasses.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
const char* const kFirstScenePath = "Assets/Scenes/Level0.trelm";
// A kit scene's second scene, which the first loads by name ("Level1").
const char* const kSecondScenePath = "Assets/Scenes/Level1.trelm";
// The game's board as the first scene: the scripts know it by its name.
const char* const kBoardScenePath = "Assets/Scenes/Board.trelm";
const char* const kManagerFiles[] = {"globalgamemanagers", "globalgamemanagers.assets", "boot.config"};

struct Options
{
    const char* dataFolder = nullptr;
    bool withScenes = true;
    bool archive = false;
    std::vector<std::string> bootLines;
    const char* xrFakePlugin = nullptr;  // --xr-fake, --vr-fake: the fake XR plug-in's library
    bool vrFakeDevice = false;           // --vr-fake: the build lists "FakeHMD", "NullHMD" and "FakeHMDDistorted"
    int targetDPI = 0;                   // --target-dpi: fixed-DPI resolution scaling at this density
    bool vrSinglePass = false;           // --vr-single-pass: the player settings' stereo rendering path 1 (single pass)
    bool vrSplash = false;               // --vr-splash: the player settings' VR splash image (VRSplashImageWriter.h)
    std::vector<std::string> audioSettings;
    bool audioSource = false;
    bool cornerProbe = false;
    bool directorProbe = false;
    bool exceptionProbe = false;
    // The game's probe on the "Spawner" (--save-probe, --animation-probe), or null.
    const char* gameProbe = nullptr;
    bool milestone = false;
    bool milestoneFog = false;
    bool milestoneClearOnly = false;
    // The first scene's variant collection, set by its writer: the graphics settings' preloaded
    // shaders, warmed when the player's graphics start.
    ShaderVariantCollection* preloadedShaders = nullptr;
    bool textureScene = false;
    bool boardScene = false;
    bool boardWindow = false;
    // --kit-scene's, --canvas-scene's, --animation-scene's or --particle-scene's row, and what it is called in messages.
    const KitScene* kitScene = nullptr;
    const char* kitSceneKind = "kit scene";
    const char* kitProbes = nullptr;
    // --animation-keys' file: the animation scene's keys for the reference check.
    const char* animationKeys = nullptr;
    // --net-port: the port the net-visualiser scenes' host listens on and client joins; 0 without it.
    int32_t netPort = 0;
    // --sprite-field's (or --animation-field's) sprite count; 0 without it.
    int spriteField = 0;
    // --particle-field's particle count; 0 without it.
    int particleField = 0;
    bool animationField = false;
    bool gameBoard = false;
    // The game's scenes, the loading scene first: --game, or no scene option.
    bool game = false;
    // --demo-scene: the demo board of Game.Spawner.
    bool demoScene = false;
    // The board's services object's settings (--config-url, --backup-config-url, --location-url,
    // --push-app-id, --server); empty: no address.
    GameBoard::ServiceSettings services;
    bool servicesGiven = false;
    // --online-scene's server text (host:port); null without it.
    const char* onlineServer = nullptr;
    // --web-fetch-scene's server ("http://127.0.0.1:<port>") and file URL; null without it.
    const char* webFetchServer = nullptr;
    const char* webFetchFile = nullptr;
    // --analytics-server's base address ("http://127.0.0.1:<port>"); null without it.
    const char* analyticsServer = nullptr;
    // --splash: the engine's splash screen before the first scene (SplashScreenWriter.h).
    bool splash = false;
    // How many scene options (--demo-scene, --milestone, --board-scene, --kit-scene, --canvas-scene, --animation-scene, --particle-scene,
    // --sprite-field, --particle-field, --game-board, --online-scene, --web-fetch-scene, --game) were given.
    int sceneChoices = 0;
};

// The XR input probe's axes: the right hand's trigger and both triggers combined, as the joystick
// bridge sets them, of any joystick, without a dead zone.
void AddXRTriggerAxes(InputManager& input)
{
    const std::pair<const char*, int> axes[] = {{GameNames::kXRRightTriggerAxis, GameNames::kXRRightTriggerJoystickAxis},
                                                {GameNames::kXRTriggerAxis, GameNames::kXRTriggerJoystickAxis}};
    for (const auto& [name, column] : axes)
    {
        InputAxis axis;
        axis.SetName(name);
        axis.descriptiveName = name;
        axis.type = kJoystickAxis;
        axis.axis = column;
        axis.joyNum = 0;
        axis.dead = 0.0f;
        axis.sensitivity = 1.0f;
        input.AddAxis(axis);
    }
}

bool WriteBytes(const std::filesystem::path& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(out);
}

// The script manager as stored: the engine's and the game's assemblies, and the game's script
// assets. It is not awoken here: that starts scripting, which only a kit scene's writer does
// (KitSceneScripting).
MonoManager* NewScriptManager(const std::vector<MonoScript*>& runtimeScripts)
{
    MonoManager* manager = static_cast<MonoManager*>(
        Object::CreateByType(Object::GetTypeStatic(), MonoManager::GetTypeStatic(), 0, kMemScriptManager, kCreateObjectDefault));
    if (manager == nullptr)
        return nullptr;
    SetPlayerAssemblies(*manager);
    for (MonoScript* script : runtimeScripts)
        manager->AddRuntimeScript(PPtr<MonoScript>(script->GetInstanceID()));
    return manager;
}

// globalgamemanagers: its references to script assets go to where the folder's writer put
// them; its script mapper names the GUI's shaders in the built-in resources. The script manager
// is a new one listing runtimeScripts, or the caller's (which stays).
bool WriteGlobalManagers(const Options& options, const std::vector<MonoScript*>& runtimeScripts, DataFolderWriter& folder,
                         MonoManager* callerScripts = nullptr, const std::vector<GameBoard::Resource>* resourceList = nullptr,
                         const std::vector<std::string>* scenePaths = nullptr)
{
    BuiltinShaderMapper shaders;
    PlayerSettings* player = CreateObjectFromCode<PlayerSettings>();
    player->companyName = "Trelm Games";
    player->productName = "Capsules";
    if (options.kitScene != nullptr && options.kitScene->linearColorSpace)
        player->m_ActiveColorSpace = 1;
    if (options.targetDPI != 0)
    {
        player->resolutionScalingMode = 1;
        player->targetPixelDensity = options.targetDPI;
    }
    if (options.vrSinglePass)
        player->m_StereoRenderingPath = 1;
    InputManager* input = CreateObjectFromCode<InputManager>();
    input->AddSubmitCancelAxes();
    if (options.gameBoard || options.game)
        GameBoard::AddInputAxes(*input);
    if (options.gameProbe != nullptr && std::strcmp(options.gameProbe, GameNames::kXRInputProbeClass) == 0)
    {
        player->enableNativePlatformBackendsForNewInputSystem = true;
        AddXRTriggerAxes(*input);
    }
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    // The built-in tags and layers and the "Default" sorting layer, which renderers' sorting
    // layers and scripts' tag and layer lookups resolve through.
    TagManager* tags = CreateObjectFromCode<TagManager>();
    // The widget kit's snapshot points tag their objects.
    tags->RegisterTag(TagManager::kFirstProjectTag, Oxbel::UISnapshotPoint::kTag);
    DelayedCallManager* delayedCalls = CreateObjectFromCode<DelayedCallManager>();
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    if (options.withScenes && scenePaths != nullptr)
        for (const std::string& path : *scenePaths)
            build->scenes.push_back(core::string(path.c_str()));
    else if (options.withScenes)
        build->scenes.push_back(core::string(options.gameBoard ? kBoardScenePath : kFirstScenePath));
    // The built-in resources' and the scenes' shaders are GLSL ES 3.00 programs: the player asks
    // for OpenGL ES 3.
    build->m_GraphicsAPIs.push_back(int32_t(GfxDeviceRenderer::kOpenGLES3x));
    if (options.vrFakeDevice)
        for (const char* device : {"FakeHMD", "NullHMD", "FakeHMDDistorted", "FakeHMDMoving", "cardboard", "Vuforia"})
            build->enabledVRDevices.push_back(core::string(device));
    RuntimeInitializeOnLoadManager* onLoad = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    MonoManager* scripts = callerScripts != nullptr ? callerScripts : NewScriptManager(runtimeScripts);
    Physics2DSettings* physics2D = CreateObjectFromCode<Physics2DSettings>();
    // The board's UI is found by 2-D point tests while game time may stand (the pause popup's
    // time scale 0 runs no physics step): each query takes the widgets' moves and activations up.
    if (options.gameBoard || options.game)
        physics2D->SetAutoSyncTransforms(true);
    PhysicsManager* physics = CreateObjectFromCode<PhysicsManager>();
    GraphicsSettings* graphics = CreateObjectFromCode<GraphicsSettings>();
    if (options.preloadedShaders != nullptr)
        AddPreloadedShaders(*graphics, *options.preloadedShaders);
    // The cameras' depth-normals, motion-vector and screen-space shadow textures draw with the
    // built-in resources' shaders.
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Shader =
        PPtr<Shader>(shaders.GetMapper().FindShader(core::string(kBuiltinCameraShaders[0].shaderName)));
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors).m_Shader =
        PPtr<Shader>(shaders.GetMapper().FindShader(core::string(kBuiltinCameraShaders[1].shaderName)));
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows).m_Shader =
        PPtr<Shader>(shaders.GetMapper().FindShader(core::string(kBuiltinCameraShaders[3].shaderName)));
    // The deferred paths light with the built-in resources' shaders.
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader =
        PPtr<Shader>(shaders.GetMapper().FindShader(core::string(kBuiltinCameraShaders[kBuiltinDeferredShadingShader].shaderName)));
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Shader =
        PPtr<Shader>(shaders.GetMapper().FindShader(core::string(kBuiltinCameraShaders[kBuiltinDeferredReflectionsShader].shaderName)));
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader =
        PPtr<Shader>(shaders.GetMapper().FindShader(core::string(kBuiltinCameraShaders[kBuiltinPrePassLightingShader].shaderName)));
    // Halos and lens flares too.
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kLightHalo).m_Shader =
        PPtr<Shader>(shaders.GetMapper().FindShader(core::string(kBuiltinCameraShaders[kBuiltinHaloShader].shaderName)));
    graphics->GetBuiltinShaderSettings(GraphicsSettings::kLensFlare).m_Shader =
        PPtr<Shader>(shaders.GetMapper().FindShader(core::string(kBuiltinCameraShaders[kBuiltinLensFlareShader].shaderName)));
    QualitySettings* quality = CreateObjectFromCode<QualitySettings>();
    // The frame benchmarks' sprite and particle fields draw single-sampled at every level, as
    // their peers' projects do: both sides then rasterise the same pixels once.
    if (options.spriteField > 0 || options.particleField > 0)
        for (QualitySetting& level : quality->GetLevels())
            level.antiAliasing = 0;
    // A lit scene's per-pixel light budget holds at every level.
    if (options.kitScene != nullptr && options.kitScene->pixelLightCount >= 0)
        for (QualitySetting& level : quality->GetLevels())
            level.pixelLightCount = options.kitScene->pixelLightCount;
    // Kit scenes draw 4 samples a pixel: Mesa's ES has no 2-sample mode (asked for 2, it gives 4),
    // so the Metal stand-in, which gives what is asked, draws the edges the reference draws.
    if (options.kitScene != nullptr)
        for (QualitySetting& level : quality->GetLevels())
            level.antiAliasing = 4;
    if (options.kitScene != nullptr && options.kitScene->lodBias > 0.0f)
        for (QualitySetting& level : quality->GetLevels())
        {
            level.lodBias = options.kitScene->lodBias;
            level.maximumLODLevel = 0;
        }
    if (options.kitScene != nullptr && options.kitScene->hdr)
        for (int tier = 0; tier < 3; ++tier)
            graphics->GetTierSettings(tier).useHDR = true;
    if (options.kitScene != nullptr && options.kitScene->realtimeReflectionProbes)
        for (QualitySetting& level : quality->GetLevels())
            level.realtimeReflectionProbes = true;
    if (options.kitScene != nullptr && options.kitScene->streaming != nullptr)
    {
        const KitStreamingQuality& streaming = *options.kitScene->streaming;
        for (QualitySetting& level : quality->GetLevels())
        {
            level.streamingMipmapsActive = streaming.active;
            level.streamingMipmapsAddAllCameras = streaming.addAllCameras;
            level.streamingMipmapsMemoryBudget = streaming.memoryBudget;
            level.streamingMipmapsRenderersPerFrame = streaming.renderersPerFrame;
            level.streamingMipmapsMaxLevelReduction = streaming.maxLevelReduction;
            level.streamingMipmapsMaxFileIORequests = streaming.maxFileIORequests;
        }
    }
    if (options.kitScene != nullptr && options.kitScene->shadows)
    {
        build->hasShadows = true;
        for (QualitySetting& level : quality->GetLevels())
        {
            level.shadows = 1;
            level.shadowDistance = 20.0f;
            level.shadowCascades = 4;
        }
        // In each of the three tiers cascades are collected into the camera's screen-space mask.
        for (int tier = 0; tier < 3; ++tier)
            graphics->GetTierSettings(tier).useCascadedShadowMaps = true;
    }
    // The resources scripts load by path (Resources.Load), when the scene has any.
    ResourceManager* resources = resourceList != nullptr ? CreateObjectFromCode<ResourceManager>() : nullptr;
    if (resources != nullptr)
        for (const GameBoard::Resource& resource : *resourceList)
            resources->AddResource(resource.path, PPtr<Object>(resource.instanceID));
    AudioManager* audio = NewUnstartedAudioManager();
    bool audioSet = audio != nullptr;
    for (const std::string& line : options.audioSettings)
    {
        std::string error;
        if (audioSet && !ApplyAudioSettingOverride(*audio, line, error))
        {
            std::fprintf(stderr, "WritePlayerData: --audio %s: %s\n", line.c_str(), error.c_str());
            audioSet = false;
        }
    }

    std::vector<Object*> splashObjects;
    const bool splashWritten = WriteSplashScreen(options.splash, options.dataFolder, *player, folder, splashObjects) &&
                               WriteVRSplashImage(options.vrSplash, options.dataFolder, *player, folder, splashObjects);
    // The shipped game sends nothing but its crash reports: every other service off, every
    // address empty.
    TrelmConnectSettings* connect = CreateObjectFromCode<TrelmConnectSettings>();
    connect->m_CrashReportingSettings.m_Enabled = true;
    if (options.analyticsServer != nullptr)
    {
        const std::string base = options.analyticsServer;
        connect->m_Enabled = true;
        connect->m_TestMode = true;
        connect->m_TestInitMode = 3;
        connect->m_ConfigUrl = (base + "/config").c_str();
        connect->m_EventUrl = (base + "/events").c_str();
        connect->m_TrelmAnalyticsSettings.m_Enabled = true;
        connect->m_TrelmAnalyticsSettings.m_InitializeOnStartup = true;
        connect->m_CrashReportingSettings.m_EventUrl = base.c_str();
    }
    // What the analytics probe reads back: every switch away from its default.
    if (options.gameProbe != nullptr && std::strcmp(options.gameProbe, GameNames::kAnalyticsProbeClass) == 0)
    {
        connect->m_TrelmAdsSettings.m_Enabled = true;
        connect->m_TrelmAdsSettings.m_InitializeOnStartup = false;
        connect->m_TrelmAdsSettings.m_TestMode = true;
        connect->m_TrelmAdsSettings.m_GameId = "1234567";
    }
    GlobalGameManagersWriter managers(options.dataFolder);
    bool filled = scripts != nullptr && audioSet && splashWritten && shaders.PlaceIn(folder) && managers.SetManager(ManagerContext::kPlayerSettings, *player) &&
                  managers.SetManager(ManagerContext::kInputManager, *input) && managers.SetManager(ManagerContext::kMonoManager, *scripts) &&
                  managers.SetManager(ManagerContext::kTimeManager, *time) &&
                  managers.SetManager(ManagerContext::kTagManager, *tags) &&
                  managers.SetManager(ManagerContext::kDelayedCallManager, *delayedCalls) &&
                  managers.SetManager(ManagerContext::kBuildSettings, *build) &&
                  managers.SetManager(ManagerContext::kRuntimeInitializeOnLoadManager, *onLoad) &&
                  managers.SetManager(ManagerContext::kPhysicsManager, *physics) &&
                  managers.SetManager(ManagerContext::kPhysics2DSettings, *physics2D) &&
                  managers.SetManager(ManagerContext::kGraphicsSettings, *graphics) &&
                  managers.SetManager(ManagerContext::kQualitySettings, *quality) &&
                  managers.SetManager(ManagerContext::kAudioManager, *audio) &&
                  managers.SetManager(ManagerContext::kTrelmConnectSettings, *connect) &&
                  managers.SetManager(ManagerContext::kScriptMapper, shaders.GetMapper()) &&
                  (resources == nullptr || managers.SetManager(ManagerContext::kResourceManager, *resources));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const bool written = filled && managers.Write(bytes, &folder.GetPlacement()) &&
                         WriteBytes(std::filesystem::path(options.dataFolder) / "globalgamemanagers", bytes.data(), bytes.size());
    for (Object* manager : std::initializer_list<Object*>{player, input, scripts, time, tags, delayedCalls, build, onLoad, physics, physics2D, graphics, quality, audio, connect, resources})
        if (manager != nullptr && manager != callerScripts)
            Object::DestroyObject(manager);
    for (Object* object : splashObjects)
        Object::DestroyObject(object);
    return written;
}

Transform& AddTransform(GameObject& gameObject, const Vector3f& position)
{
    Transform& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic()));
    transform.SetLocalPosition(position);
    return transform;
}

// The game's board: 10 columns by 20 body rows of 0.84 cells, its lower left cell at
// (-4.2, -9, 0), so that the body is centred on x = 0.
const int32_t kBoardColumns = 10;
const int32_t kBoardRows = 20;

// The game's demo behaviour: Game.Spawner's script asset, and a "Spawner" object that carries it.
MonoScript* NewGameScript(const char* className)
{
    MonoScript* script = CreateObjectFromCode<MonoScript>();
    script->SetName(className);
    script->SetNames(Tarnix::kGameImageFileName, GameNames::kNamespace, className);
    return script;
}

MonoScript* NewSpawnerScript()
{
    return NewGameScript(GameNames::kSpawnerClass);
}

GameObject* NewSpawnerObject(MonoScript& script, MonoBehaviour*& behaviour)
{
    GameObject* spawner = CreateObjectFromCode<GameObject>();
    spawner->SetName(GameNames::kSpawnerClass);
    AddTransform(*spawner, Vector3f(0.0f, 0.0f, 0.0f));
    behaviour = static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*spawner, MonoBehaviour::GetTypeStatic()));
    // This tool has no script classes: the behaviour warns that its script is missing and keeps
    // the reference, which the player binds as it produces the behaviour.
    if (behaviour != nullptr)
        behaviour->m_Ref.SetScript(*behaviour, script.GetInstanceID(), nullptr);
    return spawner;
}

// The "Speaker" of --audio-source: its clip (in level0) and its resource file; null clip when it
// cannot be written.
constexpr uint32_t kSpeakerClipFrames = 2400;

GameObject* NewSpeaker(const Options& options, AudioClip*& clip)
{
    clip = nullptr;
    AudioClipSamples samples;
    samples.channels = 1;
    samples.frequency = 48000;
    samples.interleaved.assign(kSpeakerClipFrames, 0.5f);
    std::vector<uint8_t> wav;
    std::string error = EncodeAudioClip(samples, AudioClipPcm, &wav);
    // Named relative to the data folder, as the game's clips.
    const std::filesystem::path resource = std::filesystem::path(options.dataFolder) / "level0.resource";
    AudioClipWriter clips("level0.resource");
    AudioClipDef def;
    def.name = "Tone";
    def.sourceFile = "Tone.wav";
    if (error.empty())
        clip = clips.AddClip(def, wav, &error);
    if (clip == nullptr || !clips.WriteResourceFile(resource.c_str()))
    {
        std::fprintf(stderr, "WritePlayerData: the speaker's clip: %s\n", error.empty() ? "its resource file was not written" : error.c_str());
        if (clip != nullptr)
            Object::DestroyObject(clip);
        clip = nullptr;
        return nullptr;
    }
    GameObject* speaker = CreateObjectFromCode<GameObject>();
    speaker->SetName("Speaker");
    AddTransform(*speaker, Vector3f(0.0f, 0.0f, 0.0f));
    AudioSource* source = static_cast<AudioSource*>(GameObjectUtility::AddComponent(*speaker, AudioSource::GetTypeStatic()));
    source->SetPlayOnAwake(true);
    source->SetClip(clip);
    return speaker;
}

// level0: "Board" with its grid (and with --corner-probe and --director-probe the probes) and its child "Capsule", a
// "Light" and the "Spawner"; the two preload lists are empty; globalgamemanagers.assets also holds the script
// assets, which globalgamemanagers refers to.
bool WriteDemoSceneData(const Options& options)
{
    GameObject* board = CreateObjectFromCode<GameObject>();
    board->SetName("Board");
    Transform& boardTransform = AddTransform(*board, Vector3f(-4.2f, -9.0f, 0.0f));
    GridSettings boardGrid;
    boardGrid.cellSize = Vector3f(0.84f, 0.84f, 1.0f);
    Grid* grid = AddGrid(*board, boardGrid);
    BoardCornerProbe* probe =
        options.cornerProbe ? static_cast<BoardCornerProbe*>(GameObjectUtility::AddComponent(*board, BoardCornerProbe::GetTypeStatic())) : nullptr;
    DirectorProbe* directorProbe =
        options.directorProbe ? static_cast<DirectorProbe*>(GameObjectUtility::AddComponent(*board, DirectorProbe::GetTypeStatic())) : nullptr;
    ExceptionProbe* exceptionProbe =
        options.exceptionProbe ? static_cast<ExceptionProbe*>(GameObjectUtility::AddComponent(*board, ExceptionProbe::GetTypeStatic())) : nullptr;
    MonoScript* spawnerScript = NewSpawnerScript();
    MonoBehaviour* spawnerBehaviour = nullptr;
    GameObject* spawner = NewSpawnerObject(*spawnerScript, spawnerBehaviour);
    MonoScript* saveProbeScript = options.gameProbe != nullptr ? NewGameScript(options.gameProbe) : nullptr;
    MonoBehaviour* saveProbe =
        options.gameProbe != nullptr ? static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*spawner, MonoBehaviour::GetTypeStatic())) : nullptr;
    if (saveProbe != nullptr)
        saveProbe->m_Ref.SetScript(*saveProbe, saveProbeScript->GetInstanceID(), nullptr);
    if (grid == nullptr || (options.cornerProbe && probe == nullptr) || (options.directorProbe && directorProbe == nullptr) ||
        (options.exceptionProbe && exceptionProbe == nullptr) || spawnerBehaviour == nullptr || (options.gameProbe != nullptr && saveProbe == nullptr))
    {
        GameObjectUtility::DestroyObjectFully(board);
        GameObjectUtility::DestroyObjectFully(spawner);
        Object::DestroyObject(spawnerScript);
        if (saveProbeScript != nullptr)
            Object::DestroyObject(saveProbeScript);
        return false;
    }
    if (probe != nullptr)
        probe->SetBoardSize(kBoardColumns, kBoardRows);
    GameObject* capsule = CreateObjectFromCode<GameObject>();
    capsule->SetName(GameNames::kSpawnTemplate);
    Transform& capsuleTransform = AddTransform(*capsule, Vector3f(0.0f, 5.0f, 0.0f));
    capsuleTransform.SetParent(&boardTransform);
    GameObject* light = CreateObjectFromCode<GameObject>();
    light->SetName("Light");
    Transform& lightTransform = AddTransform(*light, Vector3f(0.0f, 10.0f, -2.0f));
    for (GameObject* gameObject : {board, capsule, light, spawner})
        gameObject->Activate();
    AudioClip* speakerClip = nullptr;
    GameObject* speaker = options.audioSource ? NewSpeaker(options, speakerClip) : nullptr;
    if (options.audioSource && speaker == nullptr)
    {
        for (GameObject* root : {board, light, spawner})
            GameObjectUtility::DestroyObjectFully(root);
        Object::DestroyObject(spawnerScript);
        if (saveProbeScript != nullptr)
            Object::DestroyObject(saveProbeScript);
        return false;
    }
    if (speaker != nullptr)
        speaker->Activate();
    PreloadData* managerAssets = CreateObjectFromCode<PreloadData>();
    PreloadData* sceneAssets = CreateObjectFromCode<PreloadData>();

    DataFolderWriter writer(options.dataFolder);
    writer.Add(*managerAssets, "globalgamemanagers.assets");
    writer.Add(*spawnerScript, "globalgamemanagers.assets");
    writer.Add(*sceneAssets, "sharedassets0.assets");
    RenderSettings* settings = AddRenderSettings(writer, "level0");
    for (Object* object : std::initializer_list<Object*>{board, &boardTransform, grid, capsule, &capsuleTransform, light, &lightTransform, spawner,
                                                          spawner->GetComponentPtrAtIndex(0), spawnerBehaviour})
        writer.Add(*object, "level0");
    if (probe != nullptr)
        writer.Add(*probe, "level0");
    if (directorProbe != nullptr)
        writer.Add(*directorProbe, "level0");
    if (exceptionProbe != nullptr)
        writer.Add(*exceptionProbe, "level0");
    std::vector<MonoScript*> scripts{spawnerScript};
    if (saveProbe != nullptr)
    {
        writer.Add(*saveProbeScript, "globalgamemanagers.assets");
        writer.Add(*saveProbe, "level0");
        scripts.push_back(saveProbeScript);
    }
    if (speaker != nullptr)
        for (Object* object : std::initializer_list<Object*>{speaker, speaker->GetComponentPtrAtIndex(0), speaker->GetComponentPtrAtIndex(1), speakerClip})
            writer.Add(*object, "level0");
    const bool written = settings != nullptr && writer.Write() && WriteGlobalManagers(options, scripts, writer);
    for (GameObject* root : {board, light, spawner, speaker})
        if (root != nullptr)
            GameObjectUtility::DestroyObjectFully(root);
    for (Object* asset : std::initializer_list<Object*>{managerAssets, sceneAssets, spawnerScript, saveProbeScript, speakerClip, settings})
        if (asset != nullptr)
            Object::DestroyObject(asset);
    return written;
}

// level0: the milestone scene's game objects, its assets in sharedassets0.assets (as a built
// scene's are), its variant collection among them listed in the graphics settings; the two
// preload lists are empty; globalgamemanagers.assets holds the game's script assets as for the
// board.
bool WriteMilestoneData(const Options& options)
{
    MonoScript* spawnerScript = NewSpawnerScript();
    MonoScript* rewriterScript = NewGameScript(GameNames::kMeshRewriterClass);
    PreloadData* managerAssets = CreateObjectFromCode<PreloadData>();
    PreloadData* sceneAssets = CreateObjectFromCode<PreloadData>();
    bool written = false;
    {
        DataFolderWriter writer(options.dataFolder);
        writer.Add(*managerAssets, "globalgamemanagers.assets");
        writer.Add(*spawnerScript, "globalgamemanagers.assets");
        writer.Add(*rewriterScript, "globalgamemanagers.assets");
        writer.Add(*sceneAssets, "sharedassets0.assets");
        MilestoneSceneWriter scene;
        MilestoneSceneWriter::Options sceneOptions;
        sceneOptions.assetFile = "sharedassets0.assets";
        // The player runs the game's script rewriter; the native one is the tests'.
        sceneOptions.nativeRewriter = false;
        sceneOptions.fog = options.milestoneFog;
        sceneOptions.camerasOnly = options.milestoneClearOnly;
        std::string error;
        if (!scene.AddTo(writer, "level0", error, sceneOptions))
            std::fprintf(stderr, "WritePlayerData: the milestone scene: %s\n", error.c_str());
        else if (scene.GetRewrittenObject() == nullptr)
            written = writer.Write() && WriteGlobalManagers(options, { spawnerScript, rewriterScript }, writer);
        else
        {
            MonoBehaviour* rewriter = static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(*scene.GetRewrittenObject(), MonoBehaviour::GetTypeStatic()));
            if (rewriter != nullptr)
            {
                rewriter->m_Ref.SetScript(*rewriter, rewriterScript->GetInstanceID(), nullptr);
                writer.Add(*rewriter, "level0");
                Options managerOptions = options;
                managerOptions.preloadedShaders = scene.GetVariantCollection();
                written = writer.Write() && WriteGlobalManagers(managerOptions, { spawnerScript, rewriterScript }, writer);
            }
        }
    }
    for (Object* asset : std::initializer_list<Object*>{managerAssets, sceneAssets, spawnerScript, rewriterScript})
        Object::DestroyObject(asset);
    return written;
}

// level0: the texture scene's game objects, its assets in sharedassets0.assets; the rest as for
// the milestone scene, without scripts.
bool WriteTextureSceneData(const Options& options)
{
    PreloadData* managerAssets = CreateObjectFromCode<PreloadData>();
    PreloadData* sceneAssets = CreateObjectFromCode<PreloadData>();
    bool written = false;
    {
        DataFolderWriter writer(options.dataFolder);
        writer.Add(*managerAssets, "globalgamemanagers.assets");
        writer.Add(*sceneAssets, "sharedassets0.assets");
        TextureSceneWriter scene;
        std::string error;
        if (!scene.AddTo(writer, "level0", "sharedassets0.assets", error))
            std::fprintf(stderr, "WritePlayerData: the texture scene: %s\n", error.c_str());
        else
            written = writer.Write() && WriteGlobalManagers(options, {}, writer);
    }
    Object::DestroyObject(managerAssets);
    Object::DestroyObject(sceneAssets);
    return written;
}

// A behaviour of script on gameObject, written into level0; false when it could not be added.
bool AddBehaviour(GameObject& gameObject, MonoScript& script, DataFolderWriter& writer)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(GameObjectUtility::AddComponent(gameObject, MonoBehaviour::GetTypeStatic()));
    if (behaviour == nullptr)
        return false;
    behaviour->m_Ref.SetScript(*behaviour, script.GetInstanceID(), nullptr);
    writer.Add(*behaviour, "level0");
    return true;
}

// level0: the board scene's game objects with Game.BoardPainter on "Board" (and with
// --board-window Game.BoardWindow beside it), its assets in sharedassets0.assets; the rest as
// for the milestone scene.
bool WriteBoardSceneData(const Options& options)
{
    MonoScript* spawnerScript = NewSpawnerScript();
    MonoScript* painterScript = NewGameScript(GameNames::kBoardPainterClass);
    MonoScript* windowScript = NewGameScript(GameNames::kBoardWindowClass);
    PreloadData* managerAssets = CreateObjectFromCode<PreloadData>();
    PreloadData* sceneAssets = CreateObjectFromCode<PreloadData>();
    bool written = false;
    {
        DataFolderWriter writer(options.dataFolder);
        writer.Add(*managerAssets, "globalgamemanagers.assets");
        for (MonoScript* script : {spawnerScript, painterScript, windowScript})
            writer.Add(*script, "globalgamemanagers.assets");
        writer.Add(*sceneAssets, "sharedassets0.assets");
        BoardSceneWriter scene;
        std::string error;
        bool added = scene.AddTo(writer, "level0", "sharedassets0.assets", error);
        if (!added)
            std::fprintf(stderr, "WritePlayerData: the board scene: %s\n", error.c_str());
        added = added && AddBehaviour(*scene.GetBoard(), *painterScript, writer) &&
                (!options.boardWindow || AddBehaviour(*scene.GetBoard(), *windowScript, writer));
        written = added && writer.Write() && WriteGlobalManagers(options, { spawnerScript, painterScript, windowScript }, writer);
    }
    for (Object* asset : std::initializer_list<Object*>{managerAssets, sceneAssets, spawnerScript, painterScript, windowScript})
        Object::DestroyObject(asset);
    return written;
}

// level0: the sprite (or animation) field's game objects, its assets in sharedassets0.assets; no scripts.
bool WriteSpriteFieldData(const Options& options)
{
    PreloadData* managerAssets = CreateObjectFromCode<PreloadData>();
    PreloadData* sceneAssets = CreateObjectFromCode<PreloadData>();
    bool written = false;
    {
        DataFolderWriter writer(options.dataFolder);
        writer.Add(*managerAssets, "globalgamemanagers.assets");
        writer.Add(*sceneAssets, "sharedassets0.assets");
        SpriteFieldWriter scene;
        std::string error;
        const bool added = options.animationField ? scene.AddAnimatedTo(writer, options.spriteField, "level0", "sharedassets0.assets", error)
                                                  : scene.AddTo(writer, options.spriteField, "level0", "sharedassets0.assets", error);
        if (!added)
            std::fprintf(stderr, "WritePlayerData: the %s field: %s\n", options.animationField ? "animation" : "sprite", error.c_str());
        else
            written = writer.Write() && WriteGlobalManagers(options, {}, writer);
    }
    Object::DestroyObject(managerAssets);
    Object::DestroyObject(sceneAssets);
    return written;
}

// level0: a scene made through the kit scene builder (write), its assets in sharedassets0.assets
// and the script assets of the classes it uses in globalgamemanagers.assets, written with the
// script runtime running; the script manager that ran them is the one stored. With writeNext,
// level1 and sharedassets1.assets likewise, build scene 1. what names the scene in messages.
bool WriteBuiltSceneData(const Options& options, const std::string& what, const std::function<bool(KitSceneBuilder&, std::string&)>& write,
                         bool (*writeNext)(KitSceneBuilder&, std::string&) = nullptr)
{
    MonoManager* scripts = NewScriptManager({});
    if (scripts == nullptr)
        return false;
    bool written = false;
    {
        KitSceneScripting scripting;
        std::string error;
        PreloadData* managerAssets = CreateObjectFromCode<PreloadData>();
        PreloadData* sceneAssets = CreateObjectFromCode<PreloadData>();
        PreloadData* nextAssets = nullptr;
        if (!scripting.Start(*scripts, error))
            std::fprintf(stderr, "WritePlayerData: %s: %s\n", what.c_str(), error.c_str());
        else
        {
            DataFolderWriter writer(options.dataFolder);
            writer.Add(*managerAssets, "globalgamemanagers.assets");
            writer.Add(*sceneAssets, "sharedassets0.assets");
            KitSceneBuilder scene(writer, "level0", "sharedassets0.assets", "globalgamemanagers.assets");
            std::unique_ptr<KitSceneBuilder> next;
            if (writeNext != nullptr)
            {
                nextAssets = CreateObjectFromCode<PreloadData>();
                writer.Add(*nextAssets, "sharedassets1.assets");
                next = std::make_unique<KitSceneBuilder>(writer, "level1", "sharedassets1.assets", "globalgamemanagers.assets");
            }
            if (!write(scene, error) || !scene.Finish(error) || (next != nullptr && (!writeNext(*next, error) || !next->Finish(error))))
                std::fprintf(stderr, "WritePlayerData: %s: %s\n", what.c_str(), error.c_str());
            else
            {
                // The resources it loads by path, when it has any.
                std::vector<GameBoard::Resource> resources;
                for (const auto& [path, instanceID] : scene.GetResources())
                    resources.push_back({path, instanceID});
                std::vector<MonoScript*> used = scene.GetScripts();
                if (next != nullptr)
                    for (MonoScript* script : next->GetScripts())
                        if (std::find(used.begin(), used.end(), script) == used.end())
                            used.push_back(script);
                const std::vector<std::string> paths = {kFirstScenePath, kSecondScenePath};
                written = writer.Write() && WriteGlobalManagers(options, used, writer, scripts, resources.empty() ? nullptr : &resources,
                                                                next != nullptr ? &paths : nullptr);
            }
        }
        Object::DestroyObject(managerAssets);
        Object::DestroyObject(sceneAssets);
        if (nextAssets != nullptr)
            Object::DestroyObject(nextAssets);
    }
    Object::DestroyObject(scripts);
    return written;
}

bool WriteKitSceneData(const Options& options)
{
    return WriteBuiltSceneData(options, std::string("the ") + options.kitSceneKind + " " + options.kitScene->name,
                               [&](KitSceneBuilder& scene, std::string& error) { return options.kitScene->write(scene, error); },
                               options.kitScene->writeNext);
}

bool WriteParticleFieldData(const Options& options)
{
    return WriteBuiltSceneData(options, "the particle field",
                               [&](KitSceneBuilder& scene, std::string& error) { return WriteParticleField(scene, options.particleField, error); });
}

bool WriteOnlineSceneData(const Options& options)
{
    return WriteBuiltSceneData(options, "the online scene",
                               [&](KitSceneBuilder& scene, std::string& error) { return WriteOnlineScene(scene, options.onlineServer, error); });
}

bool WriteWebFetchSceneData(const Options& options)
{
    return WriteBuiltSceneData(options, "the web-fetch scene", [&](KitSceneBuilder& scene, std::string& error) {
        return WriteWebFetchScene(scene, options.webFetchServer, options.webFetchFile, error);
    });
}

// level0: the game's board scene (its assets in sharedassets0.assets, its clips' bytes in
// sharedassets0.resource beside it, named by its absolute path), written with the script runtime
// running, as a kit scene is.
bool WriteGameBoardData(const Options& options)
{
    MonoManager* scripts = NewScriptManager({});
    if (scripts == nullptr)
        return false;
    bool written = false;
    {
        KitSceneScripting scripting;
        std::string error;
        PreloadData* managerAssets = CreateObjectFromCode<PreloadData>();
        PreloadData* sceneAssets = CreateObjectFromCode<PreloadData>();
        if (!scripting.Start(*scripts, error))
            std::fprintf(stderr, "WritePlayerData: the board scene: %s\n", error.c_str());
        else
        {
            DataFolderWriter writer(options.dataFolder);
            writer.Add(*managerAssets, "globalgamemanagers.assets");
            writer.Add(*sceneAssets, "sharedassets0.assets");
            GameBoard::Made made;
            KitSceneBuilder scene(writer, "level0", "sharedassets0.assets", "globalgamemanagers.assets");
            if (!GameBoard::Write(scene, writer, "sharedassets0.assets", "sharedassets0.resource", made, error, options.services) || !scene.Finish(error))
                std::fprintf(stderr, "WritePlayerData: the board scene: %s\n", error.c_str());
            else
            {
                GameBoard::OrderScripts(scene);
                written = writer.Write() && WriteGlobalManagers(options, scene.GetScripts(), writer, scripts, &made.resources);
            }
        }
        Object::DestroyObject(managerAssets);
        Object::DestroyObject(sceneAssets);
    }
    Object::DestroyObject(scripts);
    return written;
}

// The preferences while the game's scenes are written: the loading screen wakes here as it does
// in the player, and its reads and writes go to this store, which lives only for the write.
struct WriteTimePreferences
{
    struct Value
    {
        char kind; // 'i', 'f' or 's'
        int32_t number;
        float real;
        std::string text;
    };
    static std::map<std::string, Value>& Store()
    {
        static std::map<std::string, Value> store;
        return store;
    }
    static std::string Key(PlatformText key) { return std::string(key.data, key.size); }
    static PlatformPreferenceCalls Calls()
    {
        PlatformPreferenceCalls calls;
        calls.setInt = [](PlatformText key, int32_t value) { Store()[Key(key)] = {'i', value, 0, {}}; return true; };
        calls.setFloat = [](PlatformText key, float value) { Store()[Key(key)] = {'f', 0, value, {}}; return true; };
        calls.setString = [](PlatformText key, PlatformText value) { Store()[Key(key)] = {'s', 0, 0, Key(value)}; return true; };
        calls.getInt = [](PlatformText key, int32_t fallback) {
            auto found = Store().find(Key(key));
            return found != Store().end() && found->second.kind == 'i' ? found->second.number : fallback;
        };
        calls.getFloat = [](PlatformText key, float fallback) {
            auto found = Store().find(Key(key));
            return found != Store().end() && found->second.kind == 'f' ? found->second.real : fallback;
        };
        calls.getString = [](PlatformText key, PlatformTextReceiver receive, void* context) {
            auto found = Store().find(Key(key));
            if (found == Store().end() || found->second.kind != 's')
                return false;
            receive(context, PlatformText{found->second.text.data(), found->second.text.size()});
            return true;
        };
        calls.hasKey = [](PlatformText key) { return Store().count(Key(key)) != 0; };
        calls.deleteKey = [](PlatformText key) { Store().erase(Key(key)); };
        calls.deleteAll = [] { Store().clear(); };
        calls.sync = [] { return true; };
        return calls;
    }
};

// The game: its scenes in the build list's order, each over a builder of its own with its own
// shared-assets file ("level<N>", "sharedassets<N>.assets"), the board's as --game-board writes
// it; the script assets of every scene listed once.
// The game's first scene shows only widgets, and the widget kit's draw calls find their shader
// by name, which the built-in resources' copy answers: a collection (in globalgamemanagers.assets)
// of that shader's pass, so that the player makes its program while its graphics start instead
// of at the first frame. Null with error when it cannot be written; the caller destroys both.
ShaderVariantCollection* AddFirstSceneWarmUp(DataFolderWriter& writer, Shader*& standIn, std::string& error)
{
    const BuiltinNamedShader* widgets = std::find_if(std::begin(kBuiltinScriptShaders), std::end(kBuiltinScriptShaders),
                                                     [](const BuiltinNamedShader& named) { return std::strcmp(named.shaderName, Oxbel::Texts::kDefaultShader) == 0; });
    standIn = CreateObjectFromCode<Shader>();
    if (widgets == std::end(kBuiltinScriptShaders) || !writer.PlaceOutside(*standIn, kDefaultResourcesReferencePath, widgets->localIdentifier))
    {
        error = "the built-in widget shader cannot be referred to";
        return nullptr;
    }
    ShaderVariantCollection* collection = WriteShaderVariantCollection("first scene variants", { { standIn, "", 0 } }, &error);
    if (collection != nullptr)
        writer.Add(*collection, "globalgamemanagers.assets");
    return collection;
}

bool WriteGameData(const Options& options)
{
    MonoManager* scripts = NewScriptManager({});
    if (scripts == nullptr)
        return false;
    const PlatformHooks previousHooks = GetPlatformHooks();
    PlatformHooks hooks = previousHooks;
    hooks.preferences = WriteTimePreferences::Calls();
    SetPlatformHooks(hooks);
    bool written = false;
    {
        KitSceneScripting scripting;
        std::string error;
        PreloadData* managerAssets = CreateObjectFromCode<PreloadData>();
        std::vector<PreloadData*> sceneAssets;
        Shader* warmUpShader = nullptr;
        ShaderVariantCollection* warmUp = nullptr;
        if (!scripting.Start(*scripts, error))
            std::fprintf(stderr, "WritePlayerData: the game: %s\n", error.c_str());
        else
        {
            DataFolderWriter writer(options.dataFolder);
            writer.Add(*managerAssets, "globalgamemanagers.assets");
            GameBoard::Made made;
            std::vector<std::unique_ptr<KitSceneBuilder>> builders;
            std::vector<std::string> paths;
            warmUp = AddFirstSceneWarmUp(writer, warmUpShader, error);
            bool built = warmUp != nullptr;
            if (!built)
                std::fprintf(stderr, "WritePlayerData: the game's warm-up: %s\n", error.c_str());
            for (const char* name : GameNames::kScenes)
            {
                if (!built)
                    break;
                const bool board = std::strcmp(name, GameNames::kSceneBoard) == 0;
                if (!board && !GameMenus::IsMenuScene(name))
                    continue;
                const std::string index = std::to_string(builders.size());
                const std::string level = "level" + index;
                const std::string assets = "sharedassets" + index + ".assets";
                sceneAssets.push_back(CreateObjectFromCode<PreloadData>());
                writer.Add(*sceneAssets.back(), assets.c_str());
                builders.push_back(std::make_unique<KitSceneBuilder>(writer, level.c_str(), assets.c_str(), "globalgamemanagers.assets"));
                KitSceneBuilder& scene = *builders.back();
                const std::string resource = "sharedassets" + index + ".resource";
                const bool sceneWritten = board ? GameBoard::Write(scene, writer, assets.c_str(), resource, made, error, options.services)
                                                : GameMenus::Write(name, scene, writer, assets.c_str(), resource, made, error, options.services);
                if (!sceneWritten || !scene.Finish(error))
                {
                    std::fprintf(stderr, "WritePlayerData: the scene %s: %s\n", name, error.c_str());
                    built = false;
                    break;
                }
                if (board)
                    GameBoard::OrderScripts(scene);
                paths.push_back(std::string("Assets/Scenes/") + name + ".trelm");
            }
            std::vector<MonoScript*> all;
            for (const std::unique_ptr<KitSceneBuilder>& scene : builders)
                for (MonoScript* script : scene->GetScripts())
                    if (std::find(all.begin(), all.end(), script) == all.end())
                        all.push_back(script);
            Options managerOptions = options;
            managerOptions.preloadedShaders = warmUp;
            written = built && writer.Write() && WriteGlobalManagers(managerOptions, all, writer, scripts, &made.resources, &paths);
        }
        Object::DestroyObject(managerAssets);
        for (Object* object : std::initializer_list<Object*>{ warmUp, warmUpShader })
            if (object != nullptr)
                Object::DestroyObject(object);
        for (PreloadData* assets : sceneAssets)
            Object::DestroyObject(assets);
    }
    Object::DestroyObject(scripts);
    SetPlatformHooks(previousHooks);
    return written;
}

bool WriteAnimationKeys(const Options& options)
{
    if (options.animationKeys == nullptr)
        return true;
    const std::string text = AnimationSceneKeys(*options.kitScene);
    if (WriteBytes(options.animationKeys, text.data(), text.size()))
        return true;
    std::fprintf(stderr, "WritePlayerData: cannot write the animation keys to %s\n", options.animationKeys);
    return false;
}

// The headless host's ticks per second, at which the splash's frames are counted.
constexpr int kHeadlessTicksPerSecond = 30;

// With the splash on, its frames come first with its probes (its fade's last overlay is on the
// frame after them) and the frame the scene first shows in ("scene-frame"); the scene's run
// lines stay, and its probes of its last probed frame are
// checked on the run's last frame, when the scene is drawn alone (the scenes run with a splash
// stand still by then).
std::string SplashKitProbeText(const std::string& sceneText)
{
    const int splashFrames = SplashFrameCount(kHeadlessTicksPerSecond);
    std::istringstream lines(sceneText);
    std::vector<std::string> kept, probes;
    int width = 0, height = 0, lastProbed = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "frames")
            continue;
        if (kind == "screen")
        {
            char by = 0;
            words >> width >> by >> height;
            kept.push_back(line);
        }
        else if (kind == "probe")
        {
            int frame = 0;
            words >> frame;
            lastProbed = std::max(lastProbed, frame);
            probes.push_back(line);
        }
        else if (kind != "ink")
            kept.push_back(line);
    }
    const int last = splashFrames + 8;
    std::string text = "frames " + std::to_string(last) + "\n";
    for (const std::string& line : kept)
        text += line + "\n";
    text += "scene-frame " + std::to_string(SplashSceneFrame(kHeadlessTicksPerSecond)) + "\n";
    text += SplashProbeText(width, height, kHeadlessTicksPerSecond);
    const std::string prefix = "probe " + std::to_string(lastProbed) + " ";
    for (const std::string& line : probes)
        if (line.compare(0, prefix.size(), prefix) == 0)
            text += "probe " + std::to_string(last) + " " + line.substr(prefix.size()) + "\n";
    return text;
}

bool WriteKitProbes(const Options& options)
{
    if (options.kitProbes == nullptr)
        return true;
    const std::string sceneText = KitProbeText(*options.kitScene);
    const std::string text = options.splash ? SplashKitProbeText(sceneText) : sceneText;
    if (WriteBytes(options.kitProbes, text.data(), text.size()))
        return true;
    std::fprintf(stderr, "WritePlayerData: cannot write the probes to %s\n", options.kitProbes);
    return false;
}

// The built-in resources the player finds by name, beside the data (never packed: the player
// reads them from the data folder).
bool WriteDefaultResources(const Options& options)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    return BuildDefaultResources(options.dataFolder, bytes) &&
           WriteBytes(std::filesystem::path(options.dataFolder) / kDefaultResourcesFileName, bytes.data(), bytes.size());
}

bool WriteBootConfig(const Options& options)
{
    std::string text;
    for (const std::string& line : options.bootLines)
        text += line + "\n";
    return WriteBytes(std::filesystem::path(options.dataFolder) / "boot.config", text.data(), text.size());
}

// The data files packed: the managers' and boot.config, and each scene's pair ("level<N>",
// "sharedassets<N>.assets") the folder holds.
std::vector<std::string> PackedFileNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names(std::begin(kManagerFiles), std::end(kManagerFiles));
    for (int scene = 0;; ++scene)
    {
        const std::string level = "level" + std::to_string(scene);
        const std::string assets = "sharedassets" + std::to_string(scene) + ".assets";
        if (!std::filesystem::is_regular_file(folder / level))
            break;
        names.push_back(level);
        names.push_back(assets);
    }
    return names;
}

// The loose files into "data.trelm3d", which then replaces them.
bool PackArchive(const Options& options)
{
    const std::filesystem::path folder(options.dataFolder);
    const std::vector<std::string> names = PackedFileNames(folder);
    ArchiveWriter archive(ArchiveWriter::Settings{});
    for (const std::string& name : names)
    {
        std::ifstream in(folder / name, std::ios::binary);
        if (!in)
            return false;
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.eof() && !in.good())
            return false;
        if (!archive.AddFile(name.c_str(), bytes.data(), bytes.size()))
            return false;
    }
    if (!archive.WriteToFile((folder / "data.trelm3d").c_str()))
        return false;
    for (const std::string& name : names)
        std::filesystem::remove(folder / name);
    return true;
}

// The services setting an option names, or null.
std::string* ServiceSetting(Options& options, const char* option)
{
    GameBoard::ServiceSettings& services = options.services;
    const std::pair<const char*, std::string*> settings[] = {
        {"--config-url", &services.configUrl},      {"--backup-config-url", &services.backupConfigUrl},
        {"--location-url", &services.locationUrl},  {"--push-app-id", &services.pushAppId},
        {"--server", &services.server},
    };
    for (const auto& [name, setting] : settings)
        if (std::strcmp(option, name) == 0)
            return setting;
    return nullptr;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--no-scenes") == 0)
            options.withScenes = false;
        else if (std::strcmp(argv[i], "--archive") == 0)
            options.archive = true;
        else if (std::strcmp(argv[i], "--boot") == 0 && i + 1 < argc)
            options.bootLines.push_back(argv[++i]);
        else if ((std::strcmp(argv[i], "--xr-fake") == 0 || std::strcmp(argv[i], "--vr-fake") == 0) && i + 1 < argc)
        {
            options.vrFakeDevice |= std::strcmp(argv[i], "--vr-fake") == 0;
            options.xrFakePlugin = argv[++i];
            options.bootLines.push_back(std::string("xrsdk-pre-init-library=") + kFakeXRLibraryFile);
        }
        else if (std::strcmp(argv[i], "--audio") == 0 && i + 1 < argc)
            options.audioSettings.push_back(argv[++i]);
        else if (std::strcmp(argv[i], "--audio-source") == 0)
            options.audioSource = true;
        else if (std::strcmp(argv[i], "--corner-probe") == 0)
            options.cornerProbe = true;
        else if (std::strcmp(argv[i], "--director-probe") == 0)
            options.directorProbe = true;
        else if (std::strcmp(argv[i], "--exception-probe") == 0)
            options.exceptionProbe = true;
        else if (std::strcmp(argv[i], "--save-probe") == 0 || std::strcmp(argv[i], "--animation-probe") == 0 ||
                 std::strcmp(argv[i], "--analytics-probe") == 0 || std::strcmp(argv[i], "--xr-probe") == 0 ||
                 std::strcmp(argv[i], "--xr-input-probe") == 0)
        {
            const char* probe = std::strcmp(argv[i], "--save-probe") == 0        ? GameNames::kSaveProbeClass
                                : std::strcmp(argv[i], "--animation-probe") == 0 ? GameNames::kAnimationApiProbeClass
                                : std::strcmp(argv[i], "--xr-probe") == 0        ? GameNames::kXRProbeClass
                                : std::strcmp(argv[i], "--xr-input-probe") == 0  ? GameNames::kXRInputProbeClass
                                                                                 : GameNames::kAnalyticsProbeClass;
            if (options.gameProbe != nullptr && std::strcmp(options.gameProbe, probe) != 0)
            {
                std::fprintf(stderr, "WritePlayerData: --save-probe, --animation-probe, --analytics-probe, --xr-probe and --xr-input-probe exclude each other: give one\n");
                return false;
            }
            options.gameProbe = probe;
        }
        else if (std::strcmp(argv[i], "--milestone") == 0)
        {
            options.milestone = true;
            ++options.sceneChoices;
        }
        else if (std::strcmp(argv[i], "--fog") == 0)
            options.milestoneFog = true;
        else if (std::strcmp(argv[i], "--clear-only") == 0)
            options.milestoneClearOnly = true;
        else if (std::strcmp(argv[i], "--texture-scene") == 0)
        {
            options.textureScene = true;
            ++options.sceneChoices;
        }
        else if (std::strcmp(argv[i], "--board-scene") == 0)
        {
            options.boardScene = true;
            ++options.sceneChoices;
        }
        else if (std::strcmp(argv[i], "--board-window") == 0)
            options.boardWindow = true;
        else if (std::strcmp(argv[i], "--kit-scene") == 0 && i + 1 < argc)
        {
            options.kitScene = FindKitScene(argv[++i]);
            ++options.sceneChoices;
            if (options.kitScene == nullptr)
            {
                std::fprintf(stderr, "WritePlayerData: no kit scene \"%s\"; the kit scenes are: %s\n", argv[i], KitSceneNames().c_str());
                return false;
            }
        }
        else if (std::strcmp(argv[i], "--canvas-scene") == 0 && i + 1 < argc)
        {
            options.kitScene = FindCanvasScene(argv[++i]);
            options.kitSceneKind = "canvas scene";
            ++options.sceneChoices;
            if (options.kitScene == nullptr)
            {
                std::fprintf(stderr, "WritePlayerData: no canvas scene \"%s\"; the canvas scenes are: %s\n", argv[i], CanvasSceneNames().c_str());
                return false;
            }
        }
        else if (std::strcmp(argv[i], "--animation-scene") == 0 && i + 1 < argc)
        {
            options.kitScene = FindAnimationScene(argv[++i]);
            options.kitSceneKind = "animation scene";
            ++options.sceneChoices;
            if (options.kitScene == nullptr)
            {
                std::fprintf(stderr, "WritePlayerData: no animation scene \"%s\"; the animation scenes are: %s\n", argv[i], AnimationSceneNames().c_str());
                return false;
            }
        }
        else if (std::strcmp(argv[i], "--particle-scene") == 0 && i + 1 < argc)
        {
            options.kitScene = FindParticleScene(argv[++i]);
            options.kitSceneKind = "particle scene";
            ++options.sceneChoices;
            if (options.kitScene == nullptr)
            {
                std::fprintf(stderr, "WritePlayerData: no particle scene \"%s\"; the particle scenes are: %s\n", argv[i], ParticleSceneNames().c_str());
                return false;
            }
        }
        else if (std::strcmp(argv[i], "--lit-scene") == 0 && i + 1 < argc)
        {
            options.kitScene = FindLitScene(argv[++i]);
            options.kitSceneKind = "lit scene";
            ++options.sceneChoices;
            if (options.kitScene == nullptr)
            {
                std::fprintf(stderr, "WritePlayerData: no lit scene \"%s\"; the lit scenes are: %s\n", argv[i], LitSceneNames().c_str());
                return false;
            }
        }
        else if (std::strcmp(argv[i], "--streaming-scene") == 0)
        {
            options.kitScene = &kStreamingScene;
            options.kitSceneKind = "streaming scene";
            ++options.sceneChoices;
        }
        else if (std::strcmp(argv[i], "--mouse-scene") == 0)
        {
            options.kitScene = FindKitScene("mouse-events");
            ++options.sceneChoices;
        }
        else if (std::strcmp(argv[i], "--kit-probes") == 0 && i + 1 < argc)
            options.kitProbes = argv[++i];
        else if (std::strcmp(argv[i], "--splash") == 0)
            options.splash = true;
        else if (std::strcmp(argv[i], "--target-dpi") == 0 && i + 1 < argc)
        {
            const char* text = argv[++i];
            char* end = nullptr;
            const long value = std::strtol(text, &end, 10);
            if (*text < '0' || *text > '9' || *end != 0 || value < 30 || value > 1000)
            {
                std::fprintf(stderr, "WritePlayerData: --target-dpi needs a density from 30 to 1000, not \"%s\"\n", text);
                return false;
            }
            options.targetDPI = int(value);
        }
        else if (std::strcmp(argv[i], "--net-port") == 0 && i + 1 < argc)
        {
            const char* text = argv[++i];
            char* end = nullptr;
            const long value = std::strtol(text, &end, 10);
            if (*text < '0' || *text > '9' || *end != 0 || value < 1 || value > 65535)
            {
                std::fprintf(stderr, "WritePlayerData: --net-port needs a port from 1 to 65535, not \"%s\"\n", text);
                return false;
            }
            options.netPort = int32_t(value);
        }
        else if (std::strcmp(argv[i], "--vr-splash") == 0)
            options.vrSplash = true;
        else if (std::strcmp(argv[i], "--vr-single-pass") == 0)
            options.vrSinglePass = true;
        else if (std::strcmp(argv[i], "--animation-keys") == 0 && i + 1 < argc)
            options.animationKeys = argv[++i];
        else if ((std::strcmp(argv[i], "--sprite-field") == 0 || std::strcmp(argv[i], "--animation-field") == 0) && i + 1 < argc)
        {
            const char* option = argv[i];
            options.animationField = std::strcmp(option, "--animation-field") == 0;
            const char* count = argv[++i];
            char* end = nullptr;
            const long value = std::strtol(count, &end, 10);
            ++options.sceneChoices;
            if (*count < '0' || *count > '9' || *end != 0 || value < 1 || value > SpriteField::kMaximumSprites)
            {
                std::fprintf(stderr, "WritePlayerData: %s needs a sprite count from 1 to %d, not \"%s\"\n", option, SpriteField::kMaximumSprites, count);
                return false;
            }
            options.spriteField = int(value);
        }
        else if (std::strcmp(argv[i], "--particle-field") == 0 && i + 1 < argc)
        {
            const char* count = argv[++i];
            char* end = nullptr;
            const long value = std::strtol(count, &end, 10);
            ++options.sceneChoices;
            if (*count < '0' || *count > '9' || *end != 0 || value < ParticleField::kMinimumParticles || value > ParticleField::kMaximumParticles)
            {
                std::fprintf(stderr, "WritePlayerData: --particle-field needs a particle count from %d to %d, not \"%s\"\n", ParticleField::kMinimumParticles,
                             ParticleField::kMaximumParticles, count);
                return false;
            }
            options.particleField = int(value);
        }
        else if (std::strcmp(argv[i], "--game-board") == 0)
        {
            options.gameBoard = true;
            ++options.sceneChoices;
        }
        else if (std::strcmp(argv[i], "--demo-scene") == 0)
        {
            options.demoScene = true;
            ++options.sceneChoices;
        }
        else if (std::strcmp(argv[i], "--game") == 0)
        {
            options.game = true;
            ++options.sceneChoices;
        }
        else if (std::string* setting = ServiceSetting(options, argv[i]); setting != nullptr && i + 1 < argc)
        {
            *setting = argv[++i];
            options.servicesGiven = true;
        }
        else if (std::strcmp(argv[i], "--analytics-server") == 0 && i + 1 < argc)
            options.analyticsServer = argv[++i];
        else if (std::strcmp(argv[i], "--online-scene") == 0 && i + 1 < argc)
        {
            options.onlineServer = argv[++i];
            ++options.sceneChoices;
        }
        else if (std::strcmp(argv[i], "--web-fetch-scene") == 0 && i + 2 < argc)
        {
            options.webFetchServer = argv[++i];
            options.webFetchFile = argv[++i];
            ++options.sceneChoices;
        }
        else if (argv[i][0] != '-' && options.dataFolder == nullptr)
            options.dataFolder = argv[i];
        else
            return false;
    }
    if (options.boardWindow && !options.boardScene)
    {
        std::fprintf(stderr, "WritePlayerData: --board-window needs the --board-scene it adds the window to\n");
        return false;
    }
    if (options.sceneChoices > 1)
    {
        std::fprintf(stderr, "WritePlayerData: --demo-scene, --milestone, --texture-scene, --board-scene, --kit-scene, --canvas-scene, --animation-scene, --particle-scene, --lit-scene, --streaming-scene, --sprite-field, --animation-field, --particle-field, --game-board, --online-scene, --web-fetch-scene and --game each choose the first scene: give one of them, once\n");
        return false;
    }
    if (options.sceneChoices == 0)
        options.game = true;
    if ((options.gameProbe != nullptr || options.cornerProbe || options.directorProbe || options.exceptionProbe || options.audioSource) && !options.demoScene)
    {
        std::fprintf(stderr, "WritePlayerData: --save-probe, --animation-probe, --corner-probe, --director-probe, --exception-probe and --audio-source go on the demo scene: give --demo-scene\n");
        return false;
    }
    if (options.milestoneFog && !options.milestone)
    {
        std::fprintf(stderr, "WritePlayerData: --fog writes the milestone scene's fog variant: give --milestone\n");
        return false;
    }
    if (options.milestoneClearOnly && (!options.milestone || options.milestoneFog))
    {
        std::fprintf(stderr, "WritePlayerData: --clear-only writes the milestone scene's cameras alone: give --milestone without --fog\n");
        return false;
    }
    if (options.servicesGiven && !options.gameBoard && !options.game)
    {
        std::fprintf(stderr, "WritePlayerData: --config-url, --backup-config-url, --location-url, --push-app-id and --server set the --game-board's or the --game's services\n");
        return false;
    }
    if (options.animationKeys != nullptr && (options.kitScene == nullptr || std::strcmp(options.kitSceneKind, "animation scene") != 0))
    {
        std::fprintf(stderr, "WritePlayerData: --animation-keys needs the --animation-scene whose keys it writes\n");
        return false;
    }
    const bool netScene = options.kitScene != nullptr && std::strncmp(options.kitScene->name, "net-visualiser-", 15) == 0;
    if ((options.netPort != 0) != netScene)
    {
        std::fprintf(stderr, "WritePlayerData: --net-port and the kit scenes net-visualiser-host and net-visualiser-client go together: the host listens on that port, the client joins it\n");
        return false;
    }
    SetNetVisualiserHostPort(options.netPort);
    if (options.kitProbes != nullptr && options.kitScene == nullptr)
    {
        std::fprintf(stderr, "WritePlayerData: --kit-probes needs the --kit-scene, --canvas-scene, --animation-scene, --particle-scene or --lit-scene whose probes it writes\n");
        return false;
    }
    if (options.vrSinglePass && !options.vrFakeDevice)
    {
        std::fprintf(stderr, "WritePlayerData: --vr-single-pass asks the --vr-fake headset for single-pass stereo\n");
        return false;
    }
    // A replay's ticks would land in the splash's frames.
    if (options.splash && options.kitProbes != nullptr && (options.kitScene->touches != nullptr || options.kitScene->inputLines != nullptr))
    {
        std::fprintf(stderr, "WritePlayerData: --splash with --kit-probes needs a scene without input; %s has some\n", options.kitScene->name);
        return false;
    }
    return options.dataFolder != nullptr;
}
}

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr, "usage: WritePlayerData <data folder> [--no-scenes] [--archive] [--boot \"key=value\"]... [--audio \"setting=value\"]..."
                             " [--demo-scene [--audio-source] [--corner-probe] [--director-probe] [--exception-probe] [--save-probe | --animation-probe | --analytics-probe | --xr-probe] | --milestone [--fog | --clear-only] | --texture-scene | --board-scene [--board-window]"
                             " | (--kit-scene | --canvas-scene | --animation-scene | --particle-scene | --lit-scene) <name> [--kit-probes <file>] [--animation-keys <file>] | --streaming-scene [--kit-probes <file>] | (--sprite-field | --animation-field) N | --particle-field N | --online-scene <server> | --web-fetch-scene <server> <file url> | --game-board | --game]"
                             " [--config-url <url>] [--backup-config-url <url>] [--location-url <url>] [--push-app-id <id>] [--server <host:port>] [--target-dpi N] [--net-port <port>]"
                             " [--xr-fake <libFakeXR.so> | --vr-fake <libFakeXR.so> [--vr-single-pass]] [--vr-splash]\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(options.dataFolder, error);
    if (error)
    {
        std::fprintf(stderr, "WritePlayerData: cannot make %s: %s\n", options.dataFolder, error.message().c_str());
        return 1;
    }

    InitializeMainThreadMemory();
    RegisterRuntimeInitializeAndCleanup::RunInitializations();
    RegisterAllClasses();
    RegisterBoardCornerProbeType();
    RegisterDirectorProbeType();
    RegisterExceptionProbeType();
    RegisterMilestoneMeshRewriterType();
    InitializeObjectModelTypes();
    PostInitializeObjectModel();
    CreateFileSystem();
    // Animator clips are built from their curves here, binding them as the player's module does.
    InitializeAnimationModule();

    const bool sceneWritten = options.milestone ? WriteMilestoneData(options)
                              : options.textureScene ? WriteTextureSceneData(options)
                              : options.boardScene ? WriteBoardSceneData(options)
                              : options.kitScene != nullptr ? WriteKitSceneData(options)
                              : options.spriteField > 0     ? WriteSpriteFieldData(options)
                              : options.particleField > 0   ? WriteParticleFieldData(options)
                              : options.gameBoard           ? WriteGameBoardData(options)
                              : options.onlineServer != nullptr ? WriteOnlineSceneData(options)
                              : options.webFetchServer != nullptr ? WriteWebFetchSceneData(options)
                              : options.demoScene           ? WriteDemoSceneData(options)
                                                            : WriteGameData(options);
    const bool written = sceneWritten && WriteBundleInfo(options.dataFolder, kGameBundleIdentifier) && WriteKitProbes(options) && WriteAnimationKeys(options) && WriteDefaultResources(options) && WriteBootConfig(options) &&
                         (options.xrFakePlugin == nullptr ||
                          WriteXRPluginBundle(options.dataFolder, options.xrFakePlugin, kFakeXRLibraryFile, kFakeXRPluginName,
                                              FakeXRManifest(options.vrSinglePass ? "FakeHMD Display Single Pass" : "FakeHMD Display").c_str())) &&
                         (!options.vrFakeDevice || WriteVRBackEndStandIns(options.dataFolder, options.xrFakePlugin)) &&
                         (!options.archive || PackArchive(options));

    CleanupAnimationModule();
    ReleaseFileSystem();
    StopObjectModel();
    if (!written)
    {
        std::fprintf(stderr, "WritePlayerData: writing %s failed\n", options.dataFolder);
        return 1;
    }
    std::printf("WritePlayerData: wrote %s%s\n", options.dataFolder, options.archive ? " (packed as data.trelm3d)" : "");
    return 0;
}
