// The end of every placement group: direction and position amounts, the shape and emitter
// transforms, the writes into the particles, alignment to the direction and the axis of rotation.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ShapeLaneMath.h"
#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>

using namespace shapelanes;
using math4::Splat;

namespace
{
    struct Lanes3
    {
        float4 x, y, z;
    };

    // v / |v|, or (0, 0, 1) where |v|^2 <= 1e-30.
    Lanes3 NormalizeOrZ(const Lanes3& v)
    {
        const float4 lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
        const float4 usable = math4::CompareGreater(lengthSquared, Splat(1e-30f));
        const float4 inverse = math4::Rsqrt(math4::Select(usable, lengthSquared, Splat(1.0f)));
        return {math4::And(usable, v.x * inverse), math4::And(usable, v.y * inverse), math4::Select(usable, v.z * inverse, Splat(1.0f))};
    }

    // A uniform unit vector from two draws: the turn u1 and the height 2 u2 - 1.
    Lanes3 RandomUnitVector(Random4& random)
    {
        const float4 u1 = Draw(random);
        const float4 u2 = Draw(random);
        const float4 z = Splat(2.0f) * u2 - Splat(1.0f);
        const float4 s = shapelanes::Sqrt(Splat(1.0f) - z * z);
        return {s * CosTurn(u1), s * SinTurn(u1), z};
    }

    Lanes3 Apply(const Vector3f& c0, const Vector3f& c1, const Vector3f& c2, const Lanes3& v)
    {
        return {Splat(c0.x) * v.x + Splat(c1.x) * v.y + Splat(c2.x) * v.z, Splat(c0.y) * v.x + Splat(c1.y) * v.y + Splat(c2.y) * v.z,
                Splat(c0.z) * v.x + Splat(c1.z) * v.y + Splat(c2.z) * v.z};
    }

    // The first live lanes of values into array (a group that runs past the particles leaves
    // the slots beyond them alone); added to what is there when add. The procedural rebuild
    // places batches back to back, so a group need not start on a multiple of four.
    void Put(float* array, size_t live, float4 values, bool add)
    {
        if (add)
            values = values + math4::LoadUnaligned(array);
        if (live == 4)
        {
            math4::StoreUnaligned(array, values);
            return;
        }
        alignas(16) float lanes[4];
        math4::Store(lanes, values);
        for (size_t k = 0; k < live; ++k)
            array[k] = lanes[k];
    }

    void Put(ParticleStream3& stream, size_t i, size_t live, const Lanes3& v, bool add)
    {
        Put(stream.x.data() + i, live, v.x, add);
        Put(stream.y.data() + i, live, v.y, add);
        Put(stream.z.data() + i, live, v.z, add);
    }
}

void ShapeModule::FinishPlacement(const Matrix3x3f& emitterMatrix, const ShapeMatrix& shapeMatrix, ParticleBuffer& particles, size_t first,
                                  ShapeLanes& lanes, Random4& random, float randomDirection, float sphericalDirection, float randomPosition,
                                  bool alignToDirection, bool axisRequest)
{
    Lanes3 d = NormalizeOrZ({lanes.dx, lanes.dy, lanes.dz});
    Lanes3 p = {lanes.px, lanes.py, lanes.pz};
    if (randomDirection > 0.0f)
    {
        const Lanes3 r = RandomUnitVector(random);
        const float4 a = Splat(randomDirection);
        d = {d.x + (r.x - d.x) * a, d.y + (r.y - d.y) * a, d.z + (r.z - d.z) * a};
    }
    if (sphericalDirection > 0.0f)
    {
        const Lanes3 n = NormalizeOrZ(p);
        const float4 b = Splat(sphericalDirection);
        d = {d.x + (n.x - d.x) * b, d.y + (n.y - d.y) * b, d.z + (n.z - d.z) * b};
    }
    if (randomPosition > 0.0f)
    {
        // On a sphere of that radius, not inside it.
        const Lanes3 r = RandomUnitVector(random);
        const float4 c = Splat(randomPosition);
        p = {p.x + r.x * c, p.y + r.y * c, p.z + r.z * c};
    }

    const Vector3f e0 = emitterMatrix.GetColumn(0), e1 = emitterMatrix.GetColumn(1), e2 = emitterMatrix.GetColumn(2);
    const Lanes3 d1 = NormalizeOrZ(Apply(shapeMatrix.c0, shapeMatrix.c1, shapeMatrix.c2, d));
    const Lanes3 d2 = Apply(e0, e1, e2, d1);
    Lanes3 p1 = Apply(shapeMatrix.c0, shapeMatrix.c1, shapeMatrix.c2, p);
    p1 = {p1.x + Splat(shapeMatrix.t.x), p1.y + Splat(shapeMatrix.t.y), p1.z + Splat(shapeMatrix.t.z)};
    const Lanes3 p2 = Apply(e0, e1, e2, p1);
    lanes.px = p2.x;
    lanes.py = p2.y;
    lanes.pz = p2.z;
    const size_t count = particles.GetParticleCount();
    const size_t live = first < count ? std::min<size_t>(4, count - first) : 0;
    Put(particles.position, first, live, p2, true);
    Put(particles.velocity, first, live, d2, false);

    const ParticleBufferStreams& streams = particles.GetStreams();
    if (streams.hasRotation3D && alignToDirection)
    {
        // From the shape-space direction, before any transform.
        const float4 h2 = d.x * d.x + d.z * d.z;
        const float4 level = math4::CompareGreater(h2, Splat(1e-30f));
        const float4 inverse = math4::Rsqrt(math4::Select(level, h2, Splat(1.0f)));
        const float4 h = h2 * inverse;
        const float4 zero = Splat(0.0f);
        // Straight up or down: a quarter turn on both axes, against the sign of y.
        const float4 vertical = math4::Select(math4::CompareGreater(d.y, zero), Splat(-kHalfPi),
                                              math4::And(math4::CompareLess(d.y, zero), Splat(kHalfPi)));
        const float4 pitch = math4::Select(level, Atan2(Negate(d.y), h), vertical);
        const float4 yaw = math4::Select(level, Atan2(d.x * inverse, Negate(d.z * inverse)), vertical);
        Put(particles.rotation.x.data() + first, live, pitch, true);
        Put(particles.rotation.y.data() + first, live, yaw, true);
    }
    if (streams.hasAxisOfRotation && axisRequest)
    {
        const float4 limit = Splat(0.01f);
        float4 gx = Negate(d.y), gy = d.x;
        const float4 weak = math4::CompareLessEqual(gx * gx + gy * gy, limit);
        gx = math4::Select(weak, Negate(p2.y), gx);
        gy = math4::Select(weak, p2.x, gy);
        const float4 lengthSquared = gx * gx + gy * gy;
        const float4 none = math4::CompareLessEqual(lengthSquared, limit);
        const float4 inverse = math4::Rsqrt(math4::Select(none, Splat(1.0f), lengthSquared));
        Put(particles.axisOfRotation, first, live,
            {math4::Select(none, Splat(0.0f), gx * inverse), math4::Select(none, Splat(1.0f), gy * inverse), Splat(0.0f)}, false);
    }
}
