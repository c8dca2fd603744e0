#pragma once
// The objects layer's test script classes in "Game.dll": ProbeScript, a network script with one
// synchronised int (bit 1), a channel and interval the test sets, a WriteState that can refuse,
// watchers it can choose, callbacks it records ("<callback> <object name>") and can throw in,
// and a command that sets its value; a class derived from it; and the fixture that puts the
// fake transport layer and a manual clock in and leaves the networking statics as it found them.
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"
#include "Scripts/Engine/Networking/Objects/SyncedList.h"
#include "Scripts/Engine/Networking/TestSupport/FakeTransportTestSupport.h"
#include "TestSupport/ScriptKits/ScriptKitFixture.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace TrelmEngine::Networking
{
class NetMessageHandler;
class NetworkIdentity;
class PeerConnection;
class ReceivedMessage;
}

namespace NetworkingTest
{
class ProbeScript : public TrelmEngine::Networking::NetworkScript
{
    TARNIX_CLASS(ProbeScript, TrelmEngine::Networking::NetworkScript)
public:
    static constexpr int32_t kSetValueHash = 0x5e7;

    bool WriteState(TrelmEngine::Networking::PackedIntWriter* writer, bool initial) override;
    void ReadState(TrelmEngine::Networking::PackedIntReader* reader, bool initial) override;
    void BeforeClientStart() override { Note("BeforeClientStart"); }
    void OnObjectDestroyed() override { Note("OnObjectDestroyed"); }
    void OnServerStarted() override { Note("OnServerStarted"); }
    void OnClientStarted() override { Note("OnClientStarted"); }
    void OnOwnPlayerStarted() override { Note("OnOwnPlayerStarted"); }
    void OnAuthorityGained() override { Note("OnAuthorityGained"); }
    void OnAuthorityLost() override { Note("OnAuthorityLost"); }
    bool CollectWatchers(Tarnix::List<TrelmEngine::Networking::PeerConnection*>* watchers, bool initial) override;
    void OnHostVisibility(bool visible) override { Note(visible ? "OnHostVisibility true" : "OnHostVisibility false"); }
    int32_t SendChannel() override { return channel; }
    float SendInterval() override { return interval; }

    void SetValue(int32_t newValue) { SetSyncedField(newValue, value, 1u); }
    // The command's invoker: reads an int and sets the value.
    static void InvokeSetValue(TrelmEngine::Networking::NetworkScript* target, TrelmEngine::Networking::PackedIntReader* reader);
    static TrelmEngine::Networking::InvokerFunc* SetValueInvoker();
    static void RegisterSetValueCommand();

    static std::vector<std::string>& Calls();
    static std::vector<std::string> Take();

    int32_t value;
    int32_t channel;
    float interval;
    bool refuseWrite;
    // Chosen watchers when collects is set.
    bool collects;
    Tarnix::List<TrelmEngine::Networking::PeerConnection*>* chosen;
    // The callback that throws ("OnServerStarted", ...), or none.
    Tarnix::String* throwIn;
    // A synced list the test binds to the script.
    Tarnix::Object* list;

private:
    void Note(const char* callback);
};

class DerivedProbeScript : public ProbeScript
{
    TARNIX_CLASS(DerivedProbeScript, ProbeScript)
};

// A network script with a synced list of ints (hash kListHash) and a synced int (bit 1): the
// whole list and the int in its initial state, the int in updates; it records its client start
// and every list change it is told of.
class ListScript : public TrelmEngine::Networking::NetworkScript
{
    TARNIX_CLASS(ListScript, TrelmEngine::Networking::NetworkScript)
public:
    static constexpr int32_t kListHash = 0x1157;

    // Makes and binds the list (with the recording callback).
    void Prepare();
    bool WriteState(TrelmEngine::Networking::PackedIntWriter* writer, bool initial) override;
    void ReadState(TrelmEngine::Networking::PackedIntReader* reader, bool initial) override;
    void OnClientStarted() override;
    static void OnChange(TrelmEngine::Networking::SyncedListChange change, int32_t index);

    TrelmEngine::Networking::SyncedListInt* numbers;
    int32_t field;
};

// A client handler that has the server send its own client kind 41 while it runs.
class LoopbackEcho : public Tarnix::Object
{
    TARNIX_CLASS(LoopbackEcho, Tarnix::Object)
public:
    static void Echo(TrelmEngine::Networking::ReceivedMessage* message);
    static TrelmEngine::Networking::NetMessageHandler* Handler();
};

// The server's kind-37 handler of the tests: each request adds the next waiting object as the
// sender's player under the requested number.
class PlayerGate : public Tarnix::Object
{
    TARNIX_CLASS(PlayerGate, Tarnix::Object)
public:
    static void AddPlayer(TrelmEngine::Networking::ReceivedMessage* message);
    static TrelmEngine::Networking::NetMessageHandler* Handler();
    static void Wait(TrelmEngine::GameObject* player);

    static inline Tarnix::List<TrelmEngine::GameObject*>* s_Waiting = nullptr;
};

// A synced list's change callback: "<code> <index>" records.
class ListProbe : public Tarnix::Object
{
    TARNIX_CLASS(ListProbe, Tarnix::Object)
public:
    static void OnChange(TrelmEngine::Networking::SyncedListChange change, int32_t index);
    static TrelmEngine::Networking::SyncedListCallback* Callback();
    static std::vector<std::string> Take();
};

// One framed message the fake transport carried: host, connection, channel, kind, payload.
struct SentMessage
{
    int32_t connectionId;
    int32_t channel;
    int16_t kind;
    std::vector<uint8_t> payload;
};
// Every framed message of the packets sent since the last take, in order.
std::vector<SentMessage> TakeSent();
// The same after a second on the network clock and a flush of the hub's connections.
std::vector<SentMessage> TakeSentAfterFlush();
// The kinds of TakeSent() to one connection.
std::vector<int16_t> KindsTo(const std::vector<SentMessage>& sent, int32_t connectionId);

class ObjectsTest : public ScriptKitTest::ScriptKitFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A new game object with a NetworkIdentity and `scripts` ProbeScripts.
    TrelmEngine::Networking::NetworkIdentity* NewNetworked(const char* name, int scripts = 1);
    ProbeScript* ScriptOf(TrelmEngine::Networking::NetworkIdentity* identity, int index = 0);
    static float Now();
    static float GameTime();
    // The frame's game time (seconds).
    void At(double seconds) { s_GameTime = static_cast<float>(seconds); }

public:
    // The network clock's seconds.
    static inline float s_Now = 100.0f;
    static inline float s_GameTime = 0.0f;
};

// The same over the real transport on 127.0.0.1 with steady clocks (the test programs load no
// time manager); the transport is shut down at the end.
class ObjectsOverTransportTest : public ObjectsTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Two channels (reliable sequenced, then unreliable), a 30 s disconnect timeout, four connections.
    static TrelmEngine::Networking::HostTopology* Topology();
    static float SteadySeconds();
    // This test program again, running only `filter` with `variable`=`port` added to its
    // environment (the other half of a two-process test); 0 when it could not be started.
    static pid_t SpawnSelf(const char* variable, int port, const char* filter);
};

void RegisterObjectTestScripts(Tarnix::Image* game);
} // namespace NetworkingTest
