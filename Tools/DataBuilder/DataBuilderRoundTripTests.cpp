// Objects written by the data builder read back in the player's reader.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Transform/Transform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/WriteReferenceScope.h"
#include "Tools/DataBuilder/WriteRemapper.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Searches only the size bytes from start, so a match elsewhere in the file does not count.
    // The caller keeps start + size within bytes.
    bool Contains(const dynamic_array<uint8_t>& bytes, uint32_t start, uint32_t size, const void* pattern, size_t length)
    {
        return memmem(bytes.data() + start, size, pattern, length) != nullptr;
    }
}

// Two game objects go into "level0" while the transform of the second is placed in another file.
// The first shows the plain read of an object whose stored layout equals the running one; the
// second shows how a reference across files is stored.
TEST(DataBuilderRoundTripTests, GameObjectsReadBackThePlainWayAndReferencesNameTheOtherFile)
{
    GameObject* plain = CreateObjectFromCode<GameObject>();
    plain->SetName("Capsule");
    plain->SetLayer(5);
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    Trelm::Component* transform = GameObjectUtility::AddComponent(*gameObject, Transform::GetTypeStatic());
    ASSERT_NE(nullptr, transform);

    // The transform only needs a place for references to it to be written; its own file is not
    // produced here. Both files count from 1, so the game objects are 1 and 2 in the level and the
    // transform is 1 in the other.
    WriteRemapper remapper;
    const int32_t level = remapper.AddFile("level0");
    const int32_t shared = remapper.AddFile("sharedassets0.assets");
    remapper.Assign(plain->GetInstanceID(), level);
    remapper.Assign(gameObject->GetInstanceID(), level);
    remapper.Assign(transform->GetInstanceID(), shared);

    SerializedFileWriter writer("/data/Data");
    {
        // References are translated while AddObject stores an object, so the scope has to span
        // both calls. Write needs it no longer.
        WriteReferenceScope scope(remapper, level, writer);
        EXPECT_EQ(1, writer.AddObject(*plain));
        EXPECT_EQ(2, writer.AddObject(*gameObject));
    }
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));
    GameObjectUtility::DestroyObjectFully(plain);
    GameObjectUtility::DestroyObjectFully(gameObject);

    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(1u, file->GetExternalCount());
    EXPECT_STREQ("sharedassets0.assets", file->GetExternal(0).pathName.c_str());
    // The transform is stored as {external 1, local identifier 1}.
    ASSERT_EQ(2u, file->GetObjects().size());
    EXPECT_EQ(1u, file->GetTypes().size()) << "one type for both game objects";
    // Index 1 holds local identifier 2, the game object that has the transform.
    const SerializedObjectEntry& entry = file->GetObjects()[1];
    // A little-endian 32-bit file index 1 and a 64-bit identifier 1. File index 1 stands for
    // GetExternal(0), as the stored index counts externals from 1.
    const uint8_t reference[12] = { 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_TRUE(Contains(file.bytes, entry.byteStart, entry.byteSize, reference, sizeof(reference)));

    GameObject* read = CreateObjectFromCode<GameObject>();
    const TypeTree* tree = nullptr;
    // Starts as the opposite of the expected result, so the check fails if ReadObject leaves it
    // untouched.
    bool withTypeTree = true;
    file->ReadObject(1, 0, false, &tree, &withTypeTree, *read);
    EXPECT_FALSE(withTypeTree);
    EXPECT_EQ(file->GetTypes()[0].m_TypeTree, tree);
    EXPECT_EQ(0, file->GetTypes()[0].m_Differs);
    EXPECT_STREQ("Capsule", read->GetName());
    EXPECT_EQ(5u, read->GetLayer());
    ExpectNothingLogged(log);
    GameObjectUtility::DestroyObjectFully(read);
}

TEST(DataBuilderRoundTripTests, OtherStoredLayoutReadsTheCheckedWay)
{
    // Stored by a class with one int field more at its end than the running one has.
    GameObject* gameObject = CreateObjectFromCode<GameObject>();
    gameObject->SetName("Old");
    // The nodes are copied into a tree of its own, so that the field added below does not end up
    // in the generated tree's data.
    TypeTree tree;
    {
        TypeTree cached;
        GenerateTypeTree(gameObject, SerializedFileWriter::kTypeTreeFlags, cached);
        tree.GetData()->CopyContentFrom(*cached.GetData());
    }
    const size_t retired = tree.AddChildNode(0);
    tree.SetTypeName(retired, "int");
    tree.SetFieldName(retired, "m_Retired");
    // Has to equal the four bytes appended to the data below, or the stored layout and the bytes
    // would disagree.
    tree.Nodes()[retired].m_ByteSize = 4;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    // The object's normal bytes come first and the added field's four after them, in the order of
    // the tree, where the new node is the root's last child.
    SerializeObjectToBytes(*gameObject, data, 0x1);
    for (int i = 0; i < 4; ++i)
        data.push_back(7);
    GameObjectUtility::DestroyObjectFully(gameObject);

    SerializedFileWriter writer("/data/Data");
    // Type and bytes are handed over directly, since storing a live object would describe it with
    // the running layout.
    writer.AddObject(writer.AddType(GameObject::GetTypeStatic()->classID, tree), data.data(), data.size());
    WrittenFile file;
    ASSERT_TRUE(writer.Write(file.bytes));

    TestLogCapture log;
    ASSERT_TRUE(file.Open());
    GameObject* read = CreateObjectFromCode<GameObject>();
    bool withTypeTree = false;
    file->ReadObject(1, 0, false, nullptr, &withTypeTree, *read);
    EXPECT_TRUE(withTypeTree);
    // The stored tree has one node more than the running class, so the type is marked as
    // differing, and the name still arrives by way of the type tree.
    EXPECT_EQ(1, file->GetTypes()[0].m_Differs);
    EXPECT_STREQ("Old", read->GetName());
    ExpectNothingLogged(log);
    GameObjectUtility::DestroyObjectFully(read);
}
