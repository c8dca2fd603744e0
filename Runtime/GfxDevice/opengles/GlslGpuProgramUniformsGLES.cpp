// The uniform upload of GlslGpuProgramGLES: the shadow store of its loose uniforms (values are
// sent to GL only when they changed since the variant's last use) and the reading of a value
// stream into that store, the device's constant buffers, textures and samplers.

#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Runtime/GfxDevice/ComputeKernel.h"
#include "Runtime/GfxDevice/GfxDeviceBuiltinState.h"
#include "Runtime/GfxDevice/GpuProgramValueStream.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
    uint32_t FloatsPerElement(const GpuValueParameter& value)
    {
        return uint32_t(value.rows) * uint32_t(value.columns);
    }

    uint32_t ElementCount(const GpuValueParameter& value)
    {
        return uint32_t(value.arraySize > 0 ? value.arraySize : 1);
    }

    // Property ids of the device's built-in values: the top two bits give the table.
    constexpr uint32_t kBuiltinKindShift = 30;
    constexpr uint32_t kBuiltinVectorKind = 1;
    constexpr uint32_t kBuiltinMatrixKind = 2;

    // One element of the stream (4, 16 or 64 bytes) in the store's packed form.
    void PackElement(const GpuValueParameter& value, const uint8_t* source, float* out)
    {
        float element[16];
        std::memcpy(element, source, size_t(GpuProgramParameters::ElementSize(value)));
        const bool integer = value.type != kGpuValueFloat;
        if (value.matrixFlag == kGpuValueNotMatrix)
        {
            for (int c = 0; c < value.columns; ++c)
            {
                if (integer)
                {
                    const int32_t converted = int32_t(element[c]);
                    std::memcpy(&out[c], &converted, 4);
                }
                else
                    out[c] = element[c];
            }
            return;
        }
        // Column-major rows x columns cut out of the 4x4 source.
        for (int c = 0; c < value.columns; ++c)
            for (int r = 0; r < value.rows; ++r)
                out[c * value.rows + r] = element[c * 4 + r];
    }

    void WriteBufferValue(ConstantBuffersGLES& buffers, uint32_t record, const GpuValueParameter& value, uint32_t count, const uint8_t* source)
    {
        const int elementSize = GpuProgramParameters::ElementSize(value);
        const bool integer = value.type != kGpuValueFloat;
        if (value.matrixFlag != kGpuValueNotMatrix)
        {
            if (!((value.rows == 3 && value.columns == 3) || (value.rows == 4 && value.columns == 4)))
                return;
            for (uint32_t e = 0; e < count; ++e)
            {
                float packed[16];
                PackElement(value, source + e * 64, packed);
                const uint32_t bytes = value.rows == 3 ? 36 : 64;
                buffers.SetData(record, uint32_t(value.index) + e * bytes, packed, bytes);
            }
            return;
        }
        if (count == 1 && value.arraySize == 0)
        {
            float packed[4];
            PackElement(value, source, packed);
            buffers.SetData(record, uint32_t(value.index), packed, uint32_t(value.columns) * 4);
            return;
        }
        // Arrays take 16 bytes per element.
        for (uint32_t e = 0; e < count; ++e)
        {
            float packed[4] = {};
            PackElement(value, source + e * uint32_t(elementSize), packed);
            if (!integer)
                std::memcpy(packed, source + e * uint32_t(elementSize), size_t(value.columns) * 4);
            buffers.SetData(record, uint32_t(value.index) + e * 16, packed, 16);
        }
    }
    // Reads one section of values (headers, each with its elements, up to the end word) and hands
    // each value's position, count and bytes to apply; false when the stream is damaged (a
    // position outside the listSize-long list, or bytes past its end), which ends the upload.
    template<typename ValueAt, typename Apply>
    bool ReadValueSection(GpuValueStreamReader& reader, size_t listSize, ValueAt valueAt, Apply apply)
    {
        for (uint32_t header = reader.ReadWord(); !reader.Faulted() && (header & 0xFFFFu) != kValueStreamEndOfValues; header = reader.ReadWord())
        {
            const uint32_t position = header & 0xFFFFu;
            const uint32_t count = header >> 16;
            if (position >= listSize)
                return false;
            const GpuValueParameter& value = valueAt(position);
            const uint8_t* data = reader.ReadBytes(size_t(count) * size_t(GpuProgramParameters::ElementSize(value)));
            if (data == nullptr)
                return false;
            apply(position, value, count, data);
        }
        return true;
    }
}

void GlslGpuProgramGLES::BuildLooseStore(const GpuProgramParameters& params)
{
    m_Loose.clear();
    m_BuiltinLoose.clear();
    uint32_t offset = 0;
    for (const GpuValueParameter& value : params.GetValues())
    {
        LooseUniformGLES entry;
        entry.nameID = value.nameID;
        entry.offset = offset;
        entry.floats = ElementCount(value) * FloatsPerElement(value);
        entry.stamp = 0;
        entry.parameter = value;
        offset += entry.floats;
        m_Loose.push_back(entry);

        const uint32_t kind = uint32_t(value.nameID) >> kBuiltinKindShift;
        const int32_t index = int32_t(uint32_t(value.nameID) & ((1u << kBuiltinKindShift) - 1));
        const int32_t tableSize = kind == kBuiltinVectorKind ? kBuiltinVectorParamCount : kind == kBuiltinMatrixKind ? kBuiltinMatrixParamCount : 0;
        // The first four matrices (projection, view, its inverse, view-projection) go with the
        // device's per-draw matrices. A matrix-shaped uniform named after a vector would read
        // four vectors per element: the shader's text says what it declares, so it is left out.
        const bool perDraw = kind == kBuiltinMatrixKind && index <= kBuiltinMatrixViewProjection;
        const bool fits = kind == kBuiltinMatrixKind || value.matrixFlag == kGpuValueNotMatrix;
        if (value.nameID != -1 && index < tableSize && !perDraw && fits)
        {
            const uint32_t available = uint32_t(tableSize - index);
            m_Loose.back().builtin = int32_t(m_BuiltinLoose.size());
            m_BuiltinLoose.push_back({uint32_t(m_Loose.size() - 1), kind == kBuiltinMatrixKind, index, std::min(ElementCount(value), available), false});
        }
    }
    // Quiet NaN never compares equal, so the first value written always counts as a change.
    m_Store.assign(offset, std::numeric_limits<float>::quiet_NaN());
}

bool GlslGpuProgramGLES::StoreLoose(uint32_t position, uint32_t count, const uint8_t* data, size_t stride, uint64_t stamp)
{
    LooseUniformGLES& entry = m_Loose[position];
    const GpuValueParameter& value = entry.parameter;
    const uint32_t elements = count < ElementCount(value) ? count : ElementCount(value);
    const uint32_t perElement = FloatsPerElement(value);
    float packed[16];
    float* target = m_Store.data() + entry.offset;
    bool changed = false;
    for (uint32_t e = 0; e < elements; ++e)
    {
        PackElement(value, data + size_t(e) * stride, packed);
        if (std::memcmp(target + e * perElement, packed, perElement * 4) != 0)
        {
            std::memcpy(target + e * perElement, packed, perElement * 4);
            changed = true;
        }
    }
    if (changed)
        entry.stamp = stamp;
    return changed;
}

// Built-in values change between draws without a new value stream (a projector's matrices per
// covered node): every draw compares them with the store, which sends only what changed.
void GlslGpuProgramGLES::StoreBuiltinValues(const GfxBuiltinState& state, uint64_t stamp)
{
    for (const BuiltinLooseGLES& builtin : m_BuiltinLoose)
    {
        if (builtin.streamed)
            continue;
        if (builtin.matrix)
            StoreLoose(builtin.position, builtin.elements, reinterpret_cast<const uint8_t*>(&state.matrices[builtin.index]), sizeof(Matrix4x4f), stamp);
        else
            StoreLoose(builtin.position, builtin.elements, reinterpret_cast<const uint8_t*>(&state.vectors[builtin.index]), sizeof(Vector4f), stamp);
    }
}

void GlslGpuProgramGLES::ApplyParameters(GfxDeviceGLES& device, uint64_t stamp, const uint8_t* stream, size_t size, bool bindConstantBuffers)
{
    if (m_Variants.empty())
        return;
    if (bindConstantBuffers)
        for (BuiltinLooseGLES& builtin : m_BuiltinLoose)
            builtin.streamed = false;
    // Without a stream the constant buffers are still bound; every section reads as absent.
    GpuValueStreamReader reader(stream, stream != nullptr ? size : 0);
    // Loose values.
    auto looseAt = [this](uint32_t position) -> const GpuValueParameter& { return m_Loose[position].parameter; };
    auto storeLoose = [&](uint32_t position, const GpuValueParameter& value, uint32_t count, const uint8_t* data) {
        StoreLoose(position, count, data, size_t(GpuProgramParameters::ElementSize(value)), stamp);
        if (m_Loose[position].builtin >= 0)
            m_BuiltinLoose[size_t(m_Loose[position].builtin)].streamed = true;
    };
    if (!ReadValueSection(reader, m_Loose.size(), looseAt, storeLoose))
        return;
    // Constant buffers, one section each.
    ConstantBuffersGLES& buffers = device.GetConstantBuffers();
    for (const ProgramConstantBufferGLES& buffer : m_ConstantBuffers)
    {
        const uint32_t record = buffers.AddOrUpdate(ConstantBuffersGLES::Key(uint32_t(buffer.nameID), uint32_t(buffer.size)), nullptr, 0);
        if (bindConstantBuffers && record != ConstantBuffersGLES::kNotFound && buffer.binding >= 0)
            buffers.SetBinding(int(record), buffer.binding);
        auto valueAt = [&buffer](uint32_t position) -> const GpuValueParameter& { return buffer.values[position]; };
        auto write = [&](uint32_t, const GpuValueParameter& value, uint32_t count, const uint8_t* data) {
            if (record != ConstantBuffersGLES::kNotFound)
                WriteBufferValue(buffers, record, value, count < ElementCount(value) ? count : ElementCount(value), data);
        };
        if (!ReadValueSection(reader, buffer.values.size(), valueAt, write))
            return;
    }
    ApplyTextureBlock(reader, device, 1);
    // Buffer parameters: the program's position of each and the compute buffer bound there. A
    // parameter that names only a counter has no binding of its own.
    for (;;)
    {
        const uint32_t position = reader.ReadWord();
        if (reader.Faulted() || position == kValueStreamEndOfBuffers)
            break;
        const int32_t handle = int32_t(reader.ReadWord());
        if (reader.Faulted())
            break;
        if (position >= m_StorageBuffers.size() || m_StorageBuffers[position].index == -1)
            continue;
        const GpuBufferParameter& parameter = m_StorageBuffers[position];
        device.BindStorageBuffer(handle, parameter.index, MakeComputeCounterInfo(parameter.counterIndex, parameter.counterOffset), true, false);
    }
    ApplySamplerBlock(reader, device, 1);
}

void GlslGpuProgramGLES::FlushLooseUniforms(const ProgramVariantGLES& variant)
{
    ApiGLES& api = *GetCurrentApiGLES();
    for (size_t i = 0; i < m_Loose.size() && i < variant.looseLocations.size(); ++i)
    {
        const LooseUniformGLES& entry = m_Loose[i];
        const GLint location = variant.looseLocations[i];
        if (location < 0 || entry.stamp < variant.lastUseStamp)
            continue;
        const GpuValueParameter& value = entry.parameter;
        const GLsizei count = GLsizei(ElementCount(value));
        const float* data = m_Store.data() + entry.offset;
        if (value.matrixFlag != kGpuValueNotMatrix)
        {
            const bool vectorized = value.matrixFlag == kGpuValueVectorizedMatrix;
            if (value.rows == 4 && value.columns == 4)
                vectorized ? api.glUniform4fv(location, count * 4, data) : api.glUniformMatrix4fv(location, count, GL_FALSE, data);
            else if (value.rows == 3 && value.columns == 3)
                vectorized ? api.glUniform3fv(location, count * 3, data) : api.glUniformMatrix3fv(location, count, GL_FALSE, data);
            continue;
        }
        const GLint* integers = reinterpret_cast<const GLint*>(data);
        const GLuint* unsignedIntegers = reinterpret_cast<const GLuint*>(data);
        switch (value.type == kGpuValueFloat ? value.columns : value.type == kGpuValueUInt ? 10 + value.columns : 20 + value.columns)
        {
            case 1: api.glUniform1fv(location, count, data); break;
            case 2: api.glUniform2fv(location, count, data); break;
            case 3: api.glUniform3fv(location, count, data); break;
            case 4: api.glUniform4fv(location, count, data); break;
            case 11: api.glUniform1uiv(location, count, unsignedIntegers); break;
            case 12: api.glUniform2uiv(location, count, unsignedIntegers); break;
            case 13: api.glUniform3uiv(location, count, unsignedIntegers); break;
            case 14: api.glUniform4uiv(location, count, unsignedIntegers); break;
            case 21: api.glUniform1iv(location, count, integers); break;
            case 22: api.glUniform2iv(location, count, integers); break;
            case 23: api.glUniform3iv(location, count, integers); break;
            case 24: api.glUniform4iv(location, count, integers); break;
            default: break;
        }
    }
}
