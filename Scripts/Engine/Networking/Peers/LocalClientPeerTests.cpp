// The host's own client over the server hub in process: its connect message on the first tick,
// a restart that queues nothing, messages queued during a drain, one disconnect message, whole
// framed messages, reused writers delivering their own bytes, and a drain a handler breaks off.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/LoopbackConnections.h"
#include "Scripts/Engine/Networking/Peers/PeerTestScripts.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Platform/Tarnix/Exception.h"

#include <gtest/gtest.h>

namespace LocalClientPeerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::PeerProbe;
using NetworkingTest::ProbeHandler;

// Runs the server hub and its local client in one process, with a probe whose handlers write each
// message down as a line of text.
class LocalClientPeers : public NetworkingTest::ObjectsTest
{
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // Set ahead of OpenPort, so the hub starts without listening and the port number is of no
        // consequence.
        ServerHub::s_DontListen = true;
        ASSERT_TRUE(ServerHub::OpenPort(7777));
        // The records are static and outlive a test, so leftovers from an earlier one are dropped
        // here.
        PeerProbe::Records().clear();
        probe = PeerProbe::New();
    }
    // Usable only while a local client is attached: the hub's loopback is null again after Leave.
    LoopbackToClient* ToClient() { return static_cast<LoopbackToClient*>(ServerHub::Instance()->loopback); }
    // A framed message of the kind whose payload is one byte.
    static PackedIntWriter* Framed(PackedIntWriter* writer, int16_t kind, uint8_t value)
    {
        // DeliverBytes reads the frame from the front of the backing array, so a reused writer
        // relies on this call to start over there.
        writer->BeginMessage(kind);
        writer->WriteByte(value);
        writer->EndMessage();
        return writer;
    }
    PeerProbe* probe = nullptr;
};

TEST_F(LocalClientPeers, TheConnectMessageComesOnTheFirstTick)
{
    LocalClientPeer* client = ClientWorld::StartLocalClient();
    // Added after the client has started, yet in time: the connect message is still waiting in the
    // queue.
    client->AddHandler(32, ProbeHandler(probe, "Record"));
    EXPECT_TRUE(PeerProbe::Records().empty()) << "not while attaching";
    EXPECT_TRUE(client->IsOnline());
    EXPECT_EQ(0, client->peerConnection->transportConnectionId);
    // The server files the connection to its own client at index 0, and it is the same object as
    // the loopback.
    EXPECT_EQ(ToClient(), (*ServerHub::GetConnections())[0]);
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 32 connection 0 channel 0 payload "}), PeerProbe::Take());
    client->Leave();
    // The second call finds the client no longer attached and queues nothing, which the single
    // line expected below confirms.
    client->Leave();
    // Even a handler added after leaving gets the message, as it is looked up when the record is
    // dispatched.
    client->AddHandler(33, ProbeHandler(probe, "Record"));
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 33 connection 0 channel 0 payload "}), PeerProbe::Take()) << "one disconnect message";
    EXPECT_EQ(nullptr, ServerHub::Instance()->loopback);
    client->Stop();

    LocalClientPeer* restarted = ClientWorld::RestartLocalClient();
    // Read before any Tick, because a queued connect message would still be counted here.
    EXPECT_EQ(0, restarted->pendingMessages->Count()) << "a restart queues nothing";
    restarted->Leave();
    restarted->Stop();
}

TEST_F(LocalClientPeers, MessagesQueuedDuringADrainComeOnTheNextTick)
{
    LocalClientPeer* client = ClientWorld::StartLocalClient();
    client->AddHandler(40, ProbeHandler(probe, "Record"));
    client->AddHandler(41, ProbeHandler(probe, "Record"));
    // Uses up the connect message, so that the following ticks deal only with the messages of this
    // test.
    client->Tick();
    // Whole framed messages: the count does not shorten them.
    PackedIntWriter* writer = Framed(PackedIntWriter::New(), 40, 7);
    // The frame is 4 + 1 = 5 bytes while the count says 2. The payload 07 still arrives, since the
    // length is taken from the frame.
    ToClient()->TransmitBytes(writer->CopyUsedBytes(), 2, 0);
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 40 connection 0 channel 0 payload 07"}), PeerProbe::Take());

    // Reused writers: each message keeps its own bytes.
    PackedIntWriter* reused = PackedIntWriter::New();
    // Three sends through one writer with no tick between them. If the client queued the writer's
    // own array, all three records would read as the last message, kind 41 with payload 03.
    ToClient()->TransmitWriter(Framed(reused, 40, 1), 0);
    ToClient()->TransmitWriter(Framed(reused, 40, 2), 1);
    ToClient()->TransmitWriter(Framed(reused, 41, 3), 0);
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 40 connection 0 channel 0 payload 01", "kind 40 connection 0 channel 1 payload 02", "kind 41 connection 0 channel 0 payload 03"}),
              PeerProbe::Take());
    client->Leave();
    client->Stop();
}

TEST_F(LocalClientPeers, AMessageSentDuringADrainComesOnTheFollowingTick)
{
    LocalClientPeer* client = ClientWorld::StartLocalClient();
    client->Tick();
    // The echo handler answers kind 40 by causing a message of kind 41 while the drain is still
    // running.
    client->AddHandler(40, NetworkingTest::LoopbackEcho::Handler());
    client->AddHandler(41, ProbeHandler(probe, "Record"));
    client->AddHandler(42, ProbeHandler(probe, "Record"));
    ToClient()->TransmitWriter(Framed(PackedIntWriter::New(), 40, 1), 0);
    ToClient()->TransmitWriter(Framed(PackedIntWriter::New(), 42, 2), 0);
    // The queue holds 40 and 42. The echo's 41 lands in the other list, so this tick records only
    // 42 and the next one only 41.
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 42 connection 0 channel 0 payload 02"}), PeerProbe::Take()) << "the rest of the drain first";
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 41 connection 0 channel 0 payload "}), PeerProbe::Take());
    client->Leave();
    client->Stop();
}

TEST_F(LocalClientPeers, AHandlerThatThrowsLeavesTheRestForTheNextTick)
{
    LocalClientPeer* client = ClientWorld::StartLocalClient();
    client->Tick();
    client->AddHandler(40, ProbeHandler(probe, "Record"));
    client->AddHandler(41, ProbeHandler(probe, "Throw"));
    // Queues values 1 to 5, of which only 2 has the kind whose handler throws.
    for (uint8_t value = 1; value <= 5; ++value)
        ToClient()->TransmitWriter(Framed(PackedIntWriter::New(), value == 2 ? 41 : 40, value), 0);
    EXPECT_THROW(client->Tick(), Tarnix::ManagedException);
    // The throwing handler records its message first, so 02 appears here; it is missing from the
    // next tick because a failed record is not repeated.
    EXPECT_EQ((std::vector<std::string>{"kind 40 connection 0 channel 0 payload 01", "kind 41 connection 0 channel 0 payload 02"}), PeerProbe::Take());
    // Sent while 3, 4 and 5 are still waiting, to show that the restored records keep their place
    // ahead of newer ones.
    ToClient()->TransmitWriter(Framed(PackedIntWriter::New(), 40, 6), 0);
    client->Tick();
    EXPECT_EQ((std::vector<std::string>{"kind 40 connection 0 channel 0 payload 03", "kind 40 connection 0 channel 0 payload 04", "kind 40 connection 0 channel 0 payload 05",
                                        "kind 40 connection 0 channel 0 payload 06"}),
              PeerProbe::Take())
        << "in order, ahead of what came after";
    client->Leave();
    client->Stop();
}
} // namespace LocalClientPeerTest
