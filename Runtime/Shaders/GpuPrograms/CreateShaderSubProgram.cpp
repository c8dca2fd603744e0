/*
 * Decides whether a stored variant fits the current device and, if so, builds a sub-program from
 * it. Tier, requirements and program type are tested first; a record that names a blob entry is
 * then decoded from the shader's program data into a temporary record, which goes through the same
 * function again. The building step creates the object, maps vertex inputs, fills the parameter
 * list and finalizes it, or destroys the object when a device limit is exceeded. The pass's name
 * list is handed down through every parameter added. Callers must expect null as an ordinary
 * result.
 */
#include "Runtime/Shaders/GpuPrograms/CreateShaderSubProgram.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgram.h"
#include "Runtime/Shaders/GpuPrograms/ShaderSubProgramData.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Shaders/GpuPrograms/CreateShaderSubProgram"

namespace
{
    // The lowest channel target expected; input numbers are counted from it.
    constexpr int32_t kFirstVertexTarget = 13;

    // Only rows with sizeCompared set take part in the size check; the others are passed over even
    // when the name matches.
    struct StereoBuffer
    {
        const char* name;
        int32_t size;
        bool sizeCompared;
    };
    const StereoBuffer kStereoBuffers[] = {
        {"TrelmStereoGlobals", 1088, true},
        {"TrelmStereoGlobals_LeftRight", 1088, false},
        {"TrelmStereoEyeIndex", 16, true},
        {"TrelmEyeIndex_Left", 16, false},
        {"TrelmEyeIndex_Right", 16, false},
        {"TrelmStereoEyeIndices", 32, true},
        {"TrelmStereoEyeIndices_LeftRight", 32, false},
        {"TrelmDrawCallInfo", 16, true},
    };

    // With no device at all the answer is the null renderer, so callers need no separate case for
    // it.
    GfxDeviceRenderer Renderer()
    {
        const GfxDevice* device = GetUncheckedGfxDevice();
        return device != nullptr ? device->GetRenderer() : GfxDeviceRenderer::kNull;
    }

    const char* NameOf(const Shader* shader) { return shader != nullptr ? shader->GetShaderName() : "<unknown shader>"; }
    int32_t InstanceOf(const Shader* shader) { return shader != nullptr ? shader->GetInstanceID() : 0; }

    // Serves loose values, buffer members and struct members alike: -1 for cbPosition or
    // structIndex means the value lies outside any buffer or struct.
    void AddValues(GpuProgramParameters& params, const dynamic_array<VectorParameter>& vectors, const dynamic_array<MatrixParameter>& matrices, int cbPosition, int structIndex, GpuProgramParameters::NameList* names)
    {
        for (const VectorParameter& vector : vectors)
            params.AddVectorParam(vector.m_Name.c_str(), vector.m_Index, vector.m_ArraySize, vector.m_Type, vector.m_Dim, cbPosition, structIndex, names);
        for (const MatrixParameter& matrix : matrices)
            params.AddMatrixParam(matrix.m_Name.c_str(), matrix.m_Index, matrix.m_ArraySize, matrix.m_Type, matrix.m_RowCount, 4, cbPosition, structIndex, names);
    }

    // Buffers and their bindings are stored in separate lists joined by name. The first match
    // wins, and a buffer with no binding gets -1.
    int32_t BindIndexOf(const SerializedSubProgram& record, const core::string& name)
    {
        for (const BufferBinding& binding : record.m_ConstantBufferBindings)
            if (binding.m_Name == name)
                return binding.m_Index;
        return -1;
    }

    // Built-in stereo buffers keep their size; another size is warned about and treated as
    // ordinary.
    void CheckStereoBuffer(const core::string& name, int32_t paddedSize, const Shader* shader)
    {
        for (const StereoBuffer& stereo : kStereoBuffers)
        {
            if (!stereo.sizeCompared || name != stereo.name)
                continue;
            if (paddedSize != stereo.size)
                TRELM_WARNING_OBJECT(InstanceOf(shader),
                    "Expected size of %s constant buffer is %i, but found %i in shader '%s'. Stereo rendering may not work.",
                    stereo.name, stereo.size, paddedSize, NameOf(shader));
            return;
        }
    }

    ShaderSubProgram* Build(const SerializedSubProgram& record, GpuProgramParameters::NameList* passNames, Shader* shader)
    {
        // The length is passed explicitly, so binary code with zero bytes inside is taken whole
        // rather than cut at the first one.
        const core::string code(reinterpret_cast<const char*>(record.m_Code.data()), record.m_Code.size());
        ShaderSubProgram* sub = TRELM_NEW(ShaderSubProgram, kMemShader)(shader != nullptr ? shader->GetShaderName() : "", record.m_GpuProgramType, code, passNames, record.m_KeywordSet);
        const GfxDeviceRenderer renderer = Renderer();
        GraphicsCaps& caps = GetGraphicsCaps();

        const int32_t type = record.m_GpuProgramType;
        if ((type == 23 || type == 24 || type == 25) && !record.m_Channels.m_Channels.empty())
        {
            // The base starts at 13 and drops to the lowest non-negative target, with a warning at
            // each new low. Targets 13 and 16 keep it at 13 and become inputs 0 and 3; targets 7
            // and 9 lower it to 7 and become 0 and 2. This needs a pass of its own, since the
            // lowest target may come last.
            int32_t base = kFirstVertexTarget;
            for (const ShaderBindChannel& channel : record.m_Channels.m_Channels)
                if (channel.target >= 0 && channel.target < base)
                {
                    TRELM_WARNING(
                        "Encountered vertex attr %d (expecting minimum to be %d). Assuming old RoruzEzizud and renumbering shader input bindings.",
                        channel.target, kFirstVertexTarget);
                    base = channel.target;
                }
            for (const ShaderBindChannel& channel : record.m_Channels.m_Channels)
            {
                const int32_t input = channel.target - base;
                // The source indexes the map, so its range must be checked before the write. A
                // negative target fails the input test and leaves its source unmapped; if a source
                // appears twice, the later pair wins.
                if (channel.source >= 0 && channel.source < kShaderVertexChannelCount && input >= 0 && input <= 15)
                    sub->GetVertexInputMap()[channel.source] = input;
            }
        }

        GpuProgramParameters& params = sub->GetParameters();
        // Values outside any constant buffer, hence -1 for both positions.
        AddValues(params, record.m_VectorParams, record.m_MatrixParams, -1, -1, passNames);
        for (const ConstantBuffer& buffer : record.m_ConstantBuffers)
        {
            // Rounds up to a multiple of 16: 20 becomes 32, while 1088 stays 1088.
            const int32_t padded = (buffer.m_Size + 15) & ~15;
            const int position = params.AddConstantBuffer(buffer.m_Name.c_str(), padded, BindIndexOf(record, buffer.m_Name));
            GpuConstantBuffer& added = params.GetConstantBuffers()[size_t(position)];
            // Compares the 15 characters of the prefix only, so any suffix is accepted. An
            // instancing buffer skips the stereo check, which runs on Metal alone.
            if (std::strncmp(buffer.m_Name.c_str(), "TrelmInstancing", 15) == 0)
                added.isInstancingBuffer = true;
            else if (renderer == GfxDeviceRenderer::kMetal)
                CheckStereoBuffer(buffer.m_Name, padded, shader);
            AddValues(params, buffer.m_VectorParams, buffer.m_MatrixParams, position, -1, passNames);
            for (const StructParameter& structure : buffer.m_StructParams)
            {
                // The struct has to be added before its members, because they refer to it by the
                // index returned here.
                const int index = params.AddStructParam(position, structure.m_Name.c_str(), structure.m_Index, structure.m_ArraySize, structure.m_StructSize, passNames);
                AddValues(params, structure.m_VectorMembers, structure.m_MatrixMembers, position, index, passNames);
            }
        }

        for (const TextureParameter& texture : record.m_TextureParams)
            params.AddTextureParam(texture.m_Name.c_str(), texture.m_Index, texture.m_SamplerIndex, texture.m_MultiSampled, texture.m_Dim, passNames);
        // Using exactly the maximum is allowed. Past it the variant is given up, and since nobody
        // else holds the half-built object yet, it must be destroyed here.
        if (int32_t(record.m_TextureParams.size()) > caps.maxTextureUnits)
        {
            TRELM_WARNING_OBJECT(InstanceOf(shader),
                "Shader '%s' uses %d texture parameters, more than the %d supported by the current graphics device.",
                NameOf(shader), int(record.m_TextureParams.size()), caps.maxTextureUnits);
            DestroyShaderSubProgram(sub);
            return nullptr;
        }
        for (const UAVParameter& uav : record.m_UAVParams)
            params.AddUAVParam(uav.m_Name.c_str(), uav.m_Index, uav.m_OriginalIndex, passNames);
        // The same rule for random write targets, with its own limit and the same clean-up.
        if (int32_t(record.m_UAVParams.size()) > caps.maxRandomWriteTargets)
        {
            TRELM_WARNING_OBJECT(InstanceOf(shader),
                "Shader '%s' uses %d random write textures, more than the %d supported by the current graphics device.",
                NameOf(shader), int(record.m_UAVParams.size()), caps.maxRandomWriteTargets);
            DestroyShaderSubProgram(sub);
            return nullptr;
        }
        for (const SamplerParameter& sampler : record.m_Samplers)
            params.AddSampler(sampler.sampler, uint32_t(sampler.bindPoint));
        for (const BufferBinding& buffer : record.m_BufferParams)
            params.AddBufferParam(buffer.m_Name.c_str(), buffer.m_Index, passNames);
        // Comes after the last parameter is added, so the list is finalized complete.
        params.Finalize();
        return sub;
    }
}

bool CheckGpuProgramTypeSupported(int32_t programType, const Shader*)
{
    // A support result of 0 means no objection, so the comparison with 0 yields true for a usable
    // type.
    return programType == 0 || GetGpuProgramTypeSupport(programType) == 0;
}

ShaderSubProgram* CreateShaderSubProgram(const SerializedSubProgram& record, GpuProgramParameters::NameList* passNames, Shader* shader)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Tiers up to 2 must equal the active tier exactly; a higher number means the variant is not
    // tied to a tier.
    if (record.m_ShaderHardwareTier <= 2 && record.m_ShaderHardwareTier != caps.activeTier)
        return nullptr;
    // Any required bit that the device lacks survives the mask and refuses the variant; extra
    // device bits do no harm.
    if ((uint32_t(record.m_ShaderRequirements) & ~caps.shaderCaps) != 0)
        return nullptr;
    if (record.m_BlobIndex != SerializedSubProgram::kNoBlobIndex)
    {
        // Refuses by the record's own type before any program data is fetched. A record of type 0
        // leaves the decision to the type in the data.
        if (record.m_GpuProgramType != 0 && !CheckGpuProgramTypeSupported(record.m_GpuProgramType, shader))
            return nullptr;
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        if (shader != nullptr && GetSubProgramData(*shader, record.m_BlobIndex, data, length))
        {
            // Only the type is read at first, which spares a full decode for a program the device
            // can't run. Unlike in the record, type 0 is refused here.
            const int32_t type = ReadBinarySubProgramType(data, data + length);
            if (type == 0 || !CheckGpuProgramTypeSupported(type, shader))
                return nullptr;
            ShaderKeywordResolver& keywords = shader->GetKeywordResolver();
            // The keyword maps come from this shader, and problems met while decoding are
            // collected in its error list.
            if (SerializedSubProgram* read = ReadBinarySubProgram(data, data + length, *keywords.GetGlobalMap(), keywords.GetLocalMap(), &shader->GetErrors()))
            {
                // The decoded record lives only until the delete below, so the sub-program must
                // not keep pointers into it. The recursion ends as long as the decoded record
                // names no blob entry itself.
                ShaderSubProgram* result = CreateShaderSubProgram(*read, passNames, shader);
                TRELM_DELETE(read, kMemShader);
                return result;
            }
            // A failed decode doesn't end the attempt: control goes on to build from the record's
            // own code and parameters.
            TRELM_WARNING_OBJECT(InstanceOf(shader), "Failed to load GpuProgram from binary shader data in '%s'.", NameOf(shader));
        }
        else if (Renderer() != GfxDeviceRenderer::kNull)
        {
            TRELM_WARNING_OBJECT(InstanceOf(shader), "Failed to find expected binary shader data in '%s'.", NameOf(shader));
        }
    }
    // Records without a blob entry have had no type check until here.
    if (!CheckGpuProgramTypeSupported(record.m_GpuProgramType, shader))
        return nullptr;
    return Build(record, passNames, shader);
}
