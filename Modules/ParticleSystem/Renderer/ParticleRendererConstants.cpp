// The per-camera constants of a renderer's geometry job: the matrices, the depth plane, the size
// limits of the pass and the flag word; and the job's copy of the settings.
#include "Modules/ParticleSystem/Renderer/ParticleGeometryConstants.h"
#include "Modules/ParticleSystem/Renderer/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystem.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A min that is not finite is no lower limit, a max that is not finite no upper one.
    Vector2f SizeLimits(float lo, float hi)
    {
        // With a min of 0, a scale of 2 and a divisor of 0, the caller's min is 0 / 0, not a
        // number, and becomes 0. A max of 0.5 gives minus infinity and becomes -1.
        return Vector2f(std::isfinite(lo) ? lo : 0.0f, std::isfinite(hi) ? hi : -1.0f);
    }
}

// Treats the view as affine: the 3x3 part is inverted on its own and the translation is derived
// from that inverse, so all three ways of getting the 3x3 share the same last step.
void FillViewAndSystemMatrices(ParticleGeometryConstants& constants, const Matrix4x4f& view, const Quaternionf& cameraRotation,
                               const Matrix4x4f& system, const Quaternionf& systemRotation)
{
    constants.viewMatrix = view;
    Matrix4x4f& inverse = constants.cameraToWorld;
    // Supplies the bottom row 0, 0, 0, 1; the code below writes just the 3x3 part and the last
    // column.
    inverse = Matrix4x4f::identity;
    // Singularity is judged on the 3x3 part scaled to unit mean column length.
    float meanSquared = 0.0f;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            meanSquared += view.Get(r, c) * view.Get(r, c);
    meanSquared /= 3.0f;
    Matrix3x3f part;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            part.Get(r, c) = view.Get(r, c);
    // Stays zero for a view whose 3x3 part is practically nil, which gives zero camera axes and a
    // zero position instead of a division by zero in the scale factor.
    Matrix3x3f inverse3 = Matrix3x3f::zero;
    if (meanSquared >= 1e-30f)
    {
        const float k = 1.0f / std::sqrt(meanSquared);
        Matrix3x3f normalised = part;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                normalised.Get(r, c) *= k;
        // The scaling keeps a small but regular view from passing as singular: a uniform scale of
        // 0.001 has a determinant of 1e-9, yet 1 once normalised. The unscaled part is what gets
        // inverted, so the result undoes the real scale.
        if (std::fabs(normalised.GetDeterminant()) > 1e-6f)
        {
            inverse3 = part;
            inverse3.Invert();
        }
        else
        {
            Matrix4x4f full;
            Matrix4x4f::Invert_Full(view, full);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    inverse3.Get(r, c) = full.Get(r, c);
        }
    }
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            inverse.Get(r, c) = inverse3.Get(r, c);
    // The view maps p to R p + t, so the way back is R^-1 p' - R^-1 t, and the camera sits at
    // -R^-1 t.
    const Vector3f position = -(inverse3.MultiplyVector3(view.GetPosition()));
    inverse.Get(0, 3) = position.x;
    inverse.Get(1, 3) = position.y;
    inverse.Get(2, 3) = position.z;
    constants.systemMatrix = system;
    constants.cameraRotation = cameraRotation;
    constants.systemRotation = systemRotation;
}

void ParticleSystemRenderer::FillGeometryConstants(ParticleSystem& system, const ParticleRenderPassContext& pass, ParticleGeometryConstants& constants,
                                                   ParticleRendererSettings& settings, bool shadowPass)
{
    const ParticleSystemModules& modules = system.GetModules();
    const ParticleSystemReadOnlyState& state = system.GetReadOnlyState();
    const ParticleSystemTransformFrame& frame = system.GetState().frame;
    const bool worldSpace = state.moveWithTransform == kSimulationSpaceWorld;

    // Mesh copies turn about each particle's own axis.
    if (m_Settings.renderMode == kParticleRenderMesh)
        system.GetParticles().EnableAxisOfRotation();
    // The copy has to come before the alignment override, which belongs to the job's settings and
    // leaves the renderer's own untouched.
    ParticleRendererSettings::Copy(settings, m_Settings);
    if (modules.shape.enabled && modules.shape.alignToDirection)
        settings.renderAlignment = kParticleAlignLocal;

    // World-space particles are already in world coordinates; for any other space the frame's
    // matrix takes them there.
    const Matrix4x4f systemMatrix = worldSpace ? Matrix4x4f::identity : frame.simulationToWorld;
    Matrix4x4f depth = pass.depthMatrix;
    depth *= systemMatrix;
    // Row 2 of the combined matrix: its dot product with a simulation-space point (x, y, z, 1) is
    // the point's depth, without a full transform.
    constants.depthPlane = Vector4f(depth.Get(2, 0), depth.Get(2, 1), depth.Get(2, 2), depth.Get(2, 3));
    FillViewAndSystemMatrices(constants, pass.viewMatrix, pass.cameraRotation, systemMatrix, frame.emitterRotation);
    constants.cameraVelocity = pass.cameraVelocity;
    constants.emitterScale = frame.emitterScale;
    constants.orthographicDepthOffset = pass.orthographicDepthOffset;

    uint32_t flags = 0;
    if (m_Settings.applyActiveColorSpace && GetActiveColorSpaceOrNone() == ColorSpace::Linear)
        flags |= kParticleLinearColors;
    if (pass.orthographic)
        flags |= kParticleOrthographic;

    // The floor keeps a zero or negative x scale from dividing by zero or turning the limits
    // negative. With a scale of 2, a min of 0.5 becomes 0.25.
    const float scale = std::max(constants.emitterScale.x, 1e-5f);
    const float lo = m_Settings.minParticleSize / scale, hi = m_Settings.maxParticleSize / scale;
    // Both pairs are reset because the branch below writes just one of them.
    constants.perspectiveSizeLimits = Vector2f(0.0f, 0.0f);
    constants.orthographicSizeLimits = Vector2f(0.0f, 0.0f);
    // The minus sign in the perspective case pairs with a negative depth divisor to give positive
    // limits. A divisor of 0 yields values that are not finite, which SizeLimits turns into no
    // limit.
    if (pass.orthographic)
        constants.orthographicSizeLimits = SizeLimits(lo * pass.sizeScale, hi * pass.sizeScale);
    else
        constants.perspectiveSizeLimits = SizeLimits(lo * -pass.sizeScale / pass.depthDivisor, hi * -pass.sizeScale / pass.depthDivisor);
    if (shadowPass)
        flags |= kParticleShadowCasterPass;

    UVModule& sheet = system.GetModules().uv;
    // Has to run before the sprite list is counted for totalFrames below.
    sheet.PrepareSprites(*this);
    const bool sprites = sheet.enabled && sheet.mode == kUVModeSprites;
    // Each tile count is masked to its own bit field, so a large one cannot spill into the
    // neighbouring fields of the flag word.
    const uint32_t tilesX = uint32_t(system.GetTilesX()) & kParticleTilesXMask;
    const uint32_t tilesY = uint32_t(system.GetTilesY()) & kParticleTilesXMask;
    flags |= tilesX | tilesY << kParticleTilesYShift;
    constants.totalFrames = sprites ? float(sheet.spriteUVs.size()) : float(tilesX * tilesY);
    const uint32_t channels = uint32_t(sheet.uvChannelMask) & 0x3F;
    flags |= channels << kParticleUVChannelShift;
    // A 1 by 1 grid leaves the uvs as they are, so it does not count as animated unless the frames
    // come from sprites.
    if (channels != 0 && sheet.enabled && (sheet.tilesX > 1 || sheet.tilesY > 1 || sprites))
        flags |= kParticleAnimatedUVs;
    if (!(m_Settings.flip == Vector3f(0.0f, 0.0f, 0.0f)))
        flags |= kParticleRandomFlip;
    // Narrower than the matrix choice above: every space but world takes simulationToWorld, while
    // this flag is set for local alone.
    if (state.moveWithTransform == kSimulationSpaceLocal)
        flags |= kParticleLocalUsesSystemMatrix;
    constants.flags = flags;
}
