#pragma once
// pnroSpriteCollectionData: the sprite collection asset (a component on an object of its own)
// that sprites, animations, batches and tile maps draw from. Before an entry is read it resolves
// which collection holds the entries (itself, or the variant of the current platform loaded by
// key through pnroSystem), sets up the materials sprites render with (the stored ones shared, or
// clones it owns) and, on the first lookup by name, a name-to-index map. A sprite id is an index
// into the effective collection's entries; an entry without a name is a free slot. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Kits/Pennaro/sprites/RenderAssetTypes.h"

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
template<class K, class V>
class Dictionary;
} // namespace Tarnix

namespace TrelmEngine
{
class TextAsset;
struct Rect;
struct Vector2;
} // namespace TrelmEngine

namespace Pennaro
{
namespace TE = TrelmEngine;
class pnroCollectionSize;
class pnroSpriteEntry;

class pnroSpriteCollectionData : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroSpriteCollectionData, TE::MonoBehaviour)
public:
    void Ctor();

    // The collection holding the entries, its materials set up. A platform variant that cannot
    // be loaded raises TrelmException naming the collection and the key (nothing is cached).
    pnroSpriteCollectionData* GetEffective();
    // Once: liveMaterials (shared, or clones this collection owns) and each entry's liveMaterial.
    // A stored material slot outside the materials logs one error and takes slot 0.
    void PrepareMaterials();
    // With cloned materials: each encoded atlas decoded into a texture of its own, and each clone
    // given the atlas its index names.
    void DecodeAtlases();
    void AssignDecodedAtlases();
    // Once: each entry's name to its index, a later entry of the same name winning.
    void BuildNameIndex();
    // The index of the entry of that name in the effective collection, else the fallback.
    int32_t FindEntryIndex(Tarnix::String* name, int32_t fallback);
    int32_t FindEntryIndex(Tarnix::String* name) { return FindEntryIndex(name, 0); }
    // The entry of that name, or null.
    pnroSpriteEntry* FindEntry(Tarnix::String* name);
    // The first entry with a name (list order), or null; FirstUsableIndex its index, or -1.
    pnroSpriteEntry* FirstUsableEntry();
    int32_t FirstUsableIndex();
    // False for an id outside the entries, else whether that entry has a name.
    bool IsUsableIndex(int32_t id);
    int32_t get_EntryCount();
    // Once: each entry's materialSlot from its atlasMaterial; an entry whose material is not in
    // the list takes the first live material's slot. Without any live material: one error.
    void ResolveMaterialSlots();

    // Releases the run-time state; the next GetEffective resolves and sets up again.
    void ResetLive();
    // Destroys the decoded atlases at once, leaving an empty list.
    void DestroyDecodedTextures();
    // Destroys cloned live materials at once; liveMaterials becomes null.
    void DropLiveMaterials();
    // Unloads the effective collection's atlas textures and releases its materials and decoded atlases.
    void UnloadAtlases();
    void OnDestroy();

    // The run-time collection builder's forms of the same names (pnroRuntimeCollectionBuilder):
    // a new collection on an object of its own, or null where the builder refuses.
    static pnroSpriteCollectionData* CreateFromTexture(Texture* texture, pnroCollectionSize* size, Tarnix::ArrayOf<Tarnix::String*>* names,
                                                       Tarnix::ArrayOf<TE::Rect>* regions, Tarnix::ArrayOf<TE::Vector2>* anchors);
    static pnroSpriteCollectionData* CreateFromPackerText(pnroCollectionSize* size, Tarnix::String* text, Texture* texture);

    bool get_builtAtRunTime() { return builtAtRunTime; }
    void set_builtAtRunTime(bool value) { builtAtRunTime = value; }

    int32_t dataVersion;
    bool materialSlotsResolved;
    bool cloneMaterials;
    bool builtAtRunTime;
    Tarnix::ArrayOf<pnroSpriteEntry*>* entries;
    Tarnix::Dictionary<Tarnix::String*, int32_t>* nameIndex;
    bool alphaPremultiplied;
    Material* singleMaterial;
    Tarnix::ArrayOf<Material*>* atlasMaterials;
    Tarnix::ArrayOf<Material*>* liveMaterials;
    Tarnix::ArrayOf<Texture2D*>* decodedTextures;
    Tarnix::ArrayOf<Texture*>* atlasTextures;
    Tarnix::ArrayOf<TE::TextAsset*>* encodedAtlases;
    Tarnix::ArrayOf<int32_t>* materialAtlasIndex;
    int32_t atlasFilterMode;
    bool atlasMipMaps;
    Tarnix::String* collectionName;
    float inverseOrthoSize;
    float halfReferenceHeight;
    int32_t buildStamp;
    bool hasPlatformVariants;
    Tarnix::ArrayOf<Tarnix::String*>* platformNames;
    Tarnix::ArrayOf<Tarnix::String*>* platformKeys;
    pnroSpriteCollectionData* effective;

private:
    // The load key of the current platform's variant.
    Tarnix::String* PlatformKey();
    pnroSpriteEntry* EntryAt(int32_t index);
};

void RegisterSpriteCollectionData(Tarnix::Image* game);
} // namespace Pennaro
