// The canvas geometry job: every valid geometry item's vertices transformed into canvas space
// and its indices re-based onto its sub-batch, written into the mapped device buffers.
#include "Modules/UI/CanvasBatchJobs.h"

#include "Modules/UI/CanvasVertexLayout.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Float channels only; another format reads as absent (the defaults are written).
    struct ChannelReader
    {
        // Stays null when the channel is missing or not float, and Read then returns the fallback
        // alone.
        const uint8_t* data = nullptr;
        uint32_t stride = 0;
        uint32_t dimension = 0;

        ChannelReader(const VertexData& vertices, int channel, uint32_t firstVertex)
        {
            if (!vertices.HasChannel(channel))
                return;
            const ChannelInfo& info = vertices.GetChannel(channel);
            const uint8_t* base = vertices.GetChannelDataPtr(channel);
            if (base == nullptr || info.format != kVertexFormatFloat)
                return;
            stride = vertices.GetChannelStride(channel);
            dimension = info.GetDimension();
            // Offset to the item's first vertex, so Read takes indices relative to the item.
            data = base + size_t(firstVertex) * stride;
        }

        // count floats of vertex i, missing components from fallback.
        void Read(uint32_t i, float* out, uint32_t count, const float* fallback) const
        {
            // The fallback is written first and then covered by as many components as the channel
            // has. A two-component position keeps z = 0 from its fallback, and a three-component
            // tangent keeps w = -1. Components beyond count are not copied.
            for (uint32_t c = 0; c < count; ++c)
                out[c] = fallback[c];
            if (data != nullptr)
                std::memcpy(out, data + size_t(i) * stride, sizeof(float) * std::min(count, dimension));
        }
    };

    // Byte to channel value: divided by 255, red, green and blue linearised in linear space.
    struct ByteColorTables
    {
        float gamma[256];
        float linear[256];

        ByteColorTables()
        {
            // One entry for each byte value, so colouring a vertex costs table lookups instead of
            // a colour space conversion per component.
            for (int i = 0; i < 256; ++i)
            {
                gamma[i] = float(i) / 255.0f;
                linear[i] = GammaToLinearSpace(gamma[i]);
            }
        }
    };

    const ByteColorTables& GetByteColorTables()
    {
        // A function-local static is built once, on first use, and the language makes that hold
        // even when several job threads arrive together.
        static const ByteColorTables tables;
        return tables;
    }

    struct ColorReader
    {
        const uint8_t* data = nullptr;
        uint32_t stride = 0;
        bool isFloat = false;

        ColorReader(const VertexData& vertices, uint32_t firstVertex)
        {
            if (!vertices.HasChannel(kShaderChannelColor))
                return;
            const ChannelInfo& info = vertices.GetChannel(kShaderChannelColor);
            const uint8_t* base = vertices.GetChannelDataPtr(kShaderChannelColor);
            // Only four-component float or UNorm8 colours are read. For others data stays null,
            // and Source then returns white.
            if (base == nullptr || info.GetDimension() != 4 || (info.format != kVertexFormatFloat && info.format != kVertexFormatUNorm8))
                return;
            isFloat = info.format == kVertexFormatFloat;
            stride = vertices.GetChannelStride(kShaderChannelColor);
            data = base + size_t(firstVertex) * stride;
        }

        ColorRGBA32 Source(uint32_t i) const
        {
            // White is 1 in both tables, so a mesh without colours shows the item's colour
            // unchanged.
            if (data == nullptr)
                return ColorRGBA32(255, 255, 255, 255);
            if (!isFloat)
            {
                ColorRGBA32 c;
                std::memcpy(&c, data + size_t(i) * stride, 4);
                return c;
            }
            // Float colours are brought down to bytes because the caller uses the components as
            // indices into the 256-entry tables.
            ColorRGBAf c;
            std::memcpy(&c, data + size_t(i) * stride, sizeof(c));
            return ToColorRGBA32(c);
        }
    };

    // The item's source ranges lie inside its geometry.
    bool ItemIsReadable(const UIGeometryItem& item)
    {
        // The sums are made in 64 bits: a first vertex of 4294967295 plus a count of 2 would wrap
        // to 1 in 32 bits and pass. Indices take two bytes each, so 3 indices from byte 6 need an
        // index buffer of at least 12 bytes.
        const SharedMeshData& geometry = *item.geometry;
        const uint64_t vertices = geometry.GetVertexData().GetVertexCount();
        return geometry.indexFormat == kIndexFormat16 && uint64_t(item.firstVertex) + item.vertexCount <= vertices &&
               uint64_t(item.firstIndexByte) + uint64_t(item.indexCount) * 2 <= geometry.indexBuffer.size() &&
               geometry.GetVertexData().HasChannel(kShaderChannelVertex);
    }

    struct GeometryWriter
    {
        // The output is interleaved in a fixed order: position 12 bytes, normal 12, tangent 16,
        // colour 4, first UV 8, then 8 for each further UV set. Normal, tangent and the further
        // UVs appear only when flagged. Stride has to agree with the flags: 24 bytes with none, 52
        // with normal and tangent.
        uint8_t* vertexOut;
        uint16_t* indexOut;
        int32_t flags;
        uint32_t stride;
        bool linear;

        // Source channels are read relative to the item's first vertex and written from vertexBase
        // on, which counts vertices from the start of the whole output buffer. The caller has
        // already checked both ranges.
        void WriteVertices(const UIGeometryItem& item, uint32_t vertexBase)
        {
            const VertexData& source = item.geometry->GetVertexData();
            const ChannelReader position(source, kShaderChannelVertex, item.firstVertex);
            const ChannelReader normal(source, kShaderChannelNormal, item.firstVertex);
            const ChannelReader tangent(source, kShaderChannelTangent, item.firstVertex);
            const ChannelReader uv[4] = { { source, kShaderChannelTexCoord0, item.firstVertex }, { source, kShaderChannelTexCoord1, item.firstVertex },
                                          { source, kShaderChannelTexCoord2, item.firstVertex }, { source, kShaderChannelTexCoord3, item.firstVertex } };
            const ColorReader color(source, item.firstVertex);
            const ByteColorTables& tables = GetByteColorTables();
            // The choice of table concerns red, green and blue. Alpha is opacity, not a colour,
            // and goes through the plain table in both cases.
            const float* rgbTable = linear ? tables.linear : tables.gamma;
            static const float kZero[4] = { 0, 0, 0, 0 };
            static const float kNormal[3] = { 0, 0, -1 };
            static const float kTangent[4] = { 1, 0, 0, -1 };
            // Entry k belongs to uv[k + 1], since the first UV set is written without a flag.
            const int32_t uvFlags[3] = { UI::kCanvasChannelTexCoord1, UI::kCanvasChannelTexCoord2, UI::kCanvasChannelTexCoord3 };

            for (uint32_t i = 0; i < item.vertexCount; ++i)
            {
                uint8_t* out = vertexOut + size_t(vertexBase + i) * stride;
                float p[3];
                position.Read(i, p, 3, kZero);
                const Vector3f world = item.transform.MultiplyPoint3x4(Vector3f(p[0], p[1], p[2]));
                std::memcpy(out, &world, 12);
                out += 12;
                if (flags & UI::kCanvasChannelNormal)
                {
                    float n[3];
                    normal.Read(i, n, 3, kNormal);
                    // A direction has no position, so the 3x3 part is used and the translation is
                    // left out.
                    const Vector3f v = item.transform.MultiplyVector3x3(Vector3f(n[0], n[1], n[2]));
                    std::memcpy(out, &v, 12);
                    out += 12;
                }
                if (flags & UI::kCanvasChannelTangent)
                {
                    float t[4];
                    tangent.Read(i, t, 4, kTangent);
                    const Vector3f v = item.transform.MultiplyVector3x3(Vector3f(t[0], t[1], t[2]));
                    // The w of a tangent is the sign that gives the bitangent its side, so it
                    // passes through untransformed.
                    const float written[4] = { v.x, v.y, v.z, t[3] };
                    std::memcpy(out, written, 16);
                    out += 16;
                }
                const ColorRGBA32 c = color.Source(i);
                // The source colour is multiplied by the item's colour as floats and packed back
                // to bytes. Without linear colours, a byte of 128 and an item component of 0.5
                // give 128 / 255 * 0.5, about 0.251, which is 64 as a byte.
                const ColorRGBAf tinted(rgbTable[c.r] * item.color.x, rgbTable[c.g] * item.color.y, rgbTable[c.b] * item.color.z,
                                        tables.gamma[c.a] * item.color.w);
                const ColorRGBA32 packed = ToColorRGBA32(tinted);
                std::memcpy(out, &packed, 4);
                out += 4;
                float u[2];
                uv[0].Read(i, u, 2, kZero);
                std::memcpy(out, u, 8);
                out += 8;
                for (int k = 0; k < 3; ++k)
                    if (flags & uvFlags[k])
                    {
                        uv[k + 1].Read(i, u, 2, kZero);
                        std::memcpy(out, u, 8);
                        out += 8;
                    }
            }
        }

        // Indices outside the item's vertex range (data the renderer did not check) point at
        // its first vertex.
        void WriteIndices(const UIGeometryItem& item, uint32_t vertexBase, uint32_t indexBase)
        {
            const uint8_t* source = item.geometry->indexBuffer.data() + item.firstIndexByte;
            for (uint32_t i = 0; i < item.indexCount; ++i)
            {
                uint16_t index;
                std::memcpy(&index, source + size_t(i) * 2, 2);
                // Indices are re-based from the source mesh to the sub-batch. With firstVertex 10,
                // source index 12 is local vertex 2; with vertexBase 70000 and a sub-batch base of
                // 69990, it is written as 12. Counting from the sub-batch keeps the value within
                // 16 bits even when the whole buffer holds more than 65536 vertices.
                uint32_t local = uint32_t(index) - item.firstVertex;
                if (index < item.firstVertex || local >= item.vertexCount)
                    local = 0;
                indexOut[indexBase + i] = uint16_t(vertexBase + local - item.subBatchBaseVertex);
            }
        }

        // An unreadable item keeps its place with zero vertices and degenerate triangles.
        void WriteEmpty(const UIGeometryItem& item, uint32_t vertexBase, uint32_t indexBase)
        {
            // The item's full counts are still filled, because the items after it are placed
            // behind them. With all its indices on one vertex, each triangle has no area.
            std::memset(vertexOut + size_t(vertexBase) * stride, 0, size_t(item.vertexCount) * stride);
            for (uint32_t i = 0; i < item.indexCount; ++i)
                indexOut[indexBase + i] = uint16_t(vertexBase - item.subBatchBaseVertex);
        }
    };
}

namespace UI
{
    // The job owns what it is given: it frees data, the context and the items, and gives up one
    // geometry reference for each valid item. The caller must not touch any of them once the job
    // may have run.
    void WriteCanvasGeometryJob(UIGeometryJobData* data)
    {
        // The items are the batch job's to change until its fence completes, so nothing in the
        // context is read before this.
        SyncFence(data->batchJobFence);
        UIBatchJobContext& context = *data->context;
        UIGeometryItem* items = context.items;
        const int32_t count = items != nullptr ? context.elementCount : 0;
        // Without mapped memory, or with a stride of 0 that could not be divided by, nothing is
        // written. The releases and frees below still have to run.
        if (data->output.vertices != nullptr && data->output.indices != nullptr && data->vertexStride != 0)
        {
            GeometryWriter writer{ static_cast<uint8_t*>(data->output.vertices), static_cast<uint16_t*>(data->output.indices), data->channelFlags,
                                   data->vertexStride, data->linearColors };
            // Room is counted in whole vertices: 100 bytes at a stride of 24 hold 4.
            const uint64_t vertexRoom = data->output.vertexSize / data->vertexStride;
            const uint64_t indexRoom = data->output.indexSize / 2;
            uint32_t vertexBase = 0;
            uint32_t indexBase = 0;
            for (int32_t i = 0; i < count; ++i)
            {
                const UIGeometryItem& item = items[i];
                // An invalid item takes no space, so the bases do not move for it. It holds no
                // reference to release either, as the loop at the end shows.
                if (!item.valid)
                    continue;
                // Writing stops at the first item that does not fit. Skipping just that one would
                // put later items at offsets other than the ones counted for them.
                if (uint64_t(vertexBase) + item.vertexCount > vertexRoom || uint64_t(indexBase) + item.indexCount > indexRoom)
                    break;
                if (ItemIsReadable(item))
                {
                    writer.WriteVertices(item, vertexBase);
                    writer.WriteIndices(item, vertexBase, indexBase);
                }
                else
                    writer.WriteEmpty(item, vertexBase, indexBase);
                vertexBase += item.vertexCount;
                indexBase += item.indexCount;
            }
        }
        // A separate pass over all items, so that those left unwritten by the early stop or by
        // missing output are released too.
        for (int32_t i = 0; i < count; ++i)
            if (items[i].valid)
                SharedObject::Release(items[i].geometry);
        // The order matters: the context pointer is read out of data, so data goes last.
        FreeLabelled(items, kMemTempJobAlloc);
        FreeLabelled(data->context, kMemTempJobAlloc);
        FreeLabelled(data, kMemTempJobAlloc);
    }
}
