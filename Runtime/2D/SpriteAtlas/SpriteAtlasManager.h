#pragma once
// SpriteAtlasManager: the registered atlases by tag, and late binding. A sprite that loads with
// atlas tags binds to a registered atlas under them; when there is none it waits under its tags,
// which are announced to script code ("RequestAtlas") at the next frame's update, and binds when
// an atlas with such a tag is registered. Atlases and sprites are held by instance ID, so a
// destroyed one counts as absent. One manager, main thread only.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Sprite;
class SpriteAtlas;

class SpriteAtlasManager
{
public:
    explicit SpriteAtlasManager(MemLabelId label);
    virtual ~SpriteAtlasManager();
    SpriteAtlasManager(const SpriteAtlasManager&) = delete;
    SpriteAtlasManager& operator=(const SpriteAtlasManager&) = delete;

    // Adds the atlas under its tag, binds the sprites waiting for that tag, then calls the
    // script side's "PostRegisteredAtlas". An atlas that does not resolve is ignored.
    void Register(int32_t atlasInstanceID);
    // Of the live atlases under the sprite's tags the one with the lowest instance ID (with a
    // warning naming them when there are several); null when there is none, and the sprite then
    // waits for its tags.
    SpriteAtlas* FindAtlasForSprite(const Sprite& sprite);
    // Queues the sprite under each of its tags; a tag nobody waited for yet is announced next.
    void RequestAtlasForSprite(const Sprite& sprite);
    // Once a frame: drops destroyed atlases found by lookups, then announces the queued tags.
    void Update();

    // --- What the manager holds (tests) ---------------------------------------------------
    // The registered atlases of tag, ascending; null when the tag has none.
    const dynamic_array<int32_t>* GetAtlases(const core::string& tag) const;
    // The sprites waiting for tag, in arrival order; null when none waits.
    const dynamic_array<int32_t>* GetWaitingSprites(const core::string& tag) const;
    const dynamic_array<core::string>& GetRequestedTags() const { return m_RequestedTags; }
    bool AreRequestsPending() const { return m_RequestsPending; }

    // A tag and its instance IDs.
    struct TagEntry
    {
        core::string tag;
        dynamic_array<int32_t> ids;
    };
    struct TagHash
    {
        uint32_t operator()(const core::string& tag) const;
        uint32_t operator()(const TagEntry& entry) const { return (*this)(entry.tag); }
    };
    struct TagEqual
    {
        bool operator()(const TagEntry& entry, const core::string& tag) const { return entry.tag == tag; }
        bool operator()(const TagEntry& entry, const TagEntry& other) const { return entry.tag == other.tag; }
    };
    typedef core::hash_set<TagEntry, TagHash, TagEqual> TagMap;

private:
    void BindWaitingSprites(const core::string& tag, int32_t atlasInstanceID);
    void Purge();
    void SendRequests();

    MemLabelId m_Label;
    TagMap m_AtlasesByTag;
    TagMap m_PendingSpritesByTag;
    dynamic_array<core::string> m_RequestedTags;
    bool m_RequestsPending = false;
    bool m_NeedsPurge = false;
};

// The one manager, made on first use.
SpriteAtlasManager& GetSpriteAtlasManager();

// The player loop's "EarlyUpdate/SpriteAtlasManagerUpdate" calls what the manager installs here
// when it is made (null before): the manager's update while it lives.
typedef void (*SpriteAtlasManagerUpdateHook)();
SpriteAtlasManagerUpdateHook GetSpriteAtlasManagerUpdateHook();
