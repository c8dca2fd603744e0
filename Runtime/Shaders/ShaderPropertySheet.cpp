/*
 * Stores shader properties as parallel arrays of ids and descriptors, grouped into one run per
 * kind, with the values packed in a byte array. A descriptor holds an entry's byte offset, array
 * size and flags, and m_KindStart marks where the runs begin. Setters go through GetOrAddProperty,
 * which inserts at the end of a run, so entry indexes can shift while byte offsets stay. A texture
 * is a record plus up to three companion vectors in the Vector run. Setters leave the hashes
 * alone, so ComputeHash has to run after edits for them to match.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTextureProperty.h"

#include <xxhash.h>

#include <cmath>
#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/Shaders/ShaderPropertySheet"

namespace
{
    constexpr uint32_t kHashSeed = 0x8f37154bu;
    // Bytes per element, in kind order. GetOrAddProperty, SetArray and ReadFlatInPlace size values
    // from this table, so its order has to follow the kind numbering, and a changed size changes
    // the flat form. The 12 covers the three words SetConstantBuffer stores.
    constexpr uint32_t kElementBytes[kShaderPropKindCount] = { 4, 16, 64, sizeof(ShaderTextureValue), 12, 4 };
    // Indexed by AuxVector like the two tables below. SetAuxVector appends the suffix to the
    // texture's name, so "_MainTex" gives "_MainTex_ST".
    const char* const kAuxSuffix[3] = { "_ST", "_TexelSize", "_HDR" };
    // Per auxiliary vector, in AuxVector order: its index in a texture value and its id in a
    // texture's name. Members by pointer, as stepping from one member to the next is undefined.
    int32_t ShaderTextureValue::* const kAuxIndexField[3] = { &ShaderTextureValue::scaleOffsetIndex, &ShaderTextureValue::texelSizeIndex,
                                                              &ShaderTextureValue::hdrIndex };
    int32_t ShaderTexturePropertyName::* const kAuxNameField[3] = { &ShaderTexturePropertyName::scaleOffset, &ShaderTexturePropertyName::texelSize,
                                                                    &ShaderTexturePropertyName::hdr };

    const char* PropertyText(int32_t id)
    {
        FastPropertyName property;
        property.index = id;
        return property.GetName();
    }

    // Used where no texture supplies decode values of its own.
    Vector4f DefaultDecodeValues()
    {
        float values[4];
        GetTextureDecodeValues(0, 0, values);
        return Vector4f(values[0], values[1], values[2], values[3]);
    }
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : SharedObject(label), m_Names(label), m_Descs(label), m_Values(label), m_Pending(label)
{
}

// The arrays are built with this sheet's label before the content is copied in.
ShaderPropertySheet::ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& source)
    : ShaderPropertySheet(label)
{
    CopyFrom(source);
}

// Offsets count from the start of m_Values, so the descriptors hold after a plain copy. The hashes
// come along and are as current as they were in source.
void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    memcpy(m_KindStart, source.m_KindStart, sizeof(m_KindStart));
    m_Names.assign(source.m_Names);
    m_Descs.assign(source.m_Descs);
    m_Values.assign(source.m_Values);
    m_Hash = source.m_Hash;
    m_LayoutHash = source.m_LayoutHash;
}

// Zeroed run starts make the run of each kind empty, so searches return -1 at once. keepMemory
// chooses between emptying the arrays and also giving up their storage.
void ShaderPropertySheet::Clear(bool keepMemory)
{
    memset(m_KindStart, 0, sizeof(m_KindStart));
    if (keepMemory)
    {
        m_Names.clear();
        m_Descs.clear();
        m_Values.clear();
    }
    else
    {
        m_Names.clear_dealloc();
        m_Descs.clear_dealloc();
        m_Values.clear_dealloc();
    }
    m_Hash = 0;
}

// entries counts all kinds together, as they share the arrays. Value bytes are reserved
// separately.
void ShaderPropertySheet::Reserve(size_t entries)
{
    m_Names.reserve(entries);
    m_Descs.reserve(entries);
}

void ShaderPropertySheet::ReserveValueBytes(size_t bytes)
{
    m_Values.reserve(bytes);
}

// Decides whether colour-flagged values are converted: SetFloat and StoreVector store them linear,
// and GetFloat and GetVector turn them back.
bool ShaderPropertySheet::IsLinear() const
{
    return GetActiveColorSpaceOrNone() == ColorSpace::Linear;
}

// Searches the run of kind alone, so the same id may also exist under another kind. The result is
// a position that a later insertion can shift, so it has to be used before anything is added.
int32_t ShaderPropertySheet::FindEntry(int32_t id, int kind) const
{
    for (int32_t i = m_KindStart[kind]; i < m_KindStart[kind + 1]; ++i)
        if (m_Names[i] == id)
            return i;
    return -1;
}

// Unlike an entry index, the offset survives later insertions, which is why the texture methods
// pass offsets around.
int32_t ShaderPropertySheet::FindPropertyOffset(int32_t id, int kind) const
{
    const int32_t entry = FindEntry(id, kind);
    return entry == -1 ? -1 : int32_t(GetOffset(m_Descs[entry]));
}

// Returns the entry of id, adding it at the end of its kind's run if absent, or -1 when the values
// would outgrow the limit. An existing entry keeps its array size, whatever arraySize asks for.
// The bytes of a new entry are uninitialised, so the caller has to write them.
// kShaderPropFlagIsNew skips the search; the caller must then know that id is absent, or the run
// ends up with two entries for it.
int32_t ShaderPropertySheet::GetOrAddProperty(int32_t id, int kind, int32_t arraySize, uint32_t flags)
{
    if ((flags & kShaderPropFlagIsNew) == 0 && GetEntryCount() != 0)
    {
        const int32_t found = FindEntry(id, kind);
        if (found != -1)
            return found;
    }
    const size_t bytes = size_t(arraySize) * kElementBytes[kind];
    // Checked before anything changes, so a refusal leaves the sheet as it was.
    TRELM_ERROR_FAIL_COND_V(m_Values.size() + bytes > kShaderPropMaxValueBytes, -1, "Property (%s) does not fit: the values of a property sheet stay below %u bytes.", PropertyText(id), kShaderPropMaxValueBytes);
    const int32_t entry = m_KindStart[kind + 1];
    // The new value goes to the end of m_Values, so its offset is the current size. The array size
    // sits in the bits above the offset.
    const uint32_t desc = uint32_t(m_Values.size()) | (uint32_t(arraySize) << kShaderPropArraySizeShift);
    m_Names.insert(m_Names.begin() + entry, id);
    m_Descs.insert(m_Descs.begin() + entry, desc);
    // Runs of higher kinds now start one later. With starts 0, 2, 3 a new entry of kind 0 goes to
    // position 2 and the starts become 0, 3, 4.
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_KindStart[k];
    // Growing may move the value bytes, so pointers into them taken earlier no longer hold.
    m_Values.resize_uninitialized(m_Values.size() + bytes);
    return entry;
}

bool ShaderPropertySheet::HasProperty(int32_t id) const
{
    for (int32_t i = 0; i < GetEntryCount(); ++i)
        if (m_Names[i] == id)
            return true;
    return false;
}

// Chains three hashes, with names seeding descriptors and descriptors seeding values. m_LayoutHash
// is the middle result, so sheets with equal names and descriptors share it even if their values
// differ.
uint32_t ShaderPropertySheet::ComputeHash()
{
    if (GetEntryCount() == 0)
    {
        m_Hash = m_LayoutHash = 0;
        return 0;
    }
    const uint32_t names = XXH32(m_Names.data(), m_Names.size() * sizeof(int32_t), kHashSeed);
    m_LayoutHash = XXH32(m_Descs.data(), m_Descs.size() * sizeof(uint32_t), names);
    m_Hash = XXH32(m_Values.data(), m_Values.size(), m_LayoutHash);
    return m_Hash;
}

// Compares the content itself, so the hashes need not be current. Insertion order counts, as it
// decides positions and offsets, and floats are compared bit by bit, so 0.0 and -0.0 differ.
bool ShaderPropertySheet::HasSameContent(const ShaderPropertySheet& other) const
{
    const int32_t count = GetEntryCount();
    if (count != other.GetEntryCount() || m_Values.size() != other.m_Values.size())
        return false;
    if (std::memcmp(m_KindStart, other.m_KindStart, sizeof(m_KindStart)) != 0)
        return false;
    if (count != 0 && (std::memcmp(m_Names.data(), other.m_Names.data(), size_t(count) * sizeof(int32_t)) != 0 ||
                       std::memcmp(m_Descs.data(), other.m_Descs.data(), size_t(count) * sizeof(uint32_t)) != 0))
        return false;
    return m_Values.empty() || std::memcmp(m_Values.data(), other.m_Values.data(), m_Values.size()) == 0;
}

// A colour is converted back from its stored linear form, so callers deal in gamma space on both
// the setting and the reading side.
float ShaderPropertySheet::GetFloat(int32_t entry) const
{
    float value;
    memcpy(&value, m_Values.data() + GetOffset(m_Descs[entry]), sizeof(value));
    if ((m_Descs[entry] & kShaderPropDescColor) != 0 && IsLinear())
        value = LinearToGammaSpace(value);
    return value;
}

Vector4f ShaderPropertySheet::GetVector(int32_t entry) const
{
    Vector4f value;
    memcpy(&value, m_Values.data() + GetOffset(m_Descs[entry]), sizeof(value));
    // w is left out of the conversion here as it is in StoreVector, so it reads back as it was
    // set.
    if ((m_Descs[entry] & kShaderPropDescColor) != 0 && IsLinear())
        value = Vector4f(LinearToGammaSpace(value.x), LinearToGammaSpace(value.y), LinearToGammaSpace(value.z), value.w);
    return value;
}

// Returns a copy in temporary memory, empty when id has no matrix entry. A matrix stored by
// SetMatrix comes back as an array of one.
dynamic_array<Matrix4x4f> ShaderPropertySheet::GetMatrixArray(int32_t id) const
{
    dynamic_array<Matrix4x4f> result(kMemTempAlloc);
    const int32_t entry = FindEntry(id, kShaderPropMatrix);
    if (entry == -1)
        return result;
    const int32_t count = GetArraySize(m_Descs[entry]);
    result.resize_uninitialized(size_t(count));
    memcpy(result.data(), m_Values.data() + GetOffset(m_Descs[entry]), size_t(count) * sizeof(Matrix4x4f));
    return result;
}

// Zeroes the handle and nothing else: the dimension, the declared default and the companion
// vectors stay, and the record then counts as unbound.
void ShaderPropertySheet::ClearTextureReferences(int32_t textureID)
{
    for (int32_t i = m_KindStart[kShaderPropTexture]; i < m_KindStart[kShaderPropTexture + 1]; ++i)
    {
        ShaderTextureValue* value = GetTextureValue(int32_t(GetOffset(m_Descs[i])));
        if (value->textureID == textureID)
            value->textureID = 0;
    }
}

void ShaderPropertySheet::SetFloat(int32_t id, uint32_t flags, float value)
{
    const int32_t entry = GetOrAddProperty(id, kShaderPropFloat, 1, flags);
    if (entry == -1)
        return;
    // The colour flag sticks to the entry, so a later SetFloat without it still converts.
    if (flags & kShaderPropFlagColor)
        m_Descs[entry] |= kShaderPropDescColor;
    if ((m_Descs[entry] & kShaderPropDescColor) != 0 && IsLinear())
        value = GammaToLinearSpace(value);
    memcpy(m_Values.data() + GetOffset(m_Descs[entry]), &value, sizeof(value));
}

// The descriptor's colour flag decides the conversion, so callers have to set it before they call.
// On an array entry the first element is written.
void ShaderPropertySheet::StoreVector(int32_t entry, const Vector4f& value)
{
    Vector4f stored = value;
    if ((m_Descs[entry] & kShaderPropDescColor) != 0 && IsLinear())
        stored = Vector4f(GammaToLinearSpace(value.x), GammaToLinearSpace(value.y), GammaToLinearSpace(value.z), value.w);
    memcpy(m_Values.data() + GetOffset(m_Descs[entry]), &stored, sizeof(stored));
}

void ShaderPropertySheet::SetVector(int32_t id, const Vector4f& value, uint32_t flags)
{
    const int32_t entry = GetOrAddProperty(id, kShaderPropVector, 1, flags);
    if (entry == -1)
        return;
    if (flags & kShaderPropFlagColor)
        m_Descs[entry] |= kShaderPropDescColor;
    StoreVector(entry, value);
}

// Works on the stored form: an existing vector is read without conversion, so its other components
// are not converted twice. defaultValue is used when the vector is absent, and for a colour in
// linear space it is converted first, to match.
void ShaderPropertySheet::SetVectorComponent(int32_t id, int component, const Vector4f& defaultValue, uint32_t flags, float value)
{
    const bool linear = IsLinear();
    Vector4f current;
    int32_t entry = FindEntry(id, kShaderPropVector);
    if (entry != -1)
        memcpy(&current, m_Values.data() + GetOffset(m_Descs[entry]), sizeof(current));
    else
    {
        current = defaultValue;
        if ((flags & kShaderPropFlagColor) != 0 && linear)
            current = Vector4f(GammaToLinearSpace(current.x), GammaToLinearSpace(current.y), GammaToLinearSpace(current.z), current.w);
        // FindEntry has just failed, so the flag spares a second search.
        entry = GetOrAddProperty(id, kShaderPropVector, 1, flags | kShaderPropFlagIsNew);
        if (entry == -1)
            return;
    }
    if (flags & kShaderPropFlagColor)
        m_Descs[entry] |= kShaderPropDescColor;
    // Components 0 to 2 are converted for a colour; component 3 is stored as given.
    if (component < 3 && (m_Descs[entry] & kShaderPropDescColor) != 0 && linear)
        value = GammaToLinearSpace(value);
    current.GetPtr()[component & 3] = value;
    memcpy(m_Values.data() + GetOffset(m_Descs[entry]), &current, sizeof(current));
}

// On an existing array entry the first matrix is replaced and the rest stay.
void ShaderPropertySheet::SetMatrix(int32_t id, const Matrix4x4f& value, uint32_t flags)
{
    const int32_t entry = GetOrAddProperty(id, kShaderPropMatrix, 1, flags);
    if (entry != -1)
        memcpy(m_Values.data() + GetOffset(m_Descs[entry]), &value, sizeof(value));
}

void ShaderPropertySheet::SetBuffer(int32_t id, int32_t bufferID, uint32_t flags)
{
    const int32_t entry = GetOrAddProperty(id, kShaderPropBuffer, 1, flags);
    if (entry != -1)
        memcpy(m_Values.data() + GetOffset(m_Descs[entry]), &bufferID, sizeof(bufferID));
}

// The refusals come before GetOrAddProperty, so a refused call neither adds an entry nor alters an
// old one. Offset 0 passes whatever the alignment is. With an alignment of 256, offset 512 is
// taken and 100 is refused.
void ShaderPropertySheet::SetConstantBuffer(int32_t id, int32_t bufferID, int32_t offset, int32_t size, uint32_t flags)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const char* refusal = nullptr;
    if (!caps.hasConstantBuffers)
        refusal = "SetConstantBuffer: The current renderer does not support constant buffers. This call will have no effect.";
    else if (offset != 0 && caps.minConstantBufferOffsetAlignment == 0)
        refusal = "SetConstantBuffer: The current renderer does not support binding constant buffers with non-zero offset. This call will have no effect.";
    else if (offset != 0 && offset % caps.minConstantBufferOffsetAlignment != 0)
        refusal = "SetConstantBuffer: The offset must be a multiple of SystemInfo.minConstantBufferOffsetAlignment. This call will have no effect.";
    if (refusal != nullptr)
    {
        TRELM_WARNING("%s", refusal);
        return;
    }
    const int32_t entry = GetOrAddProperty(id, kShaderPropConstantBuffer, 1, flags);
    if (entry == -1)
        return;
    const int32_t value[3] = { bufferID, offset, size };
    memcpy(m_Values.data() + GetOffset(m_Descs[entry]), value, sizeof(value));
}

// The call that adds the entry fixes its size. After 4 elements, a call with 10 warns and stores
// 4, while a call with 2 replaces the first two and leaves the others. Bytes are copied as they
// are, without colour conversion; a null source writes zeros, and a count of 0 or less does
// nothing.
void ShaderPropertySheet::SetArray(int32_t id, int kind, const void* source, int32_t count)
{
    if (count <= 0)
        return;
    // Capped before the entry is added, because the count is written into its descriptor.
    if (count > kShaderPropMaxArraySize)
    {
        TRELM_WARNING("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                                PropertyText(id), count, kShaderPropMaxArraySize);
        count = kShaderPropMaxArraySize;
    }
    const int32_t entry = GetOrAddProperty(id, kind, count, 0);
    if (entry == -1)
        return;
    const int32_t stored = GetArraySize(m_Descs[entry]);
    if (stored < count)
    {
        TRELM_WARNING("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                                PropertyText(id), count, stored);
        count = stored;
    }
    uint8_t* destination = m_Values.data() + GetOffset(m_Descs[entry]);
    const size_t bytes = size_t(count) * kElementBytes[kind];
    if (source != nullptr)
        memcpy(destination, source, bytes);
    else
        memset(destination, 0, bytes);
}

// Copies the stored bytes along with the colour flag, so no conversion is applied. One vector is
// copied, even from an array entry.
void ShaderPropertySheet::CopyVectorPropertyFrom(const ShaderPropertySheet& source, int32_t sourceEntry)
{
    const uint32_t sourceDesc = source.m_Descs[sourceEntry];
    const int32_t entry = GetOrAddProperty(source.m_Names[sourceEntry], kShaderPropVector, 1, 0);
    if (entry == -1)
        return;
    memcpy(m_Values.data() + GetOffset(m_Descs[entry]), source.m_Values.data() + GetOffset(sourceDesc), sizeof(Vector4f));
    m_Descs[entry] |= sourceDesc & (kShaderPropDescColor | kShaderPropDescTextureAux);
}

// ---- textures ---------------------------------------------------------------------------------

int32_t ShaderPropertySheet::GetOrAddTextureProperty(const ShaderTexturePropertyName& name, const SerializedTextureProperty* declaration)
{
    // The result is the byte offset of the record, not an entry index. A record that exists is
    // returned untouched, and the declaration is then ignored.
    const int32_t found = FindPropertyOffset(name.name, kShaderPropTexture);
    if (found != -1)
        return found;
    const int32_t entry = GetOrAddProperty(name.name, kShaderPropTexture, 1, kShaderPropFlagIsNew);
    if (entry == -1)
        return -1;
    const int32_t offset = int32_t(GetOffset(m_Descs[entry]));
    // The record has to be written before SetAuxVector runs, because that reads the companion
    // indexes from it and the new bytes are still uninitialised.
    ShaderTextureValue value;
    if (declaration != nullptr)
    {
        value.declaredDimension = declaration->m_TexDim;
        FastPropertyName defaultName;
        defaultName.Init(declaration->m_DefaultName.c_str());
        value.defaultTextureName = defaultName.index;
    }
    *GetTextureValue(offset) = value;
    SetAuxVector(offset, name, kAuxScaleOffset, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    SetAuxVector(offset, name, kAuxTexelSize, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    SetAuxVector(offset, name, kAuxHDR, DefaultDecodeValues());
    // The Vector entries the auxiliaries added moved the Texture run's values not at all (value
    // bytes never move), so offset still names this entry.
    return offset;
}

// Writes one companion vector of a texture, adding it at first use. The record links to it by an
// index counted from the start of the Vector run: with the run at 3 and the vector at entry 5 the
// link is 2, and it stays 2 when a new entry of a lower kind moves them to 4 and 6. If the vector
// cannot be added, the link stays -1 and nothing is written.
void ShaderPropertySheet::SetAuxVector(int32_t textureOffset, const ShaderTexturePropertyName& name, AuxVector which, const Vector4f& value)
{
    int32_t index = GetTextureValue(textureOffset)->*kAuxIndexField[which];
    if (index == -1)
    {
        int32_t id = name.*kAuxNameField[which];
        // The caller's name carries no id for this vector, so one is made from the texture's name
        // and the suffix.
        if (id == -1)
        {
            core::string text(PropertyText(name.name), kMemTempAlloc);
            text.append(kAuxSuffix[which]);
            FastPropertyName aux;
            aux.Init(text.c_str());
            id = aux.index;
        }
        const int32_t entry = GetOrAddProperty(id, kShaderPropVector, 1, 0);
        if (entry == -1)
            return;
        m_Descs[entry] |= kShaderPropDescTextureAux;
        index = entry - m_KindStart[kShaderPropVector];
        // Adding may have moved the value bytes: look the record up again.
        GetTextureValue(textureOffset)->*kAuxIndexField[which] = index;
    }
    memcpy(m_Values.data() + GetOffset(m_Descs[m_KindStart[kShaderPropVector] + index]), &value, sizeof(value));
}

// Leaves the scale and offset alone, so they still apply when a texture is bound again.
void ShaderPropertySheet::BindNothing(int32_t textureOffset, const ShaderTexturePropertyName& name)
{
    ShaderTextureProperty::Assign(*GetTextureValue(textureOffset), 0, 0, 0, 0, name.name);
    SetAuxVector(textureOffset, name, kAuxTexelSize, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    SetAuxVector(textureOffset, name, kAuxHDR, DefaultDecodeValues());
}

void ShaderPropertySheet::SetTextureFromBinding(const ShaderTexturePropertyName& name, const TextureBindingDesc* desc)
{
    const int32_t offset = GetOrAddTextureProperty(name);
    if (offset == -1)
        return;
    // A missing description and texture 0 both unbind, so texel size and decode values do not
    // linger from the texture before.
    if (desc == nullptr || desc->textureID == 0)
    {
        BindNothing(offset, name);
        return;
    }
    // The record is looked up in the call rather than kept in a variable, since the SetAuxVector
    // calls after it may add entries and move the value bytes.
    ShaderTextureProperty::Assign(*GetTextureValue(offset), desc->textureID, desc->dimension, desc->xrUsage, desc->multisampled, name.name);
    SetAuxVector(offset, name, kAuxTexelSize, Vector4f(desc->texelSize[0], desc->texelSize[1], desc->texelSize[2], desc->texelSize[3]));
    SetAuxVector(offset, name, kAuxHDR, Vector4f(desc->hdrDecode[0], desc->hdrDecode[1], desc->hdrDecode[2], desc->hdrDecode[3]));
}

void ShaderPropertySheet::SetTextureWithDimension(const ShaderTexturePropertyName& name, const Texture* texture)
{
    const int32_t offset = GetOrAddTextureProperty(name);
    if (offset == -1)
        return;
    if (texture == nullptr)
    {
        BindNothing(offset, name);
        return;
    }
    ShaderTextureProperty::Assign(*GetTextureValue(offset), int32_t(texture->GetTextureID()), texture->GetDimension(), 0, 0, name.name);
    SetAuxVector(offset, name, kAuxTexelSize,
                 Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetDataWidth()), float(texture->GetDataHeight())));
    float decode[4];
    GetTextureDecodeValues(texture->GetLightmapFormat(), texture->GetActiveTextureColorSpace(), decode);
    SetAuxVector(offset, name, kAuxHDR, Vector4f(decode[0], decode[1], decode[2], decode[3]));
}

// Changes the binding but not the companion vectors; a new record has the defaults from
// GetOrAddTextureProperty.
void ShaderPropertySheet::SetTextureById(int32_t id, int32_t textureID, int32_t dimension, int32_t xrUsage)
{
    ShaderTexturePropertyName name;
    name.name = id;
    const int32_t offset = GetOrAddTextureProperty(name);
    if (offset == -1)
        return;
    // Holding a reference works here because nothing is added to the sheet after it is taken. The
    // record's current multisampled value is passed back in, as the caller supplies none.
    ShaderTextureValue& value = *GetTextureValue(offset);
    ShaderTextureProperty::Assign(value, textureID, dimension, xrUsage, value.multisampled, id);
}

void ShaderPropertySheet::SetTexture2DById(const ShaderTexturePropertyName& name, int32_t textureID, int32_t width, int32_t height, float texelWidth, float texelHeight)
{
    const int32_t offset = GetOrAddTextureProperty(name);
    if (offset == -1)
        return;
    // Texture 0 resets the record and the texel size to the same values as BindNothing.
    if (textureID != 0)
    {
        ShaderTextureProperty::Assign(*GetTextureValue(offset), textureID, 2, 0, 0, name.name);
        SetAuxVector(offset, name, kAuxTexelSize, Vector4f(texelWidth, texelHeight, float(width), float(height)));
    }
    else
    {
        ShaderTextureProperty::Assign(*GetTextureValue(offset), 0, 0, 0, 0, name.name);
        SetAuxVector(offset, name, kAuxTexelSize, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    }
    SetAuxVector(offset, name, kAuxHDR, DefaultDecodeValues());
}

void ShaderPropertySheet::SetTextureValue(int32_t id, const ShaderTextureValue& value)
{
    ShaderTexturePropertyName name;
    name.name = id;
    const int32_t offset = GetOrAddTextureProperty(name);
    if (offset != -1)
        *GetTextureValue(offset) = value;
}

void ShaderPropertySheet::SetTextureScaleOffset(const ShaderTexturePropertyName& name, const float scale[2], const float offset[2])
{
    const int32_t textureOffset = GetOrAddTextureProperty(name);
    if (textureOffset == -1)
        return;
    // Values a float round-off away from identity snap to it, so sheets of equal intent hash equal.
    Vector4f value(scale[0], scale[1], offset[0], offset[1]);
    // The two numbers of a pair snap together or not at all: scale (1.0000005, 1) becomes (1, 1),
    // but (1.0000005, 2) is stored as given. Scale and offset are judged separately.
    if (fabsf(value.x - 1.0f) <= 1e-6f && fabsf(value.y - 1.0f) <= 1e-6f)
        value.x = value.y = 1.0f;
    if (fabsf(value.z) <= 1e-6f && fabsf(value.w) <= 1e-6f)
        value.z = value.w = 0.0f;
    SetAuxVector(textureOffset, name, kAuxScaleOffset, value);
}

// Starts from the stored vector, or from scale 1 and offset 0 if there is none, so the other three
// components are kept. Setting component 2 to 0.5 on a new texture gives scale (1, 1) and offset
// (0.5, 0). The write goes through SetTextureScaleOffset, which adds the texture if needed and
// applies the snapping.
void ShaderPropertySheet::SetTextureScaleOffsetComponent(const ShaderTexturePropertyName& name, int component, float value)
{
    Vector4f current(1.0f, 1.0f, 0.0f, 0.0f);
    const int32_t textureOffset = FindPropertyOffset(name.name, kShaderPropTexture);
    if (textureOffset != -1)
    {
        const int32_t index = GetTextureValue(textureOffset)->scaleOffsetIndex;
        if (index != -1)
            memcpy(&current, m_Values.data() + GetOffset(m_Descs[m_KindStart[kShaderPropVector] + index]), sizeof(current));
    }
    current.GetPtr()[component & 3] = value;
    const float scale[2] = { current.x, current.y };
    const float offset[2] = { current.z, current.w };
    SetTextureScaleOffset(name, scale, offset);
}

void ShaderPropertySheet::CopyTexturePropertyFrom(const ShaderTexturePropertyName& name, const ShaderPropertySheet& source)
{
    const int32_t sourceOffset = source.FindPropertyOffset(name.name, kShaderPropTexture);
    if (sourceOffset == -1)
        return;
    const int32_t offset = GetOrAddTextureProperty(name);
    if (offset == -1)
        return;
    const ShaderTextureValue sourceValue = *source.GetTextureValue(sourceOffset);
    ShaderTextureValue copy = sourceValue;
    // These indexes count within the source's Vector run and could name other vectors here. With
    // -1, SetAuxVector finds the vector by its id the next time and links it again.
    copy.scaleOffsetIndex = copy.texelSizeIndex = copy.hdrIndex = -1;
    *GetTextureValue(offset) = copy;
    const int32_t indices[3] = { sourceValue.scaleOffsetIndex, sourceValue.texelSizeIndex, sourceValue.hdrIndex };
    // Adding the start of the source's Vector run turns a link back into an entry index. The copy
    // itself goes by property id, so the vectors may sit at other positions in this sheet.
    for (int32_t index : indices)
        if (index != -1)
            CopyVectorPropertyFrom(source, source.m_KindStart[kShaderPropVector] + index);
}

// ---- flat form ----------------------------------------------------------------------------

size_t ShaderPropertySheet::GetFlatSize() const
{
    // The 36 bytes are the seven 4-byte run starts and the two 4-byte hashes. A sheet with one
    // float and one vector takes 20 bytes of values, 16 of names and descriptors and these 36, 72
    // in all.
    return m_Values.size() + 4 * (m_Names.size() + m_Descs.size()) + 36;
}

void ShaderPropertySheet::WriteFlat(uint8_t* destination) const
{
    // The order is run starts, names, descriptors, values, hash, layout hash, and ReadFlatInPlace
    // depends on it. destination needs room for GetFlatSize() bytes. The hashes are written as
    // they stand, without being recomputed.
    const size_t n = size_t(GetEntryCount());
    uint8_t* at = destination;
    memcpy(at, m_KindStart, sizeof(m_KindStart));
    at += sizeof(m_KindStart);
    // Empty arrays have no storage to copy from.
    if (n != 0)
    {
        memcpy(at, m_Names.data(), 4 * n);
        memcpy(at + 4 * n, m_Descs.data(), 4 * n);
        at += 8 * n;
    }
    if (!m_Values.empty())
        memcpy(at, m_Values.data(), m_Values.size());
    at += m_Values.size();
    memcpy(at, &m_Hash, 4);
    memcpy(at + 4, &m_LayoutHash, 4);
}

void ShaderPropertySheet::ReadFlatInPlace(const uint8_t* source)
{
    // Names, descriptors and values are not copied: the arrays are pointed into source, so that
    // buffer has to stay in place while the sheet uses them. The last run start gives the entry
    // count.
    memcpy(m_KindStart, source, sizeof(m_KindStart));
    const size_t n = size_t(m_KindStart[kShaderPropKindCount]);
    const uint8_t* at = source + sizeof(m_KindStart);
    int32_t* names = reinterpret_cast<int32_t*>(const_cast<uint8_t*>(at));
    m_Names.assign_external(names, names + n);
    at += 4 * n;
    uint32_t* descs = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(at));
    m_Descs.assign_external(descs, descs + n);
    at += 4 * n;
    // The values end where the last-added entry's bytes end; every entry's bytes lie below that.
    size_t valueBytes = 0;
    // The flat form stores no value size, yet the hashes lie behind the values, so the size is
    // worked out here. A float at offset 0 ends at 4 and a vector at offset 4 ends at 20, which
    // makes 20 bytes.
    for (size_t i = 0; i < n; ++i)
    {
        int kind = 0;
        // Steps over empty runs as well: with starts 0, 2, 2, 3, entry 2 passes kinds 0 and 1 and
        // lands in kind 2.
        while (kind < kShaderPropKindCount - 1 && int32_t(i) >= m_KindStart[kind + 1])
            ++kind;
        const size_t end = GetOffset(descs[i]) + size_t(GetArraySize(descs[i])) * kElementBytes[kind];
        if (end > valueBytes)
            valueBytes = end;
    }
    uint8_t* values = const_cast<uint8_t*>(at);
    m_Values.assign_external(values, values + valueBytes);
    at += valueBytes;
    memcpy(&m_Hash, at, 4);
    memcpy(&m_LayoutHash, at + 4, 4);
}

// ---- batched insertion --------------------------------------------------------------------

void ShaderPropertySheet::AddPendingProperty(int kind, int32_t id, uint32_t desc)
{
    // Queued entries are inserted together later, with one move per run instead of one per entry.
    // desc has to be complete, offset included, as neither this nor the merge touches m_Values.
    // FindEntry does not see the entry until the merge.
    m_Pending.push_back(PendingProperty { kind, id, desc });
}

// Looks through the queue alone and returns a position in it, not an entry index, so an id already
// in the sheet is not reported.
int32_t ShaderPropertySheet::FindPendingProperty(int32_t id, int kind) const
{
    for (size_t i = 0; i < m_Pending.size(); ++i)
        if (m_Pending[i].id == id && m_Pending[i].kind == kind)
            return int32_t(i);
    return -1;
}

// Inserts the queued entries at the ends of their runs, in queue order. Take two floats and one
// vector, starts 0, 2, 3, with one more of each queued: the shifts are 0, 1, 2, the old vector
// moves from 2 to 3, the new float lands at 2 and the new vector at 4, and the starts become 0, 3,
// 5. Positions within a run do not change, so the links from textures to their vectors hold.
void ShaderPropertySheet::MergePendingProperties()
{
    if (m_Pending.empty())
        return;
    int32_t added[kShaderPropKindCount] = {};
    for (const PendingProperty& pending : m_Pending)
        ++added[pending.kind];
    const int32_t oldCount = GetEntryCount();
    const int32_t newCount = oldCount + int32_t(m_Pending.size());
    m_Names.resize_uninitialized(size_t(newCount));
    m_Descs.resize_uninitialized(size_t(newCount));
    // shift[k]: how far run k moves up (the pending entries of all lower kinds).
    int32_t shift[kShaderPropKindCount + 1] = {};
    for (int k = 1; k <= kShaderPropKindCount; ++k)
        shift[k] = shift[k - 1] + added[k - 1];
    // From the highest run down, so that a run moves into space the one above has already left. A
    // run may overlap its own new place, hence memmove.
    for (int k = kShaderPropKindCount - 1; k >= 0; --k)
    {
        if (shift[k] == 0)
            continue;
        const int32_t start = m_KindStart[k];
        const int32_t count = m_KindStart[k + 1] - start;
        memmove(m_Names.data() + start + shift[k], m_Names.data() + start, size_t(count) * 4);
        memmove(m_Descs.data() + start + shift[k], m_Descs.data() + start, size_t(count) * 4);
    }
    int32_t fill[kShaderPropKindCount];
    // The first free slot of a run lies right behind its moved entries.
    for (int k = 0; k < kShaderPropKindCount; ++k)
        fill[k] = m_KindStart[k + 1] + shift[k];
    for (const PendingProperty& pending : m_Pending)
    {
        const int32_t at = fill[pending.kind]++;
        m_Names[at] = pending.id;
        m_Descs[at] = pending.desc;
    }
    // Updated last, as the moves and the fill positions are worked out from the old starts.
    for (int k = 1; k <= kShaderPropKindCount; ++k)
        m_KindStart[k] += shift[k];
    m_Pending.clear();
}
