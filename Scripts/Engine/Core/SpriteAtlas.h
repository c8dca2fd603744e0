#pragma once
// TrelmEngine.U2D: sprite atlases supplied late. When the engine meets sprites whose atlas is not
// registered it calls RequestAtlas for each missing tag; a handler loads the atlas as the game
// chooses and passes it to the callback it was given, which registers it: the engine binds the
// waiting sprites and calls PostRegisteredAtlas. Main thread.

#include "Platform/Tarnix/Delegate.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
class String;
}

namespace TrelmEngine
{
class Sprite;

namespace U2D
{
// The packed sprites' atlas.
class SpriteAtlas : public Object
{
    TARNIX_CLASS(SpriteAtlas, Object)
public:
    // Whether the atlas holds packed data for the sprite. A destroyed atlas raises
    // NullReferenceException; a null or destroyed sprite answers false.
    bool CanBindTo(Sprite* sprite);
};

// The script runtime's delegate types of the manager's callbacks.
class AtlasRegisteredCallback : public Tarnix::MulticastDelegate // void(SpriteAtlas atlas)
{
    TARNIX_CLASS(AtlasRegisteredCallback, Tarnix::MulticastDelegate)
};
class AtlasRequestedCallback : public Tarnix::MulticastDelegate // void(string tag, AtlasRegisteredCallback register)
{
    TARNIX_CLASS(AtlasRequestedCallback, Tarnix::MulticastDelegate)
};

class SpriteAtlasManager : public Tarnix::Object
{
    TARNIX_CLASS(SpriteAtlasManager, Tarnix::Object)
public:
    // Event accessors of onAtlasRegistered: delegate combination or removal published by
    // compare-and-exchange; a result of another delegate class raises InvalidCastException.
    static void AddOnAtlasRegistered(AtlasRegisteredCallback* handler);
    static void RemoveOnAtlasRegistered(AtlasRegisteredCallback* handler);
    // Registers the atlas with the engine; a null or destroyed atlas raises
    // NullReferenceException.
    static void Register(SpriteAtlas* atlas);

    // Called by the engine by name. False when no handler listens; else the handler is called
    // with the tag and the registering callback, and its exception goes on to the engine.
    static bool RequestAtlas(Tarnix::String* tag);
    // After a registration: onAtlasRegistered with the atlas, when one is given.
    static void PostRegisteredAtlas(SpriteAtlas* atlas);

    // No accessor sets the request handler: the script API leaves it to the game's own code.
    static inline AtlasRequestedCallback* s_AtlasRequested = nullptr;
    static inline AtlasRegisteredCallback* s_OnAtlasRegistered = nullptr;
    // The callback over Register handed to request handlers: made on first use, kept.
    static inline AtlasRegisteredCallback* s_RegisterDelegate = nullptr;
};
} // namespace U2D

void RegisterSpriteAtlas(Tarnix::Image* coreModule);
} // namespace TrelmEngine
