#pragma once
// What a camera's culling entry asks for: built on the stack by Camera::Cull and
// Camera::StandaloneCull and handed to Camera::CustomCull.

#include <cstdint>

class Camera;
class Shader;

enum CullFlag : uint32_t
{
    // Cull even when the camera is not active and enabled.
    kCullFlagForceEvenIfCameraIsNotActive = 0x1,
    kCullFlagOcclusionCull = 0x2,
    kCullFlagNeedsLighting = 0x4,
    kCullFlagNeedsReflectionProbes = 0x8,
    kCullFlagStereo = 0x10,
};

struct CameraCullingRequest
{
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    uint32_t cullFlags = 0;
    // Handed on unchanged to the scene-culling parameters.
    void* userPointer = nullptr;
    uint32_t userValue = 0;
};
