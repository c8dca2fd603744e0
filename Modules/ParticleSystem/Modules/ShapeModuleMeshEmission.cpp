// Emission from a mesh-like source: per group of four new particles a vertex (at random, in
// loop or ping-pong order of the emission count), a point along the weighted edges or one
// inside a triangle picked by weight, with its normal as the direction and its colour (the
// vertex colours, or the sub-mesh's, tinted by the texture) multiplied into the particles;
// particles on colours of alpha 0 die.
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Modules/ShapeLaneMath.h"
#include "Modules/ParticleSystem/Modules/ShapeMeshSkin.h"
#include "Modules/ParticleSystem/Modules/ShapeTextureSampler.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Named: the area builds in batches, where file-local names of several files meet.
namespace ShapeMeshSampling
{
    // A vertex channel as the samplers read it; stride 0 reads a constant.
    struct View
    {
        // A borrowed pointer into the vertex data or to a constant, valid just as long as its
        // target.
        const uint8_t* data = nullptr;
        uint32_t stride = 0;
    };

    // These stand in for missing channels. They live at namespace scope because views keep
    // pointers to them.
    const float kNormalZ[3] = {0.0f, 0.0f, 1.0f};
    const float kZeroUV[2] = {0.0f, 0.0f};
    const uint32_t kWhiteBytes = 0xFFFFFFFFu;

    // Falls back to the constant when the channel is absent, has another format, has too few
    // components or has no data behind it. A null fallback lets the caller detect a channel it
    // cannot do without. The low four bits of dimension are the part compared.
    View Channel(const VertexData& vertices, int channel, uint32_t format, uint32_t dimension, const void* fallback)
    {
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (!vertices.HasChannel(channel) || info.format != format || (info.dimension & 0xF) < dimension || vertices.GetDataPtr() == nullptr)
            return {static_cast<const uint8_t*>(fallback), 0};
        return {vertices.GetChannelDataPtr(channel), vertices.GetChannelStride(channel)};
    }

    // x y / 255, rounded.
    uint32_t Mul255(uint32_t x, uint32_t y)
    {
        // Divides by 255 with shifts, for byte inputs. With 128 and 60, p is 7808, and (7808 + 30)
        // >> 8 gives 30, the rounded value of 30.1. A factor of 255 returns the other factor
        // unchanged, so white is neutral.
        const uint32_t p = x * y + 128;
        return (p + (p >> 8)) >> 8;
    }

    ColorRGBA32 Multiply(const ColorRGBA32& a, const ColorRGBA32& b)
    {
        return ColorRGBA32(uint8_t(Mul255(a.r, b.r)), uint8_t(Mul255(a.g, b.g)), uint8_t(Mul255(a.b, b.b)), uint8_t(Mul255(a.a, b.a)));
    }

    // One sampled point.
    struct Sample
    {
        Vector3f position;
        Vector3f normal;
        Vector2f uv;
        ColorRGBA32 color;
    };

    // The source's streams for one call, with the colour read in its stored form.
    struct Streams
    {
        View position, normal, uv, color;
        // Must agree with the colour view: Fetch reads four bytes when true and four floats when
        // false.
        bool colorBytes = false;
        uint32_t vertexCount = 0;
        // A skinned source's pose; null for the others.
        const ShapeMeshSkin* skin = nullptr;

        // Copies the bytes, so the stream need not be aligned for floats. The index is widened
        // before the multiply to keep large offsets from overflowing. Nothing checks i, which must
        // be below vertexCount unless the stride is 0.
        Vector3f Read3(const View& view, uint32_t i) const
        {
            float v[3];
            std::memcpy(v, view.data + size_t(i) * view.stride, sizeof(v));
            return Vector3f(v[0], v[1], v[2]);
        }

        // Reads one vertex as stored, before any skin pose; the overload for four vertices adds
        // the pose.
        Sample Fetch(uint32_t i) const
        {
            Sample s;
            s.position = Read3(position, i);
            s.normal = Read3(normal, i);
            std::memcpy(&s.uv, uv.data + size_t(i) * uv.stride, sizeof(s.uv));
            if (colorBytes)
                std::memcpy(&s.color, color.data + size_t(i) * color.stride, sizeof(s.color));
            else
            {
                float c[4];
                std::memcpy(c, color.data + size_t(i) * color.stride, sizeof(c));
                s.color = ToColorRGBA32(ColorRGBAf(c[0], c[1], c[2], c[3]));
            }
            return s;
        }

        // Four vertices, posed by the skin when there is one.
        void Fetch(const uint32_t vertices[4], Sample out[4]) const
        {
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = Fetch(vertices[lane]);
            // With no held pose the stored positions and normals stand.
            if (skin == nullptr || !skin->IsHeld())
                return;
            // The skin works on plain arrays in place, so position and normal are copied out and
            // back; uv and colour are not affected by the pose.
            Vector3f positions[4], normals[4];
            for (int lane = 0; lane < 4; ++lane)
                positions[lane] = out[lane].position, normals[lane] = out[lane].normal;
            skin->Apply(vertices, positions, normals);
            for (int lane = 0; lane < 4; ++lane)
                out[lane].position = positions[lane], out[lane].normal = normals[lane];
        }
    };

    // The blend of three corners by weights w (position, normal and uv as sums; colours by
    // their byte weights, saturating).
    Sample Blend(const Sample corners[3], const float w[3])
    {
        // The blended normal is not brought back to unit length here; FinishPlacement normalises
        // the direction it receives.
        Sample s;
        s.position = corners[0].position * w[0] + corners[1].position * w[1] + corners[2].position * w[2];
        s.normal = corners[0].normal * w[0] + corners[1].normal * w[1] + corners[2].normal * w[2];
        s.uv = corners[0].uv * w[0] + corners[1].uv * w[1] + corners[2].uv * w[2];
        uint32_t sum[4] = {};
        for (int k = 0; k < 3; ++k)
        {
            // Weights truncate to bytes, so 0.5 becomes 127 and two white corners at half each
            // blend to 254, not 255.
            const uint32_t b = uint32_t(std::clamp(w[k], 0.0f, 1.0f) * 255.0f);
            const ColorRGBA32& c = corners[k].color;
            sum[0] += Mul255(c.r, b), sum[1] += Mul255(c.g, b), sum[2] += Mul255(c.b, b), sum[3] += Mul255(c.a, b);
        }
        // Clamped before narrowing, since a sum above 255 would wrap to a dark value.
        s.color = ColorRGBA32(uint8_t(std::min(sum[0], 255u)), uint8_t(std::min(sum[1], 255u)), uint8_t(std::min(sum[2], 255u)),
                              uint8_t(std::min(sum[3], 255u)));
        return s;
    }

    float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    float RoundEven(float x) { return std::nearbyint(x); }
}

// Finds the primitive whose stretch of the running weight sum holds t * total, and how far into it
// the target lies. With weights 1 and 3 and t = 0.5, the target is 2: primitive 0 ends at 1,
// primitive 1 ends at 4, and the fraction is (2 - 1) / 3. The lookup table just supplies a nearby
// starting point; without it the walk begins at primitive 0.
void ShapeModule::ChoosePrimitive(float t, uint32_t& primitive, float& fraction) const
{
    const float target = t * m_TotalWeight;
    const size_t n = m_PrimitiveLookup.size();
    float cumulative = 0.0f;
    size_t first = 0;
    if (n != 0)
    {
        // Rounding can reach n, as for t = 1, so the index is held to the last entry. It can also
        // round up past the target, which is why the walk below may have to go backwards.
        const size_t b = std::min<size_t>(size_t(std::max(ShapeMeshSampling::RoundEven(t * float(n)), 0.0f)), n - 1);
        // The sum of the weights before first, not including it; both walks depend on that.
        cumulative = m_PrimitiveLookup[b].cumulative;
        first = m_PrimitiveLookup[b].first;
    }
    const size_t count = m_Primitives.size();
    // The answer when neither walk settles, for example when rounding leaves the target just above
    // the summed weights.
    primitive = 0;
    fraction = 0.0f;
    if (cumulative > target)
    {
        // Tests before decrementing, so the unsigned index stops at 0 without wrapping.
        for (size_t j = first; j-- > 0;)
        {
            const float weight = m_Primitives[j].weight;
            cumulative -= weight;
            // Strict, so that a target on a boundary belongs to the end of the earlier primitive,
            // as in the forward walk. With weights 1 and 3 and target 1, both give primitive 0 and
            // fraction 1.
            if (cumulative < target)
            {
                primitive = uint32_t(j);
                fraction = weight > 0.0f ? (target - cumulative) / weight : 0.0f;
                return;
            }
        }
        // Reached for a target of 0, where the sum never drops below it; primitive 0 at fraction 0
        // is then the start of the table.
        return;
    }
    for (size_t j = first; j < count; ++j)
    {
        const float weight = m_Primitives[j].weight;
        cumulative += weight;
        if (cumulative >= target)
        {
            primitive = uint32_t(j);
            // A target of 0 can stop on a primitive of weight 0, where the division would have no
            // value.
            fraction = weight > 0.0f ? (target - (cumulative - weight)) / weight : 0.0f;
            return;
        }
    }
}

// Places the particles from at.first up to the count, in groups of four: sample the source, colour
// the samples, finish the placement, then tint. m_SourceData must be set, and the modes that pick
// from the primitive table need it to be non-empty.
void ShapeModule::EmitFromMesh(const Placement& at)
{
    using namespace ShapeMeshSampling;
    using math4::Splat;
    const VertexData& vertices = m_SourceData->GetVertexData();
    Streams streams;
    streams.vertexCount = vertices.GetVertexCount();
    streams.skin = &m_SkinningSnapshot;
    streams.position = Channel(vertices, kShaderChannelVertex, kVertexFormatFloat, 3, nullptr);
    if (streams.position.data == nullptr || streams.vertexCount == 0)
        return;
    // A source without normals emits along z.
    streams.normal = Channel(vertices, kShaderChannelNormal, kVertexFormatFloat, 3, kNormalZ);
    const int uvChannel = kShaderChannelTexCoord0 + std::clamp(m_TextureUVChannel, 0, 7);
    streams.uv = Channel(vertices, uvChannel, kVertexFormatFloat, 2, kZeroUV);
    // Colours as stored (bytes or floats); white when absent or unwanted.
    const ChannelInfo& colorInfo = vertices.GetChannel(kShaderChannelColor);
    // White bytes are the starting choice, replaced below just when vertex colours are wanted and
    // present.
    streams.colorBytes = true;
    streams.color = {reinterpret_cast<const uint8_t*>(&kWhiteBytes), 0};
    if (m_UseMeshColors && vertices.HasChannel(kShaderChannelColor))
    {
        if (colorInfo.format == kVertexFormatFloat)
        {
            streams.color = Channel(vertices, kShaderChannelColor, kVertexFormatFloat, 4, &kWhiteBytes);
            // A stride of 0 means Channel fell back to the white constant. That holds four bytes,
            // so it must be read as bytes and not as four floats.
            streams.colorBytes = streams.color.stride == 0;
        }
        else
            streams.color = Channel(vertices, kShaderChannelColor, kVertexFormatUNorm8, 4, &kWhiteBytes);
    }

    ShapeTextureSampler sampler;
    sampler.Init(*this);
    const uint32_t V = streams.vertexCount;
    const float spread = m_MeshSpawn.spread;
    const bool vertexMode = placementMode == kMeshPlacementVertex;
    const size_t end = at.particles.GetParticleCount();
    const size_t primitiveCount = m_Primitives.size();
    // The last group may reach past end. It still samples and draws for four lanes, but writes
    // just the live ones.
    for (size_t i = at.first; i < end; i += 4)
    {
        const size_t k0 = i - at.first;
        Sample samples[4];
        uint32_t ordinals[4] = {};
        // Marks lanes picked through the primitive table. Vertices taken in order have no ordinal,
        // so sub-mesh colours do not apply to them.
        bool fromTable[4] = {};
        if (!vertexMode)
        {
            alignas(16) float g[4];
            // Triangles are picked at random whatever the spawn mode; loop and ping-pong matter
            // for edges and vertices.
            const bool triangles = placementMode == kMeshPlacementTriangle;
            if (triangles || m_MeshSpawn.mode == kMultiModeRandom)
            {
                math4::Store(g, shapelanes::Draw(m_Random));
                // Snaps to multiples of spread: with 0.25, a draw of 0.6 becomes 0.5, so emission
                // gathers at evenly spaced points.
                if (!triangles && spread > 0.0f)
                    for (float& u : g)
                        u = spread * std::floor(u / spread);
            }
            else
                for (int lane = 0; lane < 4; ++lane)
                {
                    const float c = Clamp01(at.batch.fractionStep * (at.batch.fractionOffset + float(k0 + size_t(lane))));
                    // Spreads the batch over the phase covered in this step: c = 0 gives the
                    // current phase and c = 1 the previous one.
                    float phi = m_MeshSpawnPhase + c * (m_MeshSpawnPhasePrev - m_MeshSpawnPhase);
                    if (spread > 0.0f)
                        phi = spread * std::floor(phi / spread);
                    if (m_MeshSpawn.mode == kMultiModeLoop)
                    {
                        // Keeps the fraction of the phase. Truncation leaves negatives negative,
                        // so -0.25 is lifted to 0.75.
                        g[lane] = phi - std::trunc(phi);
                        if (g[lane] < 0.0f)
                            g[lane] += 1.0f;
                    }
                    else
                    {
                        // Folds the phase into a triangle wave of period 2, so 1.25 runs back to
                        // just under 0.75. The small subtraction turns a phase of exactly 1 into
                        // 0.999999; without it the floor below would send it to 0, the wrong end.
                        float m = std::fabs(phi - 2.0f * std::trunc(phi / 2.0f));
                        if (m >= 1.0f)
                            m = 2.0f - m - 0.000001f;
                        g[lane] = m - std::floor(m);
                    }
                }
            alignas(16) float u1[4], u2[4];
            if (triangles)
            {
                math4::Store(u1, shapelanes::Draw(m_Random));
                math4::Store(u2, shapelanes::Draw(m_Random));
            }
            uint32_t chosen[4];
            float fractions[4];
            uint32_t cornerVertices[3][4];
            for (int lane = 0; lane < 4; ++lane)
            {
                ChoosePrimitive(g[lane], chosen[lane], fractions[lane]);
                const ShapePrimitive& p = m_Primitives[chosen[lane]];
                cornerVertices[0][lane] = p.i0, cornerVertices[1][lane] = p.i1, cornerVertices[2][lane] = p.i2;
            }
            Sample cornerSamples[3][4];
            // Goes corner by corner, because Fetch reads and poses four vertices per call, one for
            // each lane.
            for (int k = 0; k < 3; ++k)
                streams.Fetch(cornerVertices[k], cornerSamples[k]);
            for (int lane = 0; lane < 4; ++lane)
            {
                const ShapePrimitive& p = m_Primitives[chosen[lane]];
                const float f = fractions[lane];
                const Sample corners[3] = {cornerSamples[0][lane], cornerSamples[1][lane], cornerSamples[2][lane]};
                float w[3];
                if (triangles)
                {
                    float a = u1[lane], b = u2[lane];
                    // Reflects points in the far half of the unit square into the triangle, which
                    // keeps them uniform. Draws 0.8 and 0.5 become 0.2 and 0.5, leaving 0.3 for
                    // the third corner.
                    if (a + b > 1.0f)
                        a = 1.0f - a, b = 1.0f - b;
                    w[0] = a, w[1] = b, w[2] = 1.0f - a - b;
                }
                else
                {
                    // Walks the outline: a triangle has three edges, so s runs from 0 to 3 and
                    // returns to the first corner. A fraction of 0.5 gives s = 1.5 and weights 0,
                    // 0.5, 0.5, the middle of the second edge. A line has s from 0 to 1 and no
                    // third weight.
                    const float s = (m_CornersPerPrimitive == 3 ? 3.0f : 1.0f) * f;
                    w[0] = Clamp01(1.0f - s) + Clamp01(s - 2.0f);
                    w[1] = Clamp01(s) - Clamp01(s - 1.0f);
                    w[2] = Clamp01(s - 1.0f) - Clamp01(s - 2.0f);
                }
                samples[lane] = Blend(corners, w);
                ordinals[lane] = p.ordinal;
                fromTable[lane] = true;
            }
        }
        else if (vertexMode && m_MeshSpawn.mode == kMultiModeRandom)
        {
            uint32_t primitive[4], corner[4];
            m_Random.Get(primitive);
            m_Random.Get(corner);
            uint32_t picked[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                // The primitive's weight plays no part here: each table entry is as likely as
                // another, whatever its size.
                const ShapePrimitive& p = m_Primitives[primitive[lane] % uint32_t(primitiveCount)];
                // At least 1, so the remainder is defined even when the corner count is 0.
                const uint32_t c = corner[lane] % uint32_t(std::max(m_CornersPerPrimitive, 1));
                picked[lane] = c == 0 ? p.i0 : c == 1 ? p.i1 : p.i2;
                ordinals[lane] = p.ordinal;
                fromTable[lane] = true;
            }
            streams.Fetch(picked, samples);
        }
        else
        {
            uint32_t ordered[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                // Continues the order across batches from the stored counter, which this method
                // reads but does not advance.
                const uint32_t n = m_MeshEmitCounter + uint32_t(k0) + uint32_t(lane);
                if (m_MeshSpawn.mode == kMultiModeLoop)
                    ordered[lane] = n % V;
                else
                {
                    // One there-and-back pass is 2V long, computed in 64 bits so that doubling
                    // cannot overflow. With V = 3 the order is 0, 1, 2, 2, 1, 0, each end
                    // appearing twice.
                    const uint32_t j = uint32_t(uint64_t(n) % (2ull * V));
                    ordered[lane] = j < V ? j : 2 * V - 1 - j;
                }
            }
            streams.Fetch(ordered, samples);
        }

        // The table's colours where the vertices have none; the texture; the normal offset.
        alignas(16) float u[4], v[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            Sample& s = samples[lane];
            // Applies when the colour view is the white constant, and just for ordinals that have
            // a colour.
            if (fromTable[lane] && streams.color.stride == 0 && ordinals[lane] < m_SubMeshColors.size())
                s.color = m_SubMeshColors[ordinals[lane]];
            // Wraps the coordinate into 0 to 1. The factor keeps 1.0 at 0.9999, on the last texel,
            // where a plain wrap would jump to the first.
            u[lane] = s.uv.x * 0.9999f - std::floor(s.uv.x * 0.9999f);
            v[lane] = s.uv.y * 0.9999f - std::floor(s.uv.y * 0.9999f);
            // Done before finishing, so the shape and emitter matrices act on the offset too.
            s.position += s.normal * m_MeshNormalOffset;
        }
        if (sampler.HasTexels())
        {
            ColorRGBA32 texels[4];
            sampler.Sample(math4::Load(u), math4::Load(v), texels);
            for (int lane = 0; lane < 4; ++lane)
                samples[lane].color = Multiply(samples[lane].color, texels[lane]);
        }

        ShapeLanes lanes;
        // Gathers one component of the four samples into one register, in lane order.
        const auto set = [&](auto member) {
            return math4::Set(member(samples[0]), member(samples[1]), member(samples[2]), member(samples[3]));
        };
        lanes.px = set([](const Sample& s) { return s.position.x; });
        lanes.py = set([](const Sample& s) { return s.position.y; });
        lanes.pz = set([](const Sample& s) { return s.position.z; });
        lanes.dx = set([](const Sample& s) { return s.normal.x; });
        lanes.dy = set([](const Sample& s) { return s.normal.y; });
        lanes.dz = set([](const Sample& s) { return s.normal.z; });
        lanes.u = math4::Load(u);
        lanes.v = math4::Load(v);
        // Adds the placement to each particle's position and overwrites its velocity.
        FinishPlacement(at.emitterMatrix, at.shapeMatrix, at.particles, i, lanes, m_Random, randomDirectionAmount, sphericalDirectionAmount,
                        randomPositionAmount, alignToDirection, at.axisRequest);

        // Stops at the live particles: of six starting at 0, the second group colours two.
        for (size_t lane = 0; lane < 4 && i + lane < end; ++lane)
        {
            uint32_t& color = at.particles.color[i + lane];
            ColorRGBA32 c;
            // Views the packed colour as separate bytes by copying, then writes the product back
            // the same way.
            std::memcpy(&c, &color, 4);
            c = Multiply(c, samples[lane].color);
            std::memcpy(&color, &c, 4);
            // An age above 100 percent marks the particle as dead. The product is what counts, so
            // a start alpha of 0 also leads here.
            if (c.a == 0)
                at.particles.agePercent[i + lane] = 100.00001f;
        }
    }
}
