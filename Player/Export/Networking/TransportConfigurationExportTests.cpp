// The 51 internal calls of the transport's configuration records, called by their signatures: the
// refusal of a null or disposed wrapper before anything else, every setter reaching its field,
// the path limits, the packet-size floor, the QoS byte, the topology's copies and a zero
// configuration argument.
#include "Modules/TNET/TNETConfiguration.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/String.h"
#include "Player/Export/ExportTestSupport.h"
#include "Player/Export/InternalCallBindings.h"
#include "Player/Export/Networking/TransportConfigurationExport.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace TransportConfigurationExportTest
{
using ExportTest::NativeHandle;
using ExportTest::RaisedBy;
using ExportTest::Resolve;
using ExportTest::ZeroArguments;
typedef ScriptingObjectPtr Ref;
typedef unsigned char NativeBool;

#define CC "TrelmEngine.Networking.ConnectionConfigInternal::"
#define HT "TrelmEngine.Networking.HostTopologyInternal::"
#define CS "TrelmEngine.Networking.ConnectionSimulatorConfigInternal::"
#define GC "TrelmEngine.Networking.GlobalConfigInternal::"

NativeHandle* Wrapper(void* record)
{
    auto* wrapper = static_cast<NativeHandle*>(NativeHandle::StaticClass()->NewObject());
    wrapper->m_Ptr = record;
    return wrapper;
}

// The records a test made, destroyed at its end.
class TransportConfigurationExportTests : public ExportTest::Fixture
{
protected:
    NativeHandle* NewConnectionConfig()
    {
        m_Connections.push_back(Resolve<void*()>(CC "InternalCreate()")());
        return Wrapper(m_Connections.back());
    }
    TNET::ConnectionConfig& Connection(NativeHandle* wrapper) { return *static_cast<TNET::ConnectionConfig*>(wrapper->m_Ptr); }

    void TearDown() override
    {
        for (void* record : m_Connections)
            Resolve<void(void*)>(CC "InternalDestroy(System.IntPtr)")(record);
        for (void* record : m_Topologies)
            Resolve<void(void*)>(HT "InternalDestroy(System.IntPtr)")(record);
        Fixture::TearDown();
    }

    std::vector<void*> m_Connections;
    std::vector<void*> m_Topologies;
};

ExportTest::ZeroArgumentCall CallOf(const std::string& signature)
{
    const auto has = [&](const char* text) { return signature.find(text) != std::string::npos; };
    if (has("::AddChannel("))
        return &ZeroArguments<uint8_t(Ref, int32_t)>::Call;
    if (has("::SetPacketSize("))
        return &ZeroArguments<NativeBool(Ref, uint16_t)>::Call;
    if (has("FilePath("))
        return &ZeroArguments<int32_t(Ref, Ref)>::Call;
    if (has("::MakeChannelsSharedOrder("))
        return &ZeroArguments<NativeBool(Ref, Ref)>::Call;
    if (has("::AddSpecialConnectionConfig("))
        return &ZeroArguments<uint16_t(Ref, Ref)>::Call;
    if (has("(System.UInt16)"))
        return &ZeroArguments<void(Ref, uint16_t)>::Call;
    if (has("(System.UInt32)"))
        return &ZeroArguments<void(Ref, uint32_t)>::Call;
    if (has("(System.Byte)") || has("(System.Boolean)"))
        return &ZeroArguments<void(Ref, uint8_t)>::Call;
    if (has("(System.Single)"))
        return &ZeroArguments<void(Ref, float)>::Call;
    return nullptr;
}

TEST_F(TransportConfigurationExportTests, EveryCallOnAWrapperRefusesANullOrDisposedOneFirst)
{
    const InternalCallBindingTable& table = GetTransportConfigurationBindings();
    ASSERT_EQ(51u, table.count);
    size_t instanceCalls = 0;
    for (size_t i = 0; i < table.count; ++i)
    {
        const std::string signature = table.bindings[i].signature;
        if (signature.find("::InternalCreate(") != std::string::npos || signature.find("::InternalDestroy(") != std::string::npos)
            continue;
        ++instanceCalls;
        ExportTest::ZeroArgumentCall call = CallOf(signature);
        ASSERT_NE(nullptr, call) << signature;
        for (Ref self : {Ref(nullptr), Ref(Wrapper(nullptr))})
            EXPECT_EQ(ExportTest::kSelfRefused, RaisedBy([&] { call(table.bindings[i].function, self); })) << signature;
    }
    EXPECT_EQ(43u, instanceCalls);
}

TEST_F(TransportConfigurationExportTests, EverySetterWritesItsField)
{
    NativeHandle* config = NewConnectionConfig();
    const TNET::ConnectionConfig& c = Connection(config);
    struct Row
    {
        const char* signature;
        std::function<void(const char*)> set;
        std::function<uint64_t()> read;
    };
    const auto u16 = [&](uint16_t v) { return [=](const char* s) { Resolve<void(Ref, uint16_t)>(s)(config, v); }; };
    const auto u32 = [&](uint32_t v) { return [=](const char* s) { Resolve<void(Ref, uint32_t)>(s)(config, v); }; };
    const auto u8 = [&](uint8_t v) { return [=](const char* s) { Resolve<void(Ref, uint8_t)>(s)(config, v); }; };
    const Row rows[] = {
        {CC "set_FragmentSize(System.UInt16)", u16(701), [&] { return c.m_ProtocolRequired.m_FragmentSize; }},
        {CC "set_ResendTimeout(System.UInt32)", u32(70002), [&] { return c.m_ProtocolRequired.m_ResendTimeout; }},
        {CC "set_DisconnectTimeout(System.UInt32)", u32(70003), [&] { return c.m_ProtocolRequired.m_DisconnectTimeout; }},
        {CC "set_ConnectTimeout(System.UInt32)", u32(70004), [&] { return c.m_ProtocolRequired.m_ConnectTimeout; }},
        {CC "set_MinUpdateTimeout(System.UInt32)", u32(70005), [&] { return c.m_ProtocolOptional.m_MinUpdateTimeout; }},
        {CC "set_PingTimeout(System.UInt32)", u32(70006), [&] { return c.m_ProtocolRequired.m_PingTimeout; }},
        {CC "set_ReducedPingTimeout(System.UInt32)", u32(70007), [&] { return c.m_ProtocolRequired.m_ReducedPingTimeout; }},
        {CC "set_AllCostTimeout(System.UInt32)", u32(70008), [&] { return c.m_ProtocolRequired.m_AllCostTimeout; }},
        {CC "set_NetworkDropThreshold(System.Byte)", u8(91), [&] { return c.m_ProtocolOptional.m_NetworkDropThreshold; }},
        {CC "set_OverflowDropThreshold(System.Byte)", u8(92), [&] { return c.m_ProtocolOptional.m_OverflowDropThreshold; }},
        {CC "set_MaxConnectionAttempt(System.Byte)", u8(93), [&] { return c.m_ProtocolOptional.m_MaxConnectionAttempt; }},
        {CC "set_AckDelay(System.UInt32)", u32(70012), [&] { return c.m_ProtocolOptional.m_AckDelay; }},
        {CC "set_SendDelay(System.UInt32)", u32(70013), [&] { return c.m_ProtocolOptional.m_SendDelay; }},
        {CC "set_MaxCombinedReliableMessageSize(System.UInt16)", u16(714), [&] { return c.m_ProtocolOptional.m_MaxCombinedReliableMessageSize; }},
        {CC "set_MaxCombinedReliableMessageCount(System.UInt16)", u16(715), [&] { return c.m_ProtocolOptional.m_MaxCombinedReliableMessageAmount; }},
        {CC "set_MaxSentMessageQueueSize(System.UInt16)", u16(716), [&] { return c.m_ProtocolOptional.m_MaxSentMessageQueueSize; }},
        {CC "set_AcksType(System.Byte)", u8(3), [&] { return c.m_ProtocolRequired.m_AcksType; }},
        // Any non-zero byte is stored as 1.
        {CC "set_UsePlatformSpecificProtocols(System.Boolean)", u8(2), [&] { return c.m_ProtocolRequired.m_UsePlatformSpecificProtocols; }},
        {CC "set_InitialBandwidth(System.UInt32)", u32(70019), [&] { return c.m_ProtocolOptional.m_InitialBandwidth; }},
        {CC "set_WebSocketReceiveBufferMaxSize(System.UInt16)", u16(721), [&] { return c.m_ProtocolOptional.m_WebSocketReceiveBufferMaxSize; }},
        {CC "set_UdpSocketReceiveBufferMaxSize(System.UInt32)", u32(70022), [&] { return c.m_ProtocolOptional.m_UdpSocketReceiveBufferMaxSize; }},
    };
    const uint64_t expected[] = {701, 70002, 70003, 70004, 70005, 70006, 70007, 70008, 91, 92, 93, 70012, 70013, 714, 715, 716, 3, 1, 70019, 721, 70022};
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        rows[i].set(rows[i].signature);
        EXPECT_EQ(expected[i], rows[i].read()) << rows[i].signature;
    }
    Resolve<void(Ref, float)>(CC "set_BandwidthPeakFactor(System.Single)")(config, 3.5f);
    EXPECT_EQ(3.5f, c.m_ProtocolOptional.m_BandwidthPeakFactor);
    Resolve<void(Ref, uint8_t)>(CC "set_UsePlatformSpecificProtocols(System.Boolean)")(config, 0);
    EXPECT_EQ(0, c.m_ProtocolRequired.m_UsePlatformSpecificProtocols);
}

TEST_F(TransportConfigurationExportTests, PathsKeepTheOldTextWhenEmptyAndStopAt1023Bytes)
{
    NativeHandle* config = NewConnectionConfig();
    const TNET::ConnectionConfig& c = Connection(config);
    struct Path
    {
        const char* signature;
        std::function<const core::string&()> read;
    };
    const Path paths[] = {
        {CC "SetSSLCertFilePath(System.String)", [&]() -> const core::string& { return c.GetSSLCertFilePath(); }},
        {CC "SetSSLPrivateKeyFilePath(System.String)", [&]() -> const core::string& { return c.GetSSLPrivateKeyFilePath(); }},
        {CC "SetSSLCAFilePath(System.String)", [&]() -> const core::string& { return c.GetSSLCAFilePath(); }},
    };
    const std::string fits(1023, 'p');
    const std::string tooLong(1024, 'q');
    for (const Path& path : paths)
    {
        auto* set = Resolve<int32_t(Ref, Ref)>(path.signature);
        EXPECT_EQ(0, set(config, Tarnix::String::New("certs/first.pem")));
        EXPECT_EQ(0, set(config, Tarnix::String::New("")));
        EXPECT_EQ(0, set(config, nullptr));
        EXPECT_EQ("certs/first.pem", std::string(path.read().c_str())) << path.signature;
        EXPECT_EQ(0, set(config, Tarnix::String::New(fits.c_str())));
        EXPECT_EQ(fits, std::string(path.read().c_str())) << path.signature;
        EXPECT_EQ(1024, set(config, Tarnix::String::New(tooLong.c_str())));
        EXPECT_EQ(fits, std::string(path.read().c_str())) << path.signature;
        // Two UTF-8 bytes a character: 512 of them and the zero do not fit.
        std::string wide;
        for (int i = 0; i < 512; ++i)
            wide += "\xC3\xA9";
        EXPECT_EQ(1024, set(config, Tarnix::String::New(wide.c_str()))) << path.signature;
    }
}

TEST_F(TransportConfigurationExportTests, PacketSizeFloorChannelsAndSharedOrder)
{
    NativeHandle* config = NewConnectionConfig();
    TestLogCapture log;
    auto* setPacketSize = Resolve<NativeBool(Ref, uint16_t)>(CC "SetPacketSize(System.UInt16)");
    EXPECT_EQ(0, setPacketSize(config, 37));
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ("Packet size {37} is too small, min MTU {38}", log.Records()[0].message);
    EXPECT_EQ(1, setPacketSize(config, 38));
    EXPECT_EQ(38, Connection(config).PacketSize);

    auto* addChannel = Resolve<uint8_t(Ref, int32_t)>(CC "AddChannel(System.Int32)");
    EXPECT_EQ(0, addChannel(config, 257));
    EXPECT_EQ(1, Connection(config).GetChannel(0).qos);
    EXPECT_EQ(1, addChannel(config, 0));
    EXPECT_EQ(2, addChannel(config, 0));

    auto* share = Resolve<NativeBool(Ref, Ref)>(CC "MakeChannelsSharedOrder(System.Byte[])");
    auto* ids = Tarnix::ArrayOf<uint8_t>::New(2);
    ids->Data()[0] = 1;
    ids->Data()[1] = 2;
    EXPECT_EQ(1, share(config, ids));
    ASSERT_EQ(1u, Connection(config).GetSharedOrderGroups().size());
    EXPECT_EQ(2u, Connection(config).GetSharedOrderGroups()[0].size());
    // The array is read, never written back.
    EXPECT_EQ(1, ids->Data()[0]);
    EXPECT_EQ(0, share(config, nullptr));
}

TEST_F(TransportConfigurationExportTests, TopologiesCopyTheirConfigurationsAndRefuseAZeroOne)
{
    NativeHandle* config = NewConnectionConfig();
    Resolve<uint8_t(Ref, int32_t)>(CC "AddChannel(System.Int32)")(config, 1);
    auto* create = Resolve<void*(Ref, int32_t)>(HT "InternalCreate(TrelmEngine.Networking.ConnectionConfigInternal,System.Int32)");
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: config", RaisedBy([&] { create(Wrapper(nullptr), 4); }));
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: config", RaisedBy([&] { create(nullptr, 4); }));

    // The count's low 16 bits.
    m_Topologies.push_back(create(config, 65536 + 5));
    NativeHandle* topology = Wrapper(m_Topologies.back());
    const TNET::HostTopology& t = *static_cast<TNET::HostTopology*>(topology->m_Ptr);
    EXPECT_EQ(5, t.GetDefaultConnectionCount());
    ASSERT_EQ(1u, t.GetDefaultConfig().GetChannelCount());

    auto* addSpecial = Resolve<uint16_t(Ref, Ref)>(HT "AddSpecialConnectionConfig(TrelmEngine.Networking.ConnectionConfigInternal)");
    EXPECT_EQ(1, addSpecial(topology, config));
    Resolve<uint8_t(Ref, int32_t)>(CC "AddChannel(System.Int32)")(config, 2);
    EXPECT_EQ(2, addSpecial(topology, config));
    EXPECT_EQ(1u, t.GetSpecialConfig(1).GetChannelCount());
    EXPECT_EQ(2u, t.GetSpecialConfig(2).GetChannelCount());
    EXPECT_EQ("System.ArgumentNullException: Value cannot be null.\nParameter name: config", RaisedBy([&] { addSpecial(topology, Wrapper(nullptr)); }));
    EXPECT_EQ(2u, t.GetSpecialConfigCount());

    Resolve<void(Ref, uint16_t)>(HT "set_ReceivedMessagePoolSize(System.UInt16)")(topology, 77);
    Resolve<void(Ref, uint16_t)>(HT "set_SentMessagePoolSize(System.UInt16)")(topology, 78);
    Resolve<void(Ref, float)>(HT "set_MessagePoolSizeGrowthFactor(System.Single)")(topology, 0.5f);
    EXPECT_EQ(77, t.m_ReceivedMessagePoolSize);
    EXPECT_EQ(78, t.m_SentMessagePoolSize);
    EXPECT_EQ(0.5f, t.m_MessagePoolSizeGrowthFactor);
}

TEST_F(TransportConfigurationExportTests, SimulatorAndGlobalRecords)
{
    void* simulator = Resolve<void*(int32_t, int32_t, int32_t, int32_t, float)>(CS "InternalCreate(System.Int32,System.Int32,System.Int32,System.Int32,System.Single)")(
        1, -2, 3, 4, 5.5f);
    const TNET::ConnectionSimulatorConfig& s = *static_cast<TNET::ConnectionSimulatorConfig*>(simulator);
    EXPECT_EQ(1, s.m_OutMinDelay);
    EXPECT_EQ(-2, s.m_OutAvgDelay);
    EXPECT_EQ(3, s.m_InMinDelay);
    EXPECT_EQ(4, s.m_InAvgDelay);
    EXPECT_EQ(5.5f, s.m_PacketLossPercentage);
    Resolve<void(void*)>(CS "InternalDestroy(System.IntPtr)")(simulator);
    Resolve<void(void*)>(CS "InternalDestroy(System.IntPtr)")(nullptr);

    void* record = Resolve<void*()>(GC "InternalCreate()")();
    NativeHandle* global = Wrapper(record);
    const TNET::GlobalConfig& g = *static_cast<TNET::GlobalConfig*>(record);
    EXPECT_NE(nullptr, g.m_NetworkEventCallback);
    EXPECT_NE(nullptr, g.m_ConnectionReadyForSendCallback);
    Resolve<void(Ref, uint32_t)>(GC "set_ThreadAwakeTimeout(System.UInt32)")(global, 11);
    Resolve<void(Ref, uint8_t)>(GC "set_ReactorModel(System.Byte)")(global, 1);
    Resolve<void(Ref, uint16_t)>(GC "set_ReactorMaximumReceivedMessages(System.UInt16)")(global, 13);
    Resolve<void(Ref, uint16_t)>(GC "set_ReactorMaximumSentMessages(System.UInt16)")(global, 14);
    Resolve<void(Ref, uint16_t)>(GC "set_MaxPacketSize(System.UInt16)")(global, 1500);
    Resolve<void(Ref, uint16_t)>(GC "set_MaxHosts(System.UInt16)")(global, 16);
    Resolve<void(Ref, uint8_t)>(GC "set_ThreadPoolSize(System.Byte)")(global, 1);
    Resolve<void(Ref, uint32_t)>(GC "set_MinTimerTimeout(System.UInt32)")(global, 18);
    Resolve<void(Ref, uint32_t)>(GC "set_MaxTimerTimeout(System.UInt32)")(global, 19);
    Resolve<void(Ref, uint32_t)>(GC "set_MinNetSimulatorTimeout(System.UInt32)")(global, 20);
    Resolve<void(Ref, uint32_t)>(GC "set_MaxNetSimulatorTimeout(System.UInt32)")(global, 21);
    EXPECT_EQ(11u, g.m_ThreadAwakeTimeout);
    EXPECT_EQ(1, g.m_ReactorModel);
    EXPECT_EQ(13, g.m_ReactorMaximumReceivedMessages);
    EXPECT_EQ(14, g.m_ReactorMaximumSentMessages);
    EXPECT_EQ(1500, g.m_MaxPacketSize);
    EXPECT_EQ(16, g.m_MaxHosts);
    EXPECT_EQ(1, g.m_ThreadPoolSize);
    EXPECT_EQ(18u, g.m_MinTimerTimeout);
    EXPECT_EQ(19u, g.m_MaxTimerTimeout);
    EXPECT_EQ(20u, g.m_MinNetSimulatorTimeout);
    EXPECT_EQ(21u, g.m_MaxNetSimulatorTimeout);
    Resolve<void(void*)>(GC "InternalDestroy(System.IntPtr)")(record);
    Resolve<void(void*)>(GC "InternalDestroy(System.IntPtr)")(nullptr);
}

#undef CC
#undef HT
#undef CS
#undef GC
} // namespace TransportConfigurationExportTest
