// Binding a Metal program pair: their constant buffers registered, the values of their value
// streams written into those buffers in the types the shaders declare, and the textures and
// samplers the streams name bound.

#include "Runtime/GfxDevice/GfxDeviceBuiltinState.h"
#include "Runtime/GfxDevice/GfxDeviceShaderHooks.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/FloatConversion.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Value types as a constant buffer stores them: 0 float, 2 bool byte, 3 half, 4 short,
    // 1 and the rest 32-bit integers.
    uint32_t BytesPerComponent(int32_t type)
    {
        // WriteConvertedValues picks its storage by the same type numbers, so the sizes here and
        // the cases there have to agree: three bools take 3 bytes, three halves 6.
        switch (type)
        {
            case 0: return 4;
            case 2: return 1;
            case 3: case 4: return 2;
            default: return 4;
        }
    }

    // Components of count elements: matrices 16 each, one column 1, two columns 2, else 4.
    uint32_t ComponentCount(const GpuValueParameter& value, uint32_t count)
    {
        // The matrix test comes first because a matrix also carries a column count, which would
        // otherwise give 4 components an element instead of 16.
        if (value.matrixFlag != kGpuValueNotMatrix)
            return 16 * count;
        if (value.columns <= 1)
            return count;
        // Three columns count as four, so two elements of a three-column value give 8 components
        // and the fourth slot of each is written too.
        return value.columns == 2 ? 2 * count : 4 * count;
    }

    // Buffer-binding stage of a program kind: 1 vertex, 2 fragment, else compute.
    int StageOfKind(int kind)
    {
        return kind == kMetalProgramVertex ? 1 : kind == kMetalProgramFragment ? 2 : 0;
    }

    // Size in the high 32 bits, name id in the low ones: size 96 and id 7 give 0x6000000007.
    // Buffers that share a name but differ in size therefore stay apart. The casts through
    // uint32_t keep a negative id from spreading its sign into the size half.
    uint64_t ConstantBufferKey(const GpuConstantBuffer& buffer)
    {
        return uint64_t(uint32_t(buffer.size)) << 32 | uint32_t(buffer.nameID);
    }

    // Reads one value section; apply(value, count, data) for each item. False when the stream
    // is cut short or names a position past the list.
    template<class Apply>
    bool ReadValueSection(GpuValueStreamReader& reader, const dynamic_array<GpuValueParameter>& values, Apply&& apply)
    {
        // A header word holds the position in its low 16 bits and the element count in its high
        // 16, so 0x00030002 means three elements for value 2. The end marker is compared on the
        // low half alone. A read past the end also leaves the loop, and the final return tells the
        // two apart.
        for (uint32_t header = reader.ReadWord(); !reader.Faulted() && (header & 0xFFFFu) != kValueStreamEndOfValues; header = reader.ReadWord())
        {
            const uint32_t position = header & 0xFFFFu;
            const uint32_t count = header >> 16;
            // The bytes to skip depend on the value's element size, so an unknown position leaves
            // no way to find the next header and the section is given up.
            if (position >= values.size())
                return false;
            const GpuValueParameter& value = values[position];
            // The product is taken in size_t, so a large count is not wrapped to a small length
            // before the reader checks it against what is left.
            const uint8_t* data = reader.ReadBytes(size_t(count) * size_t(GpuProgramParameters::ElementSize(value)));
            if (data == nullptr)
                return false;
            apply(value, count, data);
        }
        return !reader.Faulted();
    }

    // The stream's element size of a value reads as floats, the components the first of each
    // element's slots; stride is the source's bytes per element.
    void WriteValueItem(MetalBufferBindings& bindings, int registration, const GpuValueParameter& value, uint32_t count, const uint8_t* data, uint32_t stride)
    {
        const uint32_t components = ComponentCount(value, count);
        float floats[256];
        // Components per element: 16 for a matrix, otherwise 1, 2 or 4. The test for zero keeps an
        // empty item from dividing by zero; the loop below then does not run.
        const uint32_t used = count == 0 ? 0 : components / count;
        for (uint32_t done = 0; done < count;)
        {
            // The scratch array holds 256 floats, so elements go through in batches: 64 at a time
            // for vectors, 16 for matrices. Forty matrices are written as 16, 16 and 8.
            const uint32_t batch = std::min<uint32_t>(count - done, 256 / std::max(used, 1u));
            // Elements are gathered without gaps: a two-column value with a stride of 16 gives its
            // first 8 bytes and the rest of the element is skipped.
            for (uint32_t e = 0; e < batch; ++e)
                std::memcpy(floats + e * used, data + size_t(done + e) * stride, used * 4);
            // The value's index is a byte offset, and elements already done are counted in the
            // stored type. For four-component halves at 80 the second batch starts at 80 + 64 * 4
            // * 2 = 592.
            WriteConvertedValues(bindings, registration, value.type, uint32_t(value.index) + done * used * BytesPerComponent(value.type), floats, batch * used);
            done += batch;
        }
    }

    // Property ids of the device's built-in values: the top two bits give the table.
    constexpr uint32_t kBuiltinKindShift = 30;
    // Id 0x40000005 is entry 5 of the vector table and 0x80000005 entry 5 of the matrix table.
    constexpr uint32_t kBuiltinVectorKind = 1;
    constexpr uint32_t kBuiltinMatrixKind = 2;

    // Elements of the device's table a built-in value reads from its index on (0 for a value
    // that is no built-in vector or matrix, or one of the per-draw matrices, which the device
    // writes itself).
    uint32_t BuiltinElements(const GpuValueParameter& value)
    {
        if (value.nameID == -1)
            return 0;
        const uint32_t kind = uint32_t(value.nameID) >> kBuiltinKindShift;
        const int32_t index = int32_t(uint32_t(value.nameID) & ((1u << kBuiltinKindShift) - 1));
        const int32_t tableSize = kind == kBuiltinVectorKind ? kBuiltinVectorParamCount : kind == kBuiltinMatrixKind ? kBuiltinMatrixParamCount : 0;
        // For a kind that is neither vector nor matrix the table size is 0, so the first test
        // turns away whatever index the id holds.
        if (index >= tableSize || (kind == kBuiltinMatrixKind && index <= kBuiltinMatrixViewProjection))
            return 0;
        // A matrix-shaped value named after a vector would read four vectors an element.
        if (kind == kBuiltinVectorKind && value.matrixFlag != kGpuValueNotMatrix)
            return 0;
        // The count is cut at the end of the table so that a long array does not read beyond it:
        // index 8 in a table of 10 with array size 4 gives 2. An array size of 0 or less stands
        // for a single element.
        return std::min<uint32_t>(uint32_t(value.arraySize > 0 ? value.arraySize : 1), uint32_t(tableSize - index));
    }

    // Slots are matched by the parameter's address, so BuildBuiltinValueTable must have run for
    // the same parameter block before its stream is applied. A marked slot is passed over by
    // WriteBuiltinValues until the table is rebuilt. The scan goes on after a match, so a block
    // bound at both stages has both its slots marked.
    void MarkBuiltinValueStreamed(MetalCommandState& c, const GpuValueParameter& value)
    {
        for (MetalCommandState::BuiltinValueSlot& slot : c.m_BuiltinValueSlots)
            if (slot.parameter == &value)
                slot.streamed = true;
    }
}

// The offset is in bytes of the constant buffer, the count in components. A negative registration
// means the buffer is not registered, and the call then does nothing, which lets callers pass on
// the result of FindConstantBuffer unchecked.
void WriteConvertedValues(MetalBufferBindings& bindings, int registration, int32_t type, uint32_t offset, const float* values, uint32_t count)
{
    if (registration < 0 || count == 0)
        return;
    // Floats are stored as they come, so the caller's array is handed on without a copy.
    if (type == 0)
    {
        bindings.WriteConstantBuffer(registration, offset, values, count * 4);
        return;
    }
    const uint32_t bytes = count * BytesPerComponent(type);
    uint8_t onStack[2000];
    // Up to 1999 bytes are converted on the stack. WriteValueItem passes at most 256 components,
    // 1024 bytes, and so stays below that; larger counts from other callers take a temporary
    // allocation, freed at the end.
    uint8_t* converted = bytes < sizeof(onStack) ? onStack : static_cast<uint8_t*>(TRELM_MALLOC(kMemTempAlloc, bytes));
    for (uint32_t i = 0; i < count; ++i)
    {
        const float value = values[i];
        switch (type)
        {
            // Any non-zero value becomes 1, negative ones and fractions included: -2.5 gives 1.
            case 2: converted[i] = value != 0.0f ? 1 : 0; break;
            case 3: { const uint16_t half = FloatToHalf(value); std::memcpy(converted + 2 * i, &half, 2); break; }
            // The conversion drops the fraction towards zero, here and for 32-bit integers: 2.9
            // gives 2 and -7.75 gives -7. The copies go through memcpy because the byte array
            // promises no alignment for wider types.
            case 4: { const int16_t word = int16_t(value); std::memcpy(converted + 2 * i, &word, 2); break; }
            default: { const int32_t word = int32_t(value); std::memcpy(converted + 4 * i, &word, 4); break; }
        }
    }
    // The loop writes every one of the bytes (BytesPerComponent matches its cases); GCC 12 does
    // not follow that and warns falsely.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
    bindings.WriteConstantBuffer(registration, offset, converted, bytes);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    if (converted != onStack)
        TRELM_FREE(kMemTempAlloc, converted);
}

// The stream has a fixed order: loose values, one section per constant buffer, textures, buffers,
// samplers, whole constant buffers. Nothing in it names the block that follows, so each must be
// consumed completely before the next. The constant buffers must already be registered for values
// to land. On failure the result is false, and what was written up to that point stays.
bool GfxDeviceMetal::ApplyParameterValues(int kind, const GpuProgramParameters& parameters, const uint8_t* stream, size_t size)
{
    MetalBufferBindings& bindings = GetBufferBindings();
    GpuValueStreamReader reader(stream, stream != nullptr ? size : 0);
    // Metal keeps every value in a constant buffer: loose values are only walked past.
    if (!ReadValueSection(reader, parameters.GetValues(), [](const GpuValueParameter&, uint32_t, const uint8_t*) {}))
        return false;
    // Sections follow the order of the parameter block's list. A buffer without a registration
    // still has its section read, with the writes dropped, so that the sections after it are found
    // in the right place.
    for (const GpuConstantBuffer& buffer : parameters.GetConstantBuffers())
    {
        const int registration = bindings.FindConstantBuffer(ConstantBufferKey(buffer));
        auto write = [&](const GpuValueParameter& value, uint32_t count, const uint8_t* data) {
            WriteValueItem(bindings, registration, value, count, data, uint32_t(GpuProgramParameters::ElementSize(value)));
            MarkBuiltinValueStreamed(GetCommandState(), value);
        };
        if (!ReadValueSection(reader, buffer.values, write))
            return false;
    }
    // Textures and samplers take 0 or 1 here, with 1 for fragment, while the buffer bindings below
    // use the numbers of StageOfKind.
    ApplyTextureBlock(reader, *this, kind == kMetalProgramFragment ? 1 : 0);
    const int stage = StageOfKind(kind);
    // Buffer parameters: the compute buffer each names, at the parameter's index.
    const dynamic_array<GpuBufferParameter>& bufferParameters = parameters.GetBuffers();
    for (;;)
    {
        const uint32_t position = reader.ReadWord();
        if (reader.Faulted() || position == kValueStreamEndOfBuffers)
            break;
        // The handle is read after the end marker has been ruled out, since the marker stands
        // alone without a handle behind it.
        const int32_t handle = int32_t(reader.ReadWord());
        if (reader.Faulted())
            break;
        // A zero handle or a position past the list binds nothing, but both words are consumed, so
        // the next pair is still read correctly.
        if (handle != 0 && position < bufferParameters.size())
            BindComputeBufferToStage(handle, bufferParameters[position].index, stage, false);
    }
    ApplySamplerBlock(reader, *this, kind == kMetalProgramFragment ? 1 : 0);
    // Constant buffers supplied whole by a compute buffer: {buffer position, handle, offset,
    // size}. The compute buffer takes the buffer's slot from its registration.
    const uint32_t wholeCount = reader.ReadWord();
    const dynamic_array<GpuConstantBuffer>& constantBuffers = parameters.GetConstantBuffers();
    // When the stream ends before the count word, the reader is faulted and the loop does not
    // start, whatever the count reads as.
    for (uint32_t i = 0; !reader.Faulted() && i < wholeCount; ++i)
    {
        const uint8_t* record = reader.ReadBytes(16);
        if (record == nullptr)
            break;
        uint32_t words[4];
        std::memcpy(words, record, 16);
        BufferMetal* buffer = words[1] != 0 ? FindComputeBuffer(int32_t(words[1])) : nullptr;
        // The full record has been read by now, so skipping one that names no usable buffer or
        // slot leaves the reader at the next record.
        if (buffer == nullptr || !buffer->GetAllocation().buffer || words[0] >= constantBuffers.size() || constantBuffers[words[0]].binding < 0)
            continue;
        const int slot = constantBuffers[words[0]].binding;
        buffer->GetAllocationForUpdate().frame = GetMetalCurrentFrame();
        // The record's offset counts from the start of the compute buffer, whose allocation may
        // itself begin inside a larger Metal buffer: an allocation at 256 and a record offset of
        // 64 bind at 320.
        bindings.SetStageBuffer(stage, slot, buffer->GetAllocation().buffer.get(), uint32_t(buffer->GetAllocation().offset + words[2]), false);
        bindings.UnbindSlot(slot, stage);
    }
    return !reader.Faulted();
}

// Notes for each built-in matrix which stages read it and in which registered constant buffer it
// lives. The slots point into the parameter blocks, so those must stay alive and unchanged while
// they are bound. Registrations are looked up here, so the buffers must be registered first.
void GfxDeviceMetal::BuildBuiltinTable()
{
    MetalCommandState& c = GetCommandState();
    const MetalBufferBindings& bindings = GetBufferBindings();
    m_BuiltinsUnwritten = true;
    for (int row = 0; row < kGpuBuiltinMatrixCount; ++row)
    {
        MetalCommandState::BuiltinParamSlot& slot = c.m_BuiltinParamSlots[row];
        slot = MetalCommandState::BuiltinParamSlot();
        for (int stage = 1; stage < 6; ++stage)
        {
            // Set before the early continue: a stage that lacks the matrix must not look like
            // registration 0, which is a real one.
            slot.registrationIndex[stage] = -1;
            const GpuProgramParameters* parameters = static_cast<const GpuProgramParameters*>(c.m_ProgramParams[stage]);
            if (parameters == nullptr || parameters->GetBuiltin(row).index < 0)
                continue;
            const GpuBuiltinMatrixParameter& entry = parameters->GetBuiltin(row);
            // Stage 1 sets bit 0 and stage 2 bit 1, so a matrix read by both vertex and fragment
            // programs has mask 3.
            slot.stageMask |= 1u << (stage - 1);
            slot.parameter[stage] = &entry;
            slot.registrationIndex[stage] = entry.constantBufferPosition >= 0 ? bindings.FindConstantBuffer(entry.constantBuffer) : -1;
        }
    }
}

// Lists the constant-buffer values that draws fill from the device's tables. It has to run between
// registering the buffers, whose registrations it looks up, and applying the streams, which mark
// its slots. Clearing the list also drops the marks of the previous binding.
void GfxDeviceMetal::BuildBuiltinValueTable()
{
    MetalCommandState& c = GetCommandState();
    const MetalBufferBindings& bindings = GetBufferBindings();
    c.m_BuiltinValueSlots.clear();
    for (int stage : {1, 2})
    {
        const GpuProgramParameters* parameters = static_cast<const GpuProgramParameters*>(c.m_ProgramParams[stage]);
        if (c.m_Programs[stage] == nullptr || parameters == nullptr)
            continue;
        for (const GpuConstantBuffer& buffer : parameters->GetConstantBuffers())
        {
            // The device's own blocks (draw-call info, the stereo constants) are written whole.
            const uint64_t key = ConstantBufferKey(buffer);
            if (key == MetalBufferBindings::DrawCallInfoKey() || key == MetalBufferBindings::StereoGlobalsKey() || key == MetalBufferBindings::EyeIndexKey())
                continue;
            const int registration = bindings.FindConstantBuffer(key);
            for (const GpuValueParameter& value : buffer.values)
                if (registration >= 0 && BuiltinElements(value) > 0)
                    c.m_BuiltinValueSlots.push_back({&value, registration, stage, false});
        }
    }
}

// Copies the device's current vectors and matrices into the listed values, whether or not they
// changed since the last call, and leaves alone those a stream has supplied.
void GfxDeviceMetal::WriteBuiltinValues()
{
    const GfxBuiltinState& state = GetBuiltinState();
    MetalBufferBindings& bindings = GetBufferBindings();
    for (const MetalCommandState::BuiltinValueSlot& slot : GetCommandState().m_BuiltinValueSlots)
    {
        if (slot.streamed)
            continue;
        const GpuValueParameter& value = *static_cast<const GpuValueParameter*>(slot.parameter);
        // The index needs no range check here: a slot is made only when BuiltinElements found at
        // least one element within the table.
        const int32_t index = int32_t(uint32_t(value.nameID) & ((1u << kBuiltinKindShift) - 1));
        const bool matrix = uint32_t(value.nameID) >> kBuiltinKindShift == kBuiltinMatrixKind;
        // An array value reads on into the entries after its index, so a three-element array at
        // index 4 takes entries 4, 5 and 6.
        const uint8_t* data = matrix ? reinterpret_cast<const uint8_t*>(&state.matrices[index]) : reinterpret_cast<const uint8_t*>(&state.vectors[index]);
        WriteValueItem(bindings, slot.registrationIndex, value, BuiltinElements(value), data, matrix ? uint32_t(sizeof(Matrix4x4f)) : uint32_t(sizeof(Vector4f)));
    }
}

// Turns the sheet into a value stream per stage and applies it like a prepared one. Nothing is
// registered here, so the programs must have been bound by SetShadersThreadable. Built-in values
// the sheet carries count as streamed from then on and keep the sheet's value until the next
// binding.
void GfxDeviceMetal::SetShaderProperties(const ShaderPropertySheet& sheet)
{
    const auto writer = GetGfxDeviceShaderHooks().writeSheetValues;
    MetalCommandState& c = GetCommandState();
    for (int stage : {1, 2})
    {
        const GpuProgramMetal* program = dynamic_cast<const GpuProgramMetal*>(c.m_Programs[stage]);
        const GpuProgramParameters* parameters = static_cast<const GpuProgramParameters*>(c.m_ProgramParams[stage]);
        if (writer == nullptr || program == nullptr || parameters == nullptr)
            continue;
        // Both stages share one stream member, so a stage's values are applied before the next
        // stage's are written.
        writer(*parameters, sheet, m_SheetValueStream);
        ApplyParameterValues(program->GetKind(), *parameters, m_SheetValueStream.data(), m_SheetValueStream.size());
    }
}

// The three arrays are indexed by stage, with entries 1 and 2 read; a null array counts as all
// null. The order matters: buffers are registered for both stages, then the value table is built,
// then the streams are applied, which need both.
void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const* programs, const void* const* parameterBlocks, const void* const* preparedData)
{
    MetalCommandState& c = GetCommandState();
    MetalBufferBindings& bindings = GetBufferBindings();
    bindings.BeginProgramBindings();
    c.m_FirstVertexBuffer = 0;
    for (int stage : {1, 2})
    {
        // Stored even when null, so a stage without a program does not keep the previous binding's
        // program and parameters.
        c.m_Programs[stage] = programs != nullptr ? programs[stage] : nullptr;
        c.m_ProgramParams[stage] = parameterBlocks != nullptr ? parameterBlocks[stage] : nullptr;
        const GpuProgramParameters* parameters = static_cast<const GpuProgramParameters*>(c.m_ProgramParams[stage]);
        if (c.m_Programs[stage] == nullptr || parameters == nullptr)
            continue;
        for (const GpuConstantBuffer& buffer : parameters->GetConstantBuffers())
            bindings.RegisterConstantBuffer(ConstantBufferKey(buffer), uint32_t(buffer.size), buffer.isInstancingBuffer, stage, buffer.binding);
        // Vertex streams go after the vertex program's own buffers, which they must not replace.
        if (stage == 1)
        {
            // One past the highest binding, held to 30, the last index of Metal's 31 buffer slots.
            // Binding 3 gives 4, and an unbound -1 gives 0 and changes nothing.
            for (const GpuConstantBuffer& buffer : parameters->GetConstantBuffers())
                c.m_FirstVertexBuffer = uint16_t(std::max<int32_t>(c.m_FirstVertexBuffer, std::clamp(buffer.binding + 1, 0, 30)));
            for (const GpuBufferParameter& buffer : parameters->GetBuffers())
                c.m_FirstVertexBuffer = uint16_t(std::max<int32_t>(c.m_FirstVertexBuffer, std::clamp(buffer.index + 1, 0, 30)));
        }
    }
    BuildBuiltinValueTable();
    for (int stage : {1, 2})
    {
        const GpuProgramMetal* program = dynamic_cast<const GpuProgramMetal*>(c.m_Programs[stage]);
        const GpuProgramParameters* parameters = static_cast<const GpuProgramParameters*>(c.m_ProgramParams[stage]);
        const dynamic_array<uint8_t>* stream = preparedData != nullptr ? static_cast<const dynamic_array<uint8_t>*>(preparedData[stage]) : nullptr;
        // A stage without a prepared stream gets no values here; its built-in values stay unmarked
        // and are taken from the device.
        if (program != nullptr && parameters != nullptr && stream != nullptr)
            ApplyParameterValues(program->GetKind(), *parameters, stream->data(), stream->size());
    }
    BuildBuiltinTable();
}
