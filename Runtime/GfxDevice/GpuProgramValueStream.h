#pragma once
// The parameter value stream: one flat little-endian byte stream with the values a program
// reads, resolved from the caller's properties before a draw, which the back end reads back.
//
//   loose values ....... per value with a property: (element count << 16) | position in the
//                        sorted list, then count x element size bytes; ends with 0xFFFF
//   constant buffers ... per buffer: 0xFFFF alone when it comes whole from a property, else its
//                        values in the form above
//   textures ........... count, then {unit, sampler index, dimension, texture id} records
//   buffers ............ (buffer position, handle) pairs, then 0xFFFFFFFF
//   samplers ........... count, then the 8-byte sampler entries
//   whole buffers ...... count, then {buffer position, three values of the bound property}

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class GpuProgramParameters;
struct GfxDisplayListPatches;
class ShaderPropertySheet;
struct GpuTextureParameter;

constexpr uint32_t kValueStreamEndOfValues = 0xFFFFu;
constexpr uint32_t kValueStreamEndOfBuffers = 0xFFFFFFFFu;

// What the stream writer reads values from (a property sheet, the global state, a test).
class GpuProgramValueSource
{
public:
    enum Kind
    {
        kFloat,  // 4-byte elements
        kVector, // 16-byte elements
        kMatrix  // 64-byte elements
    };
    virtual ~GpuProgramValueSource() = default;
    // The property's elements (count of them), or false when there is none.
    virtual bool GetValues(int32_t nameID, Kind kind, const uint8_t*& data, int& count) const = 0;
    // The texture bound to the parameter (its name, dimension and sampler), or false when none.
    virtual bool GetTexture(const GpuTextureParameter& parameter, int32_t& textureID) const = 0;
    virtual bool GetBuffer(int32_t nameID, int32_t& handle) const = 0;
    // A buffer bound whole: its three values (handle, offset, size).
    virtual bool GetConstantBuffer(int32_t nameID, int32_t values[3]) const = 0;
    // Whether the value of nameID (kind: kFloat, kVector, kMatrix, then kTextureValue and
    // kBufferValue) a get above answered is one a recorded display list refreshes at each call
    // (it came from the global sheet). Fixed values: false.
    enum { kTextureValue = 3, kBufferValue = 4 };
    virtual bool IsRefreshed(int32_t, int) const { return false; }
};

struct GpuTextureBinding
{
    int32_t unit;
    int32_t samplerIndex;
    int32_t dimension;
    int32_t textureID;
};
static_assert(sizeof(GpuTextureBinding) == 16, "a texture binding record is 16 bytes");

// Replaces stream with the values of params from source (the stream size is reserved first).
// With patches, the slots of refreshed values are added to them (offsets in stream).
void FillParameterBuffer(const GpuProgramParameters& params, const GpuProgramValueSource& source, dynamic_array<uint8_t>& stream,
                         GfxDisplayListPatches* patches = nullptr);

// A cursor over a stream; every read past the end answers the end word and sets the fault.
class GpuValueStreamReader
{
public:
    GpuValueStreamReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint32_t ReadWord();
    // The next count bytes (null, fault set, when they do not fit).
    const uint8_t* ReadBytes(size_t count);
    bool Faulted() const { return m_Faulted; }
    size_t GetPosition() const { return m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    bool m_Faulted = false;
};

// Reads a texture section and passes its records to the device's SetTextures (when any).
void ApplyTextureBlock(GpuValueStreamReader& reader, GfxDevice& device, int stage);
// Reads a sampler section and passes its entries to the device's SetSamplers (when any).
void ApplySamplerBlock(GpuValueStreamReader& reader, GfxDevice& device, int stage);
