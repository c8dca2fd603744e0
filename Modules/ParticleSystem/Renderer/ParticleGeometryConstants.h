#pragma once
// What a particle geometry job knows of its camera pass: the per-camera constants a renderer
// derives from the pass context (ParticleGeometryPass.h) for one job.

#include "Runtime/Rendering/RenderNodes/ParticleGeometryPass.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

// Flag bits of ParticleGeometryConstants::flags.
constexpr uint32_t kParticleTilesXMask = 0x3FF;
constexpr uint32_t kParticleTilesYShift = 10;
constexpr uint32_t kParticleUVChannelShift = 20;
constexpr uint32_t kParticleAnimatedUVs = 1u << 26;
constexpr uint32_t kParticleRandomFlip = 1u << 27;
constexpr uint32_t kParticleLinearColors = 1u << 28;
constexpr uint32_t kParticleShadowCasterPass = 1u << 29;
constexpr uint32_t kParticleLocalUsesSystemMatrix = 1u << 30;
constexpr uint32_t kParticleOrthographic = 1u << 31;

struct alignas(16) ParticleGeometryConstants
{
    Matrix4x4f viewMatrix = Matrix4x4f::identity;
    // Columns: the camera's right, up and third axes and its position.
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    // Identity for a world-space system, else its simulation frame.
    Matrix4x4f systemMatrix = Matrix4x4f::identity;
    Quaternionf cameraRotation = Quaternionf::identity;
    Quaternionf systemRotation = Quaternionf::identity;
    // Camera depth of a simulation-space point p: xyz . p + w.
    Vector4f depthPlane = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // World velocity, turned into camera space by the job.
    Vector3f cameraVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // Camera-space axes of the flat billboards, written by the job.
    Vector3f axisA = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f axisB = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f baseNormal = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
    // (min, max) per unit of depth, and absolute; a max of -1 has no limit.
    Vector2f perspectiveSizeLimits = Vector2f(0.0f, 0.0f);
    Vector2f orthographicSizeLimits = Vector2f(0.0f, 0.0f);
    float orthographicDepthOffset = 0.0f;
    float totalFrames = 1.0f;
    float normalBend = 0.0f;
    uint32_t flags = 0;

    uint32_t GetTilesX() const { return flags & kParticleTilesXMask; }
    uint32_t GetTilesY() const { return (flags >> kParticleTilesYShift) & kParticleTilesXMask; }
    uint32_t GetUVChannelMask() const { return (flags >> kParticleUVChannelShift) & 0x3F; }
};

// The view matrix copied, its affine inverse (a general inverse when the 3x3 part is nearly
// singular, zero when it is degenerate), the system matrix and both rotations.
void FillViewAndSystemMatrices(ParticleGeometryConstants& constants, const Matrix4x4f& view, const Quaternionf& cameraRotation,
                               const Matrix4x4f& system, const Quaternionf& systemRotation);
