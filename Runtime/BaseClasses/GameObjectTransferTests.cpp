// The serialized forms of GameObject, Component and TagManager in the type-tree and reference
// kinds.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestTypes.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace
{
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
    functor.table[first->GetInstanceID()] = replacement->GetInstanceID();
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    gameObject.TransferRemap(remapper);
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        { first->GetInstanceID(), 0x10000041u }, { second->GetInstanceID(), 0x10000041u } };
    EXPECT_EQ(functor.calls, expected);
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(0), replacement);
    EXPECT_EQ(gameObject.GetComponentTypeIndexAtIndex(0), int32_t(replacement->GetRuntimeTypeIndex()));
    EXPECT_EQ(gameObject.GetComponentPtrAtIndex(1), second);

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
    EXPECT_EQ(reader.calls, (std::vector<std::pair<int32_t, uint32_t>> { { gameObject.GetInstanceID(), 0x41u } }));
    reader.calls.clear();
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
