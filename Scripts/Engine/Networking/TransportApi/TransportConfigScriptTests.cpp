// The transport's configuration classes: their defaults and checks, the copy with its computed
// bandwidth, the channel limits on both sides of the native record, topologies' connection range
// and special configurations, and the global configuration's thread settings.
#include "Modules/TNET/TNETConfiguration.h"
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/TransportApi/HostTopology.h"
#include "Scripts/Engine/Networking/TransportApi/NetworkTransport.h"
#include "Scripts/Engine/Networking/TransportApi/TransportInternals.h"
#include "Scripts/Engine/Networking/TransportApi/TransportTexts.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace TransportConfigScriptTest
{
using namespace TrelmEngine::Networking;
using ScriptKitTest::Raised;
namespace Texts = TransportTexts;

const std::string kOutOfRange = "System.ArgumentOutOfRangeException: ";

TEST(TransportConfigScript, DefaultsAndValidate)
{
    ConnectionConfig* config = ConnectionConfig::New();
    EXPECT_EQ(1440, config->m_PacketSize);
    EXPECT_EQ(500, config->m_FragmentSize);
    EXPECT_EQ(1200u, config->m_ResendTimeout);
    EXPECT_EQ(10u, config->m_MinUpdateTimeout);
    EXPECT_EQ(512, config->m_MaxSentMessageQueueSize);
    EXPECT_EQ(ConnectionAcksType::Acks32, config->m_AcksType);
    EXPECT_EQ(2.0f, config->m_BandwidthPeakFactor);
    EXPECT_EQ(0, config->GetChannelCount());
    EXPECT_EQ("", Raised([&] { ConnectionConfig::Validate(config); }));

    struct Row
    {
        uint16_t packetSize;
        uint16_t fragmentSize;
        std::string raised;
    };
    const Row rows[] = {
        {127, 0, kOutOfRange + Texts::kPacketSizeTooSmall + "128"},
        {128, 0, kOutOfRange + Texts::kFragmentSizeTooLarge + "128"},
        {129, 0, ""},
        {1440, 1312, kOutOfRange + Texts::kFragmentSizeTooLarge + "128"},
        {1440, 1311, ""},
    };
    for (const Row& row : rows)
    {
        config->m_PacketSize = row.packetSize;
        config->m_FragmentSize = row.fragmentSize;
        EXPECT_EQ(row.raised, Raised([&] { ConnectionConfig::Validate(config); })) << row.packetSize << "/" << row.fragmentSize;
    }
}

TEST(TransportConfigScript, CheckedSettersRefuseTheirBadValues)
{
    ConnectionConfig* config = ConnectionConfig::New();
    EXPECT_EQ(kOutOfRange + Texts::kMinUpdateTimeoutZero, Raised([&] { config->SetMinUpdateTimeout(0); }));
    EXPECT_EQ(10u, config->m_MinUpdateTimeout);
    EXPECT_EQ(kOutOfRange + Texts::kPlatformProtocols, Raised([&] { config->SetUsePlatformSpecificProtocols(true); }));
    EXPECT_FALSE(config->m_UsePlatformSpecificProtocols);
    EXPECT_EQ("", Raised([&] { config->SetUsePlatformSpecificProtocols(false); }));
    GlobalConfig* global = GlobalConfig::New();
    EXPECT_EQ(kOutOfRange + Texts::kThreadAwakeTimeoutZero, Raised([&] { global->SetThreadAwakeTimeout(0); }));
    EXPECT_EQ(1u, global->m_ThreadAwakeTimeout);
    EXPECT_EQ(2000, global->m_MaxPacketSize);
    EXPECT_EQ(12000u, global->m_MaxTimerTimeout);
}

TEST(TransportConfigScript, TheCopyComputesTheBandwidthAndSharesTheGroups)
{
    ConnectionConfig* config = ConnectionConfig::New();
    config->AddChannel(QosType::Reliable);
    auto* group = Tarnix::List<uint8_t>::New();
    group->Add(0);
    config->MakeChannelsSharedOrder(group);
    ConnectionConfig* copy = ConnectionConfig::New(config);
    EXPECT_EQ(144000u, copy->m_InitialBandwidth);
    EXPECT_EQ(0u, config->m_InitialBandwidth);
    ASSERT_EQ(1, copy->GetChannelCount());
    EXPECT_NE((*config->m_Channels)[0], (*copy->m_Channels)[0]);
    EXPECT_EQ(QosType::Reliable, copy->GetChannel(0));
    EXPECT_EQ(group, (*copy->m_SharedOrderChannels)[0]);
    config->m_InitialBandwidth = 7;
    EXPECT_EQ(7u, ConnectionConfig::New(config)->m_InitialBandwidth);
    EXPECT_EQ("System.NullReferenceException: source is null", Raised([] { ConnectionConfig::New(static_cast<ConnectionConfig*>(nullptr)); }));
    EXPECT_EQ(kOutOfRange + Texts::kChannelIndex, Raised([&] { copy->GetChannel(1); }));
    EXPECT_EQ(kOutOfRange + Texts::kSharedOrderIndex, Raised([&] { copy->GetSharedOrderChannels(1); }));
    EXPECT_EQ(1, copy->GetSharedOrderChannels(0)->Count());
    EXPECT_EQ(kOutOfRange + Texts::kUnknownQos + "11", Raised([&] { config->AddChannel(QosType(11)); }));
}

TEST(TransportConfigScript, TwoHundredFiftySixChannelsAtMostAndTheNativeLimitLogged)
{
    ConnectionConfig* config = ConnectionConfig::New();
    for (int i = 0; i < 255; ++i)
        config->AddChannel(QosType::Unreliable);
    EXPECT_EQ("", Raised([&] { ConnectionConfig::Validate(config); }));
    {
        // The native record holds 254: the 255th is refused there, with its log line.
        TestLogCapture log;
        ConnectionConfigInternal* native = ConnectionConfigInternal::New(config);
        EXPECT_EQ(254u, static_cast<TNET::ConnectionConfig*>(native->m_Ptr)->GetChannelCount());
        EXPECT_EQ(1u, ScriptKitTest::Errors(log).size());
        native->Dispose();
        EXPECT_EQ(nullptr, native->m_Ptr);
        native->Dispose();
    }
    EXPECT_EQ(255, config->AddChannel(QosType::Unreliable));
    EXPECT_EQ(kOutOfRange + Texts::kChannelLimit, Raised([&] { config->AddChannel(QosType::Unreliable); }));
    EXPECT_EQ(kOutOfRange + Texts::kTooManyChannels, Raised([&] { ConnectionConfig::Validate(config); }));
}

TEST(TransportConfigScript, TheNativeCopyCarriesEveryValue)
{
    ConnectionConfig* config = ConnectionConfig::New();
    config->m_FragmentSize = 400;
    config->m_AckDelay = 44;
    config->m_AcksType = ConnectionAcksType::Acks96;
    config->m_BandwidthPeakFactor = 3.0f;
    Tarnix::Collector::StoreReference(&config->m_SSLCAFilePath, Tarnix::String::New("ca.pem"));
    config->AddChannel(QosType::ReliableSequenced);
    config->AddChannel(QosType::Reliable);
    auto* group = Tarnix::List<uint8_t>::New();
    group->Add(1);
    config->MakeChannelsSharedOrder(group);
    ConnectionConfigInternal* native = ConnectionConfigInternal::New(config);
    const TNET::ConnectionConfig& record = *static_cast<TNET::ConnectionConfig*>(native->m_Ptr);
    EXPECT_EQ(1440, record.PacketSize);
    EXPECT_EQ(400, record.m_ProtocolRequired.m_FragmentSize);
    EXPECT_EQ(44u, record.m_ProtocolOptional.m_AckDelay);
    EXPECT_EQ(3, record.m_ProtocolRequired.m_AcksType);
    EXPECT_EQ(3.0f, record.m_ProtocolOptional.m_BandwidthPeakFactor);
    EXPECT_EQ(0u, record.m_ProtocolOptional.m_InitialBandwidth);
    EXPECT_EQ("ca.pem", std::string(record.GetSSLCAFilePath().c_str()));
    ASSERT_EQ(2u, record.GetChannelCount());
    EXPECT_EQ(5, record.GetChannel(0).qos);
    EXPECT_EQ(1u, record.GetSharedOrderGroups().size());
    native->Dispose();

    config->m_PacketSize = 37;
    EXPECT_EQ(kOutOfRange + Texts::kNativePacketSize, Raised([&] { ConnectionConfigInternal::New(config); }));
    config->m_PacketSize = 1440;
    Tarnix::Collector::StoreReference(&config->m_SSLCertFilePath, Tarnix::String::New(std::string(1024, 'c').c_str()));
    EXPECT_EQ(kOutOfRange + Texts::kCertPath + "1024", Raised([&] { ConnectionConfigInternal::New(config); }));
}

TEST(TransportConfigScript, TopologiesTakeOneTo65534ConnectionsAndSpecialConfigurationsFrom1)
{
    ConnectionConfig* config = ConnectionConfig::New();
    config->AddChannel(QosType::Reliable);
    EXPECT_EQ("", Raised([&] { HostTopology::New(config, 65534); }));
    const std::string tooMany = Raised([&] { HostTopology::New(config, 65535); });
    EXPECT_EQ(0u, tooMany.find(kOutOfRange + Texts::kConnectionsTooMany)) << tooMany;
    EXPECT_NE(std::string::npos, tooMany.find("maxDefaultConnections"));
    const std::string none = Raised([&] { HostTopology::New(config, 0); });
    EXPECT_EQ(0u, none.find(kOutOfRange + Texts::kConnectionsTooFew)) << none;
    EXPECT_EQ("System.NullReferenceException: config is null", Raised([] { HostTopology::New(nullptr, 4); }));
    config->m_PacketSize = 100;
    EXPECT_EQ(kOutOfRange + Texts::kPacketSizeTooSmall + "128", Raised([&] { HostTopology::New(config, 4); }));
    config->m_PacketSize = 1440;

    HostTopology* topology = HostTopology::New(config, 4);
    EXPECT_NE(config, topology->m_DefConfig);
    EXPECT_EQ(144000u, topology->m_DefConfig->m_InitialBandwidth);
    EXPECT_EQ(1024, topology->m_ReceivedMessagePoolSize);
    EXPECT_EQ(0.75f, topology->m_MessagePoolSizeGrowthFactor);
    ConnectionConfig* special = ConnectionConfig::New();
    EXPECT_EQ(1, topology->AddSpecialConnectionConfig(special));
    EXPECT_EQ("System.ArgumentException: " + std::string(Texts::kSpecialConfigId), Raised([&] { topology->GetSpecialConnectionConfig(0); }));
    EXPECT_EQ("System.ArgumentException: " + std::string(Texts::kSpecialConfigId), Raised([&] { topology->GetSpecialConnectionConfig(2); }));
    EXPECT_EQ(special, topology->GetSpecialConnectionConfig(1));

    HostTopologyInternal* native = HostTopologyInternal::New(topology);
    const TNET::HostTopology& record = *static_cast<TNET::HostTopology*>(native->m_Ptr);
    EXPECT_EQ(4, record.GetDefaultConnectionCount());
    EXPECT_EQ(1u, record.GetSpecialConfigCount());
    EXPECT_EQ(1u, record.GetDefaultConfig().GetChannelCount());
    native->Dispose();
}

TEST(TransportConfigScript, AThreadPoolOfFourIsWarnedAndStartsOneWorkerAndZeroIsRefused)
{
    GlobalConfig* global = GlobalConfig::New();
    global->m_ThreadPoolSize = 0;
    EXPECT_EQ(kOutOfRange + Texts::kThreadPoolSizeRange, Raised([&] { NetworkTransport::Init(global); }));
    global->m_ThreadPoolSize = 255;
    EXPECT_EQ(kOutOfRange + Texts::kThreadPoolSizeRange, Raised([&] { NetworkTransport::Init(global); }));
    EXPECT_FALSE(NetworkTransport::GetIsStarted());
    global->m_ThreadPoolSize = 4;
    global->m_MaxPacketSize = 1700;
    {
        TestLogCapture log;
        NetworkTransport::Init(global);
        bool warned = false;
        for (const TestLogCapture::Record& record : log.Records())
            warned = warned || record.message == Texts::kThreadPoolSizeWarning;
        EXPECT_TRUE(warned);
    }
    ASSERT_TRUE(NetworkTransport::GetIsStarted());
    EXPECT_EQ(1, TNETManager::Get()->GetConfig().m_ThreadPoolSize);
    EXPECT_EQ(1700, NetworkTransport::GetMaxPacketSize());
    NetworkTransport::Shutdown();
    EXPECT_FALSE(NetworkTransport::GetIsStarted());
}
} // namespace TransportConfigScriptTest
