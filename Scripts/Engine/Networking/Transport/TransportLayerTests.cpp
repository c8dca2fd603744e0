// The transport layer: every ITransportLayer operation reaches its NetworkTransport operation
// with its arguments and brings its result and out values back (the forwarding over a recording
// transport), a script echo over EngineTransportLayer between two hosts on 127.0.0.1, and
// SocketErrorCompat.
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Networking/NetworkingTestScripts.h"
#include "Scripts/Engine/Networking/Transport/EngineTransportLayer.h"
#include "Scripts/Engine/Networking/Transport/SocketErrorCompat.h"
#include "Scripts/Engine/Networking/Transport/TransportLayerTestScripts.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace TransportLayerTest
{
using namespace TrelmEngine::Networking;
using NetworkingTest::RecordingLayer;
using NetworkingTest::RecordingTransport;
// Managed byte array, the buffer type the layer's calls take; Data() gives its raw bytes for
// memcpy and assign.
typedef Tarnix::ArrayOf<uint8_t> Bytes;

// Gives the text of the newest recorded call and empties the list, so each check sees only what
// was recorded since the check before it. An operation that forwards nothing yields the
// placeholder text and fails its comparison; without the clearing, an older entry would be
// returned instead.
std::string Last()
{
    std::vector<std::string>& calls = RecordingTransport::Calls();
    // Copied before clear(), which destroys the string that back() refers to.
    const std::string last = calls.empty() ? std::string("<none>") : calls.back();
    calls.clear();
    return last;
}

// Calls the operations with mostly different numbers, so a swapped or dropped argument changes the
// recorded text, and expects results that differ from call to call (41, 42, 43), so a forward to
// the wrong operation shows. The checks are EXPECT, which carry on after a failure, so
// ClearReferences at the end is still reached.
TEST(TransportLayer, EveryOperationReachesItsTransportOperationWithItsArguments)
{
    ITransportLayer* layer = RecordingLayer::New();
    // Made by NewObject with no Ctor call here: the test hands these objects on as references and
    // reads none of their fields.
    auto* topology = static_cast<HostTopology*>(HostTopology::StaticClass()->NewObject());
    auto* global = static_cast<GlobalConfig*>(GlobalConfig::StaticClass()->NewObject());
    auto* simulator = static_cast<ConnectionSimulatorConfig*>(ConnectionSimulatorConfig::StaticClass()->NewObject());
    TransportEndPoint* endPoint = IPv4EndPoint::New(Tarnix::String::New("10.0.0.1"), 7);
    Tarnix::String* ip = Tarnix::String::New("10.1.2.3");
    Bytes* bytes = Bytes::New(8);
    // The expected texts name objects (topology, simulator, bytes) instead of printing pointers,
    // so the transport gets its references before the first call.
    RecordingTransport::s_Topology = topology;
    RecordingTransport::s_Global = global;
    RecordingTransport::s_Simulator = simulator;
    RecordingTransport::s_EndPoint = endPoint;
    RecordingTransport::s_Bytes = bytes;
    RecordingTransport::Calls().clear();
    uint8_t error = 0;
    int32_t a = 0, b = 0, c = 0;
    Tarnix::String* text = nullptr;
    NetworkId network{};
    NodeId node{};

    layer->Init();
    EXPECT_EQ("Init", Last());
    layer->InitWithConfig(global);
    EXPECT_EQ("Init config", Last());
    EXPECT_TRUE(layer->IsStarted());
    EXPECT_EQ("GetIsStarted", Last());
    layer->Shutdown();
    EXPECT_EQ("Shutdown", Last());
    EXPECT_EQ(41, layer->AddHost(topology, 9000, ip));
    EXPECT_EQ("AddHost topology 9000 10.1.2.3", Last());
    // The null address must arrive as null, and so be recorded differently from a real string.
    EXPECT_EQ(42, layer->AddWebSocketHost(topology, 9001, nullptr));
    EXPECT_EQ("AddWebsocketHost topology 9001 null", Last());
    EXPECT_EQ(43, layer->ConnectWithSimulator(1, ip, 2, 3, error, simulator));
    EXPECT_EQ("ConnectWithSimulator 1 10.1.2.3 2 3 simulator", Last());
    EXPECT_EQ(9, error);
    // Set back to 0 so that the 9 expected after Connect cannot be left over from
    // ConnectWithSimulator.
    error = 0;
    EXPECT_EQ(44, layer->Connect(4, ip, 5, 6, error));
    EXPECT_EQ("Connect 4 10.1.2.3 5 6", Last());
    EXPECT_EQ(9, error);
    // 0x1122334455667788 is 1234605616436508552 in decimal, too large for 32 bits, and 65535 fills
    // an unsigned 16-bit value, so any narrowing on the way would change the text.
    layer->ConnectAsNetworkHost(7, ip, 8, NetworkId(0x1122334455667788ull), SourceId(99), NodeId(65535), error);
    EXPECT_EQ("ConnectAsNetworkHost 7 10.1.2.3 8 1234605616436508552 99 65535", Last());
    EXPECT_EQ(45, layer->ConnectToNetworkPeer(10, ip, 11, 0, 0, NetworkId(12), SourceId(13), NodeId(14), error));
    EXPECT_EQ("ConnectToNetworkPeer 10 10.1.2.3 11 0 0 12 13 14", Last());
    EXPECT_EQ(46, layer->ConnectEndPoint(15, endPoint, 0, error));
    EXPECT_EQ("ConnectEndPoint 15 endPoint 0", Last());
    EXPECT_TRUE(layer->EndPointUsesPlatformProtocols(endPoint));
    EXPECT_EQ("UsesPlatformProtocols endPoint", Last());
    EXPECT_EQ(47, layer->AddHostWithSimulator(topology, 16, 17, 18));
    EXPECT_EQ("AddHostWithSimulator topology 16 17 18", Last());
    EXPECT_TRUE(layer->RemoveHost(19));
    EXPECT_EQ("RemoveHost 19", Last());
    EXPECT_TRUE(layer->Send(20, 21, 22, bytes, 8, error));
    EXPECT_EQ("Send 20 21 22 bytes 8", Last());
    // The variable a is passed for two out values here, so its final value depends on which is
    // written last; only b is checked. ReceiveFromHost below passes a once and does check it.
    EXPECT_EQ(TransportEventType::ConnectEvent, layer->Receive(a, b, c, bytes, 8, a, error));
    EXPECT_EQ("Receive bytes 8", Last());
    EXPECT_EQ(71, b);
    EXPECT_EQ(TransportEventType::DataEvent, layer->ReceiveFromHost(23, b, c, bytes, 6, a, error));
    EXPECT_EQ("ReceiveFromHost 23 bytes 6", Last());
    EXPECT_EQ(72, c);
    EXPECT_EQ(5, a);
    EXPECT_EQ(TransportEventType::DisconnectEvent, layer->ReceiveRelayEventFromHost(24, error));
    EXPECT_EQ("ReceiveRelayEventFromHost 24", Last());
    EXPECT_EQ(48, layer->GetCurrentRTT(25, 26, error));
    EXPECT_EQ("GetCurrentRTT 25 26", Last());
    layer->GetConnectionInfo(27, 28, text, a, network, node, error);
    EXPECT_EQ("GetConnectionInfo 27 28", Last());
    EXPECT_EQ("192.0.2.1", Tarnix::Utf8Of(text));
    EXPECT_EQ(4000, a);
    EXPECT_EQ(NetworkId(5), network);
    EXPECT_EQ(NodeId(6), node);
    EXPECT_TRUE(layer->Disconnect(29, 30, error));
    EXPECT_EQ("Disconnect 29 30", Last());
    layer->SetBroadcastCredentials(31, 32, 33, 34, error);
    EXPECT_EQ("SetBroadcastCredentials 31 32 33 34", Last());
    EXPECT_TRUE(layer->StartBroadcastDiscovery(35, 36, 37, 38, 39, bytes, 4, 40, error));
    EXPECT_EQ("StartBroadcastDiscovery 35 36 37 38 39 bytes 4 40", Last());
    // Cleared because text still holds the same address from GetConnectionInfo, which would let
    // the check below pass without a write.
    text = nullptr;
    layer->GetBroadcastConnectionInfo(41, text, a, error);
    EXPECT_EQ("GetBroadcastConnectionInfo 41", Last());
    EXPECT_EQ("192.0.2.1", Tarnix::Utf8Of(text));
    layer->GetBroadcastConnectionMessage(42, bytes, 8, a, error);
    EXPECT_EQ("GetBroadcastConnectionMessage 42 bytes 8", Last());
    EXPECT_EQ(3, a);
    layer->StopBroadcastDiscovery();
    EXPECT_EQ("StopBroadcastDiscovery", Last());
    layer->SetPacketStat(1, 2, 3, 4);
    EXPECT_EQ("SetPacketStat 1 2 3 4", Last());
    // The references are static and would outlive this test, so they are dropped before it ends.
    RecordingTransport::ClearReferences();
}

// Runs two real hosts in one process: the client connects, sends hello once its connect event
// arrives, the server sends the bytes back, and the loop ends when the client receives them. One
// Receive call serves both hosts, so each event is sorted by its type and host id.
TEST(TransportLayer, AScriptEchoOverTheEngineTransportLayer)
{
    TestWatchdog watchdog("TransportLayer.AScriptEchoOverTheEngineTransportLayer");
    ITransportLayer* layer = EngineTransportLayer::New();
    layer->Init();
    ASSERT_TRUE(layer->IsStarted());
    ConnectionConfig* config = ConnectionConfig::New();
    // Must come before the topology is made: HostTopology copies the config, so a channel added
    // later would not reach it. As the first channel, this one has id 0.
    const uint8_t channel = config->AddChannel(QosType::ReliableSequenced);
    HostTopology* topology = HostTopology::New(config, 2);
    // Port 0 lets the system pick a free port, so the test cannot collide with one in use; the
    // chosen port is read back with GetHostPort for Connect. Both hosts use the same topology and
    // so agree on the channel ids.
    const int32_t server = layer->AddHost(topology, 0, Tarnix::String::New("127.0.0.1"));
    const int32_t client = layer->AddHost(topology, 0, Tarnix::String::New("127.0.0.1"));
    ASSERT_GE(server, 0);
    ASSERT_GE(client, 0);
    uint8_t error = 0;
    const int32_t connection = layer->Connect(client, Tarnix::String::New("127.0.0.1"), TNETManager::Get()->GetHostPort(server), 0, error);
    ASSERT_NE(0, connection);
    Bytes* buffer = Bytes::New(32);
    // The events of any host, in the order they come: the server echoes what it receives.
    std::string echoed;
    // Bounds the polling at ten seconds, so a lost message ends in a failed comparison and not in
    // an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool sent = false;
    while (echoed.empty() && std::chrono::steady_clock::now() < deadline)
    {
        int32_t host = -1, from = 0, on = 0, received = 0;
        // Overwrites the shared buffer, so the server's echo has to be sent before the next turn.
        // The echo uses received, 5 for hello, and not the buffer's length of 32.
        const TransportEventType type = layer->Receive(host, from, on, buffer, buffer->GetLength(), received, error);
        if (type == TransportEventType::Nothing)
        {
            // Yields between empty polls so that waiting does not keep a core busy.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ASSERT_EQ(0, error);
        // The server gets a connect event too, so the host is compared; sent keeps the greeting to
        // a single message.
        if (type == TransportEventType::ConnectEvent && host == client && !sent)
        {
            Bytes* hello = Bytes::New(5);
            std::memcpy(hello->Data(), "hello", 5);
            ASSERT_TRUE(layer->Send(client, connection, channel, hello, 5, error));
            sent = true;
        }
        else if (type == TransportEventType::DataEvent && host == server)
            ASSERT_TRUE(layer->Send(server, from, on, buffer, received, error));
        else if (type == TransportEventType::DataEvent && host == client)
            echoed.assign(reinterpret_cast<const char*>(buffer->Data()), size_t(received));
    }
    // Still empty if the deadline passed first.
    EXPECT_EQ("hello", echoed);
    // Zero is accepted, as a round trip within one machine can be too short to measure.
    EXPECT_GE(layer->GetCurrentRTT(client, connection, error), 0);
    EXPECT_EQ(0, error);
    layer->Shutdown();
    EXPECT_FALSE(layer->IsStarted());
}

// Checks the helper's two kinds of lookup: the method name behind a delegate, and the error code
// of an exception, as a number and as text.
TEST(TransportLayer, SocketErrorCompat)
{
    auto* counter = static_cast<NetworkingTest::EventCounter*>(NetworkingTest::EventCounter::StaticClass()->NewObject());
    auto* action = Tarnix::Delegate::Create(GlobalConfig::EventAvailable::StaticClass(), counter,
                                            NetworkingTest::EventCounter::StaticClass()->FindOwnMethod("OnEvent", 1));
    EXPECT_EQ("OnEvent", Tarnix::Utf8Of(SocketErrorCompat::MethodNameOf(action)));
    // A null delegate gives a null name, whereas a null exception raises, as the last check shows.
    EXPECT_EQ(nullptr, SocketErrorCompat::MethodNameOf(nullptr));
    Tarnix::Exception* failure = Tarnix::Exception::FromName("System", "InvalidOperationException", "host not found");
    // For an ordinary exception the code is its HResult, so it is set to a known value first.
    failure->m_HResult = 11001;
    EXPECT_EQ(11001, SocketErrorCompat::ErrorCodeOf(failure));
    EXPECT_EQ("11001", Tarnix::Utf8Of(SocketErrorCompat::ErrorCodeText(failure)));
    // A socket failure's code is its socket error code, not its HResult.
    Tarnix::SocketException* socket = Tarnix::SocketException::New(11004, "no data");
    // Set to something other than 11004 so that reading the wrong field would fail the next check.
    socket->m_HResult = -2147467259;
    EXPECT_EQ(11004, SocketErrorCompat::ErrorCodeOf(socket));
    EXPECT_EQ("System.Net.Sockets.SocketException", std::string(socket->GetClass()->GetFullName()));
    EXPECT_EQ("System.NullReferenceException: failure is null", ScriptKitTest::Raised([] { SocketErrorCompat::ErrorCodeOf(nullptr); }));
}
} // namespace TransportLayerTest
