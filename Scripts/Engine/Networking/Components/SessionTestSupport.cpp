/*
 * Lets a session test watch and steer a manager's scene loads and callbacks. SessionState::Begin
 * installs kFakeLoads, so a started load lands in the vectors behind SceneLoads, where the test
 * marks it done; activating it then changes the loaded scene's name. RecordingManager writes its
 * callbacks to one process-wide list, which Take empties. The fixtures call Begin and End around a
 * test because these lists, the table in use and the manager's statics all outlive a single test.
 */
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/SessionScenes.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ScriptChannelTable.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"

#include <chrono>
#include <thread>

namespace NetworkingTest
{
using TrelmEngine::Networking::ClientPeer;
using TrelmEngine::Networking::NetworkManager;
using TrelmEngine::Networking::PeerConnection;
namespace SessionScenes = TrelmEngine::Networking::SessionScenes;

namespace
{
// A load is its boxed index in started.
int32_t IndexOf(Tarnix::Object* load)
{
    return Tarnix::UnboxAs<int32_t>(load);
}

Tarnix::String* LoadedName()
{
    return Tarnix::String::New(SceneLoads().loadedScene.c_str());
}

Tarnix::Object* Start(Tarnix::String* name)
{
    FakeSceneLoads& loads = SceneLoads();
    // The three vectors grow together, so one index is valid in all of them. The first load gets
    // index 0: started[0] holds its name, and done[0] and activated[0] are false.
    loads.started.push_back(Tarnix::Utf8Of(name));
    loads.done.push_back(false);
    loads.activated.push_back(false);
    return Tarnix::Box(static_cast<int32_t>(loads.started.size() - 1));
}

bool Done(Tarnix::Object* load)
{
    return SceneLoads().done[IndexOf(load)];
}

void Activate(Tarnix::Object* load)
{
    FakeSceneLoads& loads = SceneLoads();
    loads.activated[IndexOf(load)] = true;
    // The loaded name changes here and not when a load is marked done, so a finished load that was
    // never activated leaves the old scene name in place.
    loads.loadedScene = loads.started[IndexOf(load)];
}

const SessionScenes::Loads kFakeLoads{&LoadedName, &Start, &Done, &Activate};

void ForgetSessionStatics()
{
    // The statics that hold script objects are cleared through Collector::Store; the start point
    // counter at the end is a plain number and is assigned directly.
    Tarnix::Collector::Store(&NetworkManager::s_Current, static_cast<NetworkManager*>(nullptr));
    Tarnix::Collector::Store(&NetworkManager::s_CurrentSceneName, static_cast<Tarnix::String*>(nullptr));
    Tarnix::Collector::Store(&NetworkManager::s_SceneLoad, static_cast<Tarnix::Object*>(nullptr));
    Tarnix::Collector::Store(&NetworkManager::s_DeferredClientConnection, static_cast<PeerConnection*>(nullptr));
    Tarnix::Collector::Store(&NetworkManager::s_LastHostAddress, static_cast<Tarnix::String*>(nullptr));
    // The list object stays and is only emptied; it can still be null if nothing has created it
    // yet.
    if (NetworkManager::s_StartPoints != nullptr)
        NetworkManager::s_StartPoints->Clear();
    NetworkManager::s_NextStartPoint = 0;
}
} // namespace

namespace
{
std::string Id(PeerConnection* connection)
{
    return connection != nullptr ? std::to_string(connection->transportConnectionId) : std::string("none");
}
} // namespace

void RecordingManager::OnServerPeerConnected(PeerConnection* connection)
{
    // Noted before the default runs, so callbacks the default raises appear after this one in the
    // list. When s_DestroyIn matches, the default also runs after the game object has been
    // destroyed.
    Note("OnServerPeerConnected " + Id(connection));
    NetworkManager::OnServerPeerConnected(connection);
}

void RecordingManager::OnServerPeerReady(PeerConnection* connection)
{
    Note("OnServerPeerReady " + Id(connection));
    NetworkManager::OnServerPeerReady(connection);
}

void RecordingManager::OnServerSceneSwitched(Tarnix::String* sceneName)
{
    Note("OnServerSceneSwitched " + Tarnix::Utf8Of(sceneName));
    NetworkManager::OnServerSceneSwitched(sceneName);
}

void RecordingManager::OnClientLinked(PeerConnection* connection)
{
    Note("OnClientLinked " + Id(connection));
    NetworkManager::OnClientLinked(connection);
}

void RecordingManager::OnClientSceneSwitched(PeerConnection* connection)
{
    Note("OnClientSceneSwitched " + Id(connection));
    NetworkManager::OnClientSceneSwitched(connection);
}

void RecordingManager::OnClientBegun(ClientPeer* client)
{
    Note("OnClientBegun");
    NetworkManager::OnClientBegun(client);
}

void RecordingManager::Note(const std::string& call)
{
    Calls().push_back(call);
    // The match is a prefix match at position 0: "OnServerPeerReady" matches "OnServerPeerReady
    // 3". The empty check is needed because an empty prefix would match any call. The call is
    // recorded first, so the one that destroys the object is still in the list.
    if (!s_DestroyIn.empty() && call.rfind(s_DestroyIn, 0) == 0)
        TrelmEngine::Object::DestroyImmediate(GetGameObject());
}

std::vector<std::string>& RecordingManager::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

std::vector<std::string> RecordingManager::Take()
{
    std::vector<std::string> calls;
    // The swap leaves the shared list empty, so a second Take returns only the calls made since
    // the first.
    calls.swap(Calls());
    return calls;
}

void RegisterSessionTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<RecordingManager>(game, "", "NetRecordingManager");
}

void FakeSceneLoads::FinishAll()
{
    // Covers the loads started so far; one started afterwards begins as not done again.
    for (size_t i = 0; i < done.size(); ++i)
        done[i] = true;
}

FakeSceneLoads& SceneLoads()
{
    static FakeSceneLoads s_Loads;
    return s_Loads;
}

void SessionState::Begin()
{
    // Assigning a fresh value drops the earlier loads and sets the loaded scene back to "offline".
    SceneLoads() = FakeSceneLoads();
    SessionScenes::Use(&kFakeLoads);
    ForgetSessionStatics();
    RecordingManager::Calls().clear();
    RecordingManager::s_DestroyIn.clear();
    // Read before the test body runs, so End can restore the setting the test began with.
    checkedChannels = TrelmEngine::Networking::ScriptChannelTable::GetCheckEnabled();
}

void SessionState::End()
{
    ForgetSessionStatics();
    TrelmEngine::Networking::ClientWorld::ResetClientWorld();
    // A server start sets both.
    TrelmEngine::Networking::ScriptChannelTable::SetCheckEnabled(checkedChannels);
    TrelmEngine::Networking::ServerHub::SetWebSocketMode(false);
    SessionScenes::Use(nullptr);
}

void SessionTest::SetUp()
{
    ObjectsTest::SetUp();
    session.Begin();
}

void SessionTest::TearDown()
{
    // Tear down in the reverse order of SetUp: the session state is put back while the base
    // fixture is still up.
    session.End();
    ObjectsTest::TearDown();
}

void SessionOverTransportTest::SetUp()
{
    ObjectsOverTransportTest::SetUp();
    session.Begin();
}

void SessionOverTransportTest::TearDown()
{
    session.End();
    ObjectsOverTransportTest::TearDown();
}
void SessionOverTransportTest::StepUntil(float stepSeconds, const std::function<void()>& step, const std::function<bool()>& done)
{
    auto next = std::chrono::steady_clock::now();
    // The condition is tested before the first step, so no step runs if it already holds. The loop
    // has no time limit, so done must also become true on a deadline, for instance one measured
    // with MonotonicSeconds.
    while (!done())
    {
        step();
        TrelmEngine::Networking::NetworkIdentity::RunFrame();
        // Each deadline is counted from the previous one, not from the present time, so a slow
        // step shortens the following sleep instead of shifting the whole schedule. A step of 0.02
        // seconds adds 20000 microseconds.
        next += std::chrono::microseconds(static_cast<int64_t>(stepSeconds * 1e6f));
        std::this_thread::sleep_until(next);
    }
}

double SessionOverTransportTest::MonotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace NetworkingTest
