// The OpenGL ES device's compute work: compute programs and their reflection into the kernel
// records, compute constant buffers, loose uniforms, the resources of a dispatch (textures,
// storage buffers with their append counters, images), dispatches, random-write targets and
// the compute-buffer data operations. Every write by a GPU program stamps the resource with the
// barrier clock; every read schedules or issues the barrier of its kind (GfxDeviceGLESDraw.cpp).

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>
#include <cstring>
#include <string>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/opengles/GfxDeviceGLES"

namespace
{
    // Barrier kinds (index into the device's 13 kinds) and their GL bits.
    constexpr int kKindTextureFetch = 3;
    // A kind is a position in the device's barrier table, not a bit number: image access is kind
    // 4, but its GL bit is 0x20.
    constexpr int kKindImageAccess = 4;
    constexpr int kKindCommand = 5;
    constexpr int kKindBufferUpdate = 9;
    constexpr int kKindAtomicCounter = 11;
    constexpr int kKindShaderStorage = 12;
    constexpr uint32_t kBitTextureFetch = GL_TEXTURE_FETCH_BARRIER_BIT;
    constexpr uint32_t kBitImageAccess = GL_SHADER_IMAGE_ACCESS_BARRIER_BIT;
    constexpr uint32_t kBitCommand = GL_COMMAND_BARRIER_BIT;
    constexpr uint32_t kBitBufferUpdate = GL_BUFFER_UPDATE_BARRIER_BIT;
    constexpr uint32_t kBitAtomicCounter = GL_ATOMIC_COUNTER_BARRIER_BIT;
    constexpr uint32_t kBitShaderStorage = GL_SHADER_STORAGE_BARRIER_BIT;

    // Each slot holds one 32-bit counter, so slot n starts at byte n * 4.
    constexpr int kCounterBufferSize = GfxDeviceGLES::kCounterSlots * 4;
    // The graphics format a texture buffer reads its bytes as (32-bit floats).
    constexpr uint32_t kTextureBufferFormat = 49;

    // The object a program handle points to. CreateComputeProgram allocates it and
    // DestroyComputeProgram frees it.
    struct ComputeProgramGLES
    {
        uint32_t program = 0;
    };

    // An empty handle gives 0, which the callers take as "no program" and leave at once.
    uint32_t ProgramName(ComputeProgramHandle handle)
    {
        return handle.object != nullptr ? static_cast<ComputeProgramGLES*>(handle.object)->program : 0;
    }

    bool HasCompute() { return (GetGraphicsCaps().shaderCaps & 0x4000u) != 0; }

    // Dimensions not listed, 2 among them, are taken as plain 2D textures.
    uint32_t TextureTargetOfDimension(int dimension)
    {
        switch (dimension)
        {
            case 3: return GL_TEXTURE_3D;
            case 4: return GL_TEXTURE_CUBE_MAP;
            case 5: return GL_TEXTURE_2D_ARRAY;
            case 6: return GL_TEXTURE_CUBE_MAP_ARRAY;
            default: return GL_TEXTURE_2D;
        }
    }

    // Returns a pointer into the array, so it is valid only until the array grows or loses
    // elements.
    template<class T>
    T* FindByName(dynamic_array<T>& items, int32_t name)
    {
        for (T& item : items)
            if (item.name.index == name)
                return &item;
        return nullptr;
    }

    ComputeShaderResource MakeResource(int32_t name, int32_t bindPoint)
    {
        ComputeShaderResource resource;
        resource.name.index = name;
        resource.bindPoint = bindPoint;
        return resource;
    }
}

// ---------------------------------------------------------------- programs
ComputeProgramHandle GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    // Each failure in here ends in an empty handle, which the other program methods accept and
    // ignore.
    if (!HasCompute() || code == nullptr || size == 0)
        return ComputeProgramHandle();
    // The stored code may or may not end in a terminator.
    const std::string source(reinterpret_cast<const char*>(code), strnlen(reinterpret_cast<const char*>(code), size));
    GLuint shader = m_Api.CreateShader(5, source.c_str());
    if (!m_Api.CheckShader(shader))
        return ComputeProgramHandle();
    GLuint program = m_Api.CreateComputeProgram(shader);
    // Detached before it is deleted, since GL only marks a shader for deletion while a program
    // still holds it.
    m_Api.glDetachShader(program, shader);
    m_Api.DeleteShader(shader);
    // Starts as a failure, so a query that writes nothing does not count as a linked program.
    GLint linked = 0;
    m_Api.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        TRELM_ERROR("ERROR: Unable to link compute shader!");
        m_Api.DeleteProgram(program);
        return ComputeProgramHandle();
    }
    if (name != nullptr)
        m_Api.ObjectLabel(kLabelProgram, program, name);
    ComputeProgramGLES* cell = TRELM_NEW(ComputeProgramGLES, kMemGfxDevice)();
    cell->program = program;
    ComputeProgramHandle handle;
    handle.object = cell;
    return handle;
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgramHandle& handle)
{
    if (handle.object == nullptr)
        return;
    ComputeProgramGLES* cell = static_cast<ComputeProgramGLES*>(handle.object);
    // GL keeps a deleted program alive while it is current, and the cached name would filter the
    // first use of a new program given the same name. Switching to 0 avoids both.
    if (m_Api.GetCaches().program == cell->program)
        UseProgram(0);
    m_Api.DeleteProgram(cell->program);
    TRELM_DELETE(cell, kMemGfxDevice);
    // Makes a second destroy of the same handle do nothing.
    handle.object = nullptr;
}

// Fills a kernel record from the linked program. With update set, the existing lists keep their
// entries and only get new binding points; without it they are rebuilt. Constant buffer layouts
// and uniforms go into the lists of the binding record, not into the kernel.
void GfxDeviceGLES::BindComputeProgramResources(ComputeProgramHandle handle, const void* resources, bool update)
{
    const ComputeKernelBinding* binding = static_cast<const ComputeKernelBinding*>(resources);
    const uint32_t program = ProgramName(handle);
    if (program == 0 || binding == nullptr || binding->kernel == nullptr || binding->constantBuffers == nullptr || binding->uniforms == nullptr)
        return;
    ComputeShaderKernel& kernel = *binding->kernel;
    // Without the update flag the lists are rebuilt from the program; a storage buffer keeps
    // the side (read or random-write) the stored kernel gave its name, as GL cannot tell.
    dynamic_array<ComputeShaderResource> storedOutputs(kMemTempAlloc);
    if (!update)
    {
        // Copied before the clear below, because the rebuild still looks names up in the old
        // random-write list.
        storedOutputs = kernel.outBuffers;
        kernel.textures.clear();
        kernel.builtinSamplers.clear();
        kernel.inBuffers.clear();
        kernel.outBuffers.clear();
    }
    // Cleared in both modes, as the loop over constant buffers refills this list completely.
    kernel.cbs.clear();

    UseProgram(program);
    GpuProgramParameters params;
    ReflectedNamesGLES glNames;
    ReflectProgramParametersGLES(program, params, nullptr, glNames);
    GLint groupSize[3] = {0, 0, 0};
    m_Api.glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, groupSize);
    // A negative answer is raised to 0 before the cast, which would otherwise turn -1 into
    // 4294967295.
    for (int i = 0; i < 3; ++i)
        kernel.threadGroupSize[i] = uint32_t(std::max(groupSize[i], 0));

    for (const GpuValueParameter& value : params.GetValues())
        binding->uniforms->push_back(value);

    for (const GpuConstantBuffer& reflected : params.GetConstantBuffers())
    {
        // A layout already known by this name is reused, so kernels that share a constant buffer
        // end up with one entry.
        ComputeShaderCB* layout = FindByName(*binding->constantBuffers, reflected.nameID);
        if (layout == nullptr)
        {
            binding->constantBuffers->emplace_back();
            layout = &binding->constantBuffers->back();
            layout->name.index = reflected.nameID;
        }
        // The size only grows: with 64 bytes stored and 48 reflected it stays 64, enough for each
        // program seen so far.
        if (layout->byteSize < reflected.size)
            layout->byteSize = reflected.size;
        // Members are recorded once, from the first program that reports them; an already filled
        // layout is left alone.
        if (layout->params.empty())
        {
            for (const GpuValueParameter& member : reflected.values)
            {
                ComputeShaderParam param;
                param.name.index = member.nameID;
                param.type = member.type;
                param.offset = member.index;
                param.arraySize = member.arraySize;
                param.rowCount = member.rows;
                param.colCount = member.columns;
                layout->params.push_back(param);
            }
        }
        kernel.cbs.push_back(MakeResource(reflected.nameID, reflected.binding));
    }

    for (const GpuBufferParameter& reflected : params.GetBuffers())
    {
        // A buffer without a counter gets -1 for both values, and BindStorageBuffer skips the
        // counter when either is negative.
        const int32_t counterBinding = reflected.counterIndex >= 0 ? reflected.counterIndex : -1;
        const int32_t counterOffset = reflected.counterIndex >= 0 ? reflected.counterOffset : -1;
        if (update)
        {
            // The name may be on either side, so the read list is searched first and the
            // random-write list second. A name in neither is ignored, as update mode adds no
            // entries.
            ComputeShaderResource* entry = FindByName(kernel.inBuffers, reflected.nameID);
            if (entry == nullptr)
                entry = FindByName(kernel.outBuffers, reflected.nameID);
            if (entry != nullptr)
            {
                entry->bindPoint = reflected.index;
                entry->SetCounterInfo(counterBinding, counterOffset);
            }
            continue;
        }
        // The buffer goes to the random-write list only if the stored kernel had its name there.
        // With no stored list, each storage buffer becomes a read buffer.
        ComputeShaderResource resource = MakeResource(reflected.nameID, reflected.index);
        resource.SetCounterInfo(counterBinding, counterOffset);
        (FindByName(storedOutputs, reflected.nameID) != nullptr ? kernel.outBuffers : kernel.inBuffers).push_back(resource);
    }

    const dynamic_array<GpuTextureParameter>& textures = params.GetTextures();
    if (update)
    {
        // The index moves on only when an entry is kept, since an erase shifts the next entry into
        // the same position.
        for (size_t i = 0; i < kernel.textures.size();)
        {
            ComputeShaderResource& entry = kernel.textures[i];
            const GpuTextureParameter* reflected = nullptr;
            for (const GpuTextureParameter& texture : textures)
                if (texture.nameID == entry.name.index)
                    reflected = &texture;
            if (reflected != nullptr)
            {
                entry.bindPoint = reflected->index;
                ++i;
                continue;
            }
            for (size_t s = 0; s < kernel.builtinSamplers.size(); ++s)
                if (entry.samplerBindPoint >= 0 && kernel.builtinSamplers[s].bindPoint == entry.samplerBindPoint)
                {
                    kernel.builtinSamplers.erase(kernel.builtinSamplers.begin() + s);
                    break;
                }
            // The program does not use this texture, so the kernel must not bind it.
            kernel.textures.erase(kernel.textures.begin() + i);
        }
    }
    else
    {
        for (const GpuTextureParameter& texture : textures)
        {
            ComputeShaderResource resource = MakeResource(texture.nameID, texture.index);
            resource.texDimension = texture.dimension;
            kernel.textures.push_back(resource);
        }
    }

    for (const GpuUAVParameter& image : params.GetUAVs())
    {
        if (update)
        {
            // Images are only ever random-write resources, so one list is searched here and no
            // side has to be remembered.
            if (ComputeShaderResource* entry = FindByName(kernel.outBuffers, image.nameID))
                entry->bindPoint = image.index;
            continue;
        }
        kernel.outBuffers.push_back(MakeResource(image.nameID, image.index));
    }
}

// ---------------------------------------------------------------- constant buffers and uniforms
void GfxDeviceGLES::CreateComputeConstBuffers(int count, const uint32_t* sizes, ConstantBufferID* handles)
{
    if (handles == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // Set first, so each handle is defined even when its buffer cannot be made; 0 then means
        // none.
        handles[i] = 0;
        if (!HasCompute() || sizes == nullptr)
            continue;
        // Small sizes are raised to 16 bytes, so a request for 4 bytes, or for 0, still gets
        // storage.
        DataBufferGLES* buffer = DataBuffersGLES::Get().Acquire(std::max<int64_t>(sizes[i], 16), kDataBufferDynamicConstant, true);
        if (buffer == nullptr)
            continue;
        const ConstantBufferID handle = ConstantBufferID(CreateResourceID());
        m_ComputeConstantBuffers[handle] = buffer;
        handles[i] = handle;
    }
}

void GfxDeviceGLES::DestroyComputeConstBuffers(int count, ConstantBufferID* handles)
{
    for (int i = 0; i < count && handles != nullptr; ++i)
    {
        // Handle 0 and unknown handles both lead to end() and are passed over, so a partly failed
        // creation can be destroyed with the same array.
        auto found = handles[i] != 0 ? m_ComputeConstantBuffers.find(handles[i]) : m_ComputeConstantBuffers.end();
        if (found == m_ComputeConstantBuffers.end())
            continue;
        found->second->Release();
        // The map entry goes before its ID is given back, so an ID that is handed out again cannot
        // meet the old entry.
        m_ComputeConstantBuffers.erase(found);
        ReleaseResourceID(int(handles[i]));
        handles[i] = 0;
    }
}

// Uploads the dirty buffers from one shared data block and binds each buffer that has a valid
// binding, whether dirty or not. Buffer i takes sizes[i] bytes at offsets[i].
void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, const ConstantBufferID* handles, uint32_t dirtyMask, size_t size, const uint8_t* data, const uint32_t* sizes,
    const uint32_t* offsets, const int* bindings)
{
    if (handles == nullptr || sizes == nullptr || offsets == nullptr || bindings == nullptr)
        return;
    for (int i = 0; i < count; ++i)
    {
        // The binding cache has kUniformBindings entries; a binding outside them, or a negative
        // one for an unused buffer, is skipped.
        if (bindings[i] < 0 || bindings[i] >= ApiGLESCaches::kUniformBindings)
            continue;
        auto found = m_ComputeConstantBuffers.find(handles[i]);
        if (found == m_ComputeConstantBuffers.end())
            continue;
        // A reference to the map's value: storing the fresh buffer below keeps the handle valid
        // for later calls.
        DataBufferGLES*& buffer = found->second;
        // The sum is formed in 64 bits, because offset 0xFFFFFFF0 plus size 0x20 would wrap to
        // 0x10 in 32 bits and pass. The mask has 32 bits, so buffer 32 shares bit 0 with buffer 0.
        if ((dirtyMask & (1u << (i & 31))) != 0 && data != nullptr && uint64_t(offsets[i]) + sizes[i] <= size)
        {
            // The GPU may still read the old contents, so the new ones go to another data buffer.
            // If the pool has none, the old buffer is kept and written.
            if (buffer->IsInFlight())
            {
                DataBufferGLES* fresh = DataBuffersGLES::Get().Acquire(buffer->GetSize(), kDataBufferDynamicConstant, false);
                if (fresh != nullptr)
                {
                    buffer->Release();
                    buffer = fresh;
                }
            }
            buffer->Upload(0, std::min<int64_t>(sizes[i], buffer->GetSize()), data + offsets[i]);
        }
        // Bound after the swap, so GL gets the name of the buffer that now holds the data.
        m_Api.BindUniformBuffer(bindings[i], buffer->GetName());
        buffer->MarkBound();
    }
}

// Sets a loose uniform through the glProgramUniform calls, which name the program, so the current
// program does not change. The reflected shape decides which entry point is used.
void GfxDeviceGLES::SetComputeUniform(ComputeProgramHandle handle, const void* uniform, size_t size, const void* data)
{
    const uint32_t program = ProgramName(handle);
    const GpuValueParameter* entry = static_cast<const GpuValueParameter*>(uniform);
    if (program == 0 || entry == nullptr || data == nullptr)
        return;
    // Reflection may leave a dimension at 0; each one counts as at least 1, so that the product
    // below is not 0.
    const int rows = std::max<int>(entry->rows, 1);
    const int columns = std::max<int>(entry->columns, 1);
    const int arraySize = std::max<int>(entry->arraySize, 1);
    // Counted in 4-byte components: an array of two 4x4 matrices expects 32. With 128 bytes given
    // the counts match, and with 64 bytes only 16 are there and nothing is set.
    const int expected = rows * columns * arraySize;
    const int given = int(size / 4);
    // Too much data is harmless, as the calls below pass arraySize and GL reads no further. Too
    // little would make GL read past the end of data, hence the early return.
    if (given > expected)
        TRELM_WARNING("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The excess data is being discarded.", given, expected);
    else if (given < expected)
    {
        TRELM_ERROR("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set uniform.", given, expected);
        return;
    }
    const GLint location = entry->index;
    // A vector is one row of columns components (the reflection's shape); GL names matrices by
    // columns then rows.
    const int width = columns;
    if (entry->type == kGpuValueFloat && rows == 1)
    {
        decltype(m_Api.glProgramUniform1fv) vectors[4] = {m_Api.glProgramUniform1fv, m_Api.glProgramUniform2fv, m_Api.glProgramUniform3fv, m_Api.glProgramUniform4fv};
        // Entry points the context did not provide are null; the uniform is then left unchanged
        // without a message.
        if (width <= 4 && vectors[width - 1] != nullptr)
            vectors[width - 1](program, location, arraySize, static_cast<const GLfloat*>(data));
    }
    else if (entry->type == kGpuValueFloat)
    {
        // [columns - 2][rows - 2]
        decltype(m_Api.glProgramUniformMatrix2fv) matrices[3][3] = {
            {m_Api.glProgramUniformMatrix2fv, m_Api.glProgramUniformMatrix2x3fv, m_Api.glProgramUniformMatrix2x4fv},
            {m_Api.glProgramUniformMatrix3x2fv, m_Api.glProgramUniformMatrix3fv, m_Api.glProgramUniformMatrix3x4fv},
            {m_Api.glProgramUniformMatrix4x2fv, m_Api.glProgramUniformMatrix4x3fv, m_Api.glProgramUniformMatrix4fv}};
        // Four columns and three rows pick [2][1], glProgramUniformMatrix4x3fv. The branch is
        // reached only with at least two rows, so rows - 2 cannot be negative. GL_FALSE means the
        // data is read column by column.
        if (columns >= 2 && columns <= 4 && rows <= 4 && matrices[columns - 2][rows - 2] != nullptr)
            matrices[columns - 2][rows - 2](program, location, arraySize, GL_FALSE, static_cast<const GLfloat*>(data));
    }
    else if (rows > 1)
        TRELM_ERROR("ComputeShader: integer matrix uniforms do not exist; nothing is set");
    else if (entry->type == kGpuValueInt)
    {
        decltype(m_Api.glProgramUniform1iv) vectors[4] = {m_Api.glProgramUniform1iv, m_Api.glProgramUniform2iv, m_Api.glProgramUniform3iv, m_Api.glProgramUniform4iv};
        if (width <= 4 && vectors[width - 1] != nullptr)
            vectors[width - 1](program, location, arraySize, static_cast<const GLint*>(data));
    }
    else
    {
        decltype(m_Api.glProgramUniform1uiv) vectors[4] = {m_Api.glProgramUniform1uiv, m_Api.glProgramUniform2uiv, m_Api.glProgramUniform3uiv, m_Api.glProgramUniform4uiv};
        if (width <= 4 && vectors[width - 1] != nullptr)
            vectors[width - 1](program, location, arraySize, static_cast<const GLuint*>(data));
    }
}

// ---------------------------------------------------------------- resources
BufferGLES* GfxDeviceGLES::FindComputeBuffer(ComputeBufferID handle) const
{
    // An unknown handle gives null, which callers treat as nothing to bind.
    auto found = m_ComputeBuffers.find(handle);
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}

// Binds what the next dispatch reads and writes. Barriers found necessary here are only collected
// in m_PendingBarriers, and the dispatch flushes them together.
void GfxDeviceGLES::UpdateComputeResources(const void* resources)
{
    const ComputeResourceList* list = static_cast<const ComputeResourceList*>(resources);
    if (list == nullptr)
        return;
    for (int i = 0; i < list->textureCount; ++i)
    {
        const TextureGLES* texture = list->textures[i] != 0 ? m_TextureIdMap.GetResource(list->textures[i]) : nullptr;
        if (texture == nullptr)
            continue;
        // A write newer than the last texture-fetch barrier would not be visible to sampling yet,
        // so that barrier is requested.
        if (texture->lastWriteClock > m_LastBarrier[kKindTextureFetch])
            m_PendingBarriers |= kBitTextureFetch;
        // A texture sampled through a built-in sampler takes its state; others keep their own.
        uint32_t sampler = 0xFFFFFFFFu;
        // Negative sampler binding points match nothing, which leaves the marker 0xFFFFFFFF and so
        // the texture's own sampling state.
        for (int s = 0; s < list->samplerCount; ++s)
            if (list->textureSamplerBindPoints[i] >= 0 && list->samplerBindPoints[s] == list->textureSamplerBindPoints[i])
                sampler = list->samplers[s];
        m_State.SetTexture(list->textureBindPoints[i], texture->name, TextureTargetOfDimension(list->textureDimensions[i]), sampler);
    }
    for (int i = 0; i < list->inBufferCount; ++i)
        BindStorageBuffer(list->inBuffers[i], list->inBufferBindPoints[i], list->inBufferCounters[i], true, false);
    for (int i = 0; i < list->outCount; ++i)
    {
        // The top bit tells images from buffers: 0x80000002 is negative and binds an image at unit
        // 2, while 2 binds a storage buffer at binding 2.
        const int32_t bindPoint = list->outBindPoints[i];
        if (bindPoint < 0)
            BindImageTexture(list->outTextures[i], bindPoint & 0x7FFFFFFF, list->outMipLevels[i]);
        else
            BindStorageBuffer(list->outBuffers[i], bindPoint, list->outCounters[i], false, true);
    }
}

// Binds one mip level for writing by a shader and stamps the texture as written, on the assumption
// that the coming draw or dispatch does write it.
void GfxDeviceGLES::BindImageTexture(TextureID textureID, int unit, int mipLevel)
{
    TextureGLES* texture = textureID != 0 ? m_TextureIdMap.GetEntry(textureID) : nullptr;
    if (texture == nullptr || texture->name == 0)
        return;
    uint32_t name = texture->name;
    uint32_t format = texture->internalFormat;
    if (format == GL_SRGB8 || format == GL_SRGB8_ALPHA8)
    {
        // Images have no sRGB formats: the texture is written through a linear view of it.
        if (!GetGraphicsCaps().gles.hasTextureView || m_Api.glTextureView == nullptr)
            return;
        const uint32_t linear = format == GL_SRGB8 ? GL_RGB8 : GL_RGBA8;
        // The view covers a single level, so asking for another level means building a new view.
        if (texture->imageView != 0 && texture->imageViewLevel != mipLevel)
        {
            // The state must let go of the view before its GL name is deleted and can be handed
            // out again.
            UnbindTexture(texture->imageView);
            m_Api.DeleteTexture(texture->imageView);
            texture->imageView = 0;
        }
        if (texture->imageView == 0)
        {
            texture->imageView = m_Api.GenTexture();
            // A view counts cube faces as layers, so a cube map needs all 6.
            const int layers = texture->target == GL_TEXTURE_CUBE_MAP ? 6 : (texture->target == GL_TEXTURE_2D_ARRAY ? texture->depth : 1);
            m_Api.glTextureView(texture->imageView, texture->target, texture->name, linear, GLuint(mipLevel), 1, 0, GLuint(layers));
            texture->imageViewLevel = mipLevel;
        }
        name = texture->imageView;
        format = linear;
        // The requested level is level 0 inside the view.
        mipLevel = 0;
    }
    // Compared before the stamp below replaces the clock; afterwards the texture would look
    // unsynchronised on account of its own coming write.
    if (texture->lastWriteClock > m_LastBarrier[kKindImageAccess])
        m_PendingBarriers |= kBitImageAccess;
    // One past the current clock, because the write has not happened yet. At clock 7 the stamp is
    // 8, so a barrier recorded at 7 does not count as covering it.
    texture->lastWriteClock = m_BarrierClock + 1;
    if (m_Api.glBindImageTexture != nullptr)
        m_Api.glBindImageTexture(GLuint(unit), name, mipLevel, GL_TRUE, 0, GL_WRITE_ONLY, format);
}

// Made on the first counter bind and shared by all compute buffers. The result can be null if the
// pool fails, and is then asked for again on the next call.
DataBufferGLES* GfxDeviceGLES::GetSharedCounterBuffer()
{
    if (m_CounterBuffer == nullptr)
        m_CounterBuffer = DataBuffersGLES::Get().Acquire(kCounterBufferSize, kDataBufferCompute, true);
    return m_CounterBuffer;
}

// Frees a slot for another buffer. The counter's current value exists only in the shared buffer at
// this point, so it is copied back to the owner's own storage first.
void GfxDeviceGLES::EvictCounterSlot(int slot)
{
    BufferGLES* owner = m_CounterSlots[slot];
    if (owner == nullptr)
        return;
    ComputeBufferStateGLES& state = *owner->GetComputeState();
    // Issued at once rather than left pending, since the copy on the next lines already reads what
    // the shader wrote.
    IssueMemoryBarrierIfWritten(state.counterClock, kKindAtomicCounter);
    if (DataBufferGLES* own = owner->GetDataBuffer(BufferGLES::kCounterSlot))
        own->CopyFrom(*m_CounterBuffer, int64_t(slot) * 4, 0, 4);
    // Slot table and buffer state point at each other, so both sides are cleared together.
    state.counterSlot = -1;
    m_CounterSlots[slot] = nullptr;
}

// Binds a compute buffer in the way its binding number asks for, requests the barriers its last
// write makes necessary, and then places its counter, if it has one, in the shared counter buffer.
// The counter argument packs the atomic binding into the low 32 bits and the byte offset into the
// high 32.
void GfxDeviceGLES::BindStorageBuffer(ComputeBufferID handle, int32_t binding, uint64_t counter, bool markUsed, bool markWritten)
{
    BufferGLES* buffer = FindComputeBuffer(handle);
    DataBufferGLES* data = buffer != nullptr ? buffer->GetDataBuffer() : nullptr;
    if (data == nullptr)
        return;
    ComputeBufferStateGLES& state = *buffer->GetComputeState();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // This value also has bit 0x40000000 set, so it has to be tested before the texture-buffer
    // case. Nothing is bound for the contents, but the stamps and the counter below still apply.
    if (binding == 0x7FFFFFFF)
    {
    }
    else if ((uint32_t(binding) & 0xC0000000u) != 0)
    {
        // The two top bits ask for access through a texture buffer, which this device may lack.
        if (!caps.gles.hasTextureBuffer)
            return;
        // The texture is created once per buffer and then serves both reads and image writes.
        if (state.textureBufferID == 0)
        {
            state.textureBufferID = AllocateTextureIDValue();
            if (TextureGLES* texture = m_TextureIdMap.GetOrCreateEntry(m_Api, GL_TEXTURE_BUFFER, state.textureBufferID))
            {
                m_Api.TextureBuffer(texture->name, kTextureBufferFormat, data->GetName());
                texture->format = kTextureBufferFormat;
                texture->internalFormat = m_Api.GetTranslation().GetFormatRow(kTextureBufferFormat).internalFormat;
            }
        }
        // The top bit means sampling: 0x80000003 binds at texture unit 3. With only the second bit
        // set, 0x40000002 binds as an image at unit 2.
        if ((uint32_t(binding) & 0x80000000u) != 0)
        {
            const TextureGLES* texture = m_TextureIdMap.GetResource(state.textureBufferID);
            if (texture == nullptr)
                return;
            if (state.lastWriteClock > m_LastBarrier[kKindTextureFetch])
                m_PendingBarriers |= kBitTextureFetch;
            m_State.SetTexture(binding & 0xFFFF, texture->name, GL_TEXTURE_BUFFER, 0xFFFFFFFFu);
        }
        else
            BindImageTexture(state.textureBufferID, binding & 0x3FFFFFFF, 0);
    }
    else if (binding < std::min(caps.gles.maxShaderStorageBufferBindings, int(ApiGLESCaches::kShaderStorageBindings)))
        m_Api.BindShaderStorageBuffer(binding, data->GetName());
    else
    {
        TRELM_ERROR("GfxDeviceGLES: storage buffer binding %d is outside the device's %d bindings; the buffer is not bound", binding,
            std::min(caps.gles.maxShaderStorageBufferBindings, int(ApiGLESCaches::kShaderStorageBindings)));
        // Returns before the stamps, so a buffer that was not bound is not marked as written.
        return;
    }

    // Tells the pool that the GPU now reads this storage, so later writes can see that it is in
    // flight.
    if (markUsed)
        data->MarkBound();
    // The old write stamp is checked before a new one is set below; in the other order each write
    // would demand a barrier for itself.
    if (state.lastWriteClock > m_LastBarrier[kKindShaderStorage])
        m_PendingBarriers |= kBitShaderStorage;
    // An argument buffer may next be read by an indirect command, which needs a barrier kind of
    // its own.
    if (buffer->IsIndirectArguments() && state.lastWriteClock > m_LastBarrier[kKindCommand])
        m_PendingBarriers |= kBitCommand;
    if (markWritten)
    {
        state.lastWriteClock = m_BarrierClock + 1;
        data->MarkWritten();
    }

    const int32_t counterBinding = int32_t(uint32_t(counter));
    const int32_t counterOffset = int32_t(uint32_t(counter >> 32));
    // A packed value of all ones unpacks to -1 and -1: no counter. Otherwise 0x0000000800000001
    // gives binding 1 and byte 8, which is slot 2.
    if (counterBinding < 0 || counterOffset < 0)
        return;
    // The slot table has 256 entries of 4 bytes; the offset comes from the program's records.
    if (counterOffset >= kCounterBufferSize || (counterOffset & 3) != 0 || counterBinding >= ApiGLESCaches::kAtomicCounterBindings)
    {
        TRELM_ERROR("GfxDeviceGLES: counter at byte %d, binding %d is outside the shared counter buffer; no counter is bound", counterOffset, counterBinding);
        // Only the counter is given up; the contents were bound above and stay so.
        return;
    }
    DataBufferGLES* shared = GetSharedCounterBuffer();
    if (shared == nullptr)
        return;
    state.counterBinding = counterBinding;
    state.counterOffset = counterOffset;
    const int slot = counterOffset / 4;
    // The slot belongs to someone else or to nobody, so the counter's value has to be moved in
    // before the dispatch uses it.
    if (m_CounterSlots[slot] != buffer)
    {
        // Has to come first, because the copy below overwrites the previous owner's value.
        EvictCounterSlot(slot);
        IssueMemoryBarrierIfWritten(state.counterClock, kKindAtomicCounter);
        // The newest value is in the buffer's present slot if it has one, otherwise in its own
        // storage. Moving from slot 2 to byte offset 20 copies bytes 8 to 11 into 20 to 23, slot
        // 5.
        if (state.counterSlot >= 0 && m_CounterSlots[state.counterSlot] == buffer)
            shared->CopyFrom(*shared, int64_t(state.counterSlot) * 4, int64_t(slot) * 4, 4);
        else if (DataBufferGLES* own = buffer->GetDataBuffer(BufferGLES::kCounterSlot))
            shared->CopyFrom(*own, 0, int64_t(slot) * 4, 4);
    }
    else if (state.counterClock > m_LastBarrier[kKindAtomicCounter])
        m_PendingBarriers |= kBitAtomicCounter;
    // The dispatch that follows writes the counter.
    state.counterClock = m_BarrierClock + 1;
    // The old slot is given up only after the copy, whose condition needs the table to still name
    // this buffer there.
    if (state.counterSlot >= 0 && state.counterSlot != slot && m_CounterSlots[state.counterSlot] == buffer)
        m_CounterSlots[state.counterSlot] = nullptr;
    m_CounterSlots[slot] = buffer;
    state.counterSlot = slot;
    m_Api.BindAtomicCounterBuffer(counterBinding, shared->GetName());
    shared->MarkBound();
}

// Removes the device's references to a compute buffer that is going away. A later eviction or
// random-write bind would otherwise reach an object that no longer exists.
void GfxDeviceGLES::ForgetComputeBuffer(BufferGLES* buffer)
{
    ComputeBufferStateGLES* state = buffer->GetComputeState();
    if (state == nullptr)
        return;
    // The counter is dropped without copying it back, as its owner is going away.
    if (state->counterSlot >= 0 && m_CounterSlots[state->counterSlot] == buffer)
        m_CounterSlots[state->counterSlot] = nullptr;
    for (int i = 0; i <= m_State.randomWriteHighest; ++i)
        if (m_State.randomWriteBuffers[i] == buffer->GetDesc().id)
            m_State.randomWriteBuffers[i] = 0;
    if (state->textureBufferID != 0)
    {
        // The texture goes first and its ID second, so the ID cannot be handed out while the old
        // entry still exists.
        DeleteTexture(state->textureBufferID);
        FreeTextureIDValue(state->textureBufferID);
    }
    auto found = m_ComputeBuffers.find(buffer->GetDesc().id);
    // The entry is erased only if it is still this buffer's; another buffer registered under the
    // same ID stays.
    if (found != m_ComputeBuffers.end() && found->second == buffer)
        m_ComputeBuffers.erase(found);
}

// ---------------------------------------------------------------- dispatch
void GfxDeviceGLES::DispatchComputeProgram(ComputeProgramHandle& handle, int x, int y, int z)
{
    const uint32_t program = ProgramName(handle);
    if (program == 0)
        return;
    UseProgram(program);
    // The mask is chosen before the flush, which runs immediately before the dispatch, so writes
    // by earlier work are visible to this one.
    m_BarrierMask = kBarrierMaskCompute;
    FlushMemoryBarriers();
    m_Api.Dispatch(GLuint(x), GLuint(y), GLuint(z));
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgramHandle& handle, GfxBuffer* arguments, uint32_t offset)
{
    const uint32_t program = ProgramName(handle);
    BufferGLES* buffer = arguments != nullptr ? FindComputeBuffer(arguments->GetDesc().id) : nullptr;
    // The lookup by ID must lead back to the very object passed in. This turns away buffers the
    // device has not registered as compute buffers, so the compute state used below exists.
    if (program == 0 || buffer != arguments || buffer == nullptr || buffer->GetDataBuffer() == nullptr)
        return;
    // The arguments may have been written by an earlier dispatch.
    IssueMemoryBarrierIfWritten(buffer->GetComputeState()->lastWriteClock, kKindCommand);
    UseProgram(program);
    m_BarrierMask = kBarrierMaskCompute;
    FlushMemoryBarriers();
    m_Api.DispatchIndirect(buffer->GetDataBuffer()->GetName(), GLintptr(offset));
    buffer->GetDataBuffer()->MarkBound();
}

// ---------------------------------------------------------------- random-write targets
void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index >= DeviceStateGLES::kRandomWriteTargets)
    {
        TRELM_WARNING("Random write target index out of bounds");
        return;
    }
    // Tracks the highest index in use, so binding and clearing visit only that many entries. An
    // index set to 0 raises it too.
    m_State.randomWriteHighest = std::max(m_State.randomWriteHighest, index);
    m_State.randomWriteTextures[index] = texture;
    // Texture and buffer exclude each other at an index, so setting one clears the other.
    m_State.randomWriteBuffers[index] = 0;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    if (index < 0 || index >= DeviceStateGLES::kRandomWriteTargets)
    {
        TRELM_WARNING("Random write target index out of bounds");
        return;
    }
    m_State.randomWriteHighest = std::max(m_State.randomWriteHighest, index);
    m_State.randomWriteTextures[index] = 0;
    // Stored as an ID, not a pointer; it is resolved again when the target is bound.
    m_State.randomWriteBuffers[index] = buffer != nullptr ? buffer->GetDesc().id : 0;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= m_State.randomWriteHighest; ++i)
    {
        m_State.randomWriteTextures[i] = 0;
        m_State.randomWriteBuffers[i] = 0;
    }
    // -1 makes the loops over the targets run zero times, and HasRandomWriteTargets tests for it.
    m_State.randomWriteHighest = -1;
}

bool GfxDeviceGLES::HasRandomWriteTargets()
{
    return m_State.randomWriteHighest != -1;
}

// Binds the random-write targets for drawing. The target index is used directly as image unit or
// storage binding.
void GfxDeviceGLES::BindRandomWriteTargets()
{
    if ((GetGraphicsCaps().shaderCaps & 0x8000u) == 0)
        return;
    const size_t buffers = m_CurrentParameters != nullptr ? m_CurrentParameters->GetBuffers().size() : 0;
    for (int i = 0; i <= m_State.randomWriteHighest; ++i)
    {
        if (m_State.randomWriteTextures[i] != 0)
            BindImageTexture(m_State.randomWriteTextures[i], i, 0);
        else if (m_State.randomWriteBuffers[i] != 0 && size_t(i) < buffers)
        {
            const GpuBufferParameter& parameter = m_CurrentParameters->GetBuffers()[size_t(i)];
            BindStorageBuffer(m_State.randomWriteBuffers[i], i, MakeComputeCounterInfo(parameter.counterIndex, parameter.counterOffset), true, true);
        }
    }
}

// ---------------------------------------------------------------- compute-buffer data
void GfxDeviceGLES::SetComputeBufferData(GfxBuffer* target, const void* data, size_t size, size_t offset)
{
    BufferGLES* buffer = static_cast<BufferGLES*>(target);
    ComputeBufferStateGLES* state = buffer != nullptr ? buffer->GetComputeState() : nullptr;
    // The offset is checked first so that the subtractions below cannot wrap. An offset equal to
    // the size passes and leaves 0 bytes.
    if (state == nullptr || data == nullptr || offset > buffer->GetSize())
        return;
    // Size 0 means the rest of the buffer: offset 48 in 64 bytes gives 16.
    if (size == 0)
        size = buffer->GetSize() - offset;
    // Written as a subtraction because offset + size could overflow for a huge size. At offset 48
    // in 64 bytes, 32 bytes are refused as a whole rather than cut short.
    if (size > buffer->GetSize() - offset)
    {
        TRELM_ERROR("GfxDeviceGLES: %zu bytes at offset %zu do not fit a compute buffer of %u bytes; nothing is set", size, offset, buffer->GetSize());
        return;
    }
    IssueMemoryBarrierIfWritten(state->lastWriteClock, kKindBufferUpdate);
    DataBufferGLES* storage = buffer->GetDataBuffer();
    if (storage == nullptr)
        return;
    // The upload may cover only part of the buffer, so storage for the full size has to exist
    // before it.
    storage->EnsureStorage(buffer->GetSize());
    storage->Upload(int64_t(offset), int64_t(size), data);
    state->lastWriteClock = m_BarrierClock;
    if (m_LastBarrier[kKindBufferUpdate] < m_BarrierClock)
        m_PendingBarriers |= kBitBufferUpdate;
}

void GfxDeviceGLES::GetComputeBufferData(GfxBuffer* source, void* destination, size_t size, size_t offset)
{
    BufferGLES* buffer = static_cast<BufferGLES*>(source);
    ComputeBufferStateGLES* state = buffer != nullptr ? buffer->GetComputeState() : nullptr;
    DataBufferGLES* storage = state != nullptr ? buffer->GetDataBuffer() : nullptr;
    if (storage == nullptr || destination == nullptr || offset > buffer->GetSize())
        return;
    if (size == 0)
        size = buffer->GetSize() - offset;
    if (size > buffer->GetSize() - offset)
    {
        TRELM_ERROR("GfxDeviceGLES: %zu bytes at offset %zu do not fit a compute buffer of %u bytes; nothing is read", size, offset, buffer->GetSize());
        return;
    }
    IssueMemoryBarrierIfWritten(state->lastWriteClock, kKindBufferUpdate);
    const void* mapped = storage->Map(int64_t(offset), int64_t(size), GL_MAP_READ_BIT);
    // If mapping fails, the destination keeps whatever it held; the caller gets no signal.
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, size);
    storage->Unmap();
}

void GfxDeviceGLES::SetComputeBufferCounterValue(GfxBuffer* target, int value)
{
    BufferGLES* buffer = static_cast<BufferGLES*>(target);
    ComputeBufferStateGLES* state = buffer != nullptr ? buffer->GetComputeState() : nullptr;
    if (state == nullptr)
        return;
    const uint32_t count = uint32_t(value);
    // The counter can live in two places. The own storage is written for a buffer that has no slot
    // yet, and the shared slot, if the buffer holds one, because that copy is the one a dispatch
    // counts on.
    if (DataBufferGLES* own = buffer->GetDataBuffer(BufferGLES::kCounterSlot))
        own->Upload(0, 4, &count);
    if (state->counterSlot >= 0 && m_CounterSlots[state->counterSlot] == buffer && m_CounterBuffer != nullptr)
        m_CounterBuffer->Upload(int64_t(state->counterSlot) * 4, 4, &count);
}

// Copies the 4-byte counter into another compute buffer at a byte offset, for example as a count
// inside indirect arguments.
void GfxDeviceGLES::CopyComputeBufferCount(GfxBuffer* sourceBuffer, GfxBuffer* destinationBuffer, uint32_t offset)
{
    BufferGLES* source = static_cast<BufferGLES*>(sourceBuffer);
    BufferGLES* destination = static_cast<BufferGLES*>(destinationBuffer);
    ComputeBufferStateGLES* sourceState = source != nullptr ? source->GetComputeState() : nullptr;
    ComputeBufferStateGLES* destinationState = destination != nullptr ? destination->GetComputeState() : nullptr;
    DataBufferGLES* target = destinationState != nullptr ? destination->GetDataBuffer() : nullptr;
    // The sum is taken in 64 bits, so an offset near the 32-bit limit cannot wrap and pass the
    // range test.
    if (sourceState == nullptr || target == nullptr || m_CounterBuffer == nullptr || uint64_t(offset) + 4 > destination->GetSize())
        return;
    // While the buffer holds a slot, the shared value is the current one and its own storage may
    // be behind; the slot is therefore preferred.
    const bool inSlot = sourceState->counterSlot >= 0 && m_CounterSlots[sourceState->counterSlot] == source;
    DataBufferGLES* own = source->GetDataBuffer(BufferGLES::kCounterSlot);
    if (!inSlot && own == nullptr)
        return;
    // Issued now and not left pending, because the copy follows at once and no dispatch comes
    // between to flush them.
    IssueMemoryBarrierIfWritten(sourceState->lastWriteClock, kKindBufferUpdate);
    IssueMemoryBarrierIfWritten(sourceState->counterClock, kKindAtomicCounter);
    IssueMemoryBarrierIfWritten(destinationState->lastWriteClock, kKindBufferUpdate);
    if (inSlot)
        target->CopyFrom(*m_CounterBuffer, int64_t(sourceState->counterSlot) * 4, int64_t(offset), 4);
    else
        target->CopyFrom(*own, 0, int64_t(offset), 4);
}

void GfxDeviceGLES::CopyBuffer(GfxBuffer* sourceBuffer, GfxBuffer* destinationBuffer)
{
    BufferGLES* source = static_cast<BufferGLES*>(sourceBuffer);
    BufferGLES* destination = static_cast<BufferGLES*>(destinationBuffer);
    DataBufferGLES* from = source != nullptr ? source->GetDataBuffer() : nullptr;
    DataBufferGLES* to = destination != nullptr ? destination->GetDataBuffer() : nullptr;
    // The sizes compared are those of the data buffers, not of the graphics buffers; when they
    // differ, nothing is copied.
    if (from == nullptr || to == nullptr || from->GetSize() != to->GetSize())
        return;
    to->CopyFrom(*from, 0, 0, from->GetSize());
}
