/*
 * Turns a sprite's borders, pivot and draw size into textured quads in two stages. PrepareGeometry
 * works out the sections, counts their quads and sizes the mesh buffers; ScheduleGeometryJob then
 * copies the plan to the heap, and a job writes vertices and indices through GenerateGeometry. The
 * two stages must run in that order, because the job fills buffers it never resizes. One reference
 * to the mesh data travels with the work: from the caller into the plan, from there into the job's
 * copy, and it is released once the quads are written. When the counts are zero or over the
 * limits, a single stretched quad is written at once and no job is needed.
 */
#include "Runtime/2D/Tiling/SpriteTiling.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/Tiling/SpriteTilingCounts.h"
#include "Runtime/2D/Utility/SpriteUtility.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"

#include <cstring>
#include <new>

#define TRELM_LOG_SOURCE "Runtime/2D/SpriteTiling/SpriteTiling"

namespace SpriteTiling
{
    namespace
    {
        // Indices are 16 bits wide, so vertex numbers have to fit uint16_t. Quads take 4 vertices
        // and 6 indices, so the largest accepted mesh has 16383 quads: 65532 vertices and 98298
        // indices. The vertex limit is therefore the one reached first.
        const uint32_t kMaxVertices = 0xFFFE;
        const uint32_t kMaxIndices = 0x2FFFC;

        // Replaces the whole list, so a mesh that is generated again still ends up with one
        // submesh. The bounds are set to an empty box at the origin.
        void SetSingleSubMesh(SharedMeshData& mesh, uint32_t indexCount, uint32_t vertexCount)
        {
            SubMesh subMesh;
            subMesh.indexCount = indexCount;
            subMesh.topology = kPrimitiveTriangles;
            subMesh.vertexCount = vertexCount;
            subMesh.localAABB = AABB(Vector3f::zero, Vector3f::zero);
            mesh.subMeshes.clear();
            mesh.subMeshes.push_back(subMesh);
        }

        // Holds raw pointers into the mesh's buffers, so it has to be built after the vertex and
        // index counts are set; resizing afterwards may move the memory under it.
        struct MeshWriter
        {
            uint8_t* positions;
            uint32_t positionStride;
            uint8_t* uvs;
            uint32_t uvStride;
            uint16_t* indices;

            explicit MeshWriter(SharedMeshData& mesh)
            {
                VertexData& data = mesh.GetVertexData();
                positions = data.GetChannelDataStrided(kShaderChannelVertex, 0, positionStride);
                uvs = data.GetChannelDataStrided(kShaderChannelTexCoord0, 0, uvStride);
                indices = reinterpret_cast<uint16_t*>(mesh.indexBuffer.data());
            }

            void Vertex(uint32_t vertex, float x, float y, float u, float v) const
            {
                // The position channel takes three floats, hence the zero z. The bytes are copied
                // at a stride because the channels may be interleaved.
                const float position[3] = { x, y, 0.f };
                const float uv[2] = { u, v };
                memcpy(positions + size_t(vertex) * positionStride, position, sizeof(position));
                memcpy(uvs + size_t(vertex) * uvStride, uv, sizeof(uv));
            }

            // Here first is a position in the index buffer, not a quad number, so callers advance
            // it by 6 for each quad.
            void Indices(uint32_t first, const uint16_t (&values)[6]) const { memcpy(indices + first, values, sizeof(values)); }
        };

        // The size keeps its sign, so a negative draw size mirrors this quad, whereas
        // ComputeSections takes the absolute size and shifts the grid. A zero size still yields
        // four vertices, all at the origin point.
        void WriteFallbackQuad(SharedMeshData& mesh, const Vector2f& origin, const Vector2f& size, const float (&uv)[4])
        {
            SpriteUtility::SetMeshVertexCount(mesh, 4);
            SpriteUtility::SetMeshIndexCount(mesh, 6);
            const MeshWriter writer(mesh);
            writer.Vertex(0, origin.x, origin.y, uv[0], uv[1]);
            writer.Vertex(1, origin.x, origin.y + size.y, uv[0], uv[3]);
            writer.Vertex(2, origin.x + size.x, origin.y + size.y, uv[2], uv[3]);
            writer.Vertex(3, origin.x + size.x, origin.y, uv[2], uv[1]);
            writer.Indices(0, { 0, 1, 3, 1, 2, 3 });
            SetSingleSubMesh(mesh, 6, 4);
        }

        // Owns the heap copy of the plan. The mesh reference goes first, while the plan can still
        // be read; the explicit destructor call then pairs with the placement new in
        // ScheduleGeometryJob.
        void RunGeometryJob(void* userData)
        {
            SpriteTilingPlan* plan = static_cast<SpriteTilingPlan*>(userData);
            GenerateGeometry(*plan);
            SharedObject::Release(plan->meshData);
            plan->~SpriteTilingPlan();
            TRELM_FREE(kMemTempJobAlloc, plan);
        }

        // Fraction of the last tile along an axis: whole unless continuous.
        float TileFraction(float remaining, bool continuous) { return remaining > 1 ? 1.f : (continuous ? remaining : 1.f); }
    }

    bool PrepareGeometry(SharedMeshData* meshData, const Vector2f& drawSize, int32_t drawMode, bool adaptive, const SpriteTilingSource& sprite,
        SpriteTilingPlan& plan, float threshold)
    {
        // Borders and size are divided by this value, so it must not be zero: 8 pixels at 32
        // pixels per unit become 0.25.
        const float ppu = sprite.pixelsPerUnit;
        const Vector4f border(sprite.border.x / ppu, sprite.border.y / ppu, sprite.border.z / ppu, sprite.border.w / ppu);
        plan.spriteSize = Vector2f(sprite.rectSize.x / ppu, sprite.rectSize.y / ppu);
        // Puts the pivot at the local origin: with pivot 0.5 and a draw width of 2.5 the grid
        // starts at -1.25.
        const Vector2f origin(-sprite.pivot.x * drawSize.x, -sprite.pivot.y * drawSize.y);
        ComputeSections(border, origin, drawSize, plan.spriteSize, plan.sections, plan.sectionCount);
        plan.adaptiveThreshold = threshold;
        plan.adaptive = adaptive;
        uint32_t vertexCount = 0, indexCount = 0;
        CountGeometry(plan.sections, plan.sectionCount, drawMode, adaptive, threshold, vertexCount, indexCount);
        if (vertexCount >= 1 && vertexCount <= kMaxVertices && indexCount >= 1 && indexCount <= kMaxIndices)
        {
            memcpy(plan.uvRect, sprite.uvRect, sizeof(plan.uvRect));
            // The plan takes the reference only on this path. Its drawMode is left unset here and
            // is filled in by ScheduleGeometryJob.
            plan.meshData = meshData;
            SpriteUtility::SetMeshVertexCount(*meshData, vertexCount);
            SpriteUtility::SetMeshIndexCount(*meshData, indexCount);
            return true;
        }
        // Zero counts, as a zero draw size gives, are an ordinary case and fall through to the
        // quad without an error.
        if (vertexCount != 0 && indexCount != 0)
            TRELM_ERROR(
                "Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and %d indices", int(vertexCount), int(indexCount));
        // The quad has to be written before the release, which may drop the last reference to the
        // mesh.
        WriteFallbackQuad(*meshData, origin, drawSize, sprite.uvRect);
        SharedObject::Release(meshData);
        return false;
    }

    // Expects a plan for which PrepareGeometry returned true, with the same draw mode, since the
    // buffers were sized by the tile count of that mode.
    bool ScheduleGeometryJob(JobFence& fence, int32_t drawMode, SpriteTilingPlan& plan)
    {
        void* memory = AllocateLabelledAligned(sizeof(SpriteTilingPlan), kMemTempJobAlloc, 16, TRELM_LOG_SOURCE, __LINE__);
        // The job works on its own copy, so the caller's plan may go out of scope before the job
        // runs.
        SpriteTilingPlan* copy = new(memory) SpriteTilingPlan(plan);
        copy->drawMode = drawMode;
        // The reference has moved, not been duplicated; clearing it here leaves the job as its
        // only holder.
        plan.meshData = nullptr;
        SharedMeshData& mesh = *copy->meshData;
        // The submesh is described from the real buffer sizes before the job starts, so the job
        // itself touches only vertex and index bytes.
        SetSingleSubMesh(mesh, uint32_t(mesh.indexBuffer.size() / mesh.GetIndexSize()), mesh.GetVertexData().GetVertexCount());
        ScheduleJob(fence, RunGeometryJob, copy);
        return true;
    }

    // Writes the sections one after another with running vertex and index positions, so quad order
    // is section, then row, then column.
    void GenerateGeometry(const SpriteTilingPlan& plan)
    {
        SharedMeshData& mesh = *plan.meshData;
        const uint32_t vertexCapacity = mesh.GetVertexData().GetVertexCount();
        const uint32_t indexCapacity = uint32_t(mesh.indexBuffer.size() / sizeof(uint16_t));
        const MeshWriter writer(mesh);
        if (writer.positions == nullptr || writer.uvs == nullptr)
            return;
        const bool tiled = plan.drawMode == 2, continuous = tiled && !plan.adaptive;
        uint32_t vertices = 0, indices = 0;
        for (int32_t s = 0; s < plan.sectionCount; ++s)
        {
            const SpriteTilingSection& section = plan.sections[s];
            // In continuous mode these stay fractional: an extent of 2.5 over a source of 1 gives
            // 2.5, the loops below run for 0, 1 and 2, and the last pass sees 0.5 left.
            double nx = 1, ny = 1;
            Vector2f tile = section.destinationSize;
            if (tiled && plan.adaptive)
            {
                nx = TileCount(section.destinationSize.x, section.sourceSize.x, true, plan.adaptiveThreshold);
                ny = TileCount(section.destinationSize.y, section.sourceSize.y, true, plan.adaptiveThreshold);
                // Adaptive tiles are whole but stretched: 2.3 over a source of 1 with threshold
                // 0.5 gives two tiles, each 1.15 wide.
                tile = Vector2f(float(section.destinationSize.x / nx), float(section.destinationSize.y / ny));
            }
            else if (continuous)
            {
                nx = double(section.destinationSize.x) / section.sourceSize.x;
                ny = double(section.destinationSize.y) / section.sourceSize.y;
                tile = section.sourceSize;
            }
            // Rounding up matches what CountGeometry reserved. The sum is kept in double so that a
            // huge count cannot wrap, and it is tested for the whole section before its first
            // vertex is written.
            const double tiles = std::ceil(nx) * std::ceil(ny);
            TRELM_ERROR_FAIL_COND(double(vertices) + 4 * tiles > vertexCapacity || double(indices) + 6 * tiles > indexCapacity, "Only allocated %d,%d but needs %d, %d for Sprite tiling generation",
                int(vertexCapacity), int(indexCapacity), int(std::fmin(double(vertices) + 4 * tiles, 2e9)), int(std::fmin(double(indices) + 6 * tiles, 2e9)));
            const float uSpan = plan.uvRect[2] - plan.uvRect[0], vSpan = plan.uvRect[3] - plan.uvRect[1];
            // Maps the section's share of the sprite into the sprite's UV rectangle: an offset of
            // 0.25 in a sprite 1 wide with UVs 0 to 1 gives u = 0.25.
            const float uLo = plan.uvRect[0] + uSpan * (section.sourcePosition.x / plan.spriteSize.x);
            const float uHi = plan.uvRect[0] + uSpan * ((section.sourcePosition.x + section.sourceSize.x) / plan.spriteSize.x);
            const float vLo = plan.uvRect[1] + vSpan * (section.sourcePosition.y / plan.spriteSize.y);
            const float vHi = plan.uvRect[1] + vSpan * ((section.sourcePosition.y + section.sourceSize.y) / plan.spriteSize.y);
            const Vector2f& d = section.destinationPosition;
            for (int32_t j = 0; j < ny; ++j)
            {
                // The cut shortens position and UV by the same fraction, so a partial tile shows
                // part of the image instead of squeezing it.
                const float fy = TileFraction(float(ny - j), continuous);
                const float vTop = vLo + (vHi - vLo) * fy;
                for (int32_t i = 0; i < nx; ++i)
                {
                    const float fx = TileFraction(float(nx - i), continuous);
                    const float uRight = uLo + (uHi - uLo) * fx;
                    writer.Vertex(vertices + 0, d.x + tile.x * i, d.y + tile.y * j, uLo, vLo);
                    writer.Vertex(vertices + 1, d.x + tile.x * (i + fx), d.y + tile.y * j, uRight, vLo);
                    writer.Vertex(vertices + 2, d.x + tile.x * (i + fx), d.y + tile.y * (j + fy), uRight, vTop);
                    writer.Vertex(vertices + 3, d.x + tile.x * i, d.y + tile.y * (j + fy), uLo, vTop);
                    const uint16_t base = uint16_t(vertices);
                    // Vertices run lower-left, lower-right, upper-right, upper-left here, unlike
                    // the fallback quad. This index order gives both the same clockwise winding.
                    writer.Indices(indices, { base, uint16_t(base + 2), uint16_t(base + 1), base, uint16_t(base + 3), uint16_t(base + 2) });
                    vertices += 4;
                    indices += 6;
                }
            }
        }
    }
}
