// The rect-transform utility: screen points against rect transforms (the even-odd projection
// without a camera, the camera's ray with one), points and rectangles snapped to a
// pixel-perfect canvas's grid, and the cases left unchanged.
#include "Modules/UI/RectTransformUtility.h"

#include "Modules/UI/Canvas.h"
#include "TestSupport/UI/CanvasSceneTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"

#include <cmath>

namespace
{
    // Adds the rect-transform and pixel-perfect canvas set-up that the tests below share on top of
    // the scene fixture.
    class RectTransformUtilityTests : public CanvasSceneFixture
    {
    protected:
        // The cast is unchecked, so the object must have been made with a RectTransform and not a
        // plain Transform.
        UI::RectTransform& Rect(GameObject& object) { return *static_cast<UI::RectTransform*>(object.GetTransformPtr()); }

        // A loose 100 x 100 rect transform centred on position, turned by degrees about z.
        UI::RectTransform& MakeRect(const Vector3f& position, float degrees)
        {
            UI::RectTransform& rect = Rect(MakeObject("Rect", nullptr));
            rect.SetSizeDelta(Vector2f(100, 100));
            rect.SetLocalPosition(position);
            // A quaternion takes half the turn, in radians, so degrees are multiplied by pi / 360:
            // 45 degrees gives 0.3927, and the z and w parts are its sine and cosine, 0.383 and
            // 0.924.
            const float half = degrees * 3.14159265f / 360.0f;
            rect.SetLocalRotation(Quaternionf(0, 0, std::sin(half), std::cos(half)));
            return rect;
        }

        // A pixel-perfect overlay canvas over the screen at the scale.
        UI::Canvas& MakePixelPerfectCanvas(float scale)
        {
            UI::Canvas& canvas = MakeCanvas();
            UI::CanvasStoredValues values;
            values.renderMode = UI::kScreenSpaceOverlay;
            values.pixelPerfect = true;
            canvas.SetStoredValues(values);
            canvas.SetScaleFactor(scale);
            // Runs after the mode and scale are set, so that the canvas's rect is worked out from
            // both before a test reads it.
            canvas.UpdateCanvasRectTransform(false);
            return canvas;
        }
    };
}

TEST_F(RectTransformUtilityTests, WithoutACameraThePointIsTestedAgainstTheQuadsProjection)
{
    UI::RectTransform& diamond = MakeRect(Vector3f(200, 200, 0), 45);
    UI::RectTransform& square = MakeRect(Vector3f(500, 200, 0), 0);
    // In the diamond a point is inside while its x and y offsets from the centre, added without
    // sign, stay within 70.7: 65 + 0 is in, 45 + 45 = 90 and 0 + 72 are out.
    const struct
    {
        UI::RectTransform* rect;
        Vector2f point;
        bool inside;
    } cases[] = {
        { &diamond, Vector2f(200, 200), true },
        { &diamond, Vector2f(265, 200), true },   // within the half diagonal of 70.7
        { &diamond, Vector2f(245, 245), false },  // inside the bounding box, outside the diamond
        { &diamond, Vector2f(200, 272), false },
        { &square, Vector2f(550, 200), true },    // on the right edge
        { &square, Vector2f(550, 250), true },    // on the corner
        { &square, Vector2f(550.01f, 200), false },
        { nullptr, Vector2f(0, 0), false },
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.inside, RectTransformUtility::PointInRectangle(row.point, row.rect, nullptr)) << row.point.x << ", " << row.point.y;
}

TEST_F(RectTransformUtilityTests, WithACameraTheRayThroughThePointMustHitTheQuad)
{
    GameObject& cameraObject = GameObjectUtility::CreateGameObject("Camera", true, "Transform", "Camera", nullptr);
    // The camera object is recorded by instance ID in the fixture's object list, as this test
    // makes it directly and not through MakeObject.
    m_Objects.push_back(cameraObject.GetInstanceID());
    Camera& camera = *static_cast<Camera*>(cameraObject.FindComponentByExactType(Camera::GetTypeStatic()));
    // Placed 500 units along z, the 100-unit quad fills only the middle of the view, so the ray
    // through the screen's corner passes beside it.
    UI::RectTransform& facing = MakeRect(Vector3f(0, 0, 500), 0);
    EXPECT_TRUE(RectTransformUtility::PointInRectangle(Vector2f(320, 240), &facing, &camera)) << "the screen centre looks at the quad";
    EXPECT_FALSE(RectTransformUtility::PointInRectangle(Vector2f(0, 0), &facing, &camera));
}

TEST_F(RectTransformUtilityTests, APointSnapsToThePixelGridOfTheCanvas)
{
    // Scale 2 over a 401 x 200 screen: the canvas's rect starts at (-100.25, -50).
    m_Platform.screenWidth = 401;
    // The screen size has to be set before the canvas is made, because the helper sizes the
    // canvas's rect from it. 401 / 2 = 200.5 units wide, so half of that, 100.25, lies left of the
    // centre.
    m_Platform.screenHeight = 200;
    UI::Canvas& canvas = MakePixelPerfectCanvas(2);
    Transform& self = *canvas.GetGameObject().GetTransformPtr();
    // Guards the premise: the expected 3.25 below holds only if the grid starts at this off-grid
    // corner.
    ASSERT_EQ(-100.25f, Rect(canvas.GetGameObject()).GetRect().x);
    const Vector2f snapped = RectTransformUtility::PixelAdjustPoint(Vector2f(3.3f, 0), &self, &canvas);
    // Counted from the corner, 3.3 + 100.25 = 103.55 units, or 207.1 pixels at scale 2. That
    // rounds to 207, which is 103.5 units, and 103.5 - 100.25 = 3.25. Rounding from the origin
    // would have given 3.5.
    EXPECT_FLOAT_EQ(3.25f, snapped.x);
    EXPECT_FLOAT_EQ(0.0f, snapped.y);
}

TEST_F(RectTransformUtilityTests, ARectSnapsByItsEdgesMidpoints)
{
    UI::Canvas& canvas = MakePixelPerfectCanvas(1);
    UI::RectTransform& child = Rect(MakeObject("Child", &canvas.GetGameObject()));
    child.SetAnchorMin(Vector2f(0.5f, 0.5f));
    child.SetAnchorMax(Vector2f(0.5f, 0.5f));
    child.SetSizeDelta(Vector2f(10, 10));
    // The rect starts at minus pivot times size, 0.03 * 10 = 0.3, which puts the edges off the
    // grid at 0.3 and 10.3 while the transform itself stays at the origin.
    child.SetPivot(Vector2f(-0.03f, -0.03f));
    child.SetLocalPosition(Vector3f(0, 0, 0));
    const Rectf before = child.GetRect();
    ASSERT_NEAR(0.3f, before.x, 1e-5f);
    const Rectf snapped = RectTransformUtility::PixelAdjustRect(&child, &canvas);
    // At scale 1 the edges at 0.3 and 10.3 snap to 0 and 10, so the position moves and the width
    // stays 10.
    EXPECT_FLOAT_EQ(0, snapped.x);
    EXPECT_FLOAT_EQ(0, snapped.y);
    EXPECT_FLOAT_EQ(10, snapped.width);
    EXPECT_FLOAT_EQ(10, snapped.height);
    // A null rect transform gives an empty rectangle.
    EXPECT_EQ(0, RectTransformUtility::PixelAdjustRect(nullptr, &canvas).width);
}

TEST_F(RectTransformUtilityTests, WorldCanvasesAndOnesNotPixelPerfectLeaveValuesAlone)
{
    UI::Canvas& world = MakeCanvas(nullptr, UI::kWorldSpace);
    UI::CanvasStoredValues values;
    // Pixel perfection is switched on for this canvas, so unchanged values here cannot be put down
    // to the flag being off.
    values.pixelPerfect = true;
    world.SetStoredValues(values);
    UI::Canvas& plain = MakeCanvas();
    // The null entry covers an element that has no canvas at all; its object is made without a
    // parent.
    UI::Canvas* canvases[] = { &world, &plain, nullptr };
    for (UI::Canvas* canvas : canvases)
    {
        GameObject& element = MakeObject("Element", canvas != nullptr ? &canvas->GetGameObject() : nullptr);
        UI::RectTransform& rect = Rect(element);
        // Fractional sizes are used so that a snap to whole pixels would show up as a difference.
        rect.SetSizeDelta(Vector2f(10.3f, 7.7f));
        const Vector2f point = RectTransformUtility::PixelAdjustPoint(Vector2f(3.3f, 1.1f), &rect, canvas);
        EXPECT_EQ(Vector2f(3.3f, 1.1f), point);
        const Rectf adjusted = RectTransformUtility::PixelAdjustRect(&rect, canvas);
        EXPECT_EQ(rect.GetRect().width, adjusted.width);
        EXPECT_EQ(rect.GetRect().x, adjusted.x);
    }
    // A null element returns the point as it was given.
    EXPECT_EQ(Vector2f(3.3f, 1.1f), RectTransformUtility::PixelAdjustPoint(Vector2f(3.3f, 1.1f), nullptr, &plain));
}
