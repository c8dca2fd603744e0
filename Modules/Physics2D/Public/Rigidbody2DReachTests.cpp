// Shapes far from their body's origin or huge: Box2D's own mass reset asserts where float
// cancellation leaves no inertia, so the mass data is computed here and what the library cannot
// hold is clamped (a body's inertia) or refused (a shape beyond reach), each with one warning;
// the world then steps.
#include "Modules/Physics2D/Physics2DSceneTestFixture.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
class Rigidbody2DReachTests : public Physics2DSceneTestFixture
{
protected:
    // The body's inertia about its centre of mass as the step uses it.
    static float HeldInertia(Rigidbody2D& rigidbody)
    {
        b2Body& body = *rigidbody.GetBody();
        body.SetAngularVelocity(0.0f);
        body.ApplyAngularImpulse(1.0f, true);
        const float turn = body.GetAngularVelocity();
        body.SetAngularVelocity(0.0f);
        return 1.0f / turn;
    }

    static bool Finite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
};

struct ReachCase
{
    Vector2f offset;
    Vector2f size;
    bool held; // fixtures made
    bool exact; // the body turns with the box's own inertia
};
} // namespace

// Mended: a unit box 1e4 units off its body, or a box 1e19 long, aborted the process in the
// library's mass reset.
TEST_F(Rigidbody2DReachTests, FarAndHugeBoxesNeitherAbortNorPoisonTheStep)
{
    const ReachCase cases[] = {
        { { 100.0f, 0.0f }, { 1.0f, 1.0f }, true, true },
        { { 1e3f, 0.0f }, { 1.0f, 1.0f }, true, false },
        { { 0.0f, 3830.0f }, { 1.0f, 1.0f }, true, false },
        { { 1e4f, 0.0f }, { 1.0f, 1.0f }, true, false },
        { { 1e5f, -1e5f }, { 1.0f, 1.0f }, true, false },
        { { 1e6f, 0.0f }, { 1.0f, 1.0f }, true, false },
        { { 1e7f, 0.0f }, { 1.0f, 1.0f }, false, false },
        { { 0.0f, 1e8f }, { 1.0f, 1.0f }, false, false },
        { { 0.0f, 0.0f }, { 1e6f, 1.0f }, true, true },
        { { 0.0f, 0.0f }, { 1e7f, 1e7f }, true, true },
        { { 0.0f, 0.0f }, { 1e8f, 1.0f }, false, false },
        { { 0.0f, 0.0f }, { 1e19f, 1.0f }, false, false },
        { { 0.0f, 0.0f }, { 1.0f, 1e19f }, false, false },
        { { 0.0f, 0.0f }, { 1e19f, 1e19f }, false, false },
    };
    for (bool autoMass : { false, true })
        for (const ReachCase& c : cases)
        {
            const std::string label = "offset (" + std::to_string(c.offset.x) + ", " + std::to_string(c.offset.y) + ") size (" +
                                      std::to_string(c.size.x) + ", " + std::to_string(c.size.y) + ")" + (autoMass ? " auto mass" : "");
            Rigidbody2D& rigidbody = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
            rigidbody.SetUseAutoMass(autoMass);
            BoxCollider2D& box = Add<BoxCollider2D>(rigidbody.GetGameObject());
            TestLogCapture log;
            box.SetSize(c.size);
            box.SetOffset(c.offset);
            EXPECT_EQ(c.held, !box.GetFixtures().empty()) << label;
            const size_t expectedWarnings = c.held && c.exact ? 0u : 1u;
            ASSERT_EQ(expectedWarnings, log.Count()) << label << (log.Count() != 0 ? ": " + log.Messages()[0] : "");
            if (expectedWarnings != 0)
            {
                EXPECT_EQ(LogMode::kWarning, log.Modes()[0]) << label;
                EXPECT_NE(std::string::npos, log.Messages()[0].find("on 'Body'")) << log.Messages()[0];
            }
            const float mass = rigidbody.GetBody()->GetMass();
            if (c.held)
            {
                const float own = mass * (c.size.x * c.size.x + c.size.y * c.size.y) / 12.0f;
                const float held = HeldInertia(rigidbody);
                EXPECT_TRUE(held > 0.0f && std::isfinite(held)) << label << ": " << held;
                if (c.exact)
                {
                    EXPECT_NEAR(own, held, own * 1e-2f) << label;
                }
                EXPECT_NEAR(c.offset.x, rigidbody.GetBody()->GetLocalCenter().x, 1e-6f * (std::abs(c.offset.x) + c.size.x) + 1e-3f) << label;
            }
            rigidbody.GetBody()->SetAngularVelocity(1.0f);
            for (int i = 0; i < 5; ++i)
                Step();
            EXPECT_TRUE(Finite(rigidbody.GetBody()->GetPosition()) && std::isfinite(rigidbody.GetBody()->GetAngle())) << label;
            EXPECT_TRUE(Finite(rigidbody.GetBody()->GetLinearVelocity())) << label;
            // Back near: the body turns with its own inertia again, quietly.
            TestLogCapture back;
            box.SetSize(Vector2f(1.0f, 1.0f));
            box.SetOffset(Vector2f(0.0f, 0.0f));
            EXPECT_EQ(0u, back.Count()) << label << (back.Count() != 0 ? ": " + back.Messages()[0] : "");
            EXPECT_NEAR(rigidbody.GetBody()->GetMass() / 6.0f, HeldInertia(rigidbody), 1e-4f) << label;
            GameObjectUtility::DestroyObjectFully(&rigidbody.GetGameObject());
        }
}

// The library resets the mass on its own when a fixture goes and when a body's type or rotation
// flag changes; each of those with a far box still on the body.
TEST_F(Rigidbody2DReachTests, LibraryMassResetsWithAFarBoxOnTheBody)
{
    Rigidbody2D& rigidbody = MakeBody("Body", Vector3f(0.0f, 0.0f, 0.0f));
    rigidbody.SetUseAutoMass(true);
    BoxCollider2D& far = Add<BoxCollider2D>(rigidbody.GetGameObject());
    BoxCollider2D& near = Add<BoxCollider2D>(rigidbody.GetGameObject());
    TestLogCapture log;
    far.SetOffset(Vector2f(2e4f, 0.0f));
    near.SetOffset(Vector2f(2e4f, 1.0f));
    near.SetEnabled(false);
    rigidbody.SetBodyType(Rigidbody2D::kKinematic);
    rigidbody.SetBodyType(Rigidbody2D::kDynamic);
    rigidbody.SetConstraints(Rigidbody2D::kFreezeRotation);
    rigidbody.SetConstraints(0);
    near.SetEnabled(true);
    GameObjectUtility::DestroyObjectFully(&near);
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(1u, far.GetFixtures().size());
    EXPECT_FLOAT_EQ(1.0f, rigidbody.GetMass());
    EXPECT_NEAR(2e4f, rigidbody.GetBody()->GetLocalCenter().x, 1e-2f);
    EXPECT_GT(HeldInertia(rigidbody), 0.0f);
    EXPECT_LE(1u, log.Count()) << "the clamp is told";
    for (const std::string& message : log.Messages())
        EXPECT_NE(std::string::npos, message.find("on 'Body'")) << message;
}
