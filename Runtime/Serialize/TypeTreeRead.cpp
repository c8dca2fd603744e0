// The two stored forms of a type tree inside a serialized file's metadata: the blob (node table
// and string buffer, format 10 and 12 on) and the older recursive form (below 10, and 11).
// Nothing is read past end; names must resolve and be terminated, or the read fails.
#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Serialize/TypeTreeRead.cpp"

namespace
{
    // Two bytes of version, one of level, one of type flags and five 4-byte fields make 24.
    constexpr size_t kBlobNodeSizeOld = 24;
    // The 24 bytes of the older record followed by the 8-byte m_Extra.
    constexpr size_t kBlobNodeSize = 32;
    constexpr uint32_t kMaxRecursiveChildren = 5000;
    // Bounds the recursion of ReadNode, and with it the stack that stored data can make it use.
    constexpr int kMaxRecursiveDepth = 50;


    void LogInvalidTree(const char* what)
    {
        TRELM_ERROR("Invalid type tree: %s", what);
    }

    // Moves position only when four bytes were there. The copy goes through memcpy because names
    // of any length may leave the cursor unaligned.
    bool ReadUInt32(const uint8_t*& position, const uint8_t* end, bool swap, uint32_t& value)
    {
        if (end - position < 4)
            return false;
        memcpy(&value, position, 4);
        if (swap)
            value = SwapEndianBytes(value);
        position += 4;
        return true;
    }

    // A name offset is usable when it lands on a terminated text: inside the common block, or
    // at or before the last zero byte of the string buffer.
    bool IsNameOffsetValid(uint32_t offset, size_t bufferSize, size_t terminatedSize)
    {
        if ((offset & TypeTreeNode::kCommonStringBit) != 0)
            return (offset & ~TypeTreeNode::kCommonStringBit) < sizeof(gCommonStringBlock);
        // With the 19 bytes "MyType\0Base\0m_Value" the last zero is at 11 and terminatedSize is
        // 12. Offset 7 is usable, but offset 12 would start a name that runs off the buffer.
        return offset < bufferSize && offset < terminatedSize;
    }

    // Reads through its own cursor and moves position only when the whole blob is accepted. On a
    // late failure the tree may already hold the refused nodes, so it must not be used after
    // false.
    bool ReadBlob(TypeTree& tree, const uint8_t*& position, const uint8_t* end, int formatVersion, bool swap)
    {
        const uint8_t* cursor = position;
        uint32_t nodeCount = 0;
        uint32_t stringSize = 0;
        if (!ReadUInt32(cursor, end, swap, nodeCount) || !ReadUInt32(cursor, end, swap, stringSize))
            return false;
        const size_t storedNodeSize = formatVersion >= 18 ? kBlobNodeSize : kBlobNodeSizeOld;
        // The product needs 64 bits: 0x08000000 nodes of 32 bytes come to 0x100000000, which 32
        // bits would hold as 0.
        const uint64_t nodeBytes = uint64_t(nodeCount) * storedNodeSize;
        // Checked before the arrays are sized, so a stored count can't ask for more than the block
        // can fill. Input that is too short fails without a log message.
        if (nodeBytes + stringSize > uint64_t(end - cursor))
            return false;
        if (nodeCount == 0)
        {
            LogInvalidTree("no nodes");
            return false;
        }

        TypeTreeShareableData& data = *tree.GetData();
        data.m_Nodes.resize_uninitialized(nodeCount);
        data.m_StringBuffer.resize_uninitialized(stringSize);
        // Neither stored form carries byte offsets, and those of an earlier tree would belong to
        // other nodes.
        data.m_ByteOffsets.clear();
        if (data.m_Nodes.size() != nodeCount || data.m_StringBuffer.size() != stringSize)
            return false;

        if (storedNodeSize == kBlobNodeSize)
        {
            // The stored record has the layout of TypeTreeNode in memory, so the table is copied
            // whole. Byte order is put right in the loop further down.
            memcpy(data.m_Nodes.data(), cursor, size_t(nodeBytes));
        }
        else
        {
            for (uint32_t i = 0; i < nodeCount; ++i)
            {
                TypeTreeNode& node = data.m_Nodes[i];
                // The old record is the front part of TypeTreeNode. The node memory is
                // uninitialised, so m_Extra has to be set by hand.
                memcpy(&node, cursor + size_t(i) * kBlobNodeSizeOld, kBlobNodeSizeOld);
                node.m_Extra = 0;
                // Older formats may hold any nonzero value here: a stored 2 becomes 1. From format
                // 18 on the byte is kept as it is.
                node.m_TypeFlags = node.m_TypeFlags != 0 ? 1 : 0;
            }
        }
        cursor += nodeBytes;
        // A tree of common names only has no buffer to copy into.
        if (stringSize != 0)
            memcpy(data.m_StringBuffer.data(), cursor, stringSize);
        cursor += stringSize;

        size_t terminatedSize = 0;
        // One search for the last zero replaces a search per name: every offset at or before it
        // has an end inside the buffer.
        const void* lastZero = stringSize != 0 ? memrchr(data.m_StringBuffer.data(), 0, stringSize) : nullptr;
        if (lastZero != nullptr)
            terminatedSize = size_t(static_cast<const char*>(lastZero) - data.m_StringBuffer.data()) + 1;

        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            TypeTreeNode& node = data.m_Nodes[i];
            // The swap must come before the check below, which needs the offsets in host order.
            // m_Level and m_TypeFlags are single bytes and have no order.
            if (swap)
            {
                node.m_Version = SwapEndianBytes(node.m_Version);
                node.m_TypeStrOffset = SwapEndianBytes(node.m_TypeStrOffset);
                node.m_NameStrOffset = SwapEndianBytes(node.m_NameStrOffset);
                node.m_ByteSize = int32_t(SwapEndianBytes(uint32_t(node.m_ByteSize)));
                node.m_Index = int32_t(SwapEndianBytes(uint32_t(node.m_Index)));
                node.m_MetaFlag = SwapEndianBytes(node.m_MetaFlag);
            }
            if (!IsNameOffsetValid(node.m_TypeStrOffset, stringSize, terminatedSize)
                || !IsNameOffsetValid(node.m_NameStrOffset, stringSize, terminatedSize))
            {
                LogInvalidTree("a name lies outside the string buffer and the common strings, or is not terminated");
                return false;
            }
        }
        position = cursor;
        return true;
    }

    // --- Recursive form ------------------------------------------------------------------------

    struct RecursiveReader
    {
        TypeTree& tree;
        // A copy of the caller's position, which is written back only after the whole tree has
        // been read.
        const uint8_t* cursor;
        const uint8_t* end;
        int formatVersion;
        bool swap;

        bool ReadInt(int32_t& value)
        {
            uint32_t raw = 0;
            if (!ReadUInt32(cursor, end, swap, raw))
                return false;
            value = int32_t(raw);
            return true;
        }

        // The zero-terminated text at the cursor, which must end inside the block.
        const char* ReadName()
        {
            // Gives a pointer into the input block, not a copy, so it is good only while the block
            // is. At the end of the block the search covers no bytes and the answer is null.
            const void* zero = memchr(cursor, 0, size_t(end - cursor));
            if (zero == nullptr)
                return nullptr;
            const char* text = reinterpret_cast<const char*>(cursor);
            cursor = static_cast<const uint8_t*>(zero) + 1;
            return text;
        }

        // Reads one node's names and numbers, then each child with its whole subtree, as they are
        // stored. The node must already exist in the tree: the caller adds it and passes its
        // index.
        bool ReadNode(size_t nodeIndex, int depth)
        {
            // The root has depth 0, so a chain of 50 nodes reads and the 51st is refused before
            // its names are looked at.
            if (depth >= kMaxRecursiveDepth)
                return FailHeader();
            const char* type = ReadName();
            const char* name = type != nullptr ? ReadName() : nullptr;
            if (name == nullptr)
                return false;
            // These two stored names are replaced by the common "int" and "unsigned int", so the
            // node gets a common string offset and adds nothing to the string buffer.
            if (strcmp(type, "SInt32") == 0)
                type = CommonString(int);
            else if (strcmp(type, "UInt32") == 0)
                type = CommonString(unsigned_int);
            tree.SetTypeName(nodeIndex, type);
            tree.SetFieldName(nodeIndex, name);

            int32_t byteSize = 0, skipped = 0, index = 0, isArray = 0, version = 0, childCount = 0;
            int32_t metaFlag = 0;
            if (!ReadInt(byteSize))
                return false;
            // Version 2 has one more integer here. It is dropped, but it must be read to keep the
            // later fields in step.
            if (formatVersion == 2 && !ReadInt(skipped))
                return false;
            // Version 3 stores neither an index nor a meta flag. The node then gets -1 and 0.
            if (formatVersion != 3 && !ReadInt(index))
                return false;
            if (!ReadInt(isArray) || !ReadInt(version))
                return false;
            if (formatVersion != 3 && !ReadInt(metaFlag))
                return false;
            if (!ReadInt(childCount))
                return false;

            // Take this reference only now and don't use it after AddChildNode below, which can
            // grow the node array and move it.
            TypeTreeNode& node = tree.Nodes()[nodeIndex];
            node.m_ByteSize = byteSize;
            node.m_Index = formatVersion != 3 ? index : -1;
            node.m_TypeFlags = isArray != 0 ? 1 : 0;
            node.m_Version = uint16_t(version);
            node.m_MetaFlag = uint32_t(metaFlag);

            // As an unsigned number a negative count is huge, so one comparison refuses both: -1
            // becomes 4294967295.
            if (uint32_t(childCount) > kMaxRecursiveChildren)
                return FailHeader();
            for (int32_t i = 0; i < childCount; ++i)
            {
                const size_t child = tree.AddChildNode(nodeIndex);
                if (!ReadNode(child, depth + 1))
                    return false;
            }
            return true;
        }

        static bool FailHeader()
        {
            TRELM_ERROR("Fatal error while reading file. Header is invalid!");
            return false;
        }
    };
}

// The format version alone picks the stored form. On false, position is where it was, but the tree
// may be partly filled.
bool TypeTree::ReadTypeTree(TypeTree& tree, const uint8_t*& position, const uint8_t* end, int formatVersion, bool swap)
{
    if (position == nullptr || end < position)
        return false;
    if (formatVersion == 10 || formatVersion >= 12)
        return ReadBlob(tree, position, end, formatVersion, swap);

    // The recursive reader fills node 0 and appends the rest, so nodes left from an earlier use
    // would stay in the tree. ReadBlob sizes the arrays itself.
    tree.GetData()->ResetToRoot();
    RecursiveReader reader { tree, position, end, formatVersion, swap };
    if (!reader.ReadNode(0, 0))
        return false;
    position = reader.cursor;
    return true;
}
