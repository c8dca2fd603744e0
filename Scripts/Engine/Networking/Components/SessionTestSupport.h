#pragma once
// Scene loads for the session tests: the loaded scene's name is the test's, every started load
// is recorded and finishes only when the test says so; the fixture puts them in and the engine's
// back, and leaves the manager's class-wide state as it found it.
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"

#include <functional>
#include <string>
#include <vector>

namespace NetworkingTest
{
struct FakeSceneLoads
{
    std::string loadedScene = "offline";
    // Every load started, by scene name, first first.
    std::vector<std::string> started;
    // Loads that report done (by their index in started).
    std::vector<bool> done;
    std::vector<bool> activated;

    void FinishAll();
};

FakeSceneLoads& SceneLoads();

// A manager that records its callbacks ("<callback> <connection id>") and runs their defaults.
class RecordingManager : public TrelmEngine::Networking::NetworkManager
{
    TARNIX_CLASS(RecordingManager, TrelmEngine::Networking::NetworkManager)
public:
    void OnServerPeerConnected(TrelmEngine::Networking::PeerConnection* connection) override;
    void OnServerPeerReady(TrelmEngine::Networking::PeerConnection* connection) override;
    void OnServerSceneSwitched(Tarnix::String* sceneName) override;
    void OnClientLinked(TrelmEngine::Networking::PeerConnection* connection) override;
    void OnClientSceneSwitched(TrelmEngine::Networking::PeerConnection* connection) override;
    void OnHostBegun() override { Note("OnHostBegun"); }
    void OnServerBegun() override { Note("OnServerBegun"); }
    void OnClientBegun(TrelmEngine::Networking::ClientPeer* client) override;
    void OnServerEnded() override { Note("OnServerEnded"); }
    void OnClientEnded() override { Note("OnClientEnded"); }
    void OnHostEnded() override { Note("OnHostEnded"); }

    static std::vector<std::string>& Calls();
    static std::vector<std::string> Take();
    // The callback that destroys the manager's game object at once ("" for none).
    static inline std::string s_DestroyIn;

private:
    void Note(const std::string& call);
};

void RegisterSessionTestScripts(Tarnix::Image* game);

// The scene loads and the manager's class-wide state a session test starts from and leaves.
class SessionState
{
public:
    void Begin();
    void End();

private:
    bool checkedChannels = false;
};

class SessionTest : public ObjectsTest
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    SessionState session;
};

// The same over the real transport on 127.0.0.1 (two-process tests).
class SessionOverTransportTest : public ObjectsOverTransportTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Fixed steps of stepSeconds at their real pace until done: the step's work, then the
    // package's frame.
    static void StepUntil(float stepSeconds, const std::function<void()>& step, const std::function<bool()>& done);
    // Steady seconds, for a wait's deadline.
    static double MonotonicSeconds();

private:
    SessionState session;
};
} // namespace NetworkingTest
