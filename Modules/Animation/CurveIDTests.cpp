// Curve identities: the hash against libxxhash computed here, equality over every part, and the
// lookup's numbering by first insertion, also after it outgrows its reservation.

#include "Modules/Animation/CurveID.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <xxhash.h>

namespace
{
const TypeRecord* const kTypeA = reinterpret_cast<const TypeRecord*>(0x1000);
const TypeRecord* const kTypeB = reinterpret_cast<const TypeRecord*>(0x2000);

uint32_t Reference(const char* path, const char* attribute)
{
    const uint32_t h = XXH32(path, std::strlen(path), 0x8F37154B) ^ XXH32(attribute, std::strlen(attribute), 0x8F37154B);
    return h <= 2 ? 2 : h;
}

TEST(CurveIDTests, HashIsTheXorOfBothHashesWithLowValuesRaised)
{
    for (const char* path : {"", "Body", "Body/Arm/Hand"})
        for (const char* attribute : {"m_LocalPosition", "m_Color.a", "[1]._Color.a"})
            EXPECT_EQ(Reference(path, attribute), CurveID::CalculateHash(path, attribute)) << path << " " << attribute;
    // Equal texts cancel to 0, which becomes 2.
    EXPECT_EQ(2u, CurveID::CalculateHash("m_Speed", "m_Speed"));
    EXPECT_EQ(2u, CurveID::CalculateHash("", ""));
    // A cached hash is kept; 0 means not computed yet.
    EXPECT_EQ(1234u, CurveID("a", kTypeA, "b", 0, 1234).hash);
    EXPECT_EQ(Reference("a", "b"), CurveID("a", kTypeA, "b", 0, 0).hash);
}

TEST(CurveIDTests, EqualOnlyWhenEveryPartIsEqual)
{
    const CurveID id("Arm", kTypeA, "m_LocalPosition", 0, 0);
    EXPECT_TRUE(id == CurveID("Arm", kTypeA, "m_LocalPosition", 0, 0));
    EXPECT_FALSE(id == CurveID("Arm", kTypeB, "m_LocalPosition", 0, 0));
    EXPECT_FALSE(id == CurveID("Arm", kTypeA, "m_LocalPosition", 5, 0));
    // The same hash with other texts (a forced collision) is another curve.
    EXPECT_FALSE(id == CurveID("Leg", kTypeA, "m_LocalPosition", 0, id.hash));
    EXPECT_FALSE(id == CurveID("Arm", kTypeA, "m_LocalScale", 0, id.hash));
}

TEST(CurveIDLookupTests, IndicesFollowFirstInsertion)
{
    CurveIDLookup lookup;
    EXPECT_EQ(CurveIDLookup::kReservedEntries * 2, lookup.GetBucketCount());
    const CurveID rotation("", kTypeA, "m_LocalRotation", 0, 0);
    const CurveID euler("", kTypeA, "m_LocalEuler", 0, 0);
    EXPECT_EQ(0, lookup.Insert(rotation));
    EXPECT_EQ(1, lookup.Insert(euler));
    EXPECT_EQ(0, lookup.Insert(rotation));
    // Colliding hashes (equal in all but the low two bits, or equal) stay apart.
    const CurveID twin("Other", kTypeA, "m_LocalRotation", 0, rotation.hash ^ 1u);
    const CurveID same("Other", kTypeA, "m_LocalEuler", 0, rotation.hash);
    EXPECT_EQ(2, lookup.Insert(twin));
    EXPECT_EQ(3, lookup.Insert(same));
    EXPECT_EQ(2, lookup.Find(twin));
    EXPECT_EQ(-1, lookup.Find(CurveID("Nowhere", kTypeA, "m_LocalEuler", 0, 0)));
    EXPECT_EQ(4, lookup.GetEntryCount());
    EXPECT_TRUE(lookup.GetEntry(1) == euler);
    lookup.Clear();
    EXPECT_EQ(0, lookup.GetEntryCount());
    EXPECT_EQ(-1, lookup.Find(rotation));
}

TEST(CurveIDLookupTests, GrowingPastTheReservationKeepsEveryIndex)
{
    CurveIDLookup lookup;
    const int count = 5000;
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(i, lookup.Insert(CurveID(("Bone" + std::to_string(i)).c_str(), kTypeA, "m_LocalPosition", 0, 0)));
    EXPECT_GE(lookup.GetBucketCount(), size_t(count) * 2);
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(i, lookup.Find(CurveID(("Bone" + std::to_string(i)).c_str(), kTypeA, "m_LocalPosition", 0, 0)));
}
} // namespace
