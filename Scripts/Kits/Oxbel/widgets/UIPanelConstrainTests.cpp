// A panel keeping content inside its clip area (moved at once or sprung there on the unscaled
// clock), and the kinematic body a root panel gets under a 3-D event camera (through the physics
// seam's and the event-camera link's doubles).
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/KitLinks.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <map>
#include <vector>

namespace UIPanelConstrainTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;

namespace
{
// The seam's bodies by object instance id: (kinematic, gravity).
struct Body
{
    // The defaults are the opposite of what the test expects of a panel's body, so a body that was
    // added but never configured fails both checks.
    bool kinematic = false;
    bool gravity = true;
};
// Keyed by id and kept across all the cases of the loop; each case looks only at the id of its own
// panel.
std::map<int32_t, Body> s_Bodies;
// The camera and mode sit at namespace level because the lambdas that answer for them capture
// nothing.
TE::Camera* s_EventCamera = nullptr;
int32_t s_EventMode = -1;
} // namespace

class UIPanelConstrainTests : public OxbelTest::WidgetFixture
{
protected:
    // A vector lets one EXPECT_EQ compare all three coordinates. The comparison is exact, which
    // works here because the expected places are small whole numbers.
    static std::vector<float> Position(TE::Transform* t)
    {
        const TE::Vector3 p = t->GetLocalPosition();
        return {p.x, p.y, p.z};
    }
};

TEST_F(UIPanelConstrainTests, ContentIsBroughtInsideTheSoftClipAtOnceOrByASpring)
{
    UIPanel* panel = NewPanel("Panel");
    panel->SetClipping(int32_t(UIPanel::ClipMode::SoftEdges));
    panel->SetBaseClipRegion({0, 0, 200, 100});
    panel->SetClipSoftness({4, 4});
    QuadTestWidget* quad = NewQuad("content", panel->GetGameObject(), 0, NewMaterial("M"));
    // With the quad centred on its position, as the numbers below assume, its edges lie 25 to each
    // side.
    quad->SetDimensions(50, 50);
    quad->GetTransform()->SetLocalPosition({90, 0, 0});

    // Its right edge at 115, the area's (soft edge left out) at 96.
    EXPECT_TRUE(panel->ConstrainTarget(quad->GetTransform(), true));
    // The area spans -100 to 100 in x, less 4 at each side, so the shift is 96 - 115 = -19 and x
    // becomes 90 - 19 = 71. In y the quad covers -25 to 25, within -46 to 46, and stays at 0.
    EXPECT_EQ((std::vector<float>{71, 0, 0}), Position(quad->GetTransform()));
    // The right edge now lies exactly on the limit of 96, so this also pins that touching counts
    // as inside.
    EXPECT_FALSE(panel->ConstrainTarget(quad->GetTransform(), true)) << "inside now";

    // Not at once: a spring towards the place, on the unscaled clock, in local space.
    quad->GetTransform()->SetLocalPosition({0, -80, 0});
    EXPECT_TRUE(panel->ConstrainTarget(quad->GetTransform(), false));
    // The call only sets up the spring; the content has not moved yet.
    EXPECT_EQ((std::vector<float>{0, -80, 0}), Position(quad->GetTransform()));
    auto* spring = quad->GetComponent<SpringPosition>();
    ASSERT_TRUE(IsLive(spring));
    EXPECT_TRUE(spring->GetEnabled());
    // The bottom edge is at -80 - 25 = -105 and the limit at -50 + 4 = -46, so the shift is 59 and
    // the target y is -80 + 59 = -21.
    EXPECT_EQ(-21.0f, spring->target.y);
    EXPECT_EQ(13.0f, spring->strength);
    EXPECT_TRUE(spring->useUnscaledTime);
    EXPECT_FALSE(spring->worldSpace);

    // Moving at once stops the spring.
    quad->GetTransform()->SetLocalPosition({0, 80, 0});
    // This overload takes the bounds from the caller, given in the panel's space. The top edge at
    // 105 exceeds the limit of 46 by 59, hence 80 - 59 = 21.
    EXPECT_TRUE(panel->ConstrainTarget(quad->GetTransform(), TE::Bounds::FromCenterAndSize({0, 80, 0}, {50, 50, 0}), true));
    EXPECT_EQ((std::vector<float>{0, 21, 0}), Position(quad->GetTransform()));
    // The spring is disabled, not removed, so the pointer fetched earlier still serves. Left
    // enabled, it would go on pulling towards its old target of -21.
    EXPECT_FALSE(spring->GetEnabled());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UIPanelConstrainTests, ARootPanelUnderAThreeDEventCameraIsOneKinematicBodyWithoutGravity)
{
    // Both tables are saved by value, since the references used below change the shared ones in
    // place.
    const PhysicsCalls savedCalls = GetPhysicsCalls();
    const KitLinks savedLinks = GetKitLinks();
    PhysicsCalls& calls = GetPhysicsCalls();
    // The object's transform stands in for the body component: it is non-null and leads back to
    // its object, which is how the setters below find the map entry.
    calls.rigidbodyOf = [](TE::GameObject* g) -> TE::Component* { return s_Bodies.count(g->GetInstanceID()) ? g->GetTransform() : nullptr; };
    calls.addRigidbody = [](TE::GameObject* g) -> TE::Component* {
        s_Bodies[g->GetInstanceID()] = Body{};
        return g->GetTransform();
    };
    calls.setKinematic = [](TE::Component* c, bool v) { s_Bodies[c->GetGameObject()->GetInstanceID()].kinematic = v; };
    calls.setUseGravity = [](TE::Component* c, bool v) { s_Bodies[c->GetGameObject()->GetInstanceID()].gravity = v; };
    GetKitLinks().eventCameraForLayer = [](int32_t, int32_t* mode) -> TE::Camera* {
        *mode = s_EventMode;
        return s_EventCamera;
    };
    GetKitLinks().eventModeOf = [](TE::Camera* camera) { return camera == s_EventCamera ? s_EventMode : -1; };
    GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
    gameObjects.push_back(cameraObject.GetInstanceID());
    Tarnix::Collector::StoreReference(&s_EventCamera, static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&cameraObject))->GetComponent<TE::Camera>());

    const struct
    {
        RaycastMode mode;
        bool child;
        bool body;
    } cases[] = {
        {RaycastMode::World3D, false, true},
        {RaycastMode::UI3D, false, true},
        {RaycastMode::UI3D, true, false},
        {RaycastMode::World2D, false, false},
        {RaycastMode::UI2D, false, false},
    };
    for (const auto& c : cases)
    {
        // Set before the panel is created, because the links read the mode at the moment they are
        // called.
        s_EventMode = int32_t(c.mode);
        UIPanel* root = NewPanel("root");
        UIPanel* panel = root;
        if (c.child)
        {
            TE::GameObject* child = NewWrapped("child");
            // Parented before the panel component is added, so that the new panel already has one
            // above it when it starts.
            child->GetTransform()->SetParent(root->GetTransform(), false);
            panel = child->AddComponent<UIPanel>();
            panel->StartMessage();
        }
        // In the child case this is the child's id; the root above it is a separate panel and is
        // not checked there.
        const int32_t id = panel->GetGameObject()->GetInstanceID();
        // Looked up with count because indexing the map would insert a body for a missing id.
        EXPECT_EQ(c.body, s_Bodies.count(id) == 1) << int32_t(c.mode) << (c.child ? " child" : " root");
        if (c.body)
        {
            EXPECT_TRUE(s_Bodies[id].kinematic);
            EXPECT_FALSE(s_Bodies[id].gravity);
        }
    }
    // The checks in the loop are EXPECTs, which do not return on failure, so the shared tables are
    // restored even when a case fails.
    GetPhysicsCalls() = savedCalls;
    GetKitLinks() = savedLinks;
    s_Bodies.clear();
    Tarnix::Collector::StoreReference(&s_EventCamera, static_cast<TE::Camera*>(nullptr));
}
} // namespace UIPanelConstrainTest
