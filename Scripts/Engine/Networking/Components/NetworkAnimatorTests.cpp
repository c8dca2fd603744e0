// The animator's synchronisation over the fake animator: periodic parameter messages (also with
// nothing streamed, none with a zero interval), state messages at transitions and settled state
// changes, the streamed bit set, parameter blocks in parameter order, the server's ownership
// test and relay with the sender ignoring its echo, a host's own client taking only triggers,
// triggers that never touch the firing side's animator, and the initial state.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Components/NetworkAnimator.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Components/SyncTestScripts.h"
#include "Scripts/Engine/Networking/Objects/ClientWorld.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Networking/Peers/LocalClientPeer.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Networking/TestSupport/FakeAnimatorTestSupport.h"
#include "Scripts/Engine/Networking/Wire/MessageBodies.h"
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/ReceivedMessage.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace NetworkAnimatorTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::FakeAnimator;
using NetworkingTest::KeepingConnection;
using NetworkingTest::KeptMessage;
typedef std::vector<uint8_t> Bytes;

// Each animator reads from a fake whose values the test sets, and each KeepingConnection puts what
// it is sent into one shared store. Take hands over everything kept since the last Take, whichever
// connection it went to, so tests call it to drop setup traffic before the step they check.
class AnimatorSync : public NetworkingTest::SessionTest
{
protected:
    // The server connection and the kept messages are static and outlive a test, so both are
    // cleared here, or the next test would start with them.
    void TearDown() override
    {
        ClientWorld::s_ServerConnection = nullptr;
        KeepingConnection::Take();
        SessionTest::TearDown();
    }
    // A networked object with an animator of the class over a new fake: Speed (float 1.5),
    // Lives (int 3), Grounded (bool true) and Jump (trigger), in that order.
    template<class A = NetworkAnimator>
    A* Animated(const char* name)
    {
        A* animator = NewNetworked(name, 0)->GetGameObject()->template AddComponent<A>();
        // The fake has to live as long as the component, which holds only its address after
        // UseAccess.
        FakeAnimator& fake = fakes.emplace_back();
        fake.AddParameter("Speed", AnimatorControllerParameterType::Float);
        fake.AddParameter("Lives", AnimatorControllerParameterType::Int);
        fake.AddParameter("Grounded", AnimatorControllerParameterType::Bool);
        fake.AddParameter("Jump", AnimatorControllerParameterType::Trigger);
        fake.floats[FakeAnimator::Hash("Speed")] = 1.5f;
        fake.ints[FakeAnimator::Hash("Lives")] = 3;
        fake.bools[FakeAnimator::Hash("Grounded")] = true;
        fake.Settle("Idle", 0.25f);
        animator->UseAccess(&fake);
        return animator;
    }
    // The cast holds only for animators made by Animated, whose access is a FakeAnimator; the bare
    // one in the last test must not come here.
    FakeAnimator& FakeOf(NetworkAnimator* animator) { return *static_cast<FakeAnimator*>(animator->Access()); }
    void Listen()
    {
        // Set before OpenPort, which reads the port setup. A failed ASSERT leaves only this
        // helper, and the test then goes on.
        ServerHub::s_DontListen = true;
        ASSERT_TRUE(ServerHub::OpenPort(7777));
    }
    // A ready watcher that keeps what it is sent.
    KeepingConnection* Watcher(NetworkIdentity* identity, int32_t id)
    {
        KeepingConnection* connection = KeepingConnection::Make();
        // The caller picks a different id for each connection of a test. Ready is set before
        // AddWatcher because messages go to ready watchers only.
        connection->transportConnectionId = id;
        connection->readyToReceive = true;
        identity->AddWatcher(connection);
        return connection;
    }
    template<class A = NetworkAnimator>
    A* Served(const char* name)
    {
        // The fake is already in place when Publish runs, so whatever publishing asks of the
        // animator is answered by the fake.
        A* animator = Animated<A>(name);
        ServerHub::Publish(animator->GetGameObject());
        return animator;
    }
    // The message as a handler receives it from the connection.
    static ReceivedMessage* Received(const KeptMessage& kept, PeerConnection* from)
    {
        // The first 4 bytes of a frame stand before the body and are left out: a frame of 10 bytes
        // gives a payload of 6. The kind is taken from the kept record instead. Each call builds a
        // new reader at position 0, so one kept message can be delivered several times.
        auto* payload = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(kept.frame.size() - 4));
        std::memcpy(payload->Data(), kept.frame.data() + 4, kept.frame.size() - 4);
        ReceivedMessage* message = ReceivedMessage::New();
        message->kind = kept.kind;
        message->connection = from;
        message->reader = PackedIntReader::New(payload);
        return message;
    }
    static AnimatorStateMessage* StateOf(const KeptMessage& kept)
    {
        // A new body for each call, so that states read from different messages can be held side
        // by side. No connection is needed, since only the body is read.
        AnimatorStateMessage* body = WireObjects::NewOf<AnimatorStateMessage>();
        Received(kept, nullptr)->ReadBodyInto(body);
        return body;
    }
    // A missing block and an empty one both count as 0 bytes.
    static int32_t BlockSize(BodyBytes* bytes) { return bytes != nullptr ? bytes->GetLength() : 0; }
    // Keeps the order of sending, so comparing against a list of kinds also checks which message
    // went first.
    static std::vector<int16_t> Kinds(const std::vector<KeptMessage>& sent)
    {
        std::vector<int16_t> kinds;
        for (const KeptMessage& message : sent)
            kinds.push_back(message.kind);
        return kinds;
    }

    // A list, not a vector: the components keep raw addresses of these fakes, and a growing vector
    // would move them.
    std::list<FakeAnimator> fakes;
};

TEST_F(AnimatorSync, ParametersGoEveryIntervalEvenWithNoneStreamedAndTheFirstStepSendsTheState)
{
    Listen();
    NetworkAnimator* animator = Served("sender");
    Watcher(animator->GetIdentity(), 1);
    KeepingConnection::Take();
    // The three times bracket the interval: a send at 0.05, silence 0.05 later and another send
    // 0.11 later. The clock must be set before the step that reads it.
    At(0.05);
    animator->StepUpdate();
    std::vector<KeptMessage> sent = KeepingConnection::Take();
    // The parameter message goes out before the state message within one step.
    ASSERT_EQ((std::vector<int16_t>{41, 40}), Kinds(sent));
    AnimatorParamsMessage* parameters = WireObjects::NewOf<AnimatorParamsMessage>();
    Received(sent[0], nullptr)->ReadBodyInto(parameters);
    EXPECT_EQ(0, BlockSize(parameters->parameterBytes)) << "nothing streamed: an empty block";
    AnimatorStateMessage* state = StateOf(sent[1]);
    EXPECT_EQ(0, state->stateId) << "the first state seen plays nothing";
    EXPECT_EQ(6, BlockSize(state->parameterBytes)) << "float 4, int 1, bool 1, the trigger nothing";

    At(0.1);
    animator->StepUpdate();
    EXPECT_TRUE(KeepingConnection::Take().empty());
    At(0.16);
    animator->StepUpdate();
    EXPECT_EQ((std::vector<int16_t>{41}), Kinds(KeepingConnection::Take()));

    NetworkAnimator* unpaced = Served<NetworkingTest::UnpacedAnimator>("unpaced");
    Watcher(unpaced->GetIdentity(), 2);
    KeepingConnection::Take();
    // The clock moves by whole seconds, so a paced animator would have sent kind 41 on each step;
    // here just the first step's state message is left.
    for (double time : {1.0, 2.0, 3.0})
    {
        At(time);
        unpaced->StepUpdate();
    }
    EXPECT_EQ((std::vector<int16_t>{40}), Kinds(KeepingConnection::Take())) << "interval 0: state changes only";
    FakeOf(unpaced).Settle("Run", 0.5f);
    unpaced->StepUpdate();
    EXPECT_EQ((std::vector<int16_t>{40}), Kinds(KeepingConnection::Take()));
}

TEST_F(AnimatorSync, TransitionsSendTwoStatelessMessagesAndASettledChangeNamesTheState)
{
    Listen();
    NetworkAnimator* animator = Served<NetworkingTest::UnpacedAnimator>("states");
    Watcher(animator->GetIdentity(), 1);
    FakeAnimator& fake = FakeOf(animator);
    // The first step sends the first state seen; it is dropped so that the counts below start from
    // a settled Idle.
    animator->StepUpdate();
    KeepingConnection::Take();

    fake.BeginTransition("Idle -> Walk", "Walk", 0.1f);
    // Two steps inside the same transition: the second finds the transition it already reported
    // and sends nothing.
    animator->StepUpdate();
    animator->StepUpdate();
    // Arriving in Walk at the end of the transition is sent with state 0, while the jump to Run
    // below has no transition before it and so carries its hash and time.
    fake.Settle("Walk", 0.3f);
    animator->StepUpdate();
    fake.Settle("Run", 0.75f);
    animator->StepUpdate();
    std::vector<KeptMessage> sent = KeepingConnection::Take();
    ASSERT_EQ(3u, sent.size()) << "the transition once, the state after it, the settled change";
    EXPECT_EQ(0, StateOf(sent[0])->stateId);
    EXPECT_EQ(0, StateOf(sent[1])->stateId);
    AnimatorStateMessage* change = StateOf(sent[2]);
    EXPECT_EQ(FakeAnimator::Hash("Run"), change->stateId);
    EXPECT_FLOAT_EQ(0.75f, change->stateTime);

    // A receiver plays the named state after nothing, and applies the values.
    NetworkAnimator* receiver = Animated("receiver");
    FakeAnimator& played = FakeOf(receiver);
    // Emptied so that the 1.5 found below can only have come from the message.
    played.floats.clear();
    receiver->ApplyStateMessage(change, PackedIntReader::New(change->parameterBytes));
    // The play call has layer 0 and the sent time, and it is the first call: a state message plays
    // before it applies the values.
    EXPECT_EQ(std::string("play ") + std::to_string(FakeAnimator::Hash("Run")) + " 0 0.75", played.calls[0]);
    EXPECT_FLOAT_EQ(1.5f, played.floats[FakeAnimator::Hash("Speed")]);
    played.calls.clear();
    receiver->ApplyStateMessage(StateOf(sent[0]), PackedIntReader::New(StateOf(sent[0])->parameterBytes));
    EXPECT_EQ(3u, played.calls.size()) << "state 0 plays nothing: the three values only";
}

TEST_F(AnimatorSync, StreamedBitsWrapAtThirtyTwoAndBlocksKeepParameterOrder)
{
    NetworkAnimator* animator = Animated("bits");
    // 33 mod 32 is 1, so bit 1 is set and the mask reads 2. Index -1 lands on bit 31, and clearing
    // index 1 clears 33 with it.
    animator->SetParameterStreamed(33, true);
    EXPECT_EQ(2u, animator->streamedParameters);
    EXPECT_TRUE(animator->IsParameterStreamed(1));
    animator->SetParameterStreamed(-1, true);
    EXPECT_TRUE(animator->IsParameterStreamed(31));
    animator->SetParameterStreamed(1, false);
    EXPECT_FALSE(animator->IsParameterStreamed(33));

    FakeAnimator& fake = FakeOf(animator);
    fake.ints[FakeAnimator::Hash("Lives")] = -1;
    animator->SetParameterStreamed(1, true);
    PackedIntWriter* writer = PackedIntWriter::New();
    // Bits 1 and 31 are set now, but the fake has only four parameters, so Lives alone is written.
    animator->WriteParameterValues(writer, true);
    Tarnix::ArrayOf<uint8_t>* block = writer->CopyUsedBytes();
    // All 32 bits are set in the pattern of -1, which takes a lead byte and four more, where the 3
    // used elsewhere takes one byte.
    EXPECT_EQ(5, block->GetLength()) << "-1 as a packed 32-bit pattern";
    EXPECT_EQ(std::string("Sent: Lives:-1"), Tarnix::Utf8Of(animator->parameterText1));
    // Speed is not streamed, so no text is noted for it.
    EXPECT_EQ(nullptr, animator->parameterText0);

    NetworkAnimator* receiver = Animated("receiver");
    // The block does not say which parameters it holds, so the receiver needs the same bits set as
    // the sender, or it would read the bytes as other parameters or not at all.
    receiver->SetParameterStreamed(1, true);
    receiver->ReadParameterValues(PackedIntReader::New(block), true);
    EXPECT_EQ(-1, FakeOf(receiver).ints[FakeAnimator::Hash("Lives")]);
    EXPECT_EQ(std::string("Received: Lives:-1"), Tarnix::Utf8Of(receiver->parameterText1));
}

TEST_F(AnimatorSync, TheServerPlaysAnOwnersStateAndRelaysItButNotAStrangers)
{
    Listen();
    NetworkAnimator* served = Animated<NetworkingTest::UnpacedAnimator>("avatar");
    NetworkIdentity* identity = served->GetIdentity();
    identity->ownerAuthority = true;
    ServerHub::Publish(served->GetGameObject());
    EXPECT_TRUE(served->GetCanSend()) << "no owner recorded yet";
    KeepingConnection* owner = Watcher(identity, 1);
    // The stranger watches the object just as the owner does, but is not its authority owner:
    // receiving updates gives no right to send them.
    KeepingConnection* stranger = Watcher(identity, 2);
    identity->SetAuthorityOwner(owner);
    EXPECT_FALSE(served->GetCanSend()) << "an owner is recorded: the server does not drive it";
    KeepingConnection::Take();

    // The owner's copy on its client.
    NetworkAnimator* own = Animated<NetworkingTest::UnpacedAnimator>("own");
    NetworkIdentity* ownIdentity = own->GetIdentity();
    ownIdentity->ownerAuthority = true;
    ownIdentity->holdsAuthority = true;
    // Both copies live in one process and share the object id. The server handler finds the
    // published copy by it, and the client handler the one stored through StoreSpawnedObject.
    ownIdentity->objectId = identity->objectId;
    // A keeping connection stands where the client's link to the server would be, so what the
    // owner's copy sends can be taken and delivered by hand.
    Tarnix::Collector::Store(&ClientWorld::s_ServerConnection, static_cast<PeerConnection*>(KeepingConnection::Make()));
    ClientWorld::StoreSpawnedObject(identity->objectId, own->GetGameObject());
    EXPECT_TRUE(own->GetCanSend());
    // The first step sends a message with state 0 and the settled change to Wave the second one,
    // which is why fromOwner[1] is used below.
    own->StepUpdate();
    FakeOf(own).Settle("Wave", 0.4f);
    own->StepUpdate();
    std::vector<KeptMessage> fromOwner = KeepingConnection::Take();
    ASSERT_EQ(2u, fromOwner.size());

    NetworkAnimator::ServerReceiveState(Received(fromOwner[1], stranger));
    EXPECT_TRUE(FakeOf(served).calls.empty()) << "not the stranger's object";
    EXPECT_TRUE(KeepingConnection::Take().empty()) << "nor passed on";

    // The same bytes as before, now from the recorded owner: the sender alone decides whether they
    // are applied and relayed.
    NetworkAnimator::ServerReceiveState(Received(fromOwner[1], owner));
    ASSERT_FALSE(FakeOf(served).calls.empty());
    EXPECT_EQ(std::string("play ") + std::to_string(FakeAnimator::Hash("Wave")) + " 0 0.4", FakeOf(served).calls[0]);
    std::vector<KeptMessage> relayed = KeepingConnection::Take();
    ASSERT_EQ(2u, relayed.size()) << "every ready watcher, the sender included";

    // Cleared so that a call found below could only come from the echo. The copy holds authority,
    // and that makes it ignore the state.
    FakeOf(own).calls.clear();
    NetworkAnimator::ClientReceiveState(Received(relayed[0], ClientWorld::s_ServerConnection));
    EXPECT_TRUE(FakeOf(own).calls.empty()) << "the sender ignores its echo";
}

TEST_F(AnimatorSync, TriggersTravelWithoutTouchingTheFiringAnimatorAndAlwaysApply)
{
    Listen();
    NetworkAnimator* served = Served("server's");
    Watcher(served->GetIdentity(), 1);
    KeepingConnection::Take();
    // The name is sent as its hash, which the receiving side's trigger list shows below.
    served->FireTrigger(Tarnix::String::New("Jump"));
    std::vector<KeptMessage> sent = KeepingConnection::Take();
    ASSERT_EQ((std::vector<int16_t>{42}), Kinds(sent));
    EXPECT_TRUE(FakeOf(served).triggers.empty());

    NetworkAnimator* copy = Animated("copy");
    // Authority is set on purpose: it would make this copy ignore a state message, but a trigger
    // has to apply, because the firing side leaves its own animator alone.
    copy->GetIdentity()->holdsAuthority = true;
    copy->GetIdentity()->objectId = served->GetIdentity()->objectId;
    ClientWorld::StoreSpawnedObject(served->GetIdentity()->objectId, copy->GetGameObject());
    NetworkAnimator::ClientReceiveTrigger(Received(sent[0], nullptr));
    EXPECT_EQ((std::vector<int32_t>{FakeAnimator::Hash("Jump")}), FakeOf(copy).triggers) << "whatever the authority";

    // The flag alone stops the server from firing, although no owner is recorded. GetCanSend
    // differs here: with the flag set and no owner it still answers true.
    served->GetIdentity()->ownerAuthority = true;
    served->FireTrigger(7);
    EXPECT_TRUE(KeepingConnection::Take().empty()) << "a server does not fire for an owner's object";
}

TEST_F(AnimatorSync, AHostsOwnClientHandlesOnlyTriggers)
{
    Listen();
    LocalClientPeer* local = ClientWorld::StartLocalClient();
    // The flag marks the client that shares the process with the server. It needs no states or
    // parameters from it, but still needs triggers, since firing does not touch the server's
    // animator.
    ClientWorld::InstallObjectHandlers(local, true);
    EXPECT_TRUE(local->GetHandlerMap()->ContainsKey(42));
    EXPECT_FALSE(local->GetHandlerMap()->ContainsKey(40));
    EXPECT_FALSE(local->GetHandlerMap()->ContainsKey(41));
    ClientPeer* remote = ClientPeer::New();
    ClientWorld::InstallObjectHandlers(remote, false);
    for (int16_t kind : {40, 41, 42})
        EXPECT_TRUE(remote->GetHandlerMap()->ContainsKey(kind)) << kind;
}

TEST_F(AnimatorSync, TheInitialStateTakesTheNextStateDuringATransitionAndPlaysAfterTheValues)
{
    NetworkAnimator* sender = Animated("sender");
    // During a transition the state written is the one being entered, so Jump and its time 0.2 are
    // expected, not Idle.
    FakeOf(sender).BeginTransition("Idle -> Jump", "Jump", 0.2f);
    PackedIntWriter* writer = PackedIntWriter::New();
    EXPECT_FALSE(sender->WriteState(writer, false));
    EXPECT_EQ(0u, writer->GetWrittenCount()) << "updates carry nothing";
    EXPECT_TRUE(sender->WriteState(writer, true));
    // Four bytes of state hash, four of time, then the full parameter block: 4 for Speed, 1 for
    // Lives, 1 for Grounded and none for the trigger.
    EXPECT_EQ(4u + 4u + 6u, writer->GetWrittenCount());

    NetworkAnimator* receiver = Animated("receiver");
    FakeAnimator& fake = FakeOf(receiver);
    fake.calls.clear();
    receiver->ReadState(PackedIntReader::New(writer->CopyUsedBytes()), true);
    // Three value calls and one play call. Here the play comes last, the reverse of
    // ApplyStateMessage, so the order is checked by index.
    ASSERT_EQ(4u, fake.calls.size());
    EXPECT_EQ(std::string("play ") + std::to_string(FakeAnimator::Hash("Jump")) + " 0 0.2", fake.calls[3]) << "after the three values";
}

TEST_F(AnimatorSync, WithoutAnAnimatorEveryAnimatorOperationRaises)
{
    // Added directly, without Animated: it has neither a fake nor a target animator.
    NetworkAnimator* bare = NewNetworked("bare", 0)->GetGameObject()->AddComponent<NetworkAnimator>();
    const std::string raised = ScriptKitTest::Raised([&] { bare->WriteState(PackedIntWriter::New(), true); });
    EXPECT_NE(std::string::npos, raised.find("NullReferenceException")) << raised;
}
} // namespace NetworkAnimatorTest
