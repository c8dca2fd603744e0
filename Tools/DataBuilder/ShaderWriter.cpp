/*
 * Builds a shader asset from a description and adds it to a serialized file. BuildShaderAsset
 * walks the subshaders, passes and variants, writes each variant's program into a data record and
 * leaves entries in the pass that refer to the record by index. The records are then packed into
 * one buffer per platform, and each buffer is compressed onto the blob. AddShaderAsset expects an
 * asset already built and runs its Transfer twice, once to describe the layout as a type tree and
 * once to produce the bytes.
 */
#include "Tools/DataBuilder/ShaderWriter.h"

#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Shaders/SerializedShaderTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"
#include "Tools/DataBuilder/ArchiveBlockEncoder.h"
#include "Tools/DataBuilder/SerializedFileWriter.h"
#include "Tools/DataBuilder/ShaderDataRecordWriter.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/ShaderWriter"

namespace
{
    constexpr uint32_t kPlatformGLES3 = 9;
    constexpr uint32_t kPlatformMetal = 14;
    // GLSL text of a GLES 3 device, both stages in one text.
    constexpr int32_t kProgramTypeGLES3 = 4;
    constexpr int32_t kProgramTypeMetalVertex = 23;
    constexpr int32_t kProgramTypeMetalFragment = 24;
    constexpr uint32_t kMetalBlobMagic = 0xF00DCAFEu;
    constexpr uint32_t kMetalBlobHeaderSize = 36;
    constexpr uint32_t kStageVertex = 1;
    constexpr uint32_t kStageFragment = 2;

    // Names and values are both stored as tag IDs. The map is keyed by the name's ID, so a
    // repeated name keeps its last value.
    void AddTags(SerializedTagMap& map, const std::vector<std::pair<core::string, core::string>>& tags)
    {
        for (const auto& tag : tags)
            map.tags[ShaderTags::FindTagID(tag.first.c_str())] = ShaderTags::FindTagID(tag.second.c_str());
    }

    // Global and local keywords end up in one set, each with an index from its own map. When
    // Create gives -1 the keyword is left out of the set and the build carries on.
    void AddKeywords(ShaderKeywordResolver& resolver, const ShaderVariantDescription& variant, ShaderKeywordSet& set)
    {
        for (const core::string& keyword : variant.keywords)
        {
            const int32_t index = resolver.GetGlobalMap()->Create(keyword.c_str());
            if (index != -1)
                set.Enable(index);
        }
        for (const core::string& keyword : variant.localKeywords)
        {
            const int32_t index = resolver.GetLocalMap().Create(keyword.c_str());
            if (index != -1)
                set.Enable(index);
        }
    }

    // A Metal program's code: the extended header (version 2, with the tessellation fields), the
    // entry name and the source.
    void WriteMetalBlob(const core::string& entry, const core::string& source, const ShaderMetalTessellationDescription& tessellation, dynamic_array<uint8_t>& code)
    {
        // The source follows the header, the entry name and the name's terminating zero: for an
        // entry of four characters it starts at 36 + 4 + 1 = 41.
        const uint32_t sourceOffset = kMetalBlobHeaderSize + uint32_t(entry.size()) + 1;
        // Nine 32-bit fields fill exactly the 36 bytes of kMetalBlobHeaderSize. A further field
        // needs that constant raised too, or the entry name would be copied over it.
        const uint32_t header[9] = { kMetalBlobMagic, kMetalBlobHeaderSize, 2, sourceOffset, tessellation.partitionMode, tessellation.winding, tessellation.maxFactor,
            tessellation.patchesPerThreadgroup, tessellation.bufferIndex };
        // The zero fill supplies the terminator after the entry name, as only its characters are
        // copied below. The source gets none and ends where the code ends.
        code.resize_zeroed(sourceOffset + source.size());
        memcpy(code.data(), header, sizeof(header));
        memcpy(code.data() + kMetalBlobHeaderSize, entry.c_str(), entry.size());
        memcpy(code.data() + sourceOffset, source.c_str(), source.size());
    }

    // A stage's reflection; constant buffers bound at their positions.
    void AddReflection(SerializedSubProgram& record, const dynamic_array<ShaderBindChannel>& channels, const dynamic_array<ConstantBuffer>& constantBuffers)
    {
        record.m_Channels.m_Channels = channels;
        for (const ShaderBindChannel& channel : channels)
            record.m_Channels.m_SourceMap |= SourceMapBit(channel.source);
        record.m_ConstantBuffers = constantBuffers;
        for (const ConstantBuffer& buffer : constantBuffers)
        {
            BufferBinding& binding = record.m_ConstantBufferBindings.emplace_back();
            binding.m_Name = buffer.m_Name;
            // Read after the emplace, so the first buffer gets 0 and the second 1. This relies on
            // the record having no bindings when it is passed in.
            binding.m_Index = int32_t(record.m_ConstantBufferBindings.size() - 1);
        }
    }

    // One stage of a variant's Metal form as its own record, named by the pass's stage program.
    void AddMetalStage(const ShaderVariantDescription& variant, const ShaderMetalStageDescription& stage, int32_t type, const ShaderKeywordSet& keywords,
        const ShaderKeywordResolver& resolver, ShaderAssetRecord& asset, SerializedProgram& program)
    {
        SerializedSubProgram record;
        record.m_GpuProgramType = type;
        record.m_ShaderRequirements = variant.requirements;
        // Only the vertex program carries the tessellation fields.
        const ShaderMetalTessellationDescription tessellation = type == kProgramTypeMetalVertex ? variant.metal.tessellation : ShaderMetalTessellationDescription();
        // Both stages carry the complete Metal source; the entry name is what tells their code
        // apart.
        WriteMetalBlob(stage.entry, variant.metal.source, tessellation, record.m_Code);
        record.m_KeywordSet = keywords;
        AddReflection(record, stage.channels, stage.constantBuffers);
        record.m_TextureParams = stage.textures;
        dynamic_array<uint8_t>& bytes = asset.metalRecords.emplace_back(kMemShader);
        WriteSubProgramDataRecord(record, resolver, bytes);

        // The full record, code included, now lives in the asset's bytes. The pass gets this light
        // entry, which repeats the type, requirements and keywords and points at the bytes by
        // index.
        SerializedSubProgram entry;
        // Counts within metalRecords alone, so Metal indices start at 0 independently of those in
        // asset.records.
        entry.m_BlobIndex = uint32_t(asset.metalRecords.size() - 1);
        entry.m_GpuProgramType = type;
        entry.m_ShaderRequirements = variant.requirements;
        entry.m_KeywordSet = keywords;
        program.m_SubPrograms.push_back(entry);
    }

    // A platform's program data compressed onto the end of the blob.
    bool AppendBlock(uint32_t platform, const dynamic_array<uint8_t>& programData, ShaderProgramBlob& blob)
    {
        dynamic_array<uint8_t> block(kMemTempAlloc);
        // Encoding comes before any change to the blob, so a failure leaves its four parallel
        // arrays and its bytes as they were.
        if (!EncodeArchiveBlock(kCompressionLz4HC, programData.data(), programData.size(), block))
            return false;
        blob.platforms.push_back(platform);
        // The offset is the blob's size before this block is added: blocks of 100 and 40 bytes get
        // offsets 0 and 100.
        blob.offsets.push_back(uint32_t(blob.compressedBlob.size()));
        blob.compressedLengths.push_back(uint32_t(block.size()));
        blob.decompressedLengths.push_back(uint32_t(programData.size()));
        const size_t at = blob.compressedBlob.size();
        blob.compressedBlob.resize_uninitialized(at + block.size());
        memcpy(blob.compressedBlob.data() + at, block.data(), block.size());
        return true;
    }

    // Lays out a record count, then an offset and length pair for each record, then the record
    // bytes. Records of 10 and 6 bytes give a table of 4 + 8 * 2 = 20 bytes, offsets 20 and 30,
    // and 36 bytes in total. Offsets count from the start of data, which is written from its first
    // byte.
    void AppendProgramData(const std::vector<dynamic_array<uint8_t>>& records, dynamic_array<uint8_t>& data)
    {
        const uint32_t count = uint32_t(records.size());
        size_t size = 4 + 8 * size_t(count);
        for (const auto& record : records)
            size += record.size();
        data.resize_zeroed(size);
        memcpy(data.data(), &count, 4);
        uint32_t offset = 4 + 8 * count;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t entry[2] = { offset, uint32_t(records[i].size()) };
            memcpy(data.data() + 4 + 8 * i, entry, sizeof(entry));
            memcpy(data.data() + offset, records[i].data(), records[i].size());
            offset += entry[1];
        }
    }
}

// The order of the calls is the stored layout, for the type tree and the bytes alike. A field
// moved or added here changes both together.
template<class TransferFunction>
void ShaderAssetRecord::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(parsed, "m_ParsedForm");
    TransferProgramBlob(transfer, blob);
    // Dependencies and non-modifiable textures are passed as empty local arrays, so both fields
    // appear in the layout but hold no elements.
    dynamic_array<PPtr<Shader>> dependencies(kMemTempAlloc);
    TransferVector(transfer, dependencies, "m_Dependencies");
    dynamic_array<StoredPair<core::string, PPtr<Texture>>> textures(kMemTempAlloc);
    MapField<StoredPair<core::string, PPtr<Texture>>> field { &textures };
    transfer.Transfer(field, "m_NonModifiableTextures");
    bool baked = true;
    transfer.Transfer(baked, "m_ShaderIsBaked");
    transfer.Align();
}

// Replaces the parsed form, records and blob, so the same asset can be built again. On false the
// asset is left partly filled, since compression comes last.
bool BuildShaderAsset(const ShaderDescription& description, ShaderAssetRecord& asset)
{
    asset.m_Name = description.assetName;
    SerializedShader& parsed = asset.parsed;
    parsed = SerializedShader();
    parsed.m_Name = description.name;
    parsed.m_FallbackName = description.fallbackName;
    parsed.m_PropInfo.m_Props = description.properties;
    asset.records.clear();
    asset.metalRecords.clear();
    // One resolver serves all subshaders and passes, because the keyword sets hold indices handed
    // out by its maps and the records are written against the same maps.
    ShaderKeywordResolver resolver(GetShaderGlobalKeywordMap());
    for (const ShaderSubShaderDescription& subShaderDescription : description.subShaders)
    {
        SerializedSubShader& subShader = parsed.m_SubShaders.emplace_back();
        subShader.m_LOD = subShaderDescription.lod;
        AddTags(subShader.m_Tags, subShaderDescription.tags);
        for (const ShaderPassDescription& passDescription : subShaderDescription.passes)
        {
            SerializedPass& pass = subShader.m_Passes.emplace_back();
            pass.m_Name = passDescription.name;
            // A grab pass ends here: it gets a texture name and tags, but no state, programs or
            // rebuilt names.
            if (passDescription.grab)
            {
                pass.m_Type = kPassGrab;
                pass.m_TextureName = passDescription.grabTexture;
                AddTags(pass.m_Tags, passDescription.tags);
                continue;
            }
            pass.m_State = passDescription.state;
            // A normal pass keeps its tags in its state (the pass's own map is a grab pass's).
            AddTags(pass.m_State.m_Tags, passDescription.tags);
            // Bits 1 and 2 are set, giving a mask of 6; the same stage numbers index m_Programs
            // below.
            pass.m_ProgramMask = (1u << kStageVertex) | (1u << kStageFragment);
            for (const ShaderVariantDescription& variantDescription : passDescription.variants)
            {
                SerializedSubProgram record;
                record.m_GpuProgramType = kProgramTypeGLES3;
                record.m_ShaderRequirements = variantDescription.requirements;
                record.m_Code.resize_uninitialized(variantDescription.code.size());
                memcpy(record.m_Code.data(), variantDescription.code.c_str(), variantDescription.code.size());
                AddKeywords(resolver, variantDescription, record.m_KeywordSet);
                for (const core::string& keyword : variantDescription.keywords)
                {
                    // The flags accumulate over the pass, so one variant with the keyword is
                    // enough. Only the global keywords are looked at here, not localKeywords.
                    pass.m_HasInstancingVariant = pass.m_HasInstancingVariant || keyword == "INSTANCING_ON";
                    pass.m_HasProceduralInstancingVariant = pass.m_HasProceduralInstancingVariant || keyword == "PROCEDURAL_INSTANCING_ON";
                }
                record.m_VectorParams = variantDescription.vectors;
                record.m_MatrixParams = variantDescription.matrices;
                // Blocks are bound in their order, as the device binds them below ES 3.1.
                AddReflection(record, variantDescription.channels, variantDescription.constantBuffers);
                record.m_TextureParams = variantDescription.textures;
                dynamic_array<uint8_t>& bytes = asset.records.emplace_back(kMemShader);
                WriteSubProgramDataRecord(record, resolver, bytes);

                SerializedSubProgram stage;
                // Vertex and fragment share this one entry and its index, because a single GLES
                // record holds the text of both stages.
                stage.m_BlobIndex = uint32_t(asset.records.size() - 1);
                stage.m_GpuProgramType = kProgramTypeGLES3;
                stage.m_ShaderRequirements = variantDescription.requirements;
                stage.m_KeywordSet = record.m_KeywordSet;
                pass.m_Programs[kStageVertex].m_SubPrograms.push_back(stage);
                pass.m_Programs[kStageFragment].m_SubPrograms.push_back(stage);
                // The Metal form is optional for each variant. Without a source nothing is added,
                // so a pass can hold fewer Metal entries than GLES ones.
                if (!variantDescription.metal.source.empty())
                {
                    const ShaderMetalVariantDescription& metal = variantDescription.metal;
                    AddMetalStage(variantDescription, metal.vertex, kProgramTypeMetalVertex, record.m_KeywordSet, resolver, asset, pass.m_Programs[kStageVertex]);
                    AddMetalStage(variantDescription, metal.fragment, kProgramTypeMetalFragment, record.m_KeywordSet, resolver, asset, pass.m_Programs[kStageFragment]);
                }
            }
            // Placed after the variant loop, when the pass has all its entries and their keywords
            // have been through both maps.
            RebuildSerializedPassNames(pass, *resolver.GetGlobalMap(), resolver.GetLocalMap());
        }
    }

    asset.programData.clear();
    AppendProgramData(asset.records, asset.programData);
    asset.blob = ShaderProgramBlob();
    // The GLES block is appended even when there are no records; its data is then just the
    // four-byte count of zero.
    TRELM_ERROR_FAIL_COND_V(!AppendBlock(kPlatformGLES3, asset.programData, asset.blob), false, "The programs of shader '%s' could not be compressed", description.name.c_str());
    asset.metalProgramData.clear();
    // Without Metal records the platform is left out of the blob altogether, instead of being
    // listed with an empty block.
    if (!asset.metalRecords.empty())
    {
        AppendProgramData(asset.metalRecords, asset.metalProgramData);
        TRELM_ERROR_FAIL_COND_V(!AppendBlock(kPlatformMetal, asset.metalProgramData, asset.blob), false, "The Metal programs of shader '%s' could not be compressed", description.name.c_str());
    }
    return true;
}

// The tree comes from running the asset's own Transfer on the builder, so it matches what
// AddShaderAsset writes. The asset's address and size are handed over as the base the fields are
// found in.
void BuildShaderAssetTypeTree(ShaderAssetRecord& asset, TypeTree& tree)
{
    TypeTreeBuilder builder(SerializedFileWriter::kTypeTreeFlags, tree, &asset, sizeof(asset));
    builder.OpenField("Base", ShaderAssetRecord::GetTypeString(), &asset, 0);
    asset.Transfer(builder);
    builder.CloseField();
}

// Returns 0 when the bytes could not be written, before the writer has been given a type or an
// object.
int64_t AddShaderAsset(SerializedFileWriter& writer, ShaderAssetRecord& asset)
{
    TypeTree tree;
    BuildShaderAssetTypeTree(asset, tree);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWrite stream(0, -2);
    stream.GetCachedWriter().InitWrite(sink);
    asset.Transfer(stream);
    // The bytes are used only once FinishWriting has succeeded, as the cached writer may hold back
    // data until then.
    TRELM_ERROR_FAIL_COND_V(!stream.GetCachedWriter().FinishWriting(), 0, "Shader '%s' could not be written", asset.parsed.m_Name.c_str());
    return writer.AddObject(writer.AddType(Shader::kClassID, tree), bytes.data(), bytes.size());
}
