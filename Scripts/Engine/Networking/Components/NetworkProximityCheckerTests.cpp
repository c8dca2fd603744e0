// Proximity-based visibility with real colliders: the range is strict, a connection is judged by
// its first live player, hideFromAll leaves only the owner, the rebuilds follow the interval on
// engine time while a server runs, 3-D and 2-D overlaps find the players' connections, and
// hiding switches every renderer of the hierarchy.
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkProximityChecker.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/PeerConnection.h"
#include "Scripts/Engine/Networking/Peers/ServerHub.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <gtest/gtest.h>

namespace NetworkProximityCheckerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;
using NetworkingTest::Fake;
using NetworkingTest::FakeEvent;
using ScriptKitTest::RendererEnabled;

// Builds the objects these tests share on top of the session fixture: a checked object, players
// tied to a connection, and connections made through the fake transport.
class Proximity : public NetworkingTest::SessionTest
{
protected:
    NetworkProximityChecker* Checked(const char* name, Vector3 position)
    {
        // The checker keeps its constructor defaults, so the tests below work with a range of 10,
        // an interval of 1 second and the 3-D method unless they change them.
        NetworkIdentity* identity = NewNetworked(name, 0);
        identity->GetGameObject()->GetTransform()->SetPosition(position);
        return identity->GetGameObject()->AddComponent<NetworkProximityChecker>();
    }
    // A player of the connection under the number, at the position.
    GameObject* Player(PeerConnection* connection, int16_t number, Vector3 position)
    {
        NetworkIdentity* identity = NewNetworked("player", 0);
        identity->GetGameObject()->GetTransform()->SetPosition(position);
        // The link is made in both directions: AcceptsWatcher walks from the connection to its
        // player slots, while CollectWatchers goes from a collider's identity back to its
        // connection.
        connection->PutPlayerSlot(PlayerSlot{number, identity, identity->GetGameObject()});
        identity->SetPlayerLink(connection, number);
        return identity->GetGameObject();
    }
    PeerConnection* Connect(int32_t id)
    {
        // The connect event only waits in the fake transport until FrameUpdate lets the hub
        // process it, so the connection can be looked up by its id afterwards.
        Fake().Push(ServerHub::GetHostId(), FakeEvent{TransportEventType::ConnectEvent, id, 0, {}, 0});
        ServerHub::FrameUpdate();
        return (*ServerHub::GetConnections())[id];
    }
};

TEST_F(Proximity, ThePlayerMustBeStrictlyInsideTheRange)
{
    NetworkProximityChecker* checker = Checked("seen", Vector3{0, 0, 0});
    struct Case
    {
        float x;
        bool seen;
    };
    // Exactly 10 fails because the comparison is strict, 9.999 passes, and -3 shows that the
    // distance has no sign.
    for (Case c : {Case{10.0f, false}, Case{9.999f, true}, Case{-3.0f, true}, Case{25.0f, false}})
    {
        // A new connection for each case keeps an earlier player from being the first live one and
        // deciding the result.
        PeerConnection* connection = PeerConnection::New();
        Player(connection, 0, Vector3{c.x, 0, 0});
        EXPECT_EQ(c.seen, checker->AcceptsWatcher(connection)) << c.x;
    }
    // With no slots the loop in AcceptsWatcher never runs, and the answer is false.
    EXPECT_FALSE(checker->AcceptsWatcher(PeerConnection::New())) << "no player";
}

TEST_F(Proximity, AConnectionIsJudgedByItsFirstLivePlayer)
{
    NetworkProximityChecker* checker = Checked("seen", Vector3{0, 0, 0});
    PeerConnection* far = PeerConnection::New();
    // The destroyed player stood at distance 1, inside the range. If its slot still counted, the
    // connection would be accepted, so the refusal proves that the slot at 20 decided.
    TrelmEngine::Object::DestroyImmediate(Player(far, 0, Vector3{1, 0, 0}));
    Player(far, 1, Vector3{20, 0, 0});
    EXPECT_FALSE(checker->AcceptsWatcher(far)) << "the second slot is out of range";
    PeerConnection* near = PeerConnection::New();
    // The mirror case: the destroyed player was out of range at 40 and the live one stands at 2,
    // so stopping at the dead slot would wrongly refuse.
    TrelmEngine::Object::DestroyImmediate(Player(near, 0, Vector3{40, 0, 0}));
    Player(near, 1, Vector3{2, 0, 0});
    EXPECT_TRUE(checker->AcceptsWatcher(near));
}

TEST_F(Proximity, HiddenFromAllLeavesOnlyTheOwner)
{
    NetworkProximityChecker* checker = Checked("hidden", Vector3{0, 0, 0});
    checker->hideFromAll = true;
    PeerConnection* owner = PeerConnection::New();
    Player(owner, 0, Vector3{1, 0, 0});
    // The owner's player is only 1 away, so the refusal comes from the flag and not from the
    // distance.
    EXPECT_FALSE(checker->AcceptsWatcher(owner));
    Tarnix::List<PeerConnection*>* watchers = Tarnix::List<PeerConnection*>::New();
    EXPECT_TRUE(checker->CollectWatchers(watchers, false));
    EXPECT_EQ(0, watchers->Count()) << "no owner";
    // Linking the checked object's own identity to the connection is what makes it the owner. The
    // player created above belongs to the same connection but is a different object.
    checker->GetIdentity()->SetPlayerLink(owner, 0);
    EXPECT_TRUE(checker->CollectWatchers(watchers, false));
    ASSERT_EQ(1, watchers->Count());
    EXPECT_EQ(owner, (*watchers)[0]);
}

TEST_F(Proximity, OverlapsFindThePlayersConnectionsIn3DAnd2D)
{
    struct Case
    {
        ProximityMethod method;
        bool threeD;
    };
    // Each round uses the collider type that matches its method, since 3-D and 2-D overlaps look
    // at separate kinds of collider.
    for (Case c : {Case{ProximityMethod::Physics3D, true}, Case{ProximityMethod::Physics2D, false}})
    {
        NetworkProximityChecker* checker = Checked("watched", Vector3{0, 0, 0});
        checker->proximityMethod = c.method;
        PeerConnection* near = PeerConnection::New();
        PeerConnection* far = PeerConnection::New();
        // With the default range of 10, the player at 4 is inside and the one at 30 is far
        // outside, whatever the size of their colliders.
        GameObject* nearPlayer = Player(near, 0, Vector3{4, 0, 0});
        GameObject* farPlayer = Player(far, 0, Vector3{30, 0, 0});
        if (c.threeD)
        {
            nearPlayer->AddComponent<SphereCollider>();
            farPlayer->AddComponent<SphereCollider>();
        }
        else
        {
            nearPlayer->AddComponent<BoxCollider2D>();
            farPlayer->AddComponent<BoxCollider2D>();
        }
        Tarnix::List<PeerConnection*>* watchers = Tarnix::List<PeerConnection*>::New();
        EXPECT_TRUE(checker->CollectWatchers(watchers, true));
        ASSERT_EQ(1, watchers->Count()) << (c.threeD ? "3-D" : "2-D");
        EXPECT_EQ(near, (*watchers)[0]);
        TrelmEngine::Object::DestroyImmediate(nearPlayer);
        TrelmEngine::Object::DestroyImmediate(farPlayer);
    }
    NetworkProximityChecker* other = Checked("other", Vector3{0, 0, 0});
    // The value 5 matches neither branch of CollectWatchers, which then falls through to its final
    // false.
    other->proximityMethod = static_cast<ProximityMethod>(5);
    Tarnix::List<PeerConnection*>* watchers = Tarnix::List<PeerConnection*>::New();
    EXPECT_FALSE(other->CollectWatchers(watchers, true)) << "no answer from an unknown method";
}

TEST_F(Proximity, TheServerRebuildsAtMostOncePerIntervalOfEngineTime)
{
    NetworkProximityChecker* checker = Checked("watched", Vector3{0, 0, 0});
    At(2.0);
    // Two seconds exceed the interval, so the missing server alone stops Update. It returns before
    // writing the stamp, which stays at 0.
    checker->Update();
    EXPECT_EQ(0.0f, checker->lastVisibilityUpdate) << "no server";

    ASSERT_TRUE(ServerHub::OpenPort(7777));
    PeerConnection* connection = Connect(1);
    ServerHub::MarkReadyFor(connection);
    // The player and its collider exist before the object is published and rebuilt, so an overlap
    // can find the connection at distance 4.
    GameObject* player = Player(connection, 0, Vector3{4, 0, 0});
    SphereCollider* body = player->AddComponent<SphereCollider>();
    ServerHub::Publish(checker->GetGameObject());
    Tarnix::List<PeerConnection*>* watchers = checker->GetIdentity()->GetWatchers();
    ASSERT_NE(nullptr, watchers);
    // The stamp is still 0 and the time is 2.0, so this first update with a running server is due
    // at once.
    checker->Update();
    EXPECT_EQ(2.0f, checker->lastVisibilityUpdate);
    // A rebuild may put a new list in place of the one fetched earlier, so the connection is
    // accepted in either of them.
    EXPECT_TRUE(watchers->Contains(connection) || checker->GetIdentity()->GetWatchers()->Contains(connection));

    // The player's collider leaves the range (the physics scene keeps a shape's pose until it steps).
    TrelmEngine::Object::DestroyImmediate(body);
    At(2.6);
    // The collider is already gone, yet the connection remains a watcher, which shows that the
    // list changes at a rebuild and not when the player leaves.
    checker->Update();
    EXPECT_EQ(2.0f, checker->lastVisibilityUpdate) << "0.6 s later: no rebuild";
    EXPECT_TRUE(checker->GetIdentity()->GetWatchers()->Contains(connection));
    At(3.2);
    // 3.2 - 2.0 is 1.2, more than the interval of 1, so this update rebuilds, and the overlap no
    // longer finds a collider of the player.
    checker->Update();
    EXPECT_FLOAT_EQ(3.2f, checker->lastVisibilityUpdate);
    EXPECT_FALSE(checker->GetIdentity()->GetWatchers()->Contains(connection)) << "the player left the range";
    ClearLog();
}

TEST_F(Proximity, HidingSwitchesEveryRendererOfTheHierarchy)
{
    NetworkProximityChecker* checker = Checked("parent", Vector3{0, 0, 0});
    GameObject* parent = checker->GetGameObject();
    MeshRenderer* own = parent->AddComponent<MeshRenderer>();
    // Three levels are needed: a version that handled just the direct children would pass for the
    // child and fail for the grandchild.
    GameObject* child = NewWrapped("child");
    child->GetTransform()->SetParent(parent->GetTransform());
    MeshRenderer* childRenderer = child->AddComponent<MeshRenderer>();
    GameObject* grandchild = NewWrapped("grandchild");
    grandchild->GetTransform()->SetParent(child->GetTransform());
    MeshRenderer* grandchildRenderer = grandchild->AddComponent<MeshRenderer>();
    checker->OnHostVisibility(false);
    EXPECT_FALSE(RendererEnabled(own));
    EXPECT_FALSE(RendererEnabled(childRenderer));
    EXPECT_FALSE(RendererEnabled(grandchildRenderer));
    // Showing must travel the same path as hiding, so the deepest and the topmost renderer are
    // checked again.
    checker->OnHostVisibility(true);
    EXPECT_TRUE(RendererEnabled(grandchildRenderer));
    EXPECT_TRUE(RendererEnabled(own));
}
} // namespace NetworkProximityCheckerTest
