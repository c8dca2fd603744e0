// Keeping widget trees on the screen and snapping them: FitOnScreen (past an edge, larger than
// the screen), PlaceOnScreen with and without a camera (right and bottom edges kept on the
// screen), SnapToPixels (widgets made pixel perfect, the root's and springs' transforms left as
// they are; a widget that destroys the tree while made pixel perfect ends the walk).
#include "Platform/Tarnix/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <vector>

namespace OxbelToolsPlacementTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;

class OxbelToolsPlacementTests : public OxbelTest::WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        panel = NewPanel("Panel");
    }
    // An orthographic camera of a pixel a unit on the screen, the origin in its middle.
    TE::Camera* PixelCamera(int32_t width, int32_t height)
    {
        platform.screenWidth = width;
        platform.screenHeight = height;
        GameObject& object = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
        gameObjects.push_back(object.GetInstanceID());
        auto* camera = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object))->GetComponent<TE::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(float(height) * 0.5f);
        camera->GetTransform()->SetPosition({0, 0, -10});
        return camera;
    }
    QuadTestWidget* Quad(const char* name, TE::GameObject* parent, int32_t pivot, int32_t width, int32_t height)
    {
        QuadTestWidget* quad = NewQuad(name, parent, 0, NewMaterial("M"));
        quad->pivot = pivot;
        quad->SetDimensions(width, height);
        return quad;
    }
    static std::vector<float> Position(TE::Transform* t)
    {
        const TE::Vector3 p = t->GetLocalPosition();
        return {p.x, p.y, p.z};
    }

    UIPanel* panel = nullptr;
};

TEST_F(OxbelToolsPlacementTests, FitOnScreenMovesContentBackInsideByThePixelsItSticksOut)
{
    constexpr int32_t kCenter = 4;
    TE::Camera* camera = PixelCamera(1024, 768);
    // 20 pixels past the left edge: its left side at x -20 of the screen.
    QuadTestWidget* quad = Quad("past", panel->GetGameObject(), kCenter, 100, 100);
    quad->GetTransform()->SetLocalPosition({-512 + 50 - 20, 0, 0});
    OxbelTools::FitOnScreen(camera, quad->GetTransform(), false, true);
    EXPECT_EQ((std::vector<float>{-462, 0, 0}), Position(quad->GetTransform()));
    OxbelTools::FitOnScreen(camera, quad->GetTransform(), false, true);
    EXPECT_EQ((std::vector<float>{-462, 0, 0}), Position(quad->GetTransform())) << "inside: not moved";

    // Wider and taller than the screen: its left and bottom edges go to the screen's.
    QuadTestWidget* wide = Quad("wide", panel->GetGameObject(), kCenter, 2000, 1000);
    OxbelTools::FitOnScreen(camera, wide->GetTransform(), false, true);
    EXPECT_EQ((std::vector<float>{488, 116, 0}), Position(wide->GetTransform()));
}

TEST_F(OxbelToolsPlacementTests, PlaceOnScreenKeepsAPopupsRightAndBottomEdgesOnTheScreen)
{
    constexpr int32_t kTopLeft = 0;
    platform.screenWidth = 1100;
    platform.screenHeight = 800;
    // Without a camera: pixels about the screen's centre.
    QuadTestWidget* popup = Quad("popup", panel->GetGameObject(), kTopLeft, 200, 50);
    OxbelTools::PlaceOnScreen(nullptr, popup->GetTransform(), 1000, 500, 3);
    EXPECT_EQ((std::vector<float>{350, 100, 3}), Position(popup->GetTransform())) << "900 - 550";
    TE::Bounds bounds{};
    OxbelTools::PlaceOnScreen(nullptr, popup->GetTransform(), popup->GetTransform(), bounds, false, 100, 20, 0);
    EXPECT_EQ((std::vector<float>{-450, -350, 0}), Position(popup->GetTransform())) << "its 50 pixels below kept on the screen";
    EXPECT_EQ(200.0f, bounds.GetSize().x);
    EXPECT_EQ(-50.0f, bounds.GetMin().y);

    // Through a camera of a pixel a unit: the same place, now through the viewport.
    TE::Camera* camera = PixelCamera(1100, 800);
    OxbelTools::PlaceOnScreen(camera, popup->GetTransform(), 1000, 500, 10);
    EXPECT_EQ((std::vector<float>{350, 100, 0}), Position(popup->GetTransform()));
    OxbelTools::PlaceOnScreen(camera, popup->GetTransform(), -30, 5000, 10);
    EXPECT_EQ((std::vector<float>{-550, 400, 0}), Position(popup->GetTransform())) << "held to the viewport";
}

TEST_F(OxbelToolsPlacementTests, SnapToPixelsRoundsTheTreeButNotTransformsPlacedByTheirOwnComponents)
{
    TE::GameObject* group = NewWrapped("group");
    group->GetTransform()->SetParent(panel->GetTransform(), false);
    group->GetTransform()->SetLocalPosition({1.4f, 2.6f, 0.5f});
    group->GetTransform()->SetLocalScale({1.2f, 2.5f, 1});
    QuadTestWidget* quad = Quad("quad", group, 4, 10, 10);
    quad->GetTransform()->SetLocalPosition({3.5f, 4.5f, -0.2f});
    quad->GetTransform()->SetLocalScale({-2.4f, 0.3f, 5});
    TE::GameObject* sprung = NewWrapped("sprung");
    sprung->GetTransform()->SetParent(group->GetTransform(), false);
    sprung->GetTransform()->SetLocalPosition({0.25f, 0.75f, 0});
    sprung->AddComponent<SpringPosition>()->SetEnabled(false);
    TE::GameObject* below = NewWrapped("below the spring");
    below->GetTransform()->SetParent(sprung->GetTransform(), false);
    below->GetTransform()->SetLocalPosition({7.5f, 0.5f, 0});

    OxbelTools::SnapToPixels(group->GetTransform());
    EXPECT_EQ((std::vector<float>{1, 3, 0}), Position(group->GetTransform()));
    EXPECT_EQ(2.0f, group->GetTransform()->GetLocalScale().y) << "2.5 to the even 2";
    EXPECT_EQ((std::vector<float>{4, 4, 0}), Position(quad->GetTransform()));
    EXPECT_EQ(-1.0f, quad->GetTransform()->GetLocalScale().x) << "the widget's own: the scale's sign";
    EXPECT_EQ((std::vector<float>{0.25f, 0.75f, 0}), Position(sprung->GetTransform())) << "a spring places its own transform";
    EXPECT_EQ((std::vector<float>{8, 0, 0}), Position(below->GetTransform())) << "what is below it still snaps";

    // A root's transform (its scale is the screen's) is left alone too.
    TE::GameObject* rootObject = NewWrapped("root");
    rootObject->AddComponent<UIRoot>();
    rootObject->GetTransform()->SetLocalPosition({0.3f, 0.6f, 0});
    OxbelTools::SnapToPixels(rootObject->GetTransform());
    EXPECT_EQ((std::vector<float>{0.3f, 0.6f, 0}), Position(rootObject->GetTransform()));
    EXPECT_TRUE(Errors().empty());
}
TEST_F(OxbelToolsPlacementTests, AWidgetThatDestroysItsTreeWhileMadePixelPerfectEndsTheWalk)
{
    TE::GameObject* group = NewWrapped("group");
    group->GetTransform()->SetParent(panel->GetTransform(), false);
    TE::GameObject* first = NewWrapped("destroying");
    first->GetTransform()->SetParent(group->GetTransform(), false);
    auto* destroying = first->AddComponent<OxbelTest::TreeDestroyingWidget>();
    Tarnix::Collector::StoreReference(&destroying->victim, group);
    TE::GameObject* second = NewWrapped("after it");
    second->GetTransform()->SetParent(group->GetTransform(), false);
    second->GetTransform()->SetLocalPosition({0.7f, 0, 0});
    EXPECT_EQ("", OxbelTest::Raised([&] { OxbelTools::SnapToPixels(panel->GetTransform()); }));
    EXPECT_FALSE(OxbelTest::Alive(group));
    EXPECT_FALSE(OxbelTest::Alive(second));
    EXPECT_TRUE(Errors().empty());
}
} // namespace OxbelToolsPlacementTest
