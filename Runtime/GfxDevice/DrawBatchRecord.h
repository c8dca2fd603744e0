#pragma once
// The batch record DrawBuffersWithState draws: many small draws of one applied pass described
// once, each item with its winding, textures, geometry, slice of per-item constant data, own
// constant buffer and optional instance array. Shared by the devices that draw it. The record
// is copied whole (80 bytes) where a command stream carries it; the device frees the item array
// (AllocateDrawBatchItems) and releases each item's hold on its instance array once drawn, and
// reads the other arrays only during the call.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;
class VertexDeclaration;
struct GpuTextureBinding;

enum DrawBatchItemFlags : uint8_t
{
    // Bind the item's own constant buffer and its own-constant textures.
    kDrawBatchItemOwnConstants = 0x1,
    // Move to the next geometry record (else the previous item's is drawn again).
    kDrawBatchItemNextGeometry = 0x2,
    kDrawBatchItemInvertCulling = 0x4,
};

struct DrawBatchItem
{
    GfxBuffer* constantBuffer = nullptr;
    uint8_t flags = 0;
    uint8_t reserved = 0;
    // Draw records of the item, taken in order from the record's ranges.
    uint16_t drawCount = 0;
    // Texture bindings of the item, taken in order from the record's textures: the fragment
    // stage's first, then (with own constants) those of the vertex stage.
    uint16_t textureCount = 0;
    uint16_t ownTextureCount = 0;
};

// Geometry an item draws: a null index buffer draws vertices without indices.
struct DrawBatchGeometry
{
    GfxBuffer* indexBuffer = nullptr;
    int32_t indexSize = 2;
    int32_t streamCount = 0;
    const VertexStreamSource* streams = nullptr;
    VertexDeclaration* declaration = nullptr;
};

// Per-instance data of one item (count elements of elementSize bytes after the header), held
// by every record that draws it; the last release frees it.
struct DrawBatchInstances
{
    std::atomic<int32_t> holders;
    uint32_t count;
    uint32_t elementSize;

    // One holder; null when count × elementSize does not fit 32 bits or memory is short.
    static DrawBatchInstances* Create(uint32_t count, uint32_t elementSize, const void* data);
    void AddHolder() { holders.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    const uint8_t* GetData() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// The three binding words: bit kDrawBatchBindingInUse (the vertex stage) with the binding
// index in bits 4-7; bit kDrawBatchBindingFragment with the fragment stage's index in bits 8-11
// (read by back ends that bind per stage).
enum DrawBatchBinding
{
    kDrawBatchItemBuffer,
    kDrawBatchConstantData,
    kDrawBatchInstanceData,
    kDrawBatchBindingCount
};
constexpr uint32_t kDrawBatchBindingInUse = 0x2000000u;
constexpr uint32_t MakeDrawBatchBinding(int index) { return kDrawBatchBindingInUse | (uint32_t(index & 0xF) << 4); }
inline bool IsDrawBatchBindingInUse(uint32_t word) { return (word & kDrawBatchBindingInUse) != 0; }
inline int DrawBatchBindingIndex(uint32_t word) { return int((word >> 4) & 0xF); }
constexpr uint32_t kDrawBatchBindingFragment = 0x4000000u;
constexpr uint32_t MakeDrawBatchFragmentBinding(int index) { return kDrawBatchBindingFragment | (uint32_t(index & 0xF) << 8); }
inline bool IsDrawBatchFragmentBindingInUse(uint32_t word) { return (word & kDrawBatchBindingFragment) != 0; }
inline int DrawBatchFragmentBindingIndex(uint32_t word) { return int((word >> 8) & 0xF); }

struct DrawBatchRecord
{
    uint32_t itemCount = 0;
    uint32_t geometryCount = 0;
    DrawBatchItem* items = nullptr;
    // One per item (null entries: no instances), or null for none.
    DrawBatchInstances* const* instances = nullptr;
    const DrawBuffersRange* ranges = nullptr;
    const GpuTextureBinding* textures = nullptr;
    const DrawBatchGeometry* geometries = nullptr;
    // itemCount × constantDataSize bytes, item by item.
    const void* constantData = nullptr;
    uint32_t bindings[kDrawBatchBindingCount] = {};
    uint32_t constantDataSize = 0;
    // Bytes a device may need past the items' constant data.
    uint32_t extraConstantSize = 0;
};
static_assert(sizeof(DrawBatchRecord) == 80, "a batch record is copied whole as 80 bytes");

// The item array of a record, freed by the device that draws it (or FreeDrawBatchItems).
DrawBatchItem* AllocateDrawBatchItems(uint32_t count);
void FreeDrawBatchItems(DrawBatchItem* items);
