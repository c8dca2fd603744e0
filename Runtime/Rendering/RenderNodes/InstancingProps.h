#pragma once
// Packing of per-instance values into the instancing buffers of one chunk of instances: the 16
// built-in instanced properties and their groups, the value lookup in a property block and the
// material, and the two packers (renderer instances from render nodes and their light
// records; explicit instances from the arrays of a per-draw block). The packers run on job
// threads and read only what their job holds (InstancingBatcher.h).

#include "Runtime/Rendering/RenderNodes/RenderNode.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

class ShaderPropertySheet;
struct ColorRGBAf;
struct Vector2f;

// ---- built-ins ------------------------------------------------------------------------------

enum InstancedBuiltin : uint8_t
{
    kInstancedRenderingLayer = 0,
    kInstancedLODFade = 1,
    kInstancedSpriteFlip = 2,
    kInstancedSpriteColor = 3,
    kInstancedSHAr = 4,
    kInstancedSHBr = 7,
    kInstancedSHC = 10,
    kInstancedProbesOcclusion = 11,
    kInstancedLightmapST = 12,
    kInstancedDynamicLightmapST = 13,
    kInstancedObjectToWorld = 14,
    kInstancedWorldToObject = 15,
    kInstancedBuiltinCount = 16,
    kInstancedNotBuiltin = 255,
};

struct InstancedBuiltinInfo
{
    const char* name;       // the single-value name the property is recorded under
    const char* arrayName;  // the name an instancing buffer declares
    uint8_t components;
    uint8_t groupSize;      // n >= 2: heads a group of n built-ins written as one block
};

const InstancedBuiltinInfo& GetInstancedBuiltinInfo(int builtin);
// The interned ids of a built-in's two names (once the name registry has started).
int32_t GetInstancedBuiltinNameID(int builtin);
int32_t GetInstancedBuiltinArrayNameID(int builtin);
// The built-in whose array name is nameID, or kInstancedNotBuiltin.
int FindInstancedBuiltinByArrayName(int32_t nameID);

// ---- properties and per-draw data -----------------------------------------------------------

enum InstancedDataType : uint8_t
{
    kInstancedDataFloat = 0,
    kInstancedDataHalf = 1,
    kInstancedDataInt = 2,
};

// Kinds, as the high nibble of InstancedProperty::format and in the batcher's kind table.
enum InstancedKind : uint8_t
{
    kInstancedKindFloat = 0,
    kInstancedKindVector = 1,
    kInstancedKindMatrix = 2,
};

struct InstancedProperty
{
    int32_t nameId;
    uint8_t bufferIndex;
    uint8_t builtinIndex;  // InstancedBuiltin, or kInstancedNotBuiltin
    uint8_t format;        // low nibble InstancedDataType, high nibble InstancedKind
    uint8_t components;    // rows x columns
    uint16_t offset;       // bytes to instance 0's value in its buffer
    uint16_t stride;       // bytes from one instance's value to the next

    InstancedDataType GetDataType() const { return InstancedDataType(format & 0xF); }
    InstancedKind GetKind() const { return InstancedKind(format >> 4); }
    uint32_t GetComponentSize() const { return GetDataType() == kInstancedDataHalf ? 2u : 4u; }
};
static_assert(sizeof(InstancedProperty) == 12, "an instanced property is 12 bytes");

// Four 32-bit words; an instance's first record holds its node index and sub-mesh index, the
// light records (SH, occlusion, lightmap scale-offsets) follow as the layout says.
struct InstanceRecord
{
    uint32_t words[4];
};
static_assert(sizeof(InstanceRecord) == 16, "an instance record is four words");

struct RendererInstancesInfo
{
    uint32_t groupDisableMask = 0;
    const InstanceRecord* instanceRecords = nullptr; // viewed, not owned
    size_t recordCount = 0;
    uint32_t recordsPerInstance = 1;
    uint32_t shSlot = 0;
    uint32_t occlusionSlot = 0;
    uint32_t lightmapSlot = 0;
    const RenderNodeQueue* nodes = nullptr;
};

enum InstancedDrawGiven : uint8_t
{
    kInstancedGivenSHA = 1,
    kInstancedGivenSHB = 2,
    kInstancedGivenOcclusion = 4,
};

struct InstancedDrawInfo
{
    uint32_t groupDisableMask = 0;
    ShaderPropertySheet* propertyBlock = nullptr; // a reference held while the info holds it
    Vector4f shA[3];
    Vector4f shB[4];
    Vector4f occlusion;
    int32_t occlusionChannel = 0;
    uint8_t given = 0;
    int32_t visibleCount = -1;
    const int32_t* visibleIndices = nullptr;
};

// ---- lookup and packing ---------------------------------------------------------------------

enum InstancedValueSource
{
    kInstancedValueInBlock = 0,
    kInstancedValueInMaterial = 1,
    kInstancedValueNowhere = 2,
};

struct InstancedValueLocation
{
    int32_t entry = -1;  // the block's entry (kInstancedValueInBlock)
    int32_t offset = -1; // byte offset of the value in the sheet found in
};

// Looks for nameID of the kind in the block (within that kind's entries; a null block has
// nothing), then in the material sheet.
InstancedValueSource FindInstancedValue(int32_t nameID, InstancedKind kind, const ShaderPropertySheet* block, const ShaderPropertySheet* material, InstancedValueLocation& location);

// IEEE 754 binary16 of value: nearest, halfway cases away from zero; infinities and NaNs kept.
uint16_t FloatToHalf(float value);

void PackRendererInstances(const InstancedProperty* properties, size_t propertyCount, uint32_t groupMask, uint8_t* const* buffers,
    uint32_t first, uint32_t count, const ShaderPropertySheet* material, const RendererInstancesInfo& info);
void PackBlockInstances(const InstancedProperty* properties, size_t propertyCount, uint32_t groupMask, uint8_t* const* buffers,
    uint32_t first, uint32_t count, const ShaderPropertySheet* material, const InstancedDrawInfo& info);

// ---- sprite renderers -----------------------------------------------------------------------

// The sprite module names its node draw function and how to read a sprite node's colour and
// flips; without it no node counts as a sprite renderer.
typedef void InstancedSpriteReader(const RenderNode& node, ColorRGBAf& color, bool& flipX, bool& flipY);
void SetInstancedSpriteSource(RenderNodeDrawFunction* draw, InstancedSpriteReader* reader);

// Whether the record's node comes from a sprite renderer; otherwise warns with the renderer.
bool IsSpriteRendererInstance(const InstanceRecord& record, const RenderNodeQueue& nodes);
