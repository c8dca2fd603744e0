// Identity watchers, authority and state over the fake transport layer and the manual clock:
// state messages per due channel, refused writes, the watcher diff, grant and revoke refusals,
// the initial state read back, and a script on channel 33 that must not send every frame.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Objects/ObjectTestScripts.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/TransportApi/ConnectionConfig.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"

#include <gtest/gtest.h>

namespace NetworkIdentityStateTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using NetworkingTest::KindsTo;
using NetworkingTest::ProbeScript;
using NetworkingTest::SentMessage;
using NetworkingTest::TakeSentAfterFlush;

// Drives identities with probe scripts through a server hub on a fake transport and checks the
// messages, logs and callbacks that result. Listen must come before Connect, which feeds in a
// connect event and runs a frame so that the hub makes the connection. At sets the clock,
// FrameUpdate does the work due at that time, and TakeSentAfterFlush removes what was sent, so
// each check sees only the messages since the last take. ClearLog likewise restarts the counts of
// expected errors.
class IdentityState : public NetworkingTest::ObjectsTest
{
protected:
    // A server of three reliable channels, listening.
    void Listen()
    {
        ConnectionConfig* config = ConnectionConfig::New();
        // Gives channels 0 to 2, so the tests can send on channel 2.
        for (int i = 0; i < 3; ++i)
            config->AddChannel(QosType::ReliableSequenced);
        ServerHub::ApplyTopology(config, 8);
        // ASSERT_TRUE returns without a value on failure, so this helper has to be void.
        ASSERT_TRUE(ServerHub::OpenPort(7777));
    }
    PeerConnection* Connect(int32_t id, bool ready)
    {
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        // The pushed event is handled only in a frame; before it, the lookup below would not find
        // the connection. The list is indexed by connection id.
        ServerHub::FrameUpdate();
        PeerConnection* connection = (*ServerHub::GetConnections())[id];
        if (ready)
            connection->readyToReceive = true;
        return connection;
    }
    // Published at time 0 and watched by connection 1, its spawn messages taken.
    NetworkIdentity* Published(const char* name, int scripts)
    {
        At(0.0);
        NetworkIdentity* identity = NewNetworked(name, scripts);
        ServerHub::Publish(identity->GetGameObject());
        // Flushes the spawn traffic at time 0, so later takes hold state messages only and the
        // send interval counts from 0.
        ServerHub::FrameUpdate();
        TakeSentAfterFlush();
        return identity;
    }
    // The packed values of a state message's blocks after its object id.
    static std::vector<uint32_t> Blocks(const SentMessage& message)
    {
        std::vector<uint32_t> values;
        auto* bytes = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(message.payload.size()));
        std::copy(message.payload.begin(), message.payload.end(), bytes->Data());
        PackedIntReader* reader = PackedIntReader::New(bytes);
        // Steps over the object id; what remains is one packed value per probe script that wrote.
        reader->ReadObjectId();
        while (reader->GetRemaining() > 0)
            values.push_back(reader->ReadPackedUInt32());
        return values;
    }
};

TEST_F(IdentityState, StateGoesOutPerDueChannelWithThatChannelsScripts)
{
    Listen();
    Connect(1, true);
    NetworkIdentity* identity = Published("state", 3);
    ProbeScript* zero = ScriptOf(identity, 0);
    ProbeScript* two = ScriptOf(identity, 1);
    ProbeScript* twoClean = ScriptOf(identity, 2);
    two->channel = 2;
    twoClean->channel = 2;
    // Set directly, not through SetValue, so the script stays clean while holding a value that can
    // be recognised in the message.
    twoClean->value = 9;

    At(1.0);
    ServerHub::FrameUpdate();
    EXPECT_TRUE(TakeSentAfterFlush().empty()) << "clean scripts send nothing";

    zero->SetValue(5);
    two->SetValue(6);
    // The clock goes back from 1.0 to 0.1. The frame at 1.0 sent nothing, so elapsed time still
    // counts from 0 and just equals the interval, which is not yet due; 0.5 is past it.
    At(0.1);
    ServerHub::FrameUpdate();
    EXPECT_TRUE(TakeSentAfterFlush().empty()) << "elapsed equal to the interval";
    At(0.5);
    ServerHub::FrameUpdate();
    std::vector<SentMessage> sent = TakeSentAfterFlush();
    // Due channels 0 and 2 make the mask 5, and messages leave in rising channel order.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(8, sent[0].kind);
    EXPECT_EQ(0, sent[0].channel);
    EXPECT_EQ((std::vector<uint32_t>{5}), Blocks(sent[0]));
    EXPECT_EQ(8, sent[1].kind);
    EXPECT_EQ(2, sent[1].channel);
    EXPECT_EQ((std::vector<uint32_t>{6, 9}), Blocks(sent[1])) << "a clean script of a due channel still writes its block";
    EXPECT_EQ(0u, zero->dirtyMask);
    EXPECT_EQ(0u, two->dirtyMask);
}

// Both scripts are due on channel 0, so a message is begun, but no write succeeds: it is never
// sent and ClearDirty is not reached. Each mask therefore keeps bit 0, the value 1.
TEST_F(IdentityState, RefusedWritesSendNothingAndStayDirty)
{
    Listen();
    Connect(1, true);
    NetworkIdentity* identity = Published("refused", 2);
    for (int i = 0; i < 2; ++i)
    {
        ScriptOf(identity, i)->refuseWrite = true;
        ScriptOf(identity, i)->SetValue(i + 1);
    }
    At(1.0);
    ServerHub::FrameUpdate();
    EXPECT_TRUE(TakeSentAfterFlush().empty());
    EXPECT_EQ(1u, ScriptOf(identity, 0)->dirtyMask);
    EXPECT_EQ(1u, ScriptOf(identity, 1)->dirtyMask);
}

TEST_F(IdentityState, AMissingObjectInOneObjectsStateDoesNotStopTheOthers)
{
    Listen();
    Connect(1, true);
    NetworkIdentity* failing = Published("failing", 1);
    NetworkIdentity* sending = Published("sending", 1);
    // SendDirtyState has no guard of its own, so this exception leaves it in the middle of a
    // message. The other identity must still send, with its own block {2} and nothing left over
    // from the shared writer.
    ScriptOf(failing)->throwIn = Tarnix::String::New("WriteState");
    ScriptOf(failing)->SetValue(1);
    ScriptOf(sending)->SetValue(2);
    At(1.0);
    ServerHub::FrameUpdate();
    std::vector<SentMessage> sent = TakeSentAfterFlush();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ((std::vector<uint32_t>{2}), Blocks(sent[0]));
}

TEST_F(IdentityState, AChannel33ScriptIsRefusedAndSendsNothingFrameAfterFrame)
{
    Listen();
    Connect(1, true);
    At(0.0);
    NetworkIdentity* identity = NewNetworked("far", 2);
    // Set before Publish, since the channel is checked when scripts are collected. 33 lies outside
    // the 32 bits of the state mask as well as the server's three channels.
    ScriptOf(identity, 1)->channel = 33;
    ServerHub::Publish(identity->GetGameObject());
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    ServerHub::FrameUpdate();
    TakeSentAfterFlush();
    // A dirty script would be due in each of these frames if it had been collected.
    ScriptOf(identity, 1)->SetValue(3);
    for (int frame = 1; frame <= 3; ++frame)
    {
        At(frame);
        ServerHub::FrameUpdate();
        EXPECT_TRUE(TakeSentAfterFlush().empty()) << "frame " << frame;
    }
    // The refused script is outside the initial state too, on both sides.
    EXPECT_EQ(1, identity->ScriptsOnChannel(0, true)->GetLength());
}

TEST_F(IdentityState, RefreshWatchersWithoutACollectorAndWithOne)
{
    Listen();
    PeerConnection* ready = Connect(1, true);
    PeerConnection* unready = Connect(2, false);
    NetworkIdentity* identity = NewNetworked("watched");
    identity->StartOnServer(false);
    // No script collects yet, so a refresh that is not initial returns early; the initial one
    // below falls back to the ready connections, which is connection 1 alone.
    identity->RefreshWatchers(false);
    EXPECT_EQ(0, identity->watchers->Count()) << "nothing collected: unchanged";
    identity->RefreshWatchers(true);
    ASSERT_EQ(1, identity->watchers->Count());
    EXPECT_EQ(ready, (*identity->watchers)[0]);
    EXPECT_EQ((std::vector<int16_t>{3}), KindsTo(TakeSentAfterFlush(), 1));

    ProbeScript* script = ScriptOf(identity);
    script->collects = true;
    script->chosen = Tarnix::List<PeerConnection*>::New();
    script->chosen->Add(ready);
    script->chosen->Add(unready);
    // Old is {ready} and chosen is {ready, unready}. Being initial, it shows the first again, and
    // that change also stores the second.
    identity->RefreshWatchers(true);
    EXPECT_EQ((std::vector<int16_t>{3}), KindsTo(TakeSentAfterFlush(), 1)) << "an unchanged set is shown again";
    EXPECT_EQ(1u, Warnings().size()) << "the unready one";
    EXPECT_EQ(2, identity->watchers->Count()) << "the unready one still watches";

    // The script still reports that it collected, so an empty choice means no watchers, not the
    // fallback to ready connections.
    script->chosen->Clear();
    identity->RefreshWatchers(false);
    EXPECT_EQ((std::vector<int16_t>{13}), KindsTo(TakeSentAfterFlush(), 1)) << "hidden from the dropped one";
    EXPECT_EQ(0, identity->watchers->Count());
    EXPECT_FALSE(identity->DropWatcher(ready)) << "not a watcher";
}

TEST_F(IdentityState, GrantAndRevokeRefusals)
{
    Listen();
    PeerConnection* first = Connect(1, true);
    PeerConnection* second = Connect(2, true);
    NetworkIdentity* plain = NewNetworked("plain");
    plain->StartOnServer(false);
    EXPECT_FALSE(plain->GrantClientAuthority(first)) << "no owner authority";

    NetworkIdentity* owned = NewNetworked("owned");
    owned->ownerAuthority = true;
    // Owner authority is already set, so this refusal comes from the server check, which stands
    // first.
    EXPECT_FALSE(owned->GrantClientAuthority(first)) << "not started";
    owned->StartOnServer(false);
    ProbeScript::Take();
    EXPECT_EQ(2u, Errors().size());
    ClearLog();
    EXPECT_TRUE(owned->GrantClientAuthority(first));
    EXPECT_FALSE(owned->GrantClientAuthority(second)) << "held by another";
    EXPECT_FALSE(owned->RevokeClientAuthority(second));
    EXPECT_TRUE(owned->RevokeClientAuthority(first));
    EXPECT_TRUE(owned->holdsAuthority);
    EXPECT_EQ(2u, Errors().size());
    ClearLog();

    owned->SetPlayerLink(first, 0);
    // A player link blocks only the revoke, so this grant goes through and sends the third
    // message.
    owned->GrantClientAuthority(first);
    EXPECT_FALSE(owned->RevokeClientAuthority(first)) << "a player object";
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    std::vector<SentMessage> sent = TakeSentAfterFlush();
    // Grant, revoke and grant again reach connection 1; the refused calls sent nothing.
    EXPECT_EQ((std::vector<int16_t>{15, 15, 15}), KindsTo(sent, 1));
}

TEST_F(IdentityState, ReceivedAuthorityNeedsOwnerAuthority)
{
    NetworkIdentity* identity = NewNetworked("client");
    // Nothing has started this identity, so its scripts are collected by hand for the authority
    // callback to reach them.
    identity->CollectScripts();
    identity->ReceiveAuthority(true);
    EXPECT_FALSE(identity->holdsAuthority);
    EXPECT_EQ(1u, Errors().size());
    ClearLog();
    identity->ownerAuthority = true;
    identity->ReceiveAuthority(true);
    EXPECT_TRUE(identity->holdsAuthority);
    EXPECT_EQ((std::vector<std::string>{"OnAuthorityGained client"}), ProbeScript::Take());
}

TEST_F(IdentityState, InitialStateIsReadByEveryScriptInOrder)
{
    NetworkIdentity* identity = NewNetworked("initial", 3);
    ScriptOf(identity, 1)->channel = 1;
    ScriptOf(identity, 2)->channel = 2;
    identity->CollectScripts();
    PackedIntWriter* writer = PackedIntWriter::New();
    for (uint32_t value : {4u, 5u, 6u})
        writer->WritePackedUInt32(value);
    ReceivedMessage* message = ReceivedMessage::New();
    // Channel 2 must not matter for the initial state: all three scripts read, in component order,
    // one value each.
    message->channel = 2;
    identity->ApplyState(PackedIntReader::New(writer), true, message);
    EXPECT_EQ((std::vector<std::string>{"ReadState initial 4", "ReadState initial 5", "ReadState initial 6"}), ProbeScript::Take());
    // A new reader starts again at 4. Only the script on channel 2 reads now, so it takes 4, and 5
    // and 6 stay unread.
    identity->ApplyState(PackedIntReader::New(writer), false, message);
    EXPECT_EQ((std::vector<std::string>{"ReadState initial 4"}), ProbeScript::Take()) << "an update: the channel's scripts only";
}
} // namespace NetworkIdentityStateTest
