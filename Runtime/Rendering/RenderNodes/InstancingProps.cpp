/*
 * Writes per-instance shader values into the instancing buffers, one property or one group of
 * adjacent built-ins at a time. PackRendererInstances takes its values from render nodes and the
 * light records stored with them, while PackBlockInstances takes them from the arrays of a
 * property block and the light data of the draw. Both walk the property list the same way:
 * GroupLength decides how many properties form one write, SelectStore picks the converter for the
 * data type and width, the values are gathered as floats in a scratch array, and the store writes
 * them at the address from Destination. The sprite callbacks are shared static state, so
 * SetInstancedSpriteSource has to run before sprite colors or flips can be packed from renderers.
 */
#include "Runtime/Rendering/RenderNodes/InstancingProps.h"

#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Graphics/Renderer/BaseRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/InstancingProps"

namespace InstancingPropsDetail
{
    // The row number is the built-in index used throughout, so rows must stay in the order of the
    // kInstanced constants. The last two numbers are the component count and the group size of a
    // head, with 0 for a row that heads no group. Members follow their head directly: flip and
    // color make 2 + 4 = 6 components, SHAr to SHAb 12, SHBr to SHC 16, the two lightmap vectors 8
    // and the two matrices 32. The packers test for exactly these sums.
    const InstancedBuiltinInfo kBuiltins[kInstancedBuiltinCount] = {
        { "trelm_RenderingLayer", "trelm_RenderingLayerArray", 1, 0 },
        { "trelm_LODFade", "trelm_LODFadeArray", 2, 0 },
        { "trelm_SpriteFlipArray", "trelm_SpriteFlipArray", 2, 2 },
        { "trelm_SpriteRendererColorArray", "trelm_SpriteRendererColorArray", 4, 0 },
        { "trelm_SHAr", "trelm_SHArArray", 4, 3 },
        { "trelm_SHAg", "trelm_SHAgArray", 4, 0 },
        { "trelm_SHAb", "trelm_SHAbArray", 4, 0 },
        { "trelm_SHBr", "trelm_SHBrArray", 4, 4 },
        { "trelm_SHBg", "trelm_SHBgArray", 4, 0 },
        { "trelm_SHBb", "trelm_SHBbArray", 4, 0 },
        { "trelm_SHC", "trelm_SHCArray", 4, 0 },
        { "trelm_ProbesOcclusion", "trelm_ProbesOcclusionArray", 4, 0 },
        { "trelm_LightmapST", "trelm_LightmapSTArray", 4, 2 },
        { "trelm_DynamicLightmapST", "trelm_DynamicLightmapSTArray", 4, 0 },
        { "trelm_ObjectToWorldArray", "trelm_ObjectToWorldArray", 16, 2 },
        { "trelm_WorldToObjectArray", "trelm_WorldToObjectArray", 16, 0 },
    };

    // Static storage: interned when the name registry starts.
    struct BuiltinNames
    {
        FastPropertyName name[kInstancedBuiltinCount];
        FastPropertyName array[kInstancedBuiltinCount];
        BuiltinNames()
        {
            for (int i = 0; i < kInstancedBuiltinCount; ++i)
            {
                name[i].Init(kBuiltins[i].name);
                array[i].Init(kBuiltins[i].arrayName);
            }
        }
    };
    const BuiltinNames s_Names;
    const ProfilerMarker s_IdleMarker(0, "RenderLoopDevice.Idle");
    // Null until SetInstancedSpriteSource is called. IsSpriteRendererInstance tests the reader
    // before RendererBuiltinValue calls it.
    RenderNodeDrawFunction* s_SpriteDraw = nullptr;
    InstancedSpriteReader* s_SpriteReader = nullptr;

    // The widest single write, object-to-world and its inverse as one block of 16 + 16 floats. It
    // sizes the scratch arrays of the packers.
    constexpr int kMaxComponents = 32;

    // ---- stores: one per data type and component count ----

    int32_t FloatToInt(float value)
    {
        // Truncation toward zero; NaN gives 0 and values outside int32 saturate.
        if (!(value > -2147483648.0f))
            return value != value ? 0 : INT32_MIN;
        // INT32_MAX has no exact float, so the limit is 2^31, the first value that no longer fits.
        // The cast is reached only for values it can represent, since converting others would be
        // undefined behaviour.
        return value >= 2147483648.0f ? INT32_MAX : int32_t(value);
    }

    typedef void StoreFunction(uint8_t* destination, const float* values);

    // Reads N floats and writes N elements of the target type: 4 bytes each for float and int, 2
    // for half. The bytes go out through memcpy, so the destination needs no particular alignment.
    // Float values are copied bit for bit, which the rendering layer mask relies on.
    template<InstancedDataType Type, int N>
    void StoreValues(uint8_t* destination, const float* values)
    {
        if constexpr (Type == kInstancedDataFloat)
            std::memcpy(destination, values, N * 4);
        else if constexpr (Type == kInstancedDataHalf)
        {
            uint16_t halves[N];
            for (int i = 0; i < N; ++i)
                halves[i] = FloatToHalf(values[i]);
            std::memcpy(destination, halves, sizeof(halves));
        }
        else
        {
            int32_t ints[N];
            for (int i = 0; i < N; ++i)
                ints[i] = FloatToInt(values[i]);
            std::memcpy(destination, ints, sizeof(ints));
        }
    }

    // Maps a run-time component count to a store with a fixed N. The widths above 4 are those of
    // the built-in groups and the 4x4 matrix; a width without a case gives null, which SelectStore
    // turns into a warning.
    template<InstancedDataType Type>
    StoreFunction* SelectStoreOfType(int components)
    {
        switch (components)
        {
        case 1: return StoreValues<Type, 1>;
        case 2: return StoreValues<Type, 2>;
        case 3: return StoreValues<Type, 3>;
        case 4: return StoreValues<Type, 4>;
        }
        // Integers are supported as scalars and vectors up to four components, so no group or
        // matrix can be stored as int.
        if constexpr (Type == kInstancedDataInt)
            return nullptr;
        switch (components)
        {
        case 6: return StoreValues<Type, 6>;
        case 8: return StoreValues<Type, 8>;
        case 12: return StoreValues<Type, 12>;
        case 16: return StoreValues<Type, 16>;
        case 32: return StoreValues<Type, 32>;
        }
        return nullptr;
    }

    // The store of a property (with its group's components), or null after the warning.
    StoreFunction* SelectStore(const InstancedProperty& p, int components)
    {
        StoreFunction* store = nullptr;
        switch (p.GetDataType())
        {
        case kInstancedDataFloat: store = SelectStoreOfType<kInstancedDataFloat>(components); break;
        case kInstancedDataHalf: store = SelectStoreOfType<kInstancedDataHalf>(components); break;
        case kInstancedDataInt: store = SelectStoreOfType<kInstancedDataInt>(components); break;
        }
        const char* name = FastPropertyName{ p.nameId }.GetName();
        if (store == nullptr)
        {
            TRELM_WARNING("Instancing: Ignore property '%s' because the data type is not supported. Values are undefined.", name);
            return nullptr;
        }
        // Width 32 is reserved for a float block headed by object-to-world, the one case where the
        // packers fill 32 values. Another property of that width would find a store but no
        // matching source.
        if (components == 32 && !(p.GetDataType() == kInstancedDataFloat && p.builtinIndex == kInstancedObjectToWorld))
        {
            TRELM_WARNING("Instancing: Unhandled property '%s'. Values are undefined.", name);
            return nullptr;
        }
        return store;
    }

    void WarnUnhandled(const InstancedProperty& p)
    {
        TRELM_WARNING("Instancing: Unhandled property '%s'. Values are undefined.", FastPropertyName{ p.nameId }.GetName());
    }

    // k counts from the start of the output, not from the first instance of the source arrays. It
    // is widened before the multiplication so that the byte offset is not limited to 32 bits. With
    // offset 64, stride 128 and k = 3 the value lands 448 bytes into the buffer.
    uint8_t* Destination(const InstancedProperty& p, uint8_t* const* buffers, uint32_t k)
    {
        return buffers[p.bufferIndex] + p.offset + size_t(k) * p.stride;
    }

    // How many built-ins p heads when written as one block (1: alone).
    size_t GroupLength(const InstancedProperty* properties, size_t count, size_t i, uint32_t groupMask, uint32_t groupDisableMask, int& components)
    {
        const InstancedProperty& p = properties[i];
        // Set before the early returns, so the caller gets the property's own width whenever the
        // result is 1.
        components = p.components;
        if (p.builtinIndex >= kInstancedBuiltinCount)
            return 1;
        const size_t n = kBuiltins[p.builtinIndex].groupSize;
        const uint32_t bit = 1u << p.builtinIndex;
        // A group needs its bit in groupMask, no bit in the draw's disable mask and enough
        // properties left in the list. The members themselves are not compared with the table, so
        // whoever sets the mask bit promises that they follow the head in table order and lie
        // contiguously in the buffer, because the whole group is written through the head's
        // offset.
        if (n < 2 || (groupMask & bit) == 0 || (groupDisableMask & bit) != 0 || i + n > count)
            return 1;
        // Adds the declared widths of the members. If the sum is not one of the group widths,
        // SelectStore or the packer's own test rejects the group as a whole.
        for (size_t j = 1; j < n; ++j)
            components += properties[i + j].components;
        return n;
    }

    // Floats per array element in a sheet, which is the step from one element to the next. It can
    // differ from the number of components a property stores.
    int ElementFloats(InstancedKind kind)
    {
        return kind == kInstancedKindMatrix ? 16 : kind == kInstancedKindVector ? 4 : 1;
    }

    // Element `element` of a sheet entry's array (or its single value) as components floats
    // (missing ones zero); false when the bytes are not there.
    bool ReadSheetValue(const ShaderPropertySheet& sheet, int32_t offset, InstancedKind kind, int32_t element, int components, float* out)
    {
        const int floats = ElementFloats(kind);
        const size_t start = size_t(offset) + size_t(element) * floats * 4;
        // Only the floats that are copied have to lie inside the sheet. A two-component property
        // read from element 3 of a vector array starts 3 * 4 * 4 = 48 bytes after the offset and
        // needs 8 bytes; a four-component property read from a scalar copies one float and gets
        // three zeros.
        const int n = std::min(components, floats);
        if (offset < 0 || start + size_t(n) * 4 > sheet.GetValueByteCount())
            return false;
        std::memcpy(out, sheet.GetValueBytes() + start, size_t(n) * 4);
        std::fill(out + n, out + components, 0.0f);
        return true;
    }

    void Fill(float* out, int components, float value) { std::fill(out, out + components, value); }

    void CopyVector(const Vector4f& v, float* out) { std::memcpy(out, &v, 16); }

    // A matrix without an inverse gives 16 zeros, so the shader does not receive a partly computed
    // result.
    void InverseOrZero(const Matrix4x4f& m, float* out)
    {
        Matrix4x4f inverse;
        if (Matrix4x4f::Invert_Full(m, inverse))
            std::memcpy(out, inverse.m_Data, 64);
        else
            std::fill(out, out + 16, 0.0f);
    }

    // The fallback of a property found nowhere in the block: the material's value, else zeros
    // (ones for the probe occlusion).
    void MaterialOrDefault(const InstancedProperty& p, const ShaderPropertySheet* material, int components, float* out)
    {
        // A null material and a missing property both end up as -1 and lead to the default.
        // Element 0 is read, since one material value serves the instances that have none of their
        // own.
        const int32_t offset = material != nullptr ? material->FindPropertyOffset(p.nameId, p.GetKind()) : -1;
        if (offset >= 0 && ReadSheetValue(*material, offset, p.GetKind(), 0, components, out))
            return;
        Fill(out, components, p.builtinIndex == kInstancedProbesOcclusion ? 1.0f : 0.0f);
    }

    // ---- renderer instances ----

    struct BlockReference
    {
        const ShaderPropertySheet* sheet;
        uint32_t identity;
    };

    // Finds the property block that applies to one submesh of a node. The identity lets
    // PackRendererCustom recognise neighbours that share a layout without comparing sheets; 0 is
    // returned when there is no block.
    BlockReference NodeBlock(const RenderNode& node, uint32_t subMesh)
    {
        if (node.customProperties == nullptr)
            return { nullptr, 0 };
        if ((node.customPropertiesInfo & RenderNode::kCustomPropertiesArray) == 0)
            return { static_cast<const ShaderPropertySheet*>(node.customProperties), node.customPropertiesInfo };
        // Computed in 64 bits so that a submesh below firstSubMesh becomes negative instead of
        // wrapping. With firstSubMesh 2 and three materials, submesh 3 uses slot 1, while
        // submeshes 1 and 5 give slots -1 and 3 and therefore no block.
        const int64_t slot = int64_t(subMesh) - node.firstSubMesh;
        if (slot < 0 || slot >= node.materialCount)
            return { nullptr, 0 };
        const RenderNodeCustomProperties& entry = static_cast<const RenderNodeCustomProperties*>(node.customProperties)[slot];
        return { entry.sheet, entry.sheet != nullptr ? entry.hash : 0 };
    }

    // A view of the instance records starting at `first`. An instance owns recordsPerInstance
    // consecutive records: words 0 and 1 of its first record hold the node index and the submesh,
    // and light slots count from that same record. With 4 records per instance, first = 10 and k =
    // 2, the data starts at record 48.
    struct RendererInstances
    {
        const RendererInstancesInfo& info;
        uint32_t first;

        const InstanceRecord* Records(uint32_t k) const { return info.instanceRecords + size_t(first + k) * info.recordsPerInstance; }
        const RenderNode& Node(uint32_t k) const { return info.nodes->GetNode(Records(k)->words[0]); }
        uint32_t SubMesh(uint32_t k) const { return Records(k)->words[1]; }
        const InstanceRecord& Light(uint32_t k, uint32_t slot) const { return Records(k)[slot]; }
    };

    void CopyRecord(const InstanceRecord& record, float* out) { std::memcpy(out, record.words, 16); }

    // Whether the renderer packer has a source for this built-in in this form.
    bool RendererHasSource(int builtin, InstancedDataType type, int components)
    {
        // Must agree with RendererBuiltinValue, which fills values for a built-in without checking
        // type or width again. The larger widths in this switch are the grouped forms, such as 6
        // for flip with color or 8 for both lightmap vectors.
        const bool floatType = type == kInstancedDataFloat;
        const bool floatOrHalf = floatType || type == kInstancedDataHalf;
        switch (builtin)
        {
        case kInstancedRenderingLayer: return floatType && components == 1;
        case kInstancedLODFade: return floatType && components == 2;
        case kInstancedSpriteFlip: return floatOrHalf && (components == 2 || components == 6);
        case kInstancedSpriteColor: return floatOrHalf && components == 4;
        case kInstancedSHAr: return floatOrHalf && (components == 4 || components == 12);
        case kInstancedSHBr: return floatOrHalf && (components == 4 || components == 16);
        case kInstancedProbesOcclusion: return floatOrHalf && components == 4;
        case kInstancedLightmapST: return floatType && (components == 4 || components == 8);
        case kInstancedDynamicLightmapST: return floatType && components == 4;
        case kInstancedObjectToWorld: return floatType && (components == 16 || components == 32);
        case kInstancedWorldToObject: return floatType && components == 16;
        default: return floatOrHalf && components == 4; // the other SH vectors
        }
    }

    // Fills `components` floats for instance k. The caller must have passed RendererHasSource and,
    // for sprites, IsSpriteRendererInstance, because the reader is called here without a null
    // test.
    void RendererBuiltinValue(int builtin, int components, const RendererInstances& in, uint32_t k, float* out)
    {
        const RenderNode& node = in.Node(k);
        switch (builtin)
        {
        case kInstancedRenderingLayer:
            // The mask travels as raw bits in a float slot, not as a converted number. That works
            // because RendererHasSource admits only the float type here, whose store is a plain
            // copy.
            std::memcpy(out, &node.renderingLayerMask, 4);
            return;
        case kInstancedLODFade:
        {
            const float fade = std::fabs(node.lodFade);
            out[0] = fade;
            // The second component is the fade rounded down to sixteenths: 0.7 gives floor(11.2) /
            // 16 = 0.6875. The cap at 15 keeps a full fade of 1.0 at 0.9375 instead of reaching a
            // seventeenth step.
            out[1] = std::min(std::floor(fade * 16.0f), 15.0f) / 16.0f;
            return;
        }
        case kInstancedSpriteFlip:
        case kInstancedSpriteColor:
        {
            ColorRGBAf color(1, 1, 1, 1);
            bool flipX = false, flipY = false;
            s_SpriteReader(node, color, flipX, flipY);
            // The color starts at out[0] when it is packed alone and at out[2] when it follows the
            // flip in a group.
            float* colorOut = out;
            if (builtin == kInstancedSpriteFlip)
            {
                out[0] = flipX ? -1.0f : 1.0f;
                out[1] = flipY ? -1.0f : 1.0f;
                colorOut = out + 2;
                if (components == 2)
                    return;
            }
            colorOut[0] = color.r;
            colorOut[1] = color.g;
            colorOut[2] = color.b;
            colorOut[3] = color.a;
            return;
        }
        case kInstancedProbesOcclusion:
            CopyRecord(in.Light(k, in.info.occlusionSlot), out);
            return;
        case kInstancedLightmapST:
        case kInstancedDynamicLightmapST:
            for (int i = 0; i < components / 4; ++i)
                CopyRecord(in.Light(k, in.info.lightmapSlot + uint32_t(builtin - kInstancedLightmapST + i)), out + 4 * i);
            return;
        case kInstancedObjectToWorld:
            std::memcpy(out, node.worldMatrix.m_Data, 64);
            // In the grouped form the second half holds world-to-object, so both matrices go out
            // in one store.
            if (components == 32)
                InverseOrZero(node.worldMatrix, out + 16);
            return;
        case kInstancedWorldToObject:
            InverseOrZero(node.worldMatrix, out);
            return;
        default:
            // SH vectors: one, or the group's three or four from the head's record.
            for (int i = 0; i < components / 4; ++i)
                CopyRecord(in.Light(k, in.info.shSlot + uint32_t(builtin - kInstancedSHAr + i)), out + 4 * i);
            return;
        }
    }

    // A property that is not a built-in: one lookup per run of instances sharing a block.
    void PackRendererCustom(const InstancedProperty& p, StoreFunction* store, int components, uint8_t* const* buffers, uint32_t count,
        const ShaderPropertySheet* material, const RendererInstances& in)
    {
        // Kept across the instances of a run: a material value or the zeros are filled in once and
        // stored repeatedly, while block values are read again for each instance.
        float values[kMaxComponents];
        const InstancedKind kind = p.GetKind();
        uint32_t k = 0;
        while (k < count)
        {
            // The lookup is done with the block of the run's first instance, and its offset is
            // reused for the following instances. Their values may still differ, since each is
            // read from its own sheet.
            const BlockReference run = NodeBlock(in.Node(k), in.SubMesh(k));
            InstancedValueLocation location;
            const InstancedValueSource source = FindInstancedValue(p.nameId, kind, run.sheet, material, location);
            if (source == kInstancedValueInMaterial)
                ReadSheetValue(*material, location.offset, kind, 0, components, values);
            else if (source == kInstancedValueNowhere)
                Fill(values, components, 0.0f);
            for (; k < count; ++k)
            {
                const BlockReference own = NodeBlock(in.Node(k), in.SubMesh(k));
                // The first pass compares the run's first instance with itself, so k advances by
                // at least one and the outer loop ends. Blocks that alternate between instances
                // cost one lookup per instance.
                if (own.identity != run.identity)
                    break;
                // Equal identities promise equal layouts; a sheet that breaks it gives zeros.
                if (source == kInstancedValueInBlock && (own.sheet == nullptr || !ReadSheetValue(*own.sheet, location.offset, kind, 0, components, values)))
                    Fill(values, components, 0.0f);
                store(Destination(p, buffers, k), values);
            }
        }
    }
}

using namespace InstancingPropsDetail;

// ---------------------------------------------------------------- built-ins

const InstancedBuiltinInfo& GetInstancedBuiltinInfo(int builtin) { return kBuiltins[builtin]; }
int32_t GetInstancedBuiltinNameID(int builtin) { return s_Names.name[builtin].index; }
int32_t GetInstancedBuiltinArrayNameID(int builtin) { return s_Names.array[builtin].index; }

int FindInstancedBuiltinByArrayName(int32_t nameID)
{
    // The index -1 is excluded in the loop condition, so an unset name cannot match a built-in.
    for (int i = 0; i < kInstancedBuiltinCount && nameID != -1; ++i)
        if (s_Names.array[i].index == nameID)
            return i;
    return kInstancedNotBuiltin;
}

// ---------------------------------------------------------------- lookup and conversion

InstancedValueSource FindInstancedValue(int32_t nameID, InstancedKind kind, const ShaderPropertySheet* block, const ShaderPropertySheet* material, InstancedValueLocation& location)
{
    // The block takes precedence over the material. The offset refers to the sheet named by the
    // result, and entry is -1 for the material. When nothing is found, location stays untouched
    // and must not be read.
    if (block != nullptr)
    {
        const int32_t entry = block->FindEntry(nameID, kind);
        if (entry >= 0)
        {
            location.entry = entry;
            location.offset = int32_t(ShaderPropertySheet::GetOffset(block->GetDesc(entry)));
            return kInstancedValueInBlock;
        }
    }
    if (material != nullptr)
    {
        const int32_t offset = material->FindPropertyOffset(nameID, kind);
        if (offset >= 0)
        {
            location.entry = -1;
            location.offset = offset;
            return kInstancedValueInMaterial;
        }
    }
    return kInstancedValueNowhere;
}

// Converts to IEEE half precision with integer arithmetic, keeping the sign apart. Values halfway
// between two halves round away from zero. The range tests run from large to small, and each
// branch relies on the earlier ones having returned.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    if (magnitude > 0x7F800000u)
        return uint16_t(sign | 0x7E00u | ((magnitude >> 13) & 0x3FFu)); // NaN, kept quiet
    if (magnitude >= 0x477FF000u)
        return uint16_t(sign | 0x7C00u); // infinity, and what rounds past 65504
    // Subtracting 0x38000000 changes the exponent bias from 127 to 15, and 0x1000 is half of the
    // last kept bit. A carry out of the mantissa correctly raises the exponent. For 1.0,
    // 0x3F800000 becomes 0x07800000 and, shifted by 13, 0x3C00.
    if (magnitude >= 0x38800000u)
        return uint16_t(sign | ((magnitude - 0x38000000u + 0x1000u) >> 13));
    if (magnitude < 0x33000000u)
        return sign; // below half the smallest subnormal
    // Subnormal: the full mantissa in units of 2^-24, halfway up.
    const uint32_t exponent = magnitude >> 23;
    const uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    // Between 14 and 24 here. For 2^-24 the exponent is 103 and the shift 23, so 0x800000 plus
    // 0x400000 gives 1, the smallest subnormal. Rounding up to 0x400 yields the smallest normal
    // half, which is the right encoding.
    const uint32_t shift = 126 - exponent;
    return uint16_t(sign | ((mantissa + (1u << (shift - 1))) >> shift));
}

// ---------------------------------------------------------------- packers

void PackRendererInstances(const InstancedProperty* properties, size_t propertyCount, uint32_t groupMask, uint8_t* const* buffers,
    uint32_t first, uint32_t count, const ShaderPropertySheet* material, const RendererInstancesInfo& info)
{
    const RendererInstances in{ info, first };
    float values[kMaxComponents];
    for (size_t i = 0; i < propertyCount;)
    {
        const InstancedProperty& p = properties[i];
        int components = 0;
        const size_t length = GroupLength(properties, propertyCount, i, groupMask, info.groupDisableMask, components);
        // Advanced before the tests below, so that each `continue` skips the whole group and its
        // members are not packed again on their own.
        i += length;
        StoreFunction* store = SelectStore(p, components);
        // SelectStore comes first, so unsupported types are reported even for an empty draw. Past
        // this point there is at least one instance, which the sprite test on record 0 needs.
        if (store == nullptr || count == 0)
            continue;
        if (p.builtinIndex >= kInstancedBuiltinCount)
        {
            PackRendererCustom(p, store, components, buffers, count, material, in);
            continue;
        }
        if (!RendererHasSource(p.builtinIndex, p.GetDataType(), components))
        {
            WarnUnhandled(p);
            continue;
        }
        const bool sprite = p.builtinIndex == kInstancedSpriteFlip || p.builtinIndex == kInstancedSpriteColor;
        // The first instance answers for the whole batch, giving one test and at most one warning
        // per property. On failure the destination is left as it was.
        if (sprite && !IsSpriteRendererInstance(*in.Records(0), *info.nodes))
            continue;
        for (uint32_t k = 0; k < count; ++k)
        {
            RendererBuiltinValue(p.builtinIndex, components, in, k, values);
            store(Destination(p, buffers, k), values);
        }
    }
}

// `first` and `count` select a range of instances in the block's arrays. Reads use the absolute
// index k, while writes use k - first so that the output starts at instance 0.
void PackBlockInstances(const InstancedProperty* properties, size_t propertyCount, uint32_t groupMask, uint8_t* const* buffers,
    uint32_t first, uint32_t count, const ShaderPropertySheet* material, const InstancedDrawInfo& info)
{
    const ShaderPropertySheet* block = info.propertyBlock;
    const uint32_t end = first + count;
    const bool visibleList = info.visibleCount >= 0 && info.visibleIndices != nullptr;
    float values[kMaxComponents];
    // Set when SHC is read from the block, for the occlusion pass at the end. SHC taken from the
    // draw's light data leaves it false, and that pass is then skipped.
    bool shcInBlock = false;
    const InstancedProperty* shc = nullptr;
    for (size_t i = 0; i < propertyCount;)
    {
        const InstancedProperty& p = properties[i];
        int components = 0;
        const size_t length = GroupLength(properties, propertyCount, i, groupMask, info.groupDisableMask, components);
        i += length;
        StoreFunction* store = SelectStore(p, components);
        if (store == nullptr || count == 0)
            continue;
        const int builtin = p.builtinIndex;
        const bool floatOrHalf = p.GetDataType() != kInstancedDataInt;

        // The draw's own light data: SH groups always (given or the defaults), single SH
        // vectors and the occlusion when given.
        const bool shA = builtin >= kInstancedSHAr && builtin < kInstancedSHBr;
        const bool shB = builtin >= kInstancedSHBr && builtin <= kInstancedSHC;
        const bool shGroup = (builtin == kInstancedSHAr && components == 12) || (builtin == kInstancedSHBr && components == 16);
        const bool fromInfo = floatOrHalf && (shGroup || (shA && components == 4 && (info.given & kInstancedGivenSHA) != 0) || (shB && components == 4 && (info.given & kInstancedGivenSHB) != 0)
            || (builtin == kInstancedProbesOcclusion && components == 4 && (info.given & kInstancedGivenOcclusion) != 0));
        if (fromInfo)
        {
            for (int v = 0; v < components / 4; ++v)
            {
                const int which = builtin + v;
                // The occlusion is tested first because its index lies above SHC and would
                // otherwise run past the four shB vectors. A group of 12 reads shA[0] to shA[2],
                // and one of 16 reads shB[0] to shB[3].
                CopyVector(which == kInstancedProbesOcclusion ? info.occlusion : which < kInstancedSHBr ? info.shA[which - kInstancedSHAr] : info.shB[which - kInstancedSHBr], values + 4 * v);
            }
            for (uint32_t k = 0; k < count; ++k)
                store(Destination(p, buffers, k), values);
            continue;
        }

        if (builtin == kInstancedObjectToWorld || builtin == kInstancedWorldToObject)
        {
            if (p.GetDataType() != kInstancedDataFloat || components == 12)
            {
                WarnUnhandled(p);
                continue;
            }
            // Both matrix built-ins look up the object-to-world array, since world-to-object is
            // computed by inversion. Without that array nothing is written for the property.
            const int32_t entry = block != nullptr ? block->FindEntry(GetInstancedBuiltinNameID(kInstancedObjectToWorld), kShaderPropMatrix) : -1;
            if (entry < 0)
                continue;
            const uint32_t desc = block->GetDesc(entry);
            const int32_t offset = int32_t(ShaderPropertySheet::GetOffset(desc));
            // A single value reports an array size below 1 and counts as one element.
            const uint32_t arraySize = uint32_t(std::max(1, ShaderPropertySheet::GetArraySize(desc)));
            auto writeMatrix = [&](uint32_t k, int64_t element) {
                Matrix4x4f matrix;
                std::fill(matrix.m_Data, matrix.m_Data + 16, 0.0f);
                // Elements outside the array (a visible index past it) give the zero matrix.
                if (element >= 0 && uint64_t(element) < arraySize)
                    ReadSheetValue(*block, offset, kInstancedKindMatrix, int32_t(element), 16, matrix.m_Data);
                if (builtin == kInstancedWorldToObject)
                    InverseOrZero(matrix, values);
                else
                {
                    std::memcpy(values, matrix.m_Data, 64);
                    if (components == 32)
                        InverseOrZero(matrix, values + 16);
                }
                store(Destination(p, buffers, k - first), values);
            };
            if (visibleList)
            {
                // The list maps instance k to an array element. With first = 3, count = 4 and 5
                // visible indices, instances 3 and 4 use the list and 5 and 6 get zero matrices.
                // The max below keeps the second loop from starting before `first` when the list
                // ends earlier.
                const uint32_t listed = std::min(uint32_t(info.visibleCount), end);
                for (uint32_t k = first; k < listed; ++k)
                    writeMatrix(k, info.visibleIndices[k]);
                for (uint32_t k = std::max(first, listed); k < end; ++k)
                    writeMatrix(k, -1);
            }
            else
            {
                // Without a list, instance k uses element k, and instances beyond the array keep
                // what the buffer held. With 100 matrices, first = 90 and count = 20, ten are
                // written.
                for (uint32_t k = first; k < std::min(arraySize, end); ++k)
                    writeMatrix(k, k);
            }
            continue;
        }

        InstancedValueLocation location;
        const InstancedKind kind = p.GetKind();
        uint32_t k = first;
        // The material is withheld from this lookup, because it serves as the fallback for the
        // remaining instances below.
        if (FindInstancedValue(p.nameId, kind, block, nullptr, location) == kInstancedValueInBlock)
        {
            const uint32_t arraySize = uint32_t(std::max(1, ShaderPropertySheet::GetArraySize(block->GetDesc(location.entry))));
            // k keeps its value after this loop, so the fallback continues where the array ends.
            // With 10 elements, first = 8 and count = 4, instances 8 and 9 come from the block and
            // 10 and 11 from MaterialOrDefault.
            for (; k < std::min(arraySize, end); ++k)
            {
                if (!ReadSheetValue(*block, location.offset, kind, int32_t(k), components, values))
                    Fill(values, components, 0.0f);
                store(Destination(p, buffers, k - first), values);
            }
            if (builtin == kInstancedSHC)
            {
                shcInBlock = true;
                shc = &p;
            }
        }
        MaterialOrDefault(p, material, components, values);
        for (; k < end; ++k)
            store(Destination(p, buffers, k - first), values);
    }

    // The probe occlusion of each instance into the fourth SHC component.
    if (!shcInBlock || info.occlusionChannel < 0 || info.occlusionChannel > 3 || shc->GetDataType() == kInstancedDataInt || shc->components != 4)
        return;
    const int32_t shcEntry = block->FindEntry(shc->nameId, kShaderPropVector);
    const int32_t occlusionEntry = block->FindEntry(GetInstancedBuiltinNameID(kInstancedProbesOcclusion), kShaderPropVector);
    if (occlusionEntry < 0)
        return;
    const uint32_t shcSize = uint32_t(std::max(1, ShaderPropertySheet::GetArraySize(block->GetDesc(shcEntry))));
    const uint32_t occlusionSize = uint32_t(std::max(1, ShaderPropertySheet::GetArraySize(block->GetDesc(occlusionEntry))));
    const int32_t shcOffset = int32_t(ShaderPropertySheet::GetOffset(block->GetDesc(shcEntry)));
    const int32_t occlusionOffset = int32_t(ShaderPropertySheet::GetOffset(block->GetDesc(occlusionEntry)));
    StoreFunction* store = SelectStore(*shc, 4);
    // Runs after the main loop, which has already stored SHC. A store writes full vectors, so SHC
    // is read again and written back with its fourth component replaced. Instances beyond the
    // shorter of the two arrays keep their SHC as packed.
    for (uint32_t k = first; k < std::min({ shcSize, occlusionSize, end }); ++k)
    {
        float occlusion[4];
        if (!ReadSheetValue(*block, shcOffset, kInstancedKindVector, int32_t(k), 4, values) || !ReadSheetValue(*block, occlusionOffset, kInstancedKindVector, int32_t(k), 4, occlusion))
            continue;
        // With channel 1, for example, the second occlusion component becomes the fourth of SHC.
        values[3] = occlusion[info.occlusionChannel];
        store(Destination(*shc, buffers, k - first), values);
    }
}

// ---------------------------------------------------------------- sprites

void SetInstancedSpriteSource(RenderNodeDrawFunction* draw, InstancedSpriteReader* reader)
{
    // The two belong together: the draw function identifies sprite nodes and the reader extracts
    // their color and flips. A null reader makes IsSpriteRendererInstance reject all nodes.
    s_SpriteDraw = draw;
    s_SpriteReader = reader;
}

bool IsSpriteRendererInstance(const InstanceRecord& record, const RenderNodeQueue& nodes)
{
    const RenderNode& node = nodes.GetNode(record.words[0]);
    // A node counts as a sprite when it is drawn by the registered function. The null test on
    // node.draw keeps a node without a draw function from matching an unset s_SpriteDraw.
    if (s_SpriteReader != nullptr && node.draw != nullptr && node.draw == s_SpriteDraw)
        return true;
    TRELM_WARNING_OBJECT(node.instanceID, "Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are undefined.");
    return false;
}
