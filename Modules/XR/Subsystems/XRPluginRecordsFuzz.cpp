// libFuzzer target: what XR plug-ins hand the kinds, taken as a plug-in would send it. The bytes
// choose a mesh's counts, index format and attributes (the allocator lays it out; the fuzzer then
// writes every stream the counts say, as the plug-in does: a buffer shorter than the counts
// fails under AddressSanitizer), a point cloud's count, and plane records whose alignment and
// corners are computed (any float, NaN included). Built with TRELM_FUZZ; run by tools/fuzz.
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/Meshing/TrelmXRMeshDataAllocator.h"
#include "Modules/XR/Subsystems/Planes/XRBoundedPlane.h"
#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>
#include <cstring>

namespace
{
    // What one run may allocate for a mesh (the fuzzer's limit is 256 MB).
    constexpr uint64_t kFuzzMemory = uint64_t(64) << 20;

    // A small reader of the fuzzer's bytes; zeroes past the end.
    struct Bytes
    {
        const uint8_t* data;
        size_t size;

        template<class T>
        T Take()
        {
            T value{};
            const size_t count = size < sizeof(T) ? size : sizeof(T);
            memcpy(&value, data, count);
            data += count;
            size -= count;
            return value;
        }
    };

    // An empty stream may have no storage at all.
    void Write(void* stream, int value, uint64_t bytes)
    {
        if (bytes != 0)
            memset(stream, value, bytes);
    }

    // Writes every byte the descriptor's counts cover, stream by stream.
    void WriteMesh(XRMeshDescriptor& mesh, uint32_t attributes)
    {
        const uint64_t vertices = mesh.vertexCount;
        Write(mesh.positions, 1, vertices * 12);
        if ((attributes & kXRMeshNormals) != 0)
            Write(mesh.normals, 2, vertices * 12);
        if ((attributes & kXRMeshTangents) != 0)
            Write(mesh.tangents, 3, vertices * 16);
        if ((attributes & kXRMeshTextureCoordinates) != 0)
            Write(mesh.uvs, 4, vertices * 8);
        if ((attributes & kXRMeshColors) != 0)
            Write(mesh.colors, 5, vertices * 4);
        if (mesh.indices != nullptr)
            Write(mesh.indices, 6, mesh.indexCount * (mesh.indexFormat == kXRMeshIndex16 ? 2 : 4));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes{data, size};
    TrelmXRMeshDataAllocator allocator(kMemVR, bytes.Take<uint32_t>());
    for (int mesh = 0; mesh < 2; ++mesh)
    {
        // Counts up to what the fuzzer's memory limit allows to be written, or anything at all.
        const bool huge = (bytes.Take<uint8_t>() & 1) != 0;
        const uint64_t vertices = huge ? bytes.Take<uint64_t>() : bytes.Take<uint16_t>();
        const uint64_t indices = huge ? bytes.Take<uint64_t>() : bytes.Take<uint16_t>();
        const int32_t format = int32_t(bytes.Take<uint8_t>() % 4);
        const uint32_t requested = bytes.Take<uint8_t>();
        // Sizes the mesh limit allows but the fuzzer's memory does not are left out.
        uint64_t needed = 0;
        const bool fits = TrelmXRMeshDataAllocator::NeededBytes(vertices, indices, format, requested & allocator.allowedAttributes, needed);
        if (fits && needed > kFuzzMemory)
            continue;
        XRMeshDescriptor* published = allocator.AllocateMesh(vertices, indices, format, requested, 0);
        if ((published != nullptr) != fits || (published != nullptr && needed > allocator.GetCapacity()))
            __builtin_trap();
        if (published != nullptr)
            WriteMesh(*published, allocator.GetAttributes());
    }

    XRPointCloudAllocator cloud;
    if (cloud.SetPointCount(bytes.Take<uint16_t>()) == 0 && cloud.positions.size() != cloud.confidences.size() * 3)
        __builtin_trap();

    while (bytes.size >= sizeof(XRPlaneRecord))
    {
        const XRPlaneRecord record = bytes.Take<XRPlaneRecord>();
        const int32_t alignment = XRPlaneAlignmentOf(record.pose.rotation);
        if (alignment != kXRPlaneAlignmentHorizontal && alignment != kXRPlaneAlignmentVertical && alignment != kXRPlaneAlignmentNonAxis)
            __builtin_trap();
        float corners[12];
        XRPlaneCorners(record, corners);
    }
    return 0;
}
