/*
 * Defines how a shader and everything nested in it is read and written: each type has one Transfer
 * template that lists its fields, and the same list serves every direction. SerializedShader is
 * the root and hands the transfer down through subshaders, passes, states, programs and
 * parameters. The order, field names, widths and Align calls together form the stored layout, so a
 * change to any of them changes the data. Parameters carry only an index into their pass's name
 * table; ResolveSerializedPassNames and RebuildSerializedPassNames convert between indices and
 * names.
 */
#include "Runtime/Shaders/SerializedShader.h"

#include "Runtime/Serialize/FastPropertyNameSerializeTraits.h"
#include "Runtime/Serialize/SerializeRecordTransfer.h"
#include "Runtime/Shaders/SerializedShaderTransfer.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

// Compares by bytes up to the first terminator, independent of locale, so maps using it have the
// same order on every run. Two strings that differ only after an embedded terminator count as
// equal keys.
bool CStringLess::operator()(const core::string& a, const core::string& b) const
{
    return strcmp(a.c_str(), b.c_str()) < 0;
}

namespace
{
    // Presents the array as a map field without copying it. The pairs are passed in the order they
    // are held, so a caller that wants sorted output sorts them first.
    template<class TransferFunction, class T>
    void TransferMap(TransferFunction& transfer, dynamic_array<T>& pairs, const char* name)
    {
        MapField<T> field { &pairs };
        transfer.Transfer(field, name);
    }

    // A value held as 32 bits in memory and stored as a signed byte (sign-extended on read).
    template<class TransferFunction>
    void TransferAsSInt8(TransferFunction& transfer, int32_t& value, const char* name)
    {
        // Only -128 to 127 survives a round trip: -1 comes back as -1, but 200 would come back as
        // -56. Starting from the current value gives the transfer something meaningful to write.
        int8_t stored = int8_t(value);
        transfer.Transfer(stored, name);
        // Copied back only on a read, so writing never narrows the value in memory.
        if constexpr (TransferFunction::kIsReading)
            value = stored;
    }
}

// ---- values and state ----------------------------------------------------------------------

template<class TransferFunction>
void SerializedShaderFloatValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(val, "val");
    transfer.Transfer(name, "name");
}

template<class TransferFunction>
void SerializedShaderVectorValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
    transfer.Transfer(name, "name");
}

// Sets the fields whose default is not left to SerializedShaderFloatValue. 15 is binary 1111, the
// four low bits, held as a float like the rest of the state.
SerializedShaderRTBlendState::SerializedShaderRTBlendState()
{
    srcBlend.val = 1.0f;
    srcBlendAlpha.val = 1.0f;
    colMask.val = 15.0f;
}

template<class TransferFunction>
void SerializedShaderRTBlendState::Transfer(TransferFunction& transfer)
{
    // The version 1 branch in SerializedShaderState reads these same seven fields one by one, so a
    // renamed or added field here does not carry over to it.
    transfer.Transfer(srcBlend, "srcBlend");
    transfer.Transfer(destBlend, "destBlend");
    transfer.Transfer(srcBlendAlpha, "srcBlendAlpha");
    transfer.Transfer(destBlendAlpha, "destBlendAlpha");
    transfer.Transfer(blendOp, "blendOp");
    transfer.Transfer(blendOpAlpha, "blendOpAlpha");
    transfer.Transfer(colMask, "colMask");
}

template<class TransferFunction>
void SerializedStencilOp::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(pass, "pass");
    transfer.Transfer(fail, "fail");
    transfer.Transfer(zFail, "zFail");
    transfer.Transfer(comp, "comp");
}

// Tags are ids in memory but names in the data, since an id has meaning only through the
// ShaderTags table. Both the tag and its value are translated, in each direction.
template<class TransferFunction>
void SerializedTagMap::Transfer(TransferFunction& transfer)
{
    typedef StoredPair<core::string, core::string> TagPair;
    // Scratch space for this one call: filled before the transfer when writing, and by it when
    // reading.
    dynamic_array<TagPair> pairs(kMemTempAlloc);
    if constexpr (TransferFunction::kIsWriting)
    {
        // Stored by tag name, whatever order the ids have.
        std::map<core::string, core::string, CStringLess> byName;
        // Should two ids yield the same name, the assignment keeps the later one, so each name is
        // stored once.
        for (const auto& tag : tags)
            byName[ShaderTags::GetTagName(tag.first)] = ShaderTags::GetTagName(tag.second);
        for (auto& entry : byName)
            pairs.push_back(TagPair { entry.first, entry.second });
    }
    TransferMap(transfer, pairs, "tags");
    // Pairs are assigned into tags one after another, so a tag that appears twice ends up with its
    // last value, and entries already present under other ids stay.
    if constexpr (TransferFunction::kIsReading)
        for (const TagPair& pair : pairs)
            tags[ShaderTags::FindTagID(pair.first.c_str())] = ShaderTags::FindTagID(pair.second.c_str());
}

template<class TransferFunction>
void SerializedShaderState::Transfer(TransferFunction& transfer)
{
    // Version 2 is the layout with one blend state per target. Raise the number when the layout
    // changes again, and keep a branch that reads the older form.
    transfer.SetVersion(2);
    transfer.Transfer(m_Name, "m_Name");
    for (int i = 0; i < kShaderRenderTargetCount; ++i)
    {
        // Long enough for any int: 7 characters of rtBlend, at most 11 for the number and the
        // terminator make 19 of the 24 bytes. The fields are named rtBlend0, rtBlend1 and so on,
        // so kShaderRenderTargetCount is part of the stored layout.
        char name[24];
        snprintf(name, sizeof(name), "rtBlend%d", i);
        transfer.Transfer(rtBlend[i], name);
    }
    transfer.Transfer(rtSeparateBlend, "rtSeparateBlend");
    // Pads after the flag, so the float values that follow start on an aligned offset. Reader and
    // writer must pad at the same places.
    transfer.Align();
    // Compiled only for SafeBinaryRead, the reader that copes with older layouts; the other
    // transfers carry no version check here.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 kept one blend state for every target: it becomes target 0's.
        if (transfer.IsOldVersion(1))
        {
            // In version 1 the seven values sat directly in the state, not in a nested record, so
            // they are read here by their own names. The other targets are not touched by this
            // branch.
            SerializedShaderRTBlendState& blend = rtBlend[0];
            transfer.Transfer(blend.srcBlend, "srcBlend");
            transfer.Transfer(blend.destBlend, "destBlend");
            transfer.Transfer(blend.srcBlendAlpha, "srcBlendAlpha");
            transfer.Transfer(blend.destBlendAlpha, "destBlendAlpha");
            transfer.Transfer(blend.blendOp, "blendOp");
            transfer.Transfer(blend.blendOpAlpha, "blendOpAlpha");
            transfer.Transfer(blend.colMask, "colMask");
            // One shared blend state means the targets do not blend separately, and the old data
            // has no flag to say so.
            rtSeparateBlend = false;
        }
    }
    // From here on the fields are read alike for both versions.
    transfer.Transfer(zClip, "zClip");
    transfer.Transfer(zTest, "zTest");
    transfer.Transfer(zWrite, "zWrite");
    transfer.Transfer(culling, "culling");
    transfer.Transfer(offsetFactor, "offsetFactor");
    transfer.Transfer(offsetUnits, "offsetUnits");
    transfer.Transfer(alphaToMask, "alphaToMask");
    transfer.Transfer(stencilOp, "stencilOp");
    transfer.Transfer(stencilOpFront, "stencilOpFront");
    transfer.Transfer(stencilOpBack, "stencilOpBack");
    transfer.Transfer(stencilReadMask, "stencilReadMask");
    transfer.Transfer(stencilWriteMask, "stencilWriteMask");
    transfer.Transfer(stencilRef, "stencilRef");
    transfer.Transfer(fogStart, "fogStart");
    transfer.Transfer(fogEnd, "fogEnd");
    transfer.Transfer(fogDensity, "fogDensity");
    transfer.Transfer(fogColor, "fogColor");
    transfer.Transfer(fogMode, "fogMode");
    transfer.Transfer(gpuProgramID, "gpuProgramID");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
    transfer.Transfer(lighting, "lighting");
    transfer.Align();
}

// ---- programs and parameters ---------------------------------------------------------------

template<class TransferFunction>
void ShaderBindChannel::Transfer(TransferFunction& transfer)
{
    // Both values are narrowed to a signed byte, and unlike the parameter records this one adds no
    // padding of its own.
    TransferAsSInt8(transfer, source, "source");
    TransferAsSInt8(transfer, target, "target");
}

template<class TransferFunction>
void ShaderChannelBindings::Transfer(TransferFunction& transfer)
{
    // The channel list and the source map are stored separately; nothing here derives one from the
    // other or checks that they agree.
    TransferVector(transfer, m_Channels, "m_Channels");
    transfer.Transfer(m_SourceMap, "m_SourceMap");
}

template<class TransferFunction>
void VectorParameter::Transfer(TransferFunction& transfer)
{
    // m_Name is not stored. After a read it keeps its earlier content until
    // ResolveSerializedPassNames looks this index up, and before a write
    // RebuildSerializedPassNames must have refreshed the index.
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    TransferAsSInt8(transfer, m_Type, "m_Type");
    TransferAsSInt8(transfer, m_Dim, "m_Dim");
    // The two signed bytes above would leave the next record off its boundary, so each record ends
    // padded.
    transfer.Align();
}

template<class TransferFunction>
void MatrixParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    // The same shape as VectorParameter, with the row count in place of the dimension; the two
    // bytes again need the Align that follows.
    TransferAsSInt8(transfer, m_Type, "m_Type");
    TransferAsSInt8(transfer, m_RowCount, "m_RowCount");
    transfer.Align();
}

template<class TransferFunction>
void TextureParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_SamplerIndex, "m_SamplerIndex");
    // The flag sits between the integers and the narrowed dimension, so one Align after both
    // covers them.
    transfer.Transfer(m_MultiSampled, "m_MultiSampled");
    TransferAsSInt8(transfer, m_Dim, "m_Dim");
    transfer.Align();
}

template<class TransferFunction>
void BufferBinding::Transfer(TransferFunction& transfer)
{
    // This record serves two lists of a subprogram, m_BufferParams and m_ConstantBufferBindings.
    // It has no narrowed fields and so needs no Align.
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
}

template<class TransferFunction>
void StructParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_ArraySize, "m_ArraySize");
    transfer.Transfer(m_StructSize, "m_StructSize");
    // Members are full parameter records with name indices of their own, which is why the pass
    // name walk descends into them as well as visiting the struct.
    TransferVector(transfer, m_VectorMembers, "m_VectorMembers");
    TransferVector(transfer, m_MatrixMembers, "m_MatrixMembers");
}

template<class TransferFunction>
void ConstantBuffer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    // Matrices come before vectors here, the opposite of the order in SerializedSubProgram and
    // StructParameter. Keep each order as it is, since it is part of the layout.
    TransferVector(transfer, m_MatrixParams, "m_MatrixParams");
    TransferVector(transfer, m_VectorParams, "m_VectorParams");
    TransferVector(transfer, m_StructParams, "m_StructParams");
    transfer.Transfer(m_Size, "m_Size");
}

template<class TransferFunction>
void UAVParameter::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NameIndex, "m_NameIndex");
    transfer.Transfer(m_Index, "m_Index");
    transfer.Transfer(m_OriginalIndex, "m_OriginalIndex");
}

template<class TransferFunction>
void SamplerParameter::Transfer(TransferFunction& transfer)
{
    // Samplers hold no name index, so the pass name walk does not visit them.
    transfer.Transfer(sampler, "sampler");
    transfer.Transfer(bindPoint, "bindPoint");
}

template<class TransferFunction>
void SerializedSubProgram::Transfer(TransferFunction& transfer)
{
    // Version 3 split the keyword indices into a global and a local list; data up to version 2 has
    // a single list.
    transfer.SetVersion(3);
    transfer.Transfer(m_BlobIndex, "m_BlobIndex");
    transfer.Transfer(m_Channels, "m_Channels");
    // Stays false for every transfer but SafeBinaryRead, so all others use the two-list form.
    bool oneKeywordList = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        oneKeywordList = transfer.IsVersionSmallerOrEqual(2);
    // The old single list is read into the global one, and the local list is not touched. On
    // resolving, the old keywords are therefore created in the global map.
    if (oneKeywordList)
        TransferVector(transfer, m_GlobalKeywordIndices, "m_KeywordIndices");
    else
    {
        TransferVector(transfer, m_GlobalKeywordIndices, "m_GlobalKeywordIndices");
        TransferVector(transfer, m_LocalKeywordIndices, "m_LocalKeywordIndices");
    }
    // Two signed bytes, padded before the lists so that each list starts aligned.
    TransferAsSInt8(transfer, m_ShaderHardwareTier, "m_ShaderHardwareTier");
    TransferAsSInt8(transfer, m_GpuProgramType, "m_GpuProgramType");
    transfer.Align();
    // Indices in these lists and in the keyword lists refer to the name table of the enclosing
    // pass, so a subprogram cannot be resolved on its own.
    TransferVector(transfer, m_VectorParams, "m_VectorParams");
    TransferVector(transfer, m_MatrixParams, "m_MatrixParams");
    TransferVector(transfer, m_TextureParams, "m_TextureParams");
    TransferVector(transfer, m_BufferParams, "m_BufferParams");
    TransferVector(transfer, m_ConstantBuffers, "m_ConstantBuffers");
    TransferVector(transfer, m_ConstantBufferBindings, "m_ConstantBufferBindings");
    TransferVector(transfer, m_UAVParams, "m_UAVParams");
    TransferVector(transfer, m_Samplers, "m_Samplers");
    transfer.Transfer(m_ShaderRequirements, "m_ShaderRequirements");
}

template<class TransferFunction>
void SerializedProgram::Transfer(TransferFunction& transfer)
{
    TransferVector(transfer, m_SubPrograms, "m_SubPrograms");
}

// ---- passes and the shader -----------------------------------------------------------------

template<class TransferFunction>
void SerializedPass::Transfer(TransferFunction& transfer)
{
    // The table that the indices inside the programs refer to. It must match them at the time of
    // writing, so rebuild the names after changing parameters or keywords.
    TransferFirstWinsMap<int32_t>(transfer, m_NameIndices, "m_NameIndices");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_State, "m_State");
    // The mask does not shorten the data: all five programs are transferred whatever it says. It
    // only decides which of them the name functions visit, so a program whose bit is clear keeps
    // its indices unresolved.
    transfer.Transfer(m_ProgramMask, "m_ProgramMask");
    // Slot 0 has no stored field, which matches the name walks starting at stage 1. The slot
    // number is also the mask bit: progFragment is slot 2, bit 0x4.
    transfer.Transfer(m_Programs[1], "progVertex");
    transfer.Transfer(m_Programs[2], "progFragment");
    transfer.Transfer(m_Programs[3], "progGeometry");
    transfer.Transfer(m_Programs[4], "progHull");
    transfer.Transfer(m_Programs[5], "progDomain");
    transfer.Transfer(m_HasInstancingVariant, "m_HasInstancingVariant");
    transfer.Transfer(m_HasProceduralInstancingVariant, "m_HasProceduralInstancingVariant");
    // Pads once after both variant flags, before the strings.
    transfer.Align();
    transfer.Transfer(m_UseName, "m_UseName");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_TextureName, "m_TextureName");
    transfer.Transfer(m_Tags, "m_Tags");
}

template<class TransferFunction>
void SerializedTextureProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_DefaultName, "m_DefaultName");
    transfer.Transfer(m_TexDim, "m_TexDim");
}

template<class TransferFunction>
void SerializedProperty::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Description, "m_Description");
    TransferVector(transfer, m_Attributes, "m_Attributes");
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Flags, "m_Flags");
    // The brackets are part of the stored field name. The four values are separate fields rather
    // than an array, so no element count is stored.
    transfer.Transfer(m_DefValue[0], "m_DefValue[0]");
    transfer.Transfer(m_DefValue[1], "m_DefValue[1]");
    transfer.Transfer(m_DefValue[2], "m_DefValue[2]");
    transfer.Transfer(m_DefValue[3], "m_DefValue[3]");
    transfer.Transfer(m_DefTexture, "m_DefTexture");
}

template<class TransferFunction>
void SerializedProperties::Transfer(TransferFunction& transfer)
{
    TransferVector(transfer, m_Props, "m_Props");
}

template<class TransferFunction>
void SerializedSubShader::Transfer(TransferFunction& transfer)
{
    // Each pass brings its own name table, so equal names in two passes may have different
    // indices.
    TransferVector(transfer, m_Passes, "m_Passes");
    transfer.Transfer(m_Tags, "m_Tags");
    transfer.Transfer(m_LOD, "m_LOD");
}

template<class TransferFunction>
void SerializedShaderDependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(from, "from");
    transfer.Transfer(to, "to");
}

template<class TransferFunction>
void SerializedShader::Transfer(TransferFunction& transfer)
{
    // Properties come before the subshaders, and the shader's own name only after both, so a
    // reader going straight through the data meets the name late.
    transfer.Transfer(m_PropInfo, "m_PropInfo");
    TransferVector(transfer, m_SubShaders, "m_SubShaders");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_CustomEditorName, "m_CustomEditorName");
    transfer.Transfer(m_FallbackName, "m_FallbackName");
    TransferVector(transfer, m_Dependencies, "m_Dependencies");
    transfer.Transfer(m_DisableNoSubshadersMessage, "m_DisableNoSubshadersMessage");
    // The flag is the last field, so this pads the end of the whole record.
    transfer.Align();
}

// The Transfer templates are defined in this source file alone, so other files can link only to
// the instantiations made here. A new type with a Transfer needs its own line in this list.
TRELM_INSTANTIATE_TRANSFER(SerializedShaderFloatValue)
TRELM_INSTANTIATE_TRANSFER(SerializedShaderVectorValue)
TRELM_INSTANTIATE_TRANSFER(SerializedShaderRTBlendState)
TRELM_INSTANTIATE_TRANSFER(SerializedStencilOp)
TRELM_INSTANTIATE_TRANSFER(SerializedTagMap)
TRELM_INSTANTIATE_TRANSFER(SerializedShaderState)
TRELM_INSTANTIATE_TRANSFER(ShaderBindChannel)
TRELM_INSTANTIATE_TRANSFER(ShaderChannelBindings)
TRELM_INSTANTIATE_TRANSFER(VectorParameter)
TRELM_INSTANTIATE_TRANSFER(MatrixParameter)
TRELM_INSTANTIATE_TRANSFER(TextureParameter)
TRELM_INSTANTIATE_TRANSFER(BufferBinding)
TRELM_INSTANTIATE_TRANSFER(StructParameter)
TRELM_INSTANTIATE_TRANSFER(ConstantBuffer)
TRELM_INSTANTIATE_TRANSFER(UAVParameter)
TRELM_INSTANTIATE_TRANSFER(SamplerParameter)
TRELM_INSTANTIATE_TRANSFER(SerializedSubProgram)
TRELM_INSTANTIATE_TRANSFER(SerializedProgram)
TRELM_INSTANTIATE_TRANSFER(SerializedPass)
TRELM_INSTANTIATE_TRANSFER(SerializedTextureProperty)
TRELM_INSTANTIATE_TRANSFER(SerializedProperty)
TRELM_INSTANTIATE_TRANSFER(SerializedProperties)
TRELM_INSTANTIATE_TRANSFER(SerializedSubShader)
TRELM_INSTANTIATE_TRANSFER(SerializedShaderDependency)
TRELM_INSTANTIATE_TRANSFER(SerializedShader)
