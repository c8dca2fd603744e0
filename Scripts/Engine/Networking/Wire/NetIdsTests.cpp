// Asset hashes from their hexadecimal text (padding, case, long and non-digit texts) and back,
// assignment, and the object ids' printing and boxed equality.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include <gtest/gtest.h>

#include <string>

namespace NetIdsTest
{
using namespace TrelmEngine::Networking;

// Comparing as text makes a failing row print readable digits instead of raw bytes.
std::string HexOf(const AssetHash128& hash)
{
    return Tarnix::Utf8Of(hash.ToString());
}

TEST(AssetHash128, FromHexPadsOnTheLeftAndIgnoresPastThirtyTwo)
{
    struct Row
    {
        const char* text;
        const char* hash;
    };
    // Each row pairs an input with the hash's printed form. In "g1" the g is not skipped: it takes
    // a place as a zero digit, so the 1 still lands in the last one.
    const Row rows[] = {
        {"", "00000000000000000000000000000000"},
        {"1", "00000000000000000000000000000001"},
        {"ab", "000000000000000000000000000000ab"},
        {"AB", "000000000000000000000000000000ab"},
        {"0123456789ABCDEFabcdef0123456789", "0123456789abcdefabcdef0123456789"},
        {"0123456789abcdef0123456789abcdefFFFFFFFF", "0123456789abcdef0123456789abcdef"},
        {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", "00000000000000000000000000000000"},
        {"g1", "00000000000000000000000000000001"},
    };
    for (const Row& row : rows)
    {
        const AssetHash128 hash = AssetHash128::FromHex(Tarnix::String::New(row.text));
        EXPECT_EQ(row.hash, HexOf(hash)) << row.text;
        // The text form reads back into the same hash.
        EXPECT_TRUE(hash == AssetHash128::FromHex(hash.ToString())) << row.text;
    }
    // The rows go through both FromHex and ToString, so a byte order reversed in both would cancel
    // out. Reading i15 directly pins the last digit pair to the last byte.
    EXPECT_EQ(1, AssetHash128::FromHex(Tarnix::String::New("1")).i15);
    EXPECT_EQ(0xAB, AssetHash128::FromHex(Tarnix::String::New("ab")).i15);
}

TEST(AssetHash128, AssignedWhenAnyByteIsNonZero)
{
    AssetHash128 hash{};
    EXPECT_FALSE(hash.IsAssigned());
    // The last byte is the one set, so a check that stopped short of i15 would fail here.
    hash.i15 = 1;
    EXPECT_TRUE(hash.IsAssigned());
    hash.Clear();
    EXPECT_FALSE(hash.IsAssigned());
    // The last two characters, g and z, lie outside the hexadecimal letters and give 0, the same
    // value as a real '0'.
    const char16_t digits[] = u"09afAFgz";
    const int32_t values[] = {0, 9, 10, 15, 10, 15, 0, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(values[i], AssetHash128::HexDigitValue(digits[i]));
}

TEST(NetObjectId, PrintsUnsignedAndEqualsOnlyABoxedId)
{
    EXPECT_EQ("4294967295", Tarnix::Utf8Of(NetObjectId::Max.ToString()));
    EXPECT_TRUE(NetObjectId::None.IsNone());
    EXPECT_FALSE(NetObjectId::Max.IsNone());
    // All 32 bits set, taken as a signed number, is -1.
    EXPECT_EQ(-1, NetObjectId::Max.GetHashCode());
    const NetObjectId five{5};
    // The boxed numbers hold the same 5, so only the check of the boxed class can tell them from
    // an id.
    EXPECT_FALSE(five.Equals(Tarnix::Box(int32_t{5})));
    EXPECT_FALSE(five.Equals(Tarnix::Box(uint32_t{5})));
    // The cast selects the overload that takes a boxed object; null there is simply unequal.
    EXPECT_FALSE(five.Equals(static_cast<Tarnix::Object*>(nullptr)));
    EXPECT_TRUE(five.Equals(Tarnix::Box(NetObjectId{5})));
    EXPECT_FALSE(five.Equals(Tarnix::Box(NetObjectId{6})));
    EXPECT_TRUE(five == NetObjectId{5});
    EXPECT_TRUE(five != NetObjectId::None);

    const SceneObjectId scene{7};
    EXPECT_FALSE(scene.IsZero());
    EXPECT_TRUE(SceneObjectId{0}.IsZero());
    EXPECT_TRUE(scene.Equals(Tarnix::Box(SceneObjectId{7})));
    // The same number under the other id type is not equal.
    EXPECT_FALSE(scene.Equals(Tarnix::Box(NetObjectId{7})));
    EXPECT_EQ("7", Tarnix::Utf8Of(scene.ToString()));
}
} // namespace NetIdsTest
