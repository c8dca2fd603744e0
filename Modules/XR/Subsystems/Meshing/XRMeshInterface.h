#pragma once
// The meshing kind's C records and interface as plug-ins see them. Binary interface: layouts
// and orders stay as they are.

#include "Modules/XR/Subsystems/XRTrackables.h"
#include "Modules/XR/XRLifecycle.h"

#include <cstddef>
#include <cstdint>

// Meshes are named by trackable ids.
typedef XRTrackableId XRMeshId;

// The script value MeshInfo: the mesh id, its change state and the plug-in's priority hint.
struct XRMeshInfo
{
    XRMeshId meshId;
    int32_t changeState;
    int32_t priorityHint;
};
static_assert(sizeof(XRMeshInfo) == 24, "24-byte mesh-info record");

// Vertex attribute bits; positions are always present.
enum : uint32_t
{
    kXRMeshNormals = 1,
    kXRMeshTangents = 2,
    kXRMeshTextureCoordinates = 4,
    kXRMeshColors = 8,
};

// Index formats; other values give no index buffer.
enum : int32_t
{
    kXRMeshIndex16 = 0,
    kXRMeshIndex32 = 1,
};

// One mesh's streams as the engine reads it and as the plug-in writes it.
struct XRMeshDescriptor
{
    float* positions;        // 3 floats per vertex
    float* normals;          // 3 floats per vertex, or null
    float* tangents;         // 4 floats per vertex, or null
    float* uvs;              // 2 floats per vertex, or null
    uint32_t* colors;        // 4 bytes per vertex, or null
    void* indices;           // or null
    uint64_t vertexCount;
    uint64_t indexCount;
    int32_t indexFormat;
    uint32_t extraValue; // kept unchanged, read by nobody here
};
static_assert(offsetof(XRMeshDescriptor, vertexCount) == 48 && offsetof(XRMeshDescriptor, indexFormat) == 64, "counts at 48, format at 64");
static_assert(sizeof(XRMeshDescriptor) == 72, "72-byte mesh descriptor");

class TrelmXRMeshDataAllocator;
struct XRMeshInfoList;

// The plug-in's mesh operations; the engine keeps them (this build calls none).
typedef int32_t (*XRMeshOperation)(XRSubsystemHandle handle, void* userData, void* argument);
struct XRMeshProvider
{
    void* userData;
    XRMeshOperation operationA;
    XRMeshOperation operationB;
    XRMeshOperation operationC;
};

// The life-cycle entry comes last in this kind's record.
struct XRMeshInterface
{
    XRMeshInfo* (*AllocateMeshInfos)(XRMeshInfoList* list, uint32_t count);
    XRMeshDescriptor* (*AllocateMesh)(TrelmXRMeshDataAllocator* allocator, uint64_t vertexCount, uint64_t indexCount, int32_t indexFormat,
                                      uint32_t attributes, uint32_t extraValue);
    void (*SetMesh)(TrelmXRMeshDataAllocator* allocator, const XRMeshDescriptor* descriptor);
    void (*SetMeshUserValue)(TrelmXRMeshDataAllocator* allocator, uint64_t value);
    void (*RegisterMeshProvider)(XRSubsystemHandle handle, const XRMeshProvider* provider);
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
};
