// The image over real canvases, sprites and textures: each mesh form's geometry (simple with and
// without the aspect kept, sliced borders in pixels and shrunk to a small rect, tiled counts, the
// vertex budget with tiles kept square, borders that fill the rect, linear and radial fills
// against shapes worked out here), the alpha hit test, pixels per unit under the canvas's
// reference, setters and the checks after loading, and the images waiting for an atlas.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/SpriteAtlas.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/UI/GraphicTestFixture.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/LayoutTestScripts.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/VertexHelper.h"
#include "Scripts/Engine/UIModule/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace CanvasUI;
namespace TE = TrelmEngine;
using TE::Vector2;
using TE::Vector4;

class ImageTests : public CanvasUITest::GraphicFixture
{
protected:
    void SetUp() override
    {
        GraphicFixture::SetUp();
        UseTextures();
    }

    void TearDown() override
    {
        Image::TrackedImages()->Clear();
        if (m_Vertices != nullptr)
            m_Vertices->Release();
        GraphicFixture::TearDown();
    }

    // A w x h sprite over its whole texture (readable, point sampled, clamped), pivot at the centre.
    TE::Sprite* NewSprite(int32_t w, int32_t h, Vector4 border = {0, 0, 0, 0}, float pixelsPerUnit = 100.0f)
    {
        TE::Texture2D* texture = TE::Texture2D::New(w, h);
        texture->SetWrapMode(TE::TextureWrapMode::Clamp);
        texture->SetFilterMode(TE::FilterMode::Point);
        TrackAsset(texture);
        TE::Sprite* sprite = TE::Sprite::Create(texture, TE::Rect{0, 0, float(w), float(h)}, Vector2{0.5f, 0.5f}, pixelsPerUnit, 0,
                                                TE::SpriteMeshType::FullRect, border);
        return static_cast<TE::Sprite*>(TrackAsset(sprite));
    }

    Image* NewImage(float width, float height, TE::Sprite* sprite)
    {
        if (m_Canvas == nullptr)
            m_Canvas = NewCanvas();
        TE::GameObject* object = RectObject("Image", m_Canvas->GetGameObject(), "CanvasRenderer");
        static_cast<TE::RectTransform*>(object->GetTransform())->SetSizeDelta({width, height});
        Image* image = object->AddComponent<Image>();
        image->SetSprite(sprite);
        return image;
    }

    // The image's mesh as its populate step builds it.
    std::vector<TE::UIVertex> Mesh(Image* image)
    {
        if (m_Vertices == nullptr)
            m_Vertices = VertexHelper::New();
        image->OnPopulateMesh(m_Vertices);
        std::vector<TE::UIVertex> result(m_Vertices->GetVertexCount());
        for (int32_t i = 0; i < m_Vertices->GetVertexCount(); ++i)
            m_Vertices->ReadVertex(result[i], i);
        return result;
    }

    int32_t IndexCount() const { return m_Vertices->GetIndexCount(); }

    TE::Canvas* m_Canvas = nullptr;
    VertexHelper* m_Vertices = nullptr;
};

// The distinct positions of a mesh to a thousandth, sorted.
float Snap(float value)
{
    return std::round(value * 1000.0f) / 1000.0f;
}

bool Before(Vector2 a, Vector2 b)
{
    return a.x != b.x ? a.x < b.x : a.y < b.y;
}

std::vector<Vector2> Distinct(const std::vector<TE::UIVertex>& mesh)
{
    std::vector<Vector2> points;
    for (const TE::UIVertex& v : mesh)
        points.push_back({Snap(v.position.x), Snap(v.position.y)});
    std::sort(points.begin(), points.end(), Before);
    points.erase(std::unique(points.begin(), points.end(), [](Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }), points.end());
    return points;
}

// The distinct values of one coordinate, sorted.
std::vector<float> DistinctOf(const std::vector<TE::UIVertex>& mesh, bool y)
{
    std::vector<float> values;
    for (const TE::UIVertex& v : mesh)
        values.push_back(Snap(y ? v.position.y : v.position.x));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

std::vector<float> DistinctX(const std::vector<TE::UIVertex>& mesh)
{
    return DistinctOf(mesh, false);
}

std::vector<float> DistinctY(const std::vector<TE::UIVertex>& mesh)
{
    return DistinctOf(mesh, true);
}

void ExpectPoints(std::vector<Vector2> expected, const std::vector<Vector2>& actual, const std::string& what)
{
    std::sort(expected.begin(), expected.end(), Before);
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(expected[i].x, actual[i].x, 1e-3f) << what << " point " << i;
        EXPECT_NEAR(expected[i].y, actual[i].y, 1e-3f) << what << " point " << i;
    }
}

TEST_F(ImageTests, SimpleFillsTheRectOrKeepsTheSpriteAspectAboutThePivot)
{
    Image* image = NewImage(100.0f, 100.0f, NewSprite(64, 32));
    std::vector<TE::UIVertex> mesh = Mesh(image);
    ASSERT_EQ(4u, mesh.size());
    EXPECT_EQ(6, IndexCount());
    ExpectPoints({{-50, -50}, {-50, 50}, {50, 50}, {50, -50}}, Distinct(mesh), "stretched");
    EXPECT_EQ(0.0f, mesh[0].uv0.x);
    EXPECT_EQ(1.0f, mesh[2].uv0.y);

    image->SetPreserveAspect(true);
    ExpectPoints({{-50, -25}, {-50, 25}, {50, 25}, {50, -25}}, Distinct(Mesh(image)), "2:1 sprite in a square, centred");
    static_cast<TE::RectTransform*>(image->GetTransform())->SetPivot({0.5f, 0.0f});
    ExpectPoints({{-50, 0}, {-50, 50}, {50, 50}, {50, 0}}, Distinct(Mesh(image)), "pivot at the bottom: the spare height above");
}

TEST_F(ImageTests, SlicedKeepsItsBordersInPixelsAndShrinksThemToASmallRect)
{
    TE::Sprite* sprite = NewSprite(32, 32, {4, 4, 4, 4});
    Image* image = NewImage(100.0f, 60.0f, sprite);
    image->SetType(ImageType::Sliced);
    std::vector<TE::UIVertex> mesh = Mesh(image);
    EXPECT_EQ(36u, mesh.size()) << "nine pieces, no shared vertices";
    EXPECT_EQ(54, IndexCount());
    EXPECT_EQ((std::vector<float>{-50, -46, 46, 50}), DistinctX(mesh));
    EXPECT_EQ((std::vector<float>{-30, -26, 26, 30}), DistinctY(mesh));
    // The first piece is the lower-left corner with the corner's UVs.
    EXPECT_EQ(-50.0f, mesh[0].position.x);
    EXPECT_EQ(-46.0f, mesh[2].position.x);
    EXPECT_FLOAT_EQ(4.0f / 32.0f, mesh[2].uv0.x);

    image->SetFillCenter(false);
    EXPECT_EQ(32u, Mesh(image).size());
    EXPECT_EQ(48, IndexCount());

    // Borders of 4 + 4 in a rect of 6 shrink to 3 + 3, meeting in the middle.
    Image* small = NewImage(6.0f, 20.0f, sprite);
    small->SetType(ImageType::Sliced);
    EXPECT_EQ((std::vector<float>{-3, 0, 3}), DistinctX(Mesh(small)));

    // Without a border: the simple quad, never fitted to the aspect.
    Image* plain = NewImage(100.0f, 60.0f, NewSprite(32, 16));
    plain->SetType(ImageType::Sliced);
    plain->SetPreserveAspect(true);
    ExpectPoints({{-50, -30}, {-50, 30}, {50, 30}, {50, -30}}, Distinct(Mesh(plain)), "borderless sliced");
}

TEST_F(ImageTests, TiledCountsItsTilesAndCutsTheLastToTheRect)
{
    // 8 x 8 pixels with borders of 2: tiles of 4 x 4 inside.
    TE::Sprite* sprite = NewSprite(8, 8, {2, 2, 2, 2});
    Image* image = NewImage(22.0f, 12.0f, sprite);
    image->SetType(ImageType::Tiled);
    std::vector<TE::UIVertex> mesh = Mesh(image);
    // Centre: 18 wide -> 5 columns (the last 2 of 4), 8 high -> 2 rows; left and right pieces a
    // row, bottom and top pieces a column, four corners.
    EXPECT_EQ((5u * 2u + 2u * 2u + 2u * 5u + 4u) * 4u, mesh.size());
    EXPECT_EQ((std::vector<float>{-11, -9, -5, -1, 3, 7, 9, 11}), DistinctX(mesh));
    // The cut column's right UV: half the inner UV span.
    const float innerMin = 2.0f / 8.0f, innerMax = 6.0f / 8.0f;
    EXPECT_FLOAT_EQ(innerMin + (innerMax - innerMin) * 0.5f, mesh[4 * 4 + 2].uv0.x);
    EXPECT_TRUE(Errors().empty());

    image->SetFillCenter(false);
    EXPECT_EQ((2u * 2u + 2u * 5u + 4u) * 4u, Mesh(image).size());

    // No border and no centre: nothing.
    Image* plain = NewImage(22.0f, 12.0f, NewSprite(8, 8));
    plain->SetType(ImageType::Tiled);
    plain->SetFillCenter(false);
    EXPECT_TRUE(Mesh(plain).empty());
}

TEST_F(ImageTests, TiledWithARepeatingTextureIsOneQuadWhoseUVsCountTheTiles)
{
    TE::Sprite* sprite = NewSprite(8, 8);
    sprite->GetTexture()->SetWrapMode(TE::TextureWrapMode::Repeat);
    Image* image = NewImage(20.0f, 12.0f, sprite);
    image->SetType(ImageType::Tiled);
    std::vector<TE::UIVertex> mesh = Mesh(image);
    ASSERT_EQ(4u, mesh.size());
    EXPECT_FLOAT_EQ(20.0f / 8.0f, mesh[2].uv0.x);
    EXPECT_FLOAT_EQ(12.0f / 8.0f, mesh[2].uv0.y);
}

// Past 65,000 vertices the tiles grow, logging once; they grow alike on both axes, so square
// tiles stay square.
TEST_F(ImageTests, TiledPastTheVertexBudgetLogsAndGrowsItsTilesEvenly)
{
    Image* image = NewImage(2004.0f, 1004.0f, NewSprite(8, 8, {2, 2, 2, 2}));
    image->SetType(ImageType::Tiled);
    image->GetGameObject()->SetName(Tarnix::String::New("Floor"));
    std::vector<TE::UIVertex> mesh = Mesh(image);
    ASSERT_EQ(1u, Errors().size());
    EXPECT_NE(std::string::npos, Errors()[0].find("Floor"));
    EXPECT_LT(mesh.size(), 65000u);
    EXPECT_GT(mesh.size(), 60000u) << "close to the budget";
    const std::vector<float> xs = DistinctX(mesh), ys = DistinctY(mesh);
    // The centre's tiles lie between the second and the second-last edge of each axis.
    const float tileWidth = xs[2] - xs[1], tileHeight = ys[2] - ys[1];
    EXPECT_NEAR(1.0f, tileWidth / tileHeight, 0.05f) << tileWidth << " x " << tileHeight;
    EXPECT_GT(tileWidth, 4.0f);

    ClearLog();
    Image* ring = NewImage(80000.0f, 1004.0f, image->GetSprite());
    ring->SetType(ImageType::Tiled);
    ring->SetFillCenter(false);
    EXPECT_LT(Mesh(ring).size(), 65000u);
    EXPECT_EQ(1u, Errors().size());
}

// Borders that fill the rect leave no span for tiles: only the border pieces are drawn, every
// position finite, whatever the other axis holds.
TEST_F(ImageTests, TiledWithBordersFillingTheRectDrawsTheBordersAlone)
{
    TE::Sprite* sprite = NewSprite(8, 8, {2, 2, 2, 2});
    struct Case
    {
        float width, height;
        size_t pieces;
    } cases[] = {
        {4.0f, 4.0f, 4},              // the four corners
        {4.0f, 20.0f, 4 + 2 * 4},     // and a left and right piece for each of 4 rows
        {40.0f, 4.0f, 4 + 2 * 9},     // and a bottom and top piece for each of 9 columns
        {80000.0f, 4.0f, 4 + 2 * 8122}, // columns capped below 65,000 vertices
    };
    for (const Case& c : cases)
    {
        Image* image = NewImage(c.width, c.height, sprite);
        image->SetType(ImageType::Tiled);
        const std::vector<TE::UIVertex> mesh = Mesh(image);
        EXPECT_EQ(c.pieces * 4, mesh.size()) << c.width << " x " << c.height;
        for (const TE::UIVertex& v : mesh)
            ASSERT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.uv0.x) && std::isfinite(v.uv0.y));
    }
}

TEST_F(ImageTests, LinearFillsCutFromEitherEnd)
{
    Image* image = NewImage(100.0f, 40.0f, NewSprite(10, 4));
    image->SetType(ImageType::Filled);
    struct Case
    {
        FillMethod method;
        int32_t origin;
        float amount;
        std::vector<Vector2> corners;
    } cases[] = {
        {FillMethod::Horizontal, 0, 0.0f, {}},
        {FillMethod::Horizontal, 0, 0.5f, {{-50, -20}, {-50, 20}, {0, 20}, {0, -20}}},
        {FillMethod::Horizontal, 1, 0.5f, {{0, -20}, {0, 20}, {50, 20}, {50, -20}}},
        {FillMethod::Horizontal, 1, 1.0f, {{-50, -20}, {-50, 20}, {50, 20}, {50, -20}}},
        {FillMethod::Vertical, 0, 0.0f, {}},
        {FillMethod::Vertical, 0, 0.5f, {{-50, -20}, {-50, 0}, {50, 0}, {50, -20}}},
        {FillMethod::Vertical, 1, 0.5f, {{-50, 0}, {-50, 20}, {50, 20}, {50, 0}}},
        {FillMethod::Vertical, 0, 1.0f, {{-50, -20}, {-50, 20}, {50, 20}, {50, -20}}},
    };
    for (const Case& c : cases)
    {
        image->SetFillMethod(c.method);
        image->SetFillOrigin(c.origin);
        image->SetFillAmount(c.amount);
        const std::string what = std::to_string(int(c.method)) + " origin " + std::to_string(c.origin) + " at " + std::to_string(c.amount);
        std::vector<TE::UIVertex> mesh = Mesh(image);
        ExpectPoints(c.corners, Distinct(mesh), what);
        if (c.amount == 0.5f)
        {
            // The UVs are cut with the positions: half the texture.
            const float uvSpan = c.method == FillMethod::Horizontal ? mesh[2].uv0.x - mesh[0].uv0.x : mesh[2].uv0.y - mesh[0].uv0.y;
            EXPECT_FLOAT_EQ(0.5f, uvSpan) << what;
        }
    }
    image->SetFillAmount(0.0005f);
    EXPECT_TRUE(Mesh(image).empty());
}

// Radial fills at a quarter, each origin and direction, against the shape worked out from the
// geometry: corners of the 100 x 100 rect numbered 0 lower left, 1 upper left, 2 upper right,
// 3 lower right (clockwise).
TEST_F(ImageTests, RadialFillsAtAQuarterCoverTheExpectedShapes)
{
    Image* image = NewImage(100.0f, 100.0f, NewSprite(10, 10));
    image->SetType(ImageType::Filled);
    const Vector2 corner[4] = {{-50, -50}, {-50, 50}, {50, 50}, {50, -50}};
    auto mid = [](Vector2 a, Vector2 b) { return (a + b) * 0.5f; };
    const float tan22 = std::tan(3.14159265f / 8.0f);

    for (bool clockwise : {true, false})
    {
        image->SetFillClockwise(clockwise);
        for (int32_t origin = 0; origin < 4; ++origin)
        {
            const std::string what = std::string(clockwise ? "clockwise" : "counter-clockwise") + " from " + std::to_string(origin);
            // 90: a wedge of 22.5 degrees at the corner, from the edge the sweep starts along.
            image->SetFillMethod(FillMethod::Radial90);
            image->SetFillOrigin(origin);
            image->SetFillAmount(0.25f);
            const Vector2 along = corner[clockwise ? (origin + 1) % 4 : (origin + 3) % 4];
            const Vector2 far = along + (corner[(origin + 2) % 4] - along) * tan22;
            ExpectPoints({corner[origin], along, far}, Distinct(Mesh(image)), "90 " + what);

            // 180 from the middle of side 0 bottom, 1 left, 2 top, 3 right: a quarter of the
            // rect, from the side's end the sweep leaves to the diagonal.
            image->SetFillMethod(FillMethod::Radial180);
            image->SetFillOrigin(origin);
            const Vector2 start = corner[clockwise ? origin : (origin + 3) % 4];
            const Vector2 diagonal = corner[clockwise ? (origin + 1) % 4 : (origin + 2) % 4];
            ExpectPoints({mid(corner[origin], corner[(origin + 3) % 4]), start, diagonal}, Distinct(Mesh(image)), "180 " + what);

            // 360 from side 0 bottom, 1 right, 2 top, 3 left: the whole quarter the sweep enters.
            image->SetFillMethod(FillMethod::Radial360);
            image->SetFillOrigin(origin);
            const int32_t entered[2][4] = {{0, 3, 2, 1}, {3, 2, 1, 0}};
            const Vector2 c = corner[entered[clockwise ? 0 : 1][origin]];
            ExpectPoints({{0, 0}, {c.x, 0}, {0, c.y}, c}, Distinct(Mesh(image)), "360 " + what);
        }
    }

    // Half of the 360 fill is two full quarters and nothing else.
    image->SetFillOrigin(0);
    image->SetFillClockwise(true);
    image->SetFillAmount(0.5f);
    ExpectPoints({{-50, -50}, {-50, 0}, {-50, 50}, {0, -50}, {0, 0}, {0, 50}}, Distinct(Mesh(image)), "half");
    EXPECT_EQ(8u, Mesh(image).size());
}

TEST_F(ImageTests, AnOriginOutOfRangeFailsAsAScriptErrorNotAStrayRead)
{
    Image* image = NewImage(100.0f, 100.0f, NewSprite(10, 10));
    image->SetType(ImageType::Filled);
    image->SetFillMethod(FillMethod::Radial90);
    image->SetFillAmount(0.25f);
    image->SetFillOrigin(7);
    EXPECT_THROW(Mesh(image), Tarnix::ManagedException);
    image->SetFillMethod(FillMethod::Radial360);
    image->SetFillOrigin(INT32_MAX);
    std::vector<TE::UIVertex> mesh;
    EXPECT_NO_THROW(mesh = Mesh(image)) << "the 360 fill cuts only corners of its own quarters";
    for (const TE::UIVertex& v : mesh)
        EXPECT_TRUE(std::abs(v.position.x) <= 50.0f && std::abs(v.position.y) <= 50.0f);
}

TEST_F(ImageTests, TheAlphaHitTestReadsTheSpriteUnderThePoint)
{
    TE::Sprite* sprite = NewSprite(8, 8);
    TE::Texture2D* texture = sprite->GetTexture();
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            texture->SetPixel(x, y, {1.0f, 1.0f, 1.0f, x < 4 ? 0.0f : 1.0f});
    texture->Apply();
    Image* image = NewImage(80.0f, 80.0f, sprite);
    const TE::Vector3 centre = image->GetTransform()->GetPosition();
    const Vector2 left{centre.x - 20.0f, centre.y}, right{centre.x + 20.0f, centre.y};

    EXPECT_TRUE(image->AcceptsRaycastAt(left, nullptr)) << "threshold 0: no test";
    image->SetAlphaHitTestMinimumThreshold(0.5f);
    EXPECT_FALSE(image->AcceptsRaycastAt(left, nullptr));
    EXPECT_TRUE(image->AcceptsRaycastAt(right, nullptr));
    EXPECT_FALSE(image->Raycast(left, nullptr)) << "the graphic's raycast asks the image";
    image->SetAlphaHitTestMinimumThreshold(1.01f);
    EXPECT_FALSE(image->AcceptsRaycastAt(right, nullptr));
    image->SetEventAlphaThreshold(0.25f);
    EXPECT_FLOAT_EQ(0.75f, image->GetAlphaHitTestMinimumThreshold());

    // An unreadable texture: logged, accepted.
    image->SetAlphaHitTestMinimumThreshold(0.5f);
    texture->Apply(false, true);
    EXPECT_TRUE(image->AcceptsRaycastAt(left, nullptr));
    ASSERT_EQ(1u, Errors().size());
}

TEST_F(ImageTests, PixelsPerUnitFollowsTheCanvasReferenceAndSizesTheLayout)
{
    TE::Sprite* sprite = NewSprite(64, 32, {4, 4, 4, 4});
    Image* image = NewImage(10.0f, 10.0f, sprite);
    EXPECT_FLOAT_EQ(1.0f, image->GetPixelsPerUnit());
    EXPECT_FLOAT_EQ(64.0f, image->GetPreferredWidth());
    m_Canvas->SetReferencePixelsPerUnit(200.0f);
    EXPECT_FLOAT_EQ(0.5f, image->GetPixelsPerUnit());
    EXPECT_FLOAT_EQ(128.0f, image->GetPreferredWidth());
    EXPECT_FLOAT_EQ(64.0f, image->GetPreferredHeight());
    image->SetType(ImageType::Sliced);
    EXPECT_FLOAT_EQ(16.0f, image->GetPreferredWidth()) << "the border's size";

    image->SetType(ImageType::Simple);
    image->SnapToNativeSize();
    const Vector2 size = static_cast<TE::RectTransform*>(image->GetTransform())->GetSizeDelta();
    EXPECT_FLOAT_EQ(128.0f, size.x);
    EXPECT_FLOAT_EQ(64.0f, size.y);

    // A change of the reference redraws only the images whose borders it scales.
    Image* sliced = NewImage(10.0f, 10.0f, sprite);
    sliced->SetType(ImageType::Sliced);
    m_Canvas->SetReferencePixelsPerUnit(100.0f);
    CanvasRebuildRegistry::RunRebuilds();
    // Both last saw the reference of 200.
    image->m_CachedReferencePixelsPerUnit = sliced->m_CachedReferencePixelsPerUnit = 200.0f;
    image->OnCanvasHierarchyChanged();
    sliced->OnCanvasHierarchyChanged();
    EXPECT_FALSE(image->m_VertsDirty);
    EXPECT_TRUE(sliced->m_VertsDirty);
    EXPECT_FLOAT_EQ(1.0f, sliced->GetPixelsPerUnit());

    Image* without = NewImage(10.0f, 10.0f, nullptr);
    EXPECT_EQ(0.0f, without->GetPreferredWidth());
    EXPECT_EQ(4u, Mesh(without).size()) << "the graphic's own quad";
}

TEST_F(ImageTests, SettersAndTheChecksAfterLoading)
{
    Image* image = NewImage(10.0f, 10.0f, NewSprite(8, 8));
    image->SetFillMethod(FillMethod::Radial180);
    image->SetFillOrigin(3);
    image->SetFillMethod(FillMethod::Radial180);
    EXPECT_EQ(3, image->GetFillOrigin()) << "the same method keeps the origin";
    image->SetFillMethod(FillMethod::Radial90);
    EXPECT_EQ(0, image->GetFillOrigin());
    image->SetFillAmount(1.5f);
    EXPECT_EQ(1.0f, image->GetFillAmount());
    image->SetFillAmount(-0.2f);
    EXPECT_EQ(0.0f, image->GetFillAmount());

    struct Loaded
    {
        FillMethod method;
        int32_t origin, kept;
        float amount, clamped;
    } loaded[] = {
        {FillMethod::Horizontal, 2, 0, 0.5f, 0.5f}, {FillMethod::Radial180, 2, 2, 2.0f, 1.0f},
        {FillMethod::Radial360, 4, 0, -1.0f, 0.0f}, {FillMethod::Vertical, -1, 0, 0.5f, 0.5f},
    };
    for (const Loaded& l : loaded)
    {
        image->m_FillMethod = l.method;
        image->m_FillOrigin = l.origin;
        image->m_FillAmount = l.amount;
        image->OnAfterDeserialize();
        EXPECT_EQ(l.kept, image->GetFillOrigin()) << int(l.method) << " " << l.origin;
        EXPECT_EQ(l.clamped, image->GetFillAmount());
    }

    // A destroyed override draws the sprite.
    TE::Sprite* other = NewSprite(4, 4);
    image->SetOverrideSprite(other);
    EXPECT_EQ(other, image->GetActiveSprite());
    TE::Object::DestroyImmediate(other);
    EXPECT_EQ(image->GetSprite(), image->GetActiveSprite());
}

TEST_F(ImageTests, ASpriteChangeSkipsTheRebuildsItCannotChange)
{
    TE::Sprite* first = NewSprite(8, 8);
    Image* image = NewImage(10.0f, 10.0f, first);
    // A layout driver on its object makes it a layout root its layout dirtying queues.
    image->GetGameObject()->AddComponent<CanvasUITest::SelfDriver>();
    CanvasRebuildRegistry::RunRebuilds();
    // Same size, other texture: the layout part is skipped (the flag consumed), the material not.
    image->SetSprite(NewSprite(8, 8));
    EXPECT_FALSE(image->m_SkipLayoutUpdate || image->m_SkipMaterialUpdate);
    EXPECT_TRUE(image->m_MaterialDirty);
    EXPECT_EQ(0, CanvasRebuildRegistry::LayoutQueue()->Count());
    // Same texture, other size: the material part is skipped.
    CanvasRebuildRegistry::RunRebuilds();
    TE::Sprite* sprite = image->GetSprite();
    TE::Sprite* part = static_cast<TE::Sprite*>(TrackAsset(TE::Sprite::Create(sprite->GetTexture(), TE::Rect{0, 0, 4, 4}, Vector2{0.5f, 0.5f})));
    image->SetSprite(part);
    EXPECT_FALSE(image->m_MaterialDirty);
    EXPECT_TRUE(image->m_VertsDirty);
    EXPECT_EQ(1, CanvasRebuildRegistry::LayoutQueue()->Count());
}

TEST_F(ImageTests, AnImageWhoseSpriteHasNoTextureWaitsForItsAtlas)
{
    Image* image = NewImage(10.0f, 10.0f, NewSprite(8, 8));
    EXPECT_EQ(0, Image::TrackedImages()->Count()) << "a sprite with a texture needs no atlas";
    Image::TrackImage(image);
    Image::TrackImage(image);
    EXPECT_EQ(2, Image::TrackedImages()->Count()) << "listed twice";
    Image::UntrackImage(image);
    EXPECT_EQ(1, Image::TrackedImages()->Count());
    EXPECT_NE(nullptr, TE::U2D::SpriteAtlasManager::s_OnAtlasRegistered) << "the handler installed with the first image";
    EXPECT_THROW(Image::RebindToAtlas(nullptr), Tarnix::ManagedException) << "a null atlas with images waiting";
    Image::UntrackImage(image);
    Image::RebindToAtlas(nullptr);
    EXPECT_TRUE(Errors().empty());
}
} // namespace
