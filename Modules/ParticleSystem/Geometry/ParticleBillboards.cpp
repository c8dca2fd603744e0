/*
 * Turns a particle buffer into billboard quads, four particles at a time, and writes their
 * vertices to the caller's memory. GenerateBillboards gathers the state shared by the whole job,
 * picks a billboard kind from the render mode and alignment, and runs a kernel specialised at
 * compile time for that kind. For each group of four the kernel gathers attributes, builds
 * corners, chooses UV corners and sheet UVs, then hands the quads to the vertex writer, which
 * returns where the next group goes. Custom stream records have to be filled before the kernel
 * runs, because the writer carries pointers to them.
 */
#include "Modules/ParticleSystem/Geometry/ParticleBillboards.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleBillboardLanes.h"
#include "Modules/ParticleSystem/Geometry/ParticleVertexStreamWriter.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleSystemEvaluation.h"

#include <algorithm>
#include <cmath>

// The kernels' helpers live beside the lane math (batched builds share one unnamed namespace).
namespace billboardlanes
{
namespace
{
    // Each axis has its own salt, so one particle seed gives separate draws for the x and the y
    // flip.
    constexpr uint32_t kFlipXSalt = 693089735;
    constexpr uint32_t kFlipYSalt = 13945730;

    // A template argument of the kernels, so the choice costs no branch inside the particle loop.
    // The first three share BasisCorners and differ just in where the basis comes from; the last
    // two have corner builders of their own.
    enum class BillboardKind
    {
        kFixed,     // one basis for the job: view, world or local
        kFacing,    // towards the camera position
        kVelocity,  // along the particle's velocity
        kStretched,
        kFlat,      // horizontal and vertical
    };

    // What every particle of a job shares.
    struct BillboardJob
    {
        // These three point into the geometry job record, so the record has to outlive this
        // struct.
        const ParticleBuffer* buffer;
        const ParticleGeometryConstants* c;
        const ParticleRendererSettings* settings;
        // The sheet's sprite table in sprite mode, else null.
        const SpriteUVEntry* sprites;
        // Must be at least 1 when sprites is set: SpriteAt subtracts 1 from this unsigned count to
        // find the last entry.
        uint32_t spriteCount;
        Vector3f s;
        Vector3f r, u, w;  // the scaled basis of fixed members
        // Used to carry camera-space offsets of stretched and flat quads into world space, which
        // is how the emitter scale reaches them.
        Vector3f right, up, third;  // the scaled camera axes
        Vector3f cameraPosition, cameraUp, cameraThird;
        Vector3f cameraVelocity;  // camera space, times its scale and the emitter's x scale
        float roll;
        float shadowBias;
    };

    // Four particles' attributes, one a lane: draw order when the job has one, else storage
    // order with the last particle repeated past the end.
    struct Particles4
    {
        // With a draw order, the order array is read for all four lanes, so it must hold entries
        // up to the count rounded up to a multiple of four.
        alignas(16) uint32_t index[4];
        bool contiguous;  // index[0] .. index[0] + 3: straight loads
        Vector3x4 position;
        float4 sizeX, sizeY;
        float4 rotationX, rotationY, rotationZ;
        float4 agePercent;
    };

    // Reads one attribute for four lanes. The values go through the index array unless the lanes
    // are neighbours in storage, since a straight load would otherwise mix up the draw order or
    // run past the last particle.
    float4 Load4(const float* values, const Particles4& p)
    {
        if (p.contiguous)
            return math4::LoadUnaligned(values + p.index[0]);
        return math4::Set(values[p.index[0]], values[p.index[1]], values[p.index[2]], values[p.index[3]]);
    }

    // The sprites four particles show in sprite mode: sprite floor(f) of the table for sheet
    // position f (frame x total frames), and the next one for the second UV channel.
    struct Sprites4
    {
        const SpriteUVEntry* entry[4];
        const SpriteUVEntry* next[4];
        float4 scaleX, scaleY, pivotX, pivotY;
    };

    // Clamps at both ends: with 4 sprites, f = 2.7 gives sprite 2 and f = 5 gives sprite 3.
    // Negative and NaN positions fail the comparison and give sprite 0, so the cast to an index
    // stays in range.
    const SpriteUVEntry& SpriteAt(const BillboardJob& job, float f)
    {
        const float last = float(job.spriteCount - 1);
        const float i = f >= 0.0f ? std::min(std::floor(f), last) : 0.0f;
        return job.sprites[size_t(i)];
    }

    // Looks up sprites before the corners are built, because their size and pivot shape the quad.
    // SheetUVs later reads the same entries, so the shape and the UVs come from one sprite.
    Sprites4 GatherSprites4(const BillboardJob& job, const ParticleGeometryScratch& scratch, const Particles4& p)
    {
        Sprites4 sprites;
        alignas(16) float f[4];
        // Without a frame array the sheet position is 0. Otherwise frame 0.5 with 8 total frames
        // gives position 4, hence sprite 4 and next sprite 5.
        math4::Store(f, (scratch.frames != nullptr ? Load4(scratch.frames, p) : Splat(0.0f)) * Splat(job.c->totalFrames));
        alignas(16) float scaleX[4], scaleY[4], pivotX[4], pivotY[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const SpriteUVEntry& entry = SpriteAt(job, f[lane]);
            sprites.entry[lane] = &entry;
            // The next sprite stops at the last entry instead of wrapping to the first, so at the
            // end of the table both channels show the same sprite.
            sprites.next[lane] = &SpriteAt(job, f[lane] + 1.0f);
            scaleX[lane] = entry.size.x;
            scaleY[lane] = entry.size.y;
            pivotX[lane] = entry.pivotOffset.x;
            pivotY[lane] = entry.pivotOffset.y;
        }
        sprites.scaleX = math4::Load(scaleX);
        sprites.scaleY = math4::Load(scaleY);
        sprites.pivotX = math4::Load(pivotX);
        sprites.pivotY = math4::Load(pivotY);
        return sprites;
    }

    // Needs at least one particle, since n - 1 would wrap at zero; GenerateBillboards returns
    // early in that case.
    Particles4 GatherParticles4(const ParticleBuffer& b, const ParticleGeometryScratch& scratch, size_t group, bool size3D)
    {
        Particles4 p;
        const size_t n = b.GetParticleCount();
        for (int lane = 0; lane < 4; ++lane)
        {
            const size_t entry = group + size_t(lane);
            // With 6 particles and group 4 the lanes become 4, 5, 5, 5, so a partial last group
            // still reads valid particles.
            p.index[lane] = scratch.order != nullptr ? scratch.order[entry].index : uint32_t(std::min(entry, n - 1));
        }
        // The bound matters for the last group: with 6 particles, 4 + 4 is above 6, so it falls
        // back to loads by index.
        p.contiguous = scratch.order == nullptr && group + 4 <= n;
        p.position = {Load4(b.position.x.data(), p), Load4(b.position.y.data(), p), Load4(b.position.z.data(), p)};
        // Start sizes stand in when the buffer has no separate stream of current sizes.
        const ParticleStream3& sizes = b.GetStreams().hasSize ? b.size : b.startSize;
        p.sizeX = Load4(sizes.x.data(), p);
        // Without separate y sizes the quad is square, and the y stream is left unread.
        p.sizeY = size3D ? Load4(sizes.y.data(), p) : p.sizeX;
        p.rotationZ = Load4(b.rotation.z.data(), p);
        p.rotationX = p.rotationY = Splat(0.0f);
        p.agePercent = Load4(b.agePercent.data(), p);
        return p;
    }

    // Kept apart from the plain gather so the x and y rotation streams are touched just by the
    // members that turn about all three axes.
    Particles4 GatherParticles4Rotation3(const ParticleBuffer& b, const ParticleGeometryScratch& scratch, size_t group, bool size3D)
    {
        Particles4 p = GatherParticles4(b, scratch, group, size3D);
        p.rotationX = Load4(b.rotation.x.data(), p);
        p.rotationY = Load4(b.rotation.y.data(), p);
        return p;
    }

    // The particles' velocities with their animated parts and speed multipliers (simulation space).
    Vector3x4 GatherVelocities4(const ParticleBuffer& b, const Particles4& p)
    {
        // The animated part is added before the speed modifier, so the modifier scales both.
        Vector3x4 v = {Load4(b.velocity.x.data(), p) + Load4(b.animatedVelocity.x.data(), p), Load4(b.velocity.y.data(), p) + Load4(b.animatedVelocity.y.data(), p),
                       Load4(b.velocity.z.data(), p) + Load4(b.animatedVelocity.z.data(), p)};
        if (b.GetStreams().hasSpeedModifier)
            v = v * Load4(b.speedModifier.data(), p);
        return v;
    }

    // The half sizes under the pass's size limits; 0 for a dead particle.
    void HalfSizes(const ParticleGeometryConstants& c, const Particles4& p, float4 sx, float4 sy, float4 dead, float4& hw, float4& hh)
    {
        // The distance to the depth plane drives the limits, each a constant part plus a part that
        // grows with that distance. The larger side is clamped and both sides take the same
        // factor, which keeps the aspect ratio. Sides 2 and 1 with an upper limit of 1 give h =
        // 0.5 and k = 0.25, so the half sizes are 0.5 and 0.25.
        const Vector4f& plane = c.depthPlane;
        const float4 d = p.position.x * Splat(plane.x) + p.position.y * Splat(plane.y) + p.position.z * Splat(plane.z) + Splat(plane.w);
        // The floor keeps the division by m finite for a particle of zero size, which still ends
        // up with half sizes of 0.
        const float4 m = MaxOf(MaxOf(sx, sy), Splat(1e-6f));
        const float4 lo = Splat(c.orthographicSizeLimits.x) + d * Splat(c.perspectiveSizeLimits.x);
        const float4 hi = Splat(c.orthographicSizeLimits.y) + d * Splat(c.perspectiveSizeLimits.y);
        const float4 zero = Splat(0.0f);
        // A negative lower limit collapses the quad to nothing.
        float4 h = math4::Select(math4::CompareGreaterEqual(lo, zero), MaxOf(m, lo) * Splat(0.5f), zero);
        // A negative upper limit means no upper limit, so h passes through unchanged.
        h = math4::Select(math4::CompareGreaterEqual(hi, zero), MinOf(h, hi * Splat(0.5f)), h);
        const float4 k = h / m;
        hw = math4::Select(dead, zero, sx * k);
        hh = math4::Select(dead, zero, sy * k);
    }

    // Camera space: the quad from the head (at the particle, moved by the pivot) back along
    // its velocity less the camera's.
    template<bool kFull>
    void StretchedCorners(const BillboardJob& job, const Particles4& p, float4 sy, float4 hw, ParticleQuads4& q)
    {
        const ParticleGeometryConstants& c = *job.c;
        const ParticleRendererSettings& settings = *job.settings;
        const Vector3x4 v = GatherVelocities4(*job.buffer, p);
        const Vector3x4 cameraSpace = MultiplyPoint3x4(c.viewMatrix, q.center);
        // Both velocities have to be in camera space before they are subtracted, so the streak
        // follows the motion seen from the moving camera.
        const Vector3x4 velocity = MultiplyVector3x3(c.viewMatrix, MultiplyVector3x3(c.systemMatrix, v)) - Splat3(job.cameraVelocity);
        const float4 squared = Dot(velocity, velocity);
        // A particle at rest relative to the camera gets 0 here, which drops the pivot shift and
        // the length term instead of dividing by zero.
        const float4 inverse = math4::Select(math4::CompareGreater(squared, Splat(1e-30f)), Splat(1.0f) / math4::Sqrt(squared), Splat(0.0f));
        Vector3x4 head = cameraSpace + velocity * (inverse * (Splat(2.0f * (kFull ? settings.pivot.y : 0.0f) * job.s.y) * sy));
        // The length is speed x velocityScale + sy x lengthScale x the emitter's x scale. At speed
        // 4, velocityScale 0.5, sy 1, lengthScale 2 and scale 1 the factor is 0.5 + 2 / 4 = 1, so
        // the tail lies 4 behind the head. sy has not been through the size limits; they act on
        // the width alone.
        Vector3x4 tail = head - velocity * (Splat(settings.velocityScale) + sy * Splat(settings.lengthScale) * Splat(job.s.x) * inverse);
        // The camera sits at the origin here, so this cross product is perpendicular to the plane
        // through the camera and the streak. Its x and y give the width direction in the view
        // plane. When the streak points straight at the camera the product vanishes, and the zero
        // fallback leaves a quad without width.
        const Vector3x4 normal = Cross(head, tail) * Splat(-1.0f);
        const Vector3x4 e2 = Normalized({normal.x, normal.y, Splat(0.0f)}, Vector3f(0.0f, 0.0f, 0.0f)) * hw;
        if (kFull)
        {
            // The x pivot slides head and tail together along the width direction, so the streak
            // keeps its length and angle.
            const Vector3x4 shift = e2 * Splat(2.0f * settings.pivot.x * job.s.x);
            head = head + shift;
            tail = tail + shift;
        }
        const Vector3x4 h = MultiplyPoint3x4(c.cameraToWorld, head), t = MultiplyPoint3x4(c.cameraToWorld, tail);
        const Vector3x4 e = Splat3(job.right) * e2.x + Splat3(job.up) * e2.y;
        // Corners 0 and 3 lie at the head, 1 and 2 at the tail; the UV corner order relies on
        // this.
        q.corner[0] = h + e;
        q.corner[1] = t + e;
        q.corner[2] = t - e;
        q.corner[3] = h - e;
    }

    // On the camera-space axes A and B: corner k along the diagonal at theta + 45 + k x 90 degrees.
    template<bool kFull>
    void FlatCorners(const BillboardJob& job, const Particles4& p, float4 px, float4 py, float4 pz, float4 hw, float4 hh, ParticleQuads4& q)
    {
        const ParticleGeometryConstants& c = *job.c;
        const float4 theta = p.rotationZ;
        const Vector3x4 right = Splat3(job.right), up = Splat3(job.up), third = Splat3(job.third);
        Vector3x4 pivot = Splat3(Vector3f(0.0f, 0.0f, 0.0f));
        if (kFull)
        {
            float4 s, co;
            SinCos(theta, s, co);
            // The y and z pivots turn with the particle in the plane of up and third, while the x
            // pivot stays along right. At theta 0, py goes along third and pz along up.
            pivot = right * px + up * (pz * co - py * s) + third * (py * co + pz * s);
        }
        for (int k = 0; k < 4; ++k)
        {
            float4 s, co;
            SinCos(theta + Splat(0.7853982f) + Splat(float(k) * 1.5707964f), s, co);
            // At theta 0 with hw = hh = 1, corner 0 takes 0.707 of each axis, so the lengths of A
            // and B set the final edge. The half sizes multiply after the turn: when they differ,
            // the corners move along an ellipse as the particle rotates.
            const Vector3x4 local = Splat3(c.axisA) * (co * hw) + Splat3(c.axisB) * (s * hh);
            q.corner[k] = q.center + pivot + right * local.x + up * local.y + third * local.z;
        }
    }

    // The quad in its basis (r, u, w): the job's, or per particle facing the camera or along
    // the velocity; turned by the particle's rotation and, for 3-D rotations, about all axes.
    template<BillboardKind kKind, bool kRotation3D>
    void BasisCorners(const BillboardJob& job, const Particles4& p, float4 px, float4 py, float4 pz, float4 hw, float4 hh, ParticleQuads4& q)
    {
        const ParticleGeometryConstants& c = *job.c;
        Vector3x4 r = Splat3(job.r), u = Splat3(job.u), w = Splat3(job.w);
        if constexpr (kKind == BillboardKind::kFacing)
        {
            // The fallback covers a particle exactly at the camera position, where no direction
            // exists.
            const Vector3x4 n = Normalized(q.center - Splat3(job.cameraPosition), Vector3f(0.0f, 0.0f, 1.0f));
            // Taking right from the camera's up keeps the quads level with the camera. The
            // fallback applies when the particle lies straight along that up axis and the cross
            // product vanishes.
            const Vector3x4 right = Normalized(Cross(Splat3(job.cameraUp), n), Vector3f(1.0f, 0.0f, 0.0f));
            r = right * Splat(job.s.x);
            u = Cross(n, right) * Splat(job.s.y);
            w = n * Splat(job.s.z);
        }
        else if constexpr (kKind == BillboardKind::kVelocity)
        {
            const Vector3x4 v = GatherVelocities4(*job.buffer, p);
            const Vector3x4 direction = Normalized(MultiplyVector3x3(c.systemMatrix, v), Vector3f(0.0f, 0.0f, 1.0f));
            // This is (-v.y, v.x, 0) carried through the system matrix: perpendicular to the
            // velocity within the system's own xy plane. The fallback handles a particle moving
            // along the system's z axis. With an identity matrix and velocity (3, 0, 0), right is
            // y and u is z, so the quad's normal is the direction of travel.
            const Vector3x4 right =
                Normalized(Splat3(c.systemMatrix.GetAxisY()) * v.x - Splat3(c.systemMatrix.GetAxisX()) * v.y, Vector3f(1.0f, 0.0f, 0.0f));
            r = right * Splat(job.s.x);
            u = Cross(direction, right) * Splat(job.s.y);
            w = direction * Splat(job.s.z);
        }
        const float4 roll = Splat(kKind == BillboardKind::kVelocity ? 0.0f : job.roll);
        // Order is left top, right top, right bottom, left bottom, matching the UV corners. The
        // pivot is part of the offset before the turn, so the quad swings around the particle
        // instead of its own middle.
        const float4 offsets[4][2] = {{px - hw, py + hh}, {px + hw, py + hh}, {px + hw, py - hh}, {px - hw, py - hh}};
        if constexpr (kRotation3D)
        {
            float4 sz, cz, sx, cx, sy, cy;
            // The angles are negated because positive rotation turns the quad from u towards r, as
            // in the branch below.
            SinCos(Negate(p.rotationZ + roll), sz, cz);
            SinCos(Negate(p.rotationX), sx, cx);
            SinCos(Negate(p.rotationY), sy, cy);
            for (int k = 0; k < 4; ++k)
            {
                // The order z, then x, then y matters, since turns about different axes do not
                // commute.
                const Vector3x4 local = RotateY(RotateX(RotateZ({offsets[k][0], offsets[k][1], pz}, sz, cz), sx, cx), sy, cy);
                q.corner[k] = q.center + r * local.x + u * local.y + w * local.z;
            }
        }
        else
        {
            float4 s, co;
            SinCos(p.rotationZ + roll, s, co);
            // Turning the two axes once is cheaper than turning four corners, and it leaves the
            // depth pivot along w. At 90 degrees R is -u and U is r, so the top edge moves to the
            // right.
            const Vector3x4 R = r * co - u * s, U = r * s + u * co;
            for (int k = 0; k < 4; ++k)
                q.corner[k] = q.center + R * offsets[k][0] + U * offsets[k][1] + w * pz;
        }
    }

    // The four quads' corners; a dead particle's collapse to its centre.
    // A sprite scales the quad and moves it by its own pivot, in the scaled size (sprites are
    // drawn by the full members only).
    template<BillboardKind kKind, bool kFull, bool kRotation3D>
    void BuildCorners(const BillboardJob& job, const Particles4& p, const Sprites4* sprites, ParticleQuads4& q)
    {
        const ParticleGeometryConstants& c = *job.c;
        const ParticleRendererSettings& settings = *job.settings;
        float4 sx = p.sizeX, sy = p.sizeY;
        // The bias moves the centre along the camera's z axis in proportion to the particle size,
        // taken before any sprite scale. It is 0 outside the shadow caster pass.
        q.center = MultiplyPoint3x4(c.systemMatrix, p.position) + Splat3(job.cameraThird) * (Splat(job.shadowBias) * sx);
        const float4 dead = math4::CompareGreaterEqual(p.agePercent, Splat(100.0f));
        // Pivots are fractions of the particle size, with z measured in x sizes. They use the
        // sizes before HalfSizes, so a quad shrunk by the limits keeps its full pivot offset.
        float4 px = kFull ? Splat(settings.pivot.x) * sx : Splat(0.0f);
        float4 py = kFull ? Splat(settings.pivot.y) * sy : Splat(0.0f);
        const float4 pz = kFull ? Splat(settings.pivot.z) * sx : Splat(0.0f);
        if (kFull && sprites != nullptr)
        {
            // The scale must come first, because the sprite's pivot counts in scaled units: size
            // 2, scale 0.5 and sprite pivot 0.25 give sx = 1 and add 0.25 to px.
            sx = sx * sprites->scaleX;
            sy = sy * sprites->scaleY;
            px = px + sx * sprites->pivotX;
            py = py + sy * sprites->pivotY;
        }
        float4 hw, hh;
        HalfSizes(c, p, sx, sy, dead, hw, hh);
        if constexpr (kKind == BillboardKind::kStretched)
            StretchedCorners<kFull>(job, p, sy, hw, q);
        else if constexpr (kKind == BillboardKind::kFlat)
            FlatCorners<kFull>(job, p, px, py, pz, hw, hh, q);
        else
            BasisCorners<kKind, kRotation3D>(job, p, px, py, pz, hw, hh, q);
        // Zero half sizes are not enough for a dead particle, as pivots and streak length would
        // still spread or shift its corners. It stays in the output as a quad without area, so the
        // group still has four quads.
        for (Vector3x4& corner : q.corner)
            corner = Select(dead, q.center, corner);
    }

    // Which UV corner each corner takes, per lane: a flip in x and y by the particle's chances.
    void ApplyRandomFlip4(const Vector3f& flip, const uint32_t* seeds, uint8_t permutation[4][4])
    {
        // Indexed by x flip + 2 x y flip: entry 1 swaps left and right, entry 2 swaps top and
        // bottom, entry 3 does both.
        static const uint8_t kPermutations[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
        // A particle flips when its draw is below the chance; the mask then holds one bit for each
        // lane.
        const int x = math4::MoveMask(math4::CompareGreater(Splat(flip.x), ParticleRandom01x4(seeds, kFlipXSalt)));
        const int y = math4::MoveMask(math4::CompareGreater(Splat(flip.y), ParticleRandom01x4(seeds, kFlipYSalt)));
        for (int lane = 0; lane < 4; ++lane)
        {
            const int kind = ((x >> lane) & 1) | (((y >> lane) & 1) << 1);
            std::copy(kPermutations[kind], kPermutations[kind] + 4, permutation[lane]);
        }
    }

    // The corner UVs of four sheet positions on a tilesX x tilesY grid: u[k], v[k] for corner k.
    void ComputeSheetUVs4(float4 f, uint32_t tilesX, uint32_t tilesY, float4 u[4], float4 v[4])
    {
        // A tile count of 0 is taken as 1, so the divisions below stay finite.
        const float4 tx = Splat(float(std::max(tilesX, 1u))), ty = Splat(float(std::max(tilesY, 1u)));
        const float4 one = Splat(1.0f);
        const float4 i = Floor(f);
        // Cells run left to right and rows run down from v = 1. Position 5.3 on a 4 x 2 grid is
        // cell 5, row 1, column 1: u from 0.25 to 0.5 and v from 0 to 0.5. Positions past the last
        // cell are not wrapped; position 8 on that grid gives v from -0.5 to 0.
        const float4 row = Floor(f / tx);
        const float4 uL = (i - row * tx) / tx, uR = uL + one / tx;
        const float4 vB = one - one / ty - row / ty, vT = vB + one / ty;
        u[0] = uL, v[0] = vT;
        u[1] = uR, v[1] = vT;
        u[2] = uR, v[2] = vB;
        u[3] = uL, v[3] = vB;
    }

    // Corner order is left top, right top, right bottom, left bottom. The offsets in BasisCorners,
    // the flip permutations and the sheet UVs all depend on it.
    const Vector2f kFullRectangle[4] = {Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 0.0f)};

    // The lanes of four sheet tables into the quads' UVs of each corner.
    void StoreUVs(const float4 u[4], const float4 v[4], Vector2f (*uv)[4])
    {
        for (int k = 0; k < 4; ++k)
        {
            alignas(16) float us[4], vs[4];
            math4::Store(us, u[k]);
            math4::Store(vs, v[k]);
            for (int lane = 0; lane < 4; ++lane)
                uv[lane][k] = Vector2f(us[lane], vs[lane]);
        }
    }

    // A sprite's rectangle in the corner order of the full rectangle.
    void SpriteCorners(const SpriteUVEntry& sprite, Vector2f uv[4])
    {
        uv[0] = Vector2f(sprite.uvMin.x, sprite.uvMax.y);
        uv[1] = sprite.uvMax;
        uv[2] = Vector2f(sprite.uvMax.x, sprite.uvMin.y);
        uv[3] = sprite.uvMin;
    }

    // Fills both UV sets of the quads. The whole texture is the default, so a channel that the
    // mask leaves out, or a system without animated UVs, still gets usable coordinates.
    void SheetUVs(const ParticleGeometryConstants& c, const ParticleRendererSettings& settings, const ParticleGeometryScratch& scratch, const Particles4& p,
                  const Sprites4* sprites, ParticleQuads4& quads)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            std::copy(kFullRectangle, kFullRectangle + 4, quads.uv[lane]);
            std::copy(kFullRectangle, kFullRectangle + 4, quads.uvNext[lane]);
        }
        if ((c.flags & kParticleAnimatedUVs) == 0)
            return;
        // Bit 0 animates the first UV set and bit 1 the second.
        const uint32_t channels = c.GetUVChannelMask();
        if (sprites != nullptr)
        {
            for (int lane = 0; lane < 4; ++lane)
            {
                if ((channels & 1) != 0)
                    SpriteCorners(*sprites->entry[lane], quads.uv[lane]);
                // The second set is computed just for custom vertex streams; otherwise it keeps
                // the full rectangle.
                if (settings.useCustomVertexStreams && (channels & 2) != 0)
                    SpriteCorners(*sprites->next[lane], quads.uvNext[lane]);
            }
            return;
        }
        const float4 frames = scratch.frames != nullptr ? Load4(scratch.frames, p) : Splat(0.0f);
        const float4 f = frames * Splat(c.totalFrames);
        float4 u[4], v[4];
        if ((channels & 1) != 0)
        {
            ComputeSheetUVs4(f, c.GetTilesX(), c.GetTilesY(), u, v);
            StoreUVs(u, v, quads.uv);
        }
        if (settings.useCustomVertexStreams && (channels & 2) != 0)
        {
            // One position further gives the following cell, crossing to the next row when needed:
            // on 4 columns, position 3 leads to column 0 of row 1.
            ComputeSheetUVs4(f + Splat(1.0f), c.GetTilesX(), c.GetTilesY(), u, v);
            StoreUVs(u, v, quads.uvNext);
        }
    }

    // The loop for one combination of kind, pivot support and rotation. It steps in fours up to
    // scratch.count, and the gather pads a partial last group.
    template<BillboardKind kKind, bool kFull, bool kRotation3D>
    void GenerateMember(const BillboardJob& job, const ParticleGeometryScratch& scratch, const ParticleQuadWriter& writer, uint8_t* out)
    {
        const ParticleBuffer& b = *job.buffer;
        const ParticleGeometryConstants& c = *job.c;
        // Lean members ignore y sizes, so GenerateBillboards has to choose a full member whenever
        // the buffer has 3-D sizes.
        const bool size3D = kFull && b.GetStreams().hasSize3D;
        for (size_t group = 0; group < scratch.count; group += 4)
        {
            const Particles4 p = kRotation3D ? GatherParticles4Rotation3(b, scratch, group, size3D) : GatherParticles4(b, scratch, group, size3D);
            ParticleQuads4 quads;
            std::copy(p.index, p.index + 4, quads.particle);
            Sprites4 sprites;
            // Without animated UVs the sprite table is ignored altogether: it neither scales nor
            // moves the quad, and the UVs stay the full rectangle.
            const bool sheetSprites = kFull && job.sprites != nullptr && (c.flags & kParticleAnimatedUVs) != 0;
            if (sheetSprites)
                sprites = GatherSprites4(job, scratch, p);
            BuildCorners<kKind, kFull, kRotation3D>(job, p, sheetSprites ? &sprites : nullptr, quads);
            if ((c.flags & kParticleRandomFlip) != 0)
            {
                alignas(16) uint32_t seeds[4];
                for (int lane = 0; lane < 4; ++lane)
                    seeds[lane] = b.randomSeed[p.index[lane]];
                ApplyRandomFlip4(job.settings->flip, seeds, quads.permutation);
            }
            else
                for (int lane = 0; lane < 4; ++lane)
                    for (int k = 0; k < 4; ++k)
                        quads.permutation[lane][k] = uint8_t(k);
            SheetUVs(c, *job.settings, scratch, p, sheetSprites ? &sprites : nullptr, quads);
            out = WriteQuadVertices(out, quads, writer, b, c, scratch.colors);
        }
    }

    // Turns the two run-time switches into template arguments, giving four instances of the kernel
    // for each kind.
    template<BillboardKind kKind>
    void GenerateKind(const BillboardJob& job, const ParticleGeometryScratch& scratch, const ParticleQuadWriter& writer, uint8_t* out, bool full, bool rotation3D)
    {
        if (full)
            rotation3D ? GenerateMember<kKind, true, true>(job, scratch, writer, out) : GenerateMember<kKind, true, false>(job, scratch, writer, out);
        else
            rotation3D ? GenerateMember<kKind, false, true>(job, scratch, writer, out) : GenerateMember<kKind, false, false>(job, scratch, writer, out);
    }

    // Scales the components of a vector, not its length: axis (0.6, 0.8, 0) with scale (2, 1, 1)
    // becomes (1.2, 0.8, 0). An uneven emitter scale can therefore also turn an axis.
    Vector3f Scaled(const Vector3f& a, const Vector3f& s) { return Vector3f(a.x * s.x, a.y * s.y, a.z * s.z); }

    // The members' shared set-up: emitter scale, shadow bias, the basis and the roll.
    BillboardJob MakeBillboardJob(const ParticleSystemGeometryJob& record)
    {
        const ParticleGeometryConstants& c = record.constants;
        const ParticleRendererSettings& settings = record.settings;
        BillboardJob job;
        job.buffer = record.buffer;
        job.c = &c;
        job.settings = &settings;
        job.sprites = record.sprites;
        job.spriteCount = record.spriteCount;
        job.s = c.emitterScale;
        job.shadowBias = (c.flags & kParticleShadowCasterPass) != 0 ? settings.shadowBias : 0.0f;
        job.cameraPosition = c.cameraToWorld.GetPosition();
        job.cameraUp = c.cameraToWorld.GetAxisY();
        job.cameraThird = c.cameraToWorld.GetAxisZ();
        job.right = Scaled(c.cameraToWorld.GetAxisX(), job.s);
        job.up = Scaled(job.cameraUp, job.s);
        job.third = Scaled(job.cameraThird, job.s);
        job.cameraVelocity = c.cameraVelocity * (settings.cameraVelocityScale * job.s.x);
        // The camera's axes are the starting basis, and they stay in place for view and facing
        // alignment. Facing and velocity kernels replace the basis for each particle.
        Vector3f r = c.cameraToWorld.GetAxisX(), u = job.cameraUp, w = job.cameraThird;
        Vector3f s = job.s;
        if (settings.renderAlignment == kParticleAlignWorld)
        {
            r = Vector3f(1.0f, 0.0f, 0.0f);
            u = Vector3f(0.0f, 1.0f, 0.0f);
            w = Vector3f(0.0f, 0.0f, 1.0f);
        }
        else if (settings.renderAlignment == kParticleAlignLocal && (c.flags & kParticleLocalUsesSystemMatrix) != 0)
        {
            // The matrix axes are used as they are, including their lengths. The scale is reset to
            // 1 so that the emitter scale is not applied on top.
            r = c.systemMatrix.GetAxisX();
            u = c.systemMatrix.GetAxisY();
            w = c.systemMatrix.GetAxisZ();
            s = Vector3f(1.0f, 1.0f, 1.0f);
        }
        else if (settings.renderAlignment == kParticleAlignLocal)
        {
            const Quaternionf& q = c.systemRotation;
            // The three columns of the rotation matrix of a unit quaternion. For a quarter turn
            // about z, q.z = q.w = 0.7071 and r becomes (0, 1, 0).
            r = Vector3f(1 - 2 * q.y * q.y - 2 * q.z * q.z, 2 * q.x * q.y + 2 * q.w * q.z, 2 * q.x * q.z - 2 * q.w * q.y);
            u = Vector3f(2 * q.x * q.y - 2 * q.w * q.z, 1 - 2 * q.x * q.x - 2 * q.z * q.z, 2 * q.y * q.z + 2 * q.w * q.x);
            w = Vector3f(2 * q.x * q.z + 2 * q.w * q.y, 2 * q.y * q.z - 2 * q.w * q.x, 1 - 2 * q.x * q.x - 2 * q.y * q.y);
        }
        job.r = Scaled(r, s);
        job.u = Scaled(u, s);
        job.w = Scaled(w, s);
        const bool viewLike = settings.renderAlignment == kParticleAlignView || settings.renderAlignment == kParticleAlignFacing;
        // With roll disallowed, the kernels turn each quad back by the camera's roll, so it stays
        // upright while the camera tilts sideways.
        job.roll = !settings.allowRoll && viewLike ? ComputeCameraRoll(c.cameraRotation) : 0.0f;
        return job;
    }
}
}


// Measures the signed angle in radians between the camera's up and the up it would have if it had
// swung from +z to its view direction without twisting.
float ComputeCameraRoll(const Quaternionf& q)
{
    const Vector3f f = RotateVectorByQuat(q, Vector3f(0.0f, 0.0f, 1.0f));
    // The shortest arc from +z to f, before normalising: the xyz part is their cross product and w
    // is 1 plus their dot product. For f = (1, 0, 0) this is (0, 1, 0, 1), a 90 degree turn about
    // y.
    Quaternionf a(-f.y, f.x, 0.0f, 1.0f + f.z);
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w);
    // Looking down -z the shortest arc is any half turn about an axis in the plane.
    a = length > 1e-15f ? Quaternionf(a.x / length, a.y / length, a.z / length, a.w / length) : Quaternionf(1.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f v = RotateVectorByQuat(a, Vector3f(0.0f, 1.0f, 0.0f));
    const Vector3f up = RotateVectorByQuat(q, Vector3f(0.0f, 1.0f, 0.0f));
    // Rounding can push the dot product slightly past 1, outside the range of an arc cosine, hence
    // the clamp.
    const float roll = math4::Lane(billboardlanes::AcosApproximation(math4::Splat(std::clamp(Dot(up, v), -1.0f, 1.0f))), 0);
    // The arc cosine gives the size of the angle alone; the side of the view direction on which
    // the cross product falls supplies the sign.
    return Dot(f, Cross(v, up)) < 0.0f ? -roll : roll;
}

// Runs the four-lane kernel on one repeated seed and keeps lane 0, so single particles and batches
// follow the same flip rule.
void ApplyRandomFlip(const Vector3f& flip, uint32_t seed, uint8_t permutation[4])
{
    alignas(16) const uint32_t seeds[4] = {seed, seed, seed, seed};
    uint8_t lanes[4][4];
    billboardlanes::ApplyRandomFlip4(flip, seeds, lanes);
    std::copy(lanes[0], lanes[0] + 4, permutation);
}

// The single-position form of the sheet kernel, with the same corner order and cell layout.
void ComputeSheetUVs(float f, uint32_t tilesX, uint32_t tilesY, Vector2f uv[4])
{
    math4::float4 u[4], v[4];
    billboardlanes::ComputeSheetUVs4(math4::Splat(f), tilesX, tilesY, u, v);
    for (int k = 0; k < 4; ++k)
        uv[k] = Vector2f(math4::Lane(u[k], 0), math4::Lane(v[k], 0));
}

// Leaves the vertex memory untouched when there are no particles; the gather depends on that early
// return.
void GenerateBillboards(ParticleSystemGeometryJob& record, const ParticleGeometryScratch& scratch, uint8_t* vertices)
{
    const ParticleRendererSettings& settings = record.settings;
    const ParticleBuffer& buffer = *record.buffer;
    if (buffer.GetParticleCount() == 0)
        return;
    using namespace billboardlanes;
    const BillboardJob job = MakeBillboardJob(record);

    ParticleQuadWriter writer;
    writer.custom = settings.useCustomVertexStreams;
    writer.stride = settings.layout.stride;
    writer.recordSize = settings.layout.recordSize;
    ParticleVertexStreamTargets targets;
    // Both the records and the targets are locals that the writer points to, so they must stay in
    // scope until the kernels have finished.
    dynamic_array<uint8_t> records(record.label);
    const bool rotation3D = buffer.GetStreams().hasRotation3D;
    if (writer.custom)
    {
        // The buffer has 16 bytes of room beyond the last record and starts out as zeros.
        records.resize_initialized(scratch.count * writer.recordSize + 16, 0);
        writer.records = records.data();
        writer.targets = &targets;
        WriteParticleStreamRecords(settings.layout.activeStreams, writer.records, writer.recordSize, rotation3D, record.constants, record.meshSet.meshCount, buffer,
                                   scratch, targets, false);
    }

    // A pivot shorter than about 0.003 counts as none. Lean members skip pivots, y sizes and
    // sprites, so any feature that needs one of these must be part of this test.
    const bool full = Dot(settings.pivot, settings.pivot) > 1e-5f || buffer.GetStreams().hasSize3D || record.sprites != nullptr;
    const bool shadow = (record.constants.flags & kParticleShadowCasterPass) != 0;
    switch (settings.renderMode)
    {
        // Stretched quads take their direction from velocity and flat ones turn by z rotation
        // alone, so both pass false for 3-D rotation.
        case kParticleRenderStretchedBillboard: GenerateKind<BillboardKind::kStretched>(job, scratch, writer, vertices, full, false); break;
        case kParticleRenderHorizontalBillboard:
        case kParticleRenderVerticalBillboard: GenerateKind<BillboardKind::kFlat>(job, scratch, writer, vertices, full, false); break;
        default:
            // In the shadow pass, facing alignment falls through to the fixed kernel, where the
            // quads share the camera's axes instead of each turning towards its position.
            if (settings.renderAlignment == kParticleAlignFacing && !shadow)
                GenerateKind<BillboardKind::kFacing>(job, scratch, writer, vertices, full, rotation3D);
            else if (settings.renderAlignment == kParticleAlignVelocity)
                GenerateKind<BillboardKind::kVelocity>(job, scratch, writer, vertices, full, rotation3D);
            else
                GenerateKind<BillboardKind::kFixed>(job, scratch, writer, vertices, full, rotation3D);
            break;
    }
}
