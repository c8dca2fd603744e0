/*
 * Works out how many bytes a plug-in's mesh needs, lays its vertex and index streams out in one
 * growing buffer, or adopts a mesh that lives in the plug-in's memory. AllocateMesh masks the
 * requested attributes, has NeededBytes check the size, grows the buffer if required, then hands
 * out consecutive slices. SetMesh copies only the descriptor's pointers and counts and leaves the
 * buffer alone for a later AllocateMesh. Both refill `working` and `published`, so a caller reads
 * the state of the latest successful call.
 */
#include "Modules/XR/Subsystems/Meshing/TrelmXRMeshDataAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

namespace
{
    constexpr uint64_t kBufferAlignment = 16;

    // These sizes have to match the strides AllocateMesh passes to `take`: a mismatch would run
    // the streams past the size NeededBytes approved. All four attributes give 12 + 12 + 16 + 8 +
    // 4 = 52.
    uint64_t BytesPerVertex(uint32_t attributes)
    {
        uint64_t bytes = 12;
        if ((attributes & kXRMeshNormals) != 0)
            bytes += 12;
        if ((attributes & kXRMeshTangents) != 0)
            bytes += 16;
        if ((attributes & kXRMeshTextureCoordinates) != 0)
            bytes += 8;
        if ((attributes & kXRMeshColors) != 0)
            bytes += 4;
        return bytes;
    }

    uint64_t BytesPerIndex(int32_t format)
    {
        return format == kXRMeshIndex16 ? 2 : format == kXRMeshIndex32 ? 4 : 0;
    }
}

TrelmXRMeshDataAllocator::TrelmXRMeshDataAllocator(MemLabelId memoryLabel, uint32_t allowed)
    : allowedAttributes(allowed), label(memoryLabel)
{
    memset(&working, 0, sizeof(working));
    memset(&published, 0, sizeof(published));
}

TrelmXRMeshDataAllocator::~TrelmXRMeshDataAllocator()
{
    if (buffer != nullptr)
        TRELM_FREE(label, buffer);
}

bool TrelmXRMeshDataAllocator::NeededBytes(uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat, uint32_t attributes, uint64_t& needed)
{
    uint64_t vertexBytes = 0;
    uint64_t indexBytes = 0;
    // Each step is checked before its result is used, and a failed product leaves `needed`
    // unwritten. The value counts only when the function returns true: a sum above the limit is
    // stored too.
    if (__builtin_mul_overflow(vertexCount, BytesPerVertex(attributes), &vertexBytes) ||
        __builtin_mul_overflow(indexCount, BytesPerIndex(indexFormat), &indexBytes) || __builtin_add_overflow(vertexBytes, indexBytes, &needed))
        return false;
    return needed <= kMaxMeshBytes;
}

XRMeshDescriptor* TrelmXRMeshDataAllocator::AllocateMesh(uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat, uint32_t requested,
                                                         uint32_t extraValue)
{
    const uint32_t kept = requested & allowedAttributes;
    uint64_t needed = 0;
    // The counts are the plug-in's: a product that wraps would leave it writing past a small buffer.
    if (!NeededBytes(vertexCount, indexCount, indexFormat, kept, needed))
        return nullptr;
    if (needed > capacity)
    {
        // Held in a local until the null check, so a failed growth leaves `buffer` and `capacity`
        // as they were.
        void* grown = TRELM_REALLOC_ALIGNED(label, buffer, size_t(needed), kBufferAlignment);
        if (grown == nullptr)
            return nullptr;
        buffer = static_cast<uint8_t*>(grown);
        capacity = needed;
    }
    attributes = kept;
    // Clears the six stream pointers, the 48 bytes before vertexCount, so a stream not kept this
    // time is null and not left from the previous mesh.
    memset(&working, 0, offsetof(XRMeshDescriptor, vertexCount));
    working.vertexCount = vertexCount;
    working.indexCount = indexCount;
    working.indexFormat = indexFormat;
    working.extraValue = extraValue;

    uint8_t* next = buffer;
    auto take = [&](uint64_t bytesPerVertex) {
        uint8_t* start = next;
        next += vertexCount * bytesPerVertex;
        return start;
    };
    working.positions = reinterpret_cast<float*>(take(12));
    if ((kept & kXRMeshNormals) != 0)
        working.normals = reinterpret_cast<float*>(take(12));
    if ((kept & kXRMeshTangents) != 0)
        working.tangents = reinterpret_cast<float*>(take(16));
    if ((kept & kXRMeshTextureCoordinates) != 0)
        working.uvs = reinterpret_cast<float*>(take(8));
    if ((kept & kXRMeshColors) != 0)
        working.colors = reinterpret_cast<uint32_t*>(take(4));
    // Indices come last and need no `take`. Every vertex stride is a multiple of 4, so they start
    // on a 4-byte boundary, enough for either format.
    if (BytesPerIndex(indexFormat) != 0)
        working.indices = next;
    ownsData = true;
    published = working;
    return &published;
}

void TrelmXRMeshDataAllocator::SetMesh(const XRMeshDescriptor& descriptor)
{
    published = descriptor;
    working = descriptor;
    ownsData = false;
    attributes = 0;
    // `working` starts as a full copy, so a stream that is absent or not allowed has only its
    // pointer cleared there; `published` keeps what the plug-in gave.
    auto keep = [&](uint32_t bit, bool present, auto clear) {
        if (present && (allowedAttributes & bit) != 0)
            attributes |= bit;
        else
            clear();
    };
    keep(kXRMeshNormals, descriptor.normals != nullptr, [&] { working.normals = nullptr; });
    keep(kXRMeshTangents, descriptor.tangents != nullptr, [&] { working.tangents = nullptr; });
    keep(kXRMeshTextureCoordinates, descriptor.uvs != nullptr, [&] { working.uvs = nullptr; });
    keep(kXRMeshColors, descriptor.colors != nullptr, [&] { working.colors = nullptr; });
}
