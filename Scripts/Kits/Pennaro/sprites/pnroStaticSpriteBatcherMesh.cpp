// The static batcher's render mesh: each drawn entry's geometry from the sprite mesh builder or
// the text geometry builder, placed in the batcher's space and merged into one mesh with one
// sub-mesh per run of consecutive entries sharing a material.
#include "Scripts/Kits/Pennaro/sprites/pnroStaticSpriteBatcher.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteMeshBuilder.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextMeshBuilder.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"

#include <limits>
#include <string>
#include <vector>

namespace Pennaro
{
using Builder = pnroSpriteMeshBuilder;
using TextBuilder = pnroTextMeshBuilder;

namespace
{
// Merges the drawn entries into renderMesh and gives the renderer one material per sub-mesh.
// BuildRenderMesh walks the entries three times: to find which optional vertex channels are
// needed, to count each entry's vertices and indices, and to write them. The writing walk builds
// an entry in scratch arrays, places its vertices into the merged arrays and adds its indices to
// the current material run. It uses sprites and fonts without testing them, because the counting
// walk gave entries lacking one a count of zero. TextFont makes that test for text.
template<class T>
Tarnix::ArrayOf<T>* NewArray(int32_t count)
{
    return Tarnix::ArrayOf<T>::New(count);
}

// A text entry's record and its effective font; null font when the record has none.
pnroFontData* TextFont(Tarnix::List<pnroTextRecord*>* records, pnroBatchEntry& entry, pnroTextRecord*& record)
{
    if (records == nullptr)
        RaiseNullReference();
    record = (*records)[entry.textIndex];
    // record is set even when null is returned, so a caller has to go by the returned font, not by
    // record.
    if (record == nullptr || !IsLive(record->fontAsset))
        return nullptr;
    pnroFontData* font = record->fontAsset->GetEffective();
    return IsLive(font) ? font : nullptr;
}

TE::Color32 Bytes(TE::Color c)
{
    return TE::ToColor32(c);
}

// The record's tints over the colours the glyphs were written with: the lower pair of every
// glyph quad takes the bottom tint when the record blends; premultiplied fonts scale r, g, b.
void TintText(Tarnix::ArrayOf<TE::Color32>* colours, pnroTextRecord& record, pnroFontData& font)
{
    const TE::Color32 top = Bytes(record.tintTop);
    const TE::Color32 bottom = record.tintGradient ? Bytes(record.tintBottom) : top;
    for (int32_t l = 0; l < LengthOf(colours); ++l)
    {
        // Vertices come four to a quad, so bit 1 picks the third and fourth of each: 2, 3, 6, 7
        // and so on. This needs the glyphs to start at index 0, as they do in a scratch array.
        const TE::Color32 t = (l & 2) != 0 ? bottom : top;
        TE::Color32& c = (*colours)[l];
        // Channels multiply as fractions of 255 and round down: 255 leaves the other value as it
        // is, 128 with 128 gives 16384 / 255 = 64.
        int32_t r = t.r * c.r / 255, g = t.g * c.g / 255, b = t.b * c.b / 255;
        const int32_t a = t.a * c.a / 255;
        // The tinted alpha is used, not the glyph's own: r 200 with a 128 becomes 25600 / 255 =
        // 100.
        if (font.colorsPremultiplied)
        {
            r = a * r / 255;
            g = a * g / 255;
            b = a * b / 255;
        }
        c = {uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
    }
}

// One entry's geometry at offset 0 of its own arrays, indices already counted from its first
// merged vertex.
struct Scratch
{
    Tarnix::ArrayOf<TE::Vector3>* positions;
    Tarnix::ArrayOf<TE::Vector2>* uvs;
    // Allocated for every entry because the glyph writer is always given one; copied to the merged
    // array only when the gradient channel is on.
    Tarnix::ArrayOf<TE::Vector2>* gradientUvs;
    Tarnix::ArrayOf<TE::Color32>* colours;
    // normals and tangents are null when no entry needs the channel. Only plain entries have them
    // written; the other kinds leave theirs as allocated.
    Tarnix::ArrayOf<TE::Vector3>* normals;
    Tarnix::ArrayOf<TE::Vector4>* tangents;
    Tarnix::ArrayOf<int32_t>* indices;
};

// A channel covers the whole merged mesh or is absent from it, so one entry that needs it turns it
// on for all.
struct Channels
{
    bool normals = false;
    bool tangents = false;
    bool gradientUvs = false;
};

// A run of consecutive entries sharing a material, and the indices they draw.
struct MaterialRun
{
    // Never null: an entry without a live material opens no run.
    Material* material;
    std::vector<int32_t> indices;
};
} // namespace

// Expects entries already sorted with the undrawn ones last. It changes the entries too: the
// bounds of the drawn ones are reset and rewritten here, and ShapeOf later reads them for box
// colliders.
void pnroStaticSpriteBatcher::BuildRenderMesh()
{
    const int32_t count = entries->Count();
    Channels channels;
    for (int32_t i = 0; i < count; ++i)
    {
        pnroBatchEntry& entry = EntryAt(i);
        if (pnroSpriteEntry* sprite = entry.GetSpriteEntry())
        {
            channels.normals = channels.normals || LengthOf(sprite->vertexNormals) > 0;
            channels.tangents = channels.tangents || LengthOf(sprite->vertexTangents) > 0;
        }
        pnroTextRecord* record = nullptr;
        if (entry.kind == pnroBatchKind::Text)
            if (pnroFontData* font = TextFont(textRecords, entry, record))
                channels.gradientUvs = channels.gradientUvs || font->hasGradients;
    }

    // Counts of the drawn entries (the sorted list ends with the undrawn ones).
    std::vector<std::pair<int32_t, int32_t>> counts;
    int64_t total = 0;
    for (int32_t i = 0; i < count && EntryAt(i).HasGeometry(); ++i)
    {
        pnroBatchEntry& entry = EntryAt(i);
        int32_t nv = 0;
        int32_t ni = 0;
        pnroSpriteEntry* sprite = entry.kind == pnroBatchKind::Text ? nullptr : entry.GetSpriteEntry();
        switch (entry.kind)
        {
            case pnroBatchKind::Plain:
                if (sprite != nullptr)
                    Builder::PlainCounts(nv, ni, sprite);
                break;
            case pnroBatchKind::Tiled:
                if (sprite != nullptr)
                    Builder::TiledCounts(nv, ni, sprite, entry.size);
                break;
            case pnroBatchKind::Sliced:
                if (sprite != nullptr)
                    Builder::SlicedCounts(nv, ni, sprite, entry.HasOption(pnroBatchOption::BorderOnly));
                break;
            case pnroBatchKind::Clipped:
                if (sprite != nullptr)
                    Builder::ClippedCounts(nv, ni, sprite);
                break;
            case pnroBatchKind::Text:
            {
                pnroTextRecord* record = nullptr;
                if (pnroFontData* font = TextFont(textRecords, entry, record))
                    TextBuilder::GeometryCounts(TextBuilder::PrepareInput(record, font, entry.text), nv, ni);
                break;
            }
            default:
                break;
        }
        // Entries with nothing to draw are pushed as zeros too, so counts[i] keeps belonging to
        // EntryAt(i).
        counts.push_back({nv, ni});
        total += nv;
    }
    if (total > std::numeric_limits<int32_t>::max())
    {
        LogError("pnroStaticSpriteBatcher on '" + Utf8(GetGameObject()->GetName()) + "': its entries need " + std::to_string(total) +
                 " vertices, more than one mesh holds; nothing is drawn");
        // With no counts the writing loop does not run, so the mesh gets empty arrays and the
        // renderer no materials instead of keeping the last build's.
        counts.clear();
        total = 0;
    }

    const int32_t vertices = int32_t(total);
    auto* positions = NewArray<TE::Vector3>(vertices);
    auto* uvs = NewArray<TE::Vector2>(vertices);
    auto* colours = NewArray<TE::Color32>(vertices);
    auto* normals = channels.normals ? NewArray<TE::Vector3>(vertices) : nullptr;
    auto* tangents = channels.tangents ? NewArray<TE::Vector4>(vertices) : nullptr;
    auto* gradientUvs = channels.gradientUvs ? NewArray<TE::Vector2>(vertices) : nullptr;

    TE::Matrix4x4 batch = TE::Matrix4x4::GetIdentity();
    batch.m00 = batchScale.x;
    batch.m11 = batchScale.y;
    batch.m22 = batchScale.z;
    const bool flatten = HasOption(pnroBatcherOption::FlattenDepth);
    // The builder writes at unit scale and entry.meshScale is applied at placement, so the bounds
    // it gives stay unscaled; BuildMeshCollider passes meshScale on with them.
    const TE::Vector3 one{1.0f, 1.0f, 1.0f};

    std::vector<MaterialRun> runs;
    Material* current = nullptr;
    bool unmaterialled = false;
    int32_t vo = 0;
    for (int32_t i = 0; i < int32_t(counts.size()); ++i)
    {
        pnroBatchEntry& entry = EntryAt(i);
        Material* material = GetEntryMaterial(&entry);
        material = IsLive(material) ? material : nullptr;
        // Runs are consecutive entries of one material; entries without one draw no triangles.
        if (runs.empty() ? material != nullptr : material != current)
        {
            // Null is remembered as well: in A, none, A the second A differs from current and
            // opens a new run, although its material is that of the last run.
            current = material;
            if (material != nullptr)
                runs.push_back({material, {}});
        }
        unmaterialled = unmaterialled || material == nullptr;

        const int32_t nv = counts[size_t(i)].first;
        const int32_t ni = counts[size_t(i)].second;
        Scratch scratch{NewArray<TE::Vector3>(nv), NewArray<TE::Vector2>(nv), NewArray<TE::Vector2>(nv), NewArray<TE::Color32>(nv),
                        channels.normals ? NewArray<TE::Vector3>(nv) : nullptr, channels.tangents ? NewArray<TE::Vector4>(nv) : nullptr,
                        NewArray<int32_t>(ni)};
        // Cleared first so that a kind that writes no bounds, or an entry with nothing to draw,
        // does not keep those of an earlier build.
        entry.boundsCentre = {};
        entry.boundsHalfSize = {};
        pnroSpriteEntry* sprite = entry.kind == pnroBatchKind::Text ? nullptr : entry.GetSpriteEntry();
        // Zero counts stand for a missing sprite or font, and the cases below use both untested.
        if (nv > 0 || ni > 0)
            switch (entry.kind)
            {
                case pnroBatchKind::Plain:
                    Builder::WritePlainGeometry(scratch.positions, scratch.uvs, scratch.normals, scratch.tangents, 0, sprite, one);
                    // Written at 0 of the scratch array but counted from vo, so they can join a
                    // run unchanged: a quad after four merged vertices gets 4, 7, 5, 6, 7, 4.
                    Builder::WritePlainIndices(scratch.indices, 0, vo, sprite);
                    break;
                case pnroBatchKind::Tiled:
                    Builder::WriteTiledGeometry(scratch.positions, scratch.uvs, 0, entry.boundsCentre, entry.boundsHalfSize, sprite, entry.anchor, one,
                                                entry.size, entry.depthOffset, entry.depthHalfSize);
                    Builder::WriteTiledIndices(scratch.indices, 0, vo, sprite, entry.size);
                    break;
                case pnroBatchKind::Sliced:
                    Builder::WriteSlicedGeometry(scratch.positions, scratch.uvs, 0, entry.boundsCentre, entry.boundsHalfSize, sprite, entry.anchor, one,
                                                 entry.size, entry.shapeA, entry.shapeB, entry.depthOffset, entry.depthHalfSize);
                    Builder::WriteSlicedIndices(scratch.indices, 0, vo, sprite, entry.HasOption(pnroBatchOption::BorderOnly));
                    break;
                case pnroBatchKind::Clipped:
                    Builder::WriteClippedGeometry(scratch.positions, scratch.uvs, 0, entry.boundsCentre, entry.boundsHalfSize, sprite, one, entry.shapeA,
                                                  entry.shapeB, entry.depthOffset, entry.depthHalfSize);
                    Builder::WriteClippedIndices(scratch.indices, 0, vo, sprite);
                    break;
                case pnroBatchKind::Text:
                {
                    pnroTextRecord* record = nullptr;
                    pnroFontData* font = TextFont(textRecords, entry, record);
                    pnroTextGeometryInput* input = TextBuilder::PrepareInput(record, font, entry.text);
                    TextBuilder::BuildGlyphGeometry(scratch.positions, scratch.uvs, scratch.gradientUvs, scratch.colours, 0, input);
                    if (!font->channelPacked)
                        TintText(scratch.colours, *record, *font);
                    TextBuilder::BuildQuadIndices(scratch.indices, 0, vo, input);
                    break;
                }
                default:
                    break;
            }
        // Text has its colours by now, and filling here would overwrite its tints. A dead
        // collection counts as not premultiplied.
        if (entry.kind != pnroBatchKind::Text && nv > 0)
            Builder::FillColors(scratch.colours, 0, nv, entry.tint, IsLive(entry.collection) && entry.collection->alphaPremultiplied);

        const TE::Matrix4x4 placement = batch * entry.localToBatch;
        for (int32_t l = 0; l < nv; ++l)
        {
            const int32_t d = vo + l;
            // Three steps in order: meshScale about the entry's own origin, localToBatch, then
            // batchScale. A corner at x -2 with meshScale.x 2 and a localToBatch that moves by 10
            // lands at x 6 before batchScale. Depth is dropped only after that, so a tilted entry
            // comes out flat.
            const TE::Vector3 p = placement.MultiplyPoint(TE::Vector3::Scale((*scratch.positions)[l], entry.meshScale));
            (*positions)[d] = {p.x, p.y, flatten ? 0.0f : p.z};
            (*uvs)[d] = (*scratch.uvs)[l];
            if (gradientUvs != nullptr)
                (*gradientUvs)[d] = (*scratch.gradientUvs)[l];
            (*colours)[d] = (*scratch.colours)[l];
            if (normals != nullptr)
                (*normals)[d] = entry.localRotation * (*scratch.normals)[l];
            if (tangents != nullptr)
            {
                // Only x, y and z form a direction to turn; w is carried over as it is.
                const TE::Vector4 t = (*scratch.tangents)[l];
                const TE::Vector3 turned = entry.localRotation * TE::Vector3{t.x, t.y, t.z};
                (*tangents)[d] = {turned.x, turned.y, turned.z, t.w};
            }
        }
        // The last run is this entry's own, since a change to a live material has just opened one.
        // Without a material the vertices stay in the mesh and only the triangles are left out, so
        // vo still moves on by nv.
        if (material != nullptr)
            runs.back().indices.insert(runs.back().indices.end(), scratch.indices->begin(), scratch.indices->end());
        vo += nv;
    }
    if (unmaterialled)
        LogError("pnroStaticSpriteBatcher on '" + Utf8(GetGameObject()->GetName()) +
                 "': some of its entries have no material; their triangles are left out");

    if (IsLive(renderMesh))
    {
        renderMesh->SetVertices(positions);
        renderMesh->SetUV(uvs);
        if (gradientUvs != nullptr)
            renderMesh->SetUV2(gradientUvs);
        renderMesh->SetColors32(colours);
        if (normals != nullptr)
            renderMesh->SetNormals(normals);
        if (tangents != nullptr)
            renderMesh->SetTangents(tangents);
        // Set before the triangles, because SetTriangles below addresses sub-meshes by index.
        renderMesh->SetSubMeshCount(int32_t(runs.size()));
        for (int32_t k = 0; k < int32_t(runs.size()); ++k)
        {
            const std::vector<int32_t>& list = runs[size_t(k)].indices;
            auto* triangles = NewArray<int32_t>(int32_t(list.size()));
            std::copy(list.begin(), list.end(), triangles->begin());
            renderMesh->SetTriangles(triangles, k);
        }
        renderMesh->RecalculateBounds();
    }
    TE::Renderer* renderer = GetComponent<TE::Renderer>();
    if (!IsLive(renderer))
        RaiseNullReference();
    // One slot per run in the same order, so material k draws sub-mesh k; a material with two runs
    // fills two slots.
    auto* materials = NewArray<Material*>(int32_t(runs.size()));
    for (int32_t k = 0; k < int32_t(runs.size()); ++k)
        Tarnix::Collector::StoreReference(&(*materials)[k], runs[size_t(k)].material);
    renderer->SetSharedMaterials(materials);
}
} // namespace Pennaro
