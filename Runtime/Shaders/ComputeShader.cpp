/*
 * Turns the stored kernels of a compute shader into device programs and dispatches them with their
 * values and resources. CreateKernels picks the variant for the current renderer and builds one
 * runtime record per kernel, in the stored order, which the setters rely on. Constant values
 * gather in one CPU block shared by the kernels, with a dirty bit per constant buffer, while
 * textures and buffers are kept per kernel. A dispatch fills names not set explicitly from the
 * pass context's property sheet, checks the resources, hands everything to the device and then
 * runs the program.
 */
#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#define TRELM_LOG_SOURCE "Runtime/Shaders/ComputeShader"

TRELM_IMPLEMENT_OBJECT_CLASS(ComputeShader)

namespace
{
    bool IsGLRenderer(int32_t renderer) { return renderer == 8 || renderer == 11 || renderer == 17; }
    bool HasComputeSupport() { return (GetGraphicsCaps().shaderCaps & 0x4000u) != 0; }

    // The shared counter buffer holds 256 counters of 4 bytes; a counter elsewhere is refused.
    uint64_t CheckedCounter(const ComputeShaderResource& buffer, const ComputeShader& shader, const ComputeShaderKernel& kernel)
    {
        const int32_t binding = buffer.deviceData[0], offset = buffer.deviceData[1];
        if (binding < 0 || offset < 0)
            return kComputeNoCounter;
        // Offset 1020 is the last one accepted: 1024 is past the end and 1022 is not on a 4-byte
        // boundary, so both are logged. A negative binding or offset has already returned without
        // a message, as a buffer with no counter.
        if (offset < 1024 && (offset & 3) == 0)
            return buffer.GetCounterInfo();
        TRELM_ERROR_OBJECT(shader.GetInstanceID(), "ComputeShader '%s' kernel '%s': the counter of '%s' at byte %d is outside the shared counter buffer; it is not bound",
            shader.GetName(), kernel.name.GetName(), buffer.name.GetName(), offset);
        return kComputeNoCounter;
    }

    // Built-in property ids: top bits 01 vectors, 10 matrices, 11 textures.
    int BuiltinKind(int32_t id) { return int((uint32_t(id) >> 30) & 3u); }
    // Id 0x40000005 has kind 1 and index 5, and 0x80000002 has kind 2 and index 2. Kind 0 is an
    // ordinary property name.
    constexpr uint32_t kBuiltinIndexMask = 0x3FFFFFFFu;

    // Bytes a parameter spans in its buffer, where each matrix column and each array element takes
    // a 16-byte slot. A 4x4 matrix gives 4 * 16 = 64, a float array of 3 gives 48 and a lone
    // 3-vector gives 12. An arraySize of 1 counts as an array, so even a single float then gives
    // 16.
    int32_t ParamByteSize(const ComputeShaderParam& param)
    {
        const int32_t arraySize = std::max(param.arraySize, 1);
        if (param.rowCount > 1)
            return param.colCount * 16 * arraySize;
        if (param.arraySize >= 1)
            return param.arraySize * 16;
        return param.colCount * 4;
    }

    // A float into a 32-bit integer toward zero, saturated (NaN: 0).
    template<class T>
    T FloatToInteger(float value)
    {
        // NaN is the one value unequal to itself. It has to leave here, because std::clamp would
        // let it through and casting it to an integer is undefined.
        if (!(value == value))
            return 0;
        // The bounds are doubles because a float cannot hold 2147483647: it would round up to
        // 2147483648 and the cast would overflow. For int32_t, -2.7 gives -2 and 1e10 gives
        // 2147483647; for uint32_t, -2.7 gives 0.
        const double truncated = std::trunc(double(value));
        const double low = double(std::numeric_limits<T>::min());
        const double high = double(std::numeric_limits<T>::max());
        return T(std::clamp(truncated, low, high));
    }
}

void ComputeShader::RegisterClass(const char* module)
{
    GetTypeManager().RegisterType(MakeObjectTypeRegistration<ComputeShader>("ComputeShader", "", module, kClassID));
}

ComputeShader::ComputeShader(MemLabelId label)
    : NamedObject(label)
    , m_Variants(label)
    , m_Kernels(label)
    , m_Block(label)
{
}

ComputeShader::~ComputeShader()
{
    // Device objects go first: ReleaseKernels needs the kernel records and m_CBCount, which
    // ReleaseRuntimeData deletes and zeroes.
    ReleaseKernels();
    ReleaseRuntimeData();
}

void ComputeShader::AwakeFromLoad(int mode)
{
    Super::AwakeFromLoad(mode);
    // CreateKernels appends to m_Kernels, so a reload has to start from an empty list; otherwise a
    // kernel index would find the record of the previous load.
    ReleaseKernels();
    ReleaseRuntimeData();
    CreateKernels();
}

// Gives up the device objects only. The kernel records, the value block and the pending names stay
// until the next AwakeFromLoad or the destructor.
void ComputeShader::CleanupOnUnregister()
{
    ReleaseKernels();
}

// ---------------------------------------------------------------- variants and kernels
ComputeShaderVariant& ComputeShader::GetVariant(int32_t renderer, int32_t level)
{
    // The level counts only when the caller asks for the current renderer and that is a GL one;
    // the device's level then replaces the one passed in. Otherwise the first variant of the
    // renderer is taken, whatever its level.
    bool matchLevel = false;
    int32_t groupLow = 0, groupHigh = 0;
    if (renderer == kCurrentRenderer)
    {
        renderer = IsGfxDeviceValid() ? int32_t(GetGfxDevice().GetRenderer()) : 0;
        if (IsGLRenderer(renderer))
        {
            matchLevel = true;
            level = int32_t(GetGraphicsCaps().gles.level);
            const bool low = level >= 1 && level <= 5;
            groupLow = low ? 1 : 6;
            groupHigh = low ? 5 : 13;
        }
    }
    if (!matchLevel)
    {
        for (ComputeShaderVariant& variant : m_Variants)
            if (variant.targetRenderer == renderer)
                return variant;
    }
    else
    {
        for (ComputeShaderVariant& variant : m_Variants)
            if (variant.targetRenderer == renderer && variant.targetLevel == level)
                return variant;
        // Without an exact match, the highest lower level of the same group serves. At level 8
        // with variants at 5, 6 and 7, the one at 7 is taken. With only 5 there, nothing fits,
        // because 5 is outside the group 6 to 13. A variant above the device's level is not taken,
        // as it may need more than the device has.
        ComputeShaderVariant* best = nullptr;
        for (ComputeShaderVariant& variant : m_Variants)
            if (variant.targetRenderer == renderer && variant.targetLevel >= groupLow && variant.targetLevel <= groupHigh && variant.targetLevel < level
                && (best == nullptr || variant.targetLevel > best->targetLevel))
                best = &variant;
        if (best != nullptr)
            return *best;
    }
    // A miss adds a new variant instead of failing, so the caller always gets a reference. The
    // growth can move the array, which ends references returned by earlier calls.
    m_Variants.emplace_back();
    m_Variants.back().targetRenderer = renderer;
    m_Variants.back().targetLevel = level;
    return m_Variants.back();
}

void ComputeShader::CreateKernels()
{
    ComputeShaderVariant& found = GetVariant(kCurrentRenderer, 0);
    // The position is stored and not the address, because a later GetVariant may grow m_Variants
    // and move its elements.
    m_ActiveIndex = int(&found - m_Variants.data());
    ComputeShaderVariant& variant = m_Variants[size_t(m_ActiveIndex)];
    const bool gl = IsGfxDeviceValid() && IsGLRenderer(int32_t(GetGfxDevice().GetRenderer()));
    // With the list emptied first, the buffers counted further down can only be ones added while
    // the programs are bound below.
    if (gl)
        variant.constantBuffers.clear();
    GfxDevice* device = IsGfxDeviceValid() ? &GetGfxDevice() : nullptr;

    for (ComputeShaderKernel& kernel : variant.kernels)
    {
        // The record is added even without a device, so m_Kernels stays parallel to
        // variant.kernels and one index serves both.
        ComputeKernelRuntime* runtime = TRELM_NEW(ComputeKernelRuntime, GetMemoryLabel())();
        m_Kernels.push_back(runtime);
        if (device != nullptr)
        {
            core::string name = GetName();
            name += ".";
            name += kernel.name.GetName();
            runtime->program = device->CreateComputeProgram(kernel.code.data(), kernel.code.size(), name.c_str());
            // The device gets the stored kernel, the buffer list and the uniform list by address.
            // The counts and bind points below are read after this call, so they include whatever
            // it changed.
            ComputeKernelBinding binding{&kernel, &variant.constantBuffers, &runtime->uniforms};
            device->BindComputeProgramResources(runtime->program, &binding, variant.resourcesResolved);
        }
        const char* shaderName = GetName();
        const char* kernelName = kernel.name.GetName();
        // Logs an excess and returns the smaller number, which keeps the loops below inside the
        // fixed arrays of the runtime record. Entries past the limit get no slot. For constant
        // buffers only the message matters, as m_CBCount carries their limit.
        auto capped = [&](size_t count, int capacity, const char* what) {
            if (count > size_t(capacity))
                TRELM_ERROR_OBJECT(GetInstanceID(), "There are more %s (%d) than the maximum supported (%d) in ComputeShader '%s' kernel '%s'.", what, int(count), capacity,
                    shaderName, kernelName);
            return int(std::min(count, size_t(capacity)));
        };
        capped(kernel.cbs.size(), kComputeMaxConstantBuffers, "constant buffers");
        runtime->textureCount = capped(kernel.textures.size(), kComputeMaxTextures, "textures");
        runtime->samplerCount = capped(kernel.builtinSamplers.size(), kComputeMaxSamplers, "texture samplers");
        runtime->inBufferCount = capped(kernel.inBuffers.size(), kComputeMaxInBuffers, "buffers");
        runtime->outBufferCount = capped(kernel.outBuffers.size(), kComputeMaxOutBuffers, "uavs");

        // Indexed by the variant's buffer order, not the kernel's. If a kernel uses only the
        // variant's third buffer, at bind point 0, the array reads -1, -1, 0, -1 and so on, where
        // -1 marks a buffer the kernel does not use.
        std::fill(runtime->cbBindPoints, runtime->cbBindPoints + kComputeMaxConstantBuffers, -1);
        for (const ComputeShaderResource& cb : kernel.cbs)
            for (size_t j = 0; j < variant.constantBuffers.size() && j < size_t(kComputeMaxConstantBuffers); ++j)
                if (variant.constantBuffers[j].name.index == cb.name.index)
                {
                    runtime->cbBindPoints[j] = cb.bindPoint;
                    break;
                }
        for (int i = 0; i < runtime->textureCount; ++i)
        {
            const ComputeShaderResource& texture = kernel.textures[size_t(i)];
            runtime->textures[i] = ComputeKernelTexture{texture.bindPoint, texture.samplerBindPoint, 0, 2};
            // Resource names start as pending, 3 for a texture and 5 for a buffer, so a dispatch
            // looks them up in the property sheet until an explicit set erases them. If a name is
            // in several lists, the kind written last stays.
            runtime->pendingResources[texture.name.index] = 3;
        }
        for (int i = 0; i < runtime->samplerCount; ++i)
            runtime->samplers[i] = kernel.builtinSamplers[size_t(i)];
        for (int i = 0; i < runtime->inBufferCount; ++i)
        {
            const ComputeShaderResource& buffer = kernel.inBuffers[size_t(i)];
            runtime->inBuffers[i] = ComputeKernelInBuffer{buffer.bindPoint, CheckedCounter(buffer, *this, kernel), 0};
            runtime->pendingResources[buffer.name.index] = 5;
        }
        for (int i = 0; i < runtime->outBufferCount; ++i)
        {
            const ComputeShaderResource& buffer = kernel.outBuffers[size_t(i)];
            runtime->outBuffers[i] = ComputeKernelOutBuffer{buffer.bindPoint, CheckedCounter(buffer, *this, kernel), 0, 0, 2, 0};
            runtime->pendingResources[buffer.name.index] = 5;
        }
    }

    // The block, its offsets, sizes and handles and every kernel's bind points hold 16 buffers:
    // the ones past them are refused (their layout stays in the data, unused).
    if (variant.constantBuffers.size() > size_t(kComputeMaxConstantBuffers))
        TRELM_ERROR_OBJECT(GetInstanceID(), "There are more constant buffers (%d) than the maximum supported (%d) in ComputeShader '%s' kernel '%s'.",
            int(variant.constantBuffers.size()), kComputeMaxConstantBuffers, GetName(), variant.kernels.empty() ? "" : variant.kernels[0].name.GetName());
    m_CBCount = int(std::min(variant.constantBuffers.size(), size_t(kComputeMaxConstantBuffers)));
    uint32_t total = 0;
    for (int i = 0; i < m_CBCount; ++i)
    {
        // Buffers lie end to end in the block: sizes 64 and 32 give offsets 0 and 64 and a block
        // of 96 bytes. A negative or oversized byteSize becomes 0, and SetValue then drops the
        // values for that buffer, since any place in it is already at its end.
        m_CBOffsets[i] = total;
        // Stored data: a size no device buffer can hold would ask for gigabytes here.
        const ComputeShaderCB& buffer = variant.constantBuffers[size_t(i)];
        if (buffer.byteSize > kComputeMaxConstantBufferBytes)
            TRELM_ERROR_OBJECT(GetInstanceID(), "Constant buffer '%s' (%d bytes) is larger than the maximum supported (%d) in ComputeShader '%s'.",
                buffer.name.GetName(), int(buffer.byteSize), int(kComputeMaxConstantBufferBytes), GetName());
        m_CBSizes[i] = buffer.byteSize > kComputeMaxConstantBufferBytes ? 0u : uint32_t(std::max(buffer.byteSize, 0));
        total += m_CBSizes[i];
        // Starts out dirty, so the zeroed contents also count as data the device does not have
        // yet.
        m_DirtyMask |= 1u << i;
    }
    m_Block.resize_initialized(total, 0);
    if (device != nullptr && m_CBCount > 0)
        device->CreateComputeConstBuffers(m_CBCount, m_CBSizes, m_CBHandles);

    for (int i = 0; i < m_CBCount; ++i)
        for (const ComputeShaderParam& param : variant.constantBuffers[size_t(i)].params)
        {
            // The first parameter of a name is the one recorded. SetValue searches the buffers in
            // the same order, so the recorded buffer is the one it writes.
            if (m_PendingValues.count(param.name.index) != 0)
                continue;
            // One column gives kind 0 (floats), one row of several columns gives 1 (vectors) and
            // the rest give 2 (matrices). ApplyPendingValues passes this number to the sheet as
            // the entry type to look for.
            const int32_t kind = param.colCount == 1 ? 0 : (param.rowCount == 1 ? 1 : 2);
            m_PendingValues[param.name.index] = ComputePendingValue{kind, std::max(param.arraySize, 1), i};
        }
}

void ComputeShader::ReleaseKernels()
{
    GfxDevice* device = IsGfxDeviceValid() ? &GetGfxDevice() : nullptr;
    for (ComputeKernelRuntime* kernel : m_Kernels)
    {
        if (device != nullptr)
            device->DestroyComputeProgram(kernel->program);
        // Clearing the handle here and the buffer ids below lets this method run twice, as it does
        // when CleanupOnUnregister is followed by the destructor: the second pass no longer names
        // objects already destroyed. With the uniforms gone, SetValue also stops reaching this
        // program.
        kernel->program = ComputeProgramHandle();
        kernel->uniforms.clear_dealloc();
    }
    if (device != nullptr && m_CBCount > 0)
        device->DestroyComputeConstBuffers(m_CBCount, m_CBHandles);
    std::fill(m_CBHandles, m_CBHandles + kComputeMaxConstantBuffers, 0u);
}

void ComputeShader::ReleaseRuntimeData()
{
    for (ComputeKernelRuntime* kernel : m_Kernels)
        TRELM_DELETE(kernel, GetMemoryLabel());
    m_Kernels.clear();
    m_Block.clear_dealloc();
    m_CBCount = 0;
    m_DirtyMask = 0;
    m_PendingValues.clear();
}

// Returns the kernel's position in the active variant, which is the index that the setters and
// dispatches take. A miss logs the name and returns -1, which their range checks turn away.
int ComputeShader::FindKernel(int32_t nameID)
{
    const ComputeShaderVariant* variant = GetActiveVariant();
    if (variant != nullptr)
        for (size_t i = 0; i < variant->kernels.size(); ++i)
            if (variant->kernels[i].name.index == nameID)
                return int(i);
    FastPropertyName name;
    name.index = nameID;
    TRELM_ERROR_OBJECT(GetInstanceID(), "Kernel '%s' not found", name.GetName());
    return -1;
}

// ---------------------------------------------------------------- values and resources
void ComputeShader::SetValue(int32_t nameID, const void* bytes, size_t size, bool fromSheet)
{
    // An explicit value ends the sheet's claim on the name, so later dispatches do not overwrite
    // it. The claim comes back only when CreateKernels records the names again.
    if (!fromSheet)
        m_PendingValues.erase(nameID);
    const ComputeShaderVariant* variant = GetActiveVariant();
    if (variant == nullptr || bytes == nullptr)
        return;
    for (int i = 0; i < m_CBCount; ++i)
    {
        for (const ComputeShaderParam& param : variant->constantBuffers[size_t(i)].params)
        {
            if (param.name.index != nameID)
                continue;
            const size_t paramSize = size_t(std::max(ParamByteSize(param), 0));
            uint64_t place = uint64_t(m_CBOffsets[i]) + uint64_t(uint32_t(param.offset));
            size_t count = std::min(paramSize, size);
            // A parameter reaching past its buffer (stored data) is cut at the buffer's end.
            const uint64_t end = uint64_t(m_CBOffsets[i]) + m_CBSizes[i];
            if (param.offset < 0 || place >= end)
                return;
            // In a 32-byte buffer, a 16-byte parameter at offset 24 keeps 32 - 24 = 8 bytes.
            // Without this cut the copy would run into the next buffer's part of the block, or
            // past the block's end. A source shorter than the parameter leaves the remaining bytes
            // as they were.
            count = size_t(std::min<uint64_t>(count, end - place));
            dynamic_array<uint8_t> converted(kMemTempAlloc);
            const uint8_t* source = static_cast<const uint8_t*>(bytes);
            // Sheet values are floats, so integer parameters need them converted: type 5 to
            // unsigned, 1 and 4 to signed. An explicit set is copied byte for byte, so its caller
            // must already supply the parameter's own format.
            if (fromSheet && (param.type == 1 || param.type == 4 || param.type == 5))
            {
                converted.resize_initialized(size - size % 4, 0);
                for (size_t k = 0; k + 4 <= size; k += 4)
                {
                    float value;
                    std::memcpy(&value, source + k, 4);
                    if (param.type == 5)
                    {
                        const uint32_t integer = FloatToInteger<uint32_t>(value);
                        std::memcpy(converted.data() + k, &integer, 4);
                    }
                    else
                    {
                        const int32_t integer = FloatToInteger<int32_t>(value);
                        std::memcpy(converted.data() + k, &integer, 4);
                    }
                }
                source = converted.data();
                count = std::min(count, converted.size());
            }
            uint8_t* destination = m_Block.data() + place;
            const uint32_t bit = 1u << i;
            // A dirty buffer needs no compare, as its bit is already set. A clean one is marked
            // only when the bytes differ, so a sheet that gives the same value on every dispatch
            // does not make the buffer dirty again.
            if ((m_DirtyMask & bit) != 0 || std::memcmp(destination, source, count) != 0)
            {
                std::memcpy(destination, source, count);
                m_DirtyMask |= bit;
            }
            // The first match ends the search. A parameter of the same name in a later buffer is
            // not written, and the uniforms below are reached only when no constant buffer has the
            // name.
            return;
        }
    }
    GfxDevice* device = IsGfxDeviceValid() ? &GetGfxDevice() : nullptr;
    if (device == nullptr)
        return;
    // Uniforms belong to single programs, so the value goes to each kernel that lists the name.
    for (ComputeKernelRuntime* kernel : m_Kernels)
        for (const GpuValueParameter& uniform : kernel->uniforms)
            if (uniform.nameID == nameID)
                device->SetComputeUniform(kernel->program, &uniform, size, bytes);
}

// Stores the texture in every sampled slot of the name and in the first output slot of the name. A
// name the kernel does not have is ignored and still returns true; only a bad kernel index or an
// output texture without random write returns false.
bool ComputeShader::SetTexture(int kernelIndex, int32_t nameID, TextureID texture, int32_t dimension, int mipLevel, bool fromSheet, bool notRandomWrite)
{
    if (kernelIndex < 0 || kernelIndex >= GetKernelCount())
        return false;
    ComputeKernelRuntime& kernel = *m_Kernels[size_t(kernelIndex)];
    const ComputeShaderKernel& records = GetActiveVariant()->kernels[size_t(kernelIndex)];
    if (!fromSheet)
        kernel.pendingResources.erase(nameID);
    for (int i = 0; i < kernel.textureCount; ++i)
        if (records.textures[size_t(i)].name.index == nameID)
        {
            kernel.textures[i].texture = texture;
            kernel.textures[i].dimension = dimension;
        }
    for (int i = 0; i < kernel.outBufferCount; ++i)
    {
        if (records.outBuffers[size_t(i)].name.index != nameID)
            continue;
        if (notRandomWrite)
        {
            TRELM_ERROR("Attempting to bind Texture ID %d as UAV, the texture wasn't created with the UAV usage flag set!", int(texture));
            return false;
        }
        ComputeKernelOutBuffer& out = kernel.outBuffers[i];
        out.texture = texture;
        out.dimension = dimension;
        out.mipLevel = uint8_t(mipLevel);
        // An output slot can hold a texture or a buffer, and this bit in the bind point tells
        // which. SetBuffer clears it again, so the setter called last decides.
        out.bindPoint = int32_t(uint32_t(out.bindPoint) | kComputeOutTextureBit);
        break;
    }
    return true;
}

// Stores the id in the first input slot and the first output slot of the name. As in SetTexture,
// an unknown name is ignored and returns true. The id is not looked up here; 0 counts as not set
// when a dispatch checks the slots.
bool ComputeShader::SetBuffer(int kernelIndex, int32_t nameID, ComputeBufferID buffer, bool fromSheet)
{
    if (kernelIndex < 0 || kernelIndex >= GetKernelCount())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Kernel index (%i) out of range", kernelIndex);
        return false;
    }
    ComputeKernelRuntime& kernel = *m_Kernels[size_t(kernelIndex)];
    const ComputeShaderKernel& records = GetActiveVariant()->kernels[size_t(kernelIndex)];
    if (!fromSheet)
        kernel.pendingResources.erase(nameID);
    for (int i = 0; i < kernel.inBufferCount; ++i)
        if (records.inBuffers[size_t(i)].name.index == nameID)
        {
            kernel.inBuffers[i].buffer = buffer;
            break;
        }
    for (int i = 0; i < kernel.outBufferCount; ++i)
        if (records.outBuffers[size_t(i)].name.index == nameID)
        {
            kernel.outBuffers[i].buffer = buffer;
            kernel.outBuffers[i].bindPoint = int32_t(uint32_t(kernel.outBuffers[i].bindPoint) & ~kComputeOutTextureBit);
            break;
        }
    return true;
}

// ---------------------------------------------------------------- dispatch
void ComputeShader::ApplyPendingValues(const ShaderPassContext& context, const int32_t* bindPoints)
{
    const ShaderPropertySheet& sheet = context.m_Properties;
    const GfxBuiltinState& builtins = GetGfxDevice().GetBuiltinState();
    // The map changes only through explicit sets; SetValue from the sheet keeps entries.
    for (const auto& [id, pending] : m_PendingValues)
    {
        // A negative bind point has two causes: the kernel does not use the buffer (-1), or the
        // sheet supplies the whole buffer and PrepareDispatch has set the top bit. Either way the
        // block needs no value for it now.
        if (pending.constantBuffer < 0 || pending.constantBuffer >= m_CBCount || bindPoints[pending.constantBuffer] < 0)
            continue;
        if (BuiltinKind(id) != 0)
        {
            const uint32_t index = uint32_t(id) & kBuiltinIndexMask;
            if (BuiltinKind(id) == 1 && index < uint32_t(kBuiltinVectorParamCount))
                SetValue(id, &builtins.vectors[index], 16, true);
            else if (BuiltinKind(id) == 2 && index < uint32_t(kBuiltinMatrixParamCount))
                SetValue(id, &builtins.matrices[index], 64, true);
            // Built-in ids do not go on to the sheet, even when the index is out of range or the
            // kind is 3.
            continue;
        }
        int kind = pending.kind;
        int32_t entry = sheet.FindEntry(id, kind);
        // The sheet may hold a vector array as matrices. For 8 vectors and 2 matrices the count
        // below is min(8, 2) = 2, and 2 * 64 = 128 bytes fill all eight. For a lone 4-vector,
        // SetValue cuts the 64 bytes to 16.
        if (entry < 0 && kind == 1)
        {
            entry = sheet.FindEntry(id, kShaderPropMatrix);
            kind = 2;
        }
        if (entry < 0)
            continue;
        const uint32_t desc = sheet.GetDesc(entry);
        // Taking the smaller count keeps the read inside the sheet's entry. If the sheet has 2
        // elements for an array of 5, the last 3 keep their earlier values.
        const int32_t count = std::min(pending.count, std::max(ShaderPropertySheet::GetArraySize(desc), 1));
        const uint8_t* values = sheet.GetValueBytes() + ShaderPropertySheet::GetOffset(desc);
        if (kind == 0 && count <= 1)
            SetValue(id, values, 4, true);
        else if (kind == 0)
        {
            // Several floats: one at the start of each 16-byte slot.
            dynamic_array<float> slots(size_t(count) * 4, 0.0f, kMemTempAlloc);
            // Three floats land at bytes 0, 16 and 32 of 48, the spacing ParamByteSize counts for
            // arrays. A plain copy would put all three in the first slot.
            for (int32_t k = 0; k < count; ++k)
                std::memcpy(&slots[size_t(k) * 4], values + size_t(k) * 4, 4);
            SetValue(id, slots.data(), size_t(count) * 16, true);
        }
        else
            SetValue(id, values, size_t(count) * (kind == 1 ? 16 : 64), true);
    }
}

// Checks and binds everything for one kernel without starting it. The order matters: the sheet's
// constant buffers are found before the pending values, which skip them, and the pending resources
// are filled in before the tests for unset ones. After a false result the caller must not
// dispatch, as the bindings may be incomplete.
bool ComputeShader::PrepareDispatch(int kernelIndex, ShaderPassContext* context)
{
    if (!HasComputeSupport() || !IsGfxDeviceValid())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Platform does not support compute shaders");
        return false;
    }
    if (kernelIndex < 0 || kernelIndex >= GetKernelCount())
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Kernel index (%i) out of range", kernelIndex);
        return false;
    }
    ComputeKernelRuntime& kernel = *m_Kernels[size_t(kernelIndex)];
    if (kernel.program.object == nullptr)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Kernel at index (%i) is invalid", kernelIndex);
        return false;
    }
    if (context == nullptr)
        context = GetDefaultPassContextIfAny();
    if (context == nullptr)
    {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Compute shader (%s): no pass context to take values from", GetName());
        return false;
    }
    // The device makes the program current before its buffers and resources arrive (Metal binds
    // them on the program's compute encoder; the GL device binds at dispatch).
    GetGfxDevice().SetComputeProgram(&kernel.program);
    const ShaderPropertySheet& sheet = context->m_Properties;
    const ComputeShaderVariant& variant = *GetActiveVariant();
    const ComputeShaderKernel& records = variant.kernels[size_t(kernelIndex)];

    ConstantBufferID handles[kComputeMaxConstantBuffers] = {};
    int32_t bindPoints[kComputeMaxConstantBuffers];
    uint32_t sizes[kComputeMaxConstantBuffers] = {};
    uint32_t offsets[kComputeMaxConstantBuffers] = {};
    // Local copies, so that a constant buffer named by the sheet replaces the shader's own for
    // this dispatch only.
    std::copy(m_CBHandles, m_CBHandles + kComputeMaxConstantBuffers, handles);
    std::copy(kernel.cbBindPoints, kernel.cbBindPoints + kComputeMaxConstantBuffers, bindPoints);
    std::copy(m_CBSizes, m_CBSizes + kComputeMaxConstantBuffers, sizes);
    std::copy(m_CBOffsets, m_CBOffsets + kComputeMaxConstantBuffers, offsets);
    for (int j = 0; j < m_CBCount; ++j)
    {
        const int32_t entry = sheet.FindEntry(variant.constantBuffers[size_t(j)].name.index, kShaderPropConstantBuffer);
        if (entry < 0)
            continue;
        // The entry holds three integers: buffer id, offset and size. An id of 0 leaves the
        // shader's own buffer in place.
        int32_t value[3];
        std::memcpy(value, sheet.GetValueBytes() + ShaderPropertySheet::GetOffset(sheet.GetDesc(entry)), sizeof(value));
        if (value[0] == 0)
            continue;
        handles[j] = ConstantBufferID(value[0]);
        offsets[j] = uint32_t(value[1]);
        sizes[j] = uint32_t(value[2]);
        // The top bit marks a buffer that comes from the sheet and makes its bind point negative.
        // For a buffer this kernel does not use nothing changes, since -1 already has that bit
        // set.
        bindPoints[j] = int32_t(uint32_t(bindPoints[j]) | 0x80000000u);
        m_DirtyMask |= 1u << j;
    }
    ApplyPendingValues(*context, bindPoints);

    // The pending map is walked on a copy: the setters only erase explicit entries, but keep
    // the walk independent of them.
    const std::map<int32_t, int32_t> pending = kernel.pendingResources;
    for (const auto& [id, kind] : pending)
    {
        // Both setters are called with fromSheet true, which keeps the name pending, so the next
        // dispatch asks its own sheet again. A name the sheet lacks keeps whatever its slot held
        // before.
        if (kind == 5)
        {
            const int32_t entry = sheet.FindEntry(id, kShaderPropBuffer);
            if (entry >= 0)
            {
                int32_t buffer = 0;
                std::memcpy(&buffer, sheet.GetValueBytes() + ShaderPropertySheet::GetOffset(sheet.GetDesc(entry)), 4);
                SetBuffer(kernelIndex, id, buffer, true);
            }
        }
        else
        {
            const int32_t entry = sheet.FindEntry(id, kShaderPropTexture);
            if (entry >= 0)
            {
                const ShaderTextureValue* value = sheet.GetTextureValue(int32_t(ShaderPropertySheet::GetOffset(sheet.GetDesc(entry))));
                SetTexture(kernelIndex, id, TextureID(value->textureID), value->dimension, 0, true, false);
            }
        }
    }

    const char* shaderName = GetName();
    auto notSet = [&](const ComputeShaderResource& resource) {
        TRELM_ERROR_OBJECT(GetInstanceID(), "Compute shader (%s): Property (%s) at kernel index (%i) is not set", shaderName, resource.name.GetName(), kernelIndex);
        return false;
    };
    for (int i = 0; i < kernel.textureCount; ++i)
    {
        const ComputeShaderResource& resource = records.textures[size_t(i)];
        if (kernel.textures[i].texture == 0)
            return notSet(resource);
        // A texDimension of -1 accepts any dimension.
        if (resource.texDimension != -1 && kernel.textures[i].dimension != resource.texDimension)
        {
            TRELM_ERROR("Compute shader (%s): Property (%s) at kernel index (%i) has mismatching texture dimension (expected %d, got %d)", shaderName, resource.name.GetName(),
                kernelIndex, resource.texDimension, kernel.textures[i].dimension);
            return false;
        }
    }
    for (int i = 0; i < kernel.inBufferCount; ++i)
        if (kernel.inBuffers[i].buffer == 0)
            return notSet(records.inBuffers[size_t(i)]);
    for (int i = 0; i < kernel.outBufferCount; ++i)
    {
        const ComputeShaderResource& resource = records.outBuffers[size_t(i)];
        const ComputeKernelOutBuffer& out = kernel.outBuffers[i];
        // Only the id that the bit selects is tested, so a texture left over from before a
        // SetBuffer does no harm. A buffer with "_counterBuf" in its name may stay unset.
        if ((uint32_t(out.bindPoint) & kComputeOutTextureBit) != 0)
        {
            if (out.texture == 0)
                return notSet(resource);
            if (resource.texDimension != -1 && out.dimension != resource.texDimension)
            {
                TRELM_ERROR("Compute shader (%s): Property (%s) at kernel index (%i) has mismatching output texture dimension (expected %d, got %d)", shaderName,
                    resource.name.GetName(), kernelIndex, resource.texDimension, out.dimension);
                return false;
            }
        }
        else if (out.buffer == 0 && std::strstr(resource.name.GetName(), "_counterBuf") == nullptr)
            return notSet(resource);
    }

    GfxDevice& device = GetGfxDevice();
    // Handles, sizes, offsets and bind points are the local copies with the sheet's replacements;
    // the mask and the block are the members shared by all kernels.
    device.UpdateComputeConstantBuffers(m_CBCount, handles, m_DirtyMask, m_Block.size(), m_Block.data(), sizes, offsets, bindPoints);

    // The slots are split into parallel arrays, the form ComputeResourceList takes. The arrays
    // have the maximum sizes and CreateKernels capped the counts, so the loops stay inside them.
    int32_t textureBindPoints[kComputeMaxTextures], textureSamplers[kComputeMaxTextures], textureDimensions[kComputeMaxTextures];
    TextureID textures[kComputeMaxTextures];
    for (int i = 0; i < kernel.textureCount; ++i)
    {
        textureBindPoints[i] = kernel.textures[i].bindPoint;
        textureSamplers[i] = kernel.textures[i].samplerBindPoint;
        textures[i] = kernel.textures[i].texture;
        textureDimensions[i] = kernel.textures[i].dimension;
    }
    uint32_t samplerValues[kComputeMaxSamplers];
    int32_t samplerBindPoints[kComputeMaxSamplers];
    for (int i = 0; i < kernel.samplerCount; ++i)
    {
        samplerValues[i] = kernel.samplers[i].sampler;
        samplerBindPoints[i] = kernel.samplers[i].bindPoint;
    }
    int32_t inBindPoints[kComputeMaxInBuffers];
    ComputeBufferID inBuffers[kComputeMaxInBuffers];
    uint64_t inCounters[kComputeMaxInBuffers];
    for (int i = 0; i < kernel.inBufferCount; ++i)
    {
        inBindPoints[i] = kernel.inBuffers[i].bindPoint;
        inBuffers[i] = kernel.inBuffers[i].buffer;
        inCounters[i] = kernel.inBuffers[i].counter;
    }
    int32_t outBindPoints[kComputeMaxOutBuffers], outDimensions[kComputeMaxOutBuffers];
    ComputeBufferID outBuffers[kComputeMaxOutBuffers];
    TextureID outTextures[kComputeMaxOutBuffers];
    uint8_t outMips[kComputeMaxOutBuffers];
    uint64_t outCounters[kComputeMaxOutBuffers];
    for (int i = 0; i < kernel.outBufferCount; ++i)
    {
        const ComputeKernelOutBuffer& out = kernel.outBuffers[i];
        outBindPoints[i] = out.bindPoint;
        outBuffers[i] = out.buffer;
        outTextures[i] = out.texture;
        outDimensions[i] = out.dimension;
        outMips[i] = out.mipLevel;
        outCounters[i] = out.counter;
    }
    // The list only points into this stack frame, so its contents are good for the
    // UpdateComputeResources call and no longer.
    ComputeResourceList list;
    list.textureCount = kernel.textureCount;
    list.textureBindPoints = textureBindPoints;
    list.textureSamplerBindPoints = textureSamplers;
    list.textures = textures;
    list.textureDimensions = textureDimensions;
    list.samplerCount = kernel.samplerCount;
    list.samplers = samplerValues;
    list.samplerBindPoints = samplerBindPoints;
    list.inBufferCount = kernel.inBufferCount;
    list.inBufferBindPoints = inBindPoints;
    list.inBuffers = inBuffers;
    list.inBufferCounters = inCounters;
    list.outCount = kernel.outBufferCount;
    list.outBindPoints = outBindPoints;
    list.outBuffers = outBuffers;
    list.outTextures = outTextures;
    list.outMipLevels = outMips;
    list.outDimensions = outDimensions;
    list.outCounters = outCounters;
    device.UpdateComputeResources(&list);
    return true;
}

bool ComputeShader::Dispatch(int kernelIndex, int x, int y, int z, ShaderPassContext* context)
{
    if (!PrepareDispatch(kernelIndex, context))
        return false;
    // Tested after PrepareDispatch, so a refused size has already changed the bindings. The dirty
    // bits stay set, and the next dispatch passes them on again.
    if (x < 1 || y < 1 || z < 1)
    {
        TRELM_ERROR("Thread group size must be above zero");
        return false;
    }
    ComputeKernelRuntime& kernel = *m_Kernels[size_t(kernelIndex)];
    GetGfxDevice().DispatchComputeProgram(kernel.program, x, y, z);
    // Only the buffers this kernel binds are cleared. With mask 3 and bind points 0 and -1 the
    // mask becomes 2: the second buffer stays dirty for a later kernel that does use it.
    for (int j = 0; j < m_CBCount; ++j)
        if (kernel.cbBindPoints[j] >= 0)
            m_DirtyMask &= ~(1u << j);
    return true;
}

// Takes the group counts from the argument buffer at offset, so there are no sizes to test here as
// Dispatch does. The id is resolved at each call by walking the list of live buffers, and an id
// not found there reaches the device as null.
bool ComputeShader::DispatchIndirect(int kernelIndex, ComputeBufferID arguments, uint32_t offset, ShaderPassContext* context)
{
    if (!PrepareDispatch(kernelIndex, context))
        return false;
    ComputeKernelRuntime& kernel = *m_Kernels[size_t(kernelIndex)];
    ComputeBuffer* buffer = ComputeBuffer::FindByID(arguments);
    GetGfxDevice().DispatchComputeProgramIndirect(kernel.program, buffer != nullptr ? buffer->GetGfxBuffer() : nullptr, offset);
    // The same rule as in Dispatch: buffers with a bind point of -1 in this kernel keep their
    // dirty bit.
    for (int j = 0; j < m_CBCount; ++j)
        if (kernel.cbBindPoints[j] >= 0)
            m_DirtyMask &= ~(1u << j);
    return true;
}
