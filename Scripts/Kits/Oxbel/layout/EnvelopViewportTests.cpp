// Envelop content, the viewport camera and the snapshot point: a widget sized to its content's
// bounds plus signed pads (inactive content counted only when asked), refits on enable after
// Start; a camera's viewport between two markers (swapped markers the same rectangle), its
// orthographic size by the height, off while the top-left marker is inactive.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/layout/EnvelopContent.h"
#include "Scripts/Kits/Oxbel/layout/UIViewportCamera.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"
#include "TestSupport/Core/TestLogCapture.h"

namespace EnvelopViewportTest
{
using namespace Oxbel;
using OxbelTest::QuadTestWidget;
using Tarnix::Collector;

class EnvelopViewportTests : public OxbelTest::WidgetFixture
{
protected:
    void TearDown() override
    {
        UIPanel::StaticClass()->EnsureInitialized();
        WidgetFixture::TearDown();
    }
    QuadTestWidget* Quad(const char* name, TE::GameObject* parent, float x, float y, int32_t w, int32_t h)
    {
        QuadTestWidget* quad = NewQuad(name, parent, 0, material);
        quad->SetDimensions(w, h);
        quad->GetTransform()->SetLocalPosition({x, y, 0});
        return quad;
    }
    // An orthographic camera of a unit a pixel over the 400 x 400 screen, centred on the origin.
    TE::Camera* NewCamera(const char* name)
    {
        GameObject& object = GameObjectUtility::CreateGameObject(name, true, "Transform", "Camera", nullptr);
        gameObjects.push_back(object.GetInstanceID());
        auto* camera = static_cast<TE::GameObject*>(Scripting::ScriptingWrapperFor(&object))->GetComponent<TE::Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(200.0f);
        camera->GetTransform()->SetPosition({0, 0, -10});
        return camera;
    }
    TE::Transform* Marker(const char* name, float screenX, float screenY)
    {
        TE::Transform* marker = NewWrapped(name)->GetTransform();
        marker->SetPosition({screenX - 200.0f, screenY - 200.0f, 0});
        return marker;
    }

    TE::Material* material = nullptr;
};

TEST_F(EnvelopViewportTests, TheWidgetEnclosesItsContentPlusThePads)
{
    material = NewMaterial("quads");
    UIPanel* panel = NewPanel("panel");
    TE::GameObject* content = NewWrapped("content");
    content->GetTransform()->SetParent(panel->GetGameObject()->GetTransform(), false);
    Quad("a", content, 0, 10, 100, 60);   // (-50, -20)-(50, 40)
    Quad("b", content, 100, 50, 100, 60); // (50, 20)-(150, 80)
    QuadTestWidget* far = Quad("far", content, 495, 0, 10, 10); // to x 500
    far->GetGameObject()->SetActive(false);
    QuadTestWidget* background = Quad("background", panel->GetGameObject(), 0, 0, 10, 10);
    auto* envelop = background->GetGameObject()->AddComponent<EnvelopContent>();
    Collector::StoreReference(&envelop->targetRoot, content->GetTransform());
    envelop->padLeft = -10;
    envelop->padRight = 10;
    envelop->padBottom = -10;
    envelop->padTop = 10;
    // Enabling before Start fits nothing.
    envelop->OnEnable();
    EXPECT_EQ(background->width, 10);
    envelop->Start();
    EXPECT_EQ(background->width, 220);
    EXPECT_EQ(background->height, 120);
    EXPECT_EQ(background->GetTransform()->GetLocalPosition().x, 50.0f);
    EXPECT_EQ(background->GetTransform()->GetLocalPosition().y, 30.0f);
    // The inactive widget counts once inactive ones are asked for, at the next enable.
    envelop->ignoreDisabled = false;
    envelop->OnEnable();
    EXPECT_EQ(background->width, 570);
    // A target that is the object itself or holds it: an error, nothing changed.
    for (TE::Transform* wrong : {background->GetTransform(), panel->GetGameObject()->GetTransform()})
    {
        const size_t before = log->Count();
        Collector::StoreReference(&envelop->targetRoot, wrong);
        envelop->Execute();
        EXPECT_EQ(log->Count(), before + 1);
        EXPECT_EQ(background->width, 570);
    }
}

TEST_F(EnvelopViewportTests, TheViewportIsTheMarkersRectangleWhicheverWayRoundTheyLie)
{
    platform.screenWidth = 400;
    platform.screenHeight = 400;
    TE::Camera* source = NewCamera("source");
    TE::Camera* view = NewCamera("view");
    auto* viewport = view->GetGameObject()->AddComponent<UIViewportCamera>();
    Collector::StoreReference(&viewport->sourceCamera, source);
    viewport->Start();
    struct Case
    {
        float ax, ay, bx, by;
    } cases[] = {{100, 300, 300, 200}, {300, 200, 100, 300}, {100, 200, 300, 300}};
    for (const Case& c : cases)
    {
        Collector::StoreReference(&viewport->topLeft, Marker("top left", c.ax, c.ay));
        Collector::StoreReference(&viewport->bottomRight, Marker("bottom right", c.bx, c.by));
        viewport->LateUpdate();
        const TE::Rect rect = view->GetRect();
        EXPECT_FLOAT_EQ(rect.x, 0.25f) << c.ax;
        EXPECT_FLOAT_EQ(rect.y, 0.5f) << c.ax;
        EXPECT_FLOAT_EQ(rect.width, 0.5f) << c.ax;
        EXPECT_FLOAT_EQ(rect.height, 0.25f) << c.ax;
        // A quarter of the screen high: a quarter of the full size.
        EXPECT_FLOAT_EQ(view->GetOrthographicSize(), 0.25f) << c.ax;
        EXPECT_TRUE(view->GetEnabled());
    }
    // The top-left marker inactive: the camera off; back: on at the next step.
    viewport->topLeft->GetGameObject()->SetActive(false);
    viewport->LateUpdate();
    EXPECT_FALSE(view->GetEnabled());
    viewport->topLeft->GetGameObject()->SetActive(true);
    viewport->LateUpdate();
    EXPECT_TRUE(view->GetEnabled());
}
TEST_F(EnvelopViewportTests, ASnapshotPointTagsItsObject)
{
    // The tag the data writer gives the player's tag table.
    TagManager* tags = GetTagManager();
    ASSERT_NE(tags, nullptr);
    if (tags->StringToTag(UISnapshotPoint::kTag) == TagManager::kUnknownTag)
        tags->RegisterTag(TagManager::kFirstProjectTag + 99, UISnapshotPoint::kTag);
    auto* point = NewComponent<UISnapshotPoint>("snapshot");
    EXPECT_TRUE(point->isOrthographic);
    EXPECT_EQ(point->nearClip, -100.0f);
    EXPECT_EQ(point->farClip, 100.0f);
    EXPECT_EQ(point->fieldOfView, 35);
    EXPECT_EQ(point->orthoSize, 30.0f);
    point->Start();
    EXPECT_EQ(OxbelTest::Utf8(point->GetGameObject()->GetTag()), UISnapshotPoint::kTag);
}
} // namespace EnvelopViewportTest
