#include "Runtime/Shaders/SerializedShader.h"

#include "Runtime/Serialize/FastPropertyNameSerializeTraits.h"
#include "Runtime/Shaders/SerializedShaderTransfer.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "TestSupport/ObjectModel/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // The keyword maps and tags live from the shader class's start-up (the test main).
    using SerializedShaderTests = ::testing::Test;

    // Stores the value once more and compares it with the earlier bytes; "how" names the reader in
    // the failure message. A failed ASSERT leaves only this helper, so the caller still goes on to
    // its next reader.
    template<class T>
    void ExpectEqualBytes(const Stored& expected, T& value, const char* how)
    {
        Stored again = Store(value);
        // The sizes must match before memcmp runs, since it reads expected.bytes.size() bytes from
        // both buffers.
        ASSERT_EQ(expected.bytes.size(), again.bytes.size()) << how;
        EXPECT_EQ(0, memcmp(expected.bytes.data(), again.bytes.data(), expected.bytes.size())) << how;
    }

    // Written, read back by both readers and written again: the same bytes each time.
    template<class T>
    void ExpectRoundTrip(T& value)
    {
        Stored stored = Store(value);
        // Each reader fills a fresh record. A field it skipped would stay at its default and
        // change the bytes of the second write, as long as the sample holds something else there.
        T streamed;
        StreamReadValue(stored, streamed);
        ExpectEqualBytes(stored, streamed, "stream read");
        T checked;
        CheckedReadValue(stored, checked);
        ExpectEqualBytes(stored, checked, "checked read");
    }

    // State values refer to a property by FastPropertyName, so text has to go through Init before
    // it can be put in a record.
    FastPropertyName Name(const char* text)
    {
        FastPropertyName name;
        name.Init(text);
        return name;
    }

    // Puts at least one entry in each list of a variant. The parameters get a name index but no
    // m_Name, because the name is not part of the stored record.
    SerializedSubProgram MakeSubProgram()
    {
        SerializedSubProgram sub;
        sub.m_BlobIndex = 3;
        sub.m_Channels.m_Channels.push_back(ShaderBindChannel { 0, 13 });
        sub.m_Channels.m_Channels.push_back(ShaderBindChannel { 3, 14 });
        // The pairs are pushed directly, not through Bind, so the mask is set by hand: sources 0
        // and 3 give 1 + 8 = 9.
        sub.m_Channels.m_SourceMap = 9;
        sub.m_GlobalKeywordIndices.push_back(2);
        sub.m_LocalKeywordIndices.push_back(4);
        sub.m_LocalKeywordIndices.push_back(5);
        // Differs from the default of 3, and being negative it also tests that the sign survives
        // the narrow stored form.
        sub.m_ShaderHardwareTier = -1;
        sub.m_GpuProgramType = 4;
        VectorParameter vector;
        vector.m_NameIndex = 0;
        vector.m_Index = 16;
        vector.m_ArraySize = 2;
        vector.m_Type = 0;
        vector.m_Dim = 4;
        sub.m_VectorParams.push_back(vector);
        MatrixParameter matrix;
        matrix.m_NameIndex = 1;
        matrix.m_Index = 0;
        matrix.m_RowCount = 4;
        sub.m_MatrixParams.push_back(matrix);
        TextureParameter texture;
        texture.m_NameIndex = 6;
        texture.m_Index = 1;
        texture.m_SamplerIndex = 2;
        texture.m_MultiSampled = true;
        texture.m_Dim = 2;
        sub.m_TextureParams.push_back(texture);
        // An entry left at its defaults, so that the unset indices of -1 are stored and read too.
        sub.m_BufferParams.push_back(BufferBinding());
        ConstantBuffer buffer;
        buffer.m_NameIndex = 7;
        buffer.m_Size = 160;
        // The same matrix and vector samples are used at three depths: in the variant itself, in
        // this constant buffer and in the struct inside the buffer.
        buffer.m_MatrixParams.push_back(matrix);
        buffer.m_VectorParams.push_back(vector);
        StructParameter structure;
        structure.m_NameIndex = 8;
        structure.m_StructSize = 32;
        structure.m_VectorMembers.push_back(vector);
        structure.m_MatrixMembers.push_back(matrix);
        buffer.m_StructParams.push_back(structure);
        sub.m_ConstantBuffers.push_back(buffer);
        sub.m_ConstantBufferBindings.push_back(BufferBinding());
        sub.m_UAVParams.push_back(UAVParameter());
        sub.m_Samplers.push_back(SamplerParameter { 0x12, 3 });
        sub.m_ShaderRequirements = 0x21;
        return sub;
    }

    // Builds one shader with a property, a sub-shader, a pass and two program stages, so that
    // nested records are walked inside their owners as well as alone.
    SerializedShader MakeShader()
    {
        SerializedShader shader;
        SerializedProperty property;
        property.m_Name = "_Color";
        property.m_Description = "Main Color";
        property.m_Attributes.push_back(core::string("HDR", kMemShader));
        property.m_DefValue[0] = 1.0f;
        property.m_DefValue[3] = 0.5f;
        property.m_DefTexture.m_DefaultName = "white";
        shader.m_PropInfo.m_Props.push_back(property);
        SerializedPass pass;
        // The table only needs sample entries. MakeSubProgram also uses indices 6, 7 and 8, but
        // indices are looked up only by ResolveSerializedPassNames, which the tests using this
        // shader do not call.
        pass.m_NameIndices.emplace(core::string("_Color", kMemShader), 0);
        pass.m_NameIndices.emplace(core::string("trelm_MatrixVP", kMemShader), 1);
        pass.m_State.m_Name = "FORWARD";
        pass.m_State.zTest.val = 4.0f;
        // The value comes from a property here, while zTest above is a plain constant, so both
        // forms of a float value are covered.
        pass.m_State.culling.name = Name("_Cull");
        // Only target 3 is changed. Its neighbours keep 15, which would reveal targets stored or
        // read in the wrong place.
        pass.m_State.rtBlend[3].colMask.val = 7.0f;
        pass.m_State.fogColor.y.val = 0.25f;
        pass.m_State.m_Tags.tags[kTagLightMode] = ShaderTags::FindTagID("ForwardBase");
        pass.m_State.lighting = true;
        // Bit n stands for program slot n: 2 + 4 = 6 marks slots 1 and 2, the two filled below.
        pass.m_ProgramMask = 6;
        pass.m_Programs[1].m_SubPrograms.push_back(MakeSubProgram());
        // A variant with nothing set, whose blob index is kNoBlobIndex and whose lists are all
        // empty.
        pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
        pass.m_HasProceduralInstancingVariant = true;
        pass.m_Name = "FORWARD";
        pass.m_Tags.tags[ShaderTags::FindTagID("RenderType")] = ShaderTags::FindTagID("Opaque");
        SerializedSubShader subShader;
        subShader.m_Passes.push_back(pass);
        subShader.m_LOD = 100;
        shader.m_SubShaders.push_back(subShader);
        shader.m_Name = "Unlit/Texture";
        shader.m_FallbackName = "Diffuse";
        SerializedShaderDependency dependency;
        dependency.from = "BaseMap";
        dependency.to = "Legacy/Base";
        shader.m_Dependencies.push_back(dependency);
        shader.m_DisableNoSubshadersMessage = true;
        return shader;
    }

    // Old layouts, written by stand-ins of their records.
    struct StateVersion1
    {
        // Gives the type name of the current record, so the data looks like an older
        // SerializedShaderState to the reader.
        static const char* GetTypeString() { return "SerializedShaderState"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version goes with the data and tells the reading record which layout it has. The
            // blend fields then follow directly in the state, with no record per target.
            transfer.SetVersion(1);
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(srcBlend, "srcBlend");
            transfer.Transfer(colMask, "colMask");
            transfer.Transfer(zTest, "zTest");
            transfer.Transfer(fogMode, "fogMode");
        }
        core::string name { kMemShader };
        SerializedShaderFloatValue srcBlend, colMask, zTest;
        // Not the -1 that SerializedShaderState starts with, so a 2 after the read can only come
        // from the data.
        int32_t fogMode = 2;
    };

    // The layout with a single keyword list, before global and local indices were kept apart. It
    // also leaves out the hardware tier, the channels and the parameter lists, which must then
    // keep their defaults.
    struct SubProgramVersion2
    {
        static const char* GetTypeString() { return "SerializedSubProgram"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(blobIndex, "m_BlobIndex");
            TransferVector(transfer, keywords, "m_KeywordIndices");
            transfer.Transfer(requirements, "m_ShaderRequirements");
        }
        uint32_t blobIndex = 5;
        dynamic_array<uint16_t> keywords { kMemShader };
        int32_t requirements = 3;
    };

    // A name map as stored, with a repeated name.
    struct StoredNameMap
    {
        // The type name and the field name are the same as in NameMapHolder, so bytes written by
        // this record can be read by that one. The pairs sit in an array because a std::map could
        // not hold the same name twice.
        static const char* GetTypeString() { return "NameMapHolder"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            MapField<StoredPair<core::string, int32_t>> field { &pairs };
            transfer.Transfer(field, "m_NameIndices");
        }
        dynamic_array<StoredPair<core::string, int32_t>> pairs { kMemShader };
    };

    struct NameMapHolder
    {
        static const char* GetTypeString() { return "NameMapHolder"; }
        // Runs the map helper by itself, so its handling of repeated and earlier entries can be
        // tested without a whole pass.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer) { TransferFirstWinsMap<int32_t>(transfer, names, "m_NameIndices"); }
        std::map<core::string, int32_t, CStringLess> names;
    };
}

TEST_F(SerializedShaderTests, EveryRecordRoundTripsByteForByte)
{
    SerializedShader shader = MakeShader();
    ExpectRoundTrip(shader);
    // The variant and the state are also sent through as outermost records, not only as parts of a
    // shader.
    SerializedSubProgram sub = MakeSubProgram();
    ExpectRoundTrip(sub);
    SerializedShaderState state = shader.m_SubShaders[0].m_Passes[0].m_State;
    ExpectRoundTrip(state);
}

// Equal bytes cannot show a field that the walk leaves out altogether, since it would be missing
// from both writes. This test therefore compares the values that were read with those MakeShader
// set.
TEST_F(SerializedShaderTests, AReadKeepsEveryValue)
{
    SerializedShader written = MakeShader();
    Stored stored = Store(written);
    SerializedShader read;
    CheckedReadValue(stored, read);
    ASSERT_EQ(1u, read.m_SubShaders.size());
    const SerializedPass& pass = read.m_SubShaders[0].m_Passes[0];
    EXPECT_EQ(4.0f, pass.m_State.zTest.val);
    EXPECT_EQ(-1, pass.m_State.zTest.name.index); // no property survives as none
    EXPECT_STREQ("_Cull", pass.m_State.culling.name.GetName());
    EXPECT_EQ(7.0f, pass.m_State.rtBlend[3].colMask.val);
    // MakeShader never touches target 2, so it shows the full mask of an untouched target next to
    // the 7 of target 3.
    EXPECT_EQ(15.0f, pass.m_State.rtBlend[2].colMask.val);
    EXPECT_EQ(kLightModeValueIDs[4], pass.m_State.m_Tags.tags.at(kTagLightMode)); // "ForwardBase" is "FORWARDBASE"
    EXPECT_TRUE(pass.m_State.lighting);
    EXPECT_FALSE(pass.m_State.rtSeparateBlend);
    const SerializedSubProgram& sub = pass.m_Programs[1].m_SubPrograms[0];
    EXPECT_EQ(-1, sub.m_ShaderHardwareTier); // sign-extended from its stored byte
    EXPECT_EQ(3, sub.m_Channels.m_Channels[1].source);
    EXPECT_EQ(0x12u, sub.m_Samplers[0].sampler);
    EXPECT_EQ(32, sub.m_ConstantBuffers[0].m_StructParams[0].m_StructSize);
    EXPECT_TRUE(pass.m_Programs[0].m_SubPrograms.empty());
    EXPECT_STREQ("Unlit/Texture", read.m_Name.c_str());
    EXPECT_STREQ("white", read.m_PropInfo.m_Props[0].m_DefTexture.m_DefaultName.c_str());
    EXPECT_EQ(1, read.m_PropInfo.m_Props[0].m_DefTexture.m_TexDim);
}

// Reference layout: a string is its count, its bytes and padding to 4.
TEST_F(SerializedShaderTests, StringsArePaddedToFourBytes)
{
    const struct
    {
        const char* text;
        // Counts the string alone. "abcde" takes 4 for the count, 5 letters and 3 of padding,
        // which makes 12, while "abcd" already ends on a boundary and needs none.
        size_t bytes;
    } cases[] = { { "", 4 }, { "a", 8 }, { "abcd", 8 }, { "abcde", 12 } };
    for (const auto& c : cases)
    {
        SerializedTextureProperty property;
        property.m_DefaultName = c.text;
        // The extra 4 bytes are m_TexDim, the other field of the record.
        EXPECT_EQ(c.bytes + 4, Store(property).bytes.size()) << c.text;
    }
}

TEST_F(SerializedShaderTests, BindChannelsAreSignedBytesFollowedByPadding)
{
    ShaderChannelBindings channels;
    for (int i = 0; i < 3; ++i)
        channels.m_Channels.push_back(ShaderBindChannel { i, 13 + i });
    Stored stored = Store(channels);
    // The count, three pairs of two bytes, padding from 10 up to 12, and the source map: 16 bytes
    // in all.
    EXPECT_EQ(4u + 6 + 2 + 4, stored.bytes.size());
    // Byte 4 is the first after the count, which is the source of pair 0. As a signed byte 0xFF is
    // -1, and the target in byte 5 must stay 13.
    stored.bytes[4] = 0xFF;
    ShaderChannelBindings read;
    StreamReadValue(stored, read);
    EXPECT_EQ(-1, read.m_Channels[0].source);
    EXPECT_EQ(13, read.m_Channels[0].target);

    SerializedSubProgram sub;
    sub.m_GlobalKeywordIndices.push_back(9);
    // Both sizes come from the same record, so everything but the one keyword index cancels out in
    // the difference.
    const size_t withOne = Store(sub).bytes.size();
    sub.m_GlobalKeywordIndices.clear();
    EXPECT_EQ(4u, withOne - Store(sub).bytes.size()); // 2 bytes and 2 of padding
}

TEST_F(SerializedShaderTests, AVersion1StateReadsItsBlendIntoTargetZero)
{
    StateVersion1 old;
    old.srcBlend.val = 5.0f;
    old.colMask.val = 7.0f;
    old.zTest.val = 2.0f;
    Stored stored = Store(old);
    SerializedShaderState state;
    // Set beforehand so that the check below proves the read clears it; version 1 data has no such
    // field.
    state.rtSeparateBlend = true;
    CheckedReadValue(stored, state);
    EXPECT_EQ(5.0f, state.rtBlend[0].srcBlend.val);
    EXPECT_EQ(7.0f, state.rtBlend[0].colMask.val);
    EXPECT_EQ(0.0f, state.rtBlend[0].destBlend.val);
    // Targets 1 to 7 get nothing from the old data and must hold the plain blend state, not a copy
    // of target 0.
    for (int i = 1; i < kShaderRenderTargetCount; ++i)
    {
        EXPECT_EQ(1.0f, state.rtBlend[i].srcBlend.val);
        EXPECT_EQ(1.0f, state.rtBlend[i].srcBlendAlpha.val);
        EXPECT_EQ(0.0f, state.rtBlend[i].destBlend.val);
        EXPECT_EQ(15.0f, state.rtBlend[i].colMask.val);
    }
    EXPECT_FALSE(state.rtSeparateBlend);
    EXPECT_EQ(2.0f, state.zTest.val);
    EXPECT_EQ(2, state.fogMode);
    // The old layout has no such field, so the default stays.
    EXPECT_EQ(-1, state.gpuProgramID);
}

TEST_F(SerializedShaderTests, AVersion2SubProgramHasOnlyGlobalKeywords)
{
    SubProgramVersion2 old;
    old.keywords.push_back(3);
    old.keywords.push_back(7);
    Stored stored = Store(old);
    SerializedSubProgram sub;
    CheckedReadValue(stored, sub);
    // The single old list becomes the global one, in the same order, and the local list stays
    // empty.
    ASSERT_EQ(2u, sub.m_GlobalKeywordIndices.size());
    EXPECT_EQ(3, sub.m_GlobalKeywordIndices[0]);
    EXPECT_EQ(7, sub.m_GlobalKeywordIndices[1]);
    EXPECT_TRUE(sub.m_LocalKeywordIndices.empty());
    EXPECT_EQ(5u, sub.m_BlobIndex);
    EXPECT_EQ(3, sub.m_ShaderRequirements);
    EXPECT_EQ(3, sub.m_ShaderHardwareTier); // absent: the default
}

TEST_F(SerializedShaderTests, TheFirstPairOfANameWins)
{
    StoredNameMap stored;
    stored.pairs.push_back(StoredPair<core::string, int32_t> { core::string("_A", kMemShader), 1 });
    stored.pairs.push_back(StoredPair<core::string, int32_t> { core::string("_A", kMemShader), 2 });
    Stored bytes = Store(stored);
    NameMapHolder streamed;
    // An entry from before the read. A size of 1 afterwards shows both that the old content is
    // gone and that the second "_A" was dropped.
    streamed.names.emplace(core::string("_Old", kMemShader), 9);
    StreamReadValue(bytes, streamed);
    ASSERT_EQ(1u, streamed.names.size());
    // std::map::emplace leaves an existing key alone, so the value 1 stays; assigning through the
    // key would have ended with 2.
    EXPECT_EQ(1, streamed.names.begin()->second);
    // The checked reader opens the field by a branch of its own in TransferFirstWinsMap, so it
    // needs its own check.
    NameMapHolder checked;
    CheckedReadValue(bytes, checked);
    ASSERT_EQ(1u, checked.names.size());
    EXPECT_EQ(1, checked.names.begin()->second);
}

TEST_F(SerializedShaderTests, TagMapsAreStoredByNameAndReadAsIds)
{
    SerializedTagMap tags;
    tags.tags[ShaderTags::FindTagID("Zeta")] = ShaderTags::FindTagID("1");
    tags.tags[ShaderTags::FindTagID("Alpha")] = ShaderTags::FindTagID("2");
    Stored stored = Store(tags);
    // count 1 word, then "Alpha" (4 + 8) comes first although registered last.
    ASSERT_GE(stored.bytes.size(), 13u);
    EXPECT_EQ(0, memcmp(stored.bytes.data() + 8, "Alpha", 5));
    SerializedTagMap read;
    // Unlike the name map, a tag map is not emptied by a read: this entry, "Alpha" and "Zeta" make
    // the 3 below.
    read.tags[kTagQueue] = kTagTrue;
    StreamReadValue(stored, read);
    EXPECT_EQ(3u, read.tags.size()); // a read adds to what is there
    // Looking the tag up in capitals gives the same id, so the case of the stored text does not
    // matter.
    EXPECT_EQ(ShaderTags::FindTagID("2"), read.tags.at(ShaderTags::FindTagID("ALPHA")));

    SerializedTagMap empty;
    EXPECT_EQ(4u, Store(empty).bytes.size());
}

TEST_F(SerializedShaderTests, PassNamesResolveAndRebuildForPresentStagesOnly)
{
    ShaderKeywordResolver resolver(GetShaderGlobalKeywordMap());
    // The local keyword must be known to the map before the pass is resolved; the returned number
    // is the one looked for in the keyword set later.
    const int32_t local = resolver.GetLocalMap().Create("_LOCAL_ON");
    SerializedPass pass;
    // Bits 0, 1 and 2. Bit 0 is set on purpose, to show that slot 0 is passed over even when the
    // mask includes it.
    pass.m_ProgramMask = 6 | 1;
    pass.m_NameIndices.emplace(core::string("_Color", kMemShader), 0);
    pass.m_NameIndices.emplace(core::string("FOG_EXP", kMemShader), 1);
    pass.m_NameIndices.emplace(core::string("_LOCAL_ON", kMemShader), 2);
    pass.m_Programs[0].m_SubPrograms.push_back(MakeSubProgram()); // slot 0 is never visited
    pass.m_Programs[1].m_SubPrograms.emplace_back();
    // This reference is used to the end of the test, so nothing may be added to the variants of
    // slot 1 after this point.
    SerializedSubProgram& sub = pass.m_Programs[1].m_SubPrograms[0];
    sub.m_VectorParams.emplace_back().m_NameIndex = 0;
    sub.m_VectorParams.emplace_back().m_Name = "_Kept"; // index -1 keeps its name
    // Keyword lists hold positions in m_NameIndices, not keyword numbers: 1 leads to "FOG_EXP",
    // which the global map knows as keyword 18.
    sub.m_GlobalKeywordIndices.push_back(1);
    sub.m_LocalKeywordIndices.push_back(2);
    pass.m_Programs[4].m_SubPrograms.emplace_back().m_VectorParams.emplace_back().m_NameIndex = 0; // bit 4 unset

    ResolveSerializedPassNames(pass, *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
    EXPECT_STREQ("_Color", sub.m_VectorParams[0].m_Name.c_str());
    EXPECT_STREQ("_Kept", sub.m_VectorParams[1].m_Name.c_str());
    EXPECT_TRUE(sub.m_KeywordSet.IsEnabled(18));
    EXPECT_TRUE(sub.m_KeywordSet.IsEnabled(local));
    EXPECT_STREQ("", pass.m_Programs[4].m_SubPrograms[0].m_VectorParams[0].m_Name.c_str());
    // The sample's vector has name index 0 and would have become "_Color" if slot 0 had been
    // resolved.
    EXPECT_STREQ("", pass.m_Programs[0].m_SubPrograms[0].m_VectorParams[0].m_Name.c_str());

    // Changes only the set. The index lists still describe the old keywords until the rebuild
    // makes them from the set.
    sub.m_KeywordSet.Enable(0); // SPOT
    RebuildSerializedPassNames(pass, *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
    EXPECT_EQ(0, sub.m_VectorParams[0].m_NameIndex);
    // The table is numbered afresh: "_Kept" takes 1, which belonged to "FOG_EXP" before.
    EXPECT_EQ(1, sub.m_VectorParams[1].m_NameIndex);
    // Two parameter names and three keywords: "_Color", "_Kept", "SPOT", "FOG_EXP" and
    // "_LOCAL_ON".
    EXPECT_EQ(5u, pass.m_NameIndices.size());
    ASSERT_EQ(2u, sub.m_GlobalKeywordIndices.size());
    // The list follows the keyword numbers, so 0 comes before 18 although it was enabled later.
    EXPECT_EQ(pass.m_NameIndices.at(core::string("SPOT", kMemShader)), sub.m_GlobalKeywordIndices[0]);
    EXPECT_EQ(pass.m_NameIndices.at(core::string("FOG_EXP", kMemShader)), sub.m_GlobalKeywordIndices[1]);
    ASSERT_EQ(1u, sub.m_LocalKeywordIndices.size());
    EXPECT_EQ(pass.m_NameIndices.at(core::string("_LOCAL_ON", kMemShader)), sub.m_LocalKeywordIndices[0]);
}
