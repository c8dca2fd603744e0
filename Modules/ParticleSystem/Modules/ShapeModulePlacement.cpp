// Placement on the analytic shapes: each group of four new particles gets a shape-space
// position, direction and texture coordinate from the routine of its shape, then the
// finishing step and the texture tint.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ShapeLaneMath.h"
#include "Modules/ParticleSystem/Modules/ShapeTextureSampler.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/Math/Matrix3x3.h"

#include <cmath>

using namespace shapelanes;
using math4::Splat;

namespace
{
    constexpr float kDegToRad = 0.017453292f;

    // Applies scale, then the rotation, then the position, and emitterScale last. r0, r1 and r2
    // are where the rotation sends the x, y and z axes; these formulas hold for a unit quaternion
    // only. Since emitterScale comes last, it stretches along the axes after the turn and
    // multiplies the offset too: position (0, 0, 5) under emitterScale (1, 1, 3) ends at (0, 0,
    // 15).
    ShapeMatrix BuildShapeMatrix(const Quaternionf& q, const Vector3f& scale, const Vector3f& position, const Vector3f& emitterScale)
    {
        const float x = q.x, y = q.y, z = q.z, w = q.w;
        const Vector3f r0(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y));
        const Vector3f r1(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x));
        const Vector3f r2(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
        return {Scale(emitterScale, r0 * scale.x), Scale(emitterScale, r1 * scale.y), Scale(emitterScale, r2 * scale.z), Scale(emitterScale, position)};
    }

    // The batch ordinals k of a group starting at k0.
    float4 Ordinals(size_t k0)
    {
        const float k = float(k0);
        return math4::Set(k, k + 1.0f, k + 2.0f, k + 3.0f);
    }
}

// A random value in the range, or with a positive step one of the multiples of step that lie below
// range, each equally likely. Both paths use exactly one draw per group, so changing the step does
// not shift the random sequence of what follows.
float4 ShapeModule::RandomModeValue(Random4& random, float range, float step)
{
    const float4 u = Draw(random);
    if (!(step > 0.0f))
        return Splat(range) * u;
    const float steps = range / step;
    // Rounds the step count up, so a last, shorter step still counts: a range of 360 in steps of
    // 108 gives 3.33, hence n = 4 and the values 0, 108, 216 and 324.
    const float whole = std::trunc(steps);
    const float n = steps > whole ? whole + 1.0f : whole;
    // The cap keeps a draw of 1.0 from giving Floor(n) = n, which would be one step too many.
    return Splat(step) * Floor(Splat(n) * math4::Min(u, Splat(kBelowOne)));
}

// Turns the parameter's mode into a value per lane. Random mode draws from m_Random, burst spread
// uses only the ordinals, and the remaining modes use the phases. phaseScale converts a phase into
// the unit of range; fullTurnSpreads marks a parameter that is an angle in degrees, where 360
// closes on itself.
float4 ShapeModule::ModeValue(const MultiModeParameter& parameter, float range, float phaseScale, float phase, float previous, bool fullTurnSpreads,
                              const Placement& at, size_t k0)
{
    const float step = range * parameter.spread;
    // Rounds down to a multiple of step, or passes x through when the spread gives no positive
    // step.
    auto quantise = [step](float4 x) { return step > 0.0f ? Splat(step) * Floor(x * Splat(1.0f / step)) : x; };
    if (parameter.mode == kMultiModeRandom)
        return RandomModeValue(m_Random, range, step);
    if (parameter.mode == kMultiModeBurstSpread)
    {
        // Dividing by count - 1 puts the last particle on the end of the range: three over 180
        // degrees land at 0, 90 and 180. A lone particle takes 0.
        size_t n = at.count == 1 ? 1 : at.count - 1;
        // On a closed circle the end is the start again, so the divisor is the full count: four
        // land at 0, 90, 180 and 270, where count - 1 would put the last on top of the first.
        if (fullTurnSpreads && parameter.value == 360.0f)
            n = at.count;
        return quantise(Ordinals(k0) * Splat(1.0f / float(n == 0 ? 1 : n)) * Splat(range));
    }
    // The looping modes: each particle's phase between the step's two, by its birth fraction.
    if (!(range > 0.0f))
        return Splat(0.0f);
    // A fraction of 0 stands for the current phase and 1 for the previous one; the clamp keeps
    // late ordinals from reaching back beyond the previous phase.
    const float4 c = Clamp01(Splat(at.batch.fractionStep) * (Splat(at.batch.fractionOffset) + Ordinals(k0)));
    const float now = phaseScale * phase;
    const float4 phi = quantise(Splat(now) + c * Splat(phaseScale * previous - now));
    const float4 a = Splat(range);
    if (parameter.mode == kMultiModeLoop)
    {
        // Trunc rounds towards zero, so a negative phi leaves a negative remainder, which the next
        // line lifts by one range: -450 over 180 leaves -90 and becomes 90.
        const float4 theta = phi - Trunc(phi / a) * a;
        return theta + math4::And(math4::CompareLess(theta, Splat(0.0f)), a);
    }
    // Anything that is not random, burst spread or loop ends here and runs up and down with a
    // period of two ranges. For phi = 225 over 180, x and m are 1.25, the fold gives just under
    // 0.75, and the result is about 135.
    const float4 x = phi / a;
    float4 m = Abs(x - Splat(2.0f) * Trunc(x * Splat(0.5f)));
    // The turn stops just short of the end, so the fold below never maps it back to 0.
    m = math4::Select(math4::CompareGreaterEqual(m, Splat(1.0f)), Splat(2.0f - 0.000001f) - m, m);
    return (m - Floor(m)) * a;
}

// Runs place for each group of four, from at.first to the end of the buffer, so the batch has to
// be the buffer's last particles. place gets the ordinal within the batch, not the buffer index,
// and must fill position, direction and u, v. A last group of fewer than four is still computed in
// full and uses up as many random numbers as a full one.
template<class Place>
void ShapeModule::EmitGroups(const Placement& at, float randomDirection, Place&& place)
{
    ShapeTextureSampler sampler;
    sampler.Init(*this);
    const size_t end = at.particles.GetParticleCount();
    for (size_t i = at.first; i < end; i += 4)
    {
        ShapeLanes lanes;
        place(lanes, i - at.first);
        // Shares m_Random with place, so its draws, if it makes some, come after those of the same
        // group's placement and before the next group's.
        FinishPlacement(at.emitterMatrix, at.shapeMatrix, at.particles, i, lanes, m_Random, randomDirection, sphericalDirectionAmount,
                        randomPositionAmount, alignToDirection, at.axisRequest);
        if (sampler.HasTexels())
            sampler.TintParticles(at.particles, i, lanes.u, lanes.v);
    }
}

// The angle in radians; callers divide by a full turn before CosTurn and SinTurn. The phase counts
// full turns, not arcs, so a phase of 0.25 means 90 degrees even on an arc of 180.
float4 ShapeModule::ArcAngle(const Placement& at, size_t k0)
{
    return ModeValue(arc, arc.value * kDegToRad, kTwoPi, m_ArcPhase, m_ArcPhasePrev, true, at, k0);
}

// Picks a direction evenly over the sphere, then a distance along it evenly by volume. Equal steps
// of height cut equal areas from a sphere, which is why z can be linear in u1.
void ShapeModule::EmitSphere(const Placement& at, bool hemisphere)
{
    const float thin = 1.0f - radiusThickness;
    // The cube of thin. A thickness of 1 goes through log2(0), minus infinity, and exp2 brings it
    // back to 0.
    const float4 inner = Splat(std::exp2(3.0f * std::log2(thin)));
    const float4 d = Splat(radius.value);
    EmitGroups(at, randomDirectionAmount, [&](ShapeLanes& lanes, size_t k0) {
        const float4 theta = ArcAngle(at, k0);
        float4 u1 = Draw(m_Random);
        const float4 u2 = Draw(m_Random);
        // Squeezes u1 into [0.5, 1], so z falls in [0, 1]. v takes the same u1 and therefore
        // covers only the half of the texture from 0.5 up.
        if (hemisphere)
            u1 = Splat(0.5f) + Splat(0.5f) * u1;
        const float4 z = Splat(2.0f) * u1 - Splat(1.0f);
        const float4 r = shapelanes::Sqrt(Splat(1.0f) - z * z);
        const float4 turn = theta * Splat(1.0f / kTwoPi);
        lanes.dx = r * CosTurn(turn);
        lanes.dy = r * SinTurn(turn);
        lanes.dz = z;
        // Mixes the cubes of the outer and inner radius before taking the root, which makes equal
        // volumes equally likely. With thickness 0.5, inner is 0.125 and rho runs from d down to
        // 0.5 d.
        const float4 rho = d * CubeRoot(u2 * inner + (Splat(1.0f) - u2));
        lanes.px = rho * lanes.dx;
        lanes.py = rho * lanes.dy;
        lanes.pz = rho * lanes.dz;
        lanes.u = turn;
        lanes.v = u1;
    });
}

// Places on the base disc with a direction that leans outwards in proportion to the distance from
// the axis: nearly straight up near the centre, at the full angle on the rim.
void ShapeModule::EmitCone(const Placement& at)
{
    // The smallest squared radius, in units of the radius. The floor keeps rho at or above about
    // 0.032, so a particle never sits on the axis itself.
    const float4 k = Splat(std::max(1.0f - radiusThickness, 0.001f));
    const float alpha = angle * kDegToRad;
    const float4 sinAlpha = Splat(std::sin(alpha));
    const float4 cosAlpha = Splat(std::cos(alpha));
    const float4 d = Splat(radius.value);
    const float blend = randomDirectionAmount;
    // The random direction is spent on the base disc, so the finishing step gets none.
    EmitGroups(at, 0.0f, [&](ShapeLanes& lanes, size_t k0) {
        const float4 theta = ArcAngle(at, k0);
        const float4 u2 = Draw(m_Random);
        const float4 rho = shapelanes::Sqrt(u2 * k + (Splat(1.0f) - u2));
        const float4 turn = theta * Splat(1.0f / kTwoPi);
        const float4 cosTheta = CosTurn(turn), sinTheta = SinTurn(turn);
        const float4 bx = rho * cosTheta, by = rho * sinTheta;
        float4 dirX = bx, dirY = by;
        if (blend > 0.0f)
        {
            // These two draws happen only with a positive blend, so switching it on changes the
            // random sequence of later particles.
            const float4 u3 = Draw(m_Random);
            const float4 u4 = Draw(m_Random);
            const float4 rho2 = shapelanes::Sqrt(Splat(0.001f) * u4 + (Splat(1.0f) - u4));
            // Moves the lean towards a second random disc point while position and dz stay as they
            // are. For a blend of up to 1 the mix remains inside the unit disc, so the direction
            // never leans further than the cone's angle.
            dirX = bx + Splat(blend) * (rho2 * CosTurn(u3) - bx);
            dirY = by + Splat(blend) * (rho2 * SinTurn(u3) - by);
        }
        lanes.px = d * bx;
        lanes.py = d * by;
        lanes.pz = Splat(0.0f);
        lanes.dx = dirX * sinAlpha;
        lanes.dy = dirY * sinAlpha;
        lanes.dz = cosAlpha;
        // The radius squared here, unlike the rho2 in the block above, which is a second radius.
        const float4 rho2 = rho * rho;
        lanes.u = Splat(0.5f) + Splat(0.5f) * rho2 * cosTheta;
        lanes.v = Splat(0.5f) + Splat(0.5f) * rho2 * sinTheta;
    });
}

// Starts from the same base disc as EmitCone and moves each particle a random distance, up to
// length, along its own direction. The random direction amount is left to the finishing step here.
void ShapeModule::EmitConeVolume(const Placement& at)
{
    const float4 k = Splat(std::max(1.0f - radiusThickness, 0.001f));
    const float alpha = angle * kDegToRad;
    const float4 sinAlpha = Splat(std::sin(alpha));
    const float4 cosAlpha = Splat(std::cos(alpha));
    const float4 d = Splat(radius.value);
    EmitGroups(at, randomDirectionAmount, [&](ShapeLanes& lanes, size_t k0) {
        const float4 theta = ArcAngle(at, k0);
        const float4 u2 = Draw(m_Random);
        const float4 u3 = Draw(m_Random);
        const float4 rho = shapelanes::Sqrt(u2 * k + (Splat(1.0f) - u2));
        const float4 turn = theta * Splat(1.0f / kTwoPi);
        const float4 cosTheta = CosTurn(turn), sinTheta = SinTurn(turn);
        lanes.dx = rho * cosTheta * sinAlpha;
        lanes.dy = rho * sinTheta * sinAlpha;
        lanes.dz = cosAlpha;
        const float4 lengthSquared = lanes.dx * lanes.dx + lanes.dy * lanes.dy + lanes.dz * lanes.dz;
        // The direction is shorter than 1 inside the rim, so the reciprocal root makes length * u3
        // a true distance. The mask sets the distance to 0 where the direction is too short to
        // divide by.
        const float4 along = math4::And(math4::CompareGreater(lengthSquared, Splat(1e-30f)), Splat(length) * u3 * math4::Rsqrt(lengthSquared));
        lanes.px = d * rho * cosTheta + along * lanes.dx;
        lanes.py = d * rho * sinTheta + along * lanes.dy;
        lanes.pz = along * lanes.dz;
        const float4 rho2 = rho * rho;
        lanes.u = Splat(0.5f) + Splat(0.5f) * rho2 * cosTheta;
        lanes.v = Splat(0.5f) + Splat(0.5f) * rho2 * sinTheta;
    });
}

// Places on a flat ring or disc, with directions pointing outwards in its plane. The direction
// comes from the angle and not from the position, so it stays valid even at radius 0.
void ShapeModule::EmitCircle(const Placement& at)
{
    const float thin = 1.0f - radiusThickness;
    // Squared because the mix below is linear in the squared radius, which spreads particles
    // evenly by area: thickness 0.5 gives 0.25 and a rho from 0.5 to 1.
    const float4 inner = Splat(thin * thin);
    const float4 d = Splat(radius.value);
    EmitGroups(at, randomDirectionAmount, [&](ShapeLanes& lanes, size_t k0) {
        const float4 theta = ArcAngle(at, k0);
        const float4 u2 = Draw(m_Random);
        const float4 rho = shapelanes::Sqrt(inner + (Splat(1.0f) - inner) * u2);
        const float4 turn = theta * Splat(1.0f / kTwoPi);
        lanes.dx = CosTurn(turn);
        lanes.dy = SinTurn(turn);
        lanes.dz = Splat(0.0f);
        lanes.px = d * rho * lanes.dx;
        lanes.py = d * rho * lanes.dy;
        lanes.pz = Splat(0.0f);
        lanes.u = Splat(0.5f) + Splat(0.5f) * rho * lanes.dx;
        lanes.v = Splat(0.5f) + Splat(0.5f) * rho * lanes.dy;
    });
}

// Places along the x axis, directed towards +y. The radius takes the role the arc has elsewhere,
// with its own mode, spread and phases.
void ShapeModule::EmitEdge(const Placement& at)
{
    const float r = radius.value;
    EmitGroups(at, randomDirectionAmount, [&](ShapeLanes& lanes, size_t k0) {
        // The phase is scaled by 1, so it is a length here. The full-turn rule is off, since a
        // radius of 360 is no closed circle.
        const float4 t = ModeValue(radius, r, 1.0f, m_RadiusPhase, m_RadiusPhasePrev, false, at, k0);
        // Stretches [0, r] to [-r, r]: with r = 2, t = 0.5 lands at x = -1.
        lanes.px = Splat(2.0f) * t - Splat(r);
        lanes.py = Splat(0.0f);
        lanes.pz = Splat(0.0f);
        lanes.dx = Splat(0.0f);
        lanes.dy = Splat(1.0f);
        lanes.dz = Splat(0.0f);
        lanes.u = t * Splat(1.0f / r);
        lanes.v = Splat(0.0f);
    });
}

// theta goes round the ring and psi round the tube; the direction is the tube's outward normal.
// Both angles are uniform, not the surface area, so the inner side of the ring is more densely
// filled than the outer.
void ShapeModule::EmitDonut(const Placement& at)
{
    const float4 h = Splat(std::max(1.0f - radiusThickness, 0.001f));
    const float4 d = Splat(radius.value);
    const float4 tube = Splat(donutRadius);
    EmitGroups(at, randomDirectionAmount, [&](ShapeLanes& lanes, size_t k0) {
        const float4 theta = ArcAngle(at, k0);
        const float4 u1 = Draw(m_Random);
        const float4 u2 = Draw(m_Random);
        const float4 w = h + (Splat(1.0f) - h) * u2;
        const float4 s = tube * w;
        const float4 turn = theta * Splat(1.0f / kTwoPi);
        const float4 cosTheta = CosTurn(turn), sinTheta = SinTurn(turn);
        const float4 cosPsi = CosTurn(u1), sinPsi = SinTurn(u1);
        const float4 ring = d + s * cosPsi;
        lanes.px = ring * cosTheta;
        lanes.py = ring * sinTheta;
        lanes.pz = s * sinPsi;
        lanes.dx = cosTheta * cosPsi;
        lanes.dy = sinTheta * cosPsi;
        lanes.dz = sinPsi;
        lanes.u = Splat(0.5f) + Splat(0.5f) * w * cosPsi;
        lanes.v = Splat(0.5f) + Splat(0.5f) * w * sinPsi;
    });
}

// Works on coordinates in [0, 1] and centres them at the end. The shell and edge kinds pull
// coordinates to 0 or 1 first; the direction is +z for all three kinds.
void ShapeModule::EmitBox(const Placement& at)
{
    const int32_t kind = type;
    const Vector3f thickness = boxThickness;
    EmitGroups(at, randomDirectionAmount, [&](ShapeLanes& lanes, size_t) {
        // Braced initialisers are evaluated from left to right, so x, y and z take their draws in
        // a fixed order.
        float4 c[3] = {Draw(m_Random), Draw(m_Random), Draw(m_Random)};
        if (kind != kShapeBox)
        {
            const int4 bits = DrawBits(m_Random);
            uint32_t words[4];
            math4::StoreInt(words, bits);
            // One axis per lane, so the four particles of a group can choose differently. The
            // remainder is taken unsigned to stay within 0 to 2.
            const int4 axis = math4::SetInt(int32_t(words[0] % 3u), int32_t(words[1] % 3u), int32_t(words[2] % 3u), int32_t(words[3] % 3u));
            for (int a = 0; a < 3; ++a)
            {
                const float4 selected = math4::AsFloat(math4::CompareEqual(axis, math4::SplatInt(a)));
                // Shells snap the chosen axis to a face, edges the other two.
                const float4 snaps = kind == kShapeBoxShell ? selected : math4::Xor(selected, math4::AsFloat(math4::SplatInt(-1)));
                // Goes to the nearer face. With c = (0.7, 0.2, 0.9) and axis 0, a shell gives (1,
                // 0.2, 0.9) and an edge (0.7, 0, 1).
                const float4 snapped = math4::And(math4::CompareGreaterEqual(c[a], Splat(0.5f)), Splat(1.0f));
                c[a] = math4::Select(snaps, snapped, c[a]);
            }
            const float axisThickness[3] = {thickness.x, thickness.y, thickness.z};
            for (int a = 0; a < 3; ++a)
            {
                // Drawn even when the thickness is 0 and the factor comes to 1, so thickness does
                // not alter the random sequence.
                const float4 t = Draw(m_Random);
                c[a] = c[a] * (t * Splat(1.0f - axisThickness[a]) + (Splat(1.0f) - t));
            }
        }
        lanes.px = c[0] - Splat(0.5f);
        lanes.py = c[1] - Splat(0.5f);
        lanes.pz = c[2] - Splat(0.5f);
        lanes.dx = Splat(0.0f);
        lanes.dy = Splat(0.0f);
        lanes.dz = Splat(1.0f);
        lanes.u = c[0];
        lanes.v = c[1];
    });
}

void ShapeModule::EmitRectangle(const Placement& at)
{
    EmitGroups(at, randomDirectionAmount, [&](ShapeLanes& lanes, size_t) {
        // Half-open: a draw of 1.0 stays inside the square.
        const float4 u1 = math4::Min(Draw(m_Random), Splat(kBelowOne));
        const float4 u2 = math4::Min(Draw(m_Random), Splat(kBelowOne));
        lanes.px = u1 - Splat(0.5f);
        lanes.py = u2 - Splat(0.5f);
        lanes.pz = Splat(0.0f);
        lanes.dx = Splat(0.0f);
        lanes.dy = Splat(0.0f);
        lanes.dz = Splat(1.0f);
        lanes.u = u1;
        lanes.v = u2;
    });
}

// Dispatches the batch by shape type. The routines fill from first to the end of the buffer, while
// count sets the burst spacing, so the two have to describe the same particles.
void ShapeModule::Start(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& particles,
                        const ShapeEmissionBatch& batch, const Matrix3x3f& emitterMatrix, size_t first, bool axisRequest, size_t count)
{
    (void)settings;
    const Placement at{particles, batch, emitterMatrix, BuildShapeMatrix(ShapeRotation(m_Rotation), m_Scale, m_Position, state.frame.shapeScale),
                       first, axisRequest, count};
    switch (type)
    {
        case kShapeSphere: EmitSphere(at, false); break;
        case kShapeHemisphere: EmitSphere(at, true); break;
        case kShapeCone: EmitCone(at); break;
        case kShapeConeVolume: EmitConeVolume(at); break;
        case kShapeCircle: EmitCircle(at); break;
        case kShapeSingleSidedEdge: EmitEdge(at); break;
        case kShapeDonut: EmitDonut(at); break;
        case kShapeBox:
        case kShapeBoxShell:
        case kShapeBoxEdge: EmitBox(at); break;
        case kShapeRectangle: EmitRectangle(at); break;
        case kShapeMesh:
        case kShapeMeshRenderer:
        case kShapeSkinnedMeshRenderer:
        case kShapeSprite:
        case kShapeSpriteRenderer:
            // Without source data or primitives nothing is placed or drawn, yet the counter below
            // still moves on by count.
            if (m_SourceData != nullptr && !m_Primitives.empty())
                EmitFromMesh(at);
            // The next batch goes on from this one's vertex order.
            m_MeshEmitCounter += uint32_t(count);
            break;
        // Legacy and unknown numbers leave the batch as the core gave it.
        default: break;
    }
}
