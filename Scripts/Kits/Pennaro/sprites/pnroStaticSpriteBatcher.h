#pragma once
// pnroStaticSpriteBatcher: many static sprites and texts drawn as one mesh on the batcher's own
// object. Its stored entries (pnroBatchEntry) say what each draws and where; a build sorts
// them (opaque queue first, undrawn last), has the sprite mesh builder and the text geometry
// builder write each entry's geometry, places it in the batcher's space and merges everything
// into one mesh with a sub-mesh per run of entries sharing a material, then fits the colliders
// the entries ask for (sprites/pnroStaticSpriteBatcherColliders.cpp). The mesh is made at run
// time, never saved: the batcher builds when it wakes. Stored data of older versions is
// upgraded in place by the first build. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Pennaro/sprites/RenderAssetTypes.h"
#include "Scripts/Kits/Pennaro/sprites/pnroBatchEntry.h"

namespace Tarnix
{
class Image;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class EdgeCollider2D;
class Mesh;
} // namespace TrelmEngine

namespace Pennaro
{
class pnroTextRecord;

class pnroStaticSpriteBatcher : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroStaticSpriteBatcher, TE::MonoBehaviour)
public:
    static inline int32_t currentDataVersion = 3;

    // Version 0, GenerateCollider, batch scale one.
    void Ctor();

    bool HasOption(pnroBatcherOption option) { return (options & int32_t(option)) != 0; }
    // Builds only when the option's state changes.
    void SetOption(pnroBatcherOption option, bool on);

    // The rebuild interface: a build; whether an entry (or the old shared collection) draws
    // from the collection.
    void ForceRebuild();
    bool UsesCollection(pnroSpriteCollectionData* collection);

    // Upgrade, a fresh render mesh, the old collider mesh dropped, then (with entries) sort,
    // render mesh and collider.
    void Build();
    // False when the data is current; else converts it to the current version.
    bool UpgradeData();
    // Every entry's placement from its local values under its parent's, parents first. A parent
    // index outside the entries or on a loop counts as -1 and is stored so, with one error.
    void ComputeLocalToBatch();
    // Drawn entries of the opaque queue (or without a material), other drawn entries, undrawn
    // ones; order kept inside each group and parent indices following their entries.
    void SortEntries();
    // Null for Empty entries; a text's font material; else the sprite entry's live material.
    Material* GetEntryMaterial(pnroBatchEntry* entry);
    // The merged mesh and the renderer's materials, one per run of a material. Entries without
    // a material draw no triangles, with one error naming the batcher.
    void BuildRenderMesh();

    // The colliders the entries ask for: one 3-D mesh collider, or 2-D edge colliders when any
    // drawn entry's sprite is in 2-D space.
    void BuildCollider();
    void BuildMeshCollider(TE::Component* meshCollider, bool flattenDepth, int32_t vertexCount, int32_t indexCount);
    void BuildEdgeColliders(Tarnix::List<TE::EdgeCollider2D*>* existing, int32_t colliderCount);

    void Awake();
    void OnDestroy();

    int32_t dataVersion;
    Tarnix::List<pnroBatchEntry*>* entries;
    Tarnix::List<pnroTextRecord*>* textRecords;
    pnroSpriteCollectionData* legacyCollection;
    int32_t options;
    TE::Mesh* renderMesh;
    TE::Mesh* colliderMesh;
    TE::Vector3 batchScale;

private:
    // The entry at the index; ArgumentOutOfRangeException outside the list and
    // NullReferenceException for a hole in it.
    pnroBatchEntry& EntryAt(int32_t index);
};

void RegisterStaticSpriteBatcher(Tarnix::Image* game);
} // namespace Pennaro
