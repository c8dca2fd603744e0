/*
 * Builds a type tree by walking an object's fields: opening a field appends a node below the
 * current one, and closing it folds its size and alignment mark into the parent. m_Current holds
 * the open node throughout, so opens and closes must pair up, and the size, version and flag
 * setters act on whichever field is open. Strings, references, byte blocks and streaming info are
 * composed from the same open and close calls.
 */
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include "Runtime/Serialize/StreamingInfo.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdio>

TypeTreeBuilder::TypeTreeBuilder(uint32_t transferFlags, TypeTree& tree, const void* objectBase, uint32_t objectSize,
                                 const void* managedBase, uint32_t managedSize)
    : m_Flags(transferFlags)
    , m_Reserved {}
    , m_Tree(tree)
    , m_Current(-1)
    , m_ObjectBase(static_cast<const char*>(objectBase))
    , m_ObjectSize(objectSize)
    , m_ManagedBase(static_cast<const char*>(managedBase))
    , m_ManagedSize(managedSize)
    , m_NextIndex(0)
{
}

void TypeTreeBuilder::OpenField(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
{
    size_t index = 0;
    if (m_Current < 0)
    {
        m_Tree.Nodes()[0].m_MetaFlag = metaFlags;
    }
    else
    {
        // Copied out before the append, so no reference to a node is held while the tree grows.
        const uint32_t parentFlags = m_Tree.Nodes()[size_t(m_Current)].m_MetaFlag;
        index = m_Tree.AddChildNode(size_t(m_Current));
        // Meta flags pass down to children, except the alignment mark, which describes what lies
        // below a node and would be wrong on a later sibling's subtree.
        m_Tree.Nodes()[index].m_MetaFlag = (metaFlags | parentFlags) & ~uint32_t(kAnyChildUsesAlignBytesFlag);
    }
    m_Tree.SetTypeName(index, typeName, &m_Names);
    m_Tree.SetFieldName(index, name, &m_Names);

    TypeTreeNode& node = m_Tree.Nodes()[index];
    node.m_ByteSize = 0;
    // A skipped node uses up no number, so the nodes after it stay consecutive. Its children
    // inherit the debug flag and get -1 too.
    if ((node.m_MetaFlag & kDebugPropertyMask) != 0 && (m_Flags & kIgnoreDebugPropertiesForIndex) != 0)
        node.m_Index = -1;
    else
        node.m_Index = m_NextIndex++;

    if (address != nullptr)
    {
        const char* at = static_cast<const char*>(address);
        const uint32_t inObject = uint32_t(at - m_ObjectBase);
        const uint32_t inManaged = uint32_t(at - m_ManagedBase);
        if (m_ObjectBase != nullptr && at >= m_ObjectBase && inObject < m_ObjectSize)
            m_Tree.SetByteOffset(index, int32_t(inObject));
        else if (m_ManagedBase != nullptr && at >= m_ManagedBase && inManaged < m_ManagedSize)
            m_Tree.SetByteOffset(index, int32_t(inManaged | 0x80000000u));
    }
    m_Current = int64_t(index);
}

// Needs an open field. Closing the root returns to -1, after which another OpenField would write
// to node 0 again.
void TypeTreeBuilder::CloseField()
{
    const TypeTreeIterator parent = TypeTreeIterator(m_Tree.GetData(), size_t(m_Current)).Parent();
    if (parent.IsNull())
    {
        m_Current = -1;
        return;
    }
    TypeTreeNode& child = m_Tree.Nodes()[size_t(m_Current)];
    TypeTreeNode& owner = m_Tree.Nodes()[parent.GetNodeIndex()];
    // -1 sticks: one variable child makes its owner variable, whatever fixed sizes are added
    // before or after.
    owner.m_ByteSize = (owner.m_ByteSize == -1 || child.m_ByteSize == -1) ? -1 : owner.m_ByteSize + child.m_ByteSize;
    if ((child.m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        owner.m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
    m_Current = int64_t(parent.GetNodeIndex());
}

void TypeTreeBuilder::OpenArray(const char* name, const char* typeName, const void* sizeAddress, uint32_t metaFlags)
{
    OpenField(name, typeName, nullptr, metaFlags);
    m_Tree.Nodes()[size_t(m_Current)].m_TypeFlags |= TypeTreeNode::kFlagIsArray;
    OpenField("size", "int", sizeAddress, 0);
    SetCurrentByteSize(4);
    CloseField();
}

void TypeTreeBuilder::CloseArray()
{
    // Replaces the sum gathered from the children, 4 + 1 for a string's array, since the element
    // count varies. It must precede CloseField, which passes the size on to the parent.
    SetCurrentByteSize(-1);
    CloseField();
}

void TypeTreeBuilder::SetVersion(int16_t version)
{
    m_Tree.Nodes()[size_t(m_Current)].m_Version = uint16_t(version);
}

void TypeTreeBuilder::AddCurrentMetaFlags(uint32_t flags)
{
    m_Tree.Nodes()[size_t(m_Current)].m_MetaFlag |= flags;
}

void TypeTreeBuilder::AddCurrentTypeFlags(uint8_t flags)
{
    m_Tree.Nodes()[size_t(m_Current)].m_TypeFlags |= flags;
}

// Call it after closing the field to be aligned: the mark goes on the last child of the open
// field. Only the open field is marked here; CloseField carries the mark further up. With no child
// yet, nothing happens.
void TypeTreeBuilder::Align()
{
    const TypeTreeIterator current(m_Tree.GetData(), size_t(m_Current));
    const TypeTreeIterator children = current.Children();
    if (children.IsNull())
        return;
    m_Tree.Nodes()[children.Last().GetNodeIndex()].m_MetaFlag |= kAlignBytesFlag;
    m_Tree.Nodes()[size_t(m_Current)].m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeBuilder::TransferTypelessCount(const void* countAddress, const char* name, uint32_t metaFlags)
{
    OpenArray(name, "TypelessData", countAddress, metaFlags);
    OpenField("data", "UInt8", nullptr, 0);
    SetCurrentByteSize(1);
    CloseField();
    CloseArray();
    // The block is closed by now, so the mark lands on the block itself and not on its data.
    Align();
}

void TypeTreeBuilder::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    OpenField(name, "StreamingInfo", &info, 0);
    Transfer(info.offset, "offset");
    Transfer(info.size, "size");
    Transfer(info.path, "path");
    CloseField();
}

void TypeTreeBuilder::SetCurrentByteSize(int32_t size)
{
    m_Tree.Nodes()[size_t(m_Current)].m_ByteSize = size;
}

void TypeTreeBuilder::TransferStringLayout()
{
    OpenArray("Array", "Array", nullptr, 1);
    OpenField("data", "char", nullptr, 0);
    SetCurrentByteSize(1);
    CloseField();
    CloseArray();
    Align();
}

// The children's sizes add up to 12 on the reference node, 4 for the file and 8 for the path. The
// given meta flags reach both children through OpenField.
void TypeTreeBuilder::TransferPPtr(const void* address, const TypeRecord* type, const char* name, uint32_t metaFlags)
{
    char typeName[128];
    snprintf(typeName, sizeof(typeName), "PPtr<%s>", type->className);
    OpenField(name, typeName, address, metaFlags);
    OpenField("m_FileID", "int", nullptr, 0);
    SetCurrentByteSize(4);
    CloseField();
    OpenField("m_PathID", "SInt64", nullptr, 0);
    SetCurrentByteSize(8);
    CloseField();
    CloseField();
}

uint64_t MeasureLeastStoredSize(void (*describe)(TypeTreeBuilder& builder))
{
    // No object memory is given, so no node gets a byte offset; only the sizes and the alignment
    // matter here.
    TypeTree tree(kMemTypeTree);
    TypeTreeBuilder builder(0, tree, nullptr, 0);
    describe(builder);
    return LeastStoredSize(tree.Root());
}
