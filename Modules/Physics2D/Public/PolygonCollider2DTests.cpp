// The polygon collider: outlines cut into convex fixtures (read back from the fixtures: corner
// limit, area and coverage), what is dropped or refused, the pentagon default, the tiled shapes
// of both tiling colliders, and the stored layout with its old field name.
#include "Modules/Physics2D/Public/PolygonCollider2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Collider2DTestSupport.h"
#include "Modules/Physics2D/Public/ColliderTilingExtensionTransfer.h"
#include "Modules/Physics2D/Public/Polygon2DSerializeTraits.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
const float kPi = 3.14159265f;

// A polygon collider as old files stored it: the outline named "m_Poly".
struct OldPolygonRecord
{
    Polygon2D poly { kMemTempAlloc };

    // Writes the outline and nothing else, so a collider read from this record gets no other field
    // from it.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(poly, "m_Poly");
    }
};

// Outlines go in through stored data and come back out of the Box2D fixtures, so the tests compare
// the final shapes and not the points the collider keeps.
class PolygonCollider2DTests : public Physics2DSceneTestFixture
{
protected:
    PolygonCollider2D& WithOutline(std::initializer_list<std::vector<Vector2f>> paths)
    {
        // "Polygon" is also the name the refusal warning is expected to print.
        GameObject& holder = MakeObject("Polygon", Vector3f(0.0f, 0.0f, 0.0f));
        // Inactive while the collider is added and read, and switched on afterwards, so the
        // fixtures the tests look at come from the loaded outline.
        holder.SetActive(false);
        PolygonCollider2D& polygon = Add<PolygonCollider2D>(holder);
        Polygon2D outline(kMemTempAlloc);
        outline.SetPathCount(paths.size());
        size_t i = 0;
        for (const std::vector<Vector2f>& path : paths)
        {
            for (const Vector2f& p : path)
                outline.GetPath(i).push_back(p);
            ++i;
        }
        // Loaded as a file would hold it.
        OldPolygonRecord record;
        // Reading through the old name skips the cleaning in SetPoints, which is how NaN points
        // can reach the collider. It also puts each outline given to this helper through the name
        // conversion.
        record.poly = outline;
        Stored stored = Store(record, "PolygonCollider2D");
        CheckedReadInto(polygon, stored);
        holder.SetActive(true);
        return polygon;
    }

    // Every fixture a convex polygon of at most 8 corners; their total area.
    static double CheckedArea(const Collider2D& collider)
    {
        double area = 0.0;
        for (const b2Fixture* fixture : collider.GetFixtures())
        {
            EXPECT_EQ(b2Shape::e_polygon, fixture->GetType());
            const std::vector<Vector2f> v = PolygonVerticesOf(*fixture);
            EXPECT_LE(v.size(), 8u);
            for (size_t i = 0; i < v.size(); ++i)
            {
                // Three corners in a row, wrapping past the end, so the last corner is tested
                // against the first two.
                const Vector2f& a = v[i];
                const Vector2f& b = v[(i + 1) % v.size()];
                const Vector2f& c = v[(i + 2) % v.size()];
                // The cross product of two edges in a row: for (0, 0), (1, 0), (1, 1) it is 1 x 1
                // - 0 x 0 = 1, a left turn. The small slack lets three corners lie on one line
                // despite rounding.
                EXPECT_GE((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), -1e-6f) << "convex";
                // The shoelace sum, positive for counter-clockwise corners: the unit square's
                // edges give 0, 0.5, 0.5 and 0, together 1. Pieces that overlap would be counted
                // twice, so the total also shows a faulty cut.
                area += 0.5 * (double(a.x) * b.y - double(b.x) * a.y);
            }
        }
        return area;
    }

    static bool Covers(const Collider2D& collider, const Vector2f& p)
    {
        // Fixture corners are in body space, and these tests place their objects at the origin, so
        // no further transform is needed.
        b2Transform identity;
        identity.SetIdentity();
        for (const b2Fixture* fixture : collider.GetFixtures())
            if (fixture->GetShape()->TestPoint(identity, b2Vec2(p.x, p.y)))
                return true;
        return false;
    }

    // A 1 x 1 sprite with its pivot in the middle, drawn at the given size: a width of 3 spans x
    // from -1.5 to 1.5.
    static SpriteTilingProperty Tiling(int32_t mode, const Vector2f& drawn)
    {
        SpriteTilingProperty tiling;
        tiling.drawMode = mode;
        tiling.pivot = Vector2f(0.5f, 0.5f);
        tiling.oldSize = Vector2f(1.0f, 1.0f);
        tiling.newSize = drawn;
        return tiling;
    }
};
} // namespace

TEST_F(PolygonCollider2DTests, OutlinesBecomeConvexPieces)
{
    PolygonCollider2D& square = WithOutline({ { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } } });
    ASSERT_EQ(1u, square.GetFixtures().size());
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(*square.GetFixtures()[0]), { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } }));
    EXPECT_FLOAT_EQ(0.01f, square.GetFixtures()[0]->GetShape()->m_radius);

    PolygonCollider2D& ell = WithOutline({ { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } } });
    // The outline has an inward corner at (1, 1), so one convex piece can't hold it. Its area is 2
    // x 2 less the missing 1 x 1.
    EXPECT_GE(ell.GetFixtures().size(), 2u);
    EXPECT_NEAR(3.0, CheckedArea(ell), 1e-5);
    // Samples sit at 0.05, 0.15 and so on, away from the edges at 0, 1 and 2, where rounding could
    // decide the answer.
    for (float x = 0.05f; x < 2.0f; x += 0.1f)
        for (float y = 0.05f; y < 2.0f; y += 0.1f)
            EXPECT_EQ(x < 1.0f || y < 1.0f, Covers(ell, Vector2f(x, y))) << x << ", " << y;

    // Both paths run the same way round: the inner one is a hole because its points lie inside two
    // outlines, an even number. The area is 16 - 4 = 12.
    PolygonCollider2D& ring = WithOutline({ { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }, { { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } } });
    EXPECT_NEAR(12.0, CheckedArea(ring), 1e-5) << "the hole is empty";
    EXPECT_FALSE(Covers(ring, Vector2f(2.0f, 2.0f)));
    EXPECT_TRUE(Covers(ring, Vector2f(0.5f, 2.0f)));

    // A ten-pointed star: outer radius 2, inner 1.
    std::vector<Vector2f> star;
    for (int i = 0; i < 20; ++i)
    {
        // A corner each 18 degrees, even ones on the outer radius and odd ones on the inner.
        const float r = i % 2 == 0 ? 2.0f : 1.0f, a = float(i) * kPi / 10.0f;
        star.push_back(Vector2f(r * std::cos(a), r * std::sin(a)));
    }
    PolygonCollider2D& stars = WithOutline({ star });
    // Cutting 20 corners into n pieces without adding points gives 20 + 2(n - 1) corners in all;
    // at 8 a piece, n has to be at least 3.
    EXPECT_GE(stars.GetFixtures().size(), 3u);
    // Each triangle has sides 2 and 1 with 18 degrees between them, area about 0.309, so the star
    // has about 6.18.
    EXPECT_NEAR(20.0 * 0.5 * 2.0 * 1.0 * std::sin(kPi / 10.0), CheckedArea(stars), 1e-4) << "20 triangles from the centre";
}

TEST_F(PolygonCollider2DTests, WhatIsDroppedOrRefused)
{
    // Base 1 and height 1e-7 give an area of 5e-8.
    PolygonCollider2D& sliver = WithOutline({ { { 0, 0 }, { 1, 0 }, { 0.5f, 1e-7f } } });
    EXPECT_TRUE(sliver.GetFixtures().empty()) << "area below 1.1920929e-7";

    // The second path would be a valid triangle alone, yet it gives no fixture either.
    PolygonCollider2D& twoFirst = WithOutline({ { { 0, 0 }, { 1, 0 } }, { { 0, 0 }, { 1, 0 }, { 1, 1 } } });
    EXPECT_TRUE(twoFirst.GetFixtures().empty()) << "the first path has 2 points";

    // A far point costs its own path and not the whole collider: the second triangle, area 0.5,
    // remains.
    PolygonCollider2D& far = WithOutline({ { { 0, 0 }, { 2e6f, 0 }, { 0, 1 } }, { { 5, 5 }, { 6, 5 }, { 6, 6 } } });
    EXPECT_NEAR(0.5, CheckedArea(far), 1e-5) << "only the path without the far point";

    // The points at 0.001 and 0.002 both fall to the corner at (0, 0), which leaves (0, 0), (1, 0)
    // and (1, 1).
    PolygonCollider2D& welded = WithOutline({ { { 0, 0 }, { 0.001f, 0 }, { 0.002f, 0.0f } , { 1, 0 }, { 1, 1 } } });
    ASSERT_EQ(1u, welded.GetFixtures().size());
    EXPECT_EQ(3u, PolygonVerticesOf(*welded.GetFixtures()[0]).size()) << "points within 0.0025 of the last kept one are one";

    const b2Fixture* before = welded.GetFixtures()[0];
    EXPECT_FALSE(welded.SetPoints(nullptr, 0));
    // The same fixture pointer shows that a refused call does not rebuild.
    EXPECT_EQ(before, welded.GetFixtures()[0]);

    // Mended: points that are not finite in loaded data are refused with a warning.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Started before the outline is loaded, because the warning comes while the shapes are built.
    TestLogCapture log;
    PolygonCollider2D& broken = WithOutline({ { { 0, 0 }, { nan, 0 }, { 1, 1 } } });
    EXPECT_TRUE(broken.GetFixtures().empty());
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("PolygonCollider2D on 'Polygon' refused: its points are not finite")) << log.Messages()[0];
    broken.CheckConsistency();
    // The point was (NaN, 0): one bad coordinate replaces the point as a whole.
    EXPECT_EQ(Vector2f(0.0f, 0.0f), broken.GetPoints().GetPath(0)[1]);
}

TEST_F(PolygonCollider2DTests, SettersMessagesAndThePentagonDefault)
{
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(MakeObject("Reset", Vector3f(0.0f, 0.0f, 0.0f)));
    // Added from code: the reset hook, run once attached, gives it the pentagon (no renderer).
    EXPECT_FALSE(polygon.GetFixtures().empty());
    ASSERT_EQ(1u, polygon.GetPoints().GetPathCount());
    ASSERT_EQ(5u, polygon.GetPoints().GetPath(0).size());
    // The first corner is at the top, (0, 1).
    EXPECT_NEAR(0.0f, polygon.GetPoints().GetPath(0)[0].x, 1e-6f);
    EXPECT_NEAR(1.0f, polygon.GetPoints().GetPath(0)[0].y, 1e-6f);
    // The second corner lies 72 degrees further on, at 162 degrees, where x is about -0.951; a
    // clockwise order would make it positive.
    EXPECT_NEAR(-std::sin(2.0f * kPi / 5.0f), polygon.GetPoints().GetPath(0)[1].x, 1e-6f) << "counter-clockwise";

    const Vector2f triangle[] = { { 0, 0 }, { 2, 0 }, { 0, 2 } };
    ASSERT_TRUE(polygon.SetPoints(triangle, 3));
    EXPECT_NEAR(2.0, CheckedArea(polygon), 1e-5);

    Polygon2D message(kMemTempAlloc);
    const Vector2f square[] = { { 0, 0 }, { 3, 0 }, { 3, 3 }, { 0, 3 } };
    message.SetSinglePath(square, 4);
    // The message replaces path 0, the triangle, with the 3 x 3 square.
    polygon.GetGameObject().SendMessageAny(EngineMessages::kOnSetPolygon2DMessage, &message);
    EXPECT_NEAR(9.0, CheckedArea(polygon), 1e-5);
}

TEST_F(PolygonCollider2DTests, AutoTilingFollowsTheDrawnSprite)
{
    PolygonCollider2D& polygon = WithOutline({ { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f } } });
    // Kept to see whether the fixture is rebuilt; compared by address, not by shape.
    const b2Fixture* plain = polygon.GetFixtures()[0];
    SpriteTilingProperty tiled = Tiling(SpriteTilingProperty::kTiled, Vector2f(3.0f, 1.0f));
    polygon.GetGameObject().SendMessageAny(EngineMessages::kOnSpriteTilingPropertyChangeMessage, &tiled);
    EXPECT_EQ(plain, polygon.GetFixtures()[0]) << "without auto-tiling the values are only kept";
    EXPECT_EQ(SpriteTilingProperty::kTiled, polygon.GetSpriteTilingProperty().drawMode);

    // Three tiles side by side merge into one 3 x 1 outline before they are cut up.
    polygon.SetAutoTiling(true);
    EXPECT_NEAR(3.0, CheckedArea(polygon), 1e-4);
    EXPECT_EQ(1u, polygon.GetFixtures().size()) << "the merged rectangle is one piece";
    // The drawn width of 3 is centred on the pivot and ends at x = 1.5, between the two points
    // tested.
    EXPECT_TRUE(Covers(polygon, Vector2f(1.4f, 0.0f)));
    EXPECT_FALSE(Covers(polygon, Vector2f(1.6f, 0.0f)));

    // A tiled L: each tile a copy, cut at the drawn rectangle (2.5 x 1: the last tile half).
    polygon.SetPoints(std::vector<Vector2f> { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 0.5f }, { -0.5f, 0.5f } }.data(), 6);
    polygon.OnSpriteTilingPropertyChange(Tiling(SpriteTilingProperty::kTiled, Vector2f(2.5f, 1.0f)));
    // A whole L has area 1 - 0.25 = 0.75. The half tile keeps the left half of the L, 0.5 wide and
    // 1 high, so 0.5; the right half would give just 0.25.
    EXPECT_NEAR(0.75 + 0.75 + 0.5, CheckedArea(polygon), 1e-4);

    // Sliced with borders of 0.25: the middle stretches, the corners keep their size.
    SpriteTilingProperty sliced = Tiling(SpriteTilingProperty::kSliced, Vector2f(3.0f, 1.0f));
    sliced.border = Vector4f(0.25f, 0.25f, 0.25f, 0.25f);
    const Vector2f square[] = { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f } };
    polygon.SetPoints(square, 4);
    polygon.OnSpriteTilingPropertyChange(sliced);
    // The square fills the sprite, so sliced it fills the drawn 3 x 1 rectangle.
    EXPECT_NEAR(3.0, CheckedArea(polygon), 1e-4);

    // Values a damaged file may hold give no tiled shape.
    SpriteTilingProperty tiny = Tiling(SpriteTilingProperty::kTiled, Vector2f(1e6f, 1e6f));
    TestLogCapture log;
    polygon.OnSpriteTilingPropertyChange(tiny);
    EXPECT_TRUE(polygon.GetFixtures().empty());
    EXPECT_EQ(1u, log.Count());
    // The height is still 1e6 here; the width is now not even finite.
    tiny.newSize.x = std::numeric_limits<float>::infinity();
    polygon.OnSpriteTilingPropertyChange(tiny);
    EXPECT_TRUE(polygon.GetFixtures().empty());
}

TEST_F(PolygonCollider2DTests, BoxesFollowTheDrawnSpriteToo)
{
    BoxCollider2D& box = Add<BoxCollider2D>(MakeObject("Box", Vector3f(0.0f, 0.0f, 0.0f)));
    box.SetAutoTiling(true);
    // A box over the whole sprite covers the tiled centre: one box over the drawn size.
    box.OnSpriteTilingPropertyChange(Tiling(SpriteTilingProperty::kTiled, Vector2f(2.5f, 1.0f)));
    ASSERT_EQ(1u, box.GetFixtures().size());
    // Half of 2.5 is 1.25 to each side of the pivot.
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(*box.GetFixtures()[0]), { { -1.25f, -0.5f }, { 1.25f, -0.5f }, { 1.25f, 0.5f }, { -1.25f, 0.5f } }));
    // A box inset into the sprite: one per tile.
    box.SetSize(Vector2f(0.5f, 0.5f));
    box.OnSpriteTilingPropertyChange(Tiling(SpriteTilingProperty::kTiled, Vector2f(2.0f, 1.0f)));
    ASSERT_EQ(2u, box.GetFixtures().size());
    // Two tiles over a width of 2 have their centres at x = -0.5 and 0.5. The second box reaches
    // 0.25 to each side of 0.5, so from 0.25 to 0.75.
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(*box.GetFixtures()[1]), { { 0.25f, -0.25f }, { 0.75f, -0.25f }, { 0.75f, 0.25f }, { 0.25f, 0.25f } }));
    // Back to the full sprite, so that the sliced box is expected to reach the edges of the drawn
    // 4 x 2.
    box.SetSize(Vector2f(1.0f, 1.0f));

    SpriteTilingProperty sliced = Tiling(SpriteTilingProperty::kSliced, Vector2f(4.0f, 2.0f));
    sliced.border = Vector4f(0.25f, 0.25f, 0.25f, 0.25f);
    box.OnSpriteTilingPropertyChange(sliced);
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(*box.GetFixtures()[0]), { { -2, -1 }, { 2, -1 }, { 2, 1 }, { -2, 1 } }));

    // The drawn size is still 4 x 2, but in this mode it does not change the box.
    box.OnSpriteTilingPropertyChange(Tiling(SpriteTilingProperty::kSimple, Vector2f(4.0f, 2.0f)));
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(*box.GetFixtures()[0]), { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f } }))
        << "drawn plainly: the box as it is";
}

TEST_F(PolygonCollider2DTests, StoredLayoutRoundTripsAndReadsTheOldName)
{
    PolygonCollider2D& source = *CreateObjectFromCode<PolygonCollider2D>();
    const Vector2f points[] = { { 0, 0 }, { 1, 0 }, { 0, 1 } };
    source.SetPoints(points, 3);
    source.SetOffset(Vector2f(0.5f, 0.5f));
    source.SetAutoTiling(true);
    PolygonCollider2D& streamed = *CreateObjectFromCode<PolygonCollider2D>();
    PolygonCollider2D& checked = *CreateObjectFromCode<PolygonCollider2D>();
    // One copy is filled by each way of reading, and both have to match the source.
    ReadBackBothWays(source, streamed, checked);
    for (PolygonCollider2D* read : { &streamed, &checked })
    {
        ASSERT_EQ(1u, read->GetPoints().GetPathCount());
        ASSERT_EQ(3u, read->GetPoints().GetPath(0).size());
        // The last point is compared, so a lost or shifted point would show.
        EXPECT_EQ(Vector2f(0.0f, 1.0f), read->GetPoints().GetPath(0)[2]);
        EXPECT_EQ(Vector2f(0.5f, 0.5f), read->GetOffset());
        EXPECT_TRUE(read->GetAutoTiling());
    }

    OldPolygonRecord old;
    old.poly.SetSinglePath(points, 3);
    // Stored under the collider's type name, so the reader takes the record for a
    // PolygonCollider2D and looks up the conversion from "m_Poly" registered for that class.
    Stored oldStored = Store(old, "PolygonCollider2D");
    PolygonCollider2D& fromOld = *CreateObjectFromCode<PolygonCollider2D>();
    CheckedReadInto(fromOld, oldStored);
    ASSERT_EQ(1u, fromOld.GetPoints().GetPathCount());
    EXPECT_EQ(3u, fromOld.GetPoints().GetPath(0).size());

    // These were created without a game object, so the test destroys them itself.
    for (Object* made : std::initializer_list<Object*> { &source, &streamed, &checked, &fromOld })
        Object::DestroyObject(made);
}
