// LAN discovery: the text encoding ("abc" as 61 00 62 00 63 00), Prepare's length limit,
// announcements kept per sender (the newer payload, exactly the bytes received), the hostile
// ones ignored (odd lengths, senders beyond 256, a port that is no port number), joining a
// heard host through the manager, and an announcer and a listener on the loopback interface
// over the real transport with the broadcast list injected.
#include "Modules/TNET/TNETManager.h"
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/Network/Sockets.h"
#include "Scripts/Engine/Networking/Components/NetworkDiscovery.h"
#include "Scripts/Engine/Networking/Components/NetworkManager.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "TestSupport/Core/TestWatchdog.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace NetworkDiscoveryTest
{
using TrelmEngine::Networking::HeardBroadcast;
using TrelmEngine::Networking::NetworkDiscovery;
using TrelmEngine::Networking::NetworkManager;

Tarnix::ArrayOf<uint8_t>* Bytes(const std::vector<uint8_t>& values)
{
    auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        bytes->Data()[i] = values[i];
    return bytes;
}

std::vector<uint8_t> Values(Tarnix::ArrayOf<uint8_t>* bytes)
{
    return std::vector<uint8_t>(bytes->Data(), bytes->Data() + bytes->GetLength());
}

Tarnix::String* Text(const std::string& text)
{
    return Tarnix::String::New(text.c_str());
}

// Looks the sender up with a freshly made string, so the dictionary has to match keys by content
// and not by pointer. A sender that is not kept gives null. It reads heardHosts directly, so it
// must not be called after StopDiscovery, which leaves that field null.
HeardBroadcast* HeardFrom(NetworkDiscovery* discovery, const char* address)
{
    HeardBroadcast* heard = nullptr;
    discovery->heardHosts->TryGetValue(Text(address), heard);
    return heard;
}

class Discovery : public NetworkingTest::SessionTest
{
protected:
    // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and cannot stand in a
    // method that returns one. A failed Prepare therefore marks the test as failed but lets it run
    // on.
    NetworkDiscovery* Prepared()
    {
        NetworkDiscovery* discovery = NewComponent<NetworkDiscovery>("discovery");
        EXPECT_TRUE(discovery->Prepare());
        return discovery;
    }
    // The text as the transport hands an announcement over.
    static void Announce(NetworkDiscovery* discovery, const char* sender, const std::string& text)
    {
        Tarnix::ArrayOf<uint8_t>* bytes = NetworkDiscovery::TextToBytes(Text(text));
        discovery->TakeAnnouncement(Text(sender), bytes, bytes->GetLength());
    }
};

TEST_F(Discovery, TextIsTwoBytesAUnitLowByteFirst)
{
    EXPECT_EQ((std::vector<uint8_t>{0x61, 0, 0x62, 0, 0x63, 0}), Values(NetworkDiscovery::TextToBytes(Text("abc"))));
    // The literal is the UTF-8 form of one character, U+20AC. It becomes a single unit, 0x20AC,
    // sent as AC and then 20. Unlike the letters above, it has a high byte that is not zero, so a
    // lost or swapped byte shows.
    EXPECT_EQ((std::vector<uint8_t>{0xAC, 0x20}), Values(NetworkDiscovery::TextToBytes(Text("\xE2\x82\xAC")))) << "U+20AC";
    EXPECT_EQ("abc", Tarnix::Utf8Of(NetworkDiscovery::BytesToText(Bytes({0x61, 0, 0x62, 0, 0x63, 0}))));
    // Four zero bytes are two units of value 0. A length of 2 proves that the byte count decides
    // the text's length, not a terminator.
    EXPECT_EQ(2, NetworkDiscovery::BytesToText(Bytes({0, 0, 0, 0}))->GetLength()) << "NULs stay";
    EXPECT_EQ("System.ArgumentException: An announcement's bytes come in pairs: the count is odd",
              ScriptKitTest::Raised([] { NetworkDiscovery::BytesToText(Bytes({0x61, 0, 0x62})); }));
}

TEST_F(Discovery, ACopyKeepsTheSettings)
{
    TrelmEngine::GameObject* holder = NewWrapped("configured");
    holder->SetActive(false);
    NetworkDiscovery* discovery = holder->AddComponent<NetworkDiscovery>();
    // The numbers all differ from one another, so two settings swapped in the copy would fail the
    // test just as a lost one would.
    discovery->announcePort = 47001;
    discovery->announceKey = 1234;
    discovery->announceVersion = 3;
    discovery->announceSubVersion = 4;
    discovery->announceIntervalMs = 250;
    discovery->fromManager = true;
    discovery->announceText = Text("lobby");
    discovery->panelVisible = false;
    discovery->panelOffsetX = 12;
    discovery->panelOffsetY = 34;
    auto* copy = static_cast<TrelmEngine::GameObject*>(TrelmEngine::Object::Instantiate(holder));
    // Instantiate made this object, not NewWrapped, so its ID is added to the fixture's list by
    // hand.
    gameObjects.push_back(copy->GetInstanceID());
    NetworkDiscovery* copied = copy->GetComponent<NetworkDiscovery>();
    ASSERT_NE(nullptr, copied);
    EXPECT_EQ(47001, copied->announcePort);
    EXPECT_EQ(1234, copied->announceKey);
    EXPECT_EQ(3, copied->announceVersion);
    EXPECT_EQ(4, copied->announceSubVersion);
    EXPECT_EQ(250, copied->announceIntervalMs);
    EXPECT_TRUE(copied->fromManager);
    EXPECT_EQ("lobby", Tarnix::Utf8Of(copied->announceText));
    EXPECT_FALSE(copied->panelVisible);
    EXPECT_EQ(12, copied->panelOffsetX);
    EXPECT_EQ(34, copied->panelOffsetY);
}

TEST_F(Discovery, PrepareTakesTextsShorterThan1024)
{
    NetworkDiscovery* discovery = NewComponent<NetworkDiscovery>("discovery");
    // The limit counts characters, not bytes: 1024 is the first length refused and 1023 the last
    // one accepted, although the latter takes 1023 * 2 = 2046 bytes in outBytes.
    discovery->SetAnnounceText(Text(std::string(1024, 'x')));
    EXPECT_FALSE(discovery->Prepare());
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    // A refused Prepare leaves the receive buffer unmade, and the refusal is not final: the same
    // component is prepared again below with a shorter text.
    EXPECT_EQ(nullptr, discovery->inBytes);
    discovery->SetAnnounceText(Text(std::string(1023, 'x')));
    EXPECT_TRUE(discovery->Prepare());
    EXPECT_EQ(2046, discovery->outBytes->GetLength());
    EXPECT_EQ(1024, discovery->inBytes->GetLength());
}

TEST_F(Discovery, EachSenderKeepsItsNewestAnnouncementExactly)
{
    NetworkDiscovery* discovery = Prepared();
    // The longer text comes first on purpose. If the second announcement were written over the
    // first one's bytes, the old tail would remain; "short" must leave exactly 5 * 2 = 10 bytes.
    Announce(discovery, "192.0.2.4", "a much longer announcement");
    Announce(discovery, "192.0.2.4", "short");
    EXPECT_EQ(1, discovery->heardHosts->Count());
    HeardBroadcast* heard = HeardFrom(discovery, "192.0.2.4");
    ASSERT_NE(nullptr, heard);
    EXPECT_EQ(10, heard->payload->GetLength()) << "only the bytes of the newer one";
    EXPECT_EQ("short", Tarnix::Utf8Of(NetworkDiscovery::BytesToText(heard->payload)));
    Announce(discovery, "192.0.2.5", "other");
    EXPECT_EQ(2, discovery->heardHosts->Count());
}

TEST_F(Discovery, HostileAnnouncementsAreIgnoredAndTheSendersCapped)
{
    NetworkDiscovery* discovery = Prepared();
    discovery->TakeAnnouncement(Text("192.0.2.9"), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), 9);
    EXPECT_EQ(0, discovery->heardHosts->Count()) << "an odd length is no announcement";
    for (int32_t i = 0; i < 300; ++i)
        Announce(discovery, ("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256)).c_str(), "host");
    EXPECT_EQ(NetworkDiscovery::kMaxHeardHosts, discovery->heardHosts->Count());
    Announce(discovery, "10.0.0.3", "again");
    EXPECT_EQ("again", Tarnix::Utf8Of(NetworkDiscovery::BytesToText(HeardFrom(discovery, "10.0.0.3")->payload))) << "a known sender still updates";
    EXPECT_EQ(nullptr, HeardFrom(discovery, "10.0.1.20"));
    // Ignored announcements must not reach the error log, or any machine on the network could fill
    // it.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Discovery, AHeardHostStartsAClientOnlyWithAWellFormedAnnouncement)
{
    // The manager is never handed to the discovery component, so JoinHeardHost has to find it by
    // itself.
    NetworkManager* manager = NewComponent<NetworkingTest::RecordingManager>("manager");
    NetworkDiscovery* discovery = Prepared();
    discovery->fromManager = true;
    struct Case
    {
        const char* text;
        bool starts;
        bool warns;
    };
    // The one case that starts a client has to stay last: clientPeer remains set afterwards, and a
    // later case expecting no client would fail. Text with a missing part or another marker is
    // dropped silently; a matching marker with a bad port warns once. 0 and 65536 are the nearest
    // values outside 1 to 65,535.
    const Case cases[] = {
        {"TrelmSession:192.0.2.8", false, false},
        {"Other:192.0.2.8:7777", false, false},
        {"TrelmSession:192.0.2.8:12x", false, true},
        {"TrelmSession:192.0.2.8:0", false, true},
        {"TrelmSession:192.0.2.8:65536", false, true},
        {"TrelmSession:192.0.2.8:7790", true, false},
    };
    for (const Case& c : cases)
    {
        // Each case uses the same sender, so its announcement replaces the previous one and the
        // lookup below returns the current text.
        Announce(discovery, "192.0.2.8", c.text);
        discovery->JoinHeardHost(HeardFrom(discovery, "192.0.2.8"));
        EXPECT_EQ(c.starts, manager->clientPeer != nullptr) << c.text;
        EXPECT_EQ(c.warns ? 1u : 0u, Warnings().size()) << c.text;
        ClearLog();
    }
    EXPECT_EQ("192.0.2.8", Tarnix::Utf8Of(manager->hostAddress));
    EXPECT_EQ(7790, manager->connectionPort);
    // Ends the client that the last case started.
    manager->EndClient();
}

TEST_F(Discovery, StoppingForgetsWhatWasHeard)
{
    NetworkDiscovery* discovery = Prepared();
    ASSERT_TRUE(discovery->StartListening());
    EXPECT_FALSE(discovery->StartListening()) << "already started";
    // Empties the log so that the error counts below include only what the calls after the stop
    // write.
    ClearLog();
    Announce(discovery, "192.0.2.4", "host");
    discovery->StopDiscovery();
    // The table itself is given up, not just emptied, so code that reads heardHosts after a stop
    // has to expect null.
    EXPECT_EQ(nullptr, discovery->heardHosts);
    EXPECT_FALSE(discovery->StartListening()) << "a stop needs Prepare again";
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    discovery->StopDiscovery();
    EXPECT_EQ(1u, Errors().size()) << "not started";
    ClearLog();
}

// Over the real transport: the announcements go to the injected broadcast list, 127.0.0.1.
class DiscoveryOverTransport : public NetworkingTest::SessionOverTransportTest
{
protected:
    void SetUp() override
    {
        SessionOverTransportTest::SetUp();
        // The address is in network byte order, hence htonl. With loopback as the only broadcast
        // target, the announcements stay on this machine.
        const uint32_t loopback = htonl(INADDR_LOOPBACK);
        InjectBroadcastAddresses(&loopback, 1);
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the injected list is dealt with before the base
        // class takes its own part down.
        InjectBroadcastAddresses(nullptr, -1);
        SessionOverTransportTest::TearDown();
    }
};

TEST_F(DiscoveryOverTransport, AListenerHearsTheManagersAnnouncement)
{
    // The waiting loop below has no limit of its own. If no announcement arrived it would run
    // forever, so the watchdog bounds the test to 60 seconds.
    TestWatchdog watchdog("DiscoveryOverTransport.AListenerHearsTheManagersAnnouncement", std::chrono::seconds(60));
    NetworkManager* manager = NewComponent<NetworkingTest::RecordingManager>("manager");
    Tarnix::Collector::Store(&manager->hostAddress, Text("127.0.0.1"));
    manager->connectionPort = 7791;
    NetworkDiscovery* listener = NewComponent<NetworkDiscovery>("listener");
    // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
    // real number exists only once the host is open, which is why the listener starts first and
    // the announcer is given the port read back from the transport.
    listener->announcePort = 0;
    ASSERT_TRUE(listener->Prepare());
    ASSERT_TRUE(listener->StartListening());
    const int32_t port = TNETManager::Get()->GetHostPort(listener->discoveryHostId);
    NetworkDiscovery* announcer = NewComponent<NetworkDiscovery>("announcer");
    announcer->fromManager = true;
    announcer->announcePort = port;
    announcer->announceIntervalMs = 20;
    ASSERT_TRUE(announcer->Prepare());
    ASSERT_TRUE(announcer->StartAnnouncing());
    // Nothing else drives the components here, so both are updated by hand. At about 5 ms a turn,
    // the announcer's 20 ms interval passes after a few turns.
    while (listener->heardHosts->Count() == 0)
    {
        listener->Update();
        announcer->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Goes over the entries instead of looking up an address, so the test does not depend on how
    // the transport writes the sender. The expected text joins the marker with the manager's
    // hostAddress and connectionPort set above.
    for (TrelmEngine::Networking::NetworkDiscovery::HeardHosts::Entry& entry : *listener->heardHosts)
        EXPECT_EQ("TrelmSession:127.0.0.1:7791", Tarnix::Utf8Of(NetworkDiscovery::BytesToText(entry.m_Value->payload)));
    announcer->StopDiscovery();
    listener->StopDiscovery();
    ClearLog();
}
} // namespace NetworkDiscoveryTest
