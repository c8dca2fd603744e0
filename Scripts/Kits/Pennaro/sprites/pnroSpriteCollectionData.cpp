/*
 * Resolves which collection a lookup reads from, prepares the materials its entries render with,
 * and releases them again. Lookups go through GetEffective, which picks this collection or a
 * loaded platform variant, caches it in effective and calls PrepareMaterials on it. The state is
 * lazy: a null liveMaterials means the materials are not set up, and an effective that is not live
 * means the choice is still to be made. The release methods return the fields to those values, so
 * a later lookup builds them anew. cloneMaterials decides whether live materials are owned clones,
 * which are destroyed on release, or the stored ones, which are left alone.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/TextAsset.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/ImageConversion/ImageConversion.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/ScriptArrays.h"
#include "Scripts/Kits/Pennaro/core/pnroSystem.h"
#include "Scripts/Kits/Pennaro/sprites/pnroCollectionSize.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/tilemap/pnroRuntimeCollectionBuilder.h"

#include <string>

namespace Pennaro
{
using Tarnix::Collector;
using Tarnix::String;
using MaterialList = Tarnix::ArrayOf<Material*>;
using NameIndex = Tarnix::Dictionary<String*, int32_t>;

namespace
{
template<class T>
Tarnix::ArrayOf<T>* EmptyArray()
{
    return Tarnix::ArrayOf<T>::New(0);
}

std::string Described(pnroSpriteCollectionData& collection)
{
    return "Sprite collection '" + Utf8(collection.collectionName) + "'";
}

// The slot of the last list element that is the material, else -1.
int32_t SlotOf(MaterialList* materials, Material* material)
{
    // Searches from the end, so a material listed twice gives its later slot: in {null, a, b, a},
    // a is found at 3.
    for (int32_t i = LengthOf(materials) - 1; i >= 0; --i)
        if ((*materials)[i] == material)
            return i;
    return -1;
}

// Clones every material, or none: a failed clone destroys the ones made before it.
MaterialList* CloneAll(MaterialList* materials)
{
    const int32_t count = LengthOf(materials);
    MaterialList* clones = MaterialList::New(count);
    // Instantiate raises on a null material. The new array is not yet stored on the collection, so
    // this is the last place that can reach the clones already made; slots from the failed one on
    // still hold null.
    try
    {
        for (int32_t i = 0; i < count; ++i)
            Collector::StoreReference(&(*clones)[i], TE::Object::Instantiate((*materials)[i]));
    }
    catch (...)
    {
        for (int32_t i = 0; i < count; ++i)
            TE::Object::DestroyImmediate((*clones)[i]);
        throw;
    }
    return clones;
}
} // namespace

// entries and atlasMaterials are not set here, and PrepareMaterials gives them empty arrays if
// they are still null.
void pnroSpriteCollectionData::Ctor()
{
    Collector::StoreReference(&decodedTextures, EmptyArray<Texture2D*>());
    Collector::StoreReference(&encodedAtlases, EmptyArray<TE::TextAsset*>());
    Collector::StoreReference(&materialAtlasIndex, EmptyArray<int32_t>());
    atlasFilterMode = 1;
    inverseOrthoSize = 1.0f;
    halfReferenceHeight = 1.0f;
}

// --- set-up ----------------------------------------------------------------------------------------

String* pnroSpriteCollectionData::PlatformKey()
{
    if (platformKeys == nullptr)
        RaiseNullReference();
    String* current = pnroSystem::CurrentPlatform();
    const int32_t names = LengthOf(platformNames);
    for (int32_t i = 0; i < names; ++i)
    {
        // Names and keys are paired by position. With names {1x, 2x}, keys {k1, k2} and current
        // platform 2x, the second name matches and k2 is returned.
        if (!SameText((*platformNames)[i], current))
            continue;
        // platformKeys may be shorter than platformNames; a name without a key counts like one
        // whose key is empty.
        String* key = i < LengthOf(platformKeys) ? (*platformKeys)[i] : nullptr;
        if (!Tarnix::IsNullOrEmpty(key))
            return key;
        // The first matching name decides: with no key for it, a later entry of the same name is
        // not tried and the first key is used.
        break;
    }
    // Also taken when no name matches. An empty platformKeys raises an index error here.
    return (*platformKeys)[0];
}

pnroSpriteCollectionData* pnroSpriteCollectionData::GetEffective()
{
    // Tests for a live object, not just for null, so a variant that is no longer live is looked up
    // again instead of being returned.
    if (!IsLive(effective))
    {
        if (!hasPlatformVariants)
            Collector::StoreReference(&effective, this);
        else
        {
            String* key = PlatformKey();
            pnroSpriteCollectionData* variant = pnroSystem::LoadByKey<pnroSpriteCollectionData>(key);
            if (!IsLive(variant))
            {
                const std::string message = Described(*this) + ": its platform collection '" + Utf8(key) + "' could not be loaded";
                TE::RaiseTrelmException(message.c_str());
            }
            // The variant is used as it is: its own hasPlatformVariants is not consulted, so
            // variants do not chain.
            Collector::StoreReference(&effective, variant);
        }
    }
    // Runs on every call, not only when effective was just resolved, because a release may have
    // cleared the materials while effective stayed. It returns at once when they are set up. A
    // collection that hands over to a variant keeps its own liveMaterials null.
    effective->PrepareMaterials();
    return effective;
}

void pnroSpriteCollectionData::PrepareMaterials()
{
    // liveMaterials is the mark that set-up is done. It gets an array even when there are no
    // materials, so an empty collection is not set up again on each lookup.
    if (liveMaterials != nullptr)
        return;
    if (entries == nullptr)
        Collector::StoreReference(&entries, EmptyArray<pnroSpriteEntry*>());
    if (atlasMaterials == nullptr)
        Collector::StoreReference(&atlasMaterials, EmptyArray<Material*>());
    // A missing entry or atlas fails the set-up before anything is made, so nothing is left half
    // set up.
    for (pnroSpriteEntry* entry : *entries)
        if (entry == nullptr)
            RaiseNullReference();
    // Decoding serves clones alone, because the decoded texture is written into the material and a
    // shared material is the stored asset itself.
    const bool decode = cloneMaterials && LengthOf(encodedAtlases) > 0;
    if (decode)
        for (TE::TextAsset* atlas : *encodedAtlases)
            if (atlas == nullptr)
                RaiseNullReference();

    const int32_t count = LengthOf(atlasMaterials);
    if (!cloneMaterials)
    {
        // A new array holding the same materials, so dropping liveMaterials later leaves
        // atlasMaterials intact.
        MaterialList* shared = MaterialList::New(count);
        for (int32_t i = 0; i < count; ++i)
            Collector::StoreReference(&(*shared)[i], (*atlasMaterials)[i]);
        Collector::StoreReference(&liveMaterials, shared);
        // Shared entries take their own atlasMaterial directly. materialSlot is not read on this
        // path, so a slot beyond the list goes unnoticed here.
        for (pnroSpriteEntry* entry : *entries)
            Collector::StoreReference(&entry->liveMaterial, entry->atlasMaterial);
        return;
    }

    // Decoding comes before liveMaterials is stored, so a failure in it or in the cloning leaves
    // the collection marked as not set up. AssignDecodedAtlases has to come last, as it needs both
    // the textures and the clones.
    if (decode)
        DecodeAtlases();
    Collector::StoreReference(&liveMaterials, CloneAll(atlasMaterials));
    if (decode)
        AssignDecodedAtlases();
    // Stored slots are outside data: one beyond the materials renders with slot 0.
    int32_t outOfRange = 0;
    for (pnroSpriteEntry* entry : *entries)
    {
        int32_t slot = entry->materialSlot;
        // With 2 materials, slots 2 and -1 both fall outside 0 to 1 and are counted. The stored
        // materialSlot is not rewritten; the correction applies to this local copy.
        if (slot < 0 || slot >= count)
        {
            ++outOfRange;
            slot = 0;
        }
        // Without any materials there is no slot 0 to read either, so the entry gets null.
        Collector::StoreReference(&entry->liveMaterial, count > 0 ? (*liveMaterials)[slot] : nullptr);
    }
    if (outOfRange > 0)
        LogError(Described(*this) + ": " + std::to_string(outOfRange) + " entries name a material slot beyond its " + std::to_string(count) +
                 " materials; they use slot 0");
}

void pnroSpriteCollectionData::DecodeAtlases()
{
    const int32_t count = LengthOf(encodedAtlases);
    Tarnix::ArrayOf<Texture2D*>* decoded = Tarnix::ArrayOf<Texture2D*>::New(count);
    // Stored before it is filled, so textures made before a failing atlas can still be found by
    // DestroyDecodedTextures.
    Collector::StoreReference(&decodedTextures, decoded);
    for (int32_t i = 0; i < count; ++i)
    {
        // The texture takes the image's size; the pixels stay on the device only.
        Texture2D* texture = Texture2D::New(4, 4, TE::TextureFormat(5), atlasMipMaps);
        Collector::StoreReference(&(*decoded)[i], texture);
        // PrepareMaterials has already checked that no encoded atlas is null, so the element is
        // used without a test.
        TE::ImageConversion::LoadImage(texture, (*encodedAtlases)[i]->GetBytes());
        texture->SetFilterMode(TE::FilterMode(atlasFilterMode));
        texture->Apply(atlasMipMaps, true);
    }
}

void pnroSpriteCollectionData::AssignDecodedAtlases()
{
    const int32_t atlases = LengthOf(decodedTextures);
    const int32_t indices = LengthOf(materialAtlasIndex);
    // Stored atlas indices are outside data: one beyond the decoded atlases takes atlas 0.
    int32_t outOfRange = 0;
    for (int32_t i = 0; i < LengthOf(liveMaterials); ++i)
    {
        int32_t atlas = i < indices ? (*materialAtlasIndex)[i] : 0;
        // An empty index list means that all materials use atlas 0, and this is not an error. A
        // list that is merely too short is: with indices {1}, two materials and two atlases,
        // material 0 takes atlas 1, while material 1 has no index, is counted and takes atlas 0.
        if (indices == 0)
            atlas = 0;
        else if (i >= indices || atlas < 0 || atlas >= atlases)
        {
            ++outOfRange;
            atlas = 0;
        }
        // Atlas 0 exists whenever this runs, since PrepareMaterials calls it only with at least
        // one encoded atlas.
        if (TE::Material* material = (*liveMaterials)[i])
            material->SetMainTexture((*decodedTextures)[atlas]);
    }
    if (outOfRange > 0)
        LogError(Described(*this) + ": " + std::to_string(outOfRange) + " materials name an atlas beyond its " + std::to_string(atlases) +
                 " decoded atlases; they use atlas 0");
}

void pnroSpriteCollectionData::BuildNameIndex()
{
    // Built on the first lookup by name and then kept, so the names are read just once.
    if (nameIndex != nullptr)
        return;
    const int32_t count = LengthOf(entries);
    NameIndex* index = NameIndex::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        pnroSpriteEntry* entry = (*entries)[i];
        if (entry == nullptr)
            RaiseNullReference();
        index->Set(entry->spriteName, i);
    }
    // Stored only when complete: a null entry raises in the loop and leaves nameIndex null instead
    // of half filled.
    Collector::StoreReference(&nameIndex, index);
}

void pnroSpriteCollectionData::ResolveMaterialSlots()
{
    pnroSpriteCollectionData* collection = GetEffective();
    // The flag is read and set on the effective collection, so resolving through a parent marks
    // the variant and not the parent.
    if (collection->materialSlotsResolved)
        return;
    MaterialList* materials = collection->atlasMaterials;
    int32_t firstLive = -1;
    for (int32_t i = 0; i < LengthOf(materials) && firstLive < 0; ++i)
        if (IsLive((*materials)[i]))
            firstLive = i;
    // Returns with the flag unset and the stored slots unchanged, so a later call tries again.
    if (firstLive < 0)
    {
        LogError(Described(*collection) + " has no material to give its sprites");
        return;
    }
    for (pnroSpriteEntry* entry : *collection->entries)
    {
        if (entry == nullptr)
            RaiseNullReference();
        // The null test matters because the list may hold null elements: SlotOf would match a null
        // material to such a gap instead of sending the entry to firstLive.
        const int32_t slot = entry->atlasMaterial != nullptr ? SlotOf(materials, entry->atlasMaterial) : -1;
        entry->materialSlot = slot >= 0 ? slot : firstLive;
    }
    // Set after the loop, so a null entry that raises halfway leaves the work to be done again in
    // full.
    collection->materialSlotsResolved = true;
}

// --- lookups ---------------------------------------------------------------------------------------

pnroSpriteEntry* pnroSpriteCollectionData::EntryAt(int32_t index)
{
    // The index is not checked here; callers pass one they have already bounded or found in the
    // name map.
    pnroSpriteEntry* entry = (*GetEffective()->entries)[index];
    if (entry == nullptr)
        RaiseNullReference();
    return entry;
}

int32_t pnroSpriteCollectionData::FindEntryIndex(String* name, int32_t fallback)
{
    pnroSpriteCollectionData* collection = GetEffective();
    collection->BuildNameIndex();
    int32_t index = fallback;
    // On a miss the result comes from fallback and not from index, whatever TryGetValue has left
    // in index.
    return collection->nameIndex->TryGetValue(name, index) ? index : fallback;
}

pnroSpriteEntry* pnroSpriteCollectionData::FindEntry(String* name)
{
    // Asks with -1, which cannot be a real index. The one-argument form falls back to 0 and could
    // not tell a missing name from the first entry.
    const int32_t index = FindEntryIndex(name, -1);
    return index < 0 ? nullptr : EntryAt(index);
}

int32_t pnroSpriteCollectionData::FirstUsableIndex()
{
    const int32_t count = get_EntryCount();
    for (int32_t i = 0; i < count; ++i)
        if (EntryAt(i)->IsUsable())
            return i;
    return -1;
}

pnroSpriteEntry* pnroSpriteCollectionData::FirstUsableEntry()
{
    const int32_t index = FirstUsableIndex();
    return index < 0 ? nullptr : EntryAt(index);
}

bool pnroSpriteCollectionData::IsUsableIndex(int32_t id)
{
    // The range tests come first and stop the evaluation, so EntryAt is never reached with an id
    // outside the entries.
    return id >= 0 && id < get_EntryCount() && EntryAt(id)->IsUsable();
}

int32_t pnroSpriteCollectionData::get_EntryCount()
{
    return LengthOf(GetEffective()->entries);
}

// --- release ---------------------------------------------------------------------------------------

void pnroSpriteCollectionData::DestroyDecodedTextures()
{
    for (int32_t i = 0; i < LengthOf(decodedTextures); ++i)
        TE::Object::DestroyImmediate((*decodedTextures)[i]);
    // The fresh empty array makes a second call harmless, which OnDestroy relies on.
    Collector::StoreReference(&decodedTextures, EmptyArray<Texture2D*>());
}

void pnroSpriteCollectionData::DropLiveMaterials()
{
    // The flag is read now, not remembered from set-up, so cloneMaterials must not change while
    // liveMaterials is set. Switched on over a shared list, it would have the stored materials
    // destroyed; call ResetLive before changing it.
    if (cloneMaterials)
        for (int32_t i = 0; i < LengthOf(liveMaterials); ++i)
            TE::Object::DestroyImmediate((*liveMaterials)[i]);
    Collector::StoreReference(&liveMaterials, nullptr);
}

void pnroSpriteCollectionData::ResetLive()
{
    // effective has to be used before it is cleared below, as it is the link to the variant's
    // textures. When it is this collection, the next call covers it.
    if (IsLive(effective) && effective != this)
        effective->DestroyDecodedTextures();
    DestroyDecodedTextures();
    if (IsLive(effective))
        Collector::StoreReference(&effective, nullptr);
    // The clones are this collection's: dropping the list without destroying them would leak them.
    DropLiveMaterials();
}

void pnroSpriteCollectionData::UnloadAtlases()
{
    // May first load a variant and set its materials up, as any lookup does. effective stays
    // cached; the null liveMaterials left behind makes the next GetEffective prepare them again.
    pnroSpriteCollectionData* collection = GetEffective();
    for (int32_t i = 0; i < LengthOf(collection->atlasTextures); ++i)
        if (Texture* atlas = (*collection->atlasTextures)[i]; atlas != nullptr)
            TE::Resources::UnloadAsset(atlas);
    collection->DropLiveMaterials();
    collection->DestroyDecodedTextures();
}

void pnroSpriteCollectionData::OnDestroy()
{
    // A collection built at run time owns its atlasMaterials, so these are destroyed with it;
    // otherwise they are stored assets and stay.
    if (builtAtRunTime)
    {
        for (int32_t i = 0; i < LengthOf(atlasMaterials); ++i)
            TE::Object::DestroyImmediate((*atlasMaterials)[i]);
    }
    else if (cloneMaterials)
    {
        DropLiveMaterials();
        DestroyDecodedTextures();
    }
    // Runs in all cases. After the branch for clones it finds no live materials and an empty
    // texture list, and what remains is to clear effective.
    ResetLive();
}

pnroSpriteCollectionData* pnroSpriteCollectionData::CreateFromTexture(Texture* texture, pnroCollectionSize* size, Tarnix::ArrayOf<Tarnix::String*>* names,
                                                                     Tarnix::ArrayOf<TE::Rect>* regions, Tarnix::ArrayOf<TE::Vector2>* anchors)
{
    return pnroRuntimeCollectionBuilder::CreateFromTexture(texture, size, names, regions, anchors);
}

pnroSpriteCollectionData* pnroSpriteCollectionData::CreateFromPackerText(pnroCollectionSize* size, Tarnix::String* text, Texture* texture)
{
    return pnroRuntimeCollectionBuilder::CreateFromPackerText(size, text, texture);
}

void RegisterSpriteCollectionData(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using RH::Member;
    // Fields with these attributes are not stored with the asset. They hold results that
    // GetEffective, PrepareMaterials and BuildNameIndex can work out again.
    const uint16_t kRunTime = FieldAttributes::Public | FieldAttributes::NotSerialized;
    using Self = pnroSpriteCollectionData;
    // Fields are registered in the order the class declares them. FindEntryIndex has two
    // overloads, so Member spells out the signature that picks one for each registration.
    ClassBuilder<Self>(game, "", "pnroSpriteCollectionData")
        .Field("dataVersion", &Self::dataVersion)
        .Field("materialSlotsResolved", &Self::materialSlotsResolved)
        .Field("cloneMaterials", &Self::cloneMaterials)
        .Field("builtAtRunTime", &Self::builtAtRunTime, FieldAttributes::Private)
        .Field("entries", &Self::entries)
        .Field("nameIndex", &Self::nameIndex, kRunTime)
        .Field("alphaPremultiplied", &Self::alphaPremultiplied)
        .Field("singleMaterial", &Self::singleMaterial)
        .Field("atlasMaterials", &Self::atlasMaterials)
        .Field("liveMaterials", &Self::liveMaterials, kRunTime)
        .Field("decodedTextures", &Self::decodedTextures, kRunTime)
        .Field("atlasTextures", &Self::atlasTextures)
        .Field("encodedAtlases", &Self::encodedAtlases)
        .Field("materialAtlasIndex", &Self::materialAtlasIndex)
        .Field("atlasFilterMode", &Self::atlasFilterMode)
        .Field("atlasMipMaps", &Self::atlasMipMaps)
        .Field("collectionName", &Self::collectionName)
        .Field("inverseOrthoSize", &Self::inverseOrthoSize)
        .Field("halfReferenceHeight", &Self::halfReferenceHeight)
        .Field("buildStamp", &Self::buildStamp)
        .Field("hasPlatformVariants", &Self::hasPlatformVariants)
        .Field("platformNames", &Self::platformNames)
        .Field("platformKeys", &Self::platformKeys)
        .Field("effective", &Self::effective, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("GetEffective", &Self::GetEffective)
        .Method("PrepareMaterials", &Self::PrepareMaterials)
        .Method("BuildNameIndex", &Self::BuildNameIndex)
        .Method("FindEntryIndex", Member<Self, int32_t(String*, int32_t)>(&Self::FindEntryIndex))
        .Method("FindEntryIndex", Member<Self, int32_t(String*)>(&Self::FindEntryIndex))
        .Method("FindEntry", &Self::FindEntry)
        .Method("FirstUsableEntry", &Self::FirstUsableEntry)
        .Method("FirstUsableIndex", &Self::FirstUsableIndex)
        .Method("IsUsableIndex", &Self::IsUsableIndex)
        .Method("get_EntryCount", &Self::get_EntryCount, RH::kAccessor)
        .Method("ResolveMaterialSlots", &Self::ResolveMaterialSlots)
        .Method("ResetLive", &Self::ResetLive)
        .Method("DestroyDecodedTextures", &Self::DestroyDecodedTextures)
        .Method("DropLiveMaterials", &Self::DropLiveMaterials)
        .Method("UnloadAtlases", &Self::UnloadAtlases)
        .Method("OnDestroy", &Self::OnDestroy)
        .Method("CreateFromTexture", &Self::CreateFromTexture)
        .Method("CreateFromPackerText", &Self::CreateFromPackerText)
        .Method("get_builtAtRunTime", &Self::get_builtAtRunTime, RH::kAccessor)
        .Method("set_builtAtRunTime", &Self::set_builtAtRunTime, RH::kAccessor);
}
} // namespace Pennaro
