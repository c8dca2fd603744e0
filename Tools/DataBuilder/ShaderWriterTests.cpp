// The shaders the data builder writes: the data record's layout read back by the player's
// reader, the stored form's type tree, and the unlit shader loaded through the persistent manager.
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "TestSupport/Core/TestLogCapture.h"
#include "Tools/DataBuilder/DataBuilderTestSupport.h"
#include "Tools/DataBuilder/MetalStandInShaders.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderDataRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Builds a sub-program with something in each of its parameter lists, so that a round trip
    // passes through the code for each of them. It changes the resolver: the local keyword is
    // created in its local map, so a record of this variant must be written and read with that
    // same resolver for the keyword sets to match.
    SerializedSubProgram MakeVariant(ShaderKeywordResolver& resolver)
    {
        SerializedSubProgram variant;
        variant.m_GpuProgramType = 4;
        const char code[] = "#ifdef VERTEX\nvoid main() {}\n#endif\n";
        // The literal's closing zero is left out, so m_Code is the text alone. The resized bytes
        // are undefined until the memcpy fills them.
        variant.m_Code.resize_uninitialized(sizeof(code) - 1);
        memcpy(variant.m_Code.data(), code, sizeof(code) - 1);
        // One keyword goes into the global map and one into the shader's local map, so the record
        // has to carry both kinds.
        variant.m_KeywordSet.Enable(GetShaderGlobalKeywordMap()->Create("FOG_EXP"));
        variant.m_KeywordSet.Enable(resolver.GetLocalMap().Create("_DETAIL_ON"));
        variant.m_Channels.m_Channels.push_back(ShaderBindChannel { 0, 0 });
        variant.m_Channels.m_Channels.push_back(ShaderBindChannel { 4, 4 });
        // Bits 0 and 4 (0x01 + 0x10), one for each of the two channels pushed above.
        variant.m_Channels.m_SourceMap = 0x11;
        VectorParameter vector;
        vector.m_Name = "_Color";
        vector.m_Index = 3;
        vector.m_ArraySize = 0;
        vector.m_Dim = 4;
        variant.m_VectorParams.push_back(vector);
        MatrixParameter matrix;
        matrix.m_Name = "trelm_MatrixVP";
        matrix.m_Index = 1;
        matrix.m_RowCount = 4;
        variant.m_MatrixParams.push_back(matrix);
        // A reference into the array's own storage: adding another constant buffer while it is in
        // use could move the elements and leave it dangling. The same holds for the structure
        // reference taken from m_StructParams below.
        ConstantBuffer& buffer = variant.m_ConstantBuffers.emplace_back();
        buffer.m_Name = "TrelmPerMaterial";
        buffer.m_Size = 64;
        buffer.m_VectorParams.push_back(vector);
        buffer.m_MatrixParams.push_back(matrix);
        StructParameter& structure = buffer.m_StructParams.emplace_back();
        structure.m_Name = "Light";
        structure.m_StructSize = 16;
        // The same vector now sits at three levels: loose, in the buffer and in the buffer's
        // structure. A reader that put a member at the wrong level would change the lists' counts.
        structure.m_VectorMembers.push_back(vector);
        TextureParameter texture;
        texture.m_Name = "_MainTex";
        texture.m_Index = 0;
        texture.m_SamplerIndex = 2;
        texture.m_MultiSampled = true;
        texture.m_Dim = 2;
        variant.m_TextureParams.push_back(texture);
        // One binding object serves two lists, since push_back stores a copy:
        // m_ConstantBufferBindings keeps "TrelmPerMaterial" at index 1, and the later change of
        // name gives m_BufferParams "_Data", also at index 1.
        BufferBinding binding;
        binding.m_Name = "TrelmPerMaterial";
        binding.m_Index = 1;
        variant.m_ConstantBufferBindings.push_back(binding);
        binding.m_Name = "_Data";
        variant.m_BufferParams.push_back(binding);
        UAVParameter target;
        target.m_Name = "_Out";
        target.m_Index = 2;
        // Differs from m_Index on purpose of the comparison: a reader that swapped 2 and 5 would
        // make the second writing differ from the first, which two equal values would hide.
        target.m_OriginalIndex = 5;
        variant.m_UAVParams.push_back(target);
        variant.m_Samplers.push_back(SamplerParameter { 0x21, 3 });
        return variant;
    }

    // The scratch directory and the persistent manager come from the base fixture. The suite needs
    // a name of its own because GoogleTest does not let TEST and TEST_F tests share one.
    class ShaderWriterFileTests : public PersistentFileTest {};
}

// Writes a variant, reads the record and writes the result again: equal bytes mean that the reader
// kept what the writer stored. The keyword set and the structure's member count are also compared
// with expected values directly, apart from the second writing.
TEST(ShaderWriterTests, ADataRecordReadsBackAndWritesTheSameBytes)
{
    // MakeVariant must run before the record is written, because it is what registers "_DETAIL_ON"
    // in this resolver.
    ShaderKeywordResolver resolver(GetShaderGlobalKeywordMap());
    const SerializedSubProgram variant = MakeVariant(resolver);
    dynamic_array<uint8_t> written(kMemShader);
    WriteSubProgramDataRecord(variant, resolver, written);

    // The reader takes the record as a begin and an end pointer. Its result belongs to the caller,
    // who deletes it under the kMemShader label.
    SerializedSubProgram* read = ReadBinarySubProgram(written.data(), written.data() + written.size(), *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(read->m_KeywordSet == variant.m_KeywordSet);
    EXPECT_EQ(1u, read->m_ConstantBuffers[0].m_StructParams[0].m_VectorMembers.size());
    dynamic_array<uint8_t> again(kMemShader);
    WriteSubProgramDataRecord(*read, resolver, again);
    // Deleted before the size check, since a failing ASSERT returns from the test at once and
    // would leak the object.
    TRELM_DELETE(read, kMemShader);
    // The sizes must agree before memcmp runs: it reads written.size() bytes from both arrays and
    // would run past a shorter second one.
    ASSERT_EQ(written.size(), again.size());
    EXPECT_EQ(0, memcmp(written.data(), again.data(), written.size()));
}

// Builds the tree twice, from the builder's record and from the engine's own Shader, and compares
// them from the root down. A field added, renamed or moved in just one of the two transfer
// functions shows up here.
TEST(ShaderWriterTests, TheStoredFormHasTheEnginesTypeTree)
{
    ShaderAssetRecord asset;
    ASSERT_TRUE(BuildShaderAsset(DescribeUnlitTextureShader(), asset));
    TypeTree written;
    BuildShaderAssetTypeTree(asset, written);

    // An otherwise unused shader, needed while its fields are walked; the comparison works on the
    // finished trees, so it can be destroyed first.
    Shader* shader = CreateObjectFromCode<Shader>();
    TypeTree engine;
    // The flags are the file writer's own, so the engine's tree is built under the same settings
    // as the trees of written files.
    TypeTreeBuilder builder(SerializedFileWriter::kTypeTreeFlags, engine, shader, sizeof(Shader));
    // The root is opened and closed by hand around TransferTypeTree, which makes the shader's
    // fields its children. Its type name matches the one ShaderAssetRecord::GetTypeString returns.
    builder.OpenField("Base", "Shader", shader, 0);
    shader->TransferTypeTree(builder);
    builder.CloseField();
    Object::DestroyObject(shader);
    EXPECT_TRUE(TypeTreeEqual(written.Root(), engine.Root()));
}

// Follows one shader the whole way: description, asset record, file bytes, scratch file, loaded
// Shader. The parsed form is checked first, then three records are fetched by blob index and
// decoded.
TEST_F(ShaderWriterFileTests, TheUnlitShaderLoadsThroughThePersistentManager)
{
    const ShaderDescription description = DescribeUnlitTextureShader();
    ShaderAssetRecord asset;
    ASSERT_TRUE(BuildShaderAsset(description, asset));
    SerializedFileWriter writer(m_Scratch.Path().c_str());
    // The first object of a new file has local identifier 1, which the load below uses to find it;
    // 0 would mean that it was not written.
    ASSERT_EQ(1, AddShaderAsset(writer, asset));
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    // The writer fills a byte array and the test puts it on disk. The string is built from a pair
    // of iterators, so zero bytes in the file do not cut it short.
    m_Scratch.Write("shaders.assets", std::string(bytes.begin(), bytes.end()));

    // Created after the file is built, so that the check for an empty log is about the load.
    TestLogCapture log;
    // Copied into a string because the joined path is a temporary that ends with this statement,
    // and a bare c_str() pointer would dangle.
    const std::string path = (m_Scratch / "shaders.assets").c_str();
    // The cast gives null for a failed load as well as for an object of another type, so the one
    // assertion below covers both.
    Shader* shader = dynamic_cast<Shader*>(Object::LoadFromPersistentManager(m_Manager.GetInstanceIDFromPathAndLocalID(path.c_str(), 1)));
    ASSERT_NE(nullptr, shader);
    ExpectNothingLogged(log);
    // The object's name is the resource's; the name the shader itself goes by is the parsed form's
    // m_Name, checked next.
    EXPECT_STREQ("Unlit-Texture.shader", shader->GetName());

    const SerializedShader& parsed = *shader->GetParsedForm();
    EXPECT_STREQ("Unlit/Texture", parsed.m_Name.c_str());
    ASSERT_EQ(2u, parsed.m_PropInfo.m_Props.size());
    EXPECT_STREQ("_MainTex", parsed.m_PropInfo.m_Props[0].m_Name.c_str());
    EXPECT_EQ(4, parsed.m_PropInfo.m_Props[0].m_Type);
    EXPECT_STREQ("white", parsed.m_PropInfo.m_Props[0].m_DefTexture.m_DefaultName.c_str());
    EXPECT_EQ(2, parsed.m_PropInfo.m_Props[0].m_DefTexture.m_TexDim);
    EXPECT_STREQ("_Color", parsed.m_PropInfo.m_Props[1].m_Name.c_str());
    EXPECT_EQ(1.0f, parsed.m_PropInfo.m_Props[1].m_DefValue[3]);
    ASSERT_EQ(1u, parsed.m_SubShaders.size());
    const SerializedSubShader& subShader = parsed.m_SubShaders[0];
    EXPECT_EQ(100, subShader.m_LOD);
    // Tags are stored as ids, so the expected value is looked up by its text instead of being
    // compared as a string.
    EXPECT_EQ(ShaderTags::FindTagID("Opaque"), subShader.m_Tags.tags.at(kTagRenderType));
    ASSERT_EQ(1u, subShader.m_Passes.size());
    const SerializedPass& pass = subShader.m_Passes[0];
    EXPECT_EQ(kLightModeValueIDs[0], pass.m_State.m_Tags.tags.at(kTagLightMode)) << "where the runtime reads a normal pass's tags";
    // The pass's own map is where a grab pass keeps its tags, so for a normal pass it stays empty.
    EXPECT_TRUE(pass.m_Tags.tags.empty());
    // 6 is binary 110: bits 1 and 2, the same numbers that index m_Programs for the vertex and
    // fragment stages below.
    EXPECT_EQ(6u, pass.m_ProgramMask);
    EXPECT_EQ(15.0f, pass.m_State.rtBlend[0].colMask.val);
    // The plain variant and the instancing one, then their single-pass stereo twins.
    EXPECT_TRUE(pass.m_HasInstancingVariant);
    // The plain variant's Metal program follows it (Metal's own block).
    for (int stage : { 1, 2 })
    {
        const dynamic_array<SerializedSubProgram>& programs = pass.m_Programs[stage].m_SubPrograms;
        // Four GLES programs and one Metal program, which stands at index 1.
        ASSERT_EQ(5u, programs.size()) << stage;
        EXPECT_EQ(stage == 1 ? 23 : 24, programs[1].m_GpuProgramType) << stage;
        for (uint32_t i = 0; i < 4; ++i)
        {
            // Steps over the Metal program at index 1: i = 0, 1, 2, 3 picks entries 0, 2, 3, 4.
            const SerializedSubProgram& gles = programs[i == 0 ? 0 : i + 1];
            // The expected index does not depend on the stage, since a GLES record's text holds
            // both stages and both name the same record.
            EXPECT_EQ(i, gles.m_BlobIndex) << stage;
            EXPECT_EQ(4, gles.m_GpuProgramType) << stage;
        }
    }

    const uint8_t* entry = nullptr;
    uint32_t length = 0;
    // The number is a blob index as checked above: 0 is the plain variant, 1 the instancing one
    // and 2 the plain variant's stereo twin. Each call sets entry and length anew.
    ASSERT_TRUE(GetSubProgramData(*shader, 0, entry, length));
    ASSERT_EQ(asset.records[0].size(), length);
    EXPECT_EQ(0, memcmp(asset.records[0].data(), entry, length));
    // Local keywords are resolved through the loaded shader's own map, not through one made by the
    // test.
    SerializedSubProgram* read = ReadBinarySubProgram(entry, entry + length, *GetShaderGlobalKeywordMap(), shader->GetKeywordResolver().GetLocalMap());
    ASSERT_NE(nullptr, read);
    const core::string& code = description.subShaders[0].passes[0].variants[0].code;
    EXPECT_EQ(std::string(code.c_str(), code.size()), std::string(read->m_Code.begin(), read->m_Code.end()));
    EXPECT_EQ(3u, read->m_VectorParams.size() + read->m_TextureParams.size());
    TRELM_DELETE(read, kMemShader);

    // The instancing record keeps its buffer's structure and the buffer's binding.
    ASSERT_TRUE(GetSubProgramData(*shader, 1, entry, length));
    read = ReadBinarySubProgram(entry, entry + length, *GetShaderGlobalKeywordMap(), shader->GetKeywordResolver().GetLocalMap());
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(1u, read->m_ConstantBuffers.size());
    EXPECT_STREQ("TrelmInstancing_PerDraw0", read->m_ConstantBuffers[0].m_Name.c_str());
    ASSERT_EQ(1u, read->m_ConstantBuffers[0].m_StructParams.size());
    const StructParameter& structure = read->m_ConstantBuffers[0].m_StructParams[0];
    // 80 bytes are a 4x4 float matrix (64) followed by a four-float vector (16), which is why
    // "_Color" is expected at offset 64 below.
    EXPECT_EQ(80, structure.m_StructSize);
    ASSERT_EQ(1u, structure.m_MatrixMembers.size());
    ASSERT_EQ(1u, structure.m_VectorMembers.size());
    EXPECT_STREQ("_Color", structure.m_VectorMembers[0].m_Name.c_str());
    EXPECT_EQ(64, structure.m_VectorMembers[0].m_Index);
    ASSERT_EQ(1u, read->m_ConstantBufferBindings.size());
    EXPECT_EQ(0, read->m_ConstantBufferBindings[0].m_Index);
    TRELM_DELETE(read, kMemShader);

    // The stereo twin of the plain variant reads the device's two stereo blocks.
    ASSERT_TRUE(GetSubProgramData(*shader, 2, entry, length));
    read = ReadBinarySubProgram(entry, entry + length, *GetShaderGlobalKeywordMap(), shader->GetKeywordResolver().GetLocalMap());
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(2u, read->m_ConstantBuffers.size());
    EXPECT_STREQ("TrelmStereoGlobals", read->m_ConstantBuffers[0].m_Name.c_str());
    EXPECT_EQ(1088, read->m_ConstantBuffers[0].m_Size);
    EXPECT_STREQ("TrelmStereoEyeIndex", read->m_ConstantBuffers[1].m_Name.c_str());
    EXPECT_EQ(16, read->m_ConstantBuffers[1].m_Size);
    EXPECT_EQ(2u, read->m_ConstantBufferBindings.size());
    TRELM_DELETE(read, kMemShader);
    Object::DestroyObject(shader);
}

// Builds the unlit shader without and with a Metal form. The first gives the expected counts, so
// the second can be shown to add one program a stage and a second block while the number of GLES
// records stays the same.
TEST(ShaderWriterTests, AMetalFormAddsAMetalBlockWithARecordPerStage)
{
    ShaderDescription plainDescription = DescribeUnlitTextureShader();
    // The unlit shader comes with a Metal form of its own. A default description has an empty
    // source, which marks the variant as having none.
    plainDescription.subShaders[0].passes[0].variants[0].metal = ShaderMetalVariantDescription();
    ShaderAssetRecord plain;
    ASSERT_TRUE(BuildShaderAsset(plainDescription, plain));
    EXPECT_EQ(1u, plain.blob.platforms.size());
    EXPECT_TRUE(plain.metalRecords.empty());

    ShaderAssetRecord asset;
    ASSERT_TRUE(BuildShaderAsset(DescribeMetalUnlitTextureShader(), asset));
    ASSERT_EQ(2u, asset.blob.platforms.size());
    EXPECT_EQ(9u, asset.blob.platforms[0]);
    EXPECT_EQ(14u, asset.blob.platforms[1]);
    // The blocks lie end to end: with compressed lengths of 100 and 40, the second starts at 100
    // and the blob is 140 bytes long. Together with the next check this rules out gaps and
    // trailing bytes.
    EXPECT_EQ(asset.blob.compressedLengths[0], asset.blob.offsets[1]);
    EXPECT_EQ(asset.blob.offsets[1] + asset.blob.compressedLengths[1], asset.blob.compressedBlob.size());
    EXPECT_EQ(plain.records.size(), asset.records.size()) << "the GLES records are unchanged";
    ASSERT_EQ(2u, asset.metalRecords.size());
    // Each stage: the GLES plain variant, its Metal program, then the other GLES variants (the
    // instancing variant and the single-pass stereo twins, which have no Metal form).
    const SerializedPass& pass = asset.parsed.m_SubShaders[0].m_Passes[0];
    for (int stage : { 1, 2 })
    {
        const dynamic_array<SerializedSubProgram>& programs = pass.m_Programs[stage].m_SubPrograms;
        ASSERT_EQ(plain.parsed.m_SubShaders[0].m_Passes[0].m_Programs[stage].m_SubPrograms.size() + 1, programs.size());
        for (size_t i = 2; i < programs.size(); ++i)
            EXPECT_EQ(4, programs[i].m_GpuProgramType) << i;
        EXPECT_EQ(4, programs[0].m_GpuProgramType);
        EXPECT_EQ(stage == 1 ? 23 : 24, programs[1].m_GpuProgramType);
        // Metal's indices count within Metal's own block: vertex is record 0 and fragment record
        // 1. Index 0 therefore also names a GLES record, and the program's type tells which block
        // is meant.
        EXPECT_EQ(uint32_t(stage - 1), programs[1].m_BlobIndex);
        // Equal keyword sets tie the Metal program to the same variant as the GLES program before
        // it.
        EXPECT_TRUE(programs[1].m_KeywordSet == programs[0].m_KeywordSet);
    }

    ShaderKeywordResolver resolver(GetShaderGlobalKeywordMap());
    // In the order of the Metal records, vertex first, so that i selects both the record and its
    // entry name.
    const char* const entries[2] = { MetalStandInShaders::kTextureTintVertex, MetalStandInShaders::kTextureTintFragment };
    const ShaderDescription description = DescribeMetalUnlitTextureShader();
    const core::string& source = description.subShaders[0].passes[0].variants[0].metal.source;
    for (int i = 0; i < 2; ++i)
    {
        const dynamic_array<uint8_t>& bytes = asset.metalRecords[size_t(i)];
        SerializedSubProgram* read = ReadBinarySubProgram(bytes.data(), bytes.data() + bytes.size(), *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(i == 0 ? 23 : 24, read->m_GpuProgramType);
        // The extended blob: magic, entry-name offset, version, source offset, zero tessellation.
        const std::vector<uint8_t> code(read->m_Code.begin(), read->m_Code.end());
        // The header is nine 4-byte words, 36 bytes. Anything shorter would make the header copy
        // and the reads from offset 36 run past the end.
        ASSERT_GT(code.size(), 36u);
        uint32_t header[9];
        std::memcpy(header, code.data(), sizeof(header));
        // The entry name follows the header with its closing zero, then comes the source: a name
        // of 10 characters puts it at 36 + 10 + 1 = 47.
        const uint32_t sourceOffset = 36 + uint32_t(std::strlen(entries[i])) + 1;
        EXPECT_EQ((std::vector<uint32_t>{ 0xF00DCAFEu, 36, 2, sourceOffset, 0, 0, 0, 0, 0 }), std::vector<uint32_t>(header, header + 9));
        EXPECT_STREQ(entries[i], reinterpret_cast<const char*>(code.data() + 36));
        // The source runs to the end of the code without a closing zero. Both records carry the
        // whole text, and the entry name tells which function is the stage's.
        EXPECT_EQ(std::string(source.c_str(), source.size()), std::string(code.begin() + sourceOffset, code.end()));
        ASSERT_EQ(1u, read->m_ConstantBuffers.size());
        ASSERT_EQ(1u, read->m_ConstantBufferBindings.size());
        // Index 0 in both records, because a buffer is bound at its position in its own stage's
        // list; "VGlobals" and "FGlobals" do not share a numbering.
        EXPECT_EQ(0, read->m_ConstantBufferBindings[0].m_Index);
        if (i == 0)
        {
            EXPECT_STREQ("VGlobals", read->m_ConstantBuffers[0].m_Name.c_str());
            EXPECT_EQ(144, read->m_ConstantBuffers[0].m_Size);
            ASSERT_EQ(2u, read->m_Channels.m_Channels.size());
            // Vertex inputs are attribute indices counted from target 13, so 13 and 17 are
            // attributes 0 and 4.
            EXPECT_EQ(13, read->m_Channels.m_Channels[0].target);
            EXPECT_EQ(17, read->m_Channels.m_Channels[1].target);
        }
        else
        {
            EXPECT_STREQ("FGlobals", read->m_ConstantBuffers[0].m_Name.c_str());
            ASSERT_EQ(1u, read->m_TextureParams.size());
            EXPECT_STREQ("_MainTex", read->m_TextureParams[0].m_Name.c_str());
        }
        TRELM_DELETE(read, kMemShader);
    }
}

// A tessellated pass's fields go in its vertex program's header alone.
TEST(ShaderWriterTests, TessellationFieldsAreWrittenInTheVertexProgramsHeader)
{
    ShaderAssetRecord asset;
    ASSERT_TRUE(BuildShaderAsset(DescribeMetalTessellatedVertexColorShader(), asset));
    ASSERT_EQ(2u, asset.metalRecords.size());
    ShaderKeywordResolver resolver(GetShaderGlobalKeywordMap());
    const char* const entries[2] = { MetalStandInShaders::kTessellatedVertex, MetalStandInShaders::kVertexColorFragment };
    // Fractional-even partition, counter-clockwise winding, maximum factor 7, the default
    // patches per threadgroup, the kernel's buffers from 24.
    const std::vector<uint32_t> tessellation[2] = { { 3, 1, 7, 0, MetalStandInShaders::kTessellationBufferIndex }, { 0, 0, 0, 0, 0 } };
    for (int i = 0; i < 2; ++i)
    {
        const dynamic_array<uint8_t>& bytes = asset.metalRecords[size_t(i)];
        SerializedSubProgram* read = ReadBinarySubProgram(bytes.data(), bytes.data() + bytes.size(), *GetShaderGlobalKeywordMap(), resolver.GetLocalMap());
        ASSERT_NE(nullptr, read);
        // The code is copied out so that the sub-program can be deleted before the next assertion,
        // which may leave the test.
        const std::vector<uint8_t> code(read->m_Code.begin(), read->m_Code.end());
        TRELM_DELETE(read, kMemShader);
        ASSERT_GT(code.size(), 36u);
        uint32_t header[9];
        std::memcpy(header, code.data(), sizeof(header));
        // The source offset follows from the name's length alone: the tessellation fields fill
        // words the header has in any case and move nothing.
        EXPECT_EQ(36 + uint32_t(std::strlen(entries[i])) + 1, header[3]);
        // Words 4 to 8, in the order of ShaderMetalTessellationDescription's fields. The fragment
        // program's five words stay zero although it belongs to the same tessellated pass.
        EXPECT_EQ(tessellation[i], std::vector<uint32_t>(header + 4, header + 9)) << i;
        EXPECT_STREQ(entries[i], reinterpret_cast<const char*>(code.data() + 36));
        EXPECT_NE(std::string::npos, std::string(code.begin(), code.end()).find("kernel void patchKernel(")) << "the text holds the patch kernel";
    }
}

TEST(ShaderWriterTests, TheErrorShaderIsTheBuiltinResourceName)
{
    ShaderAssetRecord asset;
    ASSERT_TRUE(BuildShaderAsset(DescribeErrorShader(), asset));
    EXPECT_STREQ("Internal-ErrorShader.shader", asset.m_Name.c_str());
    // A single variant makes a single GLES record for both stages, while its Metal form makes two,
    // one a stage.
    ASSERT_EQ(1u, asset.records.size());
    // The engine's fallback exists on either device: the GLES programs and the Metal pair.
    EXPECT_EQ((std::vector<uint32_t>{9u, 14u}), std::vector<uint32_t>(asset.blob.platforms.begin(), asset.blob.platforms.end()));
    // The lengths are listed in the order of the platforms, so index 0 is compared with the GLES
    // program data and index 1 with Metal's, both as they are before compression.
    EXPECT_EQ(asset.programData.size(), asset.blob.decompressedLengths[0]);
    EXPECT_EQ(2u, asset.metalRecords.size());
    EXPECT_EQ(asset.metalProgramData.size(), asset.blob.decompressedLengths[1]);
}

TEST(ShaderWriterTests, TheClearShaderHasAPassPerClearFlagSet)
{
    const ShaderDescription description = DescribeClearShader();
    ShaderAssetRecord asset;
    ASSERT_TRUE(BuildShaderAsset(description, asset));
    EXPECT_STREQ("Internal-Clear.shader", asset.m_Name.c_str());
    ASSERT_EQ(1u, asset.parsed.m_SubShaders.size());
    const auto& passes = asset.parsed.m_SubShaders[0].m_Passes;
    ASSERT_EQ(8u, passes.size());
    // The pass index is itself the set of flags. Pass 5 (binary 101) has colour mask 15 and the
    // stencil operation, but no depth write.
    for (int flags = 0; flags < 8; ++flags)
    {
        const SerializedShaderState& state = passes[flags].m_State;
        EXPECT_EQ((flags & 1) != 0 ? 15.0f : 0.0f, state.rtBlend[0].colMask.val) << flags;
        EXPECT_EQ((flags & 2) != 0 ? 1.0f : 0.0f, state.zWrite.val) << flags;
        // The same in all eight passes: the flags choose what is written, not how depth is tested.
        EXPECT_EQ(8.0f, state.zTest.val) << flags;
        EXPECT_EQ((flags & 4) != 0 ? 2.0f : 0.0f, state.stencilOp.pass.val) << flags;
    }
}

TEST(ShaderWriterTests, TheLitShaderHasItsForwardPassesItsShadowCasterAndAVertexLitFallback)
{
    ShaderAssetRecord asset;
    ASSERT_TRUE(BuildShaderAsset(DescribeLitDiffuseShader(), asset));
    EXPECT_STREQ("Lit-Diffuse.shader", asset.m_Name.c_str());
    const auto& subShaders = asset.parsed.m_SubShaders;
    ASSERT_EQ(2u, subShaders.size());
    EXPECT_EQ(200, subShaders[0].m_LOD);
    EXPECT_EQ(100, subShaders[1].m_LOD);
    // One row for each pass. Blend and depth-write values are floats because the stored state
    // holds them that way.
    struct Expected
    {
        size_t subShader, pass;
        const char* lightMode;
        // Variants a stage.
        size_t variants;
        float zWrite, srcBlend, destBlend;
    };
    // The sums are GLES plus Metal programs. Base pass: 2 x 4 variants and 3 lightmapped ones make
    // 11, doubled by the stereo twins to 22; Metal adds 2 x 3 + 3 = 9. Additive pass: 5 doubled is
    // 10, plus 3. That row alone has depth write off and a destination factor of 1, as its light
    // is added to the base pass's.
    const Expected passes[] = {
        // With and without vertex lights, each unshadowed, through the main light's map,
        // through its screen-space mask and unshadowed with the LOD cross-fade's dither; and
        // lightmapped, without and with the shadow mask, and lit by the realtime lightmap; each
        // with its single-pass stereo twin (so are the five additive ones). The plain and the
        // vertex-lit base (each also under the screen-space mask and with the cross-fade), the
        // three lightmapped ones, the point, spot and directional additive ones, the shadow caster
        // and the fallback add a Metal program.
        { 0, 0, "FORWARDBASE", 22 + 9, 1.0f, 1.0f, 0.0f },
        { 0, 1, "FORWARDADD", 10 + 3, 0.0f, 1.0f, 1.0f },
        { 0, 2, "SHADOWCASTER", 1 + 1, 1.0f, 1.0f, 0.0f },
        { 1, 0, "VERTEX", 1 + 1, 1.0f, 1.0f, 0.0f },
    };
    for (const Expected& expected : passes)
    {
        // Must hold before the pass is indexed; the light mode in the message names the failing
        // row.
        ASSERT_LT(expected.pass, subShaders[expected.subShader].m_Passes.size()) << expected.lightMode;
        const SerializedPass& pass = subShaders[expected.subShader].m_Passes[expected.pass];
        EXPECT_EQ(ShaderTags::FindTagID(expected.lightMode), pass.m_State.m_Tags.tags.at(kTagLightMode)) << expected.lightMode;
        EXPECT_EQ(expected.variants, pass.m_Programs[1].m_SubPrograms.size()) << expected.lightMode;
        EXPECT_EQ(expected.zWrite, pass.m_State.zWrite.val) << expected.lightMode;
        EXPECT_EQ(expected.srcBlend, pass.m_State.rtBlend[0].srcBlend.val) << expected.lightMode;
        EXPECT_EQ(expected.destBlend, pass.m_State.rtBlend[0].destBlend.val) << expected.lightMode;
    }
    // Without the forward sub-shader only the fallback is left.
    ShaderAssetRecord fallback;
    // The vertex-lit sub-shader moves from index 1 to index 0 when the forward one is left out.
    ASSERT_TRUE(BuildShaderAsset(DescribeLitDiffuseShader(false), fallback));
    ASSERT_EQ(1u, fallback.parsed.m_SubShaders.size());
    EXPECT_EQ(ShaderTags::FindTagID("VERTEX"), fallback.parsed.m_SubShaders[0].m_Passes[0].m_State.m_Tags.tags.at(kTagLightMode));
}

// The albedo renderer finds "Standard"'s meta pass by its light mode (11, "META") and draws it
// over charts of either winding without depth. Its plain and realtime-lightmapped base variants
// have Lit/Diffuse's Metal programs.
TEST(ShaderWriterTests, TheStandardShaderHasItsLitBasePassAndAMetaPassOfLightMode11)
{
    ShaderAssetRecord asset;
    ASSERT_TRUE(BuildShaderAsset(DescribeStandardShader(), asset));
    ASSERT_EQ(1u, asset.parsed.m_SubShaders.size());
    const auto& passes = asset.parsed.m_SubShaders[0].m_Passes;
    ASSERT_EQ(2u, passes.size());
    EXPECT_EQ(ShaderTags::FindTagID("FORWARDBASE"), passes[0].m_State.m_Tags.tags.at(kTagLightMode));
    // The plain and the "DYNAMICLIGHTMAP_ON" variants, each with a Metal program; unlike the lit
    // shader's base pass, this count has no stereo twins in it.
    EXPECT_EQ(2u + 2, passes[0].m_Programs[1].m_SubPrograms.size());
    // Taken from the light-mode table by number instead of by name, so this also holds "META" to
    // place 11.
    EXPECT_EQ(kLightModeValueIDs[11], passes[1].m_State.m_Tags.tags.at(kTagLightMode));
    EXPECT_EQ(0.0f, passes[1].m_State.culling.val);
    EXPECT_EQ(0.0f, passes[1].m_State.zWrite.val);
}
