// The runtime transform's stored form: "xform" of "float3" and "float4" nodes marked as vectors
// (their components are not), and ten floats in the stream.

#include "Modules/Animation/orvane/ClipMuscleConstant.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Gives the transform a parent, so its own type node can be read as the root's first child.
struct XformHolder
{
    orvane::xform x;
    static const char* GetTypeString() { return "XformHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "m_X");
    }
};

TEST(XformStoredFormTests, TheVectorNodesAreMarkedAndTheStreamHoldsTenFloats)
{
    XformHolder holder;
    holder.x.t = orvane::float3{ 1, 2, 3, 0 };
    // A unit quaternion: 0.36 + 0.64 = 1.
    holder.x.q = orvane::float4{ 0, 0.6f, 0, 0.8f };
    Stored stored = Store(holder);
    const TypeTreeIterator x = stored.tree.Root().Children();
    EXPECT_STREQ("xform", x.Type());
    // Only the vector nodes below carry the flag, not the transform that contains them.
    EXPECT_EQ(0u, x.GetNode().m_MetaFlag);
    const struct
    {
        const char* name;
        const char* type;
    } rows[] = { { "t", "float3" }, { "q", "float4" }, { "s", "float3" } };
    TypeTreeIterator field = x.Children();
    // The rows are matched by position through Next, so their order must be the stored order t, q,
    // s.
    for (const auto& row : rows)
    {
        EXPECT_STREQ(row.name, field.Name());
        EXPECT_STREQ(row.type, field.Type());
        EXPECT_EQ(0x200000u, field.GetNode().m_MetaFlag) << row.name;
        EXPECT_EQ(0u, field.Children().GetNode().m_MetaFlag) << row.name << ".x";
        field = field.Next();
    }
    // Three, four and three floats of 4 bytes each. The fourth component that float3 has in memory
    // is not in the stream.
    EXPECT_EQ(40u, stored.bytes.size());

    XformHolder back;
    CheckedReadValue(stored, back);
    EXPECT_EQ(holder.x, back.x);
}
} // namespace
