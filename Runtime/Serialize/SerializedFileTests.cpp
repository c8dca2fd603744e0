/*
 * Builds serialized files byte by byte from a FileSpec, opens them through SerializedFile and
 * checks the result codes, the tables read, the log text and the objects produced. BuildFile lays
 * out the data, has WriteMetadata describe it, then patches the header, so a test changes a field
 * of the spec to get one known deviation. Opened keeps bytes and file together for reads from
 * memory, while the SerializedFilePathTests fixture serves those that open by path. Tests that
 * read whole objects store a copy of the class's runtime type tree next to known values.
 * TestNestingObject's static hook is shared by all its transfers.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/ReplacedClassMap.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "TestSupport/ObjectModel/SerializeTestTypes.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Serialize/TypeTree.h"
#include "TestSupport/Core/TestClassIDs.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
    constexpr int32_t kGameObjectClassID = 1;
    // Must fit int16_t, because one test stores it in ObjectSpec::classID as well as in the 32-bit
    // class ID of a type.
    constexpr int32_t kUnregisteredClassID = 4242;

    // One node of a type tree. A tree is a flat list in depth-first order where level alone gives
    // the structure: the children of a node are the following nodes one level deeper, up to the
    // first node that is not deeper than it.
    struct NodeSpec
    {
        const char* type;
        const char* name;
        int32_t byteSize;
        uint8_t level;
        uint32_t metaFlags;
    };
    // "Base" with one int field, the tree most cases store.
    const std::vector<NodeSpec> kIntTree = { { "GameObject", "Base", 4, 0, 0 }, { "int", "m_Value", 4, 1, 0 } };

    // One entry of the type list. The defaults describe a GameObject type without a script.
    // WriteMetadata decides by version which of these fields reach the file; scriptTypeIndex, for
    // one, is stored here only from version 17.
    struct TypeSpec
    {
        int32_t classID = kGameObjectClassID;
        uint8_t stripped = 0;
        int16_t scriptTypeIndex = -1;
        std::vector<NodeSpec> tree = kIntTree;
        // Not owned: the tree must stay alive until BuildFile has returned.
        const TypeTree* stored = nullptr; // written as it is instead of tree (blob versions)
    };
    // One object and its entry in the object table. Start and size are not given here; BuildFile
    // and WriteMetadata derive them from data, so the table agrees with the bytes unless a test
    // patches the result.
    struct ObjectSpec
    {
        int64_t identifier;
        std::vector<uint8_t> data;
        int32_t typeID = 0; // type index from version 16, the class ID (key) below
        // Stored up to version 15 only; later versions get the class from the type entry.
        int16_t classID = kGameObjectClassID;
        // Stored per object from version 11 to 16. Below 11 a zero takes its place, and from 17 on
        // the index belongs to the type.
        int16_t scriptTypeIndex = -1;
        // Stored per object in versions 15 and 16 only.
        uint8_t stripped = 0;
    };
    struct ExternalSpec
    {
        std::string path;
        // Four words written from version 5 on, each in the byte order of the file.
        uint32_t guid[4] = {};
    };

    // A serialized file of any version and byte order, laid out as the reader expects it.
    struct FileSpec
    {
        // The defaults form a file that opens: version 19, little-endian, one type with its tree,
        // and two objects of four bytes each. Tests start from it and change only what they are
        // about.
        int version = 19;
        bool bigEndian = false;
        uint8_t typeTrees = 1;
        std::string engineVersion = "2019.1.12f1";
        // Written from version 13 on. Older versions have no such flag, so their trees are stored
        // even when this is 0.
        int32_t platform = 9;
        std::vector<TypeSpec> types = { TypeSpec() };
        std::vector<ObjectSpec> objects = { { 1, { 1, 0, 0, 0 } }, { 2, { 2, 0, 0, 0 } } };
        std::vector<std::pair<int32_t, int64_t>> scripts;
        std::vector<ExternalSpec> externals;
        // Zero bytes appended after the last metadata field and counted in the metadata size. A
        // single one is enough for the reader to refuse the file.
        size_t spareBytes = 0;
        // Header fields as written when set.
        int64_t headerMetadataSize = -1;
        // The overrides are 64 bits wide so that -1 can mean "use the computed value" while every
        // 32-bit value, 0xFFFFFFFF included, can still be forced into the header.
        int64_t headerFileSize = -1;
        int64_t headerDataOffset = -1;
        int headerEndianess = -1;
    };

    // Collects the metadata bytes. Values are copied in the byte order of the host and reversed
    // when swap is set. BuildFile's callers get big-endian output from swap, and so these tests
    // count on a little-endian host.
    class Out
    {
    public:
        explicit Out(bool swap) : m_Swap(swap) {}
        std::vector<uint8_t> bytes;

        // The type of the argument decides how many bytes are written, which is why callers cast
        // to an exact width. An int passed where the format has an int16_t would shift every field
        // after it.
        template<class T>
        void Value(T value)
        {
            uint8_t raw[sizeof(T)];
            memcpy(raw, &value, sizeof(T));
            if (m_Swap)
                std::reverse(raw, raw + sizeof(T));
            bytes.insert(bytes.end(), raw, raw + sizeof(T));
        }
        // The extra 1 takes in the terminating zero, so an empty string still writes one byte.
        void String(const std::string& text) { bytes.insert(bytes.end(), text.c_str(), text.c_str() + text.size() + 1); }
        // Rounds the size up to a multiple of four, for example 5 to (5 + 3) & ~3 = 8. It counts
        // from the start of the metadata. In the versions that align, the metadata starts at byte
        // 20 of the file, itself a multiple of four, so both ways of counting agree.
        void Align4() { bytes.resize((bytes.size() + 3) & ~size_t(3), 0); }
        // From version 14 an identifier takes eight bytes on a four-byte boundary; before that it
        // is cut to 32 bits and not aligned. The object table and the script table both use this
        // rule.
        void Identifier(int version, int64_t identifier)
        {
            if (version >= 14)
            {
                Align4();
                Value(identifier);
            }
            else
                Value(int32_t(identifier));
        }

    private:
        bool m_Swap;
    };

    // Writes the node at i and, by recursion, everything below it. i is both input and output: on
    // return it is the index of the first node after the subtree, which is where the caller finds
    // the next sibling. Version 2 has one more field than the others, and version 3 leaves out the
    // index and the meta flags.
    void WriteRecursiveNode(Out& out, int version, const std::vector<NodeSpec>& nodes, size_t& i)
    {
        const NodeSpec& node = nodes[i];
        out.String(node.type);
        out.String(node.name);
        out.Value(node.byteSize);
        if (version == 2)
            out.Value(int32_t(0));
        if (version != 3)
            out.Value(int32_t(i));
        out.Value(int32_t(0));
        out.Value(int32_t(1));
        if (version != 3)
            out.Value(node.metaFlags);
        // The child count stands before the children in the file, so the direct children are
        // counted ahead of the recursion. Deeper nodes are passed over and a node at the same or a
        // lower level ends the scan. In kIntTree, node 0 finds node 1 and writes the count 1; node
        // 1 finds nothing and writes 0.
        std::vector<size_t> children;
        for (size_t j = i + 1; j < nodes.size() && nodes[j].level > node.level; ++j)
            if (nodes[j].level == node.level + 1)
                children.push_back(j);
        out.Value(int32_t(children.size()));
        // Each call moves next past one whole subtree, so the loop needs only the number of
        // children and not their positions. For kIntTree, next goes from 1 to 2, and 2 is what the
        // root hands back.
        size_t next = i + 1;
        for (size_t child = 0; child < children.size(); ++child)
            WriteRecursiveNode(out, version, nodes, next);
        i = next;
    }

    // Writes an existing tree in the flat layout: node count, string buffer size, the nodes, then
    // the string buffer. The offsets in the nodes are kept as they are, so the buffer has to be
    // copied whole and unchanged.
    void WriteStoredTree(Out& out, const TypeTree& tree)
    {
        out.Value(uint32_t(tree.Nodes().size()));
        out.Value(uint32_t(tree.StringBuffer().size()));
        for (const TypeTreeNode& node : tree.Nodes())
        {
            out.Value(node.m_Version);
            out.Value(node.m_Level);
            out.Value(node.m_TypeFlags);
            out.Value(node.m_TypeStrOffset);
            out.Value(node.m_NameStrOffset);
            out.Value(node.m_ByteSize);
            out.Value(node.m_Index);
            out.Value(node.m_MetaFlag);
            // Written without looking at the version, while WriteTree adds these eight bytes only
            // from version 18. A spec that sets TypeSpec::stored therefore needs version 18 or 19.
            out.Value(uint64_t(0));
        }
        out.bytes.insert(out.bytes.end(), tree.StringBuffer().begin(), tree.StringBuffer().end());
    }

    // Versions below 10 and version 11 nest the nodes recursively; version 10 and those from 12 on
    // use the flat layout with a string buffer at the end.
    void WriteTree(Out& out, int version, const std::vector<NodeSpec>& nodes)
    {
        if (version < 10 || version == 11)
        {
            size_t i = 0;
            WriteRecursiveNode(out, version, nodes, i);
            return;
        }
        std::string strings;
        std::vector<uint32_t> offsets;
        for (const NodeSpec& node : nodes)
        {
            // Two slots are pushed for each node, type first and name second, so node i later
            // finds its offsets at 2 * i and 2 * i + 1.
            offsets.push_back(GetCommonStringOffset(node.type));
            offsets.push_back(GetCommonStringOffset(node.name));
            for (int k = 0; k < 2; ++k)
            {
                const char* text = k == 0 ? node.type : node.name;
                uint32_t& offset = offsets[offsets.size() - 2 + k];
                // An offset of 0 from the lookup is taken as "not a common string", and the text
                // goes into the tree's own buffer. The first such text gets offset 0 itself; if it
                // has seven characters, the next one gets 8, as the terminator counts too. A text
                // that occurs twice is stored twice.
                if (offset == 0)
                {
                    offset = uint32_t(strings.size());
                    strings += text;
                    strings += '\0';
                }
            }
        }
        out.Value(uint32_t(nodes.size()));
        out.Value(uint32_t(strings.size()));
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            // The order and widths of these fields must match WriteStoredTree, since the reader
            // takes both for the same layout.
            out.Value(uint16_t(1));
            out.Value(nodes[i].level);
            out.Value(uint8_t(0));
            out.Value(offsets[2 * i]);
            out.Value(offsets[2 * i + 1]);
            out.Value(nodes[i].byteSize);
            out.Value(int32_t(i));
            out.Value(nodes[i].metaFlags);
            if (version >= 18)
                out.Value(uint64_t(0));
        }
        out.bytes.insert(out.bytes.end(), strings.begin(), strings.end());
    }

    // Writes the metadata block field by field, with each version check marking where the format
    // gained or lost a field. starts holds one data position per object in the order of
    // spec.objects. Whether a position counts from the data area or from the file start is the
    // caller's choice, which BuildFile makes by version.
    std::vector<uint8_t> WriteMetadata(const FileSpec& spec, const std::vector<uint32_t>& starts)
    {
        const int v = spec.version;
        Out out(spec.bigEndian);
        if (v >= 7)
            out.String(spec.engineVersion);
        if (v >= 8)
            out.Value(spec.platform);
        if (v >= 13)
            out.Value(spec.typeTrees);
        out.Value(int32_t(spec.types.size()));
        for (const TypeSpec& type : spec.types)
        {
            out.Value(type.classID);
            if (v >= 16)
                out.Value(type.stripped);
            if (v >= 17)
                out.Value(type.scriptTypeIndex);
            if (v >= 13)
            {
                // Up to version 15 a negative class ID is a key for a script type and counts as -1
                // here. Class ID -5 in version 14 thus gets the four zero words ahead of the four
                // regular ones; in version 16 and later it would need a script type index of 0 or
                // more for that.
                const int32_t classID = v <= 15 && type.classID < 0 ? -1 : type.classID;
                if (classID == -1 || classID == 114 || type.scriptTypeIndex >= 0)
                    for (int k = 0; k < 4; ++k)
                        out.Value(uint32_t(0));
                for (uint32_t k = 0; k < 4; ++k)
                    out.Value(uint32_t(0x100 + k));
            }
            // The tree follows its type entry directly, so when the flag says there are no trees
            // nothing may be written here, or the next type would be read from the wrong place.
            if (type.stored != nullptr && (spec.typeTrees != 0 || v < 13))
                WriteStoredTree(out, *type.stored);
            else if (spec.typeTrees != 0 || v < 13)
                WriteTree(out, v, type.tree);
        }
        // Only versions 7 to 13 have this word between the type list and the object count.
        if (v >= 7 && v <= 13)
            out.Value(int32_t(0));
        out.Value(int32_t(spec.objects.size()));
        for (size_t i = 0; i < spec.objects.size(); ++i)
        {
            const ObjectSpec& object = spec.objects[i];
            out.Identifier(v, object.identifier);
            out.Value(starts[i]);
            out.Value(uint32_t(object.data.size()));
            out.Value(object.typeID);
            if (v <= 15)
            {
                out.Value(object.classID);
                // Both branches are int16_t, so two bytes are written whichever is chosen.
                out.Value(v < 11 ? int16_t(0) : object.scriptTypeIndex);
                if (v == 15)
                    out.Value(object.stripped);
            }
            // Version 16 no longer stores the class ID here but still repeats the script index and
            // the stripped flag. The type entry has a stripped flag too from this version on, so
            // the two can contradict each other.
            if (v == 16)
            {
                out.Value(object.scriptTypeIndex);
                out.Value(object.stripped);
            }
        }
        if (v >= 11)
        {
            out.Value(int32_t(spec.scripts.size()));
            for (const auto& script : spec.scripts)
            {
                out.Value(script.first);
                out.Identifier(v, script.second);
            }
        }
        out.Value(int32_t(spec.externals.size()));
        for (const ExternalSpec& external : spec.externals)
        {
            if (v >= 6)
                out.String("");
            if (v >= 5)
            {
                for (uint32_t word : external.guid)
                    out.Value(word);
                out.Value(int32_t(0));
            }
            out.String(external.path);
        }
        if (v >= 5)
            out.String("user");
        // The padding is part of the returned block, so BuildFile counts it in the metadata size.
        out.bytes.resize(out.bytes.size() + spec.spareBytes, 0);
        return out.bytes;
    }

    // Overwrites four bytes that must already exist. The header fields are big-endian whatever the
    // byte order of the rest, which is why this does not go through Out. The shifts for k = 0 to 3
    // are 24, 16, 8 and 0, so 0x01020304 is stored as 01 02 03 04.
    void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
    {
        for (int k = 0; k < 4; ++k)
            bytes[at + size_t(k)] = uint8_t(value >> (24 - 8 * k));
    }

    // Returns the complete file. The 20-byte header holds the metadata size at 0, the file size at
    // 4, the version at 8, the data offset at 12 and, from version 9, the byte order flag at 16.
    // The sizes are known only once everything is laid out, so the header starts as zeros and is
    // filled in last.
    std::vector<uint8_t> BuildFile(const FileSpec& spec)
    {
        std::vector<uint8_t> data;
        std::vector<uint32_t> relativeStarts;
        for (const ObjectSpec& object : spec.objects)
        {
            // Each object starts on a four-byte boundary. Objects of 3 and 5 bytes start at 0 and
            // 4, and the data ends at 9 without padding after the last one.
            data.resize((data.size() + 3) & ~size_t(3), 0);
            relativeStarts.push_back(uint32_t(data.size()));
            data.insert(data.end(), object.data.begin(), object.data.end());
        }
        std::vector<uint8_t> file(20, 0);
        uint32_t metadataSize = 0;
        uint32_t dataOffset = 0;
        if (spec.version >= 9)
        {
            const std::vector<uint8_t> metadata = WriteMetadata(spec, relativeStarts);
            // Taken before the padding below is added, so the padding lies outside the metadata.
            // Counting it in would leave spare bytes at the end of the block, which the reader
            // refuses.
            metadataSize = uint32_t(metadata.size());
            file.insert(file.end(), metadata.begin(), metadata.end());
            file.resize((file.size() + 15) & ~size_t(15), 0);
            // The object starts stay relative to this offset, so they need no correction for the
            // size of the metadata.
            dataOffset = uint32_t(file.size());
            file.insert(file.end(), data.begin(), data.end());
            file[16] = spec.bigEndian ? 1 : 0;
        }
        else
        {
            // Old layout: data from the file start (after the header), the metadata at the end.
            std::vector<uint32_t> starts;
            // These versions have no data offset to add (the header field stays 0), so each start
            // must already count from the beginning of the file: 0 and 4 become 20 and 24.
            for (uint32_t start : relativeStarts)
                starts.push_back(start + 20);
            file.insert(file.end(), data.begin(), data.end());
            const std::vector<uint8_t> metadata = WriteMetadata(spec, starts);
            file.push_back(spec.bigEndian ? 1 : 0);
            file.insert(file.end(), metadata.begin(), metadata.end());
            // The added 1 is the byte order flag, which in this layout stands at the head of the
            // metadata. The block then begins exactly metadataSize bytes before the end of the
            // file.
            metadataSize = uint32_t(metadata.size() + 1);
        }
        // The overrides come last and replace only what the header says; the rest of the file
        // keeps its correct layout. A case that sets one therefore tests the header check and
        // nothing else.
        PutBigEndian(file, 0, spec.headerMetadataSize >= 0 ? uint32_t(spec.headerMetadataSize) : metadataSize);
        PutBigEndian(file, 4, spec.headerFileSize >= 0 ? uint32_t(spec.headerFileSize) : uint32_t(file.size()));
        PutBigEndian(file, 8, uint32_t(spec.version));
        PutBigEndian(file, 12, spec.headerDataOffset >= 0 ? uint32_t(spec.headerDataOffset) : dataOffset);
        if (spec.headerEndianess >= 0)
            file[16] = uint8_t(spec.headerEndianess);
        return file;
    }

    // A file opened from memory; released at the end of the test.
    struct Opened
    {
        // Copies the content into a buffer of its own, so a temporary from BuildFile can be passed
        // directly. The reader is handed to InitializeRead and not deleted here. A failed open is
        // no error at this point: it shows only in result, and the file is released all the same.
        explicit Opened(const std::vector<uint8_t>& content, uint32_t options = 0)
            : bytes(kMemSerialization), file(TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization))
        {
            bytes.resize_uninitialized(content.size());
            if (!content.empty())
                memcpy(bytes.data(), content.data(), content.size());
            result = file->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(bytes), nullptr, options);
        }
        // Runs before the members are destroyed, so the file gives up its reader while the buffer
        // the reader uses still exists.
        ~Opened() { file->Release(); }

        dynamic_array<uint8_t> bytes;
        SerializedFile* file;
        int result;
    };

    // Looks for the text anywhere in a message, so tests can leave out the parts that vary.
    bool Logged(const TestLogCapture& log, const char* text)
    {
        for (const std::string& message : log.Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string Describe(const FileSpec& spec) { return "version " + std::to_string(spec.version) + (spec.bigEndian ? " big-endian" : ""); }
}

TEST(SerializedFileTests, EveryAcceptedVersionReadsInBothByteOrders)
{
    // Version 1 is absent because it is refused, which the next test checks.
    for (int version : { 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 })
    {
        for (bool bigEndian : { false, true })
        {
            FileSpec spec;
            spec.version = version;
            spec.bigEndian = bigEndian;
            // The first object's three bytes force a byte of padding before the second, so a wrong
            // start would show up in the byte comparisons below.
            spec.objects = { { 3, { 1, 2, 3 } }, { 10, { 4, 5, 6, 7, 8 } } };
            if (version >= 11)
                spec.scripts = { { 1, 77 } };
            spec.externals = { { "sharedassets0.assets", { 1, 2, 3, 4 } } };
            const std::vector<uint8_t> content = BuildFile(spec);
            SCOPED_TRACE(Describe(spec));
            // Must exist before the file is opened, so that the messages of a failed open are
            // captured and can be shown.
            TestLogCapture log;
            Opened opened(content);
            ASSERT_EQ(SerializedFile::kInitSucceeded, opened.result) << (log.Count() != 0 ? log.Messages()[0] : "");
            const SerializedFile& file = *opened.file;
            EXPECT_EQ(bigEndian, file.IsSwapped());
            EXPECT_TRUE(file.HasTypeTrees());
            ASSERT_EQ(1u, file.GetTypes().size());
            ASSERT_NE(nullptr, file.GetTypes()[0].m_TypeTree);
            EXPECT_EQ(2u, file.GetTypes()[0].m_TypeTree->Nodes().size());
            EXPECT_EQ(kGameObjectClassID, file.GetTypes()[0].m_Type->classID);

            ASSERT_EQ(2u, file.GetObjects().size());
            const SerializedObjectEntry& second = file.GetObjects()[1];
            EXPECT_EQ(10, second.localIdentifier);
            EXPECT_EQ(5u, second.byteSize);
            // Absolute starts: the bytes there are the object's own.
            EXPECT_EQ(4, content[file.GetObjects()[1].byteStart]);
            EXPECT_EQ(1, content[file.GetObjects()[0].byteStart]);
            EXPECT_EQ(10, file.GetHighestLocalID());

            EXPECT_EQ(version >= 11 ? 1u : 0u, file.GetScriptTypes().size());
            ASSERT_EQ(1u, file.GetExternalCount());
            EXPECT_STREQ("sharedassets0.assets", file.GetExternal(0).pathName.c_str());
            if (version >= 5)
            {
                // Comparing a whole word in both byte orders shows that the GUID is swapped word
                // by word.
                EXPECT_EQ(3u, file.GetExternal(0).guid[2]);
            }
        }
    }
}

TEST(SerializedFileTests, HeaderAndSizeFailuresAreRefusedWithTheirCodes)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(FileSpec&);
        int result;
        const char* message;
    };
    // Each case breaks one rule, and some need an older version because the field exists only
    // there. Type and script indices must lie below their count, so type 1 of 1 is refused. File
    // indices go one further: with one external, file 1 is valid and 2 is the first to be refused.
    // For that case to get so far, the type must name a script that exists.
    const Case cases[] = {
        { "version 1", [](FileSpec& s) { s.version = 1; }, -1, "Unknown error occurred while loading" },
        { "version 20", [](FileSpec& s) { s.version = 20; }, 1, "serialized with a newer version of Trelm" },
        { "metadata size -1", [](FileSpec& s) { s.headerMetadataSize = 0xFFFFFFFF; }, -1, "Unknown error" },
        { "file size 0", [](FileSpec& s) { s.headerFileSize = 0; }, -1, "Unknown error" },
        { "file size past the source", [](FileSpec& s) { s.headerFileSize = 100000; }, -1, "Unknown error" },
        { "data offset past the file", [](FileSpec& s) { s.headerDataOffset = 100000; }, -1, "Unknown error" },
        { "metadata past the file", [](FileSpec& s) { s.headerMetadataSize = 100000; }, -1, "Unknown error" },
        { "endianness 2", [](FileSpec& s) { s.headerEndianess = 2; }, -1, "Unknown error" },
        { "old layout, metadata size 0", [](FileSpec& s) { s.version = 8; s.headerMetadataSize = 0; }, -1, "Unknown error" },
        { "old layout, metadata larger than the file", [](FileSpec& s) { s.version = 8; s.headerMetadataSize = 90000; }, -1, "Unknown error" },
        { "platform 8", [](FileSpec& s) { s.platform = 8; }, -1, "File's Build target is: 8" },
        { "a spare byte", [](FileSpec& s) { s.spareBytes = 1; }, -1, "Unknown error" },
        { "type count 0 (version 15)", [](FileSpec& s) { s.version = 15; s.types.clear(); }, -1, "Unable to load type information from this file." },
        { "object type index past the types", [](FileSpec& s) { s.objects[1].typeID = 1; }, -1, "an object names type 1 of 1" },
        { "negative object type index", [](FileSpec& s) { s.objects[0].typeID = -1; }, -1, "an object names type -1 of 1" },
        { "script type index past the scripts", [](FileSpec& s) { s.types[0].scriptTypeIndex = 0; }, -1, "a type names script type 0 of 0" },
        { "script file index past the externals", [](FileSpec& s) { s.types[0].scriptTypeIndex = 0; s.scripts = { { 2, 5 } }; s.externals = { { "a" } }; }, -1, "a script type names file 2 of 1" },
        { "old script index past the scripts", [](FileSpec& s) { s.version = 15; s.objects[0].scriptTypeIndex = 3; s.objects[1].scriptTypeIndex = 3; }, -1, "a type names script type 3 of 0" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FileSpec spec;
        c.change(spec);
        TestLogCapture log;
        Opened opened(BuildFile(spec));
        EXPECT_EQ(c.result, opened.result);
        EXPECT_TRUE(Logged(log, c.message)) << (log.Count() != 0 ? log.Messages()[0] : "(nothing logged)");
        // Every failure ends with the open-failure line naming the file.
        EXPECT_TRUE(Logged(log, "Memory")) << "source name in the message";
    }
}

TEST(SerializedFileTests, MetadataCutShortOrObjectPastTheDataIsRefused)
{
    // Every shorter metadata size: no field is read beyond the block.
    FileSpec spec;
    spec.scripts = { { 0, 9 } };
    spec.externals = { { "level0" } };
    const std::vector<uint8_t> full = BuildFile(spec);
    // Reads the metadata size back from the big-endian header, as it depends on the strings and is
    // not known beforehand.
    const uint32_t metadataSize = (uint32_t(full[0]) << 24) | (uint32_t(full[1]) << 16) | (uint32_t(full[2]) << 8) | full[3];
    for (uint32_t size = 0; size < metadataSize; ++size)
    {
        std::vector<uint8_t> cut = full;
        // Only the size in the header shrinks; the bytes behind it stay. A read past the limit
        // would still find valid data and succeed unnoticed, so the refusal has to come from the
        // bounds check.
        PutBigEndian(cut, 0, size);
        TestLogCapture log;
        Opened opened(cut);
        EXPECT_EQ(SerializedFile::kInitFailed, opened.result) << "metadata size " << size;
    }

    // An object whose range ends one byte past the data area.
    std::vector<uint8_t> past = full;
    // The last object ends exactly at the end of the file. Lowering the stated file size by one
    // leaves its final byte outside.
    PutBigEndian(past, 4, uint32_t(full.size() - 1));
    TestLogCapture log;
    Opened opened(past);
    EXPECT_EQ(SerializedFile::kInitFailed, opened.result);
}

TEST(SerializedFileTests, CountsLargerThanTheMetadataAreRefusedBeforeAnyListIsSized)
{
    FileSpec spec;
    // With no objects, the object count has only fields of known size after it, so its position
    // can be worked out from the end of the metadata.
    spec.objects.clear();
    std::vector<uint8_t> content = BuildFile(spec);
    // The object count follows the type list; the metadata ends with three more fields after it
    // (script count, external count, user string "user").
    const uint32_t metadataSize = (uint32_t(content[0]) << 24) | (uint32_t(content[1]) << 16) | (uint32_t(content[2]) << 8) | content[3];
    // Header and metadata together end at 20 + metadataSize. Going back from there: 4 bytes for
    // the external count and 4 for the script count, 5 for "user" with its terminator, and 4 for
    // the object count itself.
    const size_t objectCount = 20 + metadataSize - 4 - 4 - 5 - 4;
    int32_t huge = 0x7FFFFFFF;
    memcpy(&content[objectCount], &huge, 4);
    TestLogCapture log;
    Opened opened(content);
    EXPECT_EQ(SerializedFile::kInitFailed, opened.result);
    EXPECT_TRUE(Logged(log, "object count 2147483647 exceeds the metadata"));

    // A type entry of version 19 takes at least 23 bytes (64 in memory): a count of one entry per
    // 4 bytes left is refused too. The count follows the engine version, platform and tree flag.
    std::vector<uint8_t> types = BuildFile(spec);
    // 20 bytes of header, 12 for the default engine version with its terminator, 4 for the
    // platform and 1 for the type tree flag put the count at byte 37.
    const size_t typeCount = 20 + 12 + 4 + 1;
    // The bytes left after the count are metadataSize - (37 + 4 - 20), that is metadataSize - 21.
    // metadataSize still applies because the same spec was built again.
    const int32_t perFourBytes = int32_t((metadataSize - (typeCount + 4 - 20)) / 4);
    memcpy(&types[typeCount], &perFourBytes, 4);
    TestLogCapture typeLog;
    Opened typesOpened(types);
    EXPECT_EQ(SerializedFile::kInitFailed, typesOpened.result);
    EXPECT_TRUE(Logged(typeLog, ("type count " + std::to_string(perFourBytes) + " exceeds the metadata").c_str()));
}

TEST(SerializedFileTests, EngineVersionIsCheckedOnlyWithoutTypeTrees)
{
    struct Case
    {
        const char* engineVersion;
        uint8_t typeTrees;
        uint32_t options;
        bool objects;
        int result;
    };
    // The version string must match exactly unless the file has type trees, is opened as built-in
    // resources or holds no objects. The two strings with a line break show a further exception:
    // "2" after the break is accepted whatever stands before it, while "22" is not.
    const Case cases[] = {
        { "2019.1.12f1", 0, 0, true, 0 },
        { "2019.1.12f2", 0, 0, true, -1 },
        { "2019.1.12f2", 1, 0, true, 0 },
        { "anything at all\n2", 0, 0, true, 0 },
        { "anything at all\n22", 0, 0, true, -1 },
        { "2019.1.12f2", 0, SerializedFile::kOptionBuiltinResources, true, 0 },
        { "2019.1.12f2", 0, 0, false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.engineVersion);
        FileSpec spec;
        spec.engineVersion = c.engineVersion;
        spec.typeTrees = c.typeTrees;
        if (!c.objects)
            spec.objects.clear();
        TestLogCapture log;
        Opened opened(BuildFile(spec), c.options);
        EXPECT_EQ(c.result, opened.result);
        // Compares in both directions: the message must appear when the open fails and must be
        // absent when it succeeds.
        EXPECT_EQ(c.result != 0, Logged(log, "Invalid serialized file version. File: \"Memory"));
        if (c.result != 0)
        {
            EXPECT_TRUE(Logged(log, (std::string("Expected version: 2019.1.12f1. Actual version: ") + c.engineVersion + ".").c_str()));
        }
    }
}

TEST(SerializedFileTests, Version16StrippedMismatchFailsAndScriptMismatchMakesAVariant)
{
    FileSpec spec;
    spec.version = 16;
    spec.scripts = { { 0, 5 }, { 0, 6 } };
    // Version 16 stores script indices with the objects and none with the type. Both objects use
    // type 0 but name different scripts, so one type record cannot serve both.
    spec.objects[0].scriptTypeIndex = 0;
    spec.objects[1].scriptTypeIndex = 1;
    {
        TestLogCapture log;
        Opened opened(BuildFile(spec));
        ASSERT_EQ(0, opened.result);
        const SerializedFile& file = *opened.file;
        ASSERT_EQ(2u, file.GetTypes().size());
        EXPECT_EQ(0u, file.GetObjects()[0].typeIndex);
        EXPECT_EQ(1u, file.GetObjects()[1].typeIndex);
        EXPECT_EQ(0, file.GetTypes()[0].m_ScriptTypeIndex);
        EXPECT_EQ(1, file.GetTypes()[1].m_ScriptTypeIndex);
        EXPECT_EQ(kGameObjectClassID, file.GetTypes()[1].m_Type->classID);
        // The variant shares the stored tree.
        ASSERT_NE(nullptr, file.GetTypes()[1].m_TypeTree);
        // The two records hold separate TypeTree objects over the same data, so the data pointers
        // are compared and not the trees.
        EXPECT_EQ(file.GetTypes()[0].m_TypeTree->GetData(), file.GetTypes()[1].m_TypeTree->GetData());
        ScriptTypeReference script{};
        const TypeRecord* type = nullptr;
        MemLabelId label{};
        // Object 2 leads to type record 1, from there to script index 1, and so to the entry { 0,
        // 6 }.
        ASSERT_TRUE(file.GetObjectInfo(2, type, script, label));
        EXPECT_EQ(6, script.localIdentifier);
    }

    // Now the scripts agree and only the stripped flag of the second object contradicts the type's
    // 0. Unlike a different script, this gets no variant and fails the open.
    spec.objects[1].scriptTypeIndex = 0;
    spec.objects[1].stripped = 1;
    TestLogCapture log;
    Opened opened(BuildFile(spec));
    EXPECT_EQ(-1, opened.result);
    EXPECT_TRUE(Logged(log, "Invalid serialized file. File: \"Memory"));
}

TEST(SerializedFileTests, OldObjectOfAnotherClassThanItsTypeGetsAVariant)
{
    FileSpec spec;
    spec.version = 14;
    spec.types[0].classID = -5; // an old script type key
    // In version 14 typeID is matched against the class ID stored with the type, so both objects
    // belong to the one entry -5. Their own class IDs, 1 and 4242, are what sets them apart.
    spec.objects[0].typeID = -5;
    spec.objects[1].typeID = -5;
    spec.objects[1].classID = int16_t(kUnregisteredClassID);
    TestLogCapture log;
    Opened opened(BuildFile(spec));
    ASSERT_EQ(0, opened.result) << (log.Count() != 0 ? log.Messages()[0] : "");
    const SerializedFile& file = *opened.file;
    ASSERT_EQ(2u, file.GetTypes().size());
    // The unknown stored class takes the first object's class; the second object differs.
    EXPECT_EQ(kGameObjectClassID, file.GetTypeOfObject(1)->classID);
    EXPECT_EQ(kUnregisteredClassID, file.GetTypeOfObject(2)->classID);
    EXPECT_EQ(0, file.GetTypes()[0].m_CompareTrees);
    EXPECT_EQ(0, file.GetTypes()[1].m_CompareTrees);
}

TEST(SerializedFileTests, OldScriptIsExtractedFromTheObjectData)
{
    FileSpec spec;
    // This version has no script table in its metadata, so the entry expected below can come only
    // from the bytes of the object.
    spec.version = 9;
    spec.types[0].classID = 114;
    spec.types[0].tree = { { "MonoBehaviour", "Base", -1, 0, 0 }, { "bool", "m_Enabled", 1, 1, 0x4000 }, { "PPtr<MonoScript>", "m_Script", 8, 1, 0 } };
    // m_Enabled, three bytes of padding, then the script reference {file 1, identifier 33}.
    spec.objects = { { 1, { 1, 0, 0, 0, 1, 0, 0, 0, 33, 0, 0, 0 }, 114, 114 } };
    // The script reference names file 1, so there has to be one external for it to be valid.
    spec.externals = { { "other" } };
    {
        TestLogCapture log;
        Opened opened(BuildFile(spec));
        ASSERT_EQ(0, opened.result);
        ASSERT_EQ(1u, opened.file->GetScriptTypes().size());
        EXPECT_EQ(1, opened.file->GetScriptTypes()[0].localFileIndex);
        EXPECT_EQ(33, opened.file->GetScriptTypes()[0].localIdentifier);
        // The type now points at the entry that was just extracted, as if the index had been
        // stored.
        EXPECT_EQ(0, opened.file->GetTypes()[0].m_ScriptTypeIndex);
    }
    // A field of variable size before the script reference.
    spec.types[0].tree[1].byteSize = -1;
    TestLogCapture log;
    Opened opened(BuildFile(spec));
    EXPECT_EQ(-1, opened.result);
    EXPECT_TRUE(Logged(log, "Script extraction failure"));
}

TEST(SerializedFileTests, DefaultResourcesScriptBecomesClass218)
{
    // The default resources file is recognised by either its path or its GUID. Each round supplies
    // only one of the two, so neither check can hide a failure of the other.
    for (bool byPath : { true, false })
    {
        FileSpec spec;
        spec.types[0].classID = -1;
        spec.types[0].scriptTypeIndex = 0;
        spec.scripts = { { 1, 12000 } };
        ExternalSpec external;
        external.path = byPath ? "library/trelm default resources" : "elsewhere";
        if (!byPath)
            external.guid[2] = 14;
        spec.externals = { external };
        TestLogCapture log;
        Opened opened(BuildFile(spec));
        ASSERT_EQ(0, opened.result);
        ASSERT_NE(nullptr, opened.file->GetTypeOfObject(1));
        EXPECT_EQ(218, opened.file->GetTypeOfObject(1)->classID);
        // The object has become one of a built-in class, so its type must no longer refer to a
        // script.
        EXPECT_EQ(-1, opened.file->GetTypes()[opened.file->GetObjects()[0].typeIndex].m_ScriptTypeIndex);
    }
}

// Identifiers numbered without gaps are found at their distance from the first; past a gap, and
// across the whole int64 range, the search still answers.
TEST(SerializedFileTests, LookupsFindDenseSparseAndExtremeIdentifiers)
{
    // The distance from this identifier to INT64_MAX is 2^64 - 2, which does not fit a signed
    // 64-bit integer. A lookup that subtracts identifiers has to cope with that.
    const int64_t lowest = INT64_MIN + 1;
    FileSpec spec;
    spec.objects = { { lowest, { 1 } }, { 1, { 2 } }, { 2, { 3 } }, { 3, { 4 } }, { 7, { 5 } }, { INT64_MAX, { 6 } } };
    TestLogCapture log;
    Opened opened(BuildFile(spec));
    ASSERT_EQ(0, opened.result);
    const SerializedFile& file = *opened.file;
    for (int64_t present : { lowest, int64_t(1), int64_t(2), int64_t(3), int64_t(7), INT64_MAX })
        EXPECT_TRUE(file.IsAvailable(present)) << present;
    // INT64_MIN lies one below the first entry, so its distance from the first is negative; the
    // others fall into gaps next to identifiers that exist.
    for (int64_t absent : { INT64_MIN, lowest + 1, int64_t(0), int64_t(4), int64_t(5), int64_t(8), INT64_MAX - 1 })
        EXPECT_FALSE(file.IsAvailable(absent)) << absent;

    FileSpec dense;
    // Identifier 3 lies at distance 2 and is entry 2. Identifier 4 lies at distance 3, where the
    // entry holds 7, so the identifier found there must be compared before it counts as a hit. 7
    // itself lies at distance 6, past the four entries, and needs the search.
    dense.objects = { { 1, { 1 } }, { 2, { 2 } }, { 3, { 3 } }, { 7, { 4 } } };
    Opened denseFile(BuildFile(dense));
    ASSERT_EQ(0, denseFile.result);
    for (int64_t present : { 1, 2, 3, 7 })
        EXPECT_TRUE(denseFile.file->IsAvailable(present)) << present;
    for (int64_t absent : { 0, 4, 6, 8 })
        EXPECT_FALSE(denseFile.file->IsAvailable(absent)) << absent;
}

// The lookups search the table by identifier: a table stored out of order or with a repeat (a
// damaged identifier) is refused when read, naming the entry, rather than missing objects later.
TEST(SerializedFileTests, AnObjectTableOutOfOrderOrWithARepeatIsRefused)
{
    // Identifiers must rise strictly, so a repeat is refused as well as a step back. The entry
    // numbers in the messages count from 0: in { 1, 2, 2 } the offending one is object 2.
    const struct
    {
        std::vector<int64_t> identifiers;
        const char* logged; // null: opens
    } cases[] = {
        { { 1, 2, 3 }, nullptr },
        { { 1, 0x7FFFFFFF, 3 }, "object 2 of its table has the identifier 3, not above the one before (2147483647)" },
        { { 1, 2, 2 }, "object 2 of its table has the identifier 2, not above the one before (2)" },
        { { 5, -1 }, "object 1 of its table has the identifier -1, not above the one before (5)" },
    };
    for (const auto& c : cases)
    {
        FileSpec spec;
        spec.objects.clear();
        for (int64_t identifier : c.identifiers)
            spec.objects.push_back({ identifier, { uint8_t(identifier) } });
        TestLogCapture log;
        Opened opened(BuildFile(spec));
        EXPECT_EQ(c.logged == nullptr ? SerializedFile::kInitSucceeded : SerializedFile::kInitFailed, opened.result) << c.identifiers[1];
        if (c.logged != nullptr)
            EXPECT_TRUE(Logged(log, c.logged)) << c.logged;
    }
}

TEST(SerializedFileTests, LookupsFindObjectsByIdentifier)
{
    FileSpec spec;
    spec.types.push_back(TypeSpec());
    spec.types[1].classID = kUnregisteredClassID;
    // Objects 2 and 5 use the registered type 0, and object 9 uses type 1 with the unregistered
    // class. The gaps between the identifiers provide the failing lookups.
    spec.objects = { { 2, { 1 } }, { 5, { 2 } }, { 9, { 3 }, 1 } };
    TestLogCapture log;
    Opened opened(BuildFile(spec));
    ASSERT_EQ(0, opened.result);
    const SerializedFile& file = *opened.file;
    EXPECT_TRUE(file.IsAvailable(5));
    EXPECT_FALSE(file.IsAvailable(4));
    EXPECT_FALSE(file.IsAvailable(10));
    EXPECT_EQ(nullptr, file.GetTypeOfObject(3));
    EXPECT_EQ(kUnregisteredClassID, file.GetTypeOfObjectUnchecked(9)->classID);
    EXPECT_EQ(nullptr, file.GetTypeOfObjectUnchecked(3));
    // Starts with values that cannot be the answer, so the checks below prove that GetObjectInfo
    // overwrites them with -1 and 0 for an object without a script.
    ScriptTypeReference script{ 7, 7 };
    const TypeRecord* type = nullptr;
    MemLabelId label{};
    EXPECT_FALSE(file.GetObjectInfo(3, type, script, label));
    ASSERT_TRUE(file.GetObjectInfo(2, type, script, label));
    EXPECT_EQ(-1, script.localFileIndex);
    EXPECT_EQ(0, script.localIdentifier);
    EXPECT_EQ(kGameObjectClassID, type->classID);

    // The placeholder of an unregistered class cannot be produced.
    dynamic_array<int64_t> creatable(kMemTempAlloc);
    file.GetAllCreatableObjects(creatable);
    ASSERT_EQ(2u, creatable.size());
    EXPECT_EQ(2, creatable[0]);
    EXPECT_EQ(5, creatable[1]);
    EXPECT_EQ(9, file.GetHighestLocalID());

    // Added externals keep their addresses.
    const ExternalReference* first = &opened.file->AddExternalReference(ExternalReference());
    for (int i = 0; i < 200; ++i)
        opened.file->AddExternalReference(ExternalReference());
    EXPECT_EQ(first, &file.GetExternal(0));
}

namespace
{
    // A source longer than any serialized file may be.
    class HugeSource : public CacheReaderBase
    {
    public:
        // Hands out an empty block, so there is nothing to read; the refusal has to rest on the
        // length alone.
        void LockBlock(int32_t, uint8_t*& begin, uint8_t*& end) override { begin = end = m_Zeros; }
        void UnlockBlock(int32_t) override {}
        uint64_t GetBlockSize() const override { return 256; }
        core::string GetSourceName() const override { return core::string("huge"); }
        // Exactly the 4294967295 bytes named as the limit in the message, so a source that reaches
        // the limit is already refused.
        uint64_t GetLength() const override { return 0xFFFFFFFFull; }

    private:
        uint8_t m_Zeros[4] = {};
    };
}

TEST(SerializedFileTests, SourcesAboveTheLimitAreRefusedAsTooLarge)
{
    TestLogCapture log;
    SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    EXPECT_EQ(SerializedFile::kInitTooLarge, file->InitializeRead(TRELM_NEW(HugeSource, kMemSerialization)(), nullptr, 0));
    file->Release();
    // The message about the size must be the only one, without the general open failure after it.
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(0u, log.Messages()[0].find("Serialized file size of 4.00 GB (4294967295 bytes) exceeds maximum. File name: 'huge'.  "
                                          "Serialized files over 4.00 GB (4294967295 bytes) cannot be loaded"));
}

TEST(SerializedFileTests, FileInsideAContainerReadsFromItsOffset)
{
    const std::vector<uint8_t> inner = BuildFile(FileSpec());
    // The bytes around the file are not zero, so a read that ignores the offset or runs past the
    // end meets a wrong value and not a harmless one.
    std::vector<uint8_t> container(64, 0xEE);
    container.insert(container.end(), inner.begin(), inner.end());
    container.resize(container.size() + 32, 0xEE);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_uninitialized(container.size());
    memcpy(bytes.data(), container.data(), container.size());

    TestLogCapture log;
    SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    // The last argument is the position in the container where the file ends, not its length;
    // hence the 64 in both.
    EXPECT_EQ(0, file->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(bytes), nullptr, 0, 64, uint32_t(64 + inner.size())));
    EXPECT_EQ(2u, file->GetObjects().size());
    file->Release();

    // An end limit that cuts the file off.
    file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    // The header still states the full size, one byte more than this limit leaves room for.
    EXPECT_EQ(-1, file->InitializeRead(TRELM_NEW(MemoryCacheReader, kMemSerialization)(bytes), nullptr, 0, 64, uint32_t(64 + inner.size() - 1)));
    file->Release();
}

class SerializedFilePathTests : public FileSystemTest
{
protected:
    void SetUp() override
    {
        // The async read manager is created after the base fixture is set up and destroyed before
        // it is torn down, so it exists only while the test file system does.
        FileSystemTest::SetUp();
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        DestroyAsyncReadManager();
        FileSystemTest::TearDown();
    }
};

TEST_F(SerializedFilePathTests, OpensAFileByPathAndNamesItInFailures)
{
    FileSpec spec;
    // The first object is larger than the 7168-byte block the file is opened with, so the second
    // one lies in a later block.
    spec.objects = { { 1, std::vector<uint8_t>(9000, 5) }, { 2, { 6 } } };
    const std::vector<uint8_t> content = BuildFile(spec);
    m_Scratch.Write("level0", std::string(content.begin(), content.end()));
    const std::string path = m_Scratch / "level0";

    SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    EXPECT_EQ(0, file->InitializeRead(path.c_str(), nullptr, 7168, false, 0));
    ASSERT_EQ(2u, file->GetObjects().size());
    EXPECT_EQ(1u, file->GetObjects()[1].byteSize);
    // None of the arguments contains this bit, so opening by path sets it.
    EXPECT_EQ(0x100u, file->GetOptions());
    file->Release();

    const std::string missing = m_Scratch / "missing";
    TestLogCapture log;
    file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    EXPECT_EQ(-1, file->InitializeRead(missing.c_str(), nullptr, 7168, false, 0));
    file->Release();
    EXPECT_TRUE(Logged(log, ("Unknown error occurred while loading '" + missing + "'.").c_str()));
}

namespace
{
    // A private copy of the class's runtime tree: the cached data is shared and must not change.
    template<class T>
    TypeTree PrivateRuntimeTree()
    {
        T* object = CreateObjectFromCode<T>();
        TypeTree cached;
        GenerateTypeTree(object, 0x2100, cached);
        Object::DestroyObject(object);
        TypeTree tree;
        // Copying the content gives the new tree data of its own. The test with a changed tree
        // depends on this when it adds a node.
        tree.GetData()->CopyContentFrom(*cached.GetData());
        return tree;
    }
}

// Two counts, and between them whatever the test asks for: a read of another object of the same
// file from inside this one's, as a reference resolved while it is read makes one.
class TestNestingObject : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(TestNestingObject, NamedObject)
    TRELM_DECLARE_SERIALIZE(TestNestingObject)
public:
    explicit TestNestingObject(MemLabelId label) : NamedObject(label) {}

    int32_t m_Before = 0;
    int32_t m_After = 0;
    // Static because the read reaches Transfer without a way to pass anything in. It applies to
    // whichever instance is transferred next, so it is to be set right before the read it is meant
    // for.
    static std::function<void()> s_Between;
};

std::function<void()> TestNestingObject::s_Between;

TRELM_IMPLEMENT_OBJECT_CLASS(TestNestingObject)

template<class TransferFunction>
void TestNestingObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Before, "m_Before");
    // The hook is emptied before it is called. The nested read runs this same Transfer, finds no
    // hook and does not nest again; later reads are plain ones too.
    if (s_Between)
        std::exchange(s_Between, nullptr)();
    transfer.Transfer(m_After, "m_After");
}
TRELM_IMPLEMENT_SERIALIZE(TestNestingObject)

void RegisterSerializedFileTestTypes()
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<TestNestingObject>("TestNestingObject", "", "Tests", TestClassIDs::kSerialize + 20));
}

// An object read from inside the read of another of its file, in blocks far apart: the outer
// read went on reading its last count from the block the inner read had refilled its buffer
// with. Then the file's next reads.
TEST_F(SerializedFilePathTests, AReadFromInsideAnotherReadOfTheFileLeavesTheOuterBlockAlone)
{
    struct Values { int32_t before, after; };
    // Four different patterns, so a value taken from the wrong object or the wrong half of one can
    // be told apart.
    const Values outer{ 0x11111111, 0x22222222 }, inner{ 0x33333333, 0x44444444 };
    // Produces the stored bytes through the class's own Transfer, so they match the tree made
    // below. The hook is still empty at this point.
    auto bytesOf = [](const Values& values) {
        TestNestingObject* source = CreateObjectFromCode<TestNestingObject>();
        source->m_Before = values.before;
        source->m_After = values.after;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        SerializeObjectToBytes(*source, bytes, 0);
        Object::DestroyObject(source);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    const TypeTree tree = PrivateRuntimeTree<TestNestingObject>();

    FileSpec spec;
    spec.types[0].classID = TestNestingObject::GetTypeStatic()->classID;
    spec.types[0].stored = &tree;
    // Objects 2 and 4 are never read: they keep object 3 several 1 KiB blocks away from object 1,
    // in a whole block.
    spec.objects = { { 1, bytesOf(outer) }, { 2, std::vector<uint8_t>(5000, 0) }, { 3, bytesOf(inner) }, { 4, std::vector<uint8_t>(2000, 0) } };
    const std::vector<uint8_t> content = BuildFile(spec);
    m_Scratch.Write("level0", std::string(content.begin(), content.end()));
    const std::string path = m_Scratch / "level0";

    for (bool readAhead : { false, true })
    {
        SCOPED_TRACE(readAhead ? "read-ahead" : "no read-ahead");
        TestLogCapture log;
        SerializedFile* file = TRELM_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        ASSERT_EQ(0, file->InitializeRead(path.c_str(), nullptr, 1024, readAhead, 0));
        auto read = [&](int64_t identifier) {
            TestNestingObject* object = CreateObjectFromCode<TestNestingObject>();
            // Starts as true, so the check after the read proves that ReadObject set it to false.
            bool withTypeTree = true;
            file->ReadObject(identifier, 0, true, nullptr, &withTypeTree, *object);
            EXPECT_FALSE(withTypeTree) << "the plain read, which keeps its last block";
            const Values values{ object->m_Before, object->m_After };
            // ReadObject leaves the object marked persistent; the mark is taken off again before
            // the object is destroyed.
            Object::SetPersistentFlag(object, false);
            Object::DestroyObject(object);
            return values;
        };
        Values nested{ 0, 0 };
        // The lambda runs after m_Before of object 1 has been read and before m_After. A shared
        // buffer refilled for object 3 would therefore show in first.after.
        TestNestingObject::s_Between = [&] { nested = read(3); };
        const Values first = read(1);
        EXPECT_EQ(outer.before, first.before);
        EXPECT_EQ(outer.after, first.after);
        EXPECT_EQ(inner.before, nested.before);
        EXPECT_EQ(inner.after, nested.after);
        // Covers a read of the object that was nested before, a move back to the other block, and
        // a repeated read of the same object, which finds its block already in place.
        for (int64_t identifier : { 3, 1, 1 })
        {
            SCOPED_TRACE(identifier);
            const Values again = read(identifier);
            EXPECT_EQ(identifier == 1 ? outer.after : inner.after, again.after);
        }
        EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
        file->Release();
    }
}

namespace
{
    // A file of one TestReferencingObject whose m_Count is 0x01020304, stored with the class's own
    // tree (or storedTree), in either byte order.
    FileSpec ReferencingObjectFile(const TypeTree& runtimeTree, bool bigEndian, std::vector<uint8_t> extra = {})
    {
        TestReferencingObject* source = CreateObjectFromCode<TestReferencingObject>();
        // Four different bytes, so a value left in the wrong byte order reads as 0x04030201 and
        // not as the same number.
        source->m_Count = 0x01020304;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        SerializeObjectToBytes(*source, bytes, 0);
        Object::DestroyObject(source);
        std::vector<uint8_t> data(bytes.begin(), bytes.end());
        // Every field but the last (m_Count) is zero, so the other byte order only turns it round.
        EXPECT_EQ(std::vector<uint8_t>(data.size() - 4, 0), std::vector<uint8_t>(data.begin(), data.end() - 4));
        if (bigEndian)
            std::reverse(data.end() - 4, data.end());
        // Added behind the object's own fields and counted in its size. Callers use this for a
        // retired field or for a plain size mismatch.
        data.insert(data.end(), extra.begin(), extra.end());

        FileSpec spec;
        spec.bigEndian = bigEndian;
        spec.types[0].classID = TestReferencingObject::GetTypeStatic()->classID;
        // Only the address is kept, so the caller's tree must outlive the call to BuildFile.
        spec.types[0].stored = &runtimeTree;
        spec.objects = { { 1, data } };
        return spec;
    }

    TypeTree RuntimeTreeOfReferencingObject()
    {
        return PrivateRuntimeTree<TestReferencingObject>();
    }

    // What one read produced. tree is the pointer ReadObject gave out and is the one held by the
    // file's type record, so it is to be used only while the file is open.
    struct ReadResult
    {
        int32_t count;
        bool withTypeTree;
        const TypeTree* tree;
        uint32_t hideFlags;
    };

    ReadResult ReadFirstObject(SerializedFile& file)
    {
        TestReferencingObject* target = CreateObjectFromCode<TestReferencingObject>();
        // A value that no stored object has, so a count still at -1 means that nothing was read.
        target->m_Count = -1;
        ReadResult result{ 0, false, nullptr, 0 };
        file.ReadObject(1, 0, true, &result.tree, &result.withTypeTree, *target);
        EXPECT_TRUE(target->IsPersistent());
        result.count = target->m_Count;
        result.hideFlags = target->GetHideFlags();
        Object::SetPersistentFlag(target, false);
        Object::DestroyObject(target);
        return result;
    }
}

TEST(SerializedFileTests, MatchingTreeReadsThePlainWayAndOtherByteOrderTheCheckedWay)
{
    const TypeTree runtimeTree = RuntimeTreeOfReferencingObject();
    for (bool bigEndian : { false, true })
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        TestLogCapture log;
        Opened opened(BuildFile(ReferencingObjectFile(runtimeTree, bigEndian)));
        ASSERT_EQ(0, opened.result);
        const ReadResult read = ReadFirstObject(*opened.file);
        EXPECT_EQ(0x01020304, read.count);
        // With equal trees the byte order alone decides: a file in the host's order is read
        // directly, the other one goes field by field along its tree so that the values can be
        // swapped.
        EXPECT_EQ(bigEndian, read.withTypeTree);
        EXPECT_EQ(opened.file->GetTypes()[0].m_TypeTree, read.tree);
        EXPECT_EQ(0, opened.file->GetTypes()[0].m_Differs);
        EXPECT_EQ(0u, read.hideFlags);
        // Reports the text of each message, where a comparison of counts would show only a number.
        for (const std::string& message : log.Messages())
            ADD_FAILURE() << message;
    }
}

TEST(SerializedFileTests, BuiltinResourceObjectsAreHidden)
{
    const TypeTree runtimeTree = RuntimeTreeOfReferencingObject();
    TestLogCapture log;
    Opened opened(BuildFile(ReferencingObjectFile(runtimeTree, false)), SerializedFile::kOptionBuiltinResources);
    ASSERT_EQ(0, opened.result);
    // The same object read without the option has hide flags 0, as the test above checks.
    EXPECT_EQ(63u, ReadFirstObject(*opened.file).hideFlags);
}

TEST(SerializedFileTests, ChangedTreeReadsTheCheckedWay)
{
    // The stored class has one more field at its end, which the checked reader skips.
    TypeTree stored = RuntimeTreeOfReferencingObject();
    // Added under node 0, the root. The four bytes of 9 passed below are the stored value of this
    // field.
    const size_t extra = stored.AddChildNode(0);
    stored.SetTypeName(extra, "int");
    stored.SetFieldName(extra, "m_Retired");
    stored.Nodes()[extra].m_ByteSize = 4;
    TestLogCapture log;
    Opened opened(BuildFile(ReferencingObjectFile(stored, false, { 9, 9, 9, 9 })));
    ASSERT_EQ(0, opened.result);
    const ReadResult read = ReadFirstObject(*opened.file);
    EXPECT_EQ(0x01020304, read.count);
    EXPECT_TRUE(read.withTypeTree);
    EXPECT_EQ(1, opened.file->GetTypes()[0].m_Differs);
    // The object is four bytes longer than the class reads, yet nothing is logged because the
    // stored tree accounts for them.
    EXPECT_EQ(0u, log.Count());
}

TEST(SerializedFileTests, PlainReadOfAnotherSizeReportsTheMismatch)
{
    const TypeTree runtimeTree = RuntimeTreeOfReferencingObject();
    // The tree matches the class but the data has four bytes that no field describes, so the read
    // goes the plain way and ends four bytes early.
    FileSpec spec = ReferencingObjectFile(runtimeTree, false, { 0, 0, 0, 0 });
    const int expected = int(spec.objects[0].data.size());
    TestLogCapture log;
    Opened opened(BuildFile(spec));
    ASSERT_EQ(0, opened.result);
    EXPECT_EQ(0x01020304, ReadFirstObject(*opened.file).count) << "the object is kept as read";
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Mismatched serialization in the builtin class 'TestReferencingObject'. (Read " + std::to_string(expected - 4)
            + " bytes but expected " + std::to_string(expected) + " bytes)",
        log.Messages()[0]);
}

TEST(SerializedFileTests, OtherByteOrderWithoutTreeIsLoggedAndNotRead)
{
    const TypeTree runtimeTree = RuntimeTreeOfReferencingObject();
    FileSpec spec = ReferencingObjectFile(runtimeTree, true);
    // The file still opens without trees because its engine version is the expected one.
    spec.typeTrees = 0;
    TestLogCapture log;
    Opened opened(BuildFile(spec));
    ASSERT_EQ(0, opened.result);
    const ReadResult read = ReadFirstObject(*opened.file);
    // The count set before the read is unchanged, so no field of the object was touched.
    EXPECT_EQ(-1, read.count);
    EXPECT_FALSE(read.withTypeTree);
    EXPECT_EQ(nullptr, read.tree);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Object 1 of 'MemoryStream' is not read: the file has the other byte order and stores no type tree for its class.",
        log.Messages()[0]);
}

TEST(SerializedFileTests, ReplacedClassesReadAsTheirReplacement)
{
    FileSpec spec;
    spec.types.push_back(TypeSpec());
    // Two class IDs that differ only in whether a replacement exists: 90299 becomes
    // TestReferencingObject, while 90297 keeps its own ID. Only the types are checked, so the
    // one-byte objects need not match any class.
    spec.types[0].classID = 90299;
    spec.types[1].classID = 90297;
    spec.objects = { { 1, { 1 } }, { 2, { 2 }, 1 } };
    TestLogCapture log;
    Opened opened(BuildFile(spec));
    ASSERT_EQ(0, opened.result);
    EXPECT_EQ(TestReferencingObject::GetTypeStatic(), opened.file->GetTypeOfObject(1));
    EXPECT_EQ(90297, opened.file->GetTypeOfObject(2)->classID);
    // -1 is the answer for a class ID without a replacement.
    EXPECT_EQ(-1, FindReplacingClassID(-2));
    EXPECT_EQ(TestReferencingObject::GetTypeStatic()->classID, FindReplacingClassID(90298));
}
