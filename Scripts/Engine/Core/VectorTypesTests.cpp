// The float vectors: tolerance against exact equality, hashes, the normalisation threshold,
// angles, indexers, interpolation, the length limit and the boxed forms hash containers see.
#include "Scripts/Engine/Core/VectorTypes.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Exception.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using TrelmEngine::Vector2;
using TrelmEngine::Vector3;
using TrelmEngine::Vector4;
using ScriptingTest::RaisedClass;

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(VectorTypesTests, ToleranceEqualityAgainstExactEquals)
{
    // The tolerance is the float nearest 1e-5 squared, compared strictly: a distance of
    // 1e-5 itself squares to exactly the tolerance and is not equal.
    struct Case
    {
        Vector3 a, b;
        bool tolerant, exact;
    };
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 3}, true, true},
        {{1, 2, 3}, {1, 2, 3.000001f}, true, false},
        {{0, 0, 0}, {9e-6f, 0, 0}, true, false},
        {{0, 0, 0}, {1e-5f, 0, 0}, false, false},
        {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, true, true},
        {{kNaN, 0, 0}, {kNaN, 0, 0}, false, true},
        {{kNaN, 0, 0}, {1, 0, 0}, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.tolerant, c.a == c.b) << c.a.x << " " << c.b.x;
        EXPECT_EQ(!c.tolerant, c.a != c.b) << c.a.x << " " << c.b.x;
        EXPECT_EQ(c.exact, c.a.Equals(c.b)) << c.a.x << " " << c.b.x;
    }
    EXPECT_TRUE((Vector2{1, 2} == Vector2{1, 2.000001f}));
    EXPECT_FALSE((Vector2{1, 2}.Equals(Vector2{1, 2.000001f})));
    EXPECT_TRUE((Vector4{1, 2, 3, 4} == Vector4{1, 2, 3, 4.000001f}));
    EXPECT_FALSE((Vector4{1, 2, 3, 4}.Equals(Vector4{1, 2, 3, 4.000001f})));
    EXPECT_FALSE((Vector4{0, 0, 0, kNaN} == Vector4{0, 0, 0, kNaN}));
}

TEST(VectorTypesTests, HashesCombineFloatBitsWithArithmeticShifts)
{
    // Expected values from the IEEE bit patterns: 1.0f = 0x3F800000, 2.0f = 0x40000000,
    // 3.0f = 0x40400000, -1.0f = 0xBF800000 (negative, so its right shift fills with ones).
    EXPECT_EQ(0, (Vector2{0.0f, 0.0f}.GetHashCode()));
    EXPECT_EQ(0, (Vector2{-0.0f, -0.0f}.GetHashCode()));
    EXPECT_EQ(0, (Vector3{-0.0f, 0.0f, -0.0f}.GetHashCode()));
    EXPECT_EQ(-1048576000, (Vector2{1, 1}.GetHashCode()));
    EXPECT_EQ(797966336, (Vector3{1, 2, 3}.GetHashCode()));
    EXPECT_EQ(-263192576, (Vector4{1, 2, 3, -1}.GetHashCode()));
}

TEST(VectorTypesTests, BoxedValuesCompareAndHashExactly)
{
    // Containers see Equals and GetHashCode: a tolerance-equal pair is two keys, NaN one.
    Tarnix::Object* a = Tarnix::Box(Vector3{1, 2, 3});
    Tarnix::Object* near = Tarnix::Box(Vector3{1, 2, 3.000001f});
    EXPECT_FALSE(a->Equals(near));
    EXPECT_TRUE(a->Equals(Tarnix::Box(Vector3{1, 2, 3})));
    EXPECT_TRUE(Tarnix::Box(Vector3{kNaN, 0, 0})->Equals(Tarnix::Box(Vector3{kNaN, 0, 0})));
    const float otherNaN = -std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE((Vector3{kNaN, 0, 0}.Equals(Vector3{otherNaN, 0, 0})));
    EXPECT_EQ((Vector3{kNaN, 0, 0}.GetHashCode()), (Vector3{otherNaN, 0, 0}.GetHashCode())) << "equal values, one hash";
    EXPECT_EQ((Vector3{1, 2, 3}.GetHashCode()), a->GetHashCode());
    EXPECT_FALSE((Vector3{1, 2, 3}.Equals(Tarnix::Box(Vector4{1, 2, 3, 0}))));
    EXPECT_FALSE((Vector3{1, 2, 3}.Equals(static_cast<Tarnix::Object*>(nullptr))));
    EXPECT_TRUE((Vector2{1, 2}.Equals(Tarnix::Box(Vector2{1, 2}))));
}

TEST(VectorTypesTests, NormalizeZeroesAtOrBelowTheThreshold)
{
    EXPECT_TRUE((Vector3::Normalize({1e-6f, 0, 0}).Equals(Vector3{0, 0, 0})));
    EXPECT_TRUE((Vector3::Normalize({2e-5f, 0, 0}).Equals(Vector3{1, 0, 0})));
    Vector3 tiny{0, 1e-6f, 0};
    tiny.Normalize();
    EXPECT_TRUE(tiny.Equals(Vector3{0, 0, 0}));
    Vector2 small{0, 2e-5f};
    EXPECT_TRUE(small.GetNormalized().Equals(Vector2{0, 1}));
    EXPECT_TRUE(small.Equals(Vector2{0, 2e-5f})) << "get_normalized leaves the receiver";
    Vector2 under{1e-6f, 0};
    under.Normalize();
    EXPECT_TRUE(under.Equals(Vector2{0, 0}));
    EXPECT_FLOAT_EQ(1.0f, (Vector3{3, 4, 12}.GetNormalized().GetMagnitude()));
}

TEST(VectorTypesTests, AnglesOfParallelOppositeAndZeroVectors)
{
    EXPECT_EQ(0.0f, Vector2::Angle({1, 0}, {3, 0}));
    EXPECT_FLOAT_EQ(180.0f, Vector2::Angle({1, 0}, {-1, 0}));
    EXPECT_FLOAT_EQ(90.0f, Vector2::Angle({1, 0}, {0, 1}));
    EXPECT_EQ(0.0f, Vector2::Angle({0, 0}, {1, 1}));
    EXPECT_EQ(0.0f, Vector3::Angle({1, 2, 3}, {2, 4, 6}));
    EXPECT_FLOAT_EQ(180.0f, Vector3::Angle({1, 2, 3}, {-1, -2, -3}));
    EXPECT_FLOAT_EQ(90.0f, Vector3::Angle({0, 0, 5}, {0, 2, 0}));
    EXPECT_EQ(0.0f, Vector3::Angle({0, 0, 0}, {0, 0, 1}));
    // Rounding pushes the cosine past 1 without the clamp.
    EXPECT_EQ(0.0f, Vector3::Angle({0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}));
}

TEST(VectorTypesTests, IndexersRefuseOutOfRangeAndStoreNothing)
{
    Vector3 v{1, 2, 3};
    EXPECT_EQ(3.0f, v.GetItem(2));
    v.SetItem(1, 5);
    EXPECT_TRUE(v.Equals(Vector3{1, 5, 3}));
    const Tarnix::Class* outOfRange = Tarnix::IndexOutOfRangeException::StaticClass();
    EXPECT_EQ(outOfRange, RaisedClass([&] { v.GetItem(3); }));
    EXPECT_EQ(outOfRange, RaisedClass([&] { v.SetItem(3, 9); }));
    EXPECT_EQ(outOfRange, RaisedClass([&] { v.SetItem(-1, 9); }));
    EXPECT_TRUE(v.Equals(Vector3{1, 5, 3}));
    Vector2 w{1, 2};
    EXPECT_EQ(outOfRange, RaisedClass([&] { w.GetItem(2); }));
    EXPECT_EQ(outOfRange, RaisedClass([&] { w.SetItem(-1, 0); }));
    Vector4 q{1, 2, 3, 4};
    EXPECT_EQ(4.0f, q.GetItem(3));
    EXPECT_EQ(outOfRange, RaisedClass([&] { q.GetItem(4); }));
    EXPECT_EQ(outOfRange, RaisedClass([&] { q.SetItem(-1, 0); }));
    EXPECT_TRUE(q.Equals(Vector4{1, 2, 3, 4}));
}

TEST(VectorTypesTests, InterpolationLimitsAndConversions)
{
    EXPECT_TRUE((Vector2::Lerp({1, 1}, {3, 5}, 2).Equals(Vector2{3, 5})));
    EXPECT_TRUE((Vector2::Lerp({1, 1}, {3, 5}, -1).Equals(Vector2{1, 1})));
    EXPECT_TRUE((Vector3::Lerp({1, 1, 1}, {2, 3, 4}, 2).Equals(Vector3{2, 3, 4})));
    EXPECT_TRUE((Vector3::LerpNoClamp({1, 1, 1}, {2, 3, 4}, 2).Equals(Vector3{3, 5, 7})));

    EXPECT_TRUE((Vector3::LimitLength({3, 4, 0}, 2).Equals(Vector3{1.2f, 1.6f, 0})));
    EXPECT_TRUE((Vector3::LimitLength({3, 4, 0}, 5).Equals(Vector3{3, 4, 0})));
    EXPECT_TRUE((Vector3::LimitLength({3, 4, 0}, 9).Equals(Vector3{3, 4, 0})));

    EXPECT_TRUE(TrelmEngine::ToVector4(Vector2{1, 2}).Equals(Vector4{1, 2, 0, 0}));
    EXPECT_TRUE(TrelmEngine::ToVector2(Vector3{1, 2, 3}).Equals(Vector2{1, 2}));
    EXPECT_TRUE(TrelmEngine::ToVector3(Vector2{1, 2}).Equals(Vector3{1, 2, 0}));

    EXPECT_TRUE((Vector3::Cross({1, 0, 0}, {0, 1, 0}).Equals(Vector3{0, 0, 1})));
    EXPECT_EQ(5.0f, Vector3::Distance({1, 1, 1}, {4, 5, 1}));
    EXPECT_TRUE((Vector3::Min({1, 5, -2}, {3, 2, -1}).Equals(Vector3{1, 2, -2})));
    EXPECT_TRUE((Vector3::Max({1, 5, -2}, {3, 2, -1}).Equals(Vector3{3, 5, -1})));
    Vector3 scaled{1, 2, 3};
    scaled.Scale({2, 3, 4});
    EXPECT_TRUE(scaled.Equals(Vector3{2, 6, 12}));
    EXPECT_TRUE((Vector2{1, 2} / Vector2{0, 4}).Equals(Vector2{std::numeric_limits<float>::infinity(), 0.5f}));
    EXPECT_TRUE(Vector3::s_Back.Equals(Vector3{0, 0, -1}));
    EXPECT_TRUE(Vector2::s_Left.Equals(Vector2{-1, 0}));
}
