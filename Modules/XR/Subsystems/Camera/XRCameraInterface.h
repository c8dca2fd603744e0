#pragma once
// The camera kind's C records and interface as plug-ins see them. Binary interface: layouts and
// orders stay as they are.

#include "Modules/XR/XRLifecycle.h"

#include <cstddef>
#include <cstdint>

// What the engine passes each frame.
struct XRCameraParams
{
    float nearClip; // of the subsystem's camera, 0 without one
    float farClip;
    float screenWidth;
    float screenHeight;
    int32_t screenOrientation; // 1-4, else 0
};
static_assert(sizeof(XRCameraParams) == 20, "20-byte camera parameters");

struct XRCameraTextureDesc
{
    static constexpr size_t kPropertyNameCapacity = 128;

    uint64_t nativeTexture;
    uint32_t width;
    uint32_t padding0;
    uint32_t height;
    uint32_t padding1;
    int32_t format; // a graphics format
    char propertyName[kPropertyNameCapacity]; // the material property the texture is bound to
    uint32_t padding2;
};
static_assert(offsetof(XRCameraTextureDesc, width) == 8 && offsetof(XRCameraTextureDesc, height) == 16, "sizes at 8 and 16");
static_assert(offsetof(XRCameraTextureDesc, format) == 24 && offsetof(XRCameraTextureDesc, propertyName) == 28, "format at 24, name at 28");
static_assert(sizeof(XRCameraTextureDesc) == 160, "160-byte texture descriptor");

// Bits of XRCameraFrame::properties.
enum : uint32_t
{
    kXRCameraFrameTimestamp = 1 << 0,
    kXRCameraFrameAverageBrightness = 1 << 1,
    kXRCameraFrameAverageColorTemperature = 1 << 2,
    kXRCameraFrameProjectionMatrix = 1 << 3,
    kXRCameraFrameDisplayMatrix = 1 << 4,
};

// Zeroed by the engine before each call, filled by the plug-in.
struct XRCameraFrame
{
    static constexpr size_t kMaxTextures = 8;

    int64_t timestamp;
    float averageBrightness;
    float averageColorTemperature;
    float projectionMatrix[16]; // column-major
    float displayMatrix[16];
    XRCameraTextureDesc textures[kMaxTextures];
    uint64_t textureCount; // values above 8 count as 8
    uint32_t properties;
    uint32_t padding;
};
static_assert(offsetof(XRCameraFrame, projectionMatrix) == 16 && offsetof(XRCameraFrame, displayMatrix) == 80, "matrices at 16 and 80");
static_assert(offsetof(XRCameraFrame, textures) == 144 && offsetof(XRCameraFrame, textureCount) == 1424, "textures at 144, count at 1424");
static_assert(offsetof(XRCameraFrame, properties) == 1432 && sizeof(XRCameraFrame) == 1440, "1,440-byte frame");

// The engine calls only GetFrame; the other two functions are kept with it.
struct XRCameraProvider
{
    void* userData;
    int32_t (*GetFrame)(XRSubsystemHandle handle, void* userData, const XRCameraParams* params, XRCameraFrame* frame); // required
    int32_t (*FunctionB)(XRSubsystemHandle handle, void* userData, int32_t value); // optional
    void (*FunctionC)(XRSubsystemHandle handle, void* userData);                    // required
};
static_assert(sizeof(XRCameraProvider) == 32, "32-byte provider record");

struct XRCameraInterface
{
    int32_t (*RegisterLifecycleProvider)(const char* pluginName, const char* id, const XRLifecycleProvider* provider);
    // 2 for a null handle or record; without GetFrame or FunctionC the defaults come back and 2.
    int32_t (*RegisterCameraProvider)(XRSubsystemHandle handle, const XRCameraProvider* provider);
};
