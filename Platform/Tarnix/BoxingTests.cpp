// Boxing and unboxing of primitives, enums and value types.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Equality.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/GCHandle.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using namespace Tarnix;

template<class V>
void ExpectRoundTrip(const V& value)
{
    Object* box = Box(value);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetClass(), ClassOf<V>());
    EXPECT_TRUE(UnboxAs<V>(box) == value);
    EXPECT_TRUE(box->Equals(Box(value)));
    EXPECT_EQ(box->GetHashCode(), Box(value)->GetHashCode());
}

TEST(BoxingTests, ValuesRoundTripAndAnswerTheirClass)
{
    ExpectRoundTrip<bool>(true);
    ExpectRoundTrip<char16_t>(u'\u20AC');
    ExpectRoundTrip<int8_t>(-3);
    ExpectRoundTrip<uint16_t>(65535);
    ExpectRoundTrip<int32_t>(-123456);
    ExpectRoundTrip<uint64_t>(0xFEDCBA9876543210ull);
    ExpectRoundTrip<float>(0.25f);
    ExpectRoundTrip<double>(-1e300);
    ExpectRoundTrip(Game::Point{3, 4});
    ExpectRoundTrip(Game::Mode::Running);
    EXPECT_FALSE(Box<int32_t>(1)->Equals(Box<int32_t>(2)));
    EXPECT_FALSE(Box<int32_t>(1)->Equals(Box<uint32_t>(1))) << "different classes";

    int32_t raw = 77;
    Object* box = Box(ClassOf<int32_t>(), &raw);
    EXPECT_EQ(*static_cast<int32_t*>(Unbox(box)), 77);
    EXPECT_EQ(ClassOf<int32_t>()->NewObject()->GetClass(), ClassOf<int32_t>()) << "a zeroed box";
}

// Equal boxes must hash alike, or a hash container loses them: both zeros and every NaN.
template<class F>
void ExpectFloatingEquality()
{
    const F nan = std::numeric_limits<F>::quiet_NaN();
    const struct
    {
        F a;
        F b;
        bool equal;
    } cases[] = {
        {F(0), -F(0), true},
        {nan, nan, true},
        {nan, -nan, true},
        {nan, std::numeric_limits<F>::signaling_NaN(), true},
        {F(1), F(1), true},
        {F(1), F(2), false},
        {nan, F(0), false},
    };
    for (const auto& c : cases)
    {
        Object* a = Box(c.a);
        Object* b = Box(c.b);
        EXPECT_EQ(c.equal, a->Equals(b)) << c.a << " " << c.b;
        EXPECT_EQ(c.equal, ItemEquals(c.a, c.b)) << c.a << " " << c.b;
        if (c.equal)
        {
            EXPECT_EQ(a->GetHashCode(), b->GetHashCode()) << c.a << " " << c.b;
            EXPECT_EQ(ItemHash(c.a), ItemHash(c.b)) << c.a << " " << c.b;
        }
    }
}

TEST(BoxingTests, FloatsEqualAndHashAsTheCoreLibraryDoes)
{
    ExpectFloatingEquality<float>();
    ExpectFloatingEquality<double>();
}

TEST(BoxingTests, UnboxingChecksTheType)
{
    Object* box = Box<int32_t>(5);
    EXPECT_TRUE(CanUnboxAs(Box(Game::Mode::Running), ClassOf<uint8_t>())) << "enum as its underlying type";
    EXPECT_TRUE(CanUnboxAs(Box<uint8_t>(1), ClassOf<Game::Mode>()));
    EXPECT_FALSE(CanUnboxAs(Box<int8_t>(1), ClassOf<Game::Mode>()));
    EXPECT_EQ(UnboxAs<Game::Mode>(Box<uint8_t>(1)), Game::Mode::Running);

    struct Case
    {
        Object* box;
        Class* expectedException;
    };
    const Case cases[] = {{box, InvalidCastException::StaticClass()}, {nullptr, NullReferenceException::StaticClass()}};
    for (const Case& c : cases)
    {
        try
        {
            UnboxAs<float>(c.box);
            ADD_FAILURE() << "unboxed";
        }
        catch (const ManagedException& exception)
        {
            EXPECT_EQ(exception.GetException()->GetClass(), c.expectedException);
        }
    }

    TarnixTest::LogCapture log;
    EXPECT_EQ(Box(String::StaticClass(), &box), nullptr);
    EXPECT_TRUE(log.Contains("cannot box a value of System.String"));
}

__attribute__((noinline)) uint32_t BoxTagged(uint32_t& weakTag)
{
    Game::Tagged value{9, String::New("tag")};
    weakTag = GCHandle::NewWeak(value.tag);
    return GCHandle::NewStrong(Box(value));
}

TEST(BoxingTests, BoxedValueKeepsItsReferences)
{
    EXPECT_TRUE(ClassOf<Game::Tagged>()->HasReferences());
    EXPECT_FALSE(ClassOf<Game::Point>()->HasReferences());
    uint32_t weakTag;
    uint32_t boxHandle = BoxTagged(weakTag);
    TarnixTest::CollectFully();
    Game::Tagged& value = UnboxAs<Game::Tagged>(GCHandle::GetTarget(boxHandle));
    EXPECT_EQ(value.id, 9);
    EXPECT_EQ(GCHandle::GetTarget(weakTag), value.tag);
    EXPECT_EQ(TarnixTest::ToUtf8(value.tag), "tag");
    GCHandle::Free(weakTag);
    GCHandle::Free(boxHandle);
}
} // namespace
