// Trail renderers recording their transform's moves: nothing while still, the previous position
// with the first move, the minimum distance, the ring growing in age order, the expiry keeping
// an expired oldest point while the next lives, the counts, and the first stored form's five
// colours.
#include "Runtime/Graphics/Renderer/TrailRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/GameCode/ManualClock.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/RendererUpdateManager.h"
#include "Runtime/Graphics/Renderer/SharedTrailPoints.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace TrailRecordingTestsDetail
{
    // Each test runs on a hand-driven clock and on game objects the fixture makes and destroys.
    // Point times and expiry therefore depend only on the numbers in the test, not on how fast it
    // runs.
    class TrailRecordingTests : public ::testing::Test
    {
    protected:
        TrailRecordingTests() { SetTimeSource(&m_Clock); }
        // The objects go first, while the clock is still the time source. The source is reset in
        // this body because m_Clock is destroyed right after it and must not stay installed.
        ~TrailRecordingTests() override
        {
            // IDs are kept instead of pointers, so an object already destroyed resolves to null
            // and is skipped.
            for (int id : m_IDs)
                if (Object* object = Object::IDToPointer(id))
                    GameObjectUtility::DestroyObjectFully(object);
            SetTimeSource(nullptr);
        }

        TrailRenderer& MakeTrail(const Vector3f& position)
        {
            GameObject& gameObject = *CreateObjectFromCode<GameObject>();
            GameObjectUtility::AddComponent(gameObject, Transform::GetTypeStatic());
            // The position is set before the trail component is added, so placing the object does
            // not count as the trail's first move.
            gameObject.GetTransformPtr()->SetPosition(position);
            gameObject.SetActive(true);
            m_IDs.push_back(gameObject.GetInstanceID());
            return *static_cast<TrailRenderer*>(GameObjectUtility::AddComponent(gameObject, TrailRenderer::GetTypeStatic()));
        }

        // Moves the trail at time and lets the update record it.
        void MoveTo(TrailRenderer& trail, const Vector3f& position, double time)
        {
            // The clock must be set before the update, since a point recorded there is stamped
            // with the current time.
            m_Clock.Set(time, time, 0);
            trail.GetGameObject().GetTransformPtr()->SetPosition(position);
            RendererUpdateManager::Get().UpdateAll(nullptr);
        }

        // Reads through GetPoint, where index 0 is the oldest point wherever the ring starts. The
        // tests can thus compare age order without knowing the slots.
        std::vector<Vector3f> Positions(const TrailRenderer& trail)
        {
            std::vector<Vector3f> positions;
            for (int32_t i = 0; i < trail.GetPointCount(); ++i)
                positions.push_back(trail.GetPoint(i).position);
            return positions;
        }

        ManualClock m_Clock;
        std::vector<int> m_IDs;
    };

    // Writes the version 1 layout: two separate widths and five named colours in place of a
    // gradient. Reading it into a TrailRenderer exercises the conversion.
    struct Version1Trail
    {
        float m_Time = 2.0f;
        float m_StartWidth = 0.5f;
        float m_EndWidth = 0.2f;
        struct Colors
        {
            // Every entry has its own alpha (1, 0.8, 0.6, 0.4 and 0 once divided by 255), so keys
            // that were swapped or shifted on reading would show up.
            ColorRGBA32 c[5] = {{255, 0, 0, 255}, {0, 255, 0, 204}, {0, 0, 255, 153}, {51, 51, 51, 102}, {255, 255, 255, 0}};
            static const char* GetTypeString() { return "DeprecatedColors"; }
            template<class TransferFunction>
            void Transfer(TransferFunction& transfer)
            {
                static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
                for (int i = 0; i < 5; ++i)
                    transfer.Transfer(c[i], kNames[i]);
            }
        } m_Colors;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(m_Time, "m_Time");
            transfer.Transfer(m_StartWidth, "m_StartWidth");
            transfer.Transfer(m_EndWidth, "m_EndWidth");
            transfer.Transfer(m_Colors, "m_Colors");
        }
    };
}
using TrailRecordingTestsDetail::TrailRecordingTests;

TEST_F(TrailRecordingTests, MovesRecordPointsPastTheMinimumDistance)
{
    TrailRenderer& trail = MakeTrail(Vector3f(1, 0, 0));
    trail.SetMinVertexDistance(0.5f);
    RendererUpdateManager::Get().UpdateAll(nullptr);
    EXPECT_EQ(0, trail.GetPointCount()) << "a trail that has not moved records nothing";
    // Until then its bounds span the world origin and its position.
    EXPECT_EQ(Vector3f(0.5f, 0, 0), trail.GetWorldBoundsCopy().GetCenter());
    // Along x the half span from 0 to 1 is 0.5, and half the width adds 0.5, giving 1.0. The other
    // axes have no span and keep only the 0.5.
    EXPECT_EQ(Vector3f(1.0f, 0.5f, 0.5f), trail.GetWorldBoundsCopy().GetExtent());

    MoveTo(trail, Vector3f(2, 0, 0), 0.25);
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 0, 0), Vector3f(2, 0, 0)}), Positions(trail)) << "the first move records where it started too";
    // The starting point is stamped with the time of the first move, not with the time the trail
    // was placed there.
    EXPECT_FLOAT_EQ(0.25f, trail.GetPoint(0).time);
    MoveTo(trail, Vector3f(2.5f, 0, 0), 0.5);
    EXPECT_EQ(2, trail.GetPointCount()) << "exactly the minimum distance records nothing";
    // This is 0.75 from the previous position and about 0.9 from the last recorded point, so it
    // passes the 0.5 minimum by either measure.
    MoveTo(trail, Vector3f(2.5f, 0.75f, 0), 0.75);
    ASSERT_EQ(3, trail.GetPointCount());
    EXPECT_EQ(Vector3f(2.5f, 0.75f, 0), trail.GetPoint(2).position);
    // Bounds: the points and the position, plus half the width multiplier.
    EXPECT_EQ(Vector3f(1.75f, 0.375f, 0), trail.GetWorldBoundsCopy().GetCenter());
    // In x the points run from 1 to 2.5: 0.75 + 0.5 = 1.25. In y they run from 0 to 0.75: 0.375 +
    // 0.5 = 0.875.
    EXPECT_EQ(Vector3f(1.25f, 0.875f, 0.5f), trail.GetWorldBoundsCopy().GetExtent());

    // Out of the scene (disabled) it records nothing; back in, it goes on.
    trail.SetEnabled(false);
    MoveTo(trail, Vector3f(5, 0, 0), 1.0);
    EXPECT_EQ(3, trail.GetPointCount());
    trail.SetEnabled(true);
    // Only one point is added. The place reached while disabled, (5, 0, 0), is not recorded
    // afterwards as a starting point.
    MoveTo(trail, Vector3f(7, 0, 0), 1.25);
    EXPECT_EQ(4, trail.GetPointCount());
}

TEST_F(TrailRecordingTests, TheRingGrowsByOneWhenFullAndKeepsAgeOrder)
{
    TrailRenderer& trail = MakeTrail(Vector3f::zero);
    trail.SetTime(1.0f);
    for (int i = 0; i < 3; ++i)
        trail.AddPoint(Vector3f(float(i), 0, 0), float(i));
    EXPECT_EQ(3u, trail.GetPoints().points.size());
    // At 2.5 point 0 goes (point 1 expired too at 2.0 + 0 < 2.5); the ring wraps on the next add.
    trail.RemoveExpiredPoints(2.5f, false);
    // Point 1 ended at 1 + 1 = 2, yet it stays as the oldest because point 2 lives until 3. Point
    // 0 goes because its successor has expired as well.
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 0, 0), Vector3f(2, 0, 0)}), Positions(trail));
    trail.AddPoint(Vector3f(3, 0, 0), 3.0f);
    EXPECT_EQ(3u, trail.GetPoints().points.size()) << "the freed slot is reused";
    trail.AddPoint(Vector3f(4, 0, 0), 3.5f);
    EXPECT_EQ(4u, trail.GetPoints().points.size()) << "full: one slot more";
    // Growing lays the wrapped ring out again from slot 0, oldest first. Before this add the
    // oldest point was in slot 1 and the newest in slot 0.
    EXPECT_EQ(0, trail.GetStartIndex());
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(4, 0, 0)}), Positions(trail));

    // A job holding the ring keeps it while the trail records into a copy.
    SharedTrailPoints* held = const_cast<SharedTrailPoints*>(&trail.GetPoints());
    // The cast serves only to take and drop a reference; the points are not written through it.
    // The extra reference is what makes the next add copy the ring instead of changing it.
    held->AddRef();
    trail.AddPoint(Vector3f(5, 0, 0), 4.0f);
    EXPECT_EQ(4u, held->points.size());
    EXPECT_EQ(5, trail.GetPointCount());
    // Balances the AddRef above; the held ring would otherwise outlive the test.
    SharedObject::Release(held);

    trail.Reset();
    EXPECT_EQ(0, trail.GetPointCount());
    // Reset gives up the slots too, not just the count.
    EXPECT_TRUE(trail.GetPoints().points.empty());
}

TEST_F(TrailRecordingTests, AnExpiredOldestPointStaysWhileTheNextLives)
{
    TrailRenderer& trail = MakeTrail(Vector3f::zero);
    trail.SetTime(1.0f);
    trail.AddPoint(Vector3f(0, 0, 0), 0.0f);
    trail.AddPoint(Vector3f(1, 0, 0), 0.5f);
    // The first point ended at 0 + 1 = 1.0 and the second lives until 1.5, so the pair is kept.
    trail.RemoveExpiredPoints(1.2f, false);
    EXPECT_EQ(2, trail.GetPointCount()) << "the second is alive at 1.2";
    // 0.5, 1 and 1.5 are exact in binary floating point, so this tests the boundary itself: a
    // point expires only once its end lies strictly before the given time.
    trail.RemoveExpiredPoints(1.5f, false);
    EXPECT_EQ(2, trail.GetPointCount()) << "0.5 + 1 is not below 1.5";
    trail.RemoveExpiredPoints(1.6f, false);
    EXPECT_EQ(0, trail.GetPointCount()) << "both go in one check";
}

TEST_F(TrailRecordingTests, CountsAndTheFirstStoredFormsColours)
{
    TrailRenderer& trail = MakeTrail(Vector3f::zero);
    // Without recorded points the head is not counted either, so an empty trail asks for no
    // geometry.
    EXPECT_EQ(0, trail.GetBuilderPointCount());
    EXPECT_EQ(0, trail.GetBuilderVertexCount());
    for (int i = 0; i < 5; ++i)
        trail.AddPoint(Vector3f(float(i), 0, 0), 0.0f);
    trail.GetWritableParameters().numCornerVertices = 2;
    trail.GetWritableParameters().numCapVertices = 1;
    EXPECT_EQ(6, trail.GetBuilderPointCount()) << "the head and five points";
    EXPECT_EQ(40, trail.GetBuilderVertexCount());

    TrailRecordingTestsDetail::Version1Trail old;
    Stored stored = Store(old, "TrailRenderer");
    // This renderer has no game object and is not in m_IDs, so the test destroys it itself at the
    // end.
    TrailRenderer& read = *CreateObjectFromCode<TrailRenderer>();
    CheckedReadInto(read, stored);
    EXPECT_EQ(2.0f, read.GetTime());
    const Gradient& gradient = read.GetParameters().colorGradient;
    // Each stored colour yields a colour key and an alpha key. The two have separate time arrays
    // but share the entry in keys.
    ASSERT_EQ(5, gradient.m_NumColorKeys);
    ASSERT_EQ(5, gradient.m_NumAlphaKeys);
    // Five even steps over the 16-bit range: key i lies at i / 4 x 65535, so key 1 is at 16383.75.
    // The tolerance of 1 below accepts that value rounded or truncated.
    const uint16_t times[5] = {0, 16384, 32768, 49151, 65535};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(times[i], gradient.ctime[i], 1) << i;
        EXPECT_NEAR(times[i], gradient.atime[i], 1) << i;
        EXPECT_FLOAT_EQ(old.m_Colors.c[i].r / 255.0f, gradient.keys[i].r) << i;
        EXPECT_FLOAT_EQ(old.m_Colors.c[i].g / 255.0f, gradient.keys[i].g) << i;
        EXPECT_FLOAT_EQ(old.m_Colors.c[i].a / 255.0f, gradient.keys[i].a) << i;
    }
    EXPECT_FLOAT_EQ(0.5f, read.GetParameters().GetStartWidth());
    Object::DestroyObject(&read);
}
