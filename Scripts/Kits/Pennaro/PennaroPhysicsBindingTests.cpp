// The kit's physics seams over the engine's 3-D colliders, as the kit registers them: the legacy
// button pressed through a real box collider and real rays (with real boxes in front of it), a
// button without a collider given a real box, the sprites' box and mesh colliders, and the UI
// manager's ray.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Physics/PhysicsComponents.h"
#include "Scripts/Kits/Pennaro/PennaroPhysicsBinding.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonPhysicsCalls.h"
#include "Scripts/Kits/Pennaro/sprites/ButtonTestSupport.h"
#include "Scripts/Kits/Pennaro/sprites/SpriteColliderCalls.h"
#include "Scripts/Kits/Pennaro/sprites/pnroButton.h"
#include "Scripts/Kits/Pennaro/ui/UICastCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PennaroPhysicsBindingTest
{
using namespace Pennaro;
using namespace PennaroTest;
using Log = std::vector<std::string>;

const TE::Vector3 kBox{20.0f, 20.0f, 1.0f};

class PennaroPhysicsBindingTests : public ButtonFixture
{
protected:
    void SetUp() override
    {
        ButtonFixture::SetUp();
        // The fixture's doubles give way to the calls the kit's registration installs.
        InstallPennaroPhysicsBinding();
    }
    static std::string Script(const std::string& lines) { return "trelm-input 1\nscreen 200 100 1 0 0 0 0\n" + lines; }

    // A button over (40..60, 40..60) with a real box collider of 20 x 20 x 1 units.
    pnroButton* NewSolidButton()
    {
        return NewButton("button", 50, 50, [](pnroButton* button) {
            button->pressedScale = 1.0f;
            Tarnix::Collector::StoreReference(&button->clickedSpriteName, Text("button_hit"));
            button->GetGameObject()->AddComponent<TE::BoxCollider>()->SetSize(kBox);
        });
    }
    void NewSolidBlocker(float z) { NewBlocker("blocker", 50, 50, z)->AddComponent<TE::BoxCollider>()->SetSize(kBox); }
};

TEST_F(PennaroPhysicsBindingTests, TheLegacyButtonPressesThroughRealCollidersAndRays)
{
    const Log pressed = {"started 1 @1", "held 1 @1", "held 1 @2", "message 2 @3", "ended 2 @3", "clicked 2 @3"};
    const struct
    {
        const char* name;
        float blocker; // the blocking box's depth; 0 for none
        const char* touches;
        Log log;
    } cases[] = {
        {"a tap on the box", 0.0f, "1 touch 0 0 50 50\n3 touch 0 3 50 50\n", pressed},
        {"a tap beside it", 0.0f, "1 touch 0 0 150 50\n3 touch 0 3 150 50\n", {}},
        {"a box more than 0.01 in front takes the press", -0.02f, "1 touch 0 0 50 50\n3 touch 0 3 50 50\n", {}},
        {"a box within 0.01 in front does not", -0.005f, "1 touch 0 0 50 50\n3 touch 0 3 50 50\n", pressed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        pnroButton* button = NewSolidButton();
        if (c.blocker != 0.0f)
            NewSolidBlocker(c.blocker);
        Replay(Script(c.touches), 40);
        EXPECT_EQ(c.log, TakeButtonLog());
        TE::Object::DestroyImmediate(button->GetGameObject());
        buttons.clear();
        for (TE::GameObject* blocker : blockers)
            TE::Object::DestroyImmediate(blocker);
        blockers.clear();
    }
    EXPECT_EQ(std::vector<std::string>(), Errors());
}

// Set-up finds no collider (the fixture's stand-in is none to the engine) and adds a real box,
// kept at the engine's size across the face and the kit's depth.
TEST_F(PennaroPhysicsBindingTests, AButtonWithoutAColliderGetsARealBox)
{
    pnroButton* button = NewButton("button", 50, 50);
    auto* box = button->GetGameObject()->GetComponent<TE::BoxCollider>();
    ASSERT_TRUE(TE::Object::op_Implicit(box));
    EXPECT_EQ(box, ButtonPhysics::GetCollider(button->GetGameObject()));
    EXPECT_NE(0.0f, box->GetSize().z);
    EXPECT_EQ(std::vector<std::string>(), Errors());
}

TEST_F(PennaroPhysicsBindingTests, SpriteCollidersAndTheUIRayAreTheEnginesOwn)
{
    TE::GameObject* object = NewBlocker("solid", 50, 50, 0.0f);
    EXPECT_FALSE(SolidColliders::HasAny(object));
    TE::Component* box = SolidColliders::AddBox(object);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(box, SolidColliders::GetBox(object));
    EXPECT_EQ(box, SolidColliders::FirstCollider(object));
    SolidColliders::SetBox(box, TE::Vector3{1.0f, 2.0f, 0.0f}, kBox);
    TE::Vector3 centre{}, size{};
    ASSERT_TRUE(SolidColliders::GetBoxShape(box, centre, size));
    EXPECT_EQ((TE::Vector3{1.0f, 2.0f, 0.0f}), centre);
    EXPECT_EQ(kBox, size);
    EXPECT_TRUE(SolidColliders::HasAny(object));
    EXPECT_EQ(nullptr, SolidColliders::GetMesh(object));
    EXPECT_EQ(nullptr, SolidColliders::GetRigidbody(object));

    // The UI manager's ray finds the box (centre offset included), and misses beside it.
    TE::Ray down{TE::Vector3{51.0f, 52.0f, -10.0f}, TE::Vector3{0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(box, UICast::Raycast(down, 100.0f, -1));
    TE::Ray beside{TE::Vector3{150.0f, 52.0f, -10.0f}, TE::Vector3{0.0f, 0.0f, 1.0f}};
    EXPECT_EQ(nullptr, UICast::Raycast(beside, 100.0f, -1));
    EXPECT_EQ(nullptr, UICast::Raycast(down, 100.0f, 0)) << "no layer of the mask";
    EXPECT_EQ(std::vector<std::string>(), Errors());
}
} // namespace PennaroPhysicsBindingTest
