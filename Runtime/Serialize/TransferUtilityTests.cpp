/*
 * Builds a six-node tree by hand and runs a table of paths through FindNodeByPath, expecting
 * either a certain node or a null iterator.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

TEST(TransferUtilityTests, FindNodeByPathMatchesWholeNames)
{
    // Base { m_Data { m_Size, m_SizeLimit }, m_DataExtra { m_Size } }
    TypeTree tree;
    // New nodes go to the end of the list, so the children of m_Data are added before m_DataExtra.
    // The indices come out as 1 to 5, depth first.
    const size_t data = tree.AddChildNode(0);
    const size_t size = tree.AddChildNode(data);
    const size_t sizeLimit = tree.AddChildNode(data);
    const size_t extra = tree.AddChildNode(0);
    const size_t extraSize = tree.AddChildNode(extra);
    tree.SetFieldName(data, "m_Data");
    tree.SetFieldName(size, "m_Size");
    tree.SetFieldName(sizeLimit, "m_SizeLimit");
    tree.SetFieldName(extra, "m_DataExtra");
    tree.SetFieldName(extraSize, "m_Size");

    // A node of -1 means that no match is expected; int64_t holds it beside the indices.
    struct Row { const char* path; int64_t node; };
    const Row rows[] = {
        { "m_Data", int64_t(data) },
        { "m_Data.m_Size", int64_t(size) },
        { "m_Data.m_SizeLimit", int64_t(sizeLimit) },
        { "m_DataExtra.m_Size", int64_t(extraSize) },
        { "m_Dat", -1 },                 // a prefix is no match
        { "m_Data.m_Siz", -1 },
        { "m_Data.m_Size.deeper", -1 },
        { "m_Size", -1 },                // not a child of the root
        { "", -1 },
        { "m_Data.", -1 },
    };
    for (const Row& row : rows)
    {
        const TypeTreeIterator found = FindNodeByPath(tree.Root(), row.path);
        // Indices are compared because two nodes are named m_Size: 2 under m_Data and 5 under
        // m_DataExtra.
        if (row.node < 0)
            EXPECT_TRUE(found.IsNull()) << row.path;
        else
            EXPECT_EQ(found.GetNodeIndex(), size_t(row.node)) << row.path;
    }
}
