#include "Runtime/2D/Renderer/SpriteRendererJobs.h"

#include "Runtime/2D/Renderer/SpriteBatchDraw.h"
#include "Runtime/2D/Renderer/SpriteNodeDraw.h"
#include "Runtime/2D/Renderer/SpriteNodeDrawState.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/Rendering/RenderNodes/InstancingProps.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePairCounts.h"
#include "Runtime/Rendering/RenderNodes/RenderNodePreparation.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeQueue.h"
#include "Runtime/Rendering/RenderNodes/RenderNodeRunCounts.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Threads/PrefetchForRead.h"
#include "Runtime/Threads/SharedObjectDeferredReferences.h"

#include <cmath>
#include <new>
#include <optional>

#define TRELM_LOG_SOURCE "Runtime/2D/Renderer/SpriteRendererJobs"

namespace SpriteRendererJobsDetail
{
    constexpr int kIncompleteMeshLine = 600;

    SpriteRenderer& RendererOf(const SceneNode& node)
    {
        return static_cast<SpriteRenderer&>(static_cast<Renderer&>(*node.renderer));
    }

    bool HasOneIndexedSubMesh(const SharedMeshData* data)
    {
        return data != nullptr && data->subMeshes.size() == 1 && data->subMeshes[0].indexCount != 0;
    }

    // The renderer's own geometry in the sliced and tiled modes when it has some, else the
    // sprite's. Reads only: the caller has finished or checked the tiling.
    const SpriteRenderData& RenderDataToDraw(const SpriteRenderer& renderer, const Sprite& sprite)
    {
        const SpriteRenderData* own = renderer.GetSlicedRenderData();
        if (renderer.GetDrawMode() != SpriteRenderer::kDrawSimple && own != nullptr && HasOneIndexedSubMesh(own->GetSharedData()))
            return *own;
        return sprite.GetRenderData();
    }

    // Ready without any work: no texture coordinates, mesh or upload to make, no tiling job to
    // run (scheduling belongs to the main thread, which owns the renderer's fence). Inline, as
    // the next few helpers: the job fill asks at every sprite.
    __attribute__((always_inline)) inline bool IsReadyForJob(const SpriteRenderer& renderer, const Sprite& sprite)
    {
        if (renderer.GetDrawMode() == SpriteRenderer::kDrawSimple)
            return sprite.IsRenderDataReady();
        if (renderer.IsTilingPending())
            return false;
        // Without a block of its own yet, the main thread decides (it falls back to the sprite's).
        const SpriteRenderData* own = renderer.GetSlicedRenderData();
        return own != nullptr && own->GetMeshBuffers() != nullptr && !own->AreBuffersDirty();
    }

    bool PrepareOnMainThread(SpriteRenderer& renderer, Sprite& sprite)
    {
        if (renderer.GetDrawMode() == SpriteRenderer::kDrawSimple)
            return sprite.PrepareRenderData(true);
        // Finishes and uploads the sliced or tiled geometry; without any it falls back to the
        // sprite's own, which is then prepared too.
        const SpriteRenderData* drawn = renderer.GetRenderDataToDraw();
        if (drawn == &sprite.GetRenderData())
            return sprite.PrepareRenderData(true);
        return drawn != nullptr;
    }

    // The drawn geometry, or null (renderer skipped; the warning when its mesh is not drawable
    // at all). Not referenced: the caller takes the reference when it writes a node.
    SharedMeshData* DrawableMesh(const SpriteRenderer& renderer, const SpriteRenderData& renderData)
    {
        SharedMeshData* data = const_cast<SharedMeshData*>(renderData.GetSharedData());
        if (data != nullptr && data->subMeshes.size() == 1 && !data->indexBuffer.empty())
            return data->GetVertexData().GetVertexCount() != 0 ? data : nullptr;
        TRELM_WARNING_AT_LINE(kIncompleteMeshLine, renderer.GetInstanceID(), "Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.");
        return nullptr;
    }

    // The material of the job's last node with a single one, found loaded and ready: the next
    // sprites with the same one (a field's sprites share it) copy its entry instead of looking
    // it up and checking it again. Materials do not change while the jobs run.
    struct RunMaterial
    {
        int32_t instanceID = 0;
        RenderNodeMaterial entry{ nullptr, -1 };
        RenderNodeRunReferences references;

        // The sprite renderer keeps the renderer's material list: read without the virtual calls.
        bool Holds(const SpriteRenderer& renderer) const
        {
            return instanceID != 0 && renderer.Renderer::GetMaterialCount() == 1 && renderer.Renderer::GetMaterialID(0) == instanceID;
        }

        void Remember(const SpriteRenderer& renderer, const RenderNodeMaterial* materials)
        {
            const bool single = renderer.Renderer::GetMaterialCount() == 1 && materials[0].sharedData != nullptr;
            instanceID = single ? renderer.Renderer::GetMaterialID(0) : 0;
            entry = single ? materials[0] : RenderNodeMaterial{ nullptr, -1 };
        }
    };

    void UpdateNodeBounds(const SpriteRenderer& renderer, const Sprite& sprite, RenderNode& node)
    {
        if (renderer.GetDrawMode() == SpriteRenderer::kDrawSimple)
            node.localAABB = sprite.GetBounds(renderer.GetFlipX(), renderer.GetFlipY(), true);
        else
            node.localAABB = MakePivotCentredBounds(renderer.GetLocalAABBForDrawMode(true), sprite.GetPivot(), renderer.GetFlipX(), renderer.GetFlipY());
        TransformBoxAbs(node.localAABB, node.worldMatrix, node.worldAABB);
    }

    // The sheet a node draws with: the renderer's own, or the sheet of equal content the fill's
    // previous node took (runSheet), so that a run of sprites of one texture holds one sheet.
    // The forward loop then tells the run's sheets equal by address, without reading each
    // renderer's sheet on the main thread, and the references to it are counted in one step.
    ShaderPropertySheet* SheetOfEqualContent(ShaderPropertySheet* own, ShaderPropertySheet*& runSheet)
    {
        if (runSheet != nullptr && own->GetHash() == runSheet->GetHash() && own->GetLayoutHash() == runSheet->GetLayoutHash() &&
            own->HasSameContent(*runSheet))
            return runSheet;
        runSheet = own;
        return own;
    }

    __attribute__((always_inline)) inline ShaderPropertySheet* SheetToDrawWith(ShaderPropertySheet* own, ShaderPropertySheet*& runSheet)
    {
        return own == nullptr || own == runSheet ? own : SheetOfEqualContent(own, runSheet);
    }

    // What a node takes from its sprite's drawn geometry.
    struct DrawnSprite
    {
        const Sprite* sprite = nullptr;
        SharedMeshData* mesh = nullptr;
        MeshBuffers* buffers = nullptr;
        uint32_t spriteID = 0;
    };

    // Simple sprites found ready with a drawable mesh, by address: a field's renderers cycle
    // through an atlas page's few dozen sprites, and each node otherwise went from the sprite to
    // its render data and mesh again. A sprite takes the first free slot of a few from its home
    // (with one slot each, sprites that shared it put each other out at every turn); one that
    // finds them all taken is not kept. Sprites do not change while the jobs run.
    class DrawnSprites
    {
    public:
        DrawnSprites() {}

        const DrawnSprite* Find(const Sprite* sprite) const
        {
            const uint32_t home = HomeOf(sprite);
            for (uint32_t probe = 0; probe < kProbes; ++probe)
            {
                const uint32_t index = (home + probe) & kSlotMask;
                if (!m_Taken.IsTaken(index))
                    return nullptr;
                if (m_Slots[index].sprite == sprite)
                    return &m_Slots[index];
            }
            return nullptr;
        }

        void Remember(const DrawnSprite& drawn)
        {
            const uint32_t home = HomeOf(drawn.sprite);
            for (uint32_t probe = 0; probe < kProbes; ++probe)
            {
                const uint32_t index = (home + probe) & kSlotMask;
                if (!m_Taken.IsTaken(index))
                {
                    m_Taken.Take(index);
                    m_Slots[index] = drawn;
                    return;
                }
            }
        }

    private:
        static constexpr uint32_t kSlotBits = 6;
        static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1u;
        static constexpr uint32_t kProbes = 4;

        static uint32_t HomeOf(const Sprite* sprite)
        {
            return uint32_t((uint64_t(reinterpret_cast<uintptr_t>(sprite)) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits));
        }

        // A job's table starts with no slot taken and its slots unwritten (a job cleared 2 KB).
        SharedObjectDeferredDetail::TakenSlots<(1u << kSlotBits)> m_Taken;
        union
        {
            DrawnSprite m_Slots[1u << kSlotBits];
        };
    };

    // Job state a fill carries from node to node of a run.
    struct JobRun
    {
        SharedObjectDeferredReferences references;
        // A sprite's mesh and buffers: pairs that a run cycles through.
        RenderNodePairReferences meshes;
        RenderNodeRunReferences sheetReferences;
        MaterialLookup lookup;
        RunMaterial material;
        DrawnSprites sprites;
    };

    // Writes the next node, with its references (run null: on the main thread, taken at once);
    // false (nothing written, nothing referenced) when the pages ran out. Inline in the fill's
    // loop, its one caller, which runs it for every sprite.
    __attribute__((always_inline)) inline bool FillNode(RenderNodePrepareThreadContext& context, const SceneNode& sceneNode, SpriteRenderer& renderer,
                                                        const Sprite& sprite, const DrawnSprite& drawn, JobRun* run, bool materialHeld,
                                                        ShaderPropertySheet*& runSheet)
    {
        // The material list and the sprite record in one block of the page.
        const int32_t materialCount = renderer.Renderer::GetMaterialCount();
        const uint32_t materialBytes = uint32_t(materialCount) * uint32_t(sizeof(RenderNodeMaterial));
        static_assert(sizeof(RenderNodeMaterial) % alignof(SpriteNodeData) == 0, "the sprite record follows the material list aligned");
        char* block = static_cast<char*>(context.pageBlock.Allocate(materialBytes + uint32_t(sizeof(SpriteNodeData))));
        if (block == nullptr)
            return false;
        RenderNodeMaterial* materials = materialCount > 0 ? reinterpret_cast<RenderNodeMaterial*>(block) : nullptr;
        void* storage = block + materialBytes;

        RenderNode& node = *context.NextNode();
        RenderNode::FillTransformAndBounds(renderer, sceneNode.layer, node, context.LODFadeOf(sceneNode));
        if (renderer.GetSpriteSortPoint() == SpriteRenderer::SortPoint::kPivot)
            UpdateNodeBounds(renderer, sprite, node);
        ShaderPropertySheet* custom = SheetToDrawWith(renderer.GetCustomProperties(), runSheet);
        if (run != nullptr)
            run->sheetReferences.Add(custom);
        else if (custom != nullptr)
            custom->AddRef();
        node.customProperties = custom;
        node.customPropertiesInfo = custom != nullptr ? custom->GetHash() << 1 : 0;
        node.customPropertiesExtra = custom != nullptr ? custom->GetLayoutHash() : 0;
        node.lodMask = sceneNode.lodMask;
        node.instanceID = renderer.GetInstanceID();
        if (run == nullptr)
            renderer.FillRenderNodeMaterialsWithCustomProps(materials);
        else if (materialHeld)
        {
            materials[0] = run->material.entry;
            run->material.references.Add(materials[0].sharedData);
        }
        else
        {
            renderer.FillRenderNodeMaterials(materials, run->references, run->lookup);
            run->material.Remember(renderer, materials);
        }
        node.materials = materials;
        node.materialCount = materialCount;
        node.assetID = drawn.spriteID;

        SharedMeshData* mesh = drawn.mesh;
        MeshBuffers* buffers = drawn.buffers;
        if (run != nullptr)
            run->meshes.Add(mesh, buffers);
        else
        {
            // On the main thread, which prepares the sprites' data as it goes: taken at once.
            mesh->AddRef();
            if (buffers != nullptr)
                buffers->AddRef();
        }
        ShaderPropertySheet* sheet = renderer.GetSecondaryTextures();
        if (sheet != nullptr && sheet->GetEntryCount() == 0)
            sheet = nullptr;
        if (sheet != nullptr)
            sheet->AddRef();
        const ColorRGBAf& color = renderer.GetColor();
        node.customData = new (storage) SpriteNodeData{ buffers, mesh, color, uint8_t(renderer.GetFlipX() ? 1 : 0), uint8_t(renderer.GetFlipY() ? 1 : 0),
                                                        renderer.GetMaskInteraction(), sheet };
        node.draw = DrawSpriteRenderNode;
        node.batchDraw = DrawSpriteRenderNodeBatch;
        node.cleanup = CleanupSpriteRenderNode;
        node.drawFlags = kSpriteBatchingKind;
        // Hashed when the renderer filled the sheet; computing it here would write a sheet
        // that other jobs' renderers may share.
        node.drawKey = sheet != nullptr ? sheet->GetHash() : 0;
        ++context.outputIndex;
        return true;
    }

    // A job's renderers lie all over the heap, each fill waiting on its renderer, then on what
    // that points to. Asked for in stages ahead of the fill: the renderer's words (up to the
    // sprite's tiling plan, which a simple sprite's fill does not read), then what they point
    // to, then the sheet's content; a stage past the renderer reads it, so only live sprites'.
    // A scene node points to the renderer's BaseRenderer part; the object's own header (its
    // vtable and instance ID, which the fill reads first) lies in the line before it.
    constexpr uint32_t kRendererAhead = 8;
    constexpr uint32_t kLinkedAhead = 4;
    constexpr uint32_t kSheetAhead = 2;
    // The nodes a job writes next: a 408-byte node is seven lines the fill's stores would each
    // wait to own.
    constexpr uint32_t kNodeAhead = 8;
    constexpr size_t kHeaderBytes = 64;
    constexpr size_t kRendererFillBytes = kHeaderBytes + sizeof(Renderer) + 96;

    __attribute__((always_inline)) inline const SpriteRenderer* LiveSpriteAt(const RenderNodePrepareThreadContext& context, uint32_t position)
    {
        const SceneNode& node = context.sceneNodes[context.indices[position]];
        if (node.IsRemovedWhileLocked() || node.renderer == nullptr || node.GetRendererType() != kRendererSprite)
            return nullptr;
        return &RendererOf(node);
    }

    // The live sprites of the positions the stages look at, each looked up once as the first
    // stage reaches it (the ring holds the positions from the current one to the first stage's).
    class PrefetchRing
    {
    public:
        explicit PrefetchRing(const RenderNodePrepareThreadContext& context)
        {
            for (uint32_t ahead = kSheetAhead; ahead < kRendererAhead; ++ahead)
                m_Sprites[(context.position + ahead) % kSize] = LiveAhead(context, context.position + ahead);
        }

        void Ahead(const RenderNodePrepareThreadContext& context)
        {
            const uint32_t position = context.position;
            const SpriteRenderer* first = LiveAhead(context, position + kRendererAhead);
            m_Sprites[(position + kRendererAhead) % kSize] = first;
            if (first != nullptr)
                PrefetchLines<kRendererFillBytes>(reinterpret_cast<const char*>(static_cast<const BaseRenderer*>(first)) - kHeaderBytes);
            if (const SpriteRenderer* linked = m_Sprites[(position + kLinkedAhead) % kSize])
                linked->PrefetchNodeFillData();
            if (const SpriteRenderer* sheetOwner = m_Sprites[(position + kSheetAhead) % kSize])
                if (const ShaderPropertySheet* sheet = sheetOwner->GetCustomProperties())
                    sheet->PrefetchContent();
        }

    private:
        static constexpr uint32_t kSize = 8;
        static_assert(kRendererAhead - kSheetAhead < kSize, "the ring holds every position a stage looks at");

        static const SpriteRenderer* LiveAhead(const RenderNodePrepareThreadContext& context, uint32_t position)
        {
            return position < context.endPosition ? LiveSpriteAt(context, position) : nullptr;
        }

        const SpriteRenderer* m_Sprites[kSize];
    };

    // run null: the main thread's fill, which prepares the sprites' data as it goes and takes
    // each reference at once. Each entry's scene node is looked up once for the type test, the
    // renderer and the node's words.
    void Fill(RenderNodePrepareThreadContext& context, JobRun* run)
    {
        const bool mainThread = run == nullptr;
        const int type = context.CurrentType();
        ShaderPropertySheet* runSheet = nullptr;
        std::optional<PrefetchRing> prefetch;
        if (!mainThread)
            prefetch.emplace(context);
        for (; context.position < context.endPosition; ++context.position)
        {
            const SceneNode& sceneNode = context.CurrentSceneNode();
            if (RenderNodePrepareThreadContext::TypeOf(sceneNode) != type)
                break;
            if (!mainThread)
            {
                prefetch->Ahead(context);
                // A job writes at most one node a position, in order, into its own slice.
                if (context.position + kNodeAhead < context.endPosition)
                    PrefetchLinesForWrite<sizeof(RenderNode)>(context.NextNode() + kNodeAhead);
            }
            SpriteRenderer& renderer = RendererOf(sceneNode);
            Sprite* sprite = renderer.GetCachedSprite();
            if (sprite == nullptr)
                continue;
            const bool materialHeld = !mainThread && run->material.Holds(renderer);
            const bool simple = renderer.GetDrawMode() == SpriteRenderer::kDrawSimple;
            const DrawnSprite* drawn = nullptr;
            if (mainThread)
            {
                if (!PrepareOnMainThread(renderer, *sprite))
                    continue;
            }
            else
            {
                drawn = simple ? run->sprites.Find(sprite) : nullptr;
                if ((drawn == nullptr && !IsReadyForJob(renderer, *sprite)) || !(materialHeld || renderer.AreMaterialsLoaded(run->lookup)))
                {
                    RenderNodePrepareContext::AddCustomNode(context);
                    continue;
                }
            }
            DrawnSprite found;
            if (drawn == nullptr)
            {
                const SpriteRenderData& renderData = RenderDataToDraw(renderer, *sprite);
                found.mesh = DrawableMesh(renderer, renderData);
                if (found.mesh == nullptr)
                    continue;
                found.sprite = sprite;
                found.buffers = const_cast<MeshBuffers*>(renderData.GetMeshBuffers());
                found.spriteID = sprite->GetSpriteID();
                // Kept only when drawable: a mesh that is not warns at each of its nodes.
                if (!mainThread && simple)
                    run->sprites.Remember(found);
                drawn = &found;
            }
            FillNode(context, sceneNode, renderer, *sprite, *drawn, run, materialHeld, runSheet);
        }
    }
}

AABB MakePivotCentredBounds(const AABB& local, const Vector2f& pivot, bool flipX, bool flipY)
{
    const Vector2f p(flipX ? 1.0f - pivot.x : pivot.x, flipY ? 1.0f - pivot.y : pivot.y);
    const Vector3f& centre = local.GetCenter();
    const Vector3f& extent = local.GetExtent();
    const Vector3f movedCentre((2.0f * p.x - 1.0f) * extent.x + centre.x, (2.0f * p.y - 1.0f) * extent.y + centre.y, centre.z);
    // Scaled from the whole size, not the half extent, as the sprite's own pivot-centred box:
    // a centred pivot keeps the box and a corner pivot doubles it, so it still holds the sprite.
    const Vector3f grownExtent((std::fabs(p.x - 0.5f) + 0.5f) * 2.0f * extent.x, (std::fabs(p.y - 0.5f) + 0.5f) * 2.0f * extent.y, extent.z);
    return AABB(movedCentre, grownExtent);
}

void PrepareSpriteRenderNodes(RenderNodePrepareThreadContext& context)
{
    SpriteRendererJobsDetail::Fill(context, nullptr);
}

void PrepareSpriteRenderNodesJob(RenderNodePrepareThreadContext& context)
{
    SpriteRendererJobsDetail::JobRun run;
    SpriteRendererJobsDetail::Fill(context, &run);
}

void CleanupSpriteRenderNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    SpriteNodeData* data = static_cast<SpriteNodeData*>(node.customData);
    if (data == nullptr)
        return;
    queue.ReleaseNodeReferences(data->sharedData, data->buffers);
    if (data->propertySheet != nullptr)
        queue.ReleaseNodeReference(data->propertySheet);
    data->~SpriteNodeData();
    node.customData = nullptr;
}

namespace
{
    void ReadSpriteInstance(const RenderNode& node, ColorRGBAf& color, bool& flipX, bool& flipY)
    {
        const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.customData);
        if (data == nullptr)
            return;
        color = data->color;
        flipX = data->flipX != 0;
        flipY = data->flipY != 0;
    }
}

void RegisterSpriteRendererCallbacks()
{
    InitSpriteShaderPropertyNames();
    SetInstancedSpriteSource(DrawSpriteRenderNode, ReadSpriteInstance);
    RegisterRendererTypeCallbacks(kRendererSprite, PrepareSpriteRenderNodes, PrepareSpriteRenderNodesJob, nullptr, nullptr, nullptr);
}
