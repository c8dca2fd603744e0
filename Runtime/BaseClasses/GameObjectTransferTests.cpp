// The serialized forms of GameObject, Component and TagManager in the type-tree and reference
// kinds.
#include "Runtime/BaseClasses/GameObject.h"
#include "TestSupport/ObjectModel/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/ObjectModel/TypeTreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace
{
    // Stands in for the ID mapping during a remap. It logs each reference it is asked about with
    // its meta flags, and returns the mapped ID, or the same ID when the table has no entry, so
    // unlisted references stay as they are.
    struct TableFunctor : GenerateIDFunctor
    {
        std::map<int32_t, int32_t> table;
        std::vector<std::pair<int32_t, uint32_t>> calls;
        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            calls.emplace_back(instanceID, metaFlags);
            const auto it = table.find(instanceID);
            return it != table.end() ? it->second : instanceID;
        }
    };

    // Writes a sorting layer with plain fields. The type string and the field names and order must
    // match those in the TagManager type tree checked below, since the checked reader works from
    // the stored description.
    struct StoredSortingLayer
    {
        core::string name;
        uint32_t uniqueID = 0;
        static const char* GetTypeString() { return "SortingLayerEntry"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(name, "name");
            transfer.Transfer(uniqueID, "uniqueID");
        }
    };

    // The version-1 tag manager: the layers as 32 separate fields.
    struct TagManagerVersion1
    {
        dynamic_array<core::string> tags;
        core::string layers[32];
        dynamic_array<StoredSortingLayer> sortingLayers;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            transfer.Transfer(tags, "tags");
            for (int i = 0; i < 32; ++i)
            {
                char name[32];
                // The index is not restarted for the second group: 7 gives "Builtin Layer 7" and 8
                // gives "User Layer 8".
                snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
                transfer.Transfer(layers[i], name);
            }
            transfer.Transfer(sortingLayers, "m_SortingLayers");
        }
    };

    // One element of the old component list: a number followed by the reference. The current form,
    // ComponentPair, has only the reference.
    struct StoredComponentPair
    {
        int32_t first = 0;
        PPtr<Component> second;
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };

    // A game object of version 3 or 4: the component list as "pair" elements.
    struct OldGameObject
    {
        // Chosen by the test before storing, so the same layout can be written as version 3 or as
        // version 4.
        int16_t version = 4;
        dynamic_array<StoredComponentPair> components;
        uint32_t layer = 5;
        core::string name;
        uint16_t tag = 0;
        // Stored as false so that a game object which loads as active can only have got that from
        // the version handling and not from the data.
        bool isActive = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(version);
            transfer.Transfer(components, "m_Component", 0x10000041);
            transfer.Transfer(layer, "m_Layer");
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(tag, "m_Tag");
            transfer.Transfer(isActive, "m_IsActive");
        }
    };

    // The one outcome that every read path must reach, whichever version or reader the data came
    // through.
    void ExpectProjectSettings(const TagManager& tags)
    {
        EXPECT_EQ(tags.StringToTag("Enemy"), 20000u);
        EXPECT_EQ(tags.StringToTag("Pickup"), 20001u);
        EXPECT_EQ(tags.NameToLayer("Board"), 8);
        EXPECT_EQ(tags.NameToLayer("Capsules"), 31);
        EXPECT_EQ(tags.LayerToName(0), core::string("Default")) << "built-in layers never come from data";
        ASSERT_EQ(tags.GetSortingLayerCount(), 3u);
        // Values count from the position of Default, not from the start of the list. With
        // Background, Default, Front, ID 7 is at index 2 and gives 2 - 1 = 1, while ID 5 is at
        // index 0 and gives -1.
        EXPECT_EQ(tags.GetSortingLayerValueFromUniqueID(7), 1);
        EXPECT_EQ(tags.GetSortingLayerValueFromUniqueID(5), -1);
    }

    // Returns a game object without a transform, holding a TestComponent at index 0 and a
    // TestDerivedComponent at index 1. Nothing tracks it, so the caller must destroy it.
    GameObject& MakeWithTwoComponents()
    {
        GameObject* gameObject = CreateObjectFromCode<GameObject>();
        GameObjectUtility::AddComponent(*gameObject, TestComponent::GetTypeStatic());
        GameObjectUtility::AddComponent(*gameObject, TestDerivedComponent::GetTypeStatic());
        return *gameObject;
    }
}

TEST(GameObjectTransferTests, TypeTreesFollowTheStoredForm)
{
    GameObject& gameObject = MakeWithTwoComponents();
    // Compared as text, so a changed field name, order, size, version or meta flag fails the test.
    // Size -1 marks nodes of variable length; the 12 of a reference is 4 bytes of file ID plus 8
    // of path ID.
    EXPECT_EQ(DescribeObjectTypeTree(gameObject),
              "GameObject Base -1 #0 v6 meta=8000\n"
              "  vector m_Component -1 #1 v1 meta=10004041\n"
              "    Array Array -1 #2 v1 array meta=10000041\n"
              "      int size 4 #3 v1 meta=10000041\n"
              "      ComponentPair data 12 #4 v1 meta=10000041\n"
              "        PPtr<Component> component 12 #5 v1 meta=10000041\n"
              "          int m_FileID 4 #6 v1 meta=10000041\n"
              "          SInt64 m_PathID 8 #7 v1 meta=10000041\n"
              "  unsigned int m_Layer 4 #8 v1 meta=0\n"
              "  string m_Name -1 #9 v1 meta=8000\n"
              "    Array Array -1 #10 v1 array meta=4001\n"
              "      int size 4 #11 v1 meta=1\n"
              "      char data 1 #12 v1 meta=1\n"
              "  UInt16 m_Tag 2 #13 v1 meta=0\n"
              "  bool m_IsActive 1 #14 v1 meta=0\n");
    // Copying leaves out the whole component list, so m_Layer moves up from node 8 to node 1 while
    // the version stays 6.
    EXPECT_EQ(DescribeObjectTypeTree(gameObject, kIsCopyingObject),
              "GameObject Base -1 #0 v6 meta=8000\n"
              "  unsigned int m_Layer 4 #1 v1 meta=0\n"
              "  string m_Name -1 #2 v1 meta=8000\n"
              "    Array Array -1 #3 v1 array meta=4001\n"
              "      int size 4 #4 v1 meta=1\n"
              "      char data 1 #5 v1 meta=1\n"
              "  UInt16 m_Tag 2 #6 v1 meta=0\n"
              "  bool m_IsActive 1 #7 v1 meta=0\n");

    Component& component = *gameObject.GetComponentPtrAtIndex(0);
    EXPECT_EQ(DescribeObjectTypeTree(component),
              "TestComponent Base 12 #0 v1 meta=0\n"
              "  PPtr<GameObject> m_GameObject 12 #1 v1 meta=41\n"
              "    int m_FileID 4 #2 v1 meta=41\n"
              "    SInt64 m_PathID 8 #3 v1 meta=41\n");
    // Its reference to the game object is the component's only stored field here, so a copy has
    // nothing left and the size drops from 12 to 0.
    EXPECT_EQ(DescribeObjectTypeTree(component, kIsCopyingObject), "TestComponent Base 0 #0 v1 meta=0\n");
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

TEST(GameObjectTransferTests, RemapVisitsComponentsAndTheirGameObject)
{
    GameObject& gameObject = MakeWithTwoComponents();
    GameObject& other = MakeWithTwoComponents();
    Component* first = gameObject.GetComponentPtrAtIndex(0);
    Component* second = gameObject.GetComponentPtrAtIndex(1);
    Component* replacement = other.GetComponentPtrAtIndex(1);

    TableFunctor functor;
    // Only the first component is mapped, so the second shows that a reference without an entry is
    // visited but left alone.
    functor.table[first->GetInstanceID()] = replacement->GetInstanceID();
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    gameObject.TransferRemap(remapper);
    // Each component is visited once, in list order, with the meta flags under which the list is
    // transferred.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        { first->GetInstanceID(), 0x10000041u }, { second->GetInstanceID(), 0x10000041u } };
    EXPECT_EQ(functor.calls, expected);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), replacement);
    // The game object keeps a type index next to each component pointer. It has to follow the new
    // component, or lookups by type would go by the old one's type.
    EXPECT_EQ(gameObject.GetComponentTypeIndexAtIndex(0), int32_t(replacement->GetRuntimeTypeIndex()));
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), second);

    // The swap must be undone before cleanup. Otherwise both game objects would list the
    // replacement, and destroying one would leave the other with a dead component, while the first
    // component would belong to no list.
    TableFunctor restore;
    restore.table[replacement->GetInstanceID()] = first->GetInstanceID();
    PPtrRemapper back(0, true);
    back.SetGenerateIDFunctor(&restore);
    gameObject.TransferRemap(back);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), first);
    EXPECT_EQ(gameObject.GetComponentTypeIndexAtIndex(0), int32_t(first->GetRuntimeTypeIndex()));

    // The component's own reference; a copy visits neither.
    TableFunctor reader;
    PPtrRemapper readOnly(0, false);
    readOnly.SetGenerateIDFunctor(&reader);
    first->TransferRemap(readOnly);
    // A component has one reference to visit, the one back to its game object. Its flags are 0x41,
    // without the high bit that the component list carries.
    EXPECT_EQ(reader.calls, (std::vector<std::pair<int32_t, uint32_t>> { { gameObject.GetInstanceID(), 0x41u } }));
    reader.calls.clear();
    // With the copy flag, neither the component list nor the back reference is transferred, so the
    // functor must not be asked at all.
    PPtrRemapper copying(kIsCopyingObject, false);
    copying.SetGenerateIDFunctor(&reader);
    first->TransferRemap(copying);
    gameObject.TransferRemap(copying);
    EXPECT_TRUE(reader.calls.empty());

    GameObjectUtility::DestroyObjectFully(&other);
    GameObjectUtility::DestroyObjectFully(&gameObject);
}

TEST(GameObjectTransferTests, TagManagerTypeTreeIsVersionTwo)
{
    TagManager* tags = CreateObjectFromCode<TagManager>();
    // Version 2 keeps the layers in one string vector. The 32 separately named fields of version 1
    // are gone from the tree.
    EXPECT_EQ(DescribeObjectTypeTree(*tags),
              "TagManager Base -1 #0 v2 meta=8000\n"
              "  vector tags -1 #1 v1 meta=8000\n"
              "    Array Array -1 #2 v1 array meta=8000\n"
              "      int size 4 #3 v1 meta=0\n"
              "      string data -1 #4 v1 meta=8000\n"
              "        Array Array -1 #5 v1 array meta=4001\n"
              "          int size 4 #6 v1 meta=1\n"
              "          char data 1 #7 v1 meta=1\n"
              "  vector layers -1 #8 v1 meta=8000\n"
              "    Array Array -1 #9 v1 array meta=8000\n"
              "      int size 4 #10 v1 meta=0\n"
              "      string data -1 #11 v1 meta=8000\n"
              "        Array Array -1 #12 v1 array meta=4001\n"
              "          int size 4 #13 v1 meta=1\n"
              "          char data 1 #14 v1 meta=1\n"
              "  vector m_SortingLayers -1 #15 v1 meta=8000\n"
              "    Array Array -1 #16 v1 array meta=8000\n"
              "      int size 4 #17 v1 meta=0\n"
              "      SortingLayerEntry data -1 #18 v1 meta=8000\n"
              "        string name -1 #19 v1 meta=8000\n"
              "          Array Array -1 #20 v1 array meta=4001\n"
              "            int size 4 #21 v1 meta=1\n"
              "            char data 1 #22 v1 meta=1\n"
              "        unsigned int uniqueID 4 #23 v1 meta=0\n");
    Object::DestroyObject(tags);
}

TEST(GameObjectTransferTests, TagManagerReadsBothVersions)
{
    TagManager* source = CreateObjectFromCode<TagManager>();
    source->RegisterTag(20000, "Enemy");
    source->RegisterTag(20001, "Pickup");
    source->RegisterLayer(8, "Board");
    source->RegisterLayer(31, "Capsules");
    TagManagerStoredData layers;
    // The stored form is taken from the manager first, so the tags and layers registered above
    // survive when it is read back with only the sorting layers replaced.
    source->WriteStoredData(layers, 0);
    layers.sortingLayers.clear();
    // Default is placed in the middle on purpose, so that one layer gets a negative value and one
    // a positive value.
    for (const auto& [name, id] : std::vector<std::pair<const char*, uint32_t>> { { "Background", 5 }, { "Default", 0 }, { "Front", 7 } })
    {
        SortingLayerEntry& entry = layers.sortingLayers.emplace_back();
        entry.name = name;
        entry.uniqueID = id;
    }
    source->ReadStoredData(layers);
    // Checks the source itself before it is used, so that a later failure points to a reader and
    // not to the setup.
    ExpectProjectSettings(*source);

    // Version 2 through the stream kinds and through the checked reader.
    TagManager* streamed = CreateObjectFromCode<TagManager>();
    dynamic_array<uint8_t> bytes;
    SerializeObjectToBytes(*source, bytes, 0);
    DeserializeObjectFromBytes(*streamed, bytes, 0);
    ExpectProjectSettings(*streamed);
    TagManager* checked = CreateObjectFromCode<TagManager>();
    Stored current = Store(*source, "TagManager");
    // The returned count must equal the stored size, meaning that the reader consumed every byte
    // and did not stop early.
    EXPECT_EQ(CheckedReadInto(*checked, current), current.bytes.size());
    ExpectProjectSettings(*checked);

    // Version 1.
    TagManagerVersion1 old;
    old.tags.push_back(core::string("Enemy"));
    old.tags.push_back(core::string("Pickup"));
    // Layer 0 is built in, so this name must be ignored on reading; the shared check expects
    // "Default" there.
    old.layers[0] = "Hacked";
    old.layers[8] = "Board";
    old.layers[31] = "Capsules";
    for (const SortingLayerEntry& entry : layers.sortingLayers)
    {
        StoredSortingLayer& stored = old.sortingLayers.emplace_back();
        stored.name = entry.name;
        stored.uniqueID = entry.uniqueID;
    }
    // Stored under the type name of the class that will read it, since the helper struct has a
    // different name.
    Stored version1 = Store(old, "TagManager");
    TagManager* fromVersion1 = CreateObjectFromCode<TagManager>();
    EXPECT_EQ(CheckedReadInto(*fromVersion1, version1), version1.bytes.size());
    ExpectProjectSettings(*fromVersion1);

    for (Object* object : std::initializer_list<Object*> { source, streamed, checked, fromVersion1 })
        Object::DestroyObject(object);
}

TEST(GameObjectTransferTests, GameObjectReadsTheOldPairList)
{
    for (int16_t version : { 3, 4 })
    {
        GameObject& gameObject = MakeWithTwoComponents();
        Component* first = gameObject.GetComponentPtrAtIndex(0);
        Component* second = gameObject.GetComponentPtrAtIndex(1);
        OldGameObject old;
        old.version = version;
        // The null between two real references checks that dropping it closes the gap: second was
        // stored at index 2 and must end up at index 1. The cast gives all three list elements the
        // same type, which the braces need.
        for (Component* component : { first, static_cast<Component*>(nullptr), second })
        {
            StoredComponentPair& pair = old.components.emplace_back();
            // The same number is written for components of different types, yet the type index
            // checked below must match the component's own, so this number cannot be its source.
            pair.first = 114;
            pair.second = PPtr<Component>(component);
        }
        old.name = "From an old file";
        Stored stored = Store(old, "GameObject");
        // Set only around the read, because whether a version 3 object loads as active depends on
        // it. It is taken off again before the object is destroyed.
        Object::SetPersistentFlag(&gameObject, true);
        EXPECT_EQ(CheckedReadInto(gameObject, stored), stored.bytes.size());
        Object::SetPersistentFlag(&gameObject, false);

        ASSERT_EQ(gameObject.GetComponentCount(), 2) << "the null reference is dropped";
        EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), first);
        EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), second);
        EXPECT_EQ(gameObject.GetComponentTypeIndexAtIndex(1), int32_t(second->GetRuntimeTypeIndex()));
        EXPECT_EQ(gameObject.GetLayer(), 5u);
        EXPECT_STREQ(gameObject.GetName(), "From an old file");
        // Both versions store the flag as false. Version 4 keeps that value, while version 3 on a
        // persistent object ends up true.
        EXPECT_EQ(gameObject.IsSelfActive(), version == 3) << "persistent objects of version 3 load active";
        GameObjectUtility::DestroyObjectFully(&gameObject);
    }
}

TEST(GameObjectTransferTests, GameObjectRoundTripsThroughBytes)
{
    GameObject& source = MakeWithTwoComponents();
    source.SetName("Capsule");
    GameObject* target = CreateObjectFromCode<GameObject>();
    dynamic_array<uint8_t> bytes;
    SerializeObjectToBytes(source, bytes, kIsCopyingObject);
    // A copy: no component list, then layer, name, tag and the active flag.
    EXPECT_EQ(bytes.size(), 4u + 4u + 8u + 2u + 1u);
    DeserializeObjectFromBytes(*target, bytes, kIsCopyingObject);
    EXPECT_STREQ(target->GetName(), "Capsule");
    // The source's two components must not appear in the target, because a copy carries no
    // component list.
    EXPECT_EQ(target->GetComponentCount(), 0);
    GameObjectUtility::DestroyObjectFully(&source);
    GameObjectUtility::DestroyObjectFully(target);
}

// A stored list read over one of another length, by both readers: past the two pairs a game
// object holds inside itself, then back below them; the pairs come in stored order with their
// type indices, and the bytes written again are the bytes read.
TEST(GameObjectTransferTests, ComponentListReadsAcrossTheInlineCount)
{
    GameObject& three = MakeWithTwoComponents();
    // Created and attached by hand, because the game object already has a component of this type
    // and the normal way of adding allows only one.
    Component* third = static_cast<Component*>(
        Object::CreateByType(Component::GetTypeStatic(), TestComponent::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    third->Reset();
    three.AddComponentInternal(third);
    GameObject& one = *CreateObjectFromCode<GameObject>();
    GameObjectUtility::AddComponent(one, TestComponent::GetTypeStatic());
    Stored storedThree = StoreObject(three);
    Stored storedOne = StoreObject(one);

    GameObject& target = MakeWithTwoComponents();
    // Saved before the loop, which overwrites the target's list, so that its own components can be
    // put back at the end.
    Stored storedTarget = StoreObject(target);
    for (bool checked : { true, false })
    {
        SCOPED_TRACE(checked ? "type-tree-checked reader" : "stream reader");
        // The target starts with two pairs and then goes to three, one and three, so each reader
        // both grows and shrinks a list that is already filled.
        for (GameObject* source : { &three, &one, &three })
        {
            Stored& stored = source == &three ? storedThree : storedOne;
            if (checked)
                EXPECT_EQ(CheckedReadInto(target, stored), stored.bytes.size());
            else
                DeserializeObjectFromBytes(target, stored.bytes, 0);
            // Must hold before the loop below, which indexes both lists by the source's count.
            ASSERT_EQ(target.GetComponentCount(), source->GetComponentCount());
            for (int i = 0; i < source->GetComponentCount(); ++i)
            {
                // The references resolve to the source's own components, not to copies. Until the
                // list is restored, the target and a source therefore name the same objects.
                EXPECT_EQ(target.GetComponentPtrAtIndex(i), source->GetComponentPtrAtIndex(i));
                EXPECT_EQ(target.GetComponentTypeIndexAtIndex(i), source->GetComponentTypeIndexAtIndex(i));
            }
            dynamic_array<uint8_t> again;
            SerializeObjectToBytes(target, again, 0);
            // The sizes are compared first because std::equal takes its length from the first
            // range only and would read past the end of a shorter second one.
            EXPECT_TRUE(again.size() == stored.bytes.size() && std::equal(again.begin(), again.end(), stored.bytes.begin()));
        }
    }

    // Each game object lists its own components again before they are destroyed with it.
    EXPECT_EQ(CheckedReadInto(target, storedTarget), storedTarget.bytes.size());
    for (GameObject* gameObject : { &three, &one, &target })
        GameObjectUtility::DestroyObjectFully(gameObject);
}
