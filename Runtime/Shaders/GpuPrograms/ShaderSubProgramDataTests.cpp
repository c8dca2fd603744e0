#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"

#include "Runtime/Allocator/MemoryManager.h"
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
        SerializedSubProgram* Read(const Record& record)
        {
            return ReadBinarySubProgram(record.data.data(), record.data.data() + record.data.size(), *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
        }
        void Destroy(SerializedSubProgram* sub) { TRELM_DELETE(sub, kMemShader); }

        ShaderKeywordResolver resolver { GetShaderGlobalKeywordMap() };
    };

    // The rest of a record with no code, channels, blocks or bindings.
    Record& EmptyTail(Record& record)
    {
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
    record.String("").U32(0).U32(1).Value("_Color", 4, 0, 0).U32(0);
    record.String("TrelmPerMaterial").U32(48).U32(2).Value("_Tint", 4, 0, 0).Value("Light.extra", 4, 0, 16);
    record.U32(1).String("Light").U32(16).U32(1).U32(32).U32(1).Value("color", 4, 0, 0);
    // Bindings: a texture (sampler 3, multisampled cube), a buffer, a random-write target, a
    // sampler, and a kind the record format does not know.
    record.U32(5);
    record.String("_MainTex").U32(kBindingTexture).U32(1).U32(3).U32(1 | (4 << 1));
    record.String("_Data").U32(kBindingBuffer).U32(2).U32(0);
    record.String("_Out").U32(kBindingRandomWrite).U32(1).U32(6);
    record.String("").U32(kBindingSampler).U32(7).U32(0x55);
    record.String("_Odd").U32(9).U32(0).U32(0);

    SerializedSubProgram* sub = Read(record);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ("#version 300 es", std::string(sub->m_Code.begin(), sub->m_Code.end()));
    EXPECT_EQ(0x100 | 1 | 4 | 32, sub->m_Channels.m_SourceMap);
    ASSERT_EQ(1u, sub->m_Channels.m_Channels.size());
    EXPECT_EQ(5, sub->m_Channels.m_Channels[0].source);
    ASSERT_EQ(1u, sub->m_VectorParams.size());
    EXPECT_STREQ("_Color", sub->m_VectorParams[0].m_Name.c_str());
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
    for (size_t length = 0; length < record.data.size(); length += 1)
    {
        SerializedSubProgram* sub = ReadBinarySubProgram(record.data.data(), record.data.data() + length, *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
        EXPECT_EQ(nullptr, sub) << length;
        if (sub != nullptr)
            Destroy(sub);
    }
    // A code length that cannot fit.
    Record lying;
    lying.Head(kSubProgramDataVersion, 4, {}, {}).U32(0xFFFFFFF0u);
    EXPECT_EQ(nullptr, Read(lying));
}

TEST_F(ShaderSubProgramDataTests, AlignedStringsStayInsideTheirBytes)
{
    const uint8_t bytes[] = { 5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0 };
    const uint8_t* cursor = bytes;
    core::string text;
    EXPECT_TRUE(ReadAlignedString(cursor, bytes + sizeof(bytes), text));
    EXPECT_STREQ("abcde", text.c_str());
    EXPECT_EQ(bytes + 12, cursor);
    cursor = bytes;
    EXPECT_FALSE(ReadAlignedString(cursor, bytes + 11, text)); // the padding must fit too
    EXPECT_EQ(bytes, cursor);
    EXPECT_FALSE(ReadAlignedString(cursor, bytes + 3, text));
}
