// The orbital stage of velocity over lifetime: the three levels of kind choice, the 125 kernels
// as one template, and the orbital step they share.
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <cstdint>

// Named: the area builds in batches, where file-local names of several files meet.
namespace VelocityOrbital
{
    using namespace math4;

    // Follows the same rule as VelocityKernels::Draws. It is asked both about the template kinds
    // and about the run-time kinds of the Y and Z curves.
    bool Draws(CurveEvaluationKind kind)
    {
        return kind == kCurveKindTwoConstants || kind == kCurveKindTwoFastCurves || kind == kCurveKindPlain;
    }

    // f.template operator()<kind>() for a kind known only at run time.
    template<class F>
    void ForKind(CurveEvaluationKind kind, F&& f)
    {
        // There is no default: a kind without a case calls nothing, and the orbital stage would
        // then silently add no velocity. A new kind needs a case here.
        switch (kind)
        {
            case kCurveKindTwoConstants: f.template operator()<kCurveKindTwoConstants>(); break;
            case kCurveKindConstant: f.template operator()<kCurveKindConstant>(); break;
            case kCurveKindTwoFastCurves: f.template operator()<kCurveKindTwoFastCurves>(); break;
            case kCurveKindFastCurve: f.template operator()<kCurveKindFastCurve>(); break;
            case kCurveKindPlain: f.template operator()<kCurveKindPlain>(); break;
        }
    }

    // A group member read in the group's kind, or in its own where it lacks what that reads.
    template<CurveEvaluationKind Group>
    float4 EvaluateMember(CurveEvaluationKind kind, const MinMaxCurve& curve, float4 t, float4 r, CurveEvaluationCaches& caches)
    {
        // The usual case, where the member has the group's kind, takes the evaluation fixed at
        // compile time; only a member that differs pays for the run-time choice.
        return kind == Group ? EvaluateCurve4<Group>(curve, t, r, caches) : EvaluateCurve4ByKind(kind, curve, t, r, caches);
    }

    float4 Abs(float4 x)
    {
        // Clears the sign bit and leaves the rest: -0.25 becomes 0.25.
        return AsFloat(AsInt(x) & SplatInt(0x7FFFFFFF));
    }

    // The nearest integer, ties to even: 2^23 with x's sign added and taken away again.
    float4 RoundToNearest(float4 x)
    {
        // From 2^23 to 2^24 floats are 1 apart, so the addition itself rounds away the fraction:
        // 2.5 becomes 8388610 and then 2. It holds for sizes below 2^23, and only if the compiler
        // keeps the order of (x + c) - c; reassociating it would give x back unrounded.
        const float4 c = Or(Splat(8388608.0f), And(x, AsFloat(SplatInt(INT32_MIN))));
        return (x + c) - c;
    }

    // sin(2 pi u) for u in [-0.25, 0.25], within about 2e-7; exactly 0 at 0 and 1 at 0.25, so a
    // zero angle turns nothing.
    float4 SinTurn(float4 u)
    {
        const float4 u2 = u * u;
        const float4 u4 = u2 * u2;
        const float4 u8 = u4 * u4;
        // An odd polynomial in u up to the ninth power, grouped by u2, u4 and u8. The factor u in
        // front is what makes the result exactly 0 at 0.
        return u * ((Splat(6.283185f) - Splat(41.34166f) * u2) + u4 * (Splat(81.60182f) - Splat(76.56862f) * u2) + Splat(39.65703f) * u8);
    }

    // Both results go through SinTurn, whose argument has to stay within a quarter turn either
    // way; the reduction below ensures that for angles of several turns as well.
    void SinCos(float4 radians, float4& s, float4& c)
    {
        const float4 quarter = Splat(0.25f);
        const float4 turns = radians * Splat(0.15915494f);
        // The distance to the nearest whole turn is 0 to 0.5, so the argument lies between -0.25
        // and 0.25. For pi radians, turns is 0.5, the nearest integer is 0, and 0.25 - 0.5 = -0.25
        // gives -1.
        c = SinTurn(quarter - Abs(turns - RoundToNearest(turns)));
        // The sine is the cosine a quarter turn earlier. A zero angle gives shifted = -0.25, so
        // the argument is 0.25 - 0.25 = 0 and the sine is exactly 0.
        const float4 shifted = turns - quarter;
        s = SinTurn(quarter - Abs(shifted - RoundToNearest(shifted)));
    }

    // 1/h where h is above 1e-6, else 0 (zero and negative steps move nothing).
    void InverseSteps(const float h[4], float inverse[4])
    {
        const float4 steps = Load(h);
        const float4 valid = CompareGreater(steps, Splat(1e-6f));
        // All four lanes are divided, so the inner Select puts 1 in place of the rejected steps to
        // avoid dividing by 0; the outer one then sets those lanes to 0. A step of 0.02 gives 50.
        Store(inverse, Select(valid, Splat(1.0f) / Select(valid, steps, Splat(1.0f)), Splat(0.0f)));
    }
}

void VelocityModule::ApplyOrbitalStep(ParticleBuffer& particles, size_t group, const OrbitalFrames& frames, const float h[4], const float inverse[4],
                                      const OrbitalValues4& values)
{
    using namespace VelocityOrbital;
    const bool modified = particles.GetStreams().hasSpeedModifier;
    const float4 modifier = modified ? Load(particles.speedModifier.data() + group) : Splat(1.0f);
    // The modifier stretches time for both the turn and the push: with a step of 0.02 and a
    // modifier of 2 the particle orbits for 0.04 seconds.
    const float4 step = modified ? Load(h) * modifier : Load(h);

    float4 sx, cx, sy, cy, sz, cz;
    SinCos(step * Load(values.orbital[0]), sx, cx);
    SinCos(step * Load(values.orbital[1]), sy, cy);
    SinCos(step * Load(values.orbital[2]), sz, cz);
    // R = Ry Rx Rz: about z first, then x, then y.
    const float4 r00 = cy * cz + sx * sy * sz, r01 = sx * sy * cz - cy * sz, r02 = cx * sy;
    // Rotations about different axes do not commute, so these nine terms hold for this order only;
    // another order needs all of them derived again.
    const float4 r10 = cx * sz, r11 = cx * cz, r12 = Splat(0.0f) - sx;
    const float4 r20 = cy * sx * sz - sy * cz, r21 = cy * sx * cz + sy * sz, r22 = cx * cy;

    // The place relative to the orbit centre.
    const Vector4f* t = frames.toOrbit;
    const float4 px = Load(particles.position.x.data() + group);
    const float4 py = Load(particles.position.y.data() + group);
    const float4 pz = Load(particles.position.z.data() + group);
    // The translation in the fourth column is added before the centre is subtracted, as the offset
    // is given in the orbit frame and not in simulation space.
    const float4 lx = Splat(t[0].x) * px + Splat(t[1].x) * py + Splat(t[2].x) * pz + Splat(t[3].x) - Load(values.offset[0]);
    const float4 ly = Splat(t[0].y) * px + Splat(t[1].y) * py + Splat(t[2].y) * pz + Splat(t[3].y) - Load(values.offset[1]);
    const float4 lz = Splat(t[0].z) * px + Splat(t[1].z) * py + Splat(t[2].z) * pz + Splat(t[3].z) - Load(values.offset[2]);

    float4 qx = r00 * lx + r01 * ly + r02 * lz;
    float4 qy = r10 * lx + r11 * ly + r12 * lz;
    float4 qz = r20 * lx + r21 * ly + r22 * lz;
    // The push along the turned place's own direction; none at the centre.
    const float4 squared = qx * qx + qy * qy + qz * qz;
    const float4 away = CompareGreater(squared, Splat(1e-30f));
    // The push is a ratio of the radius, not a length. For q = (3, 4, 0), a radial speed of 10 and
    // a step of 0.1 it is 1 / 5 = 0.2, which adds (0.6, 0.8, 0), one unit outwards. A negative
    // speed pulls inwards. The inner Select keeps the centre's lanes from dividing by 0.
    const float4 push = Select(away, (Load(values.radial) * step) / Sqrt(Select(away, squared, Splat(1.0f))), Splat(0.0f));
    qx = qx + qx * push;
    qy = qy + qy * push;
    qz = qz + qz * push;

    // Both places are relative to the same centre, so it cancels out and only the displacement is
    // left to carry back.
    const float4 dx = qx - lx, dy = qy - ly, dz = qz - lz;
    const Vector4f* f = frames.fromOrbit;
    float4 ex = Splat(f[0].x) * dx + Splat(f[1].x) * dy + Splat(f[2].x) * dz;
    float4 ey = Splat(f[0].y) * dx + Splat(f[1].y) * dy + Splat(f[2].y) * dz;
    float4 ez = Splat(f[0].z) * dx + Splat(f[1].z) * dy + Splat(f[2].z) * dz;
    if (modified)
    {
        // The integration multiplies by the modifier again.
        const float4 moves = CompareGreater(Abs(modifier), Splat(1e-9f));
        // With a modifier of 2, ex covers twice the plain step and is halved here, to be doubled
        // again later. Where the modifier is almost 0 the division would blow up, so those lanes
        // divide by 1 and are then set to 0.
        const float4 divisor = Select(moves, modifier, Splat(1.0f));
        ex = Select(moves, ex / divisor, Splat(0.0f));
        ey = Select(moves, ey / divisor, Splat(0.0f));
        ez = Select(moves, ez / divisor, Splat(0.0f));
    }
    // Makes a velocity of the displacement using the plain step, not the modified one: 0.1 units
    // in 0.02 seconds become 5 units per second. Lanes whose step counts as 0 add nothing.
    const float4 k = Load(inverse);
    ParticleStream3& animated = particles.animatedVelocity;
    Store(animated.x.data() + group, Load(animated.x.data() + group) + ex * k);
    Store(animated.y.data() + group, Load(animated.y.data() + group) + ey * k);
    Store(animated.z.data() + group, Load(animated.z.data() + group) + ez * k);
}

template<CurveEvaluationKind Orbital, CurveEvaluationKind Offset, CurveEvaluationKind Radial>
void VelocityModule::OrbitalKernel(const OrbitalPass& pass) const
{
    using namespace VelocityOrbital;
    if (pass.first >= pass.end)
        return;
    ParticleBuffer& particles = pass.particles;
    // The kinds of Y and Z depend only on the module's curves, so they are settled once, before
    // the loop.
    const CurveEvaluationKind orbitalKinds[2] = {GetCurveKindInGroup(Orbital, orbitalY), GetCurveKindInGroup(Orbital, orbitalZ)};
    const CurveEvaluationKind offsetKinds[2] = {GetCurveKindInGroup(Offset, orbitalOffsetY), GetCurveKindInGroup(Offset, orbitalOffsetZ)};
    const bool orbitalDraws = Draws(Orbital) || Draws(orbitalKinds[0]) || Draws(orbitalKinds[1]);
    const bool offsetDraws = Draws(Offset) || Draws(offsetKinds[0]) || Draws(offsetKinds[1]);
    // One cache for each curve, three orbital, three offset and one radial, kept from group to
    // group within this call.
    CurveEvaluationCaches caches[7];

    alignas(16) float h[4];
    alignas(16) float inverse[4];
    // With one step for all, h and its inverse are filled once and reused by every group; lanes
    // past end get the same step and write only to the buffer's spare room.
    if (pass.steps == nullptr)
    {
        for (float& lane : h)
            lane = pass.step;
        InverseSteps(h, inverse);
    }
    for (size_t i = pass.first; i < pass.end; i += 4)
    {
        if (pass.steps != nullptr)
        {
            for (size_t k = 0; k < 4; ++k)
                h[k] = i + k < pass.end ? pass.steps[i + k - pass.first] : 0.0f;
            InverseSteps(h, inverse);
        }
        const float4 t = Load(particles.agePercent.data() + i) * Splat(0.01f);
        const uint32_t* seeds = particles.randomSeed.data() + i;
        float4 r[3] = {Splat(0.0f), Splat(0.0f), Splat(0.0f)};
        OrbitalValues4 values;

        if (orbitalDraws)
        {
            ParticleRandomStream4 random(seeds, kVelocityOrbitalSalt);
            r[0] = random.Next(), r[1] = random.Next(), r[2] = random.Next();
        }
        Store(values.orbital[0], EvaluateCurve4<Orbital>(orbitalX, t, r[0], caches[0]));
        Store(values.orbital[1], EvaluateMember<Orbital>(orbitalKinds[0], orbitalY, t, r[1], caches[1]));
        Store(values.orbital[2], EvaluateMember<Orbital>(orbitalKinds[1], orbitalZ, t, r[2], caches[2]));

        // When this is false, r still holds whatever the orbital speeds left in it; it then goes
        // only to kinds that Draws rules out. A separate salt gives the centre its own numbers,
        // not those of the speeds.
        if (offsetDraws)
        {
            ParticleRandomStream4 random(seeds, kVelocityOffsetSalt);
            r[0] = random.Next(), r[1] = random.Next(), r[2] = random.Next();
        }
        Store(values.offset[0], EvaluateCurve4<Offset>(orbitalOffsetX, t, r[0], caches[3]));
        Store(values.offset[1], EvaluateMember<Offset>(offsetKinds[0], orbitalOffsetY, t, r[1], caches[4]));
        Store(values.offset[2], EvaluateMember<Offset>(offsetKinds[1], orbitalOffsetZ, t, r[2], caches[5]));

        // Radial has no Y or Z partner, so its template kind alone decides whether to draw.
        const float4 rr = Draws(Radial) ? ParticleRandom01x4(seeds, kVelocityRadialSalt) : Splat(0.0f);
        Store(values.radial, EvaluateCurve4<Radial>(radial, t, rr, caches[6]));

        ApplyOrbitalStep(particles, i, pass.frames, h, inverse, values);
    }
}

template<CurveEvaluationKind Orbital, CurveEvaluationKind Offset>
void VelocityModule::DispatchOrbitalRadial(const OrbitalPass& pass) const
{
    // The radial curve stands alone, so it takes its own kind and not a group's.
    VelocityOrbital::ForKind(GetCurveEvaluationKind(radial), [&]<CurveEvaluationKind Radial>() { OrbitalKernel<Orbital, Offset, Radial>(pass); });
}

template<CurveEvaluationKind Orbital>
void VelocityModule::SelectOffsetForm(const OrbitalPass& pass) const
{
    VelocityOrbital::ForKind(GetCurveGroupKind(orbitalOffsetX, orbitalOffsetY, orbitalOffsetZ),
                             [&]<CurveEvaluationKind Offset>() { DispatchOrbitalRadial<Orbital, Offset>(pass); });
}

void VelocityModule::UpdateOrbital(const OrbitalPass& pass) const
{
    // The nested choices instantiate each combination of five orbital, five offset and five radial
    // kinds. The lambdas hold pass by reference, which is fine because ForKind calls them before
    // it returns.
    VelocityOrbital::ForKind(GetCurveGroupKind(orbitalX, orbitalY, orbitalZ), [&]<CurveEvaluationKind Orbital>() { SelectOffsetForm<Orbital>(pass); });
}
