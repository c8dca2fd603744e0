/*
 * Turns one particle into the scaled axes, translation and normal axes that place its mesh, and
 * picks which mesh it draws. What is common to a run (pivot offset, system and camera axes, camera
 * roll) is worked out once by PrepareMeshParticleRun. ComputeMeshParticleMatrices then combines
 * that run with particle i's streams, changing neither. The run's form decides whether the
 * alignment basis is a fixed one or is built per particle from its velocity or its direction from
 * the camera. Flips and mesh picks draw from the stored seed, so repeated calls agree in any
 * order.
 */
#include "Modules/ParticleSystem/Geometry/ParticleMeshMatrices.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleBillboards.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"
#include "Modules/ParticleSystem/Renderer/ParticleGeometryConstants.h"
#include "Modules/ParticleSystem/Renderer/ParticleRendererSettings.h"
#include "Runtime/Math/Random.h"

#include <algorithm>
#include <cmath>

// Named: the area builds in batches, where file-local names of several files meet.
namespace MeshParticleMath
{
    // The flips' generator starts from the seed minus this.
    constexpr uint32_t kFlipSeedOffset = 296801343u;

    // cos(2 pi t) with t folded into [-0.5, 0.5], through the engine's polynomial.
    float CosTurn(float t)
    {
        const float a = std::fabs(t - std::nearbyint(t));
        // The quarter-turn shift turns the cosine into a sine of x within [-0.25, 0.25], where the
        // odd polynomial is fitted. For t = 1.25, a is 0.25 and x is 0, so the result is exactly
        // 0.
        const float x = 0.25f - a;
        const float x2 = x * x;
        return x * (6.283185f + x2 * (-41.34166f + x2 * (81.60182f + x2 * (-76.56862f + x2 * 39.657032f))));
    }

    // Sine and cosine of half the angle.
    void HalfSinCos(float angle, float& s, float& c)
    {
        // Radians to turns: 0.15915494 is 1 / (2 pi). An angle of pi gives t = 0.25, so c is 0,
        // and s, the cosine a quarter turn back, is 1.
        const float t = angle * 0.5f * 0.15915494f;
        c = CosTurn(t);
        s = CosTurn(t - 0.25f);
    }

    struct Quat
    {
        float x, y, z, w;
    };

    // The product applies b first and then a, so swapping the arguments changes the rotation.
    Quat Multiply(const Quat& a, const Quat& b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }

    // r[0], r[1] and r[2] are where the x, y and z axes end up. The formula holds for unit
    // quaternions; any other length would distort the axes.
    void RotationColumns(const Quat& q, Vector3f r[3])
    {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        r[0] = Vector3f(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y));
        r[1] = Vector3f(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x));
        r[2] = Vector3f(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
    }

    // v scaled to unit length, or the fallback when it is too short to tell a direction.
    Vector3f Unit(const Vector3f& v, const Vector3f& fallback)
    {
        const float q = Dot(v, v);
        // The test is on the squared length, so vectors shorter than about 1e-15 take the
        // fallback. A NaN fails the comparison and takes it too.
        return q > 1e-30f ? v * (1.0f / std::sqrt(q)) : fallback;
    }

    Vector3f Apply(const Vector3f basis[3], const Vector3f& v) { return basis[0] * v.x + basis[1] * v.y + basis[2] * v.z; }

    // The basis looking along d, its x axis square to up.
    void LookBasis(const Vector3f& direction, const Vector3f& up, Vector3f basis[3])
    {
        const Vector3f d = Unit(direction, Vector3f(0.0f, 0.0f, 1.0f));
        // When the direction is parallel to up, the cross product vanishes and x becomes (1, 0, 0)
        // instead of a division by zero.
        const Vector3f x = Unit(Cross(up, d), Vector3f(1.0f, 0.0f, 0.0f));
        basis[0] = x;
        basis[1] = Cross(d, x);
        basis[2] = d;
    }

    Quat ParticleRotation(const MeshParticleRun& run, const ParticleBuffer& b, size_t i)
    {
        const ParticleBufferStreams& streams = b.GetStreams();
        if (streams.hasRotation3D)
        {
            const float sign = run.negateRotation ? -1.0f : 1.0f;
            float sx, kx, sy, ky, sz, kz;
            HalfSinCos(sign * b.rotation.x[i], sx, kx);
            HalfSinCos(sign * b.rotation.y[i], sy, ky);
            HalfSinCos(sign * (b.rotation.z[i] - run.roll), sz, kz);
            // The product of the three half-angle quaternions written out: z turns first, then x,
            // then y.
            return {ky * kz * sx + sy * kx * sz, sy * kx * kz - ky * sx * sz, ky * kx * sz - sy * sx * kz, ky * kx * kz + sy * sx * sz};
        }
        const Vector3f axis = streams.hasAxisOfRotation ? Vector3f(b.axisOfRotation.x[i], b.axisOfRotation.y[i], b.axisOfRotation.z[i])
                                                        : Vector3f(0.0f, 0.0f, 1.0f);
        // A missing axis stream means +z, but a stored axis of zero length means +y.
        const Vector3f n = Unit(axis, Vector3f(0.0f, 1.0f, 0.0f));
        float s, c, sr, cr;
        HalfSinCos(b.rotation.z[i], s, c);
        HalfSinCos(-run.roll, sr, cr);
        // The camera roll is undone about the mesh's own z before the particle turns about its
        // axis.
        return Multiply({n.x * s, n.y * s, n.z * s, c}, {0.0f, 0.0f, sr, cr});
    }
}

MeshParticleRun PrepareMeshParticleRun(const ParticleGeometryConstants& constants, const ParticleRendererSettings& settings,
                                       const ParticleSystemModules* modules)
{
    MeshParticleRun run;
    const MinMaxAABB& bounds = settings.meshBounds;
    const Vector3f extent = bounds.m_Max - bounds.m_Min;
    const bool finite = std::isfinite(extent.x) && std::isfinite(extent.y) && std::isfinite(extent.z);
    // Without the finite check, an infinite extent times a pivot of 0 would be NaN and spoil every
    // translation. Pivot z counts backwards: 1 on a depth of 1 gives -1.
    run.pivotOffset = finite ? Vector3f(settings.pivot.x * extent.x, settings.pivot.y * extent.y, -settings.pivot.z * extent.z) : Vector3f::zero;
    run.flip = settings.flip;
    run.emitterScale = constants.emitterScale;
    const Matrix4x4f& s = constants.systemMatrix;
    for (int c = 0; c < 4; ++c)
        run.system[c] = Vector3f(s.Get(0, c), s.Get(1, c), s.Get(2, c));
    const Matrix4x4f& camera = constants.cameraToWorld;
    const Vector3f right(camera.Get(0, 0), camera.Get(1, 0), camera.Get(2, 0));
    run.cameraUp = Vector3f(camera.Get(0, 1), camera.Get(1, 1), camera.Get(2, 1));
    const Vector3f third(camera.Get(0, 2), camera.Get(1, 2), camera.Get(2, 2));
    run.cameraPosition = Vector3f(camera.Get(0, 3), camera.Get(1, 3), camera.Get(2, 3));
    run.negateRotation = modules != nullptr && modules->shape.enabled && modules->shape.alignToDirection;
    const float cameraRoll = settings.allowRoll ? 0.0f : ComputeCameraRoll(constants.cameraRotation);

    int32_t alignment = settings.renderAlignment;
    // Facing would measure from the camera position, so the shadow pass takes the view-aligned
    // basis instead, the same for each particle.
    if (alignment == kParticleAlignFacing && (constants.flags & kParticleShadowCasterPass) != 0)
        alignment = kParticleAlignView;
    switch (alignment)
    {
        case kParticleAlignVelocity: run.form = MeshParticleBasisForm::kVelocity; break;
        case kParticleAlignWorld:
            run.basis[0] = Vector3f(1.0f, 0.0f, 0.0f);
            run.basis[1] = Vector3f(0.0f, 1.0f, 0.0f);
            run.basis[2] = Vector3f(0.0f, 0.0f, 1.0f);
            break;
        case kParticleAlignLocal:
            if ((constants.flags & kParticleLocalUsesSystemMatrix) != 0)
            {
                std::copy(run.system, run.system + 3, run.basis);
                // The basis is now the system matrix's own columns, with whatever scale they hold,
                // so the separate emitter scale is set to 1 and not applied on top.
                run.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
            }
            else
            {
                const Quaternionf& q = constants.systemRotation;
                MeshParticleMath::RotationColumns({q.x, q.y, q.z, q.w}, run.basis);
            }
            break;
        case kParticleAlignFacing:
            run.form = MeshParticleBasisForm::kFacing;
            run.roll = cameraRoll;
            break;
        default:
            run.basis[0] = right;
            run.basis[1] = run.cameraUp;
            run.basis[2] = -third;
            run.roll = cameraRoll;
            break;
    }
    return run;
}

template<MeshParticleBasisForm kForm>
void ComputeMeshParticleMatrices(MeshParticleMatrices& out, const MeshParticleRun& run, const ParticleBuffer& b, size_t i)
{
    // Flip signs from the seed's own three draws.
    Random random;
    // Unsigned, so a seed below the offset wraps. The three draws that follow are taken in x, y, z
    // order, and reordering them would flip existing particles differently.
    random.SetSeed(b.randomSeed[i] - MeshParticleMath::kFlipSeedOffset);
    const float rx = random.GetFloat(), ry = random.GetFloat(), rz = random.GetFloat();
    const Vector3f sign(run.flip.x > rx ? -1.0f : 1.0f, run.flip.y > ry ? -1.0f : 1.0f, run.flip.z > rz ? -1.0f : 1.0f);

    const ParticleBufferStreams& streams = b.GetStreams();
    const ParticleStream3& sizes = streams.hasSize ? b.size : b.startSize;
    const float sx = sizes.x[i];
    Vector3f h = streams.hasSize3D ? Vector3f(sx, sizes.y[i], sizes.z[i]) : Vector3f(sx, sx, sx);
    h = Vector3f(h.x * sign.x, h.y * sign.y, h.z * sign.z);
    // A dead particle keeps its slot in the output but gets zero-length axes, so all its vertices
    // meet at its position.
    if (b.agePercent[i] >= 100.0f)
        h = Vector3f::zero;

    const Vector3f local(b.position.x[i], b.position.y[i], b.position.z[i]);
    const Vector3f position = MeshParticleMath::Apply(run.system, local) + run.system[3];

    Vector3f basis[3];
    // Chosen at compile time, so a loop over one form carries no branch here. Velocity is turned
    // by the system's axes without its translation, while facing uses the final position, which is
    // why that is computed first.
    if constexpr (kForm == MeshParticleBasisForm::kVelocity)
    {
        const Vector3f v(b.velocity.x[i] + b.animatedVelocity.x[i], b.velocity.y[i] + b.animatedVelocity.y[i], b.velocity.z[i] + b.animatedVelocity.z[i]);
        MeshParticleMath::LookBasis(MeshParticleMath::Apply(run.system, v), Vector3f(0.0f, 1.0f, 0.0f), basis);
    }
    else if constexpr (kForm == MeshParticleBasisForm::kFacing)
        MeshParticleMath::LookBasis(position - run.cameraPosition, run.cameraUp, basis);
    else
        std::copy(run.basis, run.basis + 3, basis);

    Vector3f r[3];
    MeshParticleMath::RotationColumns(MeshParticleMath::ParticleRotation(run, b, i), r);
    // Taken before size, flip and emitter scale enter, so normals keep their length even for dead
    // particles.
    out.n0 = MeshParticleMath::Apply(basis, r[0]);
    out.n1 = MeshParticleMath::Apply(basis, r[1]);
    out.n2 = MeshParticleMath::Apply(basis, r[2]);
    const Vector3f& k = run.emitterScale;
    const auto axis = [&](const Vector3f& column, float size) {
        // The emitter scale acts after the particle's own rotation and before the alignment, along
        // the basis axes. An uneven scale therefore stretches a turned mesh along those axes, not
        // its own.
        return MeshParticleMath::Apply(basis, Vector3f(column.x * size * k.x, column.y * size * k.y, column.z * size * k.z));
    };
    out.x = axis(r[0], h.x);
    out.y = axis(r[1], h.y);
    out.z = axis(r[2], h.z);
    const Vector3f& o = run.pivotOffset;
    // The pivot moves along the finished columns, so it grows with size: an offset of -1 on an
    // axis of length 2 shifts by 2.
    out.t = position + out.x * o.x + out.y * o.y + out.z * o.z;
}

// The template's body is in this source file, so other files can link only against the forms
// instantiated here.
template void ComputeMeshParticleMatrices<MeshParticleBasisForm::kGiven>(MeshParticleMatrices&, const MeshParticleRun&, const ParticleBuffer&, size_t);
template void ComputeMeshParticleMatrices<MeshParticleBasisForm::kFacing>(MeshParticleMatrices&, const MeshParticleRun&, const ParticleBuffer&, size_t);
template void ComputeMeshParticleMatrices<MeshParticleBasisForm::kVelocity>(MeshParticleMatrices&, const MeshParticleRun&, const ParticleBuffer&,
                                                                            size_t);

void ComputeMeshParticleMatrices(MeshParticleMatrices& out, const MeshParticleRun& run, const ParticleBuffer& buffer, size_t i)
{
    switch (run.form)
    {
        case MeshParticleBasisForm::kFacing: ComputeMeshParticleMatrices<MeshParticleBasisForm::kFacing>(out, run, buffer, i); break;
        case MeshParticleBasisForm::kVelocity: ComputeMeshParticleMatrices<MeshParticleBasisForm::kVelocity>(out, run, buffer, i); break;
        default: ComputeMeshParticleMatrices<MeshParticleBasisForm::kGiven>(out, run, buffer, i); break;
    }
}

// Needs a count of at least 1: with 0, both the clamp's range and the remainder would be
// undefined.
int32_t PickParticleMesh(int32_t count, const ParticleBuffer& buffer, size_t i)
{
    if (buffer.GetStreams().hasMeshIndex && buffer.meshIndex[i] != -1)
        return std::clamp(buffer.meshIndex[i], 0, count - 1);
    // The remainder is taken unsigned, so the result stays within 0 to count - 1 even when the
    // draw's top bit is set.
    return int32_t(ParticleRandom01(buffer.randomSeed[i], kUVMeshIndexSalt).r % uint32_t(count));
}
