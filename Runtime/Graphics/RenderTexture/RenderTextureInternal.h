#pragma once
// What the render texture files share among themselves: the message source, the render texture
// map and list, the device byte count and format helpers.

#include <cstddef>
#include <cstdint>
#include <vector>

class RenderTexture;
struct RenderSurfaceBase;

namespace RenderTextureDetail
{
    void RegisterSurface(const RenderSurfaceBase* surface, int32_t instanceID);
    void UnregisterSurface(const RenderSurfaceBase* surface);
    void AddDeviceBytes(size_t bytes);
    void SubtractDeviceBytes(size_t bytes);
    void Warn(const char* message, int32_t instanceID);
    void Error(const char* message, int32_t instanceID);
    std::vector<RenderTexture*>& GetList();
}

// Formats 142 (depth) and 143 (shadow map): the texture renders depth only.
inline bool IsRenderTextureDepthFormat(int format)
{
    return format == 142 || format == 143;
}

// The graphics format of a stored legacy render texture format (first match of the colour
// space's variant; RGBA8 when none matches).
uint32_t GraphicsFormatForLegacyRenderTextureFormat(int legacyFormat, bool srgb);

// Bytes the created render textures hold on the device.
size_t GetRenderTextureDeviceBytes();
