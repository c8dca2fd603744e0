/*
 * Drives the transport's configuration records through their setters and copy functions and checks
 * what is stored, returned and logged. Where one record is expected, a TestLogCapture is opened
 * after the setup and just before the call, and Only reads it, so a stray record fails the test.
 * Checksums are taken through ChecksumOf, which first copies the configuration as a topology does,
 * and are compared with a reference configuration or fixed values; the random test sets the
 * checksum of one such copy against ZlibChecksum, which builds the bytes by itself. The other
 * tests cover limits, defaults and the replacement of refused values.
 */
#include "Modules/TNET/TNETConfiguration.h"

#include "Runtime/Logging/LogRecord.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace TNET;

namespace
{
    // The one record a call logged: its mode and text.
    struct Logged
    {
        int mode = 0;
        std::string message;
        // The source tag the record was logged under, a path without its extension.
        std::string file;
    };

    // Checks that the log holds exactly one record and returns the first. EXPECT_EQ notes a
    // failure and carries on, so an empty log has to leave with a blank Logged before the [0]
    // lookups; with several records the test fails but the first is still compared.
    Logged Only(const TestLogCapture& log)
    {
        EXPECT_EQ(log.Count(), 1u);
        if (log.Count() == 0)
            return {};
        return {log.Modes()[0], log.Messages()[0], log.Files()[0]};
    }

    // The copy settles the ack type before the sum is taken: 0 with a reliable channel is summed
    // as 1. Summing the caller's configuration directly would give a different value for the same
    // settings.
    uint32_t ChecksumOf(const ConnectionConfig& config) { return ComputeConfigurationChecksum(CopyForTopology(config)); }

    // The checksummed bytes built here from the field list, and zlib's CRC-32 of them.
    uint32_t ZlibChecksum(const ConnectionConfig& c)
    {
        // The sequence is one byte per channel and then 39 more: two 16-bit sizes, eight 32-bit
        // timeouts and three single bytes. Two channels therefore give 41 bytes, and no channels
        // still give 39.
        std::vector<uint8_t> b;
        auto be16 = [&b](uint16_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); };
        // Shifts of 24, 16, 8 and 0 put the high byte first, so 0x01020304 is appended as 01 02 03
        // 04 on any machine. The counter is signed because the loop ends when it drops to -8.
        auto be32 = [&b](uint32_t v) { for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s)); };
        bool reliable = false;
        for (size_t i = 0; i < c.GetChannelCount(); ++i)
        {
            b.push_back(c.GetChannel(i).qos);
            const uint8_t t = c.GetChannel(i).qos;
            // The types listed are those with an odd flags value in QosTableFlagsAndAllowances.
            // Naming them here keeps the expected checksum independent of LookUpQos, so a new
            // reliable type has to be added by hand.
            reliable = reliable || t == 3 || t == 4 || t == 5 || t == 7 || t == 8 || t == 10;
        }
        const ProtocolRequired& r = c.m_ProtocolRequired;
        be16(c.PacketSize);
        be16(r.m_FragmentSize);
        // The order is part of the result: the two relay timeouts stand between
        // m_ReducedPingTimeout and m_AllCostTimeout, although they are members of the
        // configuration itself. Swapping two unequal values changes the CRC.
        for (uint32_t v : {r.m_ResendTimeout, r.m_DisconnectTimeout, r.m_ConnectTimeout, r.m_PingTimeout, r.m_ReducedPingTimeout,
                           c.m_RelayConnectTimeout, c.m_RelayKeepAliveTimeout, r.m_AllCostTimeout})
            be32(v);
        // The ack type enters twice. Its value counts only when a channel is reliable, while the
        // next byte is 1 for type 2 whatever the channels are.
        b.push_back(reliable ? r.m_AcksType : 0);
        b.push_back(r.m_AcksType == 2 ? 1 : 0);
        b.push_back(r.m_UsePlatformSpecificProtocols);
        return uint32_t(crc32(0, b.data(), uInt(b.size())));
    }
}

// The minimum itself is accepted: 37 is refused with an error and 38 passes without a record.
TEST(TNETConfigurationTests, PacketSizeBelowTheMinimumIsRefused)
{
    ConnectionConfig config;
    {
        TestLogCapture log;
        EXPECT_FALSE(config.SetPacketSize(37));
        const Logged logged = Only(log);
        EXPECT_EQ(logged.mode, LogMode::kError);
        EXPECT_EQ(logged.message, "Packet size {37} is too small, min MTU {38}");
        EXPECT_EQ(logged.file, "Modules/TNET/TNETConfiguration");
    }
    // A refused size leaves the earlier value in place, here the default of 1500.
    EXPECT_EQ(config.PacketSize, 1500);
    TestLogCapture log;
    EXPECT_TRUE(config.SetPacketSize(38));
    EXPECT_EQ(config.PacketSize, 38);
    EXPECT_EQ(log.Count(), 0u);
}

// Ids are handed out in order from 0, so the 254th channel gets id 253 and the next request is
// refused.
TEST(TNETConfigurationTests, ChannelsUpToTheLimitThenAnIdNoChannelHas)
{
    ConnectionConfig config;
    // These 253 unreliable channels take ids 0 to 252. ASSERT_EQ stops at the first wrong id,
    // since the checks below rely on the exact count.
    for (int i = 0; i < 253; ++i)
        ASSERT_EQ(config.AddChannel(0), i);
    EXPECT_EQ(config.m_HasReliableChannel, 0);
    // The last channel that fits is also the first reliable one, which shows that
    // m_HasReliableChannel follows the channels as they are added.
    EXPECT_EQ(config.AddChannel(3), 253);
    EXPECT_EQ(config.m_HasReliableChannel, 1);

    TestLogCapture log;
    EXPECT_EQ(config.AddChannel(0), kInvalidChannel);
    EXPECT_EQ(Only(log).message, "exceeded channel limit, maximum allowed channels is 255");
    // The refused call must not have grown the list: 253 channels of type 0 and one of type 3
    // remain.
    EXPECT_EQ(config.GetChannelCount(), 254u);
}

// Type 11 is one past the last entry of the table. The call still succeeds and returns id 0, and
// the stored type stays 11 although the record speaks of Unreliable.
TEST(TNETConfigurationTests, UnknownQosTypeIsStoredAndCountsAsUnreliable)
{
    ConnectionConfig config;
    TestLogCapture log;
    EXPECT_EQ(config.AddChannel(11), 0);
    const Logged logged = Only(log);
    EXPECT_EQ(logged.message, "Error: wrong qos type: {11} Unreliable will use instead");
    // This record carries the host's tag, unlike the packet size error, which is logged under
    // TNETConfiguration.
    EXPECT_EQ(logged.file, "Modules/TNET/TNETHost");
    EXPECT_EQ(config.GetChannel(0).qos, 11);
    EXPECT_EQ(config.m_HasReliableChannel, 0);
}

TEST(TNETConfigurationTests, QosTableFlagsAndAllowances)
{
    // Each pair is flags and allowance, indexed by type, so the table needs an entry for every
    // type up to kMaxQosType. Bit 0 of the flags marks the reliable types: type 4 has 3 and type 8
    // has 17, while type 6 has 4.
    const QosEntry expected[] = {{0, 3}, {2, 6}, {8, 4}, {1, 5}, {3, 8}, {9, 6}, {4, 4}, {5, 6}, {17, 5}, {10, 6}, {11, 8}};
    for (uint8_t type = 0; type <= kMaxQosType; ++type)
    {
        EXPECT_EQ(LookUpQos(type).flags, expected[type].flags) << int(type);
        EXPECT_EQ(LookUpQos(type).allowance, expected[type].allowance) << int(type);
    }
}

// Every refusal has to leave the configuration as it was, with no group added and no channel
// flagged.
TEST(TNETConfigurationTests, SharedOrderRefusals)
{
    struct Case
    {
        std::vector<uint8_t> ids;
        const char* message;
    };
    // The ids refer to the four channels added in the loop below, whose types are 0, 8, 2 and 3
    // for ids 0 to 3. In the last three cases the first id is acceptable and the second is not, so
    // a call that flagged channels while still checking the list would leave the first one marked.
    const Case cases[] = {
        {{}, "Empty channels list for order sharing channel"},
        {{0, 4}, "Channel num out of range max channel {3} requested channel {4}"},
        {{0, 2}, "Only reliable and unreliable channels are allowed to share order; but for channel {2} qos is {2}"},
        {{3, 1}, "Only reliable and unreliable channels are allowed to share order; but for channel {1} qos is {8}"},
    };
    for (const Case& c : cases)
    {
        ConnectionConfig config;
        config.AddChannel(0);
        config.AddChannel(8);
        config.AddChannel(2);
        config.AddChannel(3);
        TestLogCapture log;
        EXPECT_FALSE(config.MakeChannelsSharedOrder(c.ids.data(), c.ids.size()));
        EXPECT_EQ(Only(log).message, c.message);
        EXPECT_TRUE(config.GetSharedOrderGroups().empty());
        // Looks at all channels and not just those in the request, so a flag set on the wrong
        // channel shows up too.
        for (size_t i = 0; i < config.GetChannelCount(); ++i)
            EXPECT_EQ(config.GetChannel(i).shared, 0) << c.message;
    }
}

// A channel can belong to one group only, and a request that names a grouped channel is refused as
// a whole.
TEST(TNETConfigurationTests, SharedOrderGroupsFlagTheirChannelsOnce)
{
    ConnectionConfig config;
    config.AddChannel(0);
    config.AddChannel(3);
    config.AddChannel(3);
    const uint8_t first[] = {0, 1};
    EXPECT_TRUE(config.MakeChannelsSharedOrder(first, 2));
    EXPECT_EQ(config.GetChannel(0).shared, 1);
    EXPECT_EQ(config.GetChannel(1).shared, 1);
    EXPECT_EQ(config.GetChannel(2).shared, 0);

    TestLogCapture log;
    // Channel 2 is free and comes first, channel 1 is already in the first group. The refusal
    // comes at the second id, and channel 2 must still be unflagged afterwards.
    const uint8_t second[] = {2, 1};
    EXPECT_FALSE(config.MakeChannelsSharedOrder(second, 2));
    EXPECT_EQ(Only(log).message, "Channel {1} has been already added");
    EXPECT_EQ(config.GetChannel(2).shared, 0);
    ASSERT_EQ(config.GetSharedOrderGroups().size(), 1u);
    EXPECT_EQ(config.GetSharedOrderGroups()[0].size(), 2u);
}

// The limit of 1024 bytes includes the terminating zero, so 1023 characters are the longest path
// that is kept. The setters return 0 on success, and an empty path counts as a success.
TEST(TNETConfigurationTests, PathsFitWithTheirZeroIn1024Bytes)
{
    ConnectionConfig config;
    EXPECT_EQ(config.SetSSLCertFilePath(""), 0);
    EXPECT_TRUE(config.GetSSLCertFilePath().empty());
    const std::string fits(1023, 'a');
    EXPECT_EQ(config.SetSSLPrivateKeyFilePath(fits.c_str()), 0);
    EXPECT_EQ(config.GetSSLPrivateKeyFilePath().size(), 1023u);
    const std::string tooLong(1024, 'b');
    // A path of 1024 characters would need 1025 bytes. The call returns 1024 and stores nothing,
    // not a shortened path.
    EXPECT_EQ(config.SetSSLCAFilePath(tooLong.c_str()), 1024);
    EXPECT_TRUE(config.GetSSLCAFilePath().empty());
}

// An ack type of 0 becomes 1 in the topology's copy when a channel is reliable, and a valid type
// that was set explicitly is kept.
TEST(TNETConfigurationTests, TopologyCopySettlesTheAckField)
{
    ConnectionConfig reliable;
    reliable.AddChannel(5);
    EXPECT_EQ(HostTopology(reliable, 4).GetDefaultConfig().m_ProtocolRequired.m_AcksType, 1);
    reliable.m_ProtocolRequired.m_AcksType = 3;
    EXPECT_EQ(HostTopology(reliable, 4).GetDefaultConfig().m_ProtocolRequired.m_AcksType, 3);

    // Without a reliable channel the ack type does not reach the checksum.
    ConnectionConfig unreliable;
    unreliable.AddChannel(0);
    const uint32_t withoutAcks = ChecksumOf(unreliable);
    unreliable.m_ProtocolRequired.m_AcksType = 3;
    EXPECT_EQ(ChecksumOf(unreliable), withoutAcks);

    // The windows exist for 0 .. 4 only: 9 is refused for the default, then raised for the
    // reliable channel.
    reliable.m_ProtocolRequired.m_AcksType = 9;
    TestLogCapture log;
    const HostTopology topology(reliable, 4);
    EXPECT_EQ(Only(log).message, "ConnectionConfig m_AcksType {9} is invalid, it should be at most 4; the default {0} is used");
    EXPECT_EQ(topology.GetDefaultConfig().m_ProtocolRequired.m_AcksType, 1);
}

// A fragment size of 0 is replaced in the copy by the default of 500, and the topology is still
// built.
TEST(TNETConfigurationTests, TopologyCopyRefusesAZeroFragmentSize)
{
    ConnectionConfig config;
    config.AddChannel(4);
    config.m_ProtocolRequired.m_FragmentSize = 0;
    TestLogCapture log;
    const HostTopology topology(config, 2);
    EXPECT_EQ(Only(log).message, "ConnectionConfig m_FragmentSize {0} is invalid, it should be at least 1; the default {500} is used");
    EXPECT_EQ(topology.GetDefaultConfig().m_ProtocolRequired.m_FragmentSize, 500);
}

// Applies one change at a time to the same base configuration. Changes in the first list must
// leave the checksum alone, those in the second must alter it; a new configuration field belongs
// in one of the two.
TEST(TNETConfigurationTests, ChecksumCoversOnlyTheRequiredFields)
{
    // Returns a fresh configuration on each call, so no change carries over into the next case.
    // Channel 0 is reliable, which makes the ack type count in the sum.
    auto base = [] {
        ConnectionConfig c;
        c.AddChannel(3);
        c.AddChannel(0);
        return c;
    };
    const uint32_t reference = ChecksumOf(base());
    const std::pair<const char*, std::function<void(ConnectionConfig&)>> same[] = {
        {"combined size", [](ConnectionConfig& c) { c.m_ProtocolOptional.m_MaxCombinedReliableMessageSize = 7; }},
        {"drop threshold", [](ConnectionConfig& c) { c.m_ProtocolOptional.m_NetworkDropThreshold = 50; }},
        {"paths", [](ConnectionConfig& c) { c.SetSSLCertFilePath("/a"); c.SetSSLPrivateKeyFilePath("/b"); c.SetSSLCAFilePath("/c"); }},
        {"ack delay", [](ConnectionConfig& c) { c.m_ProtocolOptional.m_AckDelay = 99; }},
        {"bandwidth", [](ConnectionConfig& c) { c.m_ProtocolOptional.m_InitialBandwidth = 1; }},
        {"shared order", [](ConnectionConfig& c) { const uint8_t ids[] = {0, 1}; c.MakeChannelsSharedOrder(ids, 2); }},
    };
    for (const auto& [name, change] : same)
    {
        ConnectionConfig c = base();
        change(c);
        EXPECT_EQ(ChecksumOf(c), reference) << name;
    }
    const std::pair<const char*, std::function<void(ConnectionConfig&)>> different[] = {
        {"channel type", [](ConnectionConfig& c) { c.AddChannel(0); }},
        {"all-cost timeout", [](ConnectionConfig& c) { c.m_ProtocolRequired.m_AllCostTimeout = 21; }},
        {"platform protocols", [](ConnectionConfig& c) { c.m_ProtocolRequired.m_UsePlatformSpecificProtocols = 1; }},
        {"packet size", [](ConnectionConfig& c) { c.SetPacketSize(1400); }},
        {"relay keep-alive", [](ConnectionConfig& c) { c.m_RelayKeepAliveTimeout = 4000; }},
        {"acks", [](ConnectionConfig& c) { c.m_ProtocolRequired.m_AcksType = 2; }},
    };
    for (const auto& [name, change] : different)
    {
        ConnectionConfig c = base();
        change(c);
        EXPECT_NE(ChecksumOf(c), reference) << name;
    }
    // A differing type in place, not only one more channel.
    ConnectionConfig retyped;
    // The base has types 3 and 0, this one 3 and 2. The length is the same and a single byte
    // differs.
    retyped.AddChannel(3);
    retyped.AddChannel(2);
    EXPECT_NE(ChecksumOf(retyped), reference);
}

// Values from Python's zlib.crc32 over the byte sequence of each configuration.
TEST(TNETConfigurationTests, ChecksumPinnedValues)
{
    // With no channels the sum covers just the 39 fixed bytes, so this value also pins the
    // defaults of the required fields; changing one of them changes all three constants or those
    // that leave it unset.
    ConnectionConfig empty;
    EXPECT_EQ(ChecksumOf(empty), 0xDB7956ADu);

    ConnectionConfig reliable;
    reliable.AddChannel(3);
    reliable.AddChannel(0);
    EXPECT_EQ(ChecksumOf(reliable), 0xD78DFFB2u);

    // Channel type 8 is reliable, so ack type 2 is summed as 2 and its flag byte as 1. The
    // sequence is 42 bytes long.
    ConnectionConfig mixed;
    mixed.AddChannel(1);
    mixed.AddChannel(8);
    mixed.AddChannel(6);
    mixed.SetPacketSize(1200);
    mixed.m_ProtocolRequired.m_FragmentSize = 400;
    mixed.m_ProtocolRequired.m_AllCostTimeout = 30;
    mixed.m_ProtocolRequired.m_UsePlatformSpecificProtocols = 1;
    mixed.m_ProtocolRequired.m_AcksType = 2;
    EXPECT_EQ(ChecksumOf(mixed), 0xDFA9F25Du);
}

// Compares the checksum with the separately built byte sequence for 200 configurations. The fixed
// seed gives the same sequence on every run, so the round number in a failure is enough to
// reproduce it.
TEST(TNETConfigurationTests, ChecksumMatchesZlibOverRandomConfigurations)
{
    std::mt19937 random(41102);
    for (int round = 0; round < 200; ++round)
    {
        ConnectionConfig c;
        const int channels = int(random() % 12);
        for (int i = 0; i < channels; ++i)
            c.AddChannel(uint8_t(random() % 11));
        // The range is 38 to 2037, so the size is never refused. The fragment size below starts at
        // 1 and the ack type stays within 0 to 4 for the same reason.
        c.SetPacketSize(uint16_t(38 + random() % 2000));
        ProtocolRequired& r = c.m_ProtocolRequired;
        r.m_FragmentSize = uint16_t(1 + random() % 65535);
        for (uint32_t* v : {&r.m_ResendTimeout, &r.m_DisconnectTimeout, &r.m_ConnectTimeout, &r.m_PingTimeout, &r.m_ReducedPingTimeout,
                            &c.m_RelayConnectTimeout, &c.m_RelayKeepAliveTimeout, &r.m_AllCostTimeout})
            *v = uint32_t(random());
        r.m_AcksType = uint8_t(random() % 5);
        r.m_UsePlatformSpecificProtocols = uint8_t(random());
        // Both sides work on this one copy. Given the original, ZlibChecksum would write ack type
        // 0 where the copy has 1 for a reliable channel.
        const ConnectionConfig copy = CopyForTopology(c);
        EXPECT_EQ(ComputeConfigurationChecksum(copy), ZlibChecksum(copy)) << round;
    }
}

// Special configurations are numbered from 1, and each added one is settled like the default: the
// reliable one reads back with ack type 1.
TEST(TNETConfigurationTests, SpecialConfigurationsNumberTheConnectionsUpToTheLimit)
{
    ConnectionConfig config;
    HostTopology topology(config, 8);
    ConnectionConfig reliable;
    reliable.AddChannel(4);
    EXPECT_EQ(topology.AddSpecialConnectionConfig(reliable), 1);
    EXPECT_EQ(topology.AddSpecialConnectionConfig(config), 2);
    EXPECT_EQ(topology.GetSpecialConfig(1).m_ProtocolRequired.m_AcksType, 1);
    EXPECT_EQ(topology.GetSpecialConfig(2).GetChannelCount(), 0u);

    // The 32-bit counter can go past the limit and end the loop; a 16-bit one would wrap to 0
    // after 65535.
    for (uint32_t i = 3; i <= kMaxSpecialConfigs; ++i)
        ASSERT_EQ(topology.AddSpecialConnectionConfig(config), uint16_t(i));
    TestLogCapture log;
    // At the limit the call returns the last valid id again, so the return value does not tell a
    // refusal from the final success. The log, the count and the last entry do: that entry has no
    // channels, while the refused configuration has one.
    EXPECT_EQ(topology.AddSpecialConnectionConfig(reliable), kMaxSpecialConfigs);
    EXPECT_EQ(Only(log).message, "exceeded special config limit, maximum allowed channels is 65535");
    EXPECT_EQ(topology.GetSpecialConfigCount(), size_t(kMaxSpecialConfigs));
    EXPECT_EQ(topology.GetSpecialConfig(kMaxSpecialConfigs).GetChannelCount(), 0u);
}

// A pool of 4 is cut to 1 with a warning and 300 hosts to 255 with an error, while the defaults
// pass without a record.
TEST(TNETConfigurationTests, GlobalConfigClampsAtLibraryStart)
{
    {
        GlobalConfig config;
        config.m_ThreadPoolSize = 4;
        TestLogCapture log;
        const GlobalConfig copy = CopyGlobalConfig(config);
        const Logged logged = Only(log);
        EXPECT_EQ(logged.mode, LogMode::kWarning);
        EXPECT_EQ(logged.message, "Worker thread pool size can be > 1 only for server platforms: Win, OSX or Linux");
        EXPECT_EQ(copy.m_ThreadPoolSize, 1);
    }
    {
        GlobalConfig config;
        config.m_MaxHosts = 300;
        TestLogCapture log;
        const GlobalConfig copy = CopyGlobalConfig(config);
        const Logged logged = Only(log);
        EXPECT_EQ(logged.mode, LogMode::kError);
        EXPECT_EQ(logged.message, "maximum hosts should be <= 255");
        EXPECT_EQ(copy.m_MaxHosts, 255);
    }
    {
        TestLogCapture log;
        const GlobalConfig copy = CopyGlobalConfig(GlobalConfig());
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_NE(copy.m_NetworkEventCallback, nullptr);
        EXPECT_NE(copy.m_ConnectionReadyForSendCallback, nullptr);
        // The default callbacks are called to show that they can be invoked without the user
        // having set any.
        copy.m_NetworkEventCallback(3);
        copy.m_ConnectionReadyForSendCallback(3, 1);
    }
}

TEST(TNETConfigurationTests, GlobalConfigRefusesWhatTheWorkersCannotRunWith)
{
    struct Case
    {
        uint8_t pool;
        uint32_t tick;
        uint32_t reach;
        const char* message;
        uint8_t expectedPool;
        uint32_t expectedTick;
        uint32_t expectedReach;
    };
    // The columns are pool, tick and reach, the message, and the three values expected in the
    // copy. A zero tick is replaced alone and the reach of 500 stays, but a bad pair resets both.
    // For a tick of 10 the largest reach is 10 * 1048576 = 10485760, so 10485770 is refused.
    const Case cases[] = {
        {1, 0, 500, "GlobalConfig m_MinTimerTimeout {0} is invalid, it should be at least 1; the default {1} is used", 1, 1, 500},
        {1, 50, 20, "GlobalConfig m_MaxTimerTimeout {20} is invalid, it should not be below m_MinTimerTimeout {50}; the defaults {1} and {12000} are used", 1, 1, 12000},
        {1, 1, 0xFFFFFFFFu, "GlobalConfig m_MaxTimerTimeout {4294967295} is invalid, it should be at most 1048576 times m_MinTimerTimeout {1}; the defaults {1} and {12000} are used", 1, 1, 12000},
        {1, 10, 10485770, "GlobalConfig m_MaxTimerTimeout {10485770} is invalid, it should be at most 1048576 times m_MinTimerTimeout {10}; the defaults {1} and {12000} are used", 1, 1, 12000},
        {0, 1, 12000, "GlobalConfig m_ThreadPoolSize {0} is invalid, it should be at least 1; the default {1} is used", 1, 1, 12000},
    };
    for (const Case& c : cases)
    {
        GlobalConfig config;
        config.m_ThreadPoolSize = c.pool;
        config.m_MinTimerTimeout = c.tick;
        config.m_MaxTimerTimeout = c.reach;
        TestLogCapture log;
        const GlobalConfig copy = CopyGlobalConfig(config);
        const Logged logged = Only(log);
        EXPECT_EQ(logged.mode, LogMode::kError);
        EXPECT_EQ(logged.message, c.message);
        EXPECT_EQ(copy.m_ThreadPoolSize, c.expectedPool);
        EXPECT_EQ(copy.m_MinTimerTimeout, c.expectedTick);
        EXPECT_EQ(copy.m_MaxTimerTimeout, c.expectedReach);
    }
}

// Each record made by an InternalCreate goes back through the InternalDestroy of the same type.
TEST(TNETConfigurationTests, RecordsComeWithTheirDefaults)
{
    GlobalConfig* global = GlobalConfigInternal::InternalCreate();
    EXPECT_EQ(global->m_MaxPacketSize, 2000);
    EXPECT_EQ(global->m_MaxTimerTimeout, 12000u);
    EXPECT_NE(global->m_NetworkEventCallback, nullptr);
    GlobalConfigInternal::InternalDestroy(global);

    ConnectionConfig* config = ConnectionConfigInternal::InternalCreate();
    EXPECT_EQ(config->PacketSize, 1500);
    EXPECT_EQ(config->m_ProtocolRequired.m_FragmentSize, 500);
    EXPECT_EQ(config->m_ProtocolOptional.m_MaxConnectionAttempt, 10);
    EXPECT_EQ(config->m_ProtocolOptional.m_BandwidthPeakFactor, 2.0f);
    config->AddChannel(3);
    HostTopology* topology = HostTopologyInternal::InternalCreate(*config, 12);
    // The configuration is destroyed before the topology is read, so the channel count below has
    // to come from the topology's own copy.
    ConnectionConfigInternal::InternalDestroy(config);
    EXPECT_EQ(topology->GetDefaultConnectionCount(), 12);
    EXPECT_EQ(topology->m_ReceivedMessagePoolSize, 1024);
    EXPECT_EQ(topology->GetDefaultConfig().GetChannelCount(), 1u);
    HostTopologyInternal::InternalDestroy(topology);

    // The arguments all differ, so a swapped pair would show: the fourth one is the incoming
    // average delay.
    ConnectionSimulatorConfig* simulator = ConnectionSimulatorConfigInternal::InternalCreate(1, 2, 3, 4, 0.5f);
    EXPECT_EQ(simulator->m_InAvgDelay, 4);
    EXPECT_EQ(simulator->m_PacketLossPercentage, 0.5f);
    ConnectionSimulatorConfigInternal::InternalDestroy(simulator);
}
