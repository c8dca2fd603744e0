// Character controllers: the settings check and the scaled capsule, the stored form, moves that
// climb steps, refuse taller ones and slide along walls, the grounded fall speed, and hit
// handlers that move the transform or destroy the controller.
#include "Modules/Physics/Public/CharacterController.h"

#include "Modules/Physics/ContactRecorderTestSupport.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsTestFixture.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Platform/PhysicsKit/PhysicsKitController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <cmath>
#include <string>

namespace
{
using CharacterControllerTests = PhysicsTestFixture;

// The stored form of version 1.
struct OldControllerRecord
{
    // The fields before Align stand for what the base collider stores, so the names and their
    // order must match its form. Slope 60 lies above the cap of 45, and radius 0.5 differs from
    // the default 0.3, so the test can tell read values from defaults.
    PPtr<Object> material;
    bool isTrigger = false;
    bool enabled = true;
    float height = 2, radius = 0.5f, slopeLimit = 60, stepOffset = 0.3f, skinWidth = 0.08f, minMoveDistance = 0;
    Vector3f center;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slopeLimit, "m_SlopeLimit");
        transfer.Transfer(stepOffset, "m_StepOffset");
        transfer.Transfer(skinWidth, "m_SkinWidth");
        transfer.Transfer(minMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
};

// The size is given in full edge lengths: 4 along x around a centre at 3 spans x from 1 to 5.
BoxCollider& MakeBox(GameObject& gameObject, const Vector3f& size)
{
    BoxCollider& box = *static_cast<BoxCollider*>(GameObjectUtility::AddComponent(gameObject, BoxCollider::GetTypeStatic()));
    box.SetSize(size);
    return box;
}

float FeetHeight(CharacterController& controller)
{
    // The capsule's bottom: centre - (height / 2 + radius).
    const PhysicsKit::ExtendedVec3 at = controller.GetKitController()->GetPosition();
    // With the default capsule at scale 1 this is the centre's y minus 1.0 (0.7 + 0.3), so a
    // centre at 1.08 means feet at 0.08.
    return float(at.y) - (0.5f * controller.GetKitController()->GetHeight() + controller.GetKitController()->GetRadius());
}
}

TEST_F(CharacterControllerTests, TheSettingsCheckNamesEachFault)
{
    struct Case
    {
        const char* name;
        float slope, skin, step;
        bool created;
        std::vector<std::string> messages;
    };
    // The messages are compared in order, so they follow the order of the tests in CheckSettings.
    // The steep slope alone logs nothing: its cosine is raised to 0, the description is valid and
    // the check isn't run. Together with a zero skin the description fails, and then the slope is
    // named too.
    const Case cases[] = {
        {"steep slope", 100, 0.08f, 0.3f, true, {}},
        {"no skin", 45, 0, 0.3f, false, {"Skin Width must be positive."}},
        {"both", 100, 0, 0.3f, false, {"Slope Limit must be smaller than 90 degrees.", "Skin Width must be positive."}},
        {"tall step", 45, 0.08f, 3, false, {"Step Offset must be less or equal to 1.4 + 0.3 * 2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& gameObject = MakeObject(c.name, Vector3f(0, 0, 0));
        // Inactive while the settings go in, so that the first build happens in Activate with all
        // three in place and its messages fall inside the log capture.
        gameObject.Deactivate(0);
        CharacterController& controller = Add<CharacterController>(gameObject);
        controller.SetSlopeLimit(c.slope);
        controller.SetSkinWidth(c.skin);
        controller.SetStepOffset(c.step);
        TestLogCapture log;
        gameObject.Activate();
        EXPECT_EQ(c.created, controller.GetKitController() != nullptr);
        EXPECT_EQ(c.messages, log.Messages());
        // The kit holds the limit as a cosine, so 100 degrees reads back as 0. The refused cases
        // have no controller, and Move must answer 0 instead of using one.
        if (c.created)
            EXPECT_EQ(0.0f, controller.GetKitController()->GetSlopeLimit());
        else
            EXPECT_EQ(0, controller.Move(Vector3f(1, 0, 0)));
    }
}

TEST_F(CharacterControllerTests, TheCapsuleScalesWithTheWorld)
{
    struct Case
    {
        Vector3f scale;
        float radius, height;
        float scaledRadius, scaledHeight;
    };
    // Radius follows the larger of |x| and |z|, height follows |y|. Third case: max(1, 0.5) * 0.5
    // = 0.5 and 2 * 3 - 2 * 0.5 = 5, so the mirrored x makes no difference. The second is flatter
    // than its caps and ends at the minimum height.
    const Case cases[] = {
        {{2, 1, 1}, 0.3f, 2, 0.6f, 0.8f},
        {{1, 0.1f, 1}, 0.5f, 2, 0.5f, 1e-5f},
        {{-1, 3, 0.5f}, 0.5f, 2, 0.5f, 5.0f},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeObject("Scaled", Vector3f(0, 0, 0));
        gameObject.GetTransformPtr()->SetLocalScale(c.scale);
        CharacterController& controller = Add<CharacterController>(gameObject);
        // The controller exists by now, so these calls also test that the setters pass both sizes
        // on to the kit, which the last two checks read back.
        controller.SetRadius(c.radius);
        controller.SetHeight(c.height);
        float radius, height;
        controller.GetScaledRadiusAndHeight(radius, height);
        EXPECT_FLOAT_EQ(c.scaledRadius, radius);
        EXPECT_FLOAT_EQ(c.scaledHeight, height);
        ASSERT_NE(nullptr, controller.GetKitController());
        EXPECT_FLOAT_EQ(c.scaledRadius, controller.GetKitController()->GetRadius());
        EXPECT_FLOAT_EQ(c.scaledHeight, controller.GetKitController()->GetHeight());
    }
}

TEST_F(CharacterControllerTests, OldDataLimitsTheSlopeAndTriggersAreRefused)
{
    OldControllerRecord old;
    Stored stored = Store(old, "CharacterController");
    CharacterController& controller = Add<CharacterController>(MakeObject("Old", Vector3f(0, 0, 0)));
    CheckedReadInto(controller, stored);
    EXPECT_EQ(45.0f, controller.GetSlopeLimit());
    EXPECT_FLOAT_EQ(0.5f, controller.GetRadius());

    // Capturing starts after the read, so the count of 1 covers the trigger message alone.
    TestLogCapture log;
    controller.SetIsTrigger(true);
    EXPECT_FALSE(controller.GetIsTrigger());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("A Character Controller cannot be a trigger.", log.Messages()[0]);
}

// A floor at y = 0 and a block of the given height ahead (x from 1).
TEST_F(CharacterControllerTests, ItClimbsStepsUpToTheStepOffset)
{
    // One height on each side of the default step offset of 0.3: 0.25 must be climbed and 0.35
    // must stop the walker.
    for (const float step : {0.25f, 0.35f})
    {
        SCOPED_TRACE(step);
        GameObject& floor = MakeObject("Floor", Vector3f(0, -0.5f, 0));
        MakeBox(floor, Vector3f(20, 1, 20));
        GameObject& block = MakeObject("Block", Vector3f(3, 0.5f * step, 0));
        MakeBox(block, Vector3f(4, step, 4));
        // The capsule reaches 1.0 below its centre, so its feet start at 0.2, clear of the floor.
        // The first move down by 1 is then cut short at the skin width of 0.08.
        GameObject& walker = MakeObject("Walker", Vector3f(0, 1.2f, 0));
        CharacterController& controller = Add<CharacterController>(walker);
        ASSERT_NE(nullptr, controller.GetKitController());
        controller.Move(Vector3f(0, -1, 0));
        EXPECT_NEAR(0.08f, FeetHeight(controller), 1e-3f) << "rests a skin above the floor";
        // Twenty moves of 0.1 would cover 2.0 on open ground, well past the block's face at x = 1.
        // The small downward part keeps the capsule on the ground and gives the last move its down
        // flag.
        for (int i = 0; i < 20; ++i)
            controller.Move(Vector3f(0.1f, -0.05f, 0));
        const float x = float(controller.GetKitController()->GetPosition().x);
        if (step < 0.3f)
        {
            EXPECT_GT(x, 1.5f);
            EXPECT_NEAR(step + 0.08f, FeetHeight(controller), 1e-3f);
        }
        else
        {
            // The block's face at 1 less the radius 0.3 and the skin 0.08 leaves the centre at x =
            // 0.62.
            EXPECT_NEAR(1.0f - 0.3f - 0.08f, x, 1e-2f) << "stopped a skin from the block";
            EXPECT_NEAR(0.08f, FeetHeight(controller), 1e-3f);
            EXPECT_EQ(PhysicsKit::kCollisionSides | PhysicsKit::kCollisionDown, controller.GetLastCollisionFlags());
        }
        // The transform follows the capsule's centre.
        EXPECT_FLOAT_EQ(x, walker.GetTransformPtr()->GetPosition().x);
        // Both rounds build at the same place, so the first floor and block must be gone before
        // the second height is tried.
        for (GameObject* gameObject : {&floor, &block, &walker})
            GameObjectUtility::DestroyObjectFully(gameObject);
    }
}

TEST_F(CharacterControllerTests, ItSlidesAlongAWallAtFortyFiveDegrees)
{
    GameObject& wall = MakeObject("Wall", Vector3f(2, 0, 0));
    MakeBox(wall, Vector3f(1, 10, 40));
    GameObject& walker = MakeObject("Walker", Vector3f(0, 0, 0));
    CharacterController& controller = Add<CharacterController>(walker);
    // Towards the wall and along it: the part into the wall goes, the part along it stays.
    const uint8_t flags = controller.Move(Vector3f(3, 0, 3));
    EXPECT_EQ(PhysicsKit::kCollisionSides, flags);
    const PhysicsKit::ExtendedVec3 at = controller.GetKitController()->GetPosition();
    // The wall is 1 thick around x = 2, so its near face is at 1.5 and the centre stops at 1.12.
    // The motion along z keeps its full 3.
    EXPECT_NEAR(1.5 - 0.3 - 0.08, at.x, 1e-3);
    EXPECT_NEAR(3.0, at.z, 1e-3);
    EXPECT_NEAR(0.0, at.y, 1e-3);
}

TEST_F(CharacterControllerTests, AGroundedMoveClearsAFallingSpeed)
{
    GameObject& floor = MakeObject("Floor", Vector3f(0, -0.5f, 0));
    MakeBox(floor, Vector3f(20, 1, 20));
    CharacterController& controller = Add<CharacterController>(MakeObject("Walker", Vector3f(0, 1.2f, 0)));
    controller.SetFallSpeed(-3.0f);
    // The feet start at 0.2, so a move down by 1 meets the floor and reports the down flag, which
    // is the condition for clearing a negative fall speed.
    EXPECT_EQ(PhysicsKit::kCollisionDown, controller.Move(Vector3f(0, -1, 0)));
    EXPECT_EQ(0.0f, controller.GetFallSpeed());
    // In the air the speed stays.
    controller.SetFallSpeed(-3.0f);
    // Moving up touches nothing, so the flags are 0 and the fall speed must survive.
    EXPECT_EQ(0, controller.Move(Vector3f(0, 0.5f, 0)));
    EXPECT_EQ(-3.0f, controller.GetFallSpeed());
}

TEST_F(CharacterControllerTests, HitHandlersMayMoveTheTransformOrEndTheMove)
{
    GameObject& wall = MakeObject("Wall", Vector3f(2, 0, 0));
    MakeBox(wall, Vector3f(1, 10, 40));
    GameObject& walker = MakeObject("Walker", Vector3f(0, 0, 0));
    CharacterController& controller = Add<CharacterController>(walker);
    ControllerHitRecorder& recorder = Add<ControllerHitRecorder>(walker);

    // The handler's place wins over the capsule's; the capsule follows at the next sync.
    recorder.onHit = [&walker]() { walker.GetTransformPtr()->SetPosition(Vector3f(-5, 0, 0)); };
    // The sweep stops at the wall, near x = 1.12, but the handler has put the transform at -5 by
    // then. Move sees that it differs from the place read before the messages and keeps it. The
    // capsule's centre offset is zero here, so both positions can be compared directly.
    controller.Move(Vector3f(3, 0, 0));
    EXPECT_EQ(1, recorder.hits);
    EXPECT_FLOAT_EQ(-5.0f, walker.GetTransformPtr()->GetPosition().x);
    // The sync reaches PoseChanged, which finds the capsule away from the transform and moves it
    // to -5.
    PhysicsManager::SyncTransforms();
    EXPECT_NEAR(-5.0, controller.GetKitController()->GetPosition().x, 1e-5);

    // Immediate destruction inside the message is refused; disabling ends the dispatch and the
    // transform is not written.
    const int32_t id = controller.GetInstanceID();
    recorder.hits = 0;
    // Captures the id instead of a reference and looks the component up each time, so the lambda
    // can check that it still exists after the refused destruction.
    recorder.onHit = [id]() {
        TestLogCapture log;
        GameObjectUtility::DestroyObjectFully(Object::IDToPointer(id));
        EXPECT_NE(nullptr, Object::IDToPointer(id));
        EXPECT_EQ(1u, log.Count());
        static_cast<CharacterController*>(Object::IDToPointer(id))->SetEnabled(false);
    };
    // From -5 the wall is 6.12 away, so a move of 10 is sure to hit it. Disabling takes the kit
    // controller away, Move returns right after that message, and the transform stays at -5
    // instead of going to the wall.
    controller.Move(Vector3f(10, 0, 0));
    EXPECT_EQ(1, recorder.hits);
    EXPECT_EQ(nullptr, controller.GetKitController());
    EXPECT_FLOAT_EQ(-5.0f, walker.GetTransformPtr()->GetPosition().x);
}
