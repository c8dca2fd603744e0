/*
 * Builds binary sub-program records in memory, feeds them to ReadBinarySubProgram and compares the
 * result with the values written. Record lays the bytes out in the order the reader takes them, so
 * a change of the format has to be made in both. The fixture supplies the keyword maps and frees
 * what a read returns. The other tests call smaller pieces directly: aligned strings, channel
 * bindings, and the parameter lists that sort values into the program, its constant buffers or
 * their structures.
 */
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/GpuPrograms/ShaderParameterLists.h"
#include "Runtime/Shaders/ShaderErrorSet.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // A record's bytes, field by field.
    struct Record
    {
        Record& U32(uint32_t value)
        {
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
            data.insert(data.end(), bytes, bytes + 4);
            return *this;
        }
        // Writes the byte count, the text without a terminator, then padding up to the next
        // multiple of four of the whole record. "abcdef" takes 4 + 6 + 2 = 12 bytes, an empty
        // string just the four of its count. The padding is 0xCD rather than zero, so padding
        // taken for text would show up in a comparison.
        Record& String(const std::string& text)
        {
            U32(uint32_t(text.size()));
            data.insert(data.end(), text.begin(), text.end());
            while (data.size() % 4 != 0)
                data.push_back(0xCD);
            return *this;
        }
        // type, rows, columns, matrix flag, array size, index.
        Record& Value(const std::string& name, uint32_t columns, uint32_t isMatrix, uint32_t index)
        {
            // The words must keep this order. Value("_Color", 4, 0, 0) writes the name, then 0, 1,
            // 4, 0, 1, 0: one row of four columns, no matrix, array size 1, index 0. A matrix gets
            // four rows whatever its column count.
            return String(name).U32(0).U32(isMatrix ? 4 : 1).U32(columns).U32(isMatrix).U32(1).U32(index);
        }
        // Version, type, the four unused words, keywords; the caller goes on at the code.
        Record& Head(uint32_t version, uint32_t type, const std::vector<std::string>& global, const std::vector<std::string>& local)
        {
            U32(version).U32(type).U32(0).U32(0).U32(0).U32(0).U32(uint32_t(global.size()));
            for (const std::string& keyword : global)
                String(keyword);
            if (version > kSubProgramDataLocalKeywordsAfter)
            {
                U32(uint32_t(local.size()));
                for (const std::string& keyword : local)
                    String(keyword);
            }
            return *this;
        }

        std::vector<uint8_t> data;
    };

    struct ShaderSubProgramDataTests : ::testing::Test
    {
        // The bounds are the record's first byte and one past its last. Null means the record was
        // refused; a program returned belongs to the test and must go through Destroy.
        SerializedSubProgram* Read(const Record& record)
        {
            return ReadBinarySubProgram(record.data.data(), record.data.data() + record.data.size(), *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
        }
        void Destroy(SerializedSubProgram* sub) { TRELM_DELETE(sub, kMemShader); }

        // Googletest builds a new fixture for each test, so local keywords registered by one test
        // are gone in the next. The index 256 expected below for the first local keyword depends
        // on that.
        ShaderKeywordResolver resolver { GetShaderGlobalKeywordMap() };
    };

    // The rest of a record with no code, channels, blocks or bindings.
    Record& EmptyTail(Record& record)
    {
        // An empty code string, then zero for the source map and for the counts of channels,
        // blocks and bindings. It must come right after Head.
        return record.String("").U32(0).U32(0).U32(0).U32(0);
    }
}

TEST_F(ShaderSubProgramDataTests, VersionsDecideWhatIsRead)
{
    Record old;
    old.Head(201609009, 4, {}, {});
    EmptyTail(old);
    EXPECT_EQ(nullptr, Read(old));
    EXPECT_EQ(0, ReadBinarySubProgramType(old.data.data(), old.data.data() + old.data.size()));

    Record first;
    first.Head(201609010, 4, { "FOG_EXP" }, {});
    EmptyTail(first);
    SerializedSubProgram* sub = Read(first);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(4, sub->m_GpuProgramType);
    EXPECT_TRUE(sub->m_KeywordSet.IsEnabled(18));
    Destroy(sub);
    EXPECT_EQ(4, ReadBinarySubProgramType(first.data.data(), first.data.data() + first.data.size()));
    // The type is the second word, so eight bytes are needed; seven cut its last byte off and give
    // 0.
    EXPECT_EQ(0, ReadBinarySubProgramType(first.data.data(), first.data.data() + 7));

    // Up to 201806139 there is no local list: its count would be read as the code length.
    Record noLocal;
    noLocal.Head(201806139, 4, {}, {});
    EmptyTail(noLocal);
    sub = Read(noLocal);
    ASSERT_NE(nullptr, sub);
    EXPECT_TRUE(sub->m_KeywordSet.IsEmpty());
    Destroy(sub);

    Record withLocal;
    // The global keyword lands at bit 0 and the local one at 256. Nothing in this test registers
    // "_MY_LOCAL" before the read, so the later Find succeeds only if the read added it.
    withLocal.Head(kSubProgramDataVersion, 4, { "SPOT" }, { "_MY_LOCAL" });
    EmptyTail(withLocal);
    sub = Read(withLocal);
    ASSERT_NE(nullptr, sub);
    EXPECT_TRUE(sub->m_KeywordSet.IsEnabled(0));
    EXPECT_TRUE(sub->m_KeywordSet.IsEnabled(resolver.GetLocalMap().Find("_MY_LOCAL")));
    EXPECT_EQ(256, resolver.GetLocalMap().Find("_MY_LOCAL"));
    Destroy(sub);
}

TEST_F(ShaderSubProgramDataTests, CodeChannelsBlocksAndBindings)
{
    Record record;
    record.Head(kSubProgramDataVersion, 4, {}, {}).String("#version 300 es");
    // Source map 0x100; channels: one unbound (target -1), one rebound to source 5.
    record.U32(0x100).U32(3).U32(0).U32(13).U32(2).U32(uint32_t(-1)).U32(5).U32(13);
    // Block 0 holds loose values; block 1 a buffer with a structure.
    record.U32(2);
    // A block is a name, a size, a value count with its values, then a structure count with its
    // structures. The last zero here is that structure count; without it the next block's name
    // length would be taken for one.
    record.String("").U32(0).U32(1).Value("_Color", 4, 0, 0).U32(0);
    record.String("TrelmPerMaterial").U32(48).U32(2).Value("_Tint", 4, 0, 0).Value("Light.extra", 4, 0, 16);
    record.U32(1).String("Light").U32(16).U32(1).U32(32).U32(1).Value("color", 4, 0, 0);
    // Bindings: a texture (sampler 3, multisampled cube), a buffer, a random-write target, a
    // sampler, and a kind the record format does not know.
    record.U32(5);
    // The last word packs two things: bit 0 is the multisampling flag and the bits above hold the
    // dimension. 1 | (4 << 1) is 9, which reads back as multisampled with dimension 4.
    record.String("_MainTex").U32(kBindingTexture).U32(1).U32(3).U32(1 | (4 << 1));
    record.String("_Data").U32(kBindingBuffer).U32(2).U32(0);
    record.String("_Out").U32(kBindingRandomWrite).U32(1).U32(6);
    record.String("").U32(kBindingSampler).U32(7).U32(0x55);
    record.String("_Odd").U32(9).U32(0).U32(0);

    SerializedSubProgram* sub = Read(record);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ("#version 300 es", std::string(sub->m_Code.begin(), sub->m_Code.end()));
    // Each pair adds the bit of its source to the stored map: 0x100 with bits 0, 2 and 5 makes
    // 0x125. Source 2 counts although it is unbound, and source 0 although source 5 then takes
    // over its target 13.
    EXPECT_EQ(0x100 | 1 | 4 | 32, sub->m_Channels.m_SourceMap);
    ASSERT_EQ(1u, sub->m_Channels.m_Channels.size());
    EXPECT_EQ(5, sub->m_Channels.m_Channels[0].source);
    ASSERT_EQ(1u, sub->m_VectorParams.size());
    EXPECT_STREQ("_Color", sub->m_VectorParams[0].m_Name.c_str());
    // Two blocks were written but one buffer is expected, because the values of the first block go
    // to the program's own lists.
    ASSERT_EQ(1u, sub->m_ConstantBuffers.size());
    const ConstantBuffer& buffer = sub->m_ConstantBuffers[0];
    EXPECT_STREQ("TrelmPerMaterial", buffer.m_Name.c_str());
    EXPECT_EQ(48, buffer.m_Size);
    // "Light.extra" came before its structure: it stays a member of the buffer.
    ASSERT_EQ(2u, buffer.m_VectorParams.size());
    ASSERT_EQ(1u, buffer.m_StructParams.size());
    ASSERT_EQ(1u, buffer.m_StructParams[0].m_VectorMembers.size());
    EXPECT_STREQ("color", buffer.m_StructParams[0].m_VectorMembers[0].m_Name.c_str());
    ASSERT_EQ(1u, sub->m_TextureParams.size());
    EXPECT_EQ(3, sub->m_TextureParams[0].m_SamplerIndex);
    EXPECT_TRUE(sub->m_TextureParams[0].m_MultiSampled);
    EXPECT_EQ(4, sub->m_TextureParams[0].m_Dim);
    EXPECT_EQ(1u, sub->m_BufferParams.size());
    EXPECT_EQ(6, sub->m_UAVParams[0].m_OriginalIndex);
    EXPECT_EQ(0x55u, sub->m_Samplers[0].sampler);
    EXPECT_EQ(7, sub->m_Samplers[0].bindPoint);
    EXPECT_EQ(SerializedSubProgram::kNoBlobIndex, sub->m_BlobIndex);
    Destroy(sub);
}

// A texture binding of a record after 201708219 carries one value more.
TEST_F(ShaderSubProgramDataTests, TextureExtrasByVersion)
{
    // In the first two rows the first word gives the dimension, and the second row's extra 1 is
    // the multisampling flag. In the last row the first word is the sampler, 5, and the second
    // packs flag and dimension: 1 | (2 << 1) is also 5, giving multisampled and dimension 2.
    const struct
    {
        uint32_t version;
        std::vector<uint32_t> values;
        int32_t dim, sampler;
        bool multisampled;
    } cases[] = {
        { 201708219, { 0x102 }, 2, 0, false },
        { 201708220, { 0x3, 1 }, 3, 0, true },
        { 201802150, { 5, 1 | (2 << 1) }, 2, 5, true },
    };
    for (const auto& c : cases)
    {
        Record record;
        record.Head(c.version, 4, {}, {}).String("").U32(0).U32(0).U32(0).U32(1).String("_T").U32(kBindingTexture).U32(0);
        for (uint32_t value : c.values)
            record.U32(value);
        SerializedSubProgram* sub = Read(record);
        ASSERT_NE(nullptr, sub) << c.version;
        EXPECT_EQ(c.dim, sub->m_TextureParams[0].m_Dim) << c.version;
        EXPECT_EQ(c.sampler, sub->m_TextureParams[0].m_SamplerIndex) << c.version;
        EXPECT_EQ(c.multisampled, sub->m_TextureParams[0].m_MultiSampled) << c.version;
        Destroy(sub);
        // The same record one value short is refused.
        record.data.resize(record.data.size() - 4);
        EXPECT_EQ(nullptr, Read(record)) << c.version;
    }
}

TEST_F(ShaderSubProgramDataTests, EveryShortfallIsRefused)
{
    Record record;
    record.Head(kSubProgramDataVersion, 4, { "SPOT" }, {}).String("abcdef").U32(0).U32(1).U32(0).U32(13);
    record.U32(1).String("").U32(0).U32(1).Value("_Color", 4, 0, 0).U32(0).U32(1).String("_T").U32(kBindingTexture).U32(0).U32(0).U32(0);
    SerializedSubProgram* whole = Read(record);
    ASSERT_NE(nullptr, whole);
    Destroy(whole);
    // Steps by single bytes, so the cuts also fall inside words, text and padding. The bytes past
    // the shortened end still hold the real record, so a read beyond it could succeed and return a
    // program, which the check would catch.
    for (size_t length = 0; length < record.data.size(); length += 1)
    {
        SerializedSubProgram* sub = ReadBinarySubProgram(record.data.data(), record.data.data() + length, *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
        EXPECT_EQ(nullptr, sub) << length;
        if (sub != nullptr)
            Destroy(sub);
    }
    // A code length that cannot fit.
    Record lying;
    // Read as a signed 32-bit number the length is -16, which a signed comparison with the
    // remaining size would let through.
    lying.Head(kSubProgramDataVersion, 4, {}, {}).U32(0xFFFFFFF0u);
    EXPECT_EQ(nullptr, Read(lying));
}

TEST_F(ShaderSubProgramDataTests, AlignedStringsStayInsideTheirBytes)
{
    // Count 5, five letters and three bytes of padding make 12. A successful read moves the cursor
    // past the padding, to the start of the next field.
    const uint8_t bytes[] = { 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0 };
    const uint8_t* cursor = bytes;
    core::string text;
    EXPECT_TRUE(ReadAlignedString(cursor, bytes + sizeof(bytes), text));
    EXPECT_STREQ("abcde", text.c_str());
    EXPECT_EQ(bytes + 12, cursor);
    cursor = bytes;
    // Eleven bytes hold the count and the whole text but only two of the three padding bytes. A
    // failed read must leave the cursor where it was.
    EXPECT_FALSE(ReadAlignedString(cursor, bytes + 11, text)); // the padding must fit too
    EXPECT_EQ(bytes, cursor);
    EXPECT_FALSE(ReadAlignedString(cursor, bytes + 3, text));
}

TEST(ShaderChannelBindingsTests, ValidPairs)
{
    // A target of -1 is valid and means unbound, while a source of -1 is refused. Otherwise the
    // pair decides, not the single number: target 29 takes source 12 but refuses 0 and 13.
    const struct
    {
        int32_t source, target;
        bool valid;
    } cases[] = {
        { 0, 0, true }, { 5, -1, true }, { 0, 13, true }, { 7, 28, true }, { 1, 1, true }, { 3, 3, true }, { 1, 2, false },
        { 5, 4, true }, { 11, 12, true }, { 4, 3, false }, { 12, 12, false }, { 12, 29, true }, { 13, 30, true }, { 13, 29, false },
        { 0, 5, false }, { 0, 29, false }, { 2, 31, false }, { -1, 4, false },
    };
    for (const auto& c : cases)
    {
        ShaderErrorSet errors;
        EXPECT_EQ(c.valid, ValidateChannelBinding(c.source, c.target, &errors)) << c.source << " to " << c.target;
        EXPECT_EQ(c.valid, errors.IsEmpty()) << c.source << " to " << c.target;
    }
    ShaderErrorSet errors;
    ValidateChannelBinding(0, 5, &errors);
    ASSERT_EQ(1u, errors.GetRecords().size());
    EXPECT_STREQ("Invalid channel binding (0 to 5)", errors.GetRecords().begin()->message.c_str());
    EXPECT_FALSE(ValidateChannelBinding(0, 5, nullptr));
}

TEST(ShaderChannelBindingsTests, BindReplacesByTargetAndMarksTheSource)
{
    ShaderChannelBindings bindings;
    ShaderErrorSet errors;
    // After these calls target 4 has gone from source 5 to source 6, and the -1 call has only
    // marked source 2. The map is then 32 + 64 + 4 = 100, the mask 64.
    EXPECT_TRUE(bindings.Bind(5, 4, true, &errors));
    EXPECT_TRUE(bindings.Bind(6, 4, true, &errors));
    EXPECT_TRUE(bindings.Bind(2, -1, true, &errors));
    EXPECT_FALSE(bindings.Bind(0, 5, true, &errors));
    ASSERT_EQ(1u, bindings.m_Channels.size());
    EXPECT_EQ(6, bindings.m_Channels[0].source);
    EXPECT_EQ(4, bindings.m_Channels[0].target);
    // Every bound source is in the map, the refused one is not; the mask counts real targets only.
    EXPECT_EQ((1 << 5) | (1 << 6) | (1 << 2), bindings.m_SourceMap);
    EXPECT_EQ(1 << 6, bindings.GetSourceMask());
    EXPECT_EQ(1u, errors.GetRecords().size());
    // Without validation any pair goes in.
    EXPECT_TRUE(bindings.Bind(0, 5, false, nullptr));
    EXPECT_EQ(2u, bindings.m_Channels.size());
}

TEST_F(ShaderSubProgramDataTests, AnInvalidStoredChannelIsReportedAndLeftOut)
{
    Record record;
    record.Head(kSubProgramDataVersion, 4, {}, {}).String("");
    // Pairs: 0 -> 0, 0 -> 5 (invalid), 3 -> 3, and 0 -> 5 again.
    record.U32(0).U32(4).U32(0).U32(0).U32(0).U32(5).U32(3).U32(3).U32(0).U32(5);
    record.U32(0).U32(0);
    ShaderErrorSet errors;
    SerializedSubProgram* sub = ReadBinarySubProgram(record.data.data(), record.data.data() + record.data.size(), *GetShaderGlobalKeywordMap(), resolver.GetLocalMap(), &errors);
    // An invalid channel is dropped by itself and does not make the read fail, unlike a record
    // that is too short.
    ASSERT_NE(nullptr, sub);
    ASSERT_EQ(2u, sub->m_Channels.m_Channels.size());
    EXPECT_EQ(0, sub->m_Channels.m_Channels[0].target);
    EXPECT_EQ(3, sub->m_Channels.m_Channels[1].target);
    // The invalid pair occurs twice with the same text, yet the set ends up with one record.
    ASSERT_EQ(1u, errors.GetRecords().size());
    EXPECT_STREQ("Invalid channel binding (0 to 5)", errors.GetRecords().begin()->message.c_str());
    Destroy(sub);
}

TEST(ShaderParameterListsTests, RoutingOfDottedNamesAndStructures)
{
    // The lists write straight into the program, which therefore has to outlive them. The calls
    // depend on order: a value goes to the latest constant buffer, and to a structure there only
    // if one with the prefix before the dot was already added.
    SerializedSubProgram sub;
    ShaderParameterLists lists(sub);
    lists.AddValueParameter("Light.color", 0, 0, 1, 1, 4); // before any buffer: the program's own
    lists.AddStructParameter("Early", 0, 1, 16); // no buffer yet: ignored
    lists.AddMatrixParameter("_World", 0, 16, 1, 4, 4);
    lists.AddConstantBuffer("Lights", 64);
    lists.AddValueParameter("Light.color", 0, 0, 1, 1, 4); // no structure yet: the buffer's
    lists.AddStructParameter("Light", 16, 2, 32);
    lists.AddValueParameter("Light.range", 0, 16, 1, 1, 1);
    lists.AddMatrixParameter("Light.view", 0, 32, 1, 4, 4);
    // No structure is called "Other", so the value stays in the buffer under its full dotted name.
    lists.AddValueParameter("Other.x", 0, 48, 1, 1, 1);
    lists.AddConstantBuffer("Second", 16);
    lists.AddValueParameter("Light.range", 0, 0, 1, 1, 1); // the structure belongs to the first buffer
    lists.AddTextureParameter("_MainTex", 2, 3, true, 4);
    lists.AddBufferParameter("_Data", 1);
    lists.AddBufferBinding("Lights", 0);
    lists.AddSamplerBinding(0x55, 7);

    ASSERT_EQ(1u, sub.m_VectorParams.size());
    EXPECT_STREQ("Light.color", sub.m_VectorParams[0].m_Name.c_str());
    ASSERT_EQ(1u, sub.m_MatrixParams.size());
    EXPECT_EQ(4, sub.m_MatrixParams[0].m_RowCount);
    ASSERT_EQ(2u, sub.m_ConstantBuffers.size());
    const ConstantBuffer& lights = sub.m_ConstantBuffers[0];
    EXPECT_EQ(64, lights.m_Size);
    ASSERT_EQ(2u, lights.m_VectorParams.size());
    EXPECT_STREQ("Light.color", lights.m_VectorParams[0].m_Name.c_str());
    EXPECT_STREQ("Other.x", lights.m_VectorParams[1].m_Name.c_str());
    // Just "Light" is here; "Early", added before there was a buffer, left no trace.
    ASSERT_EQ(1u, lights.m_StructParams.size());
    const StructParameter& light = lights.m_StructParams[0];
    EXPECT_EQ(32, light.m_StructSize);
    ASSERT_EQ(1u, light.m_VectorMembers.size());
    EXPECT_STREQ("range", light.m_VectorMembers[0].m_Name.c_str());
    EXPECT_EQ(1, light.m_VectorMembers[0].m_Dim);
    ASSERT_EQ(1u, light.m_MatrixMembers.size());
    EXPECT_STREQ("view", light.m_MatrixMembers[0].m_Name.c_str());
    ASSERT_EQ(1u, sub.m_ConstantBuffers[1].m_VectorParams.size());
    EXPECT_STREQ("Light.range", sub.m_ConstantBuffers[1].m_VectorParams[0].m_Name.c_str());
    EXPECT_EQ(3, sub.m_TextureParams[0].m_SamplerIndex);
    EXPECT_TRUE(sub.m_TextureParams[0].m_MultiSampled);
    EXPECT_EQ(4, sub.m_TextureParams[0].m_Dim);
    EXPECT_STREQ("_Data", sub.m_BufferParams[0].m_Name.c_str());
    EXPECT_STREQ("Lights", sub.m_ConstantBufferBindings[0].m_Name.c_str());
    EXPECT_EQ(7, sub.m_Samplers[0].bindPoint);
    // Nothing has a name index before the pass's table assigns one.
    for (const int32_t index : {sub.m_VectorParams[0].m_NameIndex, sub.m_MatrixParams[0].m_NameIndex, lights.m_NameIndex, lights.m_VectorParams[0].m_NameIndex,
             light.m_NameIndex, light.m_VectorMembers[0].m_NameIndex, light.m_MatrixMembers[0].m_NameIndex, sub.m_TextureParams[0].m_NameIndex,
             sub.m_BufferParams[0].m_NameIndex, sub.m_ConstantBufferBindings[0].m_NameIndex})
        EXPECT_EQ(-1, index);
}
