/*
 * Keeps two maps from tag to instance IDs, one of registered atlases and one of waiting sprites. A
 * lookup that finds no live atlas puts the sprite on the waiting lists; the frame update announces
 * newly awaited tags to script; registering an atlas takes its tag's list and binds the sprites on
 * it. Binding and script calls can re-enter the manager, so lists are moved or copied out before
 * such calls and IDs are resolved again after them. Dead atlas IDs are only noted by lookups and
 * removed at the update.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Logging/LogRecord.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/FormatComposite.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <string_view>

#define TRELM_LOG_SOURCE "Runtime/2D/SpriteAtlas/SpriteAtlasManager"

namespace SpriteAtlasManagerDetail
{
    const char* const kRequestExceptionText = "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.\n";
    const char* const kRegisteredExceptionText = "Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.\n";

    SpriteAtlasManagerUpdateHook s_UpdateHook = nullptr;
    RuntimeStatic<SpriteAtlasManager> s_Manager(kMemSpriteAtlas, "Managers", "SpriteAtlasManager");

    // The hook stays once installed; it reaches the one manager while that lives.
    void UpdateManager()
    {
        // Checked first because reaching for the manager would make it: an update before first use
        // or after shut-down must not do that.
        if (s_Manager.IsCreated())
            s_Manager->Update();
    }

    bool Resolves(int32_t instanceID) { return PPtr<SpriteAtlas>(instanceID).Get() != nullptr; }

    // Ascending, without repeats; equal IDs keep their order (stable).
    void SortUnique(dynamic_array<int32_t>& ids)
    {
        // std::unique drops only neighbouring repeats, so the sort has to come first: {5, 3, 5}
        // becomes {3, 5, 5}, then {3, 5}.
        std::stable_sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    }

    // Byte-wise, unsigned; a prefix before the longer text.
    bool TagLess(const core::string& a, const core::string& b) { return std::string_view(a) < std::string_view(b); }
}

SpriteAtlasManager& GetSpriteAtlasManager()
{
    return *SpriteAtlasManagerDetail::s_Manager;
}

SpriteAtlasManagerUpdateHook GetSpriteAtlasManagerUpdateHook()
{
    return SpriteAtlasManagerDetail::s_UpdateHook;
}

uint32_t SpriteAtlasManager::TagHash::operator()(const core::string& tag) const
{
    // Hashes the text alone, so a plain tag finds the entry stored under it.
    return core::HashStringBytes(std::string_view(tag));
}

SpriteAtlasManager::SpriteAtlasManager(MemLabelId label)
    : m_Label(label), m_AtlasesByTag(label), m_PendingSpritesByTag(label), m_RequestedTags(label)
{
    SpriteAtlasManagerDetail::s_UpdateHook = &SpriteAtlasManagerDetail::UpdateManager;
}

SpriteAtlasManager::~SpriteAtlasManager() = default;

const dynamic_array<int32_t>* SpriteAtlasManager::GetAtlases(const core::string& tag) const
{
    // The result points into the map's own entry, so it must not be kept across a call that may
    // add or erase tags, such as Register or Update.
    const auto found = m_AtlasesByTag.find(tag);
    return found != m_AtlasesByTag.end() ? &found->ids : nullptr;
}

const dynamic_array<int32_t>* SpriteAtlasManager::GetWaitingSprites(const core::string& tag) const
{
    const auto found = m_PendingSpritesByTag.find(tag);
    return found != m_PendingSpritesByTag.end() ? &found->ids : nullptr;
}

void SpriteAtlasManager::Register(int32_t atlasInstanceID)
{
    SpriteAtlas* atlas = PPtr<SpriteAtlas>(atlasInstanceID).Get();
    if (atlas == nullptr)
        return;
    // A copy, because the binding below may destroy the atlas and its tag string with it. The
    // atlas stays filed under the tag it has now; a later SetTag does not move it.
    const core::string tag(std::string_view(atlas->GetTag()), kMemTempAlloc);

    auto found = m_AtlasesByTag.find(tag);
    if (found == m_AtlasesByTag.end())
    {
        TagEntry entry{core::string(std::string_view(tag), m_Label), dynamic_array<int32_t>(m_Label)};
        entry.ids.push_back(atlasInstanceID);
        m_AtlasesByTag.insert(std::move(entry));
    }
    else
    {
        found->ids.push_back(atlasInstanceID);
        // Restores the ascending order and drops the repeat when the atlas was already registered.
        // Binding and the script call below still run in that case.
        SpriteAtlasManagerDetail::SortUnique(found->ids);
    }

    BindWaitingSprites(tag, atlasInstanceID);

    // The sprites' users were told of their new atlas, and may have destroyed it.
    atlas = PPtr<SpriteAtlas>(atlasInstanceID).Get();
    ScriptingMethodPtr method = GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kSpriteAtlasManager_PostRegisteredAtlas);
    if (atlas == nullptr || method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(Scripting::ScriptingWrapperFor(atlas));
    // The exception is logged below with its own text, so the invocation is told not to log it as
    // well.
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0, SpriteAtlasManagerDetail::kRegisteredExceptionText, true);
}

void SpriteAtlasManager::BindWaitingSprites(const core::string& tag, int32_t atlasInstanceID)
{
    auto found = m_PendingSpritesByTag.find(tag);
    if (found == m_PendingSpritesByTag.end())
        return;
    // Taken out first: binding tells the sprites' users, who may load sprites that wait anew.
    dynamic_array<int32_t> waiting(std::move(found->ids));
    m_PendingSpritesByTag.erase(found);

    for (size_t index = 0; index < waiting.size(); ++index)
    {
        // Asked before each sprite, since the SetAtlas of the one before may have run code that
        // destroyed the atlas.
        if (!SpriteAtlasManagerDetail::Resolves(atlasInstanceID))
        {
            // A user destroyed the atlas: the sprites not yet bound wait on.
            for (size_t rest = index; rest < waiting.size(); ++rest)
            {
                // Looked up for each ID, because the entry was erased above and a user may have
                // made a new one since. With waiting sprites {A, B, C} and the atlas gone after A,
                // B and C go behind whatever arrived meanwhile.
                auto entry = m_PendingSpritesByTag.find(tag);
                if (entry == m_PendingSpritesByTag.end())
                    entry = m_PendingSpritesByTag.insert(TagEntry{core::string(std::string_view(tag), m_Label), dynamic_array<int32_t>(m_Label)}).first;
                entry->ids.push_back(waiting[rest]);
            }
            return;
        }
        // A sprite destroyed while it waited resolves to null and is dropped here; nothing else
        // takes it off the lists. A sprite still queued under further tags stays there and is
        // bound again when an atlas of such a tag arrives.
        if (Sprite* sprite = PPtr<Sprite>(waiting[index]).Get())
            sprite->SetAtlas(PPtr<SpriteAtlas>(atlasInstanceID));
    }
}

SpriteAtlas* SpriteAtlasManager::FindAtlasForSprite(const Sprite& sprite)
{
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    for (const core::string& tag : sprite.GetAtlasTags())
    {
        const auto found = m_AtlasesByTag.find(tag);
        if (found == m_AtlasesByTag.end())
            continue;
        for (int32_t id : found->ids)
        {
            if (SpriteAtlasManagerDetail::Resolves(id))
                candidates.push_back(id);
            else
                m_NeedsPurge = true;
        }
    }
    // Gives the lowest ID first whatever the order of the sprite's tags, and keeps a tag that the
    // sprite names twice from counting as two atlases.
    SpriteAtlasManagerDetail::SortUnique(candidates);

    if (candidates.empty())
    {
        RequestAtlasForSprite(sprite);
        return nullptr;
    }
    if (candidates.size() > 1)
    {
        core::string tags(kMemTempAlloc);
        for (int32_t id : candidates)
        {
            tags += PPtr<SpriteAtlas>(id)->GetTag();
            // Each tag is followed by a comma, the last one too, so atlases tagged a and b read as
            // "a,b,".
            tags += ",";
        }
        const FormatArgument arguments[] = {FormatArgument::Text(sprite.GetName()), FormatArgument::Text(tags.c_str())};
        const core::string message = FormatComposite("Sprite {0} matches more than one atlases ({1}). Default to first atlas.", arguments, 2);
        TRELM_WARNING_OBJECT(sprite.GetInstanceID(), "%s", message.c_str());
    }
    return PPtr<SpriteAtlas>(candidates[0]).Get();
}

void SpriteAtlasManager::RequestAtlasForSprite(const Sprite& sprite)
{
    const int32_t spriteID = sprite.GetInstanceID();
    for (const core::string& tag : sprite.GetAtlasTags())
    {
        auto found = m_PendingSpritesByTag.find(tag);
        if (found != m_PendingSpritesByTag.end())
        {
            // Somebody waits for this tag already, so it was queued for announcement then and is
            // not queued again.
            found->ids.push_back(spriteID);
            continue;
        }
        TagEntry entry{core::string(std::string_view(tag), m_Label), dynamic_array<int32_t>(m_Label)};
        entry.ids.push_back(spriteID);
        m_PendingSpritesByTag.insert(std::move(entry));
        // A tag can still be queued though nobody waits for it: its list may have been bound
        // before the announcement, or an earlier announcement may have broken off.
        if (std::find(m_RequestedTags.begin(), m_RequestedTags.end(), tag) == m_RequestedTags.end())
            m_RequestedTags.push_back(core::string(std::string_view(tag), m_Label));
        m_RequestsPending = true;
    }
}

void SpriteAtlasManager::Update()
{
    if (m_NeedsPurge)
    {
        // Comes before the requests, whose listeners may register atlases and so change the map.
        Purge();
        m_NeedsPurge = false;
    }
    if (m_RequestsPending)
        SendRequests();
}

void SpriteAtlasManager::Purge()
{
    // The tags left without atlases are collected first and erased after the walk, so the map does
    // not change under its own iteration.
    dynamic_array<core::string> emptied(kMemTempAlloc);
    for (TagEntry& entry : m_AtlasesByTag)
    {
        entry.ids.erase(std::remove_if(entry.ids.begin(), entry.ids.end(), [](int32_t id) { return !SpriteAtlasManagerDetail::Resolves(id); }),
                        entry.ids.end());
        if (entry.ids.empty())
            emptied.push_back(entry.tag);
    }
    for (const core::string& tag : emptied)
        m_AtlasesByTag.erase(tag);
}

void SpriteAtlasManager::SendRequests()
{
    // Sorted so that script hears the tags in a fixed order, not in the order the sprites loaded.
    std::sort(m_RequestedTags.begin(), m_RequestedTags.end(), &SpriteAtlasManagerDetail::TagLess);
    m_RequestedTags.erase(std::unique(m_RequestedTags.begin(), m_RequestedTags.end()), m_RequestedTags.end());
    // Announced from a copy with the flag cleared first: a listener may load sprites that queue
    // new tags meanwhile, and those are announced at the next update.
    dynamic_array<core::string> announced(kMemTempAlloc);
    for (const core::string& tag : m_RequestedTags)
        announced.push_back(tag);
    m_RequestsPending = false;

    ScriptingMethodPtr method = GetReadyCoreScriptingMethod(CoreScriptingClassSlot::kSpriteAtlasManager_RequestAtlas);
    // Without the script method the tags stay queued with the flag down; they go out once another
    // newly awaited tag raises it.
    if (method == nullptr)
        return;
    for (const core::string& tag : announced)
    {
        ScriptingInvocation invocation(method);
        invocation.AddString(tag.c_str());
        invocation.logException = false;
        ScriptingExceptionPtr exception = nullptr;
        const bool taken = invocation.InvokeBoolean(&exception);
        if (exception != nullptr)
        {
            Scripting::LogException(exception, 0, SpriteAtlasManagerDetail::kRequestExceptionText, true);
            return;
        }
        // The first tag that no listener takes ends the round, with one warning for that tag. As
        // after an exception, no tag is removed, not even those already taken: if a is taken and b
        // is not, both are announced again in the next round.
        if (!taken)
        {
            const FormatArgument arguments[] = {FormatArgument::Text(tag.c_str())};
            const core::string message = FormatComposite("SpriteAtlasManager.atlasRequested wasn't listened to while {0} requested.", arguments, 1);
            TRELM_WARNING("%s", message.c_str());
            return;
        }
    }
    // Every tag was taken; tags queued during the calls stay.
    for (const core::string& tag : announced)
    {
        // Removed one by one by value, because the calls above may have appended tags to the list.
        auto found = std::find(m_RequestedTags.begin(), m_RequestedTags.end(), tag);
        if (found != m_RequestedTags.end())
            m_RequestedTags.erase(found);
    }
}
