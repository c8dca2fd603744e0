// Box and edge colliders: their shapes read back from the fixtures, their setters and repairs,
// data that is not finite, and their stored layouts (round trip, the old box offset).
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/Public/Collider2DTestSupport.h"
#include "Modules/Physics2D/Public/ColliderTilingExtensionTransfer.h"
#include "Modules/Physics2D/Public/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_shape.h>
#include <gtest/gtest.h>

#include <string>

#include <cmath>
#include <limits>

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A box as version 1 stored it: the offset named "m_Center".
struct OldBoxRecord
{
    // A member rather than a constant, so a test can store the same fields under version 2 and see
    // "m_Center" ignored.
    int16_t version = 1;
    Vector2f center = Vector2f(2.0f, 3.0f);
    Vector2f size = Vector2f(4.0f, 5.0f);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(size, "m_Size");
    }
};

// Collider fields as damaged data may hold them.
struct ColliderValuesRecord
{
    // The defaults each call for a repair: a negative density, a NaN offset, a size with a zero
    // and a negative side, a negative radius. Tests that need one fault alone overwrite the rest
    // first.
    float density = -3.0f;
    Vector2f offset = Vector2f(kNaN, 1.0f);
    Vector2f size = Vector2f(0.0f, -3.0f);
    float edgeRadius = -1.0f;
    dynamic_array<Vector2f> points { kMemTempAlloc };

    // Writes box and edge fields together, so one record can be stored as either collider; the
    // checked read takes the fields its collider knows.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(density, "m_Density");
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(size, "m_Size");
        transfer.Transfer(edgeRadius, "m_EdgeRadius");
        transfer.Transfer(points, "m_Points");
    }
};

class BoxEdgeCollider2DTests : public Physics2DSceneTestFixture
{
protected:
    // Puts the collider on a new object in the scene, so its fixtures can be read straight away.
    template<class T>
    T& Collider(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        return Add<T>(MakeObject(name, position));
    }

    // Makes a collider with no game object, for tests of stored values alone. The instance ID is
    // kept instead of the pointer, so TearDown can tell whether the object still exists.
    template<class T>
    T* Loose()
    {
        T* made = CreateObjectFromCode<T>();
        m_Loose.push_back(made->GetInstanceID());
        return made;
    }

    void TearDown() override
    {
        // An ID whose object is already gone gives null and is skipped, so nothing is destroyed
        // twice. This runs before the base class takes its own state down.
        for (int32_t id : m_Loose)
            if (Object* object = Object::IDToPointer(id))
                Object::DestroyObject(object);
        Physics2DSceneTestFixture::TearDown();
    }

    std::vector<int32_t> m_Loose;
};
} // namespace

TEST_F(BoxEdgeCollider2DTests, BoxShapes)
{
    BoxCollider2D& box = Collider<BoxCollider2D>("Box");
    EXPECT_EQ(Vector2f(1.0f, 1.0f), box.GetSize());
    ASSERT_EQ(1u, box.GetFixtures().size());
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(*box.GetFixtures()[0]), { { -0.5f, -0.5f }, { 0.5f, -0.5f }, { 0.5f, 0.5f }, { -0.5f, 0.5f } }));
    // The edge radius is 0 here, so this is the contact offset alone.
    EXPECT_FLOAT_EQ(0.01f, box.GetFixtures()[0]->GetShape()->m_radius);

    box.SetEdgeRadius(0.2f);
    EXPECT_FLOAT_EQ(0.21f, box.GetFixtures()[0]->GetShape()->m_radius) << "the edge radius and the contact offset";
    box.SetOffset(Vector2f(1.0f, 0.0f));
    EXPECT_TRUE(SameVertices(PolygonVerticesOf(*box.GetFixtures()[0]), { { 0.5f, -0.5f }, { 1.5f, -0.5f }, { 1.5f, 0.5f }, { 0.5f, 0.5f } }));

    // The fixture's address serves as the sign of a rebuild: if it is unchanged, the setter
    // returned early. The step below is 0.000001, under the tolerance of 0.00001.
    const b2Fixture* before = box.GetFixtures()[0];
    box.SetSize(Vector2f(1.0f, 1.000001f));
    EXPECT_EQ(before, box.GetFixtures()[0]) << "within 1e-5: kept";
    // The clamped size is stored even though no polygon can be made from it, so GetSize and the
    // fixtures are checked apart.
    box.SetSize(Vector2f(2.0f, 0.0f));
    EXPECT_EQ(Vector2f(2.0f, 0.0001f), box.GetSize());
    EXPECT_TRUE(box.GetFixtures().empty()) << "thinner than the weld distance";
    // The heights 0.002 and 0.003 lie on either side of the weld limit: the first still gives no
    // fixture, the second gives one.
    box.SetSize(Vector2f(1.0f, 0.002f));
    EXPECT_TRUE(box.GetFixtures().empty());
    box.SetSize(Vector2f(1.0f, 0.003f));
    EXPECT_EQ(1u, box.GetFixtures().size());
    // The setter clamps each side by itself, so NaN becomes 0.0001 and the 2 survives.
    // CheckConsistency treats the same size differently and resets both sides to 1.
    box.SetSize(Vector2f(kNaN, 2.0f));
    EXPECT_EQ(Vector2f(0.0001f, 2.0f), box.GetSize());

    // Fitted around a polygon's points.
    Polygon2D outline;
    // The lowest coordinates are (-1, 2) and the highest (3, 6), which gives the centre (1, 4) and
    // the size (4, 4).
    const Vector2f points[] = { { -1.0f, 2.0f }, { 3.0f, 2.5f }, { 0.0f, 6.0f } };
    outline.SetSinglePath(points, 3);
    box.OnSetPolygon2D(outline);
    EXPECT_EQ(Vector2f(1.0f, 4.0f), box.GetOffset());
    EXPECT_EQ(Vector2f(4.0f, 4.0f), box.GetSize());
}

TEST_F(BoxEdgeCollider2DTests, EdgeShapes)
{
    EdgeCollider2D& edge = Collider<EdgeCollider2D>("Edge");
    ASSERT_EQ(2u, edge.GetFixtures().size());
    EXPECT_TRUE(SameVertices(ChainVerticesOf(*edge.GetFixtures()[0]), { { -0.5f, 0.0f }, { 0.5f, 0.0f } }));
    EXPECT_EQ((std::vector<Vector2f>{ { 0.5f, 0.0f }, { -0.5f, 0.0f } }), ChainVerticesOf(*edge.GetFixtures()[1])) << "the same chain the other way";

    // The second and third points are 0.005 apart and merge in the chain; the first of the pair is
    // the one kept.
    const Vector2f four[] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.005f, 0.0f }, { 2.0f, 1.0f } };
    ASSERT_TRUE(edge.SetPoints(four, 4));
    EXPECT_TRUE(SameVertices(ChainVerticesOf(*edge.GetFixtures()[0]), { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 2.0f, 1.0f } }))
        << "two points closer than 0.0071 are one";

    const b2Fixture* before = edge.GetFixtures()[0];
    // A chain needs two points, so the call is refused before the stored points or the fixtures
    // change.
    EXPECT_FALSE(edge.SetPoints(four, 1));
    EXPECT_EQ(4u, edge.GetPoints().size());
    EXPECT_EQ(before, edge.GetFixtures()[0]) << "one point changes nothing";

    // One bad coordinate resets the whole point: (NaN, 5) becomes (0, 0), not (0, 5).
    const Vector2f bad[] = { { kNaN, 5.0f }, { 1.0f, 0.0f } };
    ASSERT_TRUE(edge.SetPoints(bad, 2));
    EXPECT_EQ(Vector2f(0.0f, 0.0f), edge.GetPoints()[0]);

    // The last two points are about 0.0081 apart, more than the weld distance, yet both go: they
    // are measured against the first point, the last one kept. One point is left and that makes no
    // chain.
    const Vector2f close[] = { { 0.0f, 0.0f }, { 0.004f, 0.0f }, { 0.0f, 0.007f } };
    ASSERT_TRUE(edge.SetPoints(close, 3));
    EXPECT_TRUE(edge.GetFixtures().empty()) << "every point within 0.007 of the first";

    // Set while the edge has no fixtures; the next successful build has to pick it up, giving 0.25
    // + 0.01 = 0.26 on both chains.
    edge.SetEdgeRadius(0.25f);
    const Vector2f line[] = { { 0.0f, 0.0f }, { 0.001f, 0.0f }, { 1.0f, 0.0f } };
    ASSERT_TRUE(edge.SetPoints(line, 3));
    ASSERT_EQ(2u, edge.GetFixtures().size());
    EXPECT_TRUE(SameVertices(ChainVerticesOf(*edge.GetFixtures()[0]), { { 0.0f, 0.0f }, { 1.0f, 0.0f } }));
    for (const b2Fixture* fixture : edge.GetFixtures())
        EXPECT_FLOAT_EQ(0.26f, fixture->GetShape()->m_radius);
}

// Mended: the library's chain edges collide on one side only, so a body met the edge from
// above or from below, not both, by the order of the points.
TEST_F(BoxEdgeCollider2DTests, AnEdgeStopsBodiesOnBothSidesWhateverItsPointOrder)
{
    // Counts across both point orders, so the four bodies get different names.
    int made = 0;
    for (const bool leftToRight : { true, false })
    {
        SCOPED_TRACE(leftToRight);
        EdgeCollider2D& edge = Collider<EdgeCollider2D>("Edge");
        const Vector2f points[] = { { leftToRight ? -2.0f : 2.0f, 0.0f }, { leftToRight ? 2.0f : -2.0f, 0.0f } };
        ASSERT_TRUE(edge.SetPoints(points, 2));
        // Bodies start 0.5 above or below the edge. Multiplying by side lets one set of lines
        // serve both directions.
        for (const float side : { 1.0f, -1.0f })
        {
            const std::string name = "Box" + std::to_string(made++);
            Rigidbody2D& body = MakeBody(name.c_str(), Vector3f(0.0f, side * 0.5f, 0.0f));
            Add<BoxCollider2D>(body.GetGameObject()).SetSize(Vector2f(0.4f, 0.4f));
            // Without gravity the two sides are mirror images, and the velocity alone drives the
            // body into the edge.
            body.SetGravityScale(0.0f);
            body.SetVelocity(Vector2f(0.0f, -side * 5.0f)); // towards the edge
            for (int step = 0; step < 30; ++step)
                Step();
            // A body that passed through would give a negative product. The box is 0.2 from centre
            // to side, so one resting on the edge has its centre near 0.2, and 0.1 leaves room for
            // solver overlap.
            EXPECT_GT(side * body.GetPosition().y, 0.1f) << "the body from side " << side << " stays on its side";
            // Taken out of the scene so that it cannot touch the next body; the edge is switched
            // off below for the same reason.
            body.GetGameObject().SetActive(false);
        }
        edge.GetGameObject().SetActive(false);
    }
}

// Mended: stored shapes that are not finite reach Box2D, which asserts on them only in debug
// builds; they are refused with a warning naming the collider and nothing is made.
TEST_F(BoxEdgeCollider2DTests, ShapesThatAreNotFiniteAreRefusedWithAWarning)
{
    // Kind 0 is a box of infinite width, kind 1 an edge with a NaN point, kind 2 an edge with an
    // infinite offset.
    for (int kind = 0; kind < 3; ++kind)
    {
        ColliderValuesRecord record;
        // Replaces the damaged defaults with sound values, so that each round has a single fault
        // and the one warning can come from nothing else.
        record.offset = Vector2f(0.0f, 0.0f);
        record.density = 1.0f;
        record.size = kind == 0 ? Vector2f(kInf, 1.0f) : Vector2f(1.0f, 1.0f);
        record.edgeRadius = 0.0f;
        record.points.push_back(Vector2f(0.0f, 0.0f));
        record.points.push_back(Vector2f(kind == 1 ? kNaN : 1.0f, 0.0f));
        if (kind == 2)
            record.offset = Vector2f(0.0f, -kInf);
        Stored stored = Store(record, kind == 0 ? "BoxCollider2D" : "EdgeCollider2D");
        GameObject& holder = MakeObject("Broken", Vector3f(0.0f, 0.0f, 0.0f));
        // Inactive while the values are read, so that activation below is what builds shapes from
        // them. CheckConsistency is deliberately not called, as it would repair the values before
        // they got there.
        holder.SetActive(false);
        Collider2D& collider = kind == 0 ? static_cast<Collider2D&>(Add<BoxCollider2D>(holder)) : static_cast<Collider2D&>(Add<EdgeCollider2D>(holder));
        CheckedReadInto(collider, stored);
        // Capture starts after the read, so the count covers activation alone.
        TestLogCapture log;
        holder.SetActive(true);
        EXPECT_TRUE(collider.GetFixtures().empty()) << kind;
        ASSERT_EQ(1u, log.Count()) << kind;
        EXPECT_NE(std::string::npos, log.Messages()[0].find("on 'Broken' refused")) << log.Messages()[0];
        EXPECT_EQ(LogMode::kWarning, log.Modes()[0]);
    }
}

TEST_F(BoxEdgeCollider2DTests, LoadedValuesAreRepaired)
{
    ColliderValuesRecord record;
    record.points.push_back(Vector2f(kInf, 1.0f));
    record.points.push_back(Vector2f(2.0f, 3.0f));
    Stored stored = Store(record, "BoxCollider2D");
    BoxCollider2D& box = *Loose<BoxCollider2D>();
    CheckedReadInto(box, stored);
    // The read leaves the raw values in place; this call brings density and radius up to 0, the
    // offset to (0, 0) and both sides to 0.0001.
    box.CheckConsistency();
    EXPECT_EQ(0.0f, box.GetDensity());
    EXPECT_EQ(Vector2f(0.0f, 0.0f), box.GetOffset());
    EXPECT_EQ(Vector2f(0.0001f, 0.0001f), box.GetSize());
    EXPECT_EQ(0.0f, box.GetEdgeRadius());

    // The second round goes past the upper limits: density and radius come down to 1000000, and
    // the half-valid size (NaN, 2) is replaced as a whole by (1, 1).
    record.density = 2000000.0f;
    record.size = Vector2f(kNaN, 2.0f);
    record.edgeRadius = 5e6f;
    Stored second = Store(record, "EdgeCollider2D");
    BoxCollider2D& nanBox = *Loose<BoxCollider2D>();
    Stored secondBox = Store(record, "BoxCollider2D");
    CheckedReadInto(nanBox, secondBox);
    nanBox.CheckConsistency();
    EXPECT_EQ(1000000.0f, nanBox.GetDensity());
    EXPECT_EQ(Vector2f(1.0f, 1.0f), nanBox.GetSize());
    EXPECT_EQ(1000000.0f, nanBox.GetEdgeRadius());

    EdgeCollider2D& edge = *Loose<EdgeCollider2D>();
    CheckedReadInto(edge, second);
    edge.CheckConsistency();
    ASSERT_EQ(2u, edge.GetPoints().size());
    // The infinite point becomes the origin and keeps its place in the list, so the count stays 2
    // and the sound point after it is untouched.
    EXPECT_EQ(Vector2f(0.0f, 0.0f), edge.GetPoints()[0]);
    EXPECT_EQ(Vector2f(2.0f, 3.0f), edge.GetPoints()[1]);
}

TEST_F(BoxEdgeCollider2DTests, StoredLayoutsRoundTripThroughBothReaders)
{
    BoxCollider2D& box = *Loose<BoxCollider2D>();
    // The values differ from the defaults, so a field that was not read back would show. The
    // floats compared exactly are all binary fractions, which keeps rounding out of it.
    box.SetSize(Vector2f(3.0f, 4.0f));
    box.SetOffset(Vector2f(0.5f, -0.25f));
    box.SetEdgeRadius(0.125f);
    box.SetDensity(2.5f);
    box.SetIsTrigger(true);
    box.SetMaterial(4321);
    box.SetAutoTiling(true);
    SpriteTilingProperty tiling;
    tiling.drawMode = SpriteTilingProperty::kTiled;
    tiling.newSize = Vector2f(3.0f, 1.0f);
    tiling.adaptiveTilingThreshold = 0.5f;
    box.OnSpriteTilingPropertyChange(tiling);

    // One target for each reader, so a field that one reader misses cannot be hidden by the other.
    BoxCollider2D& streamed = *Loose<BoxCollider2D>();
    BoxCollider2D& checked = *Loose<BoxCollider2D>();
    ReadBackBothWays(box, streamed, checked);
    for (BoxCollider2D* read : { &streamed, &checked })
    {
        EXPECT_EQ(Vector2f(3.0f, 4.0f), read->GetSize());
        EXPECT_EQ(Vector2f(0.5f, -0.25f), read->GetOffset());
        EXPECT_EQ(0.125f, read->GetEdgeRadius());
        EXPECT_EQ(2.5f, read->GetDensity());
        EXPECT_TRUE(read->GetIsTrigger());
        EXPECT_EQ(4321, read->GetMaterialID());
        EXPECT_TRUE(read->GetAutoTiling());
        EXPECT_TRUE(read->GetSpriteTilingProperty() == tiling);
    }

    EdgeCollider2D& edge = *Loose<EdgeCollider2D>();
    const Vector2f points[] = { { 0.0f, 0.0f }, { 1.0f, 2.0f }, { 3.0f, -1.0f } };
    edge.SetPoints(points, 3);
    edge.SetEdgeRadius(0.5f);
    EdgeCollider2D& streamedEdge = *Loose<EdgeCollider2D>();
    EdgeCollider2D& checkedEdge = *Loose<EdgeCollider2D>();
    ReadBackBothWays(edge, streamedEdge, checkedEdge);
    for (EdgeCollider2D* read : { &streamedEdge, &checkedEdge })
    {
        EXPECT_EQ(0.5f, read->GetEdgeRadius());
        ASSERT_EQ(3u, read->GetPoints().size());
        EXPECT_EQ(Vector2f(1.0f, 2.0f), read->GetPoints()[1]);
    }

    // A record cut inside the points is refused.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(edge, bytes, 0);
    // A point is two floats, 8 bytes, so removing 6 leaves the last one incomplete.
    bytes.resize_uninitialized(bytes.size() - 6);
    EdgeCollider2D& truncated = *Loose<EdgeCollider2D>();
    TestLogCapture log;
    DeserializeObjectFromBytes(truncated, bytes, 0);
    // Stops the test here when nothing was logged, since back() on an empty list is undefined.
    ASSERT_LE(1u, log.Count());
    EXPECT_EQ("Error while reading serialized data.", log.Messages().back());
}

TEST_F(BoxEdgeCollider2DTests, AVersionOneBoxReadsItsCentreIntoTheOffset)
{
    OldBoxRecord old;
    Stored stored = Store(old, "BoxCollider2D");
    BoxCollider2D& box = *Loose<BoxCollider2D>();
    CheckedReadInto(box, stored);
    EXPECT_EQ(Vector2f(2.0f, 3.0f), box.GetOffset());
    EXPECT_EQ(Vector2f(4.0f, 5.0f), box.GetSize());

    // One infinite coordinate is enough to reset the offset as a whole, the sound 3 included.
    // CheckConsistency is not called, so the repair seen here is the one made during the read.
    old.center = Vector2f(kInf, 3.0f);
    Stored infinite = Store(old, "BoxCollider2D");
    BoxCollider2D& repaired = *Loose<BoxCollider2D>();
    CheckedReadInto(repaired, infinite);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), repaired.GetOffset());

    // Same field names, newer version number: the branch for "m_Center" is not entered and the
    // offset keeps its default.
    old.version = 2;
    Stored current = Store(old, "BoxCollider2D");
    BoxCollider2D& ignored = *Loose<BoxCollider2D>();
    CheckedReadInto(ignored, current);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), ignored.GetOffset()) << "version 2 has no centre";
}
