/*
 * Turns particles into transformed copies of their meshes with offset indices or, for an instanced
 * renderer, into instance records. GenerateMeshParticleGeometry settles what holds for the whole
 * run, from custom stream records and mesh channels to the vertex writer, and gathers it in a
 * CopyRun. CopyParticles or WriteInstances then walks the particles in drawing order. Colours,
 * frames and the order come from the scratch arrays, which must be filled before the call. Custom
 * records are built first, without the matrices, and patched particle by particle during the walk.
 */
#include "Modules/ParticleSystem/Geometry/ParticleMeshGeometry.h"

#include "Modules/ParticleSystem/Buffer/ParticleBuffer.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshMatrices.h"
#include "Modules/ParticleSystem/Geometry/ParticleMeshSet.h"
#include "Modules/ParticleSystem/Geometry/ParticleVertexStreamWriter.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Named: the area builds in batches, where file-local names of several files meet.
namespace MeshParticleCopies
{
    constexpr int kMaxUVSets = 4;

    // A mesh channel as the copies read it: a pointer and a stride, a constant of stride 0 when
    // the mesh lacks it (or holds it in another form).
    struct Channel
    {
        const uint8_t* data = nullptr;
        uint32_t stride = 0;
    };

    // Four floats because a missing tangent reads 16 bytes from here; a missing normal or UV set
    // reads fewer.
    const float kZeros[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const uint32_t kWhite = 0xFFFFFFFFu;

    // A channel qualifies with the exact format and at least the asked number of components, the
    // surplus being ignored: a four-float UV set is read as two floats. A null data pointer in the
    // result means missing, and Init replaces it for everything but the position.
    Channel Resolve(const VertexData& vertices, int channel, uint32_t format, uint32_t dimension)
    {
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (!vertices.HasChannel(channel) || info.format != format || (info.dimension & 0xF) < dimension || vertices.GetDataPtr() == nullptr)
            return {};
        return {vertices.GetChannelDataPtr(channel), vertices.GetChannelStride(channel)};
    }

    // The channels of one mesh: position, normal, tangent, colour and the UV sets.
    struct MeshChannels
    {
        Channel position, normal, tangent, color;
        Channel uv[kMaxUVSets];
        uint32_t vertexCount = 0;

        void Init(const VertexData& vertices, uint32_t uvSets)
        {
            vertexCount = vertices.GetVertexCount();
            // The position has no constant to fall back on: its null pointer is what makes
            // CopyParticles skip the mesh.
            position = Resolve(vertices, kShaderChannelVertex, kVertexFormatFloat, 3);
            normal = Resolve(vertices, kShaderChannelNormal, kVertexFormatFloat, 3);
            tangent = Resolve(vertices, kShaderChannelTangent, kVertexFormatFloat, 4);
            color = Resolve(vertices, kShaderChannelColor, kVertexFormatUNorm8, 4);
            if (normal.data == nullptr)
                normal = {reinterpret_cast<const uint8_t*>(kZeros), 0};
            if (tangent.data == nullptr)
                tangent = {reinterpret_cast<const uint8_t*>(kZeros), 0};
            if (color.data == nullptr)
                color = {reinterpret_cast<const uint8_t*>(&kWhite), 0};
            // A missing set reads the highest lower set the mesh has.
            Channel last{reinterpret_cast<const uint8_t*>(kZeros), 0};
            // With four sets asked for and a mesh that has sets 0 and 2, the result is 0, 0, 2, 2.
            // A mesh without UVs reads zeros throughout, and sets from uvSets upwards are not
            // looked up.
            for (uint32_t k = 0; k < uint32_t(kMaxUVSets); ++k)
            {
                const Channel found = k < uvSets ? Resolve(vertices, kShaderChannelTexCoord0 + int(k), kVertexFormatFloat, 2) : Channel();
                if (found.data != nullptr)
                    last = found;
                uv[k] = last;
            }
        }
    };

    template<class T>
    T Read(const Channel& c, uint32_t vertex)
    {
        T value;
        std::memcpy(&value, c.data + size_t(vertex) * c.stride, sizeof(T));
        return value;
    }

    Vector3f ReadVector3(const Channel& c, uint32_t vertex)
    {
        float v[3];
        std::memcpy(v, c.data + size_t(vertex) * c.stride, sizeof(v));
        return Vector3f(v[0], v[1], v[2]);
    }

    void Put(uint8_t*& out, const void* value, size_t bytes)
    {
        std::memcpy(out, value, bytes);
        out += bytes;
    }

    void Put(uint8_t*& out, const Vector3f& v)
    {
        const float f[3] = {v.x, v.y, v.z};
        Put(out, f, sizeof(f));
    }

    void Put(uint8_t*& out, float f) { Put(out, &f, sizeof(f)); }

    Vector3f Transform(const MeshParticleMatrices& m, const Vector3f& v) { return m.x * v.x + m.y * v.y + m.z * v.z + m.t; }
    Vector3f TransformNormal(const MeshParticleMatrices& m, const Vector3f& d) { return m.n0 * d.x + m.n1 * d.y + m.n2 * d.z; }

    // Channel by channel (a x (b + 1)) >> 8: a white mesh keeps the particle's colour.
    uint32_t MultiplyColor(uint32_t particle, uint32_t mesh)
    {
        uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const uint32_t a = (particle >> shift) & 0xFF, b = (mesh >> shift) & 0xFF;
            // Adding 1 to b lets 255 act as exactly one: 200 x 256 >> 8 = 200, while b = 127 gives
            // 200 x 128 >> 8 = 100. The largest result is 255, so nothing spills into the next
            // channel.
            out |= ((a * (b + 1)) >> 8) << shift;
        }
        return out;
    }

    // What the sheet frames need: the run's constants and, in sprite mode, the job's table.
    struct SheetMapping
    {
        bool animated = false;
        bool sprites = false;
        uint32_t channelMask = 0;
        uint32_t tilesX = 1, tilesY = 1;
        float totalFrames = 1.0f;
        const SpriteUVEntry* table = nullptr;
        uint32_t tableSize = 0;
    };

    // One particle's frame: its whole number and fraction.
    struct ParticleFrame
    {
        uint32_t whole = 0;
        float value = 0.0f;
        float fraction = 0.0f;
    };

    Vector2f MapUV(const SheetMapping& sheet, const ParticleFrame& frame, uint32_t set, Vector2f uv)
    {
        if (((sheet.channelMask >> set) & 1) == 0)
            return uv;
        // Set 0 shows the current frame and a higher mapped set the next: at frame 2.25 they use 2
        // and 3, and the fraction 0.25 that goes out beside set 1 can blend them.
        const uint32_t m = set == 0 ? frame.whole : frame.whole + 1;
        if (sheet.sprites)
        {
            // The frame is held to both the sheet's count and the table: with totalFrames 6 and 4
            // sprites, frame 7 becomes min(7, 5, 3) = 3. tableSize must not be 0 here, or the
            // subtraction would wrap; the mappable test sees to that.
            const uint32_t last = uint32_t(std::max(std::trunc(sheet.totalFrames), 1.0f)) - 1;
            const SpriteUVEntry& e = sheet.table[std::min({m, last, sheet.tableSize - 1})];
            return Vector2f(e.uvMin.x + (e.uvMax.x - e.uvMin.x) * uv.x, e.uvMin.y + (e.uvMax.y - e.uvMin.y) * uv.y);
        }
        const float tx = float(sheet.tilesX), ty = float(sheet.tilesY);
        // Row 0 has the highest v. With 4 x 2 tiles, frame 5 is column 1, row 1, and uv (0.5, 0.5)
        // becomes (0.25 + 0.125, 1 - 0.5 - 0.5 + 0.25) = (0.375, 0.25). The column wraps but the
        // row is not clamped: frame 8 gives a v of -0.25, which is row 0 again on a repeating
        // texture.
        const float column = float(m % sheet.tilesX), row = float(m / sheet.tilesX);
        return Vector2f(column / tx + uv.x / tx, 1.0f - 1.0f / ty - row / ty + uv.y / ty);
    }

    // Where a run writes and what it writes with.
    struct CopyRun
    {
        const ParticleSystemGeometryJob& job;
        const ParticleGeometryScratch& scratch;
        const ParticleBuffer& buffer;
        const MeshChannels* channels;
        const ParticleVertexStreamTargets& targets;
        uint8_t* records;
        uint32_t recordSize;
        uint32_t uvSets;
        bool custom;
        SheetMapping sheet;
    };

    // One particle's copy of its mesh; answers the end of what it wrote.
    template<bool kNormal, bool kTangent, bool kColor, bool kAnimated>
    uint8_t* WriteMeshParticleVertices(const CopyRun& run, const MeshChannels& mesh, uint32_t particle, uint32_t color, const MeshParticleMatrices& m,
                                       uint8_t* out)
    {
        const ParticleBuffer& b = run.buffer;
        uint8_t* record = run.custom ? run.records + size_t(particle) * run.recordSize : nullptr;
        const ParticleVertexStreamTargets& targets = run.targets;
        if (record != nullptr)
        {
            // These three streams need the particle's matrices, which the records were built
            // without, so they are filled in now, once for the particle. A negative offset means
            // the stream is not in the layout.
            Vector3f v(b.velocity.x[particle] + b.animatedVelocity.x[particle], b.velocity.y[particle] + b.animatedVelocity.y[particle],
                       b.velocity.z[particle] + b.animatedVelocity.z[particle]);
            if (b.GetStreams().hasSpeedModifier)
                v *= b.speedModifier[particle];
            v = TransformNormal(m, v);
            uint8_t* at;
            if (targets.offset[kParticleStreamVelocity3] >= 0)
                Put(at = record + targets.offset[kParticleStreamVelocity3], v);
            if (targets.offset[kParticleStreamSpeed1] >= 0)
                Put(at = record + targets.offset[kParticleStreamSpeed1], std::sqrt(Dot(v, v)));
            if (targets.offset[kParticleStreamCenterPosition] >= 0)
                Put(at = record + targets.offset[kParticleStreamCenterPosition], m.t);
        }
        ParticleFrame frame;
        if constexpr (kAnimated)
        {
            const float f = run.scratch.frames != nullptr ? run.scratch.frames[particle] * run.sheet.totalFrames : 0.0f;
            frame.value = f;
            // The frames array holds a share of the sheet: 0.375 of 6 frames is 2.25, whole 2 and
            // fraction 0.25. The test for f > 0 keeps negative values out of the conversion to
            // unsigned, which is undefined from -1 down.
            frame.whole = f > 0.0f ? uint32_t(f) : 0u;
            frame.fraction = f - float(frame.whole);
        }
        for (uint32_t j = 0; j < mesh.vertexCount; ++j)
        {
            // The order position, normal, tangent, colour, UV sets, record has to match the vertex
            // layout, as values are packed with no padding.
            Put(out, Transform(m, ReadVector3(mesh.position, j)));
            if constexpr (kNormal)
                Put(out, TransformNormal(m, ReadVector3(mesh.normal, j)));
            if constexpr (kTangent)
            {
                const Vector4f t = Read<Vector4f>(mesh.tangent, j);
                Put(out, TransformNormal(m, Vector3f(t.x, t.y, t.z)));
                Put(out, t.w);
            }
            if constexpr (kColor)
            {
                const uint32_t c = MultiplyColor(color, Read<uint32_t>(mesh.color, j));
                Put(out, &c, sizeof(c));
            }
            for (uint32_t k = 0; k < run.uvSets; ++k)
            {
                Vector2f uv = Read<Vector2f>(mesh.uv[k], j);
                if constexpr (kAnimated)
                    uv = MapUV(run.sheet, frame, k, uv);
                if (!run.custom)
                {
                    Put(out, &uv, sizeof(uv));
                    if (k == 1)
                    {
                        // Set 1 takes 16 bytes in the built-in layout: its uv, then the fraction
                        // and the full frame value, or two zeros when that set is not mapped. The
                        // two floats are written either way so that the stride stays the same.
                        const bool mapped = kAnimated && ((run.sheet.channelMask >> 1) & 1) != 0;
                        const float extra[2] = {mapped ? frame.fraction : 0.0f, mapped ? frame.value : 0.0f};
                        Put(out, extra, sizeof(extra));
                    }
                }
                else if (targets.offset[kParticleStreamTexCoord0 + k] >= 0)
                    std::memcpy(record + targets.offset[kParticleStreamTexCoord0 + k], &uv, sizeof(uv));
            }
            if (record != nullptr)
            {
                uint8_t* at;
                if (targets.offset[kParticleStreamCornerIndex] >= 0)
                    Put(at = record + targets.offset[kParticleStreamCornerIndex], float(j));
                // The record goes out after the UVs and corner index of this vertex were put into
                // it; the next vertex overwrites them in the same record.
                Put(out, record, run.recordSize);
            }
        }
        return out;
    }

    using VertexWriter = uint8_t* (*)(const CopyRun&, const MeshChannels&, uint32_t, uint32_t, const MeshParticleMatrices&, uint8_t*);

    template<bool kAnimated>
    VertexWriter ChooseWriter(bool normal, bool tangent, bool color)
    {
        // The index has normal as 4, tangent as 2 and colour as 1, and the entries must keep that
        // order: normal and colour without tangent is 5, <true, false, true>.
        static const VertexWriter table[8] = {
            &WriteMeshParticleVertices<false, false, false, kAnimated>, &WriteMeshParticleVertices<false, false, true, kAnimated>,
            &WriteMeshParticleVertices<false, true, false, kAnimated>,  &WriteMeshParticleVertices<false, true, true, kAnimated>,
            &WriteMeshParticleVertices<true, false, false, kAnimated>,  &WriteMeshParticleVertices<true, false, true, kAnimated>,
            &WriteMeshParticleVertices<true, true, false, kAnimated>,   &WriteMeshParticleVertices<true, true, true, kAnimated>};
        return table[(normal ? 4 : 0) | (tangent ? 2 : 0) | (color ? 1 : 0)];
    }

    uint32_t ReadIndex(const ParticleMeshEntry& entry, uint32_t i)
    {
        if (entry.indexFormat == 1)
            return Read<uint32_t>({entry.indices, 4}, i);
        return Read<uint16_t>({entry.indices, 2}, i);
    }

    // The mesh's triangles offset by base, in the set's output format; answers the end.
    uint8_t* WriteIndices(const ParticleMeshEntry& entry, uint32_t base, bool output32, uint8_t* out)
    {
        // The test t + 2 < indexCount leaves out an incomplete last triangle, 8 indices giving 6,
        // and does not wrap for counts below 3 as a subtraction would.
        for (uint32_t t = 0; t + 2 < entry.indexCount; t += 3)
            for (uint32_t k = 0; k < 3; ++k)
            {
                const uint32_t index = ReadIndex(entry, t + k) + base;
                if (output32)
                    Put(out, &index, 4);
                else
                {
                    // The low 16 bits are kept, so the set must ask for 32-bit output once an
                    // index plus base can pass 65,535.
                    const uint16_t low = uint16_t(index);
                    Put(out, &low, 2);
                }
            }
        return out;
    }

    uint32_t ParticleInSlot(const ParticleGeometryScratch& scratch, size_t slot) { return scratch.order != nullptr ? scratch.order[slot].index : uint32_t(slot); }

    // Appends one mesh copy per particle until the limit or a reserved total would be passed. With
    // kSeveral false the set has one mesh and the pick is compiled down to 0.
    template<MeshParticleBasisForm kForm, bool kSeveral>
    void CopyParticles(const CopyRun& run, const MeshParticleRun& inputs, VertexWriter writer, uint8_t* vertices, uint8_t* indices)
    {
        const ParticleMeshSet& set = run.job.meshSet;
        const size_t n = run.buffer.GetParticleCount();
        const uint64_t limit = GetMeshParticleVertexLimit();
        const bool output32 = set.indexFormat == 1;
        // 64-bit, so that the sums do not wrap before they are compared with a limit of up to
        // 0xFFFFFFFF.
        uint64_t base = 0, indexCount = 0;
        for (size_t slot = 0; slot < n; ++slot)
        {
            const uint32_t p = ParticleInSlot(run.scratch, slot);
            const int32_t k = kSeveral ? PickParticleMesh(set.meshCount, run.buffer, p) : 0;
            const MeshChannels& mesh = run.channels[k];
            const ParticleMeshEntry& entry = set.meshes[k];
            if (mesh.position.data == nullptr)
                continue;
            // The renderer counted in storage order; this walk is in drawing order, so it also
            // stops at the reserved totals.
            if (base + mesh.vertexCount >= limit || base + mesh.vertexCount > set.vertexTotal || indexCount + entry.indexCount > set.indexTotal)
                break;
            MeshParticleMatrices m;
            ComputeMeshParticleMatrices<kForm>(m, inputs, run.buffer, p);
            // Colours are indexed by particle, not by slot. The indices use base before it grows
            // by this mesh: in a second copy of a 24-vertex mesh, index 5 becomes 29.
            vertices = writer(run, mesh, p, run.scratch.colors[p], m, vertices);
            indices = WriteIndices(entry, uint32_t(base), output32, indices);
            base += mesh.vertexCount;
            indexCount += entry.indexCount;
        }
    }

    // One record per particle, mesh 0's particles first, each group in drawing order.
    template<MeshParticleBasisForm kForm, bool kSeveral>
    void WriteInstances(const CopyRun& run, const MeshParticleRun& inputs, uint8_t* out)
    {
        const ParticleMeshSet& set = run.job.meshSet;
        // Where each mesh's group begins, as running sums: particle counts of 3, 2 and 4 give
        // starts 0, 3 and 5. The counts must come from the same pick as the loop below for the
        // groups to meet without overlap.
        uint32_t counter[kParticleMeshSetCapacity] = {};
        for (int k = 1; k < set.meshCount; ++k)
            counter[k] = counter[k - 1] + set.meshes[k - 1].particleCount;
        const ParticleVertexStreamTargets& targets = run.targets;
        const bool colorWord = targets.present[kParticleStreamColor] || !run.custom;
        const size_t n = run.buffer.GetParticleCount();
        // A record laid out for other streams than these words would run into the next.
        const uint32_t words = 48u + (colorWord ? 4u : 0u) + (!run.custom ? 4u : run.recordSize >= 4 ? run.recordSize : 0u);
        if (words > set.instanceStride)
            return;
        for (size_t slot = 0; slot < n; ++slot)
        {
            const uint32_t p = ParticleInSlot(run.scratch, slot);
            const int32_t k = kSeveral ? PickParticleMesh(set.meshCount, run.buffer, p) : 0;
            const uint32_t s = counter[k]++;
            // The slot is counted even when it is skipped; the test keeps the writes within n
            // records should the groups' counts not fit the particles.
            if (s >= n)
                continue;
            MeshParticleMatrices m;
            ComputeMeshParticleMatrices<kForm>(m, inputs, run.buffer, p);
            uint8_t* at = out + size_t(s) * set.instanceStride;
            Put(at, m.x);
            Put(at, m.y);
            Put(at, m.z);
            Put(at, m.t);
            if (colorWord)
                Put(at, &run.scratch.colors[p], 4);
            if (!run.custom)
                Put(at, run.scratch.frames != nullptr ? run.scratch.frames[p] * run.sheet.totalFrames : 0.0f);
            else if (run.recordSize >= 4)
            {
                uint8_t* record = run.records + size_t(p) * run.recordSize;
                Vector3f v(run.buffer.velocity.x[p] + run.buffer.animatedVelocity.x[p], run.buffer.velocity.y[p] + run.buffer.animatedVelocity.y[p],
                           run.buffer.velocity.z[p] + run.buffer.animatedVelocity.z[p]);
                v = TransformNormal(m, v);
                uint8_t* patch;
                if (targets.offset[kParticleStreamVelocity3] >= 0)
                    Put(patch = record + targets.offset[kParticleStreamVelocity3], v);
                if (targets.offset[kParticleStreamSpeed1] >= 0)
                    Put(patch = record + targets.offset[kParticleStreamSpeed1], std::sqrt(Dot(v, v)));
                if (targets.offset[kParticleStreamCenterPosition] >= 0)
                    Put(patch = record + targets.offset[kParticleStreamCenterPosition], m.t);
                Put(at, record, run.recordSize);
            }
        }
    }

    // An instanced run writes its records through the vertices pointer and uses neither writer nor
    // indices.
    template<MeshParticleBasisForm kForm, bool kSeveral>
    void Generate(const CopyRun& run, const MeshParticleRun& inputs, VertexWriter writer, uint8_t* vertices, uint8_t* indices)
    {
        if (run.job.instanced)
            WriteInstances<kForm, kSeveral>(run, inputs, vertices);
        else
            CopyParticles<kForm, kSeveral>(run, inputs, writer, vertices, indices);
    }

    template<MeshParticleBasisForm kForm>
    void GenerateForm(const CopyRun& run, const MeshParticleRun& inputs, VertexWriter writer, uint8_t* vertices, uint8_t* indices)
    {
        if (run.job.meshSet.meshCount == 1)
            Generate<kForm, false>(run, inputs, writer, vertices, indices);
        else
            Generate<kForm, true>(run, inputs, writer, vertices, indices);
    }
}

uint32_t GetMeshParticleVertexLimit()
{
    // The copies compare with >=, so under the 16-bit limit one renderer's copies total at most
    // 65,534 vertices.
    return GetGraphicsCaps().has32BitIndexBuffer ? 0xFFFFFFFFu : 0xFFFFu;
}

void GenerateMeshParticleGeometry(const ParticleSystemGeometryJob& job, const ParticleGeometryScratch& scratch, uint8_t* vertices, uint8_t* indices)
{
    using namespace MeshParticleCopies;
    const ParticleMeshSet& set = job.meshSet;
    const ParticleBuffer& buffer = *job.buffer;
    const ParticleRendererSettings& settings = job.settings;
    const ParticleGeometryConstants& constants = job.constants;
    const size_t n = buffer.GetParticleCount();
    if (set.meshCount <= 0 || n == 0 || (job.instanced == 0 && indices == nullptr))
        return;

    const bool custom = settings.useCustomVertexStreams;
    const uint32_t recordSize = custom ? settings.layout.recordSize : 0;
    dynamic_array<uint8_t> records(job.label);
    ParticleVertexStreamTargets targets;
    if (custom)
    {
        // Room for the count rounded up to 4 records plus 16 bytes: 5 particles with 20-byte
        // records take 8 x 20 + 16 = 176. Zeroing makes bytes that no stream fills go out as
        // zeros.
        records.resize_initialized(((n + 3) & ~size_t(3)) * recordSize + 16, 0);
        WriteParticleStreamRecords(settings.layout.activeStreams, records.data(), recordSize, buffer.GetStreams().hasRotation3D, constants, set.meshCount,
                                   buffer, scratch, targets, job.instanced != 0);
    }
    else
    {
        // No records means no offsets, hence -1 throughout; present still has to be filled, as it
        // picks the vertex writer further down.
        std::fill(std::begin(targets.offset), std::end(targets.offset), int16_t(-1));
        std::fill(std::begin(targets.present), std::end(targets.present), false);
        ForEachParticleVertexStream(settings.layout.activeStreams, [&](ParticleSystemVertexStream id) {
            if (id <= kParticleStreamColor)
                targets.present[id] = true;
        });
    }

    // A mesh without shared data keeps its default channels: the null position makes CopyParticles
    // pass over its particles.
    MeshChannels channels[kParticleMeshSetCapacity];
    const uint32_t uvSets = std::min<uint32_t>(settings.layout.uvStreamCount, kMaxUVSets);
    for (int k = 0; k < set.meshCount; ++k)
        if (const SharedMeshData* data = set.meshes[k].rendering.shared)
            channels[k].Init(data->GetVertexData(), uvSets);

    SheetMapping sheet;
    sheet.channelMask = constants.GetUVChannelMask();
    sheet.tilesX = constants.GetTilesX();
    sheet.tilesY = constants.GetTilesY();
    sheet.totalFrames = constants.totalFrames;
    sheet.sprites = job.modules != nullptr && job.modules->uv.mode == kUVModeSprites;
    sheet.table = job.sprites;
    sheet.tableSize = job.spriteCount;
    // An empty sprite table or a tile count of 0 has no frame to map onto.
    const bool mappable = sheet.sprites ? sheet.tableSize != 0 : sheet.tilesX != 0 && sheet.tilesY != 0;
    // MapUV divides by the tile counts and subtracts 1 from the table size, so it runs only when
    // the ones it uses are not 0; otherwise UVs go out unmapped.
    sheet.animated = (constants.flags & kParticleAnimatedUVs) != 0 && mappable;

    // The sheet is copied into the run, so it has to be complete by now; records must not be
    // resized afterwards, because the run holds its data pointer.
    const CopyRun run{job, scratch, buffer, channels, targets, records.data(), recordSize, uvSets, custom, sheet};
    const bool normal = targets.present[kParticleStreamNormal], tangent = targets.present[kParticleStreamTangent];
    const bool color = targets.present[kParticleStreamColor];
    const VertexWriter writer = sheet.animated ? ChooseWriter<true>(normal, tangent, color) : ChooseWriter<false>(normal, tangent, color);
    const MeshParticleRun inputs = PrepareMeshParticleRun(constants, settings, job.modules);
    switch (inputs.form)
    {
        case MeshParticleBasisForm::kFacing: GenerateForm<MeshParticleBasisForm::kFacing>(run, inputs, writer, vertices, indices); break;
        case MeshParticleBasisForm::kVelocity: GenerateForm<MeshParticleBasisForm::kVelocity>(run, inputs, writer, vertices, indices); break;
        default: GenerateForm<MeshParticleBasisForm::kGiven>(run, inputs, writer, vertices, indices); break;
    }
}
