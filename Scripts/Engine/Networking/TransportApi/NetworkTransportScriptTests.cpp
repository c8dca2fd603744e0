// NetworkTransport from script code over the real transport: an echo between two hosts on
// 127.0.0.1 (ports from the system), the event delegate handed over by Init, end points (IPv4,
// the refused native kind), broadcast discovery with and without data on the loopback, the TCP
// port probe and the web-socket host's probe. Every threaded wait has a watchdog.
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Network/Sockets.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Networking/NetworkingTestScripts.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/NetworkTransport.h"
#include "Scripts/Engine/Networking/TransportApi/TransportEndPoints.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTexts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace NetworkTransportScriptTest
{
using namespace TrelmEngine::Networking;
using ScriptKitTest::Raised;
namespace Texts = TransportTexts;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

// The array has exactly the length of the text, with no terminating zero, so the sizes passed to
// Send are the plain character counts.
Bytes* BytesOf(const std::string& text)
{
    Bytes* bytes = Bytes::New(int32_t(text.size()));
    std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

// The count is needed because the receive buffers are larger than the messages: with marco in a
// buffer of 64 bytes, only the first 5 bytes belong to the text.
std::string TextOf(Bytes* bytes, int32_t count)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(count));
}

// A TCP socket listening on 127.0.0.1 at a port the system chose; closed with the object.
class TcpListener
{
public:
    // The port stays 0 if bind, listen or getsockname fails, and the test asserts on that before
    // using it.
    TcpListener()
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        // Zero initialization leaves sin_port at 0, which asks the system for a free port.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The three calls must run in this order, and getsockname is what reveals the port the
        // system picked. It overwrites address, and ntohs turns the port back into host byte
        // order.
        if (bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && listen(m_Socket, 4) == 0 &&
            getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_Port = ntohs(address.sin_port);
    }
    ~TcpListener() { close(m_Socket); }
    int Port() const { return m_Port; }

private:
    int m_Socket = -1;
    int m_Port = 0;
};

// Shared setup and polling for the tests. Each test calls Init itself, because several of them
// first check what happens before it.
class NetworkTransportScript : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so a running transport is not left for the next test.
    void TearDown() override
    {
        NetworkTransport::Shutdown();
        // The discovery test replaces the broadcast addresses; this call takes that back after
        // every test.
        InjectBroadcastAddresses(nullptr, -1);
    }

    // Also stores the id of the new channel in reliable, so it has to run before a test sends on
    // that channel. The topology allows 4 default connections.
    HostTopology* Topology()
    {
        ConnectionConfig* config = ConnectionConfig::New();
        reliable = config->AddChannel(QosType::Reliable);
        // The topology keeps its own copy of the configuration, so a test that changes the packet
        // size later must go through m_DefConfig.
        return HostTopology::New(config, 4);
    }

    // Hosts are added with port 0, so the real port has to be asked from the manager.
    int PortOf(int host) { return TNETManager::Get()->GetHostPort(host); }

    // The next event of the host other than "nothing", waiting 10 s at most.
    TransportEventType Next(int host, int& connection, Bytes* buffer, int& received, uint8_t& error)
    {
        // A steady clock keeps the limit independent of changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            int channel = 0;
            // The channel is dropped since no test looks at it. A null buffer is passed with size
            // 0, which is enough for events whose type is all that matters.
            const TransportEventType type = NetworkTransport::ReceiveFromHost(host, connection, channel, buffer, buffer != nullptr ? buffer->GetLength() : 0,
                                                                              received, error);
            if (type != TransportEventType::Nothing)
                return type;
            // Gives the transport's thread time to work between polls.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A timeout comes back as Nothing, so the caller's comparison with the expected event
        // fails.
        return TransportEventType::Nothing;
    }

    // Holds 0 until Topology has run.
    uint8_t reliable = 0;
};

// Walks through a whole connection: Init with a delegate, two hosts, connect, one message each
// way, connection information, then disconnect and removal.
TEST_F(NetworkTransportScript, AnEchoBetweenTwoHostsOnTheLoopback)
{
    TestWatchdog watchdog("NetworkTransportScript.AnEchoBetweenTwoHostsOnTheLoopback");
    // The counter is static and would otherwise keep its value between runs in one process.
    NetworkingTest::EventCounter::s_Events.store(0);
    GlobalConfig* global = GlobalConfig::New();
    auto* counter = static_cast<NetworkingTest::EventCounter*>(NetworkingTest::EventCounter::StaticClass()->NewObject());
    // The delegate must be in the configuration before Init, which reads it once. OnEvent is
    // looked up with 1 parameter to match the single integer of EventAvailable, and the field is
    // written through the collector because it holds a reference.
    Tarnix::Collector::StoreReference(&global->m_NetworkEventAvailable,
                                      Tarnix::Delegate::Create(GlobalConfig::EventAvailable::StaticClass(), counter,
                                                               NetworkingTest::EventCounter::StaticClass()->FindOwnMethod("OnEvent", 1)));
    NetworkTransport::Init(global);
    ASSERT_TRUE(NetworkTransport::GetIsStarted());

    HostTopology* topology = Topology();
    const int32_t server = NetworkTransport::AddHost(topology, 0, Tarnix::String::New("127.0.0.1"));
    const int32_t client = NetworkTransport::AddHost(topology, 0, Tarnix::String::New("127.0.0.1"));
    ASSERT_GE(server, 0);
    ASSERT_GE(client, 0);
    uint8_t error = 0;
    // The result is the connection's id on the client's side. It is needed for every client call
    // below.
    const int32_t toServer = NetworkTransport::Connect(client, Tarnix::String::New("127.0.0.1"), PortOf(server), 0, error);
    ASSERT_NE(0, toServer);
    int connection = 0;
    int received = 0;
    Bytes* buffer = Bytes::New(64);
    ASSERT_EQ(TransportEventType::ConnectEvent, Next(client, connection, buffer, received, error));
    // The server has its own id for the same connection, delivered with its connect event. The
    // reply and GetConnectionInfo use this one and not toServer.
    int fromClient = 0;
    ASSERT_EQ(TransportEventType::ConnectEvent, Next(server, fromClient, buffer, received, error));

    ASSERT_TRUE(NetworkTransport::Send(client, toServer, reliable, BytesOf("marco"), 5, error));
    // The buffer is reused for each event, so its text is compared before the next poll overwrites
    // it.
    ASSERT_EQ(TransportEventType::DataEvent, Next(server, connection, buffer, received, error));
    EXPECT_EQ("marco", TextOf(buffer, received));
    ASSERT_TRUE(NetworkTransport::Send(server, fromClient, reliable, BytesOf("polo"), 4, error));
    ASSERT_EQ(TransportEventType::DataEvent, Next(client, connection, buffer, received, error));
    EXPECT_EQ("polo", TextOf(buffer, received));
    // The delegate is called on the transport's thread while this one polls. The exact count
    // depends on timing, so the test asks only for more than 0.
    EXPECT_GT(NetworkingTest::EventCounter::s_Events.load(), 0);

    Tarnix::String* address = nullptr;
    int32_t port = 0;
    NetworkId network{};
    NodeId node{};
    NetworkTransport::GetConnectionInfo(server, fromClient, address, port, network, node, error);
    EXPECT_EQ("127.0.0.1", Tarnix::Utf8Of(address));
    // Seen from the server, the remote port is the one the system gave to the client host.
    EXPECT_EQ(PortOf(client), port);

    // The connection is still open at this point, so the exception can only come from the null
    // check.
    EXPECT_EQ("System.NullReferenceException: " + std::string(Texts::kNullBuffer), Raised([&] { NetworkTransport::Send(client, toServer, 0, nullptr, 1, error); }));
    EXPECT_TRUE(NetworkTransport::Disconnect(client, toServer, error));
    // The client closes, and the server learns of it through an event of its own.
    ASSERT_EQ(TransportEventType::DisconnectEvent, Next(server, connection, buffer, received, error));
    EXPECT_TRUE(NetworkTransport::RemoveHost(client));
}

// Takes the refusals in the order ConnectEndPoint checks them, then makes a real connection with
// an accepted end point.
TEST_F(NetworkTransportScript, EndPointsConnectAsIPv4AndTheNativeKindIsRefusedBeforeTheTransport)
{
    TestWatchdog watchdog("NetworkTransportScript.EndPointsConnectAsIPv4AndTheNativeKindIsRefusedBeforeTheTransport");
    uint8_t error = 0;
    auto* native = static_cast<NetworkingTest::NativeSocketEndPoint*>(NetworkingTest::NativeSocketEndPoint::StaticClass()->NewObject());
    // Before Init: a call that reached the transport would raise its not-started exception.
    EXPECT_EQ("System.ArgumentException: " + std::string(Texts::kEndPointNativeRefused), Raised([&] { NetworkTransport::ConnectEndPoint(0, native, 0, error); }));
    EXPECT_EQ("System.NullReferenceException: " + std::string(Texts::kNullEndPoint), Raised([&] { NetworkTransport::ConnectEndPoint(0, nullptr, 0, error); }));
    // The first byte agrees with the array's length of 6 and the family is right, so only the
    // required length of 16 can refuse it.
    Bytes* six = Bytes::New(6);
    six->Data()[0] = 6;
    six->Data()[1] = 2;
    EXPECT_EQ("System.ArgumentException: " + std::string(Texts::kEndPointSize), Raised([&] { NetworkTransport::ConnectEndPoint(0, PlatformEndPoint::New(six), 0, error); }));
    // The array now has 16 bytes, but its first byte says 15, which moves the refusal on to the
    // length byte.
    Bytes* wrongLength = Bytes::New(16);
    wrongLength->Data()[0] = 15;
    wrongLength->Data()[1] = 2;
    EXPECT_EQ("System.ArgumentException: " + std::string(Texts::kEndPointLength), Raised([&] { NetworkTransport::ConnectEndPoint(0, PlatformEndPoint::New(wrongLength), 0, error); }));
    // Length and length byte are both 16 here, so the family byte of 30 is the only thing left to
    // refuse.
    Bytes* inet6 = Bytes::New(16);
    inet6->Data()[0] = 16;
    inet6->Data()[1] = 30;
    EXPECT_EQ("System.ArgumentException: " + std::string(Texts::kEndPointFamily), Raised([&] { NetworkTransport::ConnectEndPoint(0, PlatformEndPoint::New(inet6), 0, error); }));

    NetworkTransport::Init();
    HostTopology* topology = Topology();
    const int32_t server = NetworkTransport::AddHost(topology, 0, Tarnix::String::New("127.0.0.1"));
    const int32_t client = NetworkTransport::AddHost(topology, 0, Tarnix::String::New("127.0.0.1"));
    IPv4EndPoint* endPoint = IPv4EndPoint::New(Tarnix::String::New("127.0.0.1"), PortOf(server));
    // An IPv4EndPoint gives false by its type alone, whatever its bytes are.
    EXPECT_FALSE(NetworkTransport::UsesPlatformProtocols(endPoint));
    const int32_t connection = NetworkTransport::ConnectEndPoint(client, endPoint, 0, error);
    ASSERT_NE(0, connection);
    int other = 0;
    int received = 0;
    // The server's connect event shows that the serialized address and port led to the right host.
    EXPECT_EQ(TransportEventType::ConnectEvent, Next(server, other, nullptr, received, error));

    // The bytes of the IPv4 end point are reused for the platform type, which passes the type
    // test. Bytes 8 and 9 are both 0 at first, so the first answer is false.
    Bytes* platform = endPoint->Serialize();
    EXPECT_FALSE(NetworkTransport::UsesPlatformProtocols(PlatformEndPoint::New(platform)));
    // Changing byte 9 alone turns the answer to true. A second PlatformEndPoint is built after the
    // change, so the test does not depend on whether the first one shares the array.
    platform->Data()[9] = 1;
    EXPECT_TRUE(NetworkTransport::UsesPlatformProtocols(PlatformEndPoint::New(platform)));
}

TEST_F(NetworkTransportScript, BroadcastDiscoveryWithAndWithoutData)
{
    TestWatchdog watchdog("NetworkTransportScript.BroadcastDiscoveryWithAndWithoutData");
    const uint32_t loopback = htonl(INADDR_LOOPBACK);
    // Done before Init and before any host exists, so that discovery stays on the loopback and
    // does not go out to the local network.
    InjectBroadcastAddresses(&loopback, 1);
    NetworkTransport::Init();
    HostTopology* topology = Topology();
    const int32_t listener = NetworkTransport::AddHost(topology, 0, Tarnix::String::New("127.0.0.1"));
    const int32_t broadcaster = NetworkTransport::AddHost(topology, 0, Tarnix::String::New("127.0.0.1"));
    uint8_t error = 0;
    // The listener is given key 1000, version 2 and subversion 3, the same three values that both
    // broadcasts below send.
    NetworkTransport::SetBroadcastCredentials(listener, 1000, 2, 3, error);
    ASSERT_EQ(0, error);

    // Ten bytes: 11 is one too many, 0 is refused separately, and 10 is accepted as the full
    // length.
    Bytes* ten = BytesOf("0123456789");
    EXPECT_EQ("System.ArgumentOutOfRangeException: " + std::string(Texts::kDiscoverySizeStart) + "11" + Texts::kDiscoverySizeEnd + "10",
              Raised([&] { NetworkTransport::StartBroadcastDiscovery(broadcaster, PortOf(listener), 1000, 2, 3, ten, 11, 10, error); }));
    EXPECT_EQ("System.ArgumentOutOfRangeException: " + std::string(Texts::kDiscoverySizeZero),
              Raised([&] { NetworkTransport::StartBroadcastDiscovery(broadcaster, PortOf(listener), 1000, 2, 3, ten, 0, 10, error); }));

    // The first 10 after the buffer is its size and the second is the timeout.
    ASSERT_TRUE(NetworkTransport::StartBroadcastDiscovery(broadcaster, PortOf(listener), 1000, 2, 3, ten, 10, 10, error));
    int connection = 0;
    int received = 0;
    // No buffer is needed here, because the broadcast's data is fetched separately by the call
    // below.
    ASSERT_EQ(TransportEventType::BroadcastEvent, Next(listener, connection, nullptr, received, error));
    Bytes* message = Bytes::New(32);
    NetworkTransport::GetBroadcastConnectionMessage(listener, message, 32, received, error);
    EXPECT_EQ(0, error);
    EXPECT_EQ("0123456789", TextOf(message, received));
    Tarnix::String* address = nullptr;
    int32_t port = 0;
    NetworkTransport::GetBroadcastConnectionInfo(listener, address, port, error);
    EXPECT_EQ("127.0.0.1", Tarnix::Utf8Of(address));
    // The reported port belongs to the broadcasting host, not to the port that was broadcast to.
    EXPECT_EQ(PortOf(broadcaster), port);
    NetworkTransport::StopBroadcastDiscovery();

    // Without a buffer: the size is not looked at, and the message is empty.
    ASSERT_TRUE(NetworkTransport::StartBroadcastDiscovery(broadcaster, PortOf(listener), 1000, 2, 3, nullptr, 99, 10, error));
    // Broadcasts sent before the stop may still be waiting at the listener, so the loop reads past
    // them. It ends at the first empty message, or fails when Next times out or another event
    // arrives.
    for (TransportEventType type = TransportEventType::Nothing;; )
    {
        type = Next(listener, connection, nullptr, received, error);
        ASSERT_EQ(TransportEventType::BroadcastEvent, type);
        NetworkTransport::GetBroadcastConnectionMessage(listener, message, 32, received, error);
        if (received == 0)
            break;
        EXPECT_EQ("0123456789", TextOf(message, received)) << "only the earlier data may still arrive";
    }
    NetworkTransport::StopBroadcastDiscovery();
}

TEST_F(NetworkTransportScript, ThePortProbeAndTheWebSocketHost)
{
    TestWatchdog watchdog("NetworkTransportScript.ThePortProbeAndTheWebSocketHost");
    TcpListener listening;
    ASSERT_NE(0, listening.Port());
    EXPECT_TRUE(NetworkTransport::IsPortInUse(Tarnix::String::New("127.0.0.1"), listening.Port()));
    // A null address probes the default address, where the same listener answers.
    EXPECT_TRUE(NetworkTransport::IsPortInUse(nullptr, listening.Port()));
    int freePort = 0;
    {
        // The inner scope closes the socket at its end, which leaves a port number the system had
        // just handed out and on which this test no longer listens.
        TcpListener closed;
        freePort = closed.Port();
    }
    EXPECT_FALSE(NetworkTransport::IsPortInUse(nullptr, freePort));
    // The port is the one that answered above, so the false result comes from the address text.
    EXPECT_FALSE(NetworkTransport::IsPortInUse(Tarnix::String::New("not an address"), listening.Port()));

    NetworkTransport::Init();
    HostTopology* topology = Topology();
    // The listener still holds the port, so the probe finds it and raises although the topology is
    // valid.
    EXPECT_EQ("System.InvalidOperationException: " + std::string(Texts::kWebSocketPortStart) + std::to_string(listening.Port()) + Texts::kWebSocketPortEnd,
              Raised([&] { NetworkTransport::AddWebsocketHost(topology, listening.Port(), nullptr); }));
    // Capturing starts only now, so the single error counted below belongs to the call with port
    // 0. That call skips the probe and gets -1 from the transport.
    TestLogCapture log;
    EXPECT_EQ(-1, NetworkTransport::AddWebsocketHost(topology, 0, nullptr));
    ASSERT_EQ(1u, ScriptKitTest::Errors(log).size());
    EXPECT_EQ("web socket server has not been supported for this platform", ScriptKitTest::Errors(log)[0]);
    // Port 0 again skips the probe, which lets the call get as far as the null topology.
    EXPECT_EQ("System.NullReferenceException: " + std::string(Texts::kNullTopology), Raised([] { NetworkTransport::AddWebsocketHost(nullptr, 0, nullptr); }));
}

TEST_F(NetworkTransportScript, TopologiesAreCheckedAgainstTheRunningPacketSize)
{
    // Topology itself works without Init; it is adding the host that needs the running transport.
    EXPECT_EQ("System.NullReferenceException: Before using the library you should call Init() and do not forget to call Shutdown() afterwards",
              Raised([&] { NetworkTransport::AddHost(Topology(), 0, nullptr); }));
    GlobalConfig* global = GlobalConfig::New();
    // Set before Init, because this value becomes the limit that CheckTopology reads back. A new
    // ConnectionConfig has a larger packet size, so the unchanged topology is refused.
    global->m_MaxPacketSize = 1000;
    NetworkTransport::Init(global);
    HostTopology* topology = Topology();
    EXPECT_EQ("System.ArgumentOutOfRangeException: " + std::string(Texts::kDefaultPacketSize) + "1000", Raised([&] { NetworkTransport::AddHost(topology, 0, nullptr); }));
    // Brings the default configuration below 1000, so the next refusal must come from the special
    // one.
    topology->m_DefConfig->m_PacketSize = 900;
    ConnectionConfig* special = ConnectionConfig::New();
    topology->AddSpecialConnectionConfig(special);
    // The 0 in the message is the index of the first special configuration, whose id is 1.
    EXPECT_EQ("System.ArgumentOutOfRangeException: " + std::string(Texts::kSpecialPacketSizeStart) + "0" + Texts::kSpecialPacketSizeEnd + "1000",
              Raised([&] { NetworkTransport::AddHost(topology, 0, nullptr); }));
    // Special configurations are added without a copy, so changing this object changes the
    // topology as well. The size now equals the limit, which is allowed.
    special->m_PacketSize = 1000;
    EXPECT_GE(NetworkTransport::AddHost(topology, 0, Tarnix::String::New("127.0.0.1")), 0);
    uint8_t error = 0;
    // Expects the id 0, the value the other tests rule out when they need a connection.
    EXPECT_EQ(0, NetworkTransport::ConnectWithSimulator(0, Tarnix::String::New("127.0.0.1"), 1, 0, error, ConnectionSimulatorConfig::New(1, 2, 3, 4, 0.5f)));
}
} // namespace NetworkTransportScriptTest
