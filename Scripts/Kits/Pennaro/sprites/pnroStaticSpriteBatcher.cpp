/*
 * Keeps a batcher's stored entries, its render mesh and its collider mesh in step. Build is the
 * centre: Awake, ForceRebuild and a changed option all go through it, and it upgrades old data,
 * readies an empty mesh, drops the old collider mesh, then sorts, builds the render mesh and fits
 * colliders, in that order. The entries list is the shared state. SortEntries replaces that list
 * and rewrites the parent indices, so an index held across a build may afterwards point to another
 * entry.
 */
#include "Scripts/Kits/Pennaro/sprites/pnroStaticSpriteBatcher.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/Mesh.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "Scripts/Kits/Pennaro/core/PennaroTexts.h"
#include "Scripts/Kits/Pennaro/core/pnroRebuildable.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteCollectionData.h"
#include "Scripts/Kits/Pennaro/sprites/pnroSpriteEntry.h"
#include "Scripts/Kits/Pennaro/text/pnroFontData.h"
#include "Scripts/Kits/Pennaro/text/pnroTextRecord.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace Pennaro
{
using Tarnix::Collector;

namespace
{
constexpr int32_t kOpaqueQueue = 2000;

// The entries' indices, listed for an error.
std::string IndexList(const std::vector<int32_t>& indices)
{
    std::string text;
    for (int32_t index : indices)
        text += (text.empty() ? "" : ", ") + std::to_string(index);
    return text;
}
} // namespace

// The reference is to the entry object, not to its slot, so it stays good when SortEntries swaps
// the list. The list itself must exist; the loops that call this take their bounds from its count.
pnroBatchEntry& pnroStaticSpriteBatcher::EntryAt(int32_t index)
{
    pnroBatchEntry* entry = (*entries)[index];
    if (entry == nullptr)
        RaiseNullReference();
    return *entry;
}

// dataVersion is left at 0, so unless it is set beforehand the first build runs the whole upgrade.
void pnroStaticSpriteBatcher::Ctor()
{
    options = int32_t(pnroBatcherOption::GenerateCollider);
    batchScale = {1.0f, 1.0f, 1.0f};
}

void pnroStaticSpriteBatcher::SetOption(pnroBatcherOption option, bool on)
{
    if (HasOption(option) == on)
        return;
    // The new bits are in place before Build runs, so that build already follows them; the bits of
    // other options are kept.
    options = on ? options | int32_t(option) : options & ~int32_t(option);
    Build();
}

void pnroStaticSpriteBatcher::ForceRebuild()
{
    Build();
}

bool pnroStaticSpriteBatcher::UsesCollection(pnroSpriteCollectionData* collection)
{
    // Engine equality: a destroyed asset is none. The upgrade moves the old shared collection
    // into the entries, so they are asked too.
    pnroSpriteCollectionData* asked = IsLive(collection) ? collection : nullptr;
    // Both sides turn a destroyed asset into null first, so a null or destroyed argument matches a
    // batcher that has no live legacy collection. Entries can match only a live collection.
    if ((IsLive(legacyCollection) ? legacyCollection : nullptr) == asked)
        return true;
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i)
    {
        // Holes are stepped over here instead of raising as in EntryAt, and an entry without
        // geometry does not count even if it still holds the collection.
        pnroBatchEntry* entry = (*entries)[i];
        if (entry != nullptr && entry->HasGeometry() && asked != nullptr && entry->collection == asked)
            return true;
    }
    return false;
}

// --- the build ----------------------------------------------------------------------------------

void pnroStaticSpriteBatcher::Build()
{
    UpgradeData();
    if (!IsLive(renderMesh))
    {
        TE::MeshFilter* filter = GetComponent<TE::MeshFilter>();
        if (!IsLive(filter))
            RaiseNullReference();
        TE::Mesh* mesh = TE::Mesh::New();
        mesh->SetHideFlags(TE::HideFlags::DontSave);
        Collector::StoreReference(&renderMesh, mesh);
        // Needed once per mesh: later builds clear and refill the same object, which the filter
        // already holds.
        filter->SetMesh(mesh);
    }
    else
        renderMesh->Clear();
    // Comes before the early return, so a batcher with no entries left ends with a cleared render
    // mesh and no collider mesh.
    if (IsLive(colliderMesh))
        TE::Object::Destroy(colliderMesh);
    Collector::StoreReference(&colliderMesh, static_cast<TE::Mesh*>(nullptr));
    if (entries == nullptr || entries->Count() == 0)
        return;
    SortEntries();
    BuildRenderMesh();
    // The batcher may no longer be live when the render step returns; a destroyed one gets no
    // colliders.
    if (IsLive(this))
        BuildCollider();
}

// The steps build on each other, oldest first: version 0 or 1 passes through both blocks, while
// version 2 runs only the second and so keeps its stored parent links.
bool pnroStaticSpriteBatcher::UpgradeData()
{
    if (dataVersion == currentDataVersion)
        return false;
    if (batchScale == TE::Vector3{0.0f, 0.0f, 0.0f})
        batchScale = {1.0f, 1.0f, 1.0f};
    const int32_t count = entries != nullptr ? entries->Count() : 0;
    if (dataVersion < 2)
        for (int32_t i = 0; i < count; ++i)
            EntryAt(i).parentIndex = -1;
    if (dataVersion < 3)
    {
        if (count > 0)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                pnroBatchEntry& entry = EntryAt(i);
                // The kind is worked out from spriteIndex alone, so a kind already stored in data
                // below version 3 is replaced. An entry's own live collection wins over the shared
                // one.
                if (entry.spriteIndex == -1)
                    entry.kind = pnroBatchKind::Empty;
                else
                {
                    entry.kind = pnroBatchKind::Plain;
                    if (!IsLive(entry.collection))
                        Collector::StoreReference(&entry.collection, legacyCollection);
                }
            }
            // Reads the parent links, so it has to follow the reset to -1 that versions below 2
            // get above.
            ComputeLocalToBatch();
        }
        Collector::StoreReference(&legacyCollection, static_cast<pnroSpriteCollectionData*>(nullptr));
    }
    // Written last: if a hole in the list raises part-way, the version is unchanged and the next
    // build runs the upgrade again.
    dataVersion = currentDataVersion;
    return true;
}

// Gathers the usable links, cuts the loops, then places entries from the roots down. The explicit
// stack replaces recursion, so a long chain of parents cannot exhaust the call stack.
void pnroStaticSpriteBatcher::ComputeLocalToBatch()
{
    const int32_t count = entries != nullptr ? entries->Count() : 0;
    // Every parent before its children: the entries' parent links walked from the roots. A link
    // outside the entries or on a loop makes its entry a root.
    std::vector<int32_t> parent(size_t(count), -1);
    std::vector<int32_t> refused;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t p = EntryAt(i).parentIndex;
        if (p == -1)
            continue;
        // A bad link stays -1 in the local copy, which lets the walk below index with it
        // unchecked.
        if (p < 0 || p >= count)
            refused.push_back(i);
        else
            parent[size_t(i)] = p;
    }
    // 0 not seen, 1 on the walk in hand, 2 settled.
    std::vector<uint8_t> state(size_t(count), 0);
    for (int32_t start = 0; start < count; ++start)
    {
        std::vector<int32_t> walk;
        int32_t at = start;
        // Stops at a root, at an entry settled by an earlier walk, or at one of this same walk.
        // Since only unseen entries are entered, each is walked once however the links join.
        while (at != -1 && state[size_t(at)] == 0)
        {
            state[size_t(at)] = 1;
            walk.push_back(at);
            at = parent[size_t(at)];
        }
        // With links 0 to 1, 1 to 2 and 2 to 1, the walk is 0, 1, 2 and stops at 1. Going
        // backwards, 2 and 1 are refused and become roots; 0 only led into the loop and keeps 1 as
        // its parent.
        if (at != -1 && state[size_t(at)] == 1)
            // The walk came back to itself: every entry from `at` on is on the loop.
            for (auto it = walk.rbegin(); it != walk.rend(); ++it)
            {
                refused.push_back(*it);
                parent[size_t(*it)] = -1;
                if (*it == at)
                    break;
            }
        for (int32_t visited : walk)
            state[size_t(visited)] = 2;
    }
    // Out-of-range links were gathered first and loops as they were found, so sorting puts the
    // error's indices in ascending order. None appears twice, because an out-of-range link is
    // already -1 and cannot be on a loop.
    std::sort(refused.begin(), refused.end());
    for (int32_t i : refused)
        EntryAt(i).parentIndex = -1;
    if (!refused.empty())
        LogError("pnroStaticSpriteBatcher on '" + Utf8(GetGameObject()->GetName()) + "': entries " + IndexList(refused) +
                 " have a parent outside the entries or on a loop; they are placed from the batcher");

    std::vector<std::vector<int32_t>> children(static_cast<size_t>(count));
    std::vector<int32_t> pending;
    for (int32_t i = count - 1; i >= 0; --i)
        (parent[size_t(i)] == -1 ? pending : children[size_t(parent[size_t(i)])]).push_back(i);
    for (std::vector<int32_t>& list : children)
        std::reverse(list.begin(), list.end());
    while (!pending.empty())
    {
        const int32_t i = pending.back();
        pending.pop_back();
        pnroBatchEntry& entry = EntryAt(i);
        const TE::Matrix4x4 local = TE::Matrix4x4::TRS(entry.localPosition, entry.localRotation, entry.localScale);
        const int32_t p = parent[size_t(i)];
        // The parent's matrix is final here, as a child is pushed only after its parent is placed.
        // With no rotation and scale one, a parent at x 10 and a child at local x 1 put the child
        // at x 11.
        entry.localToBatch = p == -1 ? local : EntryAt(p).localToBatch * local;
        for (auto it = children[size_t(i)].rbegin(); it != children[size_t(i)].rend(); ++it)
            pending.push_back(*it);
    }
}

// The material is handed back without a live check, so a caller has to test it, as SortEntries
// does.
Material* pnroStaticSpriteBatcher::GetEntryMaterial(pnroBatchEntry* entry)
{
    if (entry == nullptr)
        RaiseNullReference();
    if (entry->kind == pnroBatchKind::Empty)
        return nullptr;
    if (entry->kind == pnroBatchKind::Text)
    {
        if (textRecords == nullptr)
            RaiseNullReference();
        pnroTextRecord* record = (*textRecords)[entry->textIndex];
        if (record == nullptr || !IsLive(record->fontAsset))
            return nullptr;
        pnroFontData* font = record->fontAsset->GetEffective();
        return IsLive(font) ? font->liveMaterial : nullptr;
    }
    pnroSpriteEntry* sprite = entry->GetSpriteEntry();
    return sprite != nullptr ? sprite->liveMaterial : nullptr;
}

void pnroStaticSpriteBatcher::SortEntries()
{
    const int32_t count = entries->Count();
    std::vector<pnroBatchEntry*> groups[3];
    for (int32_t i = 0; i < count; ++i)
    {
        // A hole in the list raises here, before any parent index has been changed.
        pnroBatchEntry* entry = &EntryAt(i);
        if (!entry->HasGeometry())
        {
            // Undrawn entries are moved, not removed, because other entries may have them as
            // parents.
            groups[2].push_back(entry);
            continue;
        }
        Material* material = GetEntryMaterial(entry);
        // The queue is tested for equality, so 1999 and 2001 both go to the second group. A
        // missing or destroyed material counts as opaque.
        groups[!IsLive(material) || material->GetRenderQueue() == kOpaqueQueue ? 0 : 1].push_back(entry);
    }
    auto* sorted = Tarnix::List<pnroBatchEntry*>::New(count);
    std::unordered_map<pnroBatchEntry*, int32_t> newIndex;
    for (const std::vector<pnroBatchEntry*>& group : groups)
        for (pnroBatchEntry* entry : group)
        {
            newIndex.emplace(entry, sorted->Count());
            sorted->Add(entry);
        }
    std::vector<int32_t> refused;
    for (int32_t i = 0; i < count; ++i)
    {
        pnroBatchEntry* entry = (*sorted)[i];
        if (entry->parentIndex == -1)
            continue;
        if (entry->parentIndex < 0 || entry->parentIndex >= count)
        {
            // This is the position in the new order, so the error names sorted indices, not the
            // ones stored before the build.
            refused.push_back(i);
            entry->parentIndex = -1;
            continue;
        }
        // The stored index still means the old order, so it is looked up in the old list. If A is
        // undrawn, B opaque and C in another queue with parent 1, the new order is B, C, A and C's
        // parent becomes 0.
        entry->parentIndex = newIndex.at(&EntryAt(entry->parentIndex));
    }
    if (!refused.empty())
        LogError("pnroStaticSpriteBatcher on '" + Utf8(GetGameObject()->GetName()) + "': entries " + IndexList(refused) +
                 " have a parent outside the entries; they are placed from the batcher");
    // Must stay after the loop above, which still reads parents through the old list.
    Collector::StoreReference(&entries, sorted);
}

// --- engine messages ----------------------------------------------------------------------------

void pnroStaticSpriteBatcher::Awake()
{
    Build();
}

void pnroStaticSpriteBatcher::OnDestroy()
{
    if (IsLive(renderMesh))
        TE::Object::Destroy(renderMesh);
    if (IsLive(colliderMesh))
        TE::Object::Destroy(colliderMesh);
}

void RegisterStaticSpriteBatcher(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = pnroStaticSpriteBatcher;
    // The strings are the registered names, separate from the C++ identifiers, so renaming a
    // member leaves its registered name as it was. The two overrides are the methods of the
    // rebuild interface.
    ClassBuilder<Self>(game, "", "pnroStaticSpriteBatcher")
        .StaticField("currentDataVersion", &Self::currentDataVersion)
        .Field("dataVersion", &Self::dataVersion)
        .Field("entries", &Self::entries)
        .Field("textRecords", &Self::textRecords)
        .Field("legacyCollection", &Self::legacyCollection)
        .Field("options", &Self::options)
        .Field("renderMesh", &Self::renderMesh, FieldAttributes::Public | FieldAttributes::NotSerialized)
        .Field("colliderMesh", &Self::colliderMesh)
        .Field("batchScale", &Self::batchScale)
        .Constructor<&Self::Ctor>()
        .Interface<pnroRebuildable>()
        .Method("HasOption", &Self::HasOption)
        .Method("SetOption", &Self::SetOption)
        .Method("ForceRebuild", &Self::ForceRebuild, RH::kOverride)
        .Method("UsesCollection", &Self::UsesCollection, RH::kOverride)
        .Method("Build", &Self::Build)
        .Method("UpgradeData", &Self::UpgradeData)
        .Method("ComputeLocalToBatch", &Self::ComputeLocalToBatch)
        .Method("SortEntries", &Self::SortEntries)
        .Method("GetEntryMaterial", &Self::GetEntryMaterial)
        .Method("BuildRenderMesh", &Self::BuildRenderMesh)
        .Method("BuildCollider", &Self::BuildCollider)
        .Method("BuildMeshCollider", &Self::BuildMeshCollider)
        .Method("BuildEdgeColliders", &Self::BuildEdgeColliders)
        .Method("Awake", &Self::Awake)
        .Method("OnDestroy", &Self::OnDestroy);
}
} // namespace Pennaro
