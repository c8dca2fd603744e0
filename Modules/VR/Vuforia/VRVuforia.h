#pragma once
// The built-in VR device "Vuforia": a device plug-in of the engine's own over the Vuforia
// plug-in, a library outside the engine that the application links and announces through its
// integration class ("TrelmVuforiaVRIntegration", PluginIntegrations.h). The integration fills
// the table of plug-in entry points below; the back end writes the device's context from it and
// answers the device's eye poses, device facts, eye and culling projections and distortion
// meshes by calling the plug-in. One device at a time (one state per process). Main thread,
// except the render-thread event.

#include <cstddef>
#include <cstdint>

struct VRDeviceContext;

// What the plug-in hands over for an eye's lens distortion: at least W x H vertices of the grid
// size it reported, and its indices.
struct VuforiaDistortionMesh
{
    const float* positions;   // 0: x, y, z per vertex; x and y are read
    uint8_t unused0[8];
    const float* uvs;         // 16: u, v per vertex
    const uint16_t* indices;  // 24
    uint8_t unused1[12];
    int32_t indexCount;       // 44
};
static_assert(sizeof(VuforiaDistortionMesh) == 48 && offsetof(VuforiaDistortionMesh, uvs) == 16 &&
                  offsetof(VuforiaDistortionMesh, indices) == 24 && offsetof(VuforiaDistortionMesh, indexCount) == 44,
              "the plug-in's mesh record");

// The plug-in's entry points, in the order the integration fills them. Only getCullingMatrices
// may be missing once it has loaded.
struct VuforiaPluginTable
{
    bool (*isConnected)();
    void (*beginAccess)();
    void (*endAccess)();
    int32_t (*hasNewDistortion)();
    void (*onDistortionMeshRead)();
    void (*getFieldOfView)(float (*out)[2]);      // radians; their sum is the horizontal field
    void (*getEyeTextureSize)(int32_t (*out)[2]); // pixels
    void (*getDistortionGridSize)(uint32_t* width, uint32_t* height);
    void (*getDistortionMeshes)(VuforiaDistortionMesh* eye0, VuforiaDistortionMesh* eye1);
    // Metres and (x, y, z, w), relative to the centre eye.
    void (*getEyePoses)(float (*leftPosition)[3], float (*leftRotation)[4], float (*rightPosition)[3], float (*rightRotation)[4]);
    int32_t (*getEyeProjection)(int32_t eye, float (*out)[16]);                  // non-zero: valid
    int32_t (*getCullingMatrices)(float (*projection)[16], float (*viewTransform)[16]); // may be null
    void (*onDeviceInfoRefreshed)(int32_t one);
    void (*unused)();
    uint8_t reserved[4];
    // 116: set to 1 before the table is handed over; the plug-in's.
    uint8_t flag;
};
static_assert(offsetof(VuforiaPluginTable, flag) == 116, "the byte after the entries");

// The definition "Vuforia", through the VR plug-in interface (kept only when the build lists it).
void RegisterVuforiaDevice();
// The definition's entries.
bool VuforiaInitialize(VRDeviceContext* context);
bool VuforiaIsConnected();
