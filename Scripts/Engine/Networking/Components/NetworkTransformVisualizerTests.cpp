// The transform visualiser's visual object: made at set-up from the prefab, following the
// received target (position, body velocity, rotation, the 2-D angle when both bodies exist) from
// the first fixed step, left alone and then removed on the owning client, absent without a prefab.
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransform.h"
#include "Scripts/Engine/Networking/Components/NetworkTransformVisualizer.h"
#include "Scripts/Engine/Networking/Components/SessionTestSupport.h"
#include "Scripts/Engine/Networking/Components/SyncTexts.h"
#include "Scripts/Engine/Networking/Objects/NetworkIdentity.h"
#include "Scripts/Engine/Networking/Peers/ClientPeer.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetworkTransformVisualizerTest
{
using namespace TrelmEngine;
using namespace TrelmEngine::Networking;

class Visualizers : public NetworkingTest::SessionTest
{
protected:
    void TearDown() override
    {
        ClientPeer::SetRunning(false);
        SessionTest::TearDown();
    }
    // A client's copy of a body with a visualiser whose prefab has a body of its own.
    NetworkTransformVisualizer* Watching(bool both)
    {
        ClientPeer::SetRunning(true);
        NetworkIdentity* identity = NewNetworked("watched", 0);
        GameObject* object = identity->GetGameObject();
        object->GetTransform()->SetPosition(Vector3{4, 0, 0});
        object->AddComponent<Rigidbody>()->SetUseGravity(false);
        NetworkTransform* transform = object->AddComponent<NetworkTransform>();
        transform->motionSource = MotionSource::Body3D;
        // One object takes one kind of body: the 2-D one lives beside it.
        if (both)
            Tarnix::Collector::StoreReference(&transform->body2D, NewWrapped("flat body")->AddComponent<Rigidbody2D>());
        NetworkTransformVisualizer* visualizer = object->AddComponent<NetworkTransformVisualizer>();
        GameObject* prefab = NewWrapped("visual prefab");
        prefab->AddComponent<Rigidbody>()->SetUseGravity(false);
        visualizer->SetVisualPrefab(prefab);
        identity->MarkRoles(true, false);
        visualizer->OnClientStarted();
        if (visualizer->visualObject != nullptr)
            gameObjects.push_back(visualizer->visualObject->GetInstanceID());
        return visualizer;
    }
};

TEST_F(Visualizers, TheVisualFollowsTheTargetFromTheFirstStep)
{
    NetworkTransformVisualizer* visualizer = Watching(false);
    GameObject* visual = visualizer->visualObject;
    ASSERT_NE(nullptr, visual);
    EXPECT_EQ((Vector3{4, 0, 0}), visual->GetTransform()->GetPosition()) << "made where the object stands";
    EXPECT_EQ((std::vector<std::string>{SyncTexts::kVisualizerNoShader}), Warnings()) << "no line shader in this build's data";

    visualizer->FixedUpdate();
    EXPECT_EQ((Vector3{0, 0, 0}), visual->GetTransform()->GetPosition()) << "before any record the target is the origin";

    NetworkTransform* watched = visualizer->watchedTransform;
    watched->targetPosition = Vector3{2, 1, 0};
    watched->targetVelocity = Vector3{0, 3, 0};
    watched->targetRotation = Quaternion::Euler(0, 45, 0);
    visualizer->FixedUpdate();
    EXPECT_EQ((Vector3{2, 1, 0}), visual->GetTransform()->GetPosition());
    EXPECT_EQ((Vector3{0, 3, 0}), visual->GetComponent<Rigidbody>()->GetVelocity());
    EXPECT_TRUE(visual->GetTransform()->GetRotation() == Quaternion::Euler(0, 45, 0));
}

TEST_F(Visualizers, WithBothBodiesTheTwoDAngleTurnsTheVisual)
{
    NetworkTransformVisualizer* visualizer = Watching(true);
    visualizer->watchedTransform->targetRotation = Quaternion::Euler(0, 45, 0);
    visualizer->watchedTransform->targetAngle2D = 30;
    visualizer->FixedUpdate();
    EXPECT_TRUE(visualizer->visualObject->GetTransform()->GetRotation() == Quaternion::Euler(0, 0, 30));
}

TEST_F(Visualizers, TheOwnerLeavesItsVisualAndThenLosesIt)
{
    NetworkTransformVisualizer* visualizer = Watching(false);
    NetworkIdentity* identity = visualizer->GetIdentity();
    identity->ownerAuthority = true;
    identity->holdsAuthority = true;
    visualizer->watchedTransform->targetPosition = Vector3{9, 9, 9};
    visualizer->FixedUpdate();
    EXPECT_EQ((Vector3{4, 0, 0}), visualizer->visualObject->GetTransform()->GetPosition());
    visualizer->OnAuthorityGained();
    EXPECT_EQ(nullptr, visualizer->visualObject);
}

TEST_F(Visualizers, WithoutAPrefabThereIsNoVisual)
{
    NetworkTransformVisualizer* bare = NewNetworked("bare", 0)->GetGameObject()->AddComponent<NetworkTransformVisualizer>();
    bare->OnClientStarted();
    bare->FixedUpdate();
    EXPECT_EQ(nullptr, bare->visualObject);
    EXPECT_TRUE(Warnings().empty()) << "nothing was set up";
}
} // namespace NetworkTransformVisualizerTest
