#pragma once
// ShaderPropertySheet: the typed bag of shader values by property id that materials, the global
// shader state, per-draw blocks and the graphics device exchange. Entries of one kind form one run
// (kinds in ShaderPropertyKind order); all values live in one byte buffer addressed by 20-bit
// offsets. Colour-flagged values are stored linearised in linear colour space, so consumers read
// shader-ready values. No lock: one thread changes a sheet at a time; the count is atomic.
//
// Index: kinds and records · lookup · setters · textures · flat form · batched insertion

#include "Runtime/Shaders/ShaderImpl/ShaderTextureRecord.h"
#include "Runtime/Threads/SharedObject.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Matrix4x4f;
struct SerializedTextureProperty;
struct Vector4f;

// ---- kinds and records ----------------------------------------------------------------------

enum ShaderPropertyKind : int32_t
{
    kShaderPropFloat = 0,
    kShaderPropVector,
    kShaderPropMatrix,
    kShaderPropTexture,
    kShaderPropConstantBuffer,
    kShaderPropBuffer,
    kShaderPropKindCount
};

// Setter flags: bit 0 the value is a colour; bit 1 the caller knows the entry is new.
enum ShaderPropertyFlags : uint32_t
{
    kShaderPropFlagColor = 1u << 0,
    kShaderPropFlagIsNew = 1u << 1,
};

// Descriptor bits of an entry.
constexpr uint32_t kShaderPropOffsetMask = 0xFFFFFu;
constexpr int kShaderPropArraySizeShift = 20;
constexpr uint32_t kShaderPropArraySizeMask = 0x3FFu;
constexpr uint32_t kShaderPropDescColor = 1u << 30;
constexpr uint32_t kShaderPropDescTextureAux = 1u << 31;
constexpr int32_t kShaderPropMaxArraySize = 1023;
// Value bytes stay below this: offsets are 20 bits.
constexpr uint32_t kShaderPropMaxValueBytes = 1u << 20;

// The value of a Texture entry (36 bytes): the texture record, then the entry indices of its
// three auxiliary vectors, counted from the start of the Vector run.
struct ShaderTextureValue : ShaderTextureRecord
{
    int32_t scaleOffsetIndex = -1;
    int32_t texelSizeIndex = -1;
    int32_t hdrIndex = -1;
};
static_assert(sizeof(ShaderTextureValue) == 36, "a texture value is nine 32-bit fields");

// Names a texture property: its id and the ids of its "_ST", "_TexelSize" and "_HDR" vectors;
// -1 in one of the last three means the property's name followed by the suffix.
struct ShaderTexturePropertyName
{
    int32_t name = -1;
    int32_t scaleOffset = -1;
    int32_t texelSize = -1;
    int32_t hdr = -1;
};

// A binding another subsystem prepared.
struct TextureBindingDesc
{
    int32_t textureID;
    int32_t dimension;
    int32_t xrUsage;
    uint8_t multisampled;
    float texelSize[4];
    float hdrDecode[4];
};

class Texture;

class ShaderPropertySheet : public SharedObject
{
public:
    explicit ShaderPropertySheet(MemLabelId label);
    ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& source);
    ~ShaderPropertySheet() override = default;

    // ---- lookup and bookkeeping -------------------------------------------------------------
    void CopyFrom(const ShaderPropertySheet& source);
    // Empties every run and zeroes the hash; keepMemory keeps the arrays' storage.
    void Clear(bool keepMemory);
    void Reserve(size_t entries);
    void ReserveValueBytes(size_t bytes);

    int32_t GetEntryCount() const { return m_KindStart[kShaderPropKindCount]; }
    int32_t GetKindStart(int kind) const { return m_KindStart[kind]; }
    int32_t GetKindCount(int kind) const { return m_KindStart[kind + 1] - m_KindStart[kind]; }
    int32_t GetName(int32_t entry) const { return m_Names[entry]; }
    uint32_t GetDesc(int32_t entry) const { return m_Descs[entry]; }
    static int32_t GetArraySize(uint32_t desc) { return int32_t((desc >> kShaderPropArraySizeShift) & kShaderPropArraySizeMask); }
    static uint32_t GetOffset(uint32_t desc) { return desc & kShaderPropOffsetMask; }
    const uint8_t* GetValueBytes() const { return m_Values.data(); }
    size_t GetValueByteCount() const { return m_Values.size(); }

    // The entry index of id in kind's run, or -1.
    int32_t FindEntry(int32_t id, int kind) const;
    // The byte offset of id's value in kind's run, or -1.
    int32_t FindPropertyOffset(int32_t id, int kind) const;
    // The entry of id, added at the end of kind's run when missing (or flags say new); -1 when
    // the values would pass 1 MiB. An existing entry keeps its array size and flags.
    int32_t GetOrAddProperty(int32_t id, int kind, int32_t arraySize, uint32_t flags);
    bool HasProperty(int32_t id) const;
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    // The same runs of names and descriptions and the same value bytes (pending properties
    // aside): a draw with either sheet sets the same values. Settles what equal hashes suggest.
    bool HasSameContent(const ShaderPropertySheet& other) const;
    // Asks for the first lines of the names, descriptions and values, which HasSameContent
    // reads. Changes nothing.
    void PrefetchContent() const
    {
        __builtin_prefetch(m_Names.data());
        __builtin_prefetch(m_Descs.data());
        __builtin_prefetch(m_Values.data());
    }

    // The stored values, a colour converted back to gamma space in linear colour space.
    float GetFloat(int32_t entry) const;
    Vector4f GetVector(int32_t entry) const;
    dynamic_array<Matrix4x4f> GetMatrixArray(int32_t id) const;
    // Unbinds textureID from every Texture entry.
    void ClearTextureReferences(int32_t textureID);

    // ---- setters ----------------------------------------------------------------------------
    void SetFloat(int32_t id, uint32_t flags, float value);
    void SetVector(int32_t id, const Vector4f& value, uint32_t flags);
    void SetVectorComponent(int32_t id, int component, const Vector4f& defaultValue, uint32_t flags, float value);
    void SetMatrix(int32_t id, const Matrix4x4f& value, uint32_t flags);
    void SetBuffer(int32_t id, int32_t bufferID, uint32_t flags);
    // Warns and changes nothing when the device cannot bind the buffer at offset.
    void SetConstantBuffer(int32_t id, int32_t bufferID, int32_t offset, int32_t size, uint32_t flags);
    // count elements (Float, Vector or Matrix) from source, or zeros; capped at 1023 and at the
    // size the array was first made with (each with a warning). No colour conversion.
    void SetArray(int32_t id, int kind, const void* source, int32_t count);
    void CopyVectorPropertyFrom(const ShaderPropertySheet& source, int32_t sourceEntry);

    // ---- textures ---------------------------------------------------------------------------
    // The value offset of the texture entry, made with its defaults (and those of the stored
    // declaration, when given) when missing; -1 when the values would pass 1 MiB.
    int32_t GetOrAddTextureProperty(const ShaderTexturePropertyName& name, const SerializedTextureProperty* declaration = nullptr);
    ShaderTextureValue* GetTextureValue(int32_t valueOffset) { return reinterpret_cast<ShaderTextureValue*>(m_Values.data() + valueOffset); }
    const ShaderTextureValue* GetTextureValue(int32_t valueOffset) const { return reinterpret_cast<const ShaderTextureValue*>(m_Values.data() + valueOffset); }
    void SetTextureFromBinding(const ShaderTexturePropertyName& name, const TextureBindingDesc* desc);
    // The texture object's handle, dimension, texel size with its data size, and decode values;
    // nothing bound (texel size 1, default decode) for a null texture.
    void SetTextureWithDimension(const ShaderTexturePropertyName& name, const Texture* texture);
    void SetTextureById(int32_t id, int32_t textureID, int32_t dimension, int32_t xrUsage);
    void SetTexture2DById(const ShaderTexturePropertyName& name, int32_t textureID, int32_t width, int32_t height, float texelWidth, float texelHeight);
    void SetTextureValue(int32_t id, const ShaderTextureValue& value);
    void SetTextureScaleOffset(const ShaderTexturePropertyName& name, const float scale[2], const float offset[2]);
    void SetTextureScaleOffsetComponent(const ShaderTexturePropertyName& name, int component, float value);
    void CopyTexturePropertyFrom(const ShaderTexturePropertyName& name, const ShaderPropertySheet& source);

    // ---- flat form: the sheet as one block for the threaded device's command stream ---------
    size_t GetFlatSize() const;
    void WriteFlat(uint8_t* destination) const;
    // Points this sheet's arrays at a flat block it does not own (it must not outlive it).
    void ReadFlatInPlace(const uint8_t* source);

    // ---- batched insertion of Float, Vector and Matrix entries -------------------------------
    // Value bytes for a pending entry are appended by the caller; its descriptor names them.
    void AddPendingProperty(int kind, int32_t id, uint32_t desc);
    int32_t FindPendingProperty(int32_t id, int kind) const;
    void MergePendingProperties();
    dynamic_array<uint8_t>& GetValueStorage() { return m_Values; }

private:
    struct PendingProperty
    {
        int32_t kind;
        int32_t id;
        uint32_t desc;
    };
    enum AuxVector
    {
        kAuxScaleOffset,
        kAuxTexelSize,
        kAuxHDR,
    };

    void StoreVector(int32_t entry, const Vector4f& value);
    void SetAuxVector(int32_t textureOffset, const ShaderTexturePropertyName& name, AuxVector which, const Vector4f& value);
    void BindNothing(int32_t textureOffset, const ShaderTexturePropertyName& name);
    bool IsLinear() const;

    int32_t m_KindStart[kShaderPropKindCount + 1] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descs;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_Hash = 0;
    uint32_t m_LayoutHash = 0;
    dynamic_array<PendingProperty> m_Pending;
};
