#pragma once
// Receives one mesh from a plug-in: either laid out in a buffer of its own (AllocateMesh, the
// streams back to back; the buffer only grows) or adopted from the plug-in's memory (SetMesh).
// `published` is what the plug-in sees and writes through; `working` is what the engine reads,
// with the streams the requester does not allow cleared. Any thread, one at a time.

#include "Modules/XR/Subsystems/Meshing/XRMeshInterface.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

class TrelmXRMeshDataAllocator
{
public:
    // One mesh's buffer is at most this large: larger (or overflowing) requests are refused.
    static constexpr uint64_t kMaxMeshBytes = uint64_t(1) << 30;

    explicit TrelmXRMeshDataAllocator(MemLabelId label, uint32_t allowedAttributes = ~0u);
    virtual ~TrelmXRMeshDataAllocator();
    TrelmXRMeshDataAllocator(const TrelmXRMeshDataAllocator&) = delete;
    TrelmXRMeshDataAllocator& operator=(const TrelmXRMeshDataAllocator&) = delete;

    // &published, or null when the counts need more than kMaxMeshBytes (nothing allocated or
    // changed then).
    XRMeshDescriptor* AllocateMesh(uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat, uint32_t requested, uint32_t extraValue);
    void SetMesh(const XRMeshDescriptor& descriptor);
    void SetUserValue(uint64_t value) { userValue = value; }

    // The bytes a mesh of those counts needs, false when it overflows or passes kMaxMeshBytes.
    static bool NeededBytes(uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat, uint32_t attributes, uint64_t& needed);

    const uint8_t* GetBuffer() const { return buffer; }
    uint64_t GetCapacity() const { return capacity; }
    uint32_t GetAttributes() const { return attributes; }
    const XRMeshDescriptor& GetWorking() const { return working; }
    const XRMeshDescriptor& GetPublished() const { return published; }
    uint64_t GetUserValue() const { return userValue; }
    bool OwnsData() const { return ownsData; }

    uint32_t allowedAttributes;

private:
    MemLabelId label;
    uint8_t* buffer = nullptr;
    uint64_t capacity = 0;
    uint32_t attributes = 0;
    XRMeshDescriptor working;
    XRMeshDescriptor published;
    uint64_t userValue = 0;
    bool ownsData = false;
};
