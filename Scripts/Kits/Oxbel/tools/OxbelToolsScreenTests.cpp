// A camera's sides and corners on the screen: orthographic ones from the screen's aspect (odd
// screens shift the sides by a pixel's worth), perspective ones through the viewport, in world
// space or a transform's, in the one shared array; rounded vectors.
#include "Platform/Tarnix/Class.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "TestSupport/Input/TestPlatformCalls.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/OxbelTestSupport.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"

namespace OxbelToolsScreenTest
{
using Oxbel::OxbelTools;
namespace TE = TrelmEngine;

class OxbelToolsScreenTests : public OxbelTest::OxbelFixture
{
protected:
    TE::Camera* NewCamera(bool orthographic)
    {
        GameObject& gameObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
        gameObjects.push_back(gameObject.GetInstanceID());
        auto* camera = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&gameObject))->GetComponent<TE::Camera>();
        camera->SetOrthographic(orthographic);
        camera->SetOrthographicSize(1.0f);
        camera->SetNearClipPlane(1.0f);
        camera->SetFarClipPlane(9.0f);
        return camera;
    }
    void ExpectPoint(TE::Vector3 expected, TE::Vector3 got, const char* what)
    {
        EXPECT_NEAR(expected.x, got.x, 1e-5f) << what;
        EXPECT_NEAR(expected.y, got.y, 1e-5f) << what;
        EXPECT_NEAR(expected.z, got.z, 1e-5f) << what;
    }

    TestPlatformCalls platform;
};

TEST_F(OxbelToolsScreenTests, OrthographicSidesAndCornersFollowTheScreensAspectAndOddSizes)
{
    TE::Camera* camera = NewCamera(true);
    platform.screenWidth = 1024;
    platform.screenHeight = 768;
    EXPECT_EQ(1024.0f, OxbelTools::GetScreenSize().x);
    Tarnix::ArrayOf<TE::Vector3>* sides = OxbelTools::GetSides(camera);
    const float wide = 4.0f / 3.0f;
    ExpectPoint({-wide, 0, 5}, sides->Data()[0], "left, at the middle of the clip range");
    ExpectPoint({0, 1, 5}, sides->Data()[1], "top");
    ExpectPoint({wide, 0, 5}, sides->Data()[2], "right");
    ExpectPoint({0, -1, 5}, sides->Data()[3], "bottom");
    Tarnix::ArrayOf<TE::Vector3>* corners = OxbelTools::GetWorldCorners(camera, 2.0f);
    EXPECT_EQ(sides, corners) << "one shared array";
    ExpectPoint({-wide, -1, 2}, corners->Data()[0], "bottom-left");
    ExpectPoint({wide, 1, 2}, corners->Data()[2], "top-right");

    platform.screenWidth = 1023;
    platform.screenHeight = 767;
    const float odd = 1023.0f / 767.0f;
    OxbelTools::GetSides(camera, 2.0f);
    ExpectPoint({-odd - 1.0f / 1023, 1.0f / 767, 2}, sides->Data()[0], "odd left");
    ExpectPoint({odd - 1.0f / 1023, 1.0f / 767, 2}, sides->Data()[2], "odd right");
    OxbelTools::GetWorldCorners(camera, 2.0f);
    ExpectPoint({-odd, -1, 2}, corners->Data()[0], "corners are not shifted");

    // In a transform's space: one moved 10 right sees the left side 10 further left.
    GameObject& other = GameObjectUtility::CreateGameObjectWithComponents("Other", "Transform", nullptr);
    gameObjects.push_back(other.GetInstanceID());
    TE::Transform* moved = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&other))->GetTransform();
    moved->SetPosition({10, 0, 0});
    platform.screenWidth = 1024;
    platform.screenHeight = 768;
    ExpectPoint({-wide - 10, 0, 5}, OxbelTools::GetSides(camera, moved)->Data()[0], "relative left");
}

TEST_F(OxbelToolsScreenTests, PerspectiveSidesComeFromTheViewportAndVectorsRoundHalvesToEven)
{
    TE::Camera* camera = NewCamera(false);
    platform.screenWidth = 800;
    platform.screenHeight = 600;
    Tarnix::ArrayOf<TE::Vector3>* sides = OxbelTools::GetSides(camera, 4.0f);
    EXPECT_NEAR(-sides->Data()[2].x, sides->Data()[0].x, 1e-4f);
    EXPECT_NEAR(-sides->Data()[3].y, sides->Data()[1].y, 1e-4f);
    EXPECT_GT(sides->Data()[2].x, 0.0f);
    EXPECT_NEAR(4.0f, sides->Data()[0].z, 1e-4f);
    ExpectPoint(camera->ViewportToWorldPoint({1, 1, 4}), OxbelTools::GetWorldCorners(camera, 4.0f)->Data()[2], "top-right");

    const TE::Vector3 rounded = OxbelTools::RoundVector({0.5f, 1.5f, -2.5f});
    EXPECT_EQ(0.0f, rounded.x);
    EXPECT_EQ(2.0f, rounded.y);
    EXPECT_EQ(-2.0f, rounded.z);
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
              OxbelTest::Raised([] { OxbelTools::GetSides(static_cast<TE::Camera*>(nullptr), 1.0f); }));
}
} // namespace OxbelToolsScreenTest
