// FirstScene: the first end-to-end scene load. "write" lays out the player's loose data files
// with the data builder; "run" loads "level0" (with "sharedassets0.assets") through the scene
// manager and the preload manager and runs frames of fixed and normal updates, printing the log
// and the scene's roots with world positions after each frame.
//
//     FirstScene write <data folder>
//     FirstScene run <data folder> [frames]      (default 8; 0.25 s frames, 0.125 s fixed steps)

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/PreloadData.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/GameCodeRegistration.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Logging/Console.h"
#include "Runtime/Logging/LogCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TrelmScene.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/FirstScene/Mover.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Both times are exact binary fractions, so their sums carry no rounding error and the comparison
// in RunFrame gives two fixed steps in each frame.
constexpr double kFrameTime = 0.25;
constexpr double kFixedStep = 0.125;
const char* const kFirstScenePath = "Assets/Scenes/Level0.trelm";

// The time source of the run. It advances only in RunFrame, so results depend on the frame count
// and not on the speed of the machine.
ManualClock s_Clock;

void PrintRecord(const LogRecord& record, LogType, bool)
{
    std::printf("  %s\n", record.message);
}

// Drops what would go to the console; PrintRecord prints the log messages instead.
int QuietConsole(int, const char*, va_list)
{
    return 0;
}

// --- write ---------------------------------------------------------------------------------------

Transform& AddTransform(GameObject& gameObject, const Vector3f& position)
{
    // The cast is unchecked: the component's type is the very one asked for in the call.
    Transform& transform = *static_cast<Transform*>(GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic()));
    transform.SetLocalPosition(position);
    return transform;
}

GameObject& MakeGameObject(const char* name)
{
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName(name);
    return *gameObject;
}

Mover& AddMover(GameObject& gameObject, const Vector3f& velocity)
{
    Mover& mover = *static_cast<Mover*>(GameObjectUtility::AddComponent(gameObject, Mover::GetTypeStatic()));
    mover.SetVelocity(velocity);
    return mover;
}

// level0: "Board" at the origin carrying "Capsule" (5 above it, falling 1 unit/s), "Spinner"
// (3 along x, moving 2 units/s along x) and a still "Light". sharedassets0.assets: the scene's
// preload list (empty: the scene needs no shared asset yet).
int WriteData(const char* dataFolder)
{
    GameObject& board = MakeGameObject("Board");
    Transform& boardTransform = AddTransform(board, Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& capsule = MakeGameObject("Capsule");
    Transform& capsuleTransform = AddTransform(capsule, Vector3f(0.0f, 5.0f, 0.0f));
    Mover& capsuleMover = AddMover(capsule, Vector3f(0.0f, -1.0f, 0.0f));
    // Board stands at the origin without rotation, so Capsule's position (0, 5, 0) reads the same
    // in local and in world space.
    capsuleTransform.SetParent(&boardTransform);
    GameObject& spinner = MakeGameObject("Spinner");
    Transform& spinnerTransform = AddTransform(spinner, Vector3f(3.0f, 0.0f, 0.0f));
    Mover& spinnerMover = AddMover(spinner, Vector3f(2.0f, 0.0f, 0.0f));
    GameObject& light = MakeGameObject("Light");
    Transform& lightTransform = AddTransform(light, Vector3f(0.0f, 10.0f, -2.0f));
    // Activation waits until the components are attached and Capsule has its parent, so no object
    // becomes active half built.
    for (GameObject* gameObject : { &board, &capsule, &spinner, &light })
        gameObject->Activate();
    PreloadData* preload = CreateObjectFromCode<PreloadData>();

    DataFolderWriter writer(dataFolder);
    writer.Add(*preload, "sharedassets0.assets");
    // Components are objects of their own in the file, so each one is listed beside its game
    // object. A new component must be added here as well as created above.
    Object* const scene[] = { &board, &boardTransform, &capsule, &capsuleTransform, &capsuleMover, &spinner, &spinnerTransform, &spinnerMover, &light,
        &lightTransform };
    for (Object* object : scene)
        writer.Add(*object, "level0");
    // The result is kept rather than returned at once, so the objects are destroyed after a failed
    // write too.
    const bool written = writer.Write();
    // Capsule is not listed because it is a child of Board.
    for (GameObject* gameObject : { &board, &spinner, &light })
        GameObjectUtility::DestroyObjectFully(gameObject);
    Object::DestroyObject(preload);
    if (!written)
        return 1;
    std::printf("FirstScene: wrote level0 and sharedassets0.assets to %s\n", dataFolder);
    return 0;
}

// --- run -----------------------------------------------------------------------------------------

void PrintTransform(Transform& transform, int depth)
{
    const Vector3f position = transform.GetPosition();
    // Indent and name share 12 columns, so the positions line up across levels: a root at depth 1
    // gets 2 spaces and a 10 wide name, its child 4 spaces and an 8 wide name. A longer name is
    // not cut; it pushes its position to the right.
    std::printf("  %*s%-*s world (%6.2f, %6.2f, %6.2f)\n", depth * 2, "", 12 - depth * 2, transform.GetGameObject().GetName(), position.x, position.y,
        position.z);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        PrintTransform(transform.GetChild(i), depth + 1);
}

void PrintScene(const TrelmScene& scene)
{
    std::printf("  scene '%s' (build index %d, %zu roots):\n", scene.GetName().c_str(), scene.GetBuildIndex(), scene.GetRootCount());
    for (const ListNode<Transform>* node = scene.GetRoots().first(); node != scene.GetRoots().end(); node = node->GetNext())
        PrintTransform(*node->GetOwner(), 1);
}

// While the first scene loads, the platform frame drives the preload manager alone.
bool LoadFirstScene()
{
    LoadSceneOperation* operation = GetSceneManager().LoadFirstScene(false);
    // Measured in real time, because s_Clock stands still while the scene loads. A load that never
    // completes ends the loop after about 30 seconds instead of hanging the tool.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int frames = 0;
    while (!operation->IsDone() && std::chrono::steady_clock::now() < deadline)
    {
        GetPreloadManager().UpdatePreloading();
        ++frames;
        // Skipped once the update has completed the load; otherwise the pause keeps this loop from
        // spinning while other threads read.
        if (!operation->IsDone())
            Thread::Sleep(0.001);
    }
    // The loop can end through completion or through the deadline, so the state is asked again,
    // and before the reference is given up below.
    const bool done = operation->IsDone();
    if (done)
        std::printf("== level0 loaded in %d preload frames\n", frames);
    SharedObject::Release(operation);
    return done;
}

void RunFrame(const TrelmScene& scene)
{
    s_Clock.BeginFrame(kFrameTime);
    std::printf("== frame %d, %.3f s\n", s_Clock.GetFrameCount(), s_Clock.GetFrameTime());
    // Fixed time catches up with frame time before the normal updates run. With both at 0 before a
    // frame of 0.25, steps run to 0.125 and 0.25; the <= takes the step that lands exactly on the
    // frame time.
    while (s_Clock.GetFixedTime() + kFixedStep <= s_Clock.GetFrameTime())
    {
        s_Clock.BeginFixedStep(kFixedStep);
        GetFixedBehaviourManager().Update();
        s_Clock.EndFixedStep();
    }
    // Loading advances between the fixed and the normal updates, and the scene is printed last, so
    // the positions shown include this frame's moves.
    GetPreloadManager().UpdatePreloading();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    PrintScene(scene);
}

void UnloadEverything()
{
    // The preload manager is stopped before the scenes are taken down, but destroyed only after
    // the scenes and world objects are gone.
    StopPreloadManager();
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.UnloadLoadingScenes();
    scenes.UnloadScenesForSingleLoad();
    GameObjectUtility::DestroyWorldObjects();
    DestroyPreloadManager();
    // The remaining named objects are collected first and destroyed afterwards, so the search does
    // not run over a set that is changing.
    dynamic_array<Object*> assets(kMemTempAlloc);
    Object::FindObjectsOfType(NamedObject::GetTypeStatic(), assets);
    for (Object* asset : assets)
        Object::DestroyObject(asset);
}

int RunData(const char* dataFolder, int frames)
{
    const core::string level = AppendPathName(dataFolder, "level0");
    // Checked before any manager is created, so this early return has nothing to tear down.
    if (!IsFileCreated(level.c_str()))
    {
        std::fprintf(stderr, "FirstScene: there is no level0 in %s (write it first: FirstScene write %s)\n", dataFolder, dataFolder);
        return 1;
    }
    CreateAsyncReadManager();
    InitPathNamePersistentManager();
    // From here on relative file names resolve inside the data folder, which is why main passes an
    // absolute path.
    SetCurrentDirectory(dataFolder);
    // The clock is installed before the scene loads, so behaviours never see another time source
    // during the run.
    SetTimeSource(&s_Clock);
    dynamic_array<core::string> buildScenes(kMemTempAlloc);
    buildScenes.push_back(core::string(kFirstScenePath));
    GetSceneManager().SetBuildScenes(buildScenes);

    int result = 0;
    if (LoadFirstScene())
    {
        const TrelmScene* scene = GetSceneManager().GetActiveScene();
        PrintScene(*scene);
        // With 0 frames the run prints just the scene as it was loaded.
        for (int frame = 0; frame < frames; ++frame)
            RunFrame(*scene);
    }
    else
    {
        std::fprintf(stderr, "FirstScene: level0 did not finish loading\n");
        result = 1;
    }
    std::printf("== shutdown\n");
    // Also runs after a failed load. Objects go first, while the clock, the persistent manager and
    // the read manager they may rely on still exist; those follow in reverse order of their
    // creation.
    UnloadEverything();
    SetTimeSource(nullptr);
    CleanupPersistentManager();
    DestroyAsyncReadManager();
    return result;
}

int Usage()
{
    std::fprintf(stderr, "usage: FirstScene write <data folder>\n       FirstScene run <data folder> [frames]\n");
    return 2;
}
}

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const bool write = std::strcmp(argv[1], "write") == 0;
    if (!write && std::strcmp(argv[1], "run") != 0)
        return Usage();
    // Text that is not a number becomes 0 frames. The count is parsed and checked for "write" too,
    // although only "run" uses it.
    const int frames = argc > 3 ? std::atoi(argv[3]) : 8;
    if (frames < 0)
    {
        std::fprintf(stderr, "FirstScene: the frame count must not be negative (got \"%s\")\n", argv[3]);
        return 2;
    }

    // The types are registered inside the callback because that must happen before the object
    // model numbers its types.
    StartObjectModel([] {
        RegisterGameCodeTypes();
        RegisterFirstSceneTypes();
    });
    CreateFileSystem();
    // The earlier hooks are kept so that they can be put back once the command has finished.
    ConsoleHooks previousHook = GetConsoleHooks();
    SetConsoleHooks({&QuietConsole});
    RegisterLogCallback(&PrintRecord);

    // The data folder as an absolute path: the run changes the current directory to it.
    const core::string dataFolder = PathToAbsolutePath(argv[2]);
    const int result = write ? WriteData(dataFolder.c_str()) : RunData(dataFolder.c_str(), frames);

    // Teardown mirrors the setup: logging first, then the file system, and the object model last.
    UnregisterLogCallback(&PrintRecord);
    SetConsoleHooks(previousHook);
    ReleaseFileSystem();
    StopObjectModel();
    return result;
}
