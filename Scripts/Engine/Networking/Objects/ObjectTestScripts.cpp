/*
 * Supplies the scripts, message handlers and fixtures that the networking object tests run on.
 * Script callbacks append text lines to static logs, which the tests empty through the Take
 * functions and compare in order. ObjectsTest puts a manual clock and a fake transport in place,
 * and TakeSent splits what that transport recorded back into messages; ObjectsOverTransportTest
 * then swaps both for the real ones. Delegates are built by looking methods up by name, so
 * RegisterObjectTestScripts has to run before any of them is made.
 */
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetObjectRegistry.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/TestSupport/FakeTransportTestSupport.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Transport/NetClock.h"
#include "Scripts/Engine/Networking/Transport/ITransportLayer.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerSlot.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

#include <chrono>
#include <spawn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace NetworkingTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

// One log serves all the probe scripts and ListScript, so the order of callbacks across different
// objects can be checked.
std::vector<std::string>& ProbeScript::Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Swapping with an empty vector returns the lines and clears the log in one step, so the next Take
// shows just what happened since.
std::vector<std::string> ProbeScript::Take()
{
    std::vector<std::string> taken;
    taken.swap(Calls());
    return taken;
}

// The line is logged before the throw, so a callback made to fail through throwIn still appears in
// the log. An object that is gone is logged as "?".
void ProbeScript::Note(const char* callback)
{
    GameObject* object = GetGameObject();
    Calls().push_back(std::string(callback) + " " + (object != nullptr ? Tarnix::Utf8Of(object->GetName()) : "?"));
    if (throwIn != nullptr && Tarnix::Utf8Of(throwIn) == callback)
        Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "the probe failed");
}

bool ProbeScript::WriteState(PackedIntWriter* writer, bool initial)
{
    // This failure comes before anything is written, so the writer gains no bytes from this
    // script.
    if (throwIn != nullptr && Tarnix::Utf8Of(throwIn) == "WriteState")
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "the probe reached a missing object");
    // The value is written even when the answer below is false. The casts here and in ReadState
    // undo each other: -1 travels as 4294967295 and is read back as -1.
    writer->WritePackedUInt32(static_cast<uint32_t>(value));
    return initial || (dirtyMask != 0 && !refuseWrite);
}

void ProbeScript::ReadState(PackedIntReader* reader, bool /*initial*/)
{
    value = static_cast<int32_t>(reader->ReadPackedUInt32());
    Calls().push_back("ReadState " + Tarnix::Utf8Of(GetGameObject()->GetName()) + " " + std::to_string(value));
}

// False leaves the choice to others. True with a null or empty chosen list means the script did
// choose, and picked nobody.
bool ProbeScript::CollectWatchers(Tarnix::List<PeerConnection*>* watchers, bool /*initial*/)
{
    if (!collects)
        return false;
    for (int32_t i = 0; chosen != nullptr && i < chosen->Count(); ++i)
        watchers->Add((*chosen)[i]);
    return true;
}

// The cast is unchecked, so this invoker may be registered just for classes whose scripts are
// ProbeScripts.
void ProbeScript::InvokeSetValue(NetworkScript* target, PackedIntReader* reader)
{
    static_cast<ProbeScript*>(target)->SetValue(reader->ReadInt32());
}

// The method is static, hence the null target. The lookup needs the name registered below and the
// parameter count, 2.
InvokerFunc* ProbeScript::SetValueInvoker()
{
    return static_cast<InvokerFunc*>(Tarnix::Delegate::Create(InvokerFunc::StaticClass(), nullptr, StaticClass()->FindOwnMethod("InvokeSetValue", 2)));
}

// Calling this again is harmless, since a hash that is already registered keeps its first entry.
void ProbeScript::RegisterSetValueCommand()
{
    NetworkScript::RegisterCommandInvoker(StaticClass(), kSetValueHash, SetValueInvoker());
}

// Makes a new list, bound to this script and its hash. A second call replaces the list, and its
// contents with it.
void ListScript::Prepare()
{
    Tarnix::Collector::Store(&numbers, SyncedListInt::New());
    numbers->Bind(this, kListHash);
    numbers->SetChangeCallback(static_cast<SyncedListCallback*>(
        Tarnix::Delegate::Create(SyncedListCallback::StaticClass(), nullptr, StaticClass()->FindOwnMethod("OnChange", 2))));
}

bool ListScript::WriteState(PackedIntWriter* writer, bool initial)
{
    // The list travels whole in the initial state; an update carries just the field. ReadState
    // must read in the same order, list first.
    if (initial)
        SyncedListInt::WriteAll(writer, numbers);
    writer->WritePackedUInt32(static_cast<uint32_t>(field));
    return initial || dirtyMask != 0;
}

void ListScript::ReadState(PackedIntReader* reader, bool initial)
{
    if (initial)
    {
        // A clone may share its prefab's list: each script reads into its own.
        if (numbers == nullptr || numbers->owner != this)
            Prepare();
        SyncedListInt::ReadReference(reader, numbers);
    }
    field = static_cast<int32_t>(reader->ReadPackedUInt32());
    ProbeScript::Calls().push_back("ReadState field " + std::to_string(field));
}

void ListScript::OnClientStarted()
{
    ProbeScript::Calls().push_back("OnClientStarted " + Tarnix::Utf8Of(GetGameObject()->GetName()));
}

void ListScript::OnChange(SyncedListChange change, int32_t index)
{
    ProbeScript::Calls().push_back("list " + std::to_string(static_cast<int32_t>(change)) + " " + std::to_string(index));
}

// The incoming message is ignored; what matters is that a new one is sent on the loopback while
// this one is still being handled.
void LoopbackEcho::Echo(ReceivedMessage* /*message*/)
{
    ServerHub::Instance()->loopback->Transmit(41, WireObjects::NewOf<ReadyRequestMessage>());
}

NetMessageHandler* LoopbackEcho::Handler()
{
    return static_cast<NetMessageHandler*>(Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), nullptr, StaticClass()->FindOwnMethod("Echo", 1)));
}

// Gives the longest-waiting object to the joining connection, under the player number it asked
// for. A join with nobody waiting adds no player.
void PlayerGate::AddPlayer(ReceivedMessage* message)
{
    PlayerJoinMessage* join = message->ReadBody<PlayerJoinMessage>();
    if (s_Waiting == nullptr || s_Waiting->Count() == 0)
        return;
    GameObject* player = (*s_Waiting)[0];
    // Removed before the hub is called, so the same object cannot be handed out twice, even if
    // adding the player throws.
    s_Waiting->RemoveAt(0);
    ServerHub::AddPlayerFor(static_cast<PeerConnection*>(message->connection), player, join->playerNumber);
}

NetMessageHandler* PlayerGate::Handler()
{
    return static_cast<NetMessageHandler*>(Tarnix::Delegate::Create(NetMessageHandler::StaticClass(), nullptr, StaticClass()->FindOwnMethod("AddPlayer", 1)));
}

// The list is made at the first call and kept; TearDown empties it so that no object waits on into
// the next test.
void PlayerGate::Wait(GameObject* player)
{
    if (s_Waiting == nullptr)
        Tarnix::Collector::Store(&s_Waiting, Tarnix::List<GameObject*>::New());
    s_Waiting->Add(player);
}

namespace
{
// Kept apart from the log of ProbeScript, so Take on one leaves the lines of the other alone.
std::vector<std::string>& ListCalls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}
} // namespace

void ListProbe::OnChange(SyncedListChange change, int32_t index)
{
    ListCalls().push_back(std::to_string(static_cast<int32_t>(change)) + " " + std::to_string(index));
}

SyncedListCallback* ListProbe::Callback()
{
    return static_cast<SyncedListCallback*>(Tarnix::Delegate::Create(SyncedListCallback::StaticClass(), nullptr, StaticClass()->FindOwnMethod("OnChange", 2)));
}

std::vector<std::string> ListProbe::Take()
{
    std::vector<std::string> taken;
    taken.swap(ListCalls());
    return taken;
}

// Each packet may hold several messages: a two-byte length and a two-byte kind, low byte first,
// then the body. The bytes 02 00 05 00 AA BB give length 2, kind 5 and the body AA BB. Taking the
// messages also empties the fake's record.
std::vector<SentMessage> TakeSent()
{
    std::vector<SentMessage> messages;
    for (const FakeSend& packet : Fake().sent)
    {
        size_t at = 0;
        // Fewer than four bytes left cannot hold a header, so such a tail is dropped.
        while (at + 4 <= packet.bytes.size())
        {
            const size_t length = packet.bytes[at] | (packet.bytes[at + 1] << 8);
            const int16_t kind = static_cast<int16_t>(packet.bytes[at + 2] | (packet.bytes[at + 3] << 8));
            // A length that runs past the packet is cut at its end. The result is never below at +
            // 4, so the loop moves forward even on an empty body.
            const size_t end = std::min(packet.bytes.size(), at + 4 + length);
            messages.push_back(SentMessage{packet.connectionId, packet.channel, kind, std::vector<uint8_t>(packet.bytes.begin() + at + 4, packet.bytes.begin() + end)});
            at = end;
        }
    }
    Fake().sent.clear();
    return messages;
}

std::vector<SentMessage> TakeSentAfterFlush()
{
    // The manual clock stays one second further on for the rest of the test, which also counts
    // towards any send interval.
    ObjectsTest::s_Now += 1.0f;
    if (Tarnix::List<PeerConnection*>* connections = ServerHub::GetConnections())
        for (int32_t i = 0; i < connections->Count(); ++i)
            if (PeerConnection* connection = (*connections)[i])
                connection->FlushAll();
    return TakeSent();
}

std::vector<int16_t> KindsTo(const std::vector<SentMessage>& sent, int32_t connectionId)
{
    std::vector<int16_t> kinds;
    for (const SentMessage& message : sent)
        if (message.connectionId == connectionId)
            kinds.push_back(message.kind);
    return kinds;
}

float ObjectsTest::Now()
{
    return s_Now;
}

float ObjectsTest::GameTime()
{
    return s_GameTime;
}

void ObjectsTest::SetUp()
{
    ScriptKitFixture::SetUp();
    Fake().Reset();
    ProbeScript::Calls().clear();
    s_Now = 100.0f;
    NetClock::Use(&Now);
    s_GameTime = 0.0f;
    NetClock::UseGameTime(&GameTime);
    // The slot refuses a new layer while a client or server is running, so a leftover from an
    // earlier test stops this one here.
    ASSERT_TRUE(TransportLayerSlot::Replace(FakeTransportLayer::New())) << "a client or server of an earlier test still runs";
    // Ids restart at 1, so tests can expect fixed numbers whatever ran before them.
    NetworkIdentity::s_NextObjectId = 1;
    LogFilter::SetCurrentLogLevel(static_cast<int32_t>(NetLogLevel::Info));
}

void ObjectsTest::TearDown()
{
    // Server and clients stop first: the check for anything still started and the change of layer
    // below depend on it. The manual clocks are taken away after that, so the shutdown still runs
    // on them.
    ServerHub::Close();
    ClientPeer::StopAll();
    NetObjectRegistry::ClearRegistrations();
    if (PlayerGate::s_Waiting != nullptr)
        PlayerGate::s_Waiting->Clear();
    ScriptKitFixture::TearDown();
    EXPECT_FALSE(TransportLayerSlot::AnythingStarted()) << "a server still listens";
    TransportLayerSlot::Replace(nullptr);
    NetClock::Use(nullptr);
    NetClock::UseGameTime(nullptr);
    LogFilter::SetCurrentLogLevel(static_cast<int32_t>(NetLogLevel::Info));
}

void ObjectsOverTransportTest::SetUp()
{
    // The base puts in its fakes first; the lines after it replace them, so this order matters.
    ObjectsTest::SetUp();
    TransportLayerSlot::Replace(nullptr);
    NetClock::Use(&SteadySeconds);
    NetClock::UseGameTime(&SteadySeconds);
}

void ObjectsOverTransportTest::TearDown()
{
    // The base closes server and clients and empties the slot, so Get now answers with the default
    // layer, which can be shut down with nothing running on it.
    ObjectsTest::TearDown();
    TransportLayerSlot::Get()->Shutdown();
}

HostTopology* ObjectsOverTransportTest::Topology()
{
    ConnectionConfig* config = ConnectionConfig::New();
    config->AddChannel(QosType::ReliableSequenced);
    config->AddChannel(QosType::Unreliable);
    config->m_DisconnectTimeout = 30000;
    return HostTopology::New(config, 4);
}

float ObjectsOverTransportTest::SteadySeconds()
{
    // Counting from the first call keeps the numbers small. A float near 1,000,000 seconds moves
    // in steps of 0.0625, too coarse for intervals of 0.1.
    static const auto s_Start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - s_Start).count();
}

// Runs this test program again as a child, limited to the filtered tests, with the port in an
// environment variable. Answers 0 on failure; otherwise the caller owns the child and has to wait
// for it.
pid_t ObjectsOverTransportTest::SpawnSelf(const char* variable, int port, const char* filter)
{
    char self[4096];
    // readlink adds no terminator, so one byte is held back for the one written below.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return 0;
    self[length] = '\0';
    // The environment array points into this string, so it must live, unchanged, until posix_spawn
    // returns.
    std::string setting = std::string(variable) + "=" + std::to_string(port);
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    environment.push_back(setting.data());
    environment.push_back(nullptr);
    std::string filterArgument = std::string("--gtest_filter=") + filter;
    char brief[] = "--gtest_brief=1";
    char* arguments[] = {self, filterArgument.data(), brief, nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number rather than -1, and the child id counts just when that
    // number is 0.
    return posix_spawn(&child, self, nullptr, nullptr, arguments, environment.data()) == 0 ? child : 0;
}

NetworkIdentity* ObjectsTest::NewNetworked(const char* name, int scripts)
{
    GameObject* object = NewWrapped(name);
    NetworkIdentity* identity = object->AddComponent<NetworkIdentity>();
    for (int i = 0; i < scripts; ++i)
    {
        ProbeScript* script = object->AddComponent<ProbeScript>();
        script->interval = 0.1f;
    }
    return identity;
}

// The index counts the object's probe scripts from 0 and is not checked, so it must be below the
// number added.
ProbeScript* ObjectsTest::ScriptOf(NetworkIdentity* identity, int index)
{
    return identity->GetGameObject()->GetComponents<ProbeScript>()->Data()[index];
}

// The names given here are what FindOwnMethod searches for and what the invoker labels print, so
// renaming one means changing those lookups and expected texts too.
void RegisterObjectTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    typedef ProbeScript P;
    ClassBuilder<P>(game, "", "NetProbeScript")
        .Field("value", &P::value)
        .Field("channel", &P::channel)
        .Field("interval", &P::interval)
        .Field("refuseWrite", &P::refuseWrite)
        .Field("collects", &P::collects)
        .Field("chosen", &P::chosen)
        .Field("throwIn", &P::throwIn)
        .Field("list", &P::list)
        .Method("InvokeSetValue", &P::InvokeSetValue);
    // No method of its own is listed, which is why SetValueInvoker looks in the class of
    // ProbeScript, even for hashes registered to the derived class.
    ClassBuilder<DerivedProbeScript>(game, "", "NetDerivedProbeScript");
    ClassBuilder<ListScript>(game, "", "NetListScript")
        .Field("numbers", &ListScript::numbers)
        .Field("field", &ListScript::field)
        .Method("OnChange", &ListScript::OnChange);
    ClassBuilder<LoopbackEcho>(game, "", "NetLoopbackEcho").Method("Echo", &LoopbackEcho::Echo);
    ClassBuilder<ListProbe>(game, "", "NetListProbe").Method("OnChange", &ListProbe::OnChange);
    ClassBuilder<PlayerGate>(game, "", "NetPlayerGate")
        .StaticField("waiting", &PlayerGate::s_Waiting)
        .Method("AddPlayer", &PlayerGate::AddPlayer);
}
} // namespace NetworkingTest
