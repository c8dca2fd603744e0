/*
 * Runs Transform and UI::RectTransform through type tree building, ID remapping, plain binary
 * writing and reading and the checked read of older data, then tests the load-time repair of
 * fathers that form a loop. Objects come from MakeLoaded and are linked either by SetParent or by
 * LoadLinks, which composes the stored bytes by hand and reads them in. The byte offsets and the
 * order of remapped IDs follow the order in which Transfer visits the fields, so moving a field
 * there changes the expectations here. Tests destroy what they make, children before fathers,
 * after putting back or clearing child lists that a read or remap has altered.
 */
#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/FatherLoopCheck.h"
#include "Runtime/Transform/RectTransform.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/Core/TestWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Holds copies of a node's strings and numbers, so the rows stay valid after BuildRows has
    // dropped the tree they came from.
    struct NodeRow
    {
        std::string path; // names from below the root, joined by '.'
        std::string type;
        int32_t byteSize;
        uint32_t metaFlags;
    };

    // Flattens the tree in storage order. It relies on a parent standing before its children,
    // since a path is built from the names met so far.
    void Collect(const TypeTree& tree, std::vector<NodeRow>& rows)
    {
        std::vector<std::string> names;
        for (const TypeTreeNode& node : tree.Nodes())
        {
            // Cuts the stack back to this node's ancestors. After Base, m_Father and m_PathID
            // (level 2) the stack holds three names; a following level 1 node keeps just "Base"
            // and gets the path "Base.<name>".
            names.resize(node.m_Level);
            // The index is the node's distance from the start of the array, so the loop variable
            // must stay a reference: a copy would have an unrelated address.
            const size_t index = size_t(&node - tree.Nodes().data());
            const TypeTreeIterator it(tree.GetData(), index);
            std::string path;
            for (const std::string& name : names)
                path += name + ".";
            rows.push_back(NodeRow{ path + it.Name(), it.Type(), node.m_ByteSize, node.m_MetaFlag });
            names.push_back(it.Name());
        }
    }

    // Describes the object without writing its data. The flags reach Transfer through the builder,
    // so a field that Transfer leaves out for a flag has no row either.
    std::vector<NodeRow> BuildRows(Object& object, uint32_t flags)
    {
        TypeTree tree;
        TypeTreeBuilder builder(flags, tree, &object, uint32_t(object.GetType()->size));
        // Transfer describes just the fields, so the enclosing node is opened and closed by hand;
        // its name is why the paths in the tests begin with "Base".
        builder.OpenField("Base", object.GetType()->className, &object, 0);
        object.TransferTypeTree(builder);
        builder.CloseField();
        std::vector<NodeRow> rows;
        Collect(tree, rows);
        return rows;
    }

    // Returns the first row with exactly this path, or null, which the tests also use to show that
    // a field is absent. The pointer goes into the caller's vector and lasts as long as that is
    // unchanged.
    const NodeRow* Find(const std::vector<NodeRow>& rows, const std::string& path)
    {
        for (const NodeRow& row : rows)
        {
            if (row.path == path)
                return &row;
        }
        return nullptr;
    }

    // Makes an object of T's own type and resets it, with no game object attached. The caller has
    // to hand it to Object::DestroyObject; the reference doesn't do so by itself.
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
        // Records the ID before looking it up, so the log shows what the object held and not what
        // it was given. An ID without an entry comes back unchanged.
        int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) override
        {
            seen.push_back(instanceID);
            flags.push_back(metaFlags);
            auto found = table.find(instanceID);
            return found != table.end() ? found->second : instanceID;
        }
        // From old ID to new ID; left empty, the functor merely records.
        std::map<int32_t, int32_t> table;
        // Parallel to flags: entry i of both belongs to the same call.
        std::vector<int32_t> seen;
        std::vector<uint32_t> flags;
    };
}

// Pins the stored layout down by node path, first for a plain transform, then with the copying
// flag, then for the rect transform's tail.
TEST(TransformSerializeTests, TypeTreesNameTypesSizesAndFlags)
{
    // Must equal kFlowMappingStyle in the serializer, which is local to that source file and can't
    // be named here.
    const uint32_t kVector = 0x200000;
    // A PPtr takes 12 bytes, a 4-byte ID and an 8-byte path ID; the child vector has no fixed size
    // and gives -1. The 0x41 is kStrongPPtrMask with the hide-in-editor bit, as Transfer passes
    // them for m_Children.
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
        // The masked bit tells about nodes further down, not about the field itself, so the table
        // leaves it out of the comparison.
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
    // Guards the loop below: with fewer than 15 rows the unsigned subtraction would wrap to a huge
    // index.
    ASSERT_GE(rectRows.size(), 5u * 3u);
    std::vector<std::string> tail;
    // A Vector2f gives three rows, itself and its two floats, so the five vectors fill the last 15
    // rows and a step of 3 lands on the vector rows.
    for (size_t i = rectRows.size() - 15; i < rectRows.size(); i += 3)
    {
        // Drops the five characters of "Base.".
        tail.push_back(rectRows[i].path.substr(5));
        EXPECT_EQ("Vector2f", rectRows[i].type);
        EXPECT_EQ(8, rectRows[i].byteSize);
        EXPECT_EQ(kVector, rectRows[i].metaFlags);
    }
    EXPECT_EQ(std::vector<std::string>(rectFields, rectFields + 5), tail);
    Object::DestroyObject(&rect);
}

// Remaps A alone: B's ID turns into D's and C's into that of a game object. ResolveTransform then
// has to look both up again, while the father, whose ID is unchanged, keeps its pointer.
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
    // Takes the storage away again, so A is remapped as a freshly loaded transform, without the
    // copies from and to a slot in Transfer.
    father.ReleaseHierarchy();

    TableFunctor functor;
    functor.table = { { b.GetInstanceID(), d.GetInstanceID() }, { c.GetInstanceID(), notATransform.GetInstanceID() } };
    PPtrRemapper remapper(0, true);
    remapper.SetGenerateIDFunctor(&functor);
    a.TransferRemap(remapper);

    // The component part's "m_GameObject" (none for a loaded transform) comes first.
    EXPECT_EQ((std::vector<int32_t>{ 0, b.GetInstanceID(), c.GetInstanceID(), father.GetInstanceID() }), functor.seen);
    // The father carries the hide-in-editor bit without the strong mask: a child is a strong
    // reference, the link upwards isn't.
    EXPECT_EQ((std::vector<uint32_t>{ kStrongPPtrMask | 1, kStrongPPtrMask | 1, kStrongPPtrMask | 1, 1 }), functor.flags);
    // The reference to another class leaves a null entry behind; the list is not shortened, so the
    // indices of the other children hold.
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

    // B and C still name A as their father while A lists D and null. The true children go back in
    // so that both ends agree before anything is destroyed.
    a.GetChildrenInternal()[0] = &b;
    a.GetChildrenInternal()[1] = &c;
    for (Object* object : { static_cast<Object*>(&b), static_cast<Object*>(&c), static_cast<Object*>(&a), static_cast<Object*>(&father),
             static_cast<Object*>(&d), static_cast<Object*>(&notATransform) })
        Object::DestroyObject(object);
}

namespace
{
    // Copies the bytes out because an offset needn't suit T's alignment: the 8-byte path ID below
    // lies at 60. There is no range check, so callers assert the size first.
    template<class T>
    T ReadAt(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }
}

// Writes A once, then reads the bytes into a new transform, into another after spoiling one child,
// and finally copies A's values onto C, which is live.
TEST(TransformSerializeTests, BinaryRoundTripKeepsValuesChildrenAndFather)
{
    // Father { A { B, C } }, A with its storage.
    Transform& father = MakeLoaded<Transform>();
    Transform& a = MakeLoaded<Transform>();
    Transform& b = MakeLoaded<Transform>();
    Transform& c = MakeLoaded<Transform>();
    GameObject& notATransform = MakeLoaded<GameObject>();
    ASSERT_TRUE(b.SetParent(&a, false));
    ASSERT_TRUE(c.SetParent(&a, false));
    ASSERT_TRUE(a.SetParent(&father, false));
    // The values differ from one another, apart from the zeros, so swapped fields would show. The
    // rotation has unit length (0.36 + 0.64 = 1). They are set while A has storage, so the write
    // must first fetch them from the slot.
    a.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    a.SetLocalPosition(Vector3f(1, 2, 3));
    a.SetLocalScale(Vector3f(4, 5, 6));

    // The component part's game-object reference, rotation, position, scale, children, father.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(a, bytes, 0);
    // The sum is 92: a 12-byte reference, ten floats, the child count, two 12-byte children and
    // the father.
    ASSERT_EQ(12u + 40u + 4u + 2u * 12u + 12u, bytes.size());
    const float expected[] = { 0, 0.6f, 0, 0.8f, 1, 2, 3, 4, 5, 6 };
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], ReadAt<float>(bytes, 12 + 4 * i)) << i;
    // The count follows the reference and the floats at 12 + 40 = 52. The children start at 56 and
    // 68, and the father at 68 + 12 = 80.
    EXPECT_EQ(2, ReadAt<int32_t>(bytes, 52));
    EXPECT_EQ(b.GetInstanceID(), ReadAt<int32_t>(bytes, 56));
    EXPECT_EQ(0, ReadAt<int64_t>(bytes, 60));
    EXPECT_EQ(c.GetInstanceID(), ReadAt<int32_t>(bytes, 68));
    EXPECT_EQ(father.GetInstanceID(), ReadAt<int32_t>(bytes, 80));

    // This transform has no storage, so the values are checked in its serialized copies. Reading
    // its links doesn't touch the other ends: B and C keep A as their father.
    Transform& copy = MakeLoaded<Transform>();
    DeserializeObjectFromBytes(copy, bytes, 0);
    EXPECT_EQ(Vector3f(1, 2, 3), copy.GetSerializedPosition());
    EXPECT_EQ(Vector3f(4, 5, 6), copy.GetSerializedScale());
    EXPECT_EQ(0.6f, copy.GetSerializedRotation().y);
    ASSERT_EQ(2u, copy.GetChildrenCount());
    EXPECT_EQ(&b, copy.GetChildrenInternal()[0]);
    EXPECT_EQ(&c, copy.GetChildrenInternal()[1]);
    EXPECT_EQ(&father, copy.GetParent());

    // A stored child that names another class reads as null.
    const int32_t gameObjectID = notATransform.GetInstanceID();
    // Replaces just the 4-byte ID of the second child; its path ID stays 0 and the size is
    // unchanged.
    std::memcpy(bytes.data() + 68, &gameObjectID, 4);
    Transform& broken = MakeLoaded<Transform>();
    DeserializeObjectFromBytes(broken, bytes, 0);
    ASSERT_EQ(2u, broken.GetChildrenCount());
    EXPECT_EQ(&b, broken.GetChildrenInternal()[0]);
    EXPECT_EQ(nullptr, broken.GetChildrenInternal()[1]);

    // A copy onto a live object: only the ten floats, pushed into the slot.
    dynamic_array<uint8_t> floats(kMemTempAlloc);
    // Forty bytes are the ten floats alone, so the game object's reference is left out too, not
    // just the children and father.
    SerializeObjectToBytes(a, floats, kIsCopyingObject);
    EXPECT_EQ(40u, floats.size());
    // A different position beforehand, so the next check can't pass unless the read has reached
    // C's slot through ApplySerializedCopies.
    c.SetLocalPosition(Vector3f(9, 9, 9));
    DeserializeObjectFromBytes(c, floats, kIsCopyingObject);
    EXPECT_EQ(Vector3f(1, 2, 3), c.GetLocalPosition());
    EXPECT_EQ(&a, c.GetParent());

    for (Transform* loaded : { &copy, &broken })
    {
        // These lists name B and, in the first copy, C, which are A's children and are destroyed
        // on their own below.
        loaded->GetChildrenInternal().clear();
        Object::DestroyObject(loaded);
    }
    father.ReleaseHierarchy();
    for (Object* object : { static_cast<Object*>(&b), static_cast<Object*>(&c), static_cast<Object*>(&a), static_cast<Object*>(&father), static_cast<Object*>(&notATransform) })
        Object::DestroyObject(object);
}

// Shows that the five vectors end the stored form, and that reading them marks the rectangle for
// recalculation.
TEST(TransformSerializeTests, RectTransformVectorsFollowTheTransformFields)
{
    UI::RectTransform& rect = MakeLoaded<UI::RectTransform>();
    rect.SetSerializedRectValues(Vector2f(0.1f, 0.2f), Vector2f(0.3f, 0.4f), Vector2f(5, 6), Vector2f(7, 8), Vector2f(0.9f, 1));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    SerializeObjectToBytes(rect, bytes, 0);
    // With no children the list still stores its 4-byte count, so the transform part takes 12 + 40
    // + 4 + 12 = 68 bytes and the vectors the last 40.
    ASSERT_EQ(12u + 40u + 4u + 12u + 40u, bytes.size());
    const float expected[] = { 0.1f, 0.2f, 0.3f, 0.4f, 5, 6, 7, 8, 0.9f, 1 };
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(expected[i], ReadAt<float>(bytes, bytes.size() - 40 + 4 * i)) << i;

    UI::RectTransform& copy = MakeLoaded<UI::RectTransform>();
    // Waking the object leaves the rectangle not dirty, which the assert confirms. Without that,
    // the later dirty check would prove nothing about the read.
    copy.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_FALSE(copy.IsRectDirty());
    DeserializeObjectFromBytes(copy, bytes, 0);
    EXPECT_TRUE(copy.IsRectDirty());
    EXPECT_EQ(Vector2f(0.1f, 0.2f), copy.GetAnchorMin());
    EXPECT_EQ(Vector2f(0.3f, 0.4f), copy.GetAnchorMax());
    EXPECT_EQ(Vector2f(5, 6), copy.GetAnchoredPositionRaw());
    EXPECT_EQ(Vector2f(7, 8), copy.GetSizeDelta());
    EXPECT_EQ(Vector2f(0.9f, 1), copy.GetPivot());
    Object::DestroyObject(&copy);
    Object::DestroyObject(&rect);
}

namespace
{
    // Older stored data of a rect transform: no scale, the anchored position under its old name.
    struct OlderRectTransform
    {
        Quaternionf rotation { 0, 0, 0.6f, 0.8f };
        Vector3f position { 1, 2, 3 };
        Vector2f oldPosition { 5, 6 };
        // Names the stored data as the real class does, so the checked read meets the type it
        // opens.
        static const char* GetTypeString() { return "RectTransform"; }
        // One function serves both the tree builder and the writer, so the description and the
        // bytes can't disagree in fields or order.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(rotation, "m_LocalRotation");
            transfer.Transfer(position, "m_LocalPosition");
            transfer.Transfer(oldPosition, "m_Position");
        }
    };
}

// Describes and writes the older layout, then reads it into a current rect transform. The stored
// data is 16 + 12 + 8 = 36 bytes, far less than the current layout, so fields must be found by the
// tree and not by position.
TEST(TransformSerializeTests, CheckedReadKeepsWhatIsNotStoredAndTakesTheOldName)
{
    OlderRectTransform older;
    TypeTree tree;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    TypeTreeBuilder builder(0, tree, &older, sizeof(older));
    builder.OpenField("Base", OlderRectTransform::GetTypeString(), &older, 0);
    older.Transfer(builder);
    builder.CloseField();
    MemoryCacheWriter sink(bytes);
    BinaryStreamWrite writer(0, -2);
    writer.GetCachedWriter().InitWrite(sink);
    older.Transfer(writer);
    // The writer must be finished before the bytes are used as a source.
    ASSERT_TRUE(writer.GetCachedWriter().FinishWriting());

    UI::RectTransform& rect = MakeLoaded<UI::RectTransform>();
    // A scale of 7 appears nowhere in the stored data, so finding it afterwards shows that the
    // read left the field alone.
    rect.SetSerializedValues(Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 0), Vector3f(7, 7, 7));
    MemoryCacheReader source(bytes);
    SafeBinaryRead reader;
    reader.Start(tree.Root(), 0, bytes.size(), 0, kMemDefault).InitRead(source, 0, bytes.size());
    reader.OpenField("Base", "RectTransform", nullptr, true);
    rect.TransferSafeRead(reader);
    reader.CloseField();
    EXPECT_FALSE(reader.GetCachedReader().HasFailed());

    EXPECT_EQ(Vector3f(1, 2, 3), rect.GetSerializedPosition());
    EXPECT_EQ(0.6f, rect.GetSerializedRotation().z);
    EXPECT_EQ(Vector3f(7, 7, 7), rect.GetSerializedScale()) << "not stored: the copy stays";
    EXPECT_EQ(Vector2f(5, 6), rect.GetAnchoredPositionRaw()) << "stored under the old name";
    // Nothing in this test sets the size and the older data lacks it, so this is the value the
    // object had from its creation.
    EXPECT_EQ(Vector2f(100, 100), rect.GetSizeDelta());
    // Transfer sets the dirty mark whatever fields the stored data had.
    EXPECT_TRUE(rect.IsRectDirty());
    Object::DestroyObject(&rect);
}

namespace
{
    // Writes a reference as the round trip test finds it: the ID in the machine's byte order, then
    // a path ID of 0, 12 bytes together.
    void AppendPPtr(dynamic_array<uint8_t>& bytes, int32_t instanceID)
    {
        const int64_t pathID = 0;
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&instanceID), reinterpret_cast<const uint8_t*>(&instanceID) + 4);
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&pathID), reinterpret_cast<const uint8_t*>(&pathID) + 8);
    }

    // A transform's stored form (no game object, identity values) with the given links.
    void LoadLinks(Transform& transform, const std::vector<Transform*>& children, const Transform* father)
    {
        // The links go in as bytes so that a test can give a father and children that contradict
        // or loop. They are resolved by ID while reading, so the transforms named here must exist
        // already.
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        AppendPPtr(bytes, 0);
        // In stored order: rotation with w = 1, position zero, scale one.
        const float values[] = { 0, 0, 0, 1, 0, 0, 0, 1, 1, 1 };
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(values), reinterpret_cast<const uint8_t*>(values) + sizeof(values));
        const int32_t count = int32_t(children.size());
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&count), reinterpret_cast<const uint8_t*>(&count) + 4);
        for (const Transform* child : children)
            AppendPPtr(bytes, child->GetInstanceID());
        // A missing father is still written, as ID 0, because the reader expects the field.
        AppendPPtr(bytes, father != nullptr ? father->GetInstanceID() : 0);
        DeserializeObjectFromBytes(transform, bytes, 0);
    }
}

// Stored fathers that loop would make the hierarchy build walk for ever: the load-time repair
// makes the first transform of the loop that it checks a root, with one error.
TEST(TransformSerializeTests, FathersThatFormALoopAreBrokenByTheRepair)
{
    // The indices refer to four transforms made anew for every case; those that a case doesn't use
    // keep no links.
    struct Case
    {
        const char* name;
        // Per transform 0..3: its father's index (-1 none) and children, as stored.
        int fathers[4];
        std::vector<int> children[4];
        // The order in which the repair checks them, and the transform that becomes a root.
        std::vector<int> checkOrder;
        // The first entry of checkOrder that lies on the loop. In the last case 3 hangs below 1
        // without being its own ancestor, so its check changes nothing and 2 is cut loose, leaving
        // 2 { 1 { 0, 3 } }.
        int madeRoot;
    };
    const Case cases[] = {
        { "a root whose father is its own child", { 1, 0, -1, -1 }, { { 1 }, {}, {}, {} }, { 0, 1 }, 0 },
        { "the same, its child checked first", { 1, 0, -1, -1 }, { { 1 }, {}, {}, {} }, { 1, 0 }, 1 },
        { "its own father", { 0, -1, -1, -1 }, { { 0 }, {}, {}, {} }, { 0 }, 0 },
        { "a loop of three under a fourth", { 1, 2, 0, 1 }, { { 2 }, { 0, 3 }, { 1 }, {} }, { 3, 2, 1, 0 }, 2 },
    };
    for (const Case& test : cases)
    {
        std::vector<Transform*> made;
        // The four exist before any link is loaded, since a transform may name one with a higher
        // index.
        for (int i = 0; i < 4; ++i)
            made.push_back(&MakeLoaded<Transform>());
        for (int i = 0; i < 4; ++i)
        {
            std::vector<Transform*> children;
            for (int child : test.children[i])
                children.push_back(made[size_t(child)]);
            LoadLinks(*made[size_t(i)], children, test.fathers[i] >= 0 ? made[size_t(test.fathers[i])] : nullptr);
        }

        // Starts after the loading, so the count of one covers just the checks, including those
        // after the repair, which must stay silent.
        TestLogCapture log;
        for (int i : test.checkOrder)
            made[size_t(i)]->CheckConsistency();
        ASSERT_EQ(1u, log.Count()) << test.name;
        EXPECT_EQ("CheckConsistency: Transform '' is its own parent through its fathers; it becomes a root", log.Messages()[0]) << test.name;
        EXPECT_EQ(made[size_t(test.madeRoot)]->GetInstanceID(), log.InstanceIDs()[0]) << test.name;
        EXPECT_EQ(nullptr, made[size_t(test.madeRoot)]->GetParent()) << test.name;

        {
            TestWatchdog watchdog("building a hierarchy over stored fathers", std::chrono::seconds(20));
            // Building from one transform gives storage to its whole tree, so the later ones are
            // skipped. A loop left in place would keep the walk from ending, hence the watchdog
            // around this block.
            for (int i : test.checkOrder)
                if (made[size_t(i)]->GetHierarchy() == nullptr)
                    made[size_t(i)]->BuildHierarchy();
        }
        for (int i : test.checkOrder)
            EXPECT_EQ(made[size_t(test.madeRoot)], &made[size_t(i)]->GetRoot()) << test.name;
        // Equates the size of checkOrder with that of the tree, so a new case must list each
        // transform of its tree there exactly once.
        EXPECT_EQ(test.checkOrder.size(), made[size_t(test.madeRoot)]->CountSubtree()) << test.name;

        made[size_t(test.madeRoot)]->ReleaseHierarchy();
        // Deepest first, so children are destroyed before their fathers. The depths are finite now
        // that the loop is broken.
        std::sort(made.begin(), made.end(), [](Transform* x, Transform* y) { return x->GetDepth() > y->GetDepth(); });
        for (Transform* transform : made)
            Object::DestroyObject(transform);
    }
}

// A whole load's checks share their walks through a pass (linear in the transforms, not in
// transforms x depth) and answer as the checks one by one do: over a loop of three with a deep
// chain below it and a deep chain to a root beside it, the first loop member checked becomes the
// root, in any order, and nothing else changes.
TEST(TransformSerializeTests, AWholeLoadsFatherLoopChecksAnswerAsSingleChecksDo)
{
    constexpr int kLoop = 3;
    constexpr int kBelowLoop = 3000;
    constexpr int kToRoot = 3000;
    // The total is 6003: 0 to 2 form the loop, 3 to 3002 the chain below it, and 3003 to 6002 the
    // separate chain, whose root is 3003.
    constexpr int kCount = kLoop + kBelowLoop + kToRoot;
    // 0..2 the loop (each one's father is the next); then the chain below 0, each one's father
    // the one before it; then the chain from its root (the first of it) down.
    auto fatherOf = [](int i) {
        if (i < kLoop)
            return (i + 1) % kLoop;
        if (i == kLoop)
            return 0;
        if (i < kLoop + kBelowLoop)
            return i - 1;
        return i == kLoop + kBelowLoop ? -1 : i - 1;
    };
    std::vector<int> deepestFirst;
    // Runs from 6002 down to 0, so the loop's members come last, as 2, 1, 0.
    for (int i = kCount; i-- > 0;)
        deepestFirst.push_back(i);
    // Takes the chains from their tops downwards instead, 3 to 6002, and again ends with 2, 1, 0.
    // Both orders therefore meet 2 as the first loop member.
    std::vector<int> loopLast;
    for (int i = kLoop; i < kCount; ++i)
        loopLast.push_back(i);
    loopLast.insert(loopLast.end(), { 2, 1, 0 });
    struct Case
    {
        const char* name;
        // Refers to the vectors above, which outlive the cases.
        const std::vector<int>& order;
        int madeRoot;
    };
    const Case cases[] = {
        { "deepest first", deepestFirst, 2 },
        { "loop last, its far end first", loopLast, 2 },
    };
    for (const Case& test : cases)
    {
        // The same expectations hold for both runs, which is what shows the shared walks to give
        // the answers of single checks.
        for (bool inPass : { false, true })
        {
            SCOPED_TRACE(std::string(test.name) + (inPass ? ", in a pass" : ", one by one"));
            std::vector<Transform*> made;
            for (int i = 0; i < kCount; ++i)
                made.push_back(&MakeLoaded<Transform>());
            // Derived from fatherOf, so both ends of a link agree in the stored data; transform 0
            // gets the children 2 and 3.
            std::vector<std::vector<Transform*>> children(kCount);
            for (int i = 0; i < kCount; ++i)
                if (fatherOf(i) >= 0)
                    children[size_t(fatherOf(i))].push_back(made[size_t(i)]);
            for (int i = 0; i < kCount; ++i)
                LoadLinks(*made[size_t(i)], children[size_t(i)], fatherOf(i) >= 0 ? made[size_t(fatherOf(i))] : nullptr);

            TestLogCapture log;
            {
                // The pass isn't handed to CheckConsistency: it takes effect by being alive during
                // the loop. The block ends it before the results are examined.
                std::unique_ptr<FatherLoopPass> pass(inPass ? new FatherLoopPass() : nullptr);
                for (int i : test.order)
                    made[size_t(i)]->CheckConsistency();
            }
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(made[size_t(test.madeRoot)]->GetInstanceID(), log.InstanceIDs()[0]);
            for (int i = 0; i < kCount; ++i)
            {
                // Just the new root loses its father; the chain below the loop must still hang on
                // 0, and the other chain must be as it was loaded.
                const int father = i == test.madeRoot ? -1 : fatherOf(i);
                ASSERT_EQ(father >= 0 ? made[size_t(father)] : nullptr, made[size_t(i)]->GetParent()) << i;
            }
            // Deepest first, so no destruction walks a chain below it.
            for (int i = kLoop + kBelowLoop; i-- > kLoop;)
                Object::DestroyObject(made[size_t(i)]);
            // With 2 as the root the former loop reads 2 { 1 { 0 } }. The index runs (2 + 1 + 0) %
            // 3 = 0, then 1, then 2, again from the deepest up.
            for (int i = 0; i < kLoop; ++i)
                Object::DestroyObject(made[size_t((test.madeRoot + 1 + i) % kLoop)]);
            for (int i = kCount; i-- > kLoop + kBelowLoop;)
                Object::DestroyObject(made[size_t(i)]);
        }
    }
}
