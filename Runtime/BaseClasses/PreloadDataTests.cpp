/*
 * Writes a filled preload list to bytes, reads it into a second object and compares the two, then
 * walks the generated type tree to pin the names, types and order of the stored fields.
 */
#include "Runtime/BaseClasses/PreloadData.h"

#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PreloadDataTests, AssetsDependenciesAndTheLayoutFlagRoundTripAfterTheName)
{
    PreloadData* written = CreateObjectFromCode<PreloadData>();
    written->SetName("preload");
    // The object lists itself, which gives the reference a real nonzero ID without needing another
    // asset.
    written->GetAssets().push_back(PPtr<Object>(written));
    written->GetDependencies().push_back(core::string("sharedassets1.assets"));
    written->SetExplicitDataLayout(true);
    EXPECT_TRUE(written->SpecialQuery());

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(*written, bytes, 0);
    // The flag is the last byte: no align after it.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(1, bytes.back());

    PreloadData* read = CreateObjectFromCode<PreloadData>();
    DeserializeObjectFromBytes(*read, bytes, 0);
    EXPECT_STREQ("preload", read->GetName());
    ASSERT_EQ(1u, read->GetAssets().size());
    // Compares IDs and not resolved objects, since the ID is what a PPtr holds.
    EXPECT_EQ(written->GetInstanceID(), read->GetAssets()[0].GetInstanceID());
    ASSERT_EQ(1u, read->GetDependencies().size());
    EXPECT_STREQ("sharedassets1.assets", read->GetDependencies()[0].c_str());
    EXPECT_TRUE(read->GetExplicitDataLayout());

    TypeTree tree;
    ASSERT_TRUE(GenerateTypeTree(read, 0, tree));
    // m_Name comes from the base class, so it heads the list; the other three follow the order of
    // the calls in PreloadData::Transfer.
    const char* const expected[][2] = { { "m_Name", "string" }, { "m_Assets", "vector" }, { "m_Dependencies", "vector" }, { "m_ExplicitDataLayout", "bool" } };
    TypeTreeIterator field = tree.Root().Children();
    for (const auto& pair : expected)
    {
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(pair[0], field.Name());
        EXPECT_STREQ(pair[1], field.Type());
        field = field.Next();
    }
    // Fails when a field is added after the flag without being listed above.
    EXPECT_TRUE(field.IsNull());
    Object::DestroyObject(read);
    Object::DestroyObject(written);
}
