#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/RectTransform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
    struct NodeRow
    {
        std::string path; // names from below the root, joined by '.'
        std::string type;
        int32_t byteSize;
        uint32_t metaFlags;
    };

    void Collect(const TypeTree& tree, std::vector<NodeRow>& rows)
    {
        std::vector<std::string> names;
        for (const TypeTreeNode& node : tree.Nodes())
        {
            names.resize(node.m_Level);
            const size_t index = size_t(&node - tree.Nodes().data());
            const TypeTreeIterator it(tree.GetData(), index);
            std::string path;
            for (const std::string& name : names)
                path += name + ".";
            rows.push_back(NodeRow{ path + it.Name(), it.Type(), node.m_ByteSize, node.m_MetaFlag });
            names.push_back(it.Name());
        }
    }

    std::vector<NodeRow> BuildRows(Object& object, uint32_t flags)
    {
        TypeTree tree;
        TypeTreeBuilder builder(flags, tree, &object, uint32_t(object.GetType()->size));
        builder.OpenField("Base", object.GetType()->className, &object, 0);
        object.TransferTypeTree(builder);
        builder.CloseField();
        std::vector<NodeRow> rows;
        Collect(tree, rows);
        return rows;
    }

    const NodeRow* Find(const std::vector<NodeRow>& rows, const std::string& path)
    {
        for (const NodeRow& row : rows)
        {
            if (row.path == path)
                return &row;
        }
        return nullptr;
    }

    template<class T>
    T& MakeLoaded()
    {
        T* object = static_cast<T*>(Object::CreateByType(Object::GetTypeStatic(), T::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return *object;
    }

    // Maps IDs through a table and counts the references it was shown.
    class TableFunctor : public GenerateIDFunctor
    {
    public:
        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            seen.push_back(instanceID);
            flags.push_back(metaFlags);
            auto found = table.find(instanceID);
            return found != table.end() ? found->second : instanceID;
        }
        std::map<int32_t, int32_t> table;
        std::vector<int32_t> seen;
        std::vector<uint32_t> flags;
    };
}

TEST(TransformSerializeTests, TypeTreesNameTypesSizesAndFlags)
{
    const uint32_t kVector = 0x200000;
    const struct Case
    {
        const char* path;
        const char* type;
        int32_t byteSize;
        uint32_t metaFlags; // a field's flags hold for the nodes below it too
    } cases[] = {
        { "Base.m_LocalRotation", "Quaternionf", 16, kVector },
        { "Base.m_LocalRotation.w", "float", 4, kVector },
        { "Base.m_LocalPosition", "Vector3f", 12, kVector },
        { "Base.m_LocalPosition.z", "float", 4, kVector },
        { "Base.m_LocalScale", "Vector3f", 12, kVector },
        { "Base.m_Children", "vector", -1, 0x41 | kAlignBytesFlag },
        { "Base.m_Children.Array.data", "PPtr<Transform>", 12, 0x41 },
        { "Base.m_Father", "PPtr<Transform>", 12, 1 },
        { "Base.m_Father.m_PathID", "SInt64", 8, 1 },
    };
    Transform& transform = MakeLoaded<Transform>();
    const std::vector<NodeRow> rows = BuildRows(transform, 0);
    for (const Case& row : cases)
    {
        const NodeRow* node = Find(rows, row.path);
        ASSERT_NE(nullptr, node) << row.path;
        EXPECT_EQ(row.type, node->type) << row.path;
        EXPECT_EQ(row.byteSize, node->byteSize) << row.path;
        EXPECT_EQ(row.metaFlags, node->metaFlags & ~kAnyChildUsesAlignBytesFlag) << row.path;
    }
    EXPECT_EQ(nullptr, Find(rows, "Base.m_AnchorMin"));

    // A copy onto a live object leaves the hierarchy references out.
    const std::vector<NodeRow> copying = BuildRows(transform, kIsCopyingObject);
    EXPECT_EQ(nullptr, Find(copying, "Base.m_Children"));
    EXPECT_EQ(nullptr, Find(copying, "Base.m_Father"));
    EXPECT_NE(nullptr, Find(copying, "Base.m_LocalScale"));
    Object::DestroyObject(&transform);

    // The rect transform's five vectors follow every transform field.
    UI::RectTransform& rect = MakeLoaded<UI::RectTransform>();
    const std::vector<NodeRow> rectRows = BuildRows(rect, 0);
    const char* const rectFields[] = { "m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot" };
    ASSERT_GE(rectRows.size(), 5u * 3u);
    std::vector<std::string> tail;
    for (size_t i = rectRows.size() - 15; i < rectRows.size(); i += 3)
    {
        tail.push_back(rectRows[i].path.substr(5));
        EXPECT_EQ("Vector2f", rectRows[i].type);
        EXPECT_EQ(8, rectRows[i].byteSize);
        EXPECT_EQ(kVector, rectRows[i].metaFlags);
    }
    EXPECT_EQ(std::vector<std::string>(rectFields, rectFields + 5), tail);
    Object::DestroyObject(&rect);
}

TEST(TransformSerializeTests, RemappingRewritesChildrenAndFather)
{
    // Loaded transforms (no storage): Father { A { B, C } }
    Transform& father = MakeLoaded<Transform>();
    Transform& a = MakeLoaded<Transform>();
    Transform& b = MakeLoaded<Transform>();
    Transform& c = MakeLoaded<Transform>();
    Transform& d = MakeLoaded<Transform>();
    GameObject& notATransform = MakeLoaded<GameObject>();
    ASSERT_TRUE(b.SetParent(&a, false));
    ASSERT_TRUE(c.SetParent(&a, false));
    ASSERT_TRUE(a.SetParent(&father, false));
    father.ReleaseHierarchy();

    TableFunctor functor;
    functor.table = { { b.GetInstanceID(), d.GetInstanceID() }, { c.GetInstanceID(), notATransform.GetInstanceID() } };
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    a.TransferRemap(remapper);

    // The component part's "m_GameObject" (none for a loaded transform) comes first.
    EXPECT_EQ((std::vector<int32_t>{ 0, b.GetInstanceID(), c.GetInstanceID(), father.GetInstanceID() }), functor.seen);
    EXPECT_EQ((std::vector<uint32_t>{ kStrongPPtrMask | 1, kStrongPPtrMask | 1, kStrongPPtrMask | 1, 1 }), functor.flags);
    ASSERT_EQ(2u, a.GetChildrenCount());
    EXPECT_EQ(&d, a.GetChildrenInternal()[0]);
    EXPECT_EQ(nullptr, a.GetChildrenInternal()[1]);
    EXPECT_EQ(&father, a.GetParent());

    // A copy onto a live object shows no reference at all.
    TableFunctor none;
    PPtrRemapper copying(kIsCopyingObject, true);
    copying.SetGenerateIDFunctor(&none);
    a.TransferRemap(copying);
    EXPECT_TRUE(none.seen.empty());

    a.GetChildrenInternal()[0] = &b;
    a.GetChildrenInternal()[1] = &c;
    for (Object* object : { static_cast<Object*>(&b), static_cast<Object*>(&c), static_cast<Object*>(&a), static_cast<Object*>(&father),
             static_cast<Object*>(&d), static_cast<Object*>(&notATransform) })
        Object::DestroyObject(object);
}
