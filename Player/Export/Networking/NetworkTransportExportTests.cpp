// The 30 internal calls of TrelmEngine.Networking.NetworkTransport, called by their signatures:
// the refusal of every call that needs the running transport, before it touches an argument; the
// five that never refuse; a disposed configuration starting the defaults; zero records; the byte
// arrays' bounds on both directions; an echo between two hosts on 127.0.0.1; and the event
// delegates on the "TNET" thread (attached to the runtime, a throwing one, one that tries to shut
// the transport down from there).
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Networking/NetworkTransportExport.h"
#include "Player/Export/Networking/TransportTestScripts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace NetworkTransportExportTest
{
using ExportTest::NativeHandle;
using ExportTest::RaisedBy;
using ExportTest::Resolve;
using TransportExportTest::TransportListener;
// Managed references cross the call boundary as this pointer type, whether the managed parameter
// is a string, a delegate, a byte array or a configuration wrapper.
typedef ScriptingObjectPtr Ref;
// A managed Boolean crosses as one byte, so the tests compare results with 0 and 1 and pass 1 for
// true.
typedef unsigned char NativeBool;
typedef Tarnix::ArrayOf<uint8_t> Bytes;

// Literal prefix joined to each signature by the preprocessor. It is undefined again at the end of
// the namespace so that so short a name does not leak.
#define NT "TrelmEngine.Networking.NetworkTransport::"
// RaisedBy gives the exception as type name, colon and message, or an empty string when nothing
// was raised, so this constant holds both parts and must match to the letter.
const char* const kNotStarted = "System.NullReferenceException: Before using the library you should call Init() and do not forget to call Shutdown() afterwards";
// Resolve and the binding table look a call up by this exact text, parameter types included. Each
// C++ type given to Resolve must agree with it: System.Int32& is int32_t*, System.Byte& is
// uint8_t*, and reference types are Ref.
const char* const kInitialize = NT "InitializeClass()";
const char* const kInitializeWithConfig = NT "InitializeClassWithConfig(TrelmEngine.Networking.GlobalConfigInternal)";
const char* const kCleanup = NT "Cleanup()";
const char* const kIsStarted = NT "IsStartedInternal()";
const char* const kMulticastLock = NT "SetMulticastLock(System.Boolean)";
const char* const kEventCallback = NT "SetNetworkEventAvailableCallback(TrelmEngine.Events.TrelmAction`1<System.Int32>)";
const char* const kReadyCallback = NT "SetConnectionReadyForSendCallback(TrelmEngine.Events.TrelmAction`2<System.Int32,System.Int32>)";
const char* const kAddHost = NT "AddHostInternal(TrelmEngine.Networking.HostTopologyInternal,System.String,System.Int32,System.Int32,System.Int32)";
const char* const kAddWsHost = NT "AddWsHostInternal(TrelmEngine.Networking.HostTopologyInternal,System.String,System.Int32)";
const char* const kConnect = NT "Connect(System.Int32,System.String,System.Int32,System.Int32,System.Byte&)";
const char* const kConnectWithSimulator =
    NT "ConnectWithSimulatorInternal(System.Int32,System.String,System.Int32,System.Int32,System.Byte&,TrelmEngine.Networking.ConnectionSimulatorConfigInternal)";
const char* const kSend = NT "SendWrapper(System.Int32,System.Int32,System.Int32,System.Byte[],System.Int32,System.Byte&)";
const char* const kPopData = NT "PopData(System.Int32&,System.Int32&,System.Int32&,System.Byte[],System.Int32,System.Int32&,System.Byte&)";
const char* const kPopFromHost = NT "PopDataFromHost(System.Int32,System.Int32&,System.Int32&,System.Byte[],System.Int32,System.Int32&,System.Byte&)";
const char* const kConnectionInfo = NT "GetConnectionInfo(System.Int32,System.Int32,System.Int32&,System.UInt64&,System.UInt16&,System.Byte&)";
const char* const kMaxPacketSize = NT "GetMaxPacketSize()";
const char* const kStartWithData =
    NT "StartBroadcastDiscoveryWithData(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32,System.Byte[],System.Int32,System.Int32,System.Byte&)";

// The two pop calls differ in their first parameter: here the host is an input passed by value,
// while PopDataCall takes a pointer and reports which host the event came from. Swapping the types
// would pass a number where an address is expected.
typedef int32_t PopFromHostCall(int32_t, int32_t*, int32_t*, Ref, int32_t, int32_t*, uint8_t*);
typedef int32_t PopDataCall(int32_t*, int32_t*, int32_t*, Ref, int32_t, int32_t*, uint8_t*);
typedef NativeBool SendCall(int32_t, int32_t, int32_t, Ref, int32_t, uint8_t*);

// Calls a static row's function through its own type with every argument zero (null out
// pointers: a refusal must come before any of them is written).
typedef void (*StaticZeroCall)(const void* function);
// Declared without a body; the specialization below takes a function type apart into its result R
// and its parameters A, so a table row needs just the signature.
template<class F>
struct ZeroStatic;
template<class R, class... A>
struct ZeroStatic<R(A...)>
{
    // A{} value-initializes each parameter: SendCall, for example, is called with (0, 0, 0, null,
    // 0, null). The cast must restore the function's real type, because calling through another
    // one is undefined. The result is dropped, which lets rows with different return types share
    // StaticZeroCall.
    static void Call(const void* function) { reinterpret_cast<R (*)(A...)>(const_cast<void*>(function))(A{}...); }
};

// Makes the managed object that carries a native record in m_Ptr. It takes no ownership: the
// fixture destroys the record. A null record gives a live object with a zero pointer, which is how
// the tests model a disposed configuration, as opposed to a null reference.
NativeHandle* Wrapper(void* record)
{
    auto* wrapper = static_cast<NativeHandle*>(NativeHandle::StaticClass()->NewObject());
    wrapper->m_Ptr = record;
    return wrapper;
}

// Copies the characters without a terminator, so "hello, host" becomes an array of exactly 11
// bytes. The bounds tests count on that length.
Bytes* BytesOf(const std::string& text)
{
    Bytes* bytes = Bytes::New(int32_t(text.size()));
    std::memcpy(bytes->Data(), text.data(), text.size());
    return bytes;
}

// Owns the native configuration records and guarantees that a test leaves no running transport or
// registered delegate behind, since both are process-wide and would reach the next test.
class NetworkTransportExportTests : public ExportTest::Fixture
{
protected:
    // The listener's counters are static, so counts left by an earlier test would satisfy the
    // checks of this one.
    void SetUp() override
    {
        Fixture::SetUp();
        TransportListener::ResetCounts();
    }
    void TearDown() override
    {
        // Cleanup goes first, so that the transport has stopped before its delegates are cleared
        // and its records destroyed. It is allowed when nothing runs, so tests that never started
        // the transport, or already stopped it, pass through here too.
        Resolve<void()>(kCleanup)();
        Resolve<void(Ref)>(kEventCallback)(nullptr);
        Resolve<void(Ref)>(kReadyCallback)(nullptr);
        if (m_Topology != nullptr)
            TNET::HostTopologyInternal::InternalDestroy(m_Topology);
        if (m_Global != nullptr)
            TNET::GlobalConfigInternal::InternalDestroy(m_Global);
        Fixture::TearDown();
    }

    // A topology of one reliable channel and four connections.
    NativeHandle* Topology()
    {
        // The single channel added here is the channel 0 on which the tests send.
        TNET::ConnectionConfig config;
        config.AddChannel(1);
        // One topology is kept at a time. A test that connects a second pair stops the transport
        // first, so the record freed here belongs to hosts that are already gone.
        if (m_Topology != nullptr)
            TNET::HostTopologyInternal::InternalDestroy(m_Topology);
        m_Topology = TNET::HostTopologyInternal::InternalCreate(config, 4);
        return Wrapper(m_Topology);
    }
    NativeHandle* Global()
    {
        // TearDown destroys the one record m_Global points to, so a test calls this once and wraps
        // m_Global again when it needs a second start.
        m_Global = TNET::GlobalConfigInternal::InternalCreate();
        // Chosen to differ from the default of 2000, so that GetMaxPacketSize tells which
        // configuration is in force.
        m_Global->m_MaxPacketSize = 1800;
        return Wrapper(m_Global);
    }

    // No fixed port is asked for, which keeps tests from colliding with ports already in use;
    // whoever connects must ask the manager for the real one with GetHostPort.
    int AddHost(NativeHandle* topology)
    {
        return Resolve<int32_t(Ref, Ref, int32_t, int32_t, int32_t)>(kAddHost)(topology, Tarnix::String::New("127.0.0.1"), 0, 0, 0);
    }

    // Waits (10 s at most) for an event of the host other than "nothing".
    int PopFrom(int host, int* connection, Bytes* buffer, int bufferSize, int* received, uint8_t* error)
    {
        // The steady clock keeps the limit correct if the system time is changed during the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // The channel is required by the call but not reported to the caller. The error is
            // cleared on each round, so what the caller sees belongs to the event returned and not
            // to an earlier empty poll.
            int channel = 0;
            *error = 0;
            const int type = Resolve<PopFromHostCall>(kPopFromHost)(host, connection, &channel, buffer, bufferSize, received, error);
            if (type != 3)
                return type;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Time ran out: 3 is the "nothing" event, so the caller's check for 0 (data) or 1
        // (connected) fails instead of hanging.
        return 3;
    }

    // Two hosts connected to each other: ids, and each side's connection.
    void ConnectPair()
    {
        // Needs a started transport, or AddHost raises. Both hosts share one topology record.
        NativeHandle* topology = Topology();
        server = AddHost(topology);
        client = AddHost(topology);
        // A failed ASSERT returns from this function only, and the calling test carries on. It
        // also requires the function to return void, which is why the ids are handed over in
        // fixture fields.
        ASSERT_GE(server, 0);
        ASSERT_GE(client, 0);
        uint8_t error = 0;
        clientConnection = Resolve<int32_t(int32_t, Ref, int32_t, int32_t, uint8_t*)>(kConnect)(
            client, Tarnix::String::New("127.0.0.1"), TNETManager::Get()->GetHostPort(server), 0, &error);
        // Connection id 0 means that no connection was made.
        ASSERT_NE(0, clientConnection);
        int received = 0;
        int connection = 0;
        // Both connect events are taken off here, so the next event a test pops from either host
        // can be the data it waits for. The server learns its own id for the connection from its
        // event.
        ASSERT_EQ(1, PopFrom(client, &connection, nullptr, 0, &received, &error));
        ASSERT_EQ(1, PopFrom(server, &serverConnection, nullptr, 0, &received, &error));
    }

    // Host ids start from 0, so -1 marks a host not yet added.
    int server = -1;
    int client = -1;
    int clientConnection = 0;
    int serverConnection = 0;
    // Owned by the fixture and destroyed in TearDown; the managed wrappers only point at them.
    TNET::HostTopology* m_Topology = nullptr;
    TNET::GlobalConfig* m_Global = nullptr;
};

// Finds the zero-argument caller for a binding's signature, or null when the table has no row for
// it.
StaticZeroCall CallOf(const std::string& signature)
{
    struct Row
    {
        const char* name;
        StaticZeroCall call;
    };
    // One row for each of the 23 calls that need the running transport. The types must mirror the
    // managed signature in order and width, since nothing checks them against the function behind
    // the pointer.
    const Row rows[] = {
        {"AddHostInternal(", &ZeroStatic<int32_t(Ref, Ref, int32_t, int32_t, int32_t)>::Call},
        {"AddWsHostInternal(", &ZeroStatic<int32_t(Ref, Ref, int32_t)>::Call},
        {"ConnectAsNetworkHostInternal(", &ZeroStatic<void(int32_t, Ref, int32_t, uint64_t, uint64_t, uint16_t, uint8_t*)>::Call},
        {"ReceiveRelayEventFromHostInternal(", &ZeroStatic<int32_t(int32_t, uint8_t*)>::Call},
        {"ConnectToNetworkPeerInternal(",
         &ZeroStatic<int32_t(int32_t, Ref, int32_t, int32_t, int32_t, uint64_t, uint64_t, uint16_t, int32_t, float, uint8_t*)>::Call},
        {"GetCurrentRTT(", &ZeroStatic<int32_t(int32_t, int32_t, uint8_t*)>::Call},
        {"GetConnectionInfo(", &ZeroStatic<Ref(int32_t, int32_t, int32_t*, uint64_t*, uint16_t*, uint8_t*)>::Call},
        {"GetMaxPacketSize(", &ZeroStatic<int32_t()>::Call},
        {"RemoveHost(", &ZeroStatic<NativeBool(int32_t)>::Call},
        {"Connect(", &ZeroStatic<int32_t(int32_t, Ref, int32_t, int32_t, uint8_t*)>::Call},
        {"ConnectWithSimulatorInternal(", &ZeroStatic<int32_t(int32_t, Ref, int32_t, int32_t, uint8_t*, Ref)>::Call},
        {"Disconnect(", &ZeroStatic<NativeBool(int32_t, int32_t, uint8_t*)>::Call},
        {"Internal_ConnectEndPoint(", &ZeroStatic<int32_t(int32_t, Ref, int32_t, int32_t, uint8_t*)>::Call},
        {"SendWrapper(", &ZeroStatic<SendCall>::Call},
        {"PopData(", &ZeroStatic<PopDataCall>::Call},
        {"PopDataFromHost(", &ZeroStatic<PopFromHostCall>::Call},
        {"SetPacketStat(", &ZeroStatic<void(int32_t, int32_t, int32_t, int32_t)>::Call},
        {"StartBroadcastDiscoveryWithData(", &ZeroStatic<NativeBool(int32_t, int32_t, int32_t, int32_t, int32_t, Ref, int32_t, int32_t, uint8_t*)>::Call},
        {"StartBroadcastDiscoveryWithoutData(", &ZeroStatic<NativeBool(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*)>::Call},
        {"StopBroadcastDiscovery(", &ZeroStatic<void()>::Call},
        {"SetBroadcastCredentials(", &ZeroStatic<void(int32_t, int32_t, int32_t, int32_t, uint8_t*)>::Call},
        {"GetBroadcastConnectionInfo(", &ZeroStatic<Ref(int32_t, int32_t*, uint8_t*)>::Call},
        {"GetBroadcastConnectionMessageInternal(", &ZeroStatic<void(int32_t, Ref, int32_t, int32_t*, uint8_t*)>::Call},
    };
    // The "::" in front and the parenthesis at the end of each name make this a whole-name match:
    // "Connect(" does not pick ConnectWithSimulatorInternal, nor "PopData(" PopDataFromHost, so
    // the order of rows is free.
    for (const Row& row : rows)
        if (signature.find(std::string("::") + row.name) != std::string::npos)
            return row.call;
    return nullptr;
}

TEST_F(NetworkTransportExportTests, EveryCallNeedingTheTransportRefusesBeforeInitAndTheFiveExemptOnesNever)
{
    const InternalCallBindingTable& table = GetNetworkTransportBindings();
    ASSERT_EQ(30u, table.count);
    // Seven entries: the two starting calls, which would start the transport if called here, and
    // the five that never refuse, which are tried one by one after the loop.
    const std::vector<std::string> exempt = {kInitialize, kInitializeWithConfig, kIsStarted, kCleanup, kMulticastLock, kEventCallback, kReadyCallback};
    size_t refusing = 0;
    for (size_t i = 0; i < table.count; ++i)
    {
        const std::string signature = table.bindings[i].signature;
        if (std::find(exempt.begin(), exempt.end(), signature) != exempt.end())
            continue;
        StaticZeroCall call = CallOf(signature);
        // A binding added without a row above stops the test here and names itself. So does a
        // misspelt exempt string, because its binding is then not skipped.
        ASSERT_NE(nullptr, call) << signature;
        EXPECT_EQ(kNotStarted, RaisedBy([&] { call(table.bindings[i].function); })) << signature;
        ++refusing;
    }
    // 30 bindings less the 7 skipped ones.
    EXPECT_EQ(23u, refusing);
    EXPECT_EQ("", RaisedBy([] { EXPECT_EQ(0, Resolve<NativeBool()>(kIsStarted)()); }));
    EXPECT_EQ("", RaisedBy([] { Resolve<void()>(kCleanup)(); }));
    EXPECT_EQ("", RaisedBy([] { Resolve<void(NativeBool)>(kMulticastLock)(1); }));
    EXPECT_EQ("", RaisedBy([] { Resolve<void(Ref)>(kEventCallback)(nullptr); }));
    EXPECT_EQ("", RaisedBy([] { Resolve<void(Ref)>(kReadyCallback)(nullptr); }));
    // None of the calls above may have started the transport as a side effect.
    EXPECT_FALSE(TNETManager::IsStarted());
}

TEST_F(NetworkTransportExportTests, ADisposedConfigurationStartsTheDefaultsAndALiveOneItsOwn)
{
    // The wrapper is a live object whose record pointer is zero; 2000 is the default packet size
    // it falls back to.
    Resolve<void(Ref)>(kInitializeWithConfig)(Wrapper(nullptr));
    EXPECT_EQ(1, Resolve<NativeBool()>(kIsStarted)());
    EXPECT_EQ(2000, Resolve<int32_t()>(kMaxPacketSize)());
    // The stop is needed for the next start to take effect, as a start while running is ignored.
    Resolve<void()>(kCleanup)();
    EXPECT_EQ(0, Resolve<NativeBool()>(kIsStarted)());

    Resolve<void(Ref)>(kInitializeWithConfig)(Global());
    EXPECT_EQ(1800, Resolve<int32_t()>(kMaxPacketSize)());
    // A second start changes nothing.
    Resolve<void()>(kInitialize)();
    EXPECT_EQ(1800, Resolve<int32_t()>(kMaxPacketSize)());
}

TEST_F(NetworkTransportExportTests, ZeroRecordsAreRefusedForTheirArgument)
{
    // Without this, the "not started" refusal would come first and hide the argument checks.
    Resolve<void()>(kInitialize)();
    // The two refusals differ: a wrapper with a zero record raises ArgumentNullException naming
    // the parameter, while a null reference raises NullReferenceException.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: topology",
              RaisedBy([] { Resolve<int32_t(Ref, Ref, int32_t, int32_t, int32_t)>(kAddHost)(Wrapper(nullptr), nullptr, 0, 0, 0); }));
    EXPECT_EQ("System.NullReferenceException: topology is not defined",
              RaisedBy([] { Resolve<int32_t(Ref, Ref, int32_t)>(kAddWsHost)(nullptr, nullptr, 0); }));
    uint8_t error = 0;
    // No host exists and the address is null, yet the exception is about conf: the configuration
    // is checked before those are complained of.
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: conf", RaisedBy([&] {
                  Resolve<int32_t(int32_t, Ref, int32_t, int32_t, uint8_t*, Ref)>(kConnectWithSimulator)(0, nullptr, 0, 0, &error, Wrapper(nullptr));
              }));
    // Capturing starts only now, so the single record expected below is the web socket message.
    // The valid topology carries the call past the argument checks to the platform's refusal,
    // which is -1 and a log entry, not an exception.
    TestLogCapture log;
    EXPECT_EQ(-1, Resolve<int32_t(Ref, Ref, int32_t)>(kAddWsHost)(Topology(), nullptr, 0));
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("web socket server has not been supported for this platform", log.Records()[0].message);
}

TEST_F(NetworkTransportExportTests, AnEchoBetweenTwoHostsAndTheBuffersBounds)
{
    TestWatchdog watchdog("NetworkTransportExportTests.AnEchoBetweenTwoHostsAndTheBuffersBounds");
    Resolve<void()>(kInitialize)();
    ConnectPair();

    uint8_t error = 0;
    int32_t port = 0;
    // Starts at 1 so that the 0 expected below proves the call wrote it.
    uint64_t network = 1;
    uint16_t node = 1;
    Ref address = Resolve<Ref(int32_t, int32_t, int32_t*, uint64_t*, uint16_t*, uint8_t*)>(kConnectionInfo)(client, clientConnection, &port, &network, &node, &error);
    EXPECT_EQ(0, error);
    EXPECT_EQ("127.0.0.1", Tarnix::Utf8Of(static_cast<Tarnix::String*>(address)));
    // The port reported is that of the far end: asked on the client, it is the server's.
    EXPECT_EQ(TNETManager::Get()->GetHostPort(server), port);
    EXPECT_EQ(0u, network);

    // A size above the array is refused: nothing is read past it.
    Bytes* hello = BytesOf("hello, host");
    {
        TestLogCapture log;
        // 12 is one more than the array's 11 bytes. The refusal shows in three ways: result 0,
        // error 7 and one log entry.
        EXPECT_EQ(0, Resolve<SendCall>(kSend)(client, clientConnection, 0, hello, 12, &error));
        EXPECT_EQ(7, error);
        ASSERT_EQ(1u, log.Records().size());
        EXPECT_EQ("Message size 12 is larger than the buffer of 11 bytes", log.Records()[0].message);
    }
    EXPECT_EQ(1, Resolve<SendCall>(kSend)(client, clientConnection, 0, hello, 11, &error));
    EXPECT_EQ(0, error);

    // A null buffer gets a null pointer: the message does not fit, and nothing is copied back.
    int connection = 0;
    int received = 0;
    // The event is still data (0), with error 7 and the full length of 11. A message that does not
    // fit stays queued, which is why the next two pops get the same one.
    ASSERT_EQ(0, PopFrom(server, &connection, nullptr, 64, &received, &error));
    EXPECT_EQ(7, error);
    EXPECT_EQ(11, received);
    // A buffer size above the array is cut to it: four bytes, still too small.
    Bytes* small = BytesOf("....");
    ASSERT_EQ(0, PopFrom(server, &connection, small, 64, &received, &error));
    EXPECT_EQ(7, error);
    // The array has no terminator, so the length is given. Unchanged dots show that no part of the
    // message was written.
    EXPECT_EQ("....", std::string(reinterpret_cast<char*>(small->Data()), 4));
    Bytes* buffer = BytesOf(std::string(16, '#'));
    ASSERT_EQ(0, PopFrom(server, &connection, buffer, 16, &received, &error));
    EXPECT_EQ(0, error);
    EXPECT_EQ(serverConnection, connection);
    // 11 bytes were copied into 16, and the last five keep their filler: only the received length
    // is written back.
    EXPECT_EQ("hello, host#####", std::string(reinterpret_cast<char*>(buffer->Data()), 16));

    // The answer comes back through PopData, which visits every host.
    EXPECT_EQ(1, Resolve<SendCall>(kSend)(server, serverConnection, 0, BytesOf("echo"), 4, &error));
    // PopFrom asks one given host, so this wait has its own loop. Type starts at 3 to enter it,
    // and host at -1 so that the client's id must come from the call.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int host = -1;
    int channel = -1;
    int type = 3;
    Bytes* answer = BytesOf("________");
    while (type == 3 && std::chrono::steady_clock::now() < deadline)
    {
        type = Resolve<PopDataCall>(kPopData)(&host, &connection, &channel, answer, 8, &received, &error);
        if (type == 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(0, type);
    EXPECT_EQ(client, host);
    EXPECT_EQ(4, received);
    // Four bytes were received, so the other four underscores remain although the size passed was
    // 8.
    EXPECT_EQ("echo____", std::string(reinterpret_cast<char*>(answer->Data()), 8));

    // Discovery data above the array is refused the same way.
    EXPECT_EQ(0, Resolve<NativeBool(int32_t, int32_t, int32_t, int32_t, int32_t, Ref, int32_t, int32_t, uint8_t*)>(kStartWithData)(
                     server, 1, 2, 3, 4, BytesOf("abc"), 4, 1000, &error));
    // Four bytes were announced for an array of three.
    EXPECT_EQ(7, error);
}

// The delegates follow the events they tell of: one may still run while its event is popped.
void WaitForEventsAbove(int count)
{
    // Returns silently on a timeout too, so callers check the count again afterwards. The
    // comparison is strict: 0 waits for the first event, and a count read earlier waits for one
    // more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (TransportListener::s_Events.load() <= count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(NetworkTransportExportTests, DelegatesRunOnTheTransportThreadAttachedAndSurviveWhatTheyDo)
{
    TestWatchdog watchdog("NetworkTransportExportTests.DelegatesRunOnTheTransportThreadAttachedAndSurviveWhatTheyDo");
    // Set while nothing runs; InitializeClass installs no delegate.
    Resolve<void(Ref)>(kEventCallback)(TransportListener::NewEventAction(TransportListener::New(TransportListener::kShutDown)));
    // The ready delegate just counts; only the event delegate tries to shut the transport down.
    Resolve<void(Ref)>(kReadyCallback)(TransportListener::NewReadyAction(TransportListener::New(TransportListener::kCount)));
    // Started with a configuration, because this is the start that installs the delegates set
    // above.
    Resolve<void(Ref)>(kInitializeWithConfig)(Global());
    // Replaced while running: the running manager keeps the delegate it started with.
    Resolve<void(Ref)>(kEventCallback)(TransportListener::NewEventAction(TransportListener::New(TransportListener::kThrow)));
    // The first event delegate has been replaced and no local variable holds it, so after this
    // collection the events below can arrive only if the running manager keeps it alive.
    Tarnix::Collector::Collect();
    ConnectPair();
    WaitForEventsAbove(0);
    EXPECT_GT(TransportListener::s_Events.load(), 0);
    // Both counters record wrong places to run: a thread not attached to the runtime, and the main
    // thread.
    EXPECT_EQ(0, TransportListener::s_Unattached.load());
    EXPECT_EQ(0, TransportListener::s_OnMainThread.load());
    // The shut-down tried from the transport's thread was refused; the transport runs on.
    EXPECT_EQ(1, Resolve<NativeBool()>(kIsStarted)());
    // Read before the send: the delegate may run at once, and a count taken later could already
    // include it, leaving the wait to run out.
    const int before = TransportListener::s_Events.load();
    uint8_t error = 0;
    EXPECT_EQ(1, Resolve<SendCall>(kSend)(client, clientConnection, 0, BytesOf("ping"), 4, &error));
    int connection = 0;
    int received = 0;
    Bytes* buffer = Bytes::New(8);
    ASSERT_EQ(0, PopFrom(server, &connection, buffer, 8, &received, &error));
    WaitForEventsAbove(before);
    EXPECT_GT(TransportListener::s_Events.load(), before);
    // The same call that was refused on the transport's thread works from the main thread.
    Resolve<void()>(kCleanup)();
    EXPECT_EQ(0, Resolve<NativeBool()>(kIsStarted)());

    // The next manager calls the replacement, which throws: logged, and the transport goes on.
    TransportListener::ResetCounts();
    Resolve<void(Ref)>(kEventCallback)(TransportListener::NewEventAction(TransportListener::New(TransportListener::kThrow)));
    // A new wrapper around the record already made, so the fixture still has a single one to
    // destroy.
    Resolve<void(Ref)>(kInitializeWithConfig)(Wrapper(m_Global));
    // Connecting succeeds only if events keep being delivered while the delegate throws on them.
    ConnectPair();
    WaitForEventsAbove(0);
    EXPECT_GT(TransportListener::s_Events.load(), 0);
    EXPECT_EQ(1, Resolve<NativeBool()>(kIsStarted)());
}

#undef NT
} // namespace NetworkTransportExportTest
