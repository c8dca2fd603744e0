// Anchors and stretches on a screen the test sets: an anchor at a camera's corner (the world point
// of that screen position), a relative offset on a widget's side, a root's visible area for a
// panel that does not clip, the component disabled after placing once, a screen-size change,
// and an animation playing on the object suspending it; a stretch by each style over a camera in
// root units and over a container widget, a sprite's padding in atlas pixels, scale against size.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Animation/Animation.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/layout/UIAnchor.h"
#include "Scripts/Kits/Oxbel/layout/UIStretch.h"
#include "Scripts/Kits/Oxbel/tweens/AnimationTestSupport.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestScripts.h"
#include "Scripts/Kits/Oxbel/widgets/WidgetTestSupport.h"

#include <limits>
#include <string>

namespace AnchorStretchTest
{
using namespace Oxbel;
using OxbelTest::Text;
using Tarnix::Collector;

// Each test wires its components by hand, fills in their fields and then calls Start itself, so a
// result can be read on the next line without running frames. A field that shapes the placement
// therefore has to be set before Start. Results that go through division or projection are
// compared with a tolerance, exact ones with EXPECT_EQ.
class AnchorStretchTests : public OxbelTest::WidgetFixture
{
protected:
    // The base fixture goes first because the platform and NewMaterial used below come from it.
    // EnsureInitialized runs before a test touches UICamera's static onScreenResize. The 1024 by
    // 768 screen is the 4:3 picture that the expected numbers assume unless a test calls Screen
    // again.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        UICamera::StaticClass()->EnsureInitialized();
        Screen(1024, 768);
        material = NewMaterial("quads");
    }
    // Changes only the size the platform reports and raises no resize event, so a component that
    // was already placed isn't told by this call. Call it before Start when the placement should
    // use the new size.
    void Screen(int width, int height)
    {
        platform.screenWidth = width;
        platform.screenHeight = height;
    }
    // An orthographic camera of size 1 at (0, 0, -10) filling the screen.
    TE::Camera* NewCamera()
    {
        TE::GameObject* object = NewWrapped("camera");
        // Ten units back along z, so that objects at z 0 or 5 lie in front of the camera.
        object->GetTransform()->SetPosition(TE::Vector3{0, 0, -10});
        auto* camera = object->AddComponent<TE::Camera>();
        camera->SetOrthographic(true);
        // The orthographic size is half the view's height: the view runs from -1 to 1 in y and, at
        // 1024 by 768, from about -1.333 to 1.333 in x.
        camera->SetOrthographicSize(1.0f);
        return camera;
    }
    // A widget of the size at x under a new parent in a panel of its own.
    OxbelTest::QuadTestWidget* NewContainer(float x, int32_t width, int32_t height)
    {
        TE::GameObject* parent = NewWrapped("holder");
        // The holder between panel and quad gives tests a parent they can move, or hang other
        // objects from, so that those share the quad's space.
        parent->GetTransform()->SetParent(NewPanel("container panel")->GetTransform());
        auto* quad = NewQuad("container", parent, 0, material);
        quad->GetTransform()->SetLocalPosition(TE::Vector3{x, 0, 0});
        quad->SetWidth(width);
        quad->SetHeight(height);
        return quad;
    }
    // Equal minimum and maximum leave the root a single possible height whatever the screen's is.
    // Units per pixel then follow as height over screen height: 640 on a 768 pixel screen gives
    // about 0.833.
    UIRoot* NewRoot(int32_t height)
    {
        auto* root = NewComponent<UIRoot>("root");
        root->scaling = int32_t(UIRoot::Scaling::ScreenHeight);
        root->minHeight = height;
        root->maxHeight = height;
        return root;
    }
    // Leaves the stretch unstarted so that the caller can still set its camera or sizes. A null
    // container is for stretches over a camera, whose uiCamera the caller stores next.
    UIStretch* NewStretch(TE::GameObject* object, UIStretch::Style style, TE::GameObject* container)
    {
        auto* stretch = object->AddComponent<UIStretch>();
        stretch->style = int32_t(style);
        Collector::StoreReference(&stretch->container, container);
        return stretch;
    }

    // Made anew in SetUp for each test and shared by the quads of that test.
    TE::Material* material = nullptr;
};

TEST_F(AnchorStretchTests, AnAnchorFollowsACameraCornerAWidgetsSideAndARootsArea)
{
    TE::Camera* camera = NewCamera();
    auto* anchor = NewComponent<UIAnchor>("corner");
    // Only z matters here: x and y are replaced by the corner, while the depth, 15 units from the
    // camera, has to survive the trip through screen space.
    anchor->GetTransform()->SetPosition(TE::Vector3{0, 0, 5});
    anchor->side = int32_t(UIAnchor::Side::TopRight);
    Collector::StoreReference(&anchor->uiCamera, camera);
    anchor->Start();
    // Screen (1024, 768) is the view's top right corner: (aspect x size, size) at its depth.
    const TE::Vector3 p = anchor->GetTransform()->GetPosition();
    EXPECT_NEAR(1024.0f / 768.0f, p.x, 1e-4f);
    EXPECT_NEAR(1.0f, p.y, 1e-4f);
    EXPECT_NEAR(5.0f, p.z, 1e-4f) << "at its screen depth";
    EXPECT_FALSE(anchor->GetEnabled()) << "placed once while playing, it disables itself";

    OxbelTest::QuadTestWidget* widget = NewContainer(50, 200, 40);
    auto* side = NewComponent<UIAnchor>("side");
    side->side = int32_t(UIAnchor::Side::Right);
    // The offset is a fraction of the container's size. The right edge is at 50 + 100 = 150, and
    // -0.5 x 200 takes 100 off, which lands on the widget's centre at 50.
    side->relativeOffset = {-0.5f, 0.0f};
    Collector::StoreReference(&side->container, widget->GetGameObject());
    side->Start();
    // The widget's centre is 50 units right of its parent's origin: half the width left of its
    // right edge.
    EXPECT_NEAR(-50.0f, side->rect.x, 1e-4f);
    EXPECT_NEAR(200.0f, side->rect.width, 1e-4f);
    EXPECT_NEAR(widget->GetTransform()->GetPosition().x, side->GetTransform()->GetPosition().x, 1e-6f);

    Screen(1280, 720);
    // The root's height equals the screen's, so one pixel is one unit and the area is the whole
    // screen around the origin: from (-640, -360), 1280 by 720.
    UIRoot* root = NewRoot(720);
    UIPanel* panel = NewPanel("open panel");
    auto* area = NewComponent<UIAnchor>("area");
    // The root is the anchor's parent and not the container's: the panel is not put under it here.
    area->GetTransform()->SetParent(root->GetTransform());
    area->side = int32_t(UIAnchor::Side::BottomLeft);
    Collector::StoreReference(&area->container, panel->GetGameObject());
    area->Start();
    EXPECT_EQ(-640.0f, area->rect.x);
    EXPECT_EQ(-360.0f, area->rect.y);
    EXPECT_EQ(1280.0f, area->rect.width);
    EXPECT_EQ(720.0f, area->rect.height);
}

TEST_F(AnchorStretchTests, ScreenChangesRepositionAndPlayingAnimationsSuspend)
{
    TE::Camera* camera = NewCamera();
    auto* anchor = NewComponent<UIAnchor>("corner");
    anchor->side = int32_t(UIAnchor::Side::Right);
    Collector::StoreReference(&anchor->uiCamera, camera);
    anchor->Start();
    // Kept to prove that the event moved the anchor; at 4:3 the right edge is at about 1.333.
    const float before = anchor->GetTransform()->GetPosition().x;
    // The camera's picture narrows to a square.
    camera->SetRect(TE::Rect{0.0f, 0.0f, 0.75f, 1.0f});
    // The first test shows that an anchor disables itself once placed, so this event has to reach
    // a disabled component.
    UICamera::onScreenResize->Invoke();
    EXPECT_NEAR(1.0f, anchor->GetTransform()->GetPosition().x, 1e-4f) << "a square picture's right edge";
    EXPECT_NE(before, anchor->GetTransform()->GetPosition().x);
    // The delegate reads null only when its last subscriber has gone, so the check must come
    // before the next anchor in this test is made and started.
    TE::Object::DestroyImmediate(anchor);
    EXPECT_EQ(nullptr, UICamera::onScreenResize) << "destruction unsubscribes";

    TE::GameObject* animated = NewWrapped("animated");
    TE::Animation* animation = OxbelTest::AddLegacyAnimation(animated, {{"Slide", 1.0f}}, assets);
    auto* suspended = animated->AddComponent<UIAnchor>();
    Collector::StoreReference(&suspended->uiCamera, camera);
    // Playing has to begin before the two Start calls below, since it is what holds both
    // components back.
    animation->Play(Text("Slide"));
    animated->GetTransform()->SetPosition(TE::Vector3{0.25f, 0, 0});
    suspended->Start();
    EXPECT_EQ(0.25f, animated->GetTransform()->GetPosition().x) << "the animation owns the position";
    // Sits on the same object as the anchor, so the one playing animation must suspend it too.
    auto* stretch = NewStretch(animated, UIStretch::Style::Both, nullptr);
    Collector::StoreReference(&stretch->uiCamera, camera);
    stretch->Start();
    EXPECT_EQ(1.0f, animated->GetTransform()->GetLocalScale().x) << "nor is it stretched";
}

TEST_F(AnchorStretchTests, StretchStylesOverACameraInRootUnitsAndOverAWidget)
{
    TE::Camera* camera = NewCamera();
    UIRoot* root = NewRoot(640);
    // With one unit per pixel the expected sizes would be the same with or without the root's
    // conversion, and the test would prove nothing.
    ASSERT_NE(1.0f, root->GetUnitsPerPixel());
    TE::GameObject* object = NewWrapped("stretched");
    object->GetTransform()->SetParent(root->GetTransform());
    UIStretch* both = NewStretch(object, UIStretch::Style::Both, nullptr);
    Collector::StoreReference(&both->uiCamera, camera);
    both->Start();
    EXPECT_NEAR(1024.0f * 640.0f / 768.0f, object->GetTransform()->GetLocalScale().x, 1e-2f) << "about 853.3";
    EXPECT_NEAR(640.0f, object->GetTransform()->GetLocalScale().y, 1e-3f);

    // A square area makes the styles easy to tell apart. The 2 by 1 initial size must grow 100
    // times to cover it (200 by 100) but only 50 times to fit inside (100 by 50), and relativeSize
    // changes neither. ScaleByHeight multiplies relativeSize by the height: 0.5 x 100 and 1 x 100.
    OxbelTest::QuadTestWidget* area = NewContainer(0, 100, 100);
    const struct
    {
        UIStretch::Style style;
        float x, y;
    } cases[] = {{UIStretch::Style::FillKeepAspect, 200, 100}, {UIStretch::Style::FitKeepAspect, 100, 50}, {UIStretch::Style::ScaleByHeight, 50, 100}};
    for (const auto& c : cases)
    {
        // A new object for each case, because a stretch writes the scale and would leave it to the
        // next one.
        TE::GameObject* scaled = NewWrapped("scaled");
        scaled->GetTransform()->SetParent(area->GetTransform()->GetParent());
        UIStretch* stretch = NewStretch(scaled, c.style, area->GetGameObject());
        stretch->initialSize = {2.0f, 1.0f};
        stretch->relativeSize = {0.5f, 1.0f};
        stretch->Start();
        EXPECT_NEAR(c.x, scaled->GetTransform()->GetLocalScale().x, 1e-4f) << int32_t(c.style);
        EXPECT_NEAR(c.y, scaled->GetTransform()->GetLocalScale().y, 1e-4f) << int32_t(c.style);
    }

    // On a widget: its size, its scale back to one; Horizontal keeps the height.
    auto* quad = NewQuad("sized", area->GetTransform()->GetParent()->GetGameObject(), 0, material);
    quad->SetHeight(30);
    // A scale other than one, so that the check below can see it reset; left at 3, a width of 100
    // would cover 300 units.
    quad->GetTransform()->SetLocalScale(TE::Vector3{3, 3, 1});
    UIStretch* wide = NewStretch(quad->GetGameObject(), UIStretch::Style::Horizontal, area->GetGameObject());
    wide->Start();
    EXPECT_EQ(100, quad->GetWidth());
    EXPECT_EQ(30, quad->GetHeight());
    EXPECT_EQ(1.0f, quad->GetTransform()->GetLocalScale().x);
}

// The same container measured in two spaces: an anchor's area in the container's parent's, a
// stretch's in its own parent's (here the world's).
TEST_F(AnchorStretchTests, EachComponentTakesTheContainersAreaInItsOwnSpace)
{
    OxbelTest::QuadTestWidget* container = NewContainer(0, 100, 40);
    // Moving the holder is what separates the two spaces: the container spans -50 to 50 around its
    // parent but 50 to 150 in the world. With the holder at the origin both components would
    // report -50.
    container->GetTransform()->GetParent()->SetLocalPosition(TE::Vector3{100, 0, 0});
    auto* anchor = NewComponent<UIAnchor>("anchored");
    Collector::StoreReference(&anchor->container, container->GetGameObject());
    anchor->Start();
    EXPECT_NEAR(-50.0f, anchor->rect.x, 1e-4f) << "around the container's parent";
    EXPECT_NEAR(100.0f, anchor->rect.width, 1e-4f);

    TE::GameObject* object = NewWrapped("stretched");
    object->GetTransform()->SetParent(NewWrapped("elsewhere")->GetTransform());
    UIStretch* stretch = NewStretch(object, UIStretch::Style::Horizontal, container->GetGameObject());
    stretch->Start();
    EXPECT_NEAR(50.0f, stretch->area.x, 1e-4f) << "around its own parent, at the world's origin";
    EXPECT_NEAR(100.0f, stretch->area.width, 1e-4f);
}

TEST_F(AnchorStretchTests, ASpritesPaddingCountsInAtlasPixels)
{
    auto* atlas = TE::ScriptableObject::CreateInstance<UIAtlasAsset>();
    TrackAsset(atlas);
    TE::Material* atlasMaterial = NewMaterial("atlas", 1);
    atlasMaterial->SetMainTexture(TE::Texture2D::New(16, 16));
    atlas->SetSpriteMaterial(atlasMaterial);
    UISpriteData* record = UISpriteData::New();
    Collector::StoreReference(&record->name, Text("box"));
    record->SetRect(0, 0, 8, 8);
    atlas->sprites->Add(record);
    // A pixel size other than one makes the conversion visible: 10 x 2 = 20 units come off the
    // width, where unconverted padding would leave 190.
    atlas->SetPixelSize(2.0f);
    OxbelTest::QuadTestWidget* area = NewContainer(0, 200, 80);
    TE::GameObject* object = NewWrapped("sprite");
    object->GetTransform()->SetParent(area->GetTransform()->GetParent());
    auto* sprite = object->AddComponent<UISprite>();
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName(Text("box"));
    sprite->SetHeight(40);
    UIStretch* stretch = NewStretch(object, UIStretch::Style::Horizontal, area->GetGameObject());
    stretch->borderPadding = {10.0f, 0.0f};
    stretch->Start();
    EXPECT_EQ(180, sprite->GetWidth()) << "200 less 10 atlas pixels of 2 units";
    EXPECT_EQ(40, sprite->GetHeight());
}
TEST_F(AnchorStretchTests, StoredNumbersBeyondReasonPlaceAndSizeNothing)
{
    OxbelTest::QuadTestWidget* area = NewContainer(0, 100, 100);
    TE::GameObject* object = NewWrapped("hostile");
    object->GetTransform()->SetParent(area->GetTransform()->GetParent());
    const TE::Vector3 scale = object->GetTransform()->GetLocalScale();
    UIStretch* stretch = NewStretch(object, UIStretch::Style::FillKeepAspect, area->GetGameObject());
    // A zero size has no aspect ratio to keep, so the stretch must leave the scale as it was.
    stretch->initialSize = {0.0f, 0.0f};
    stretch->Start();
    EXPECT_EQ(scale.x, object->GetTransform()->GetLocalScale().x);
    auto* anchor = object->AddComponent<UIAnchor>();
    Collector::StoreReference(&anchor->container, area->GetGameObject());
    // Each axis gets one bad number, NaN in x and infinity in y, through different fields, so both
    // offsets are covered.
    anchor->relativeOffset = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    anchor->pixelOffset = {0.0f, std::numeric_limits<float>::infinity()};
    const TE::Vector3 position = object->GetTransform()->GetPosition();
    anchor->Start();
    // NaN equals nothing, not even itself, so this comparison also fails if a NaN reaches the
    // position.
    EXPECT_EQ(position.x, object->GetTransform()->GetPosition().x);
    EXPECT_EQ(position.y, object->GetTransform()->GetPosition().y);
}
} // namespace AnchorStretchTest
