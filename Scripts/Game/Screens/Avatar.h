#pragma once
// The avatar procedure every player row runs: the picture from the texture cache by player id,
// else downloaded on the row from the avatar address (the id percent-encoded, so a server's id
// cannot reach the address's path or query; an empty id or one of more than 128 characters
// downloads nothing) and cached; and the country's flag sprite from the resources (the default
// flag for no country). Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

#include <string>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class Texture2D;
}

namespace Oxbel
{
class UITexture;
}

namespace Game
{
class Avatar : public Tarnix::Object
{
    TARNIX_CLASS(Avatar, Tarnix::Object)
public:
    static constexpr int32_t kMaxIdLength = 128;

    // The procedure for the row's player.
    static void Show(TrelmEngine::MonoBehaviour* row, Tarnix::String* id, Tarnix::String* countryCode, Oxbel::UITexture* avatar,
                     Oxbel::UITexture* flag);
    // Only the flag (rows without a picture).
    static void ShowFlag(Tarnix::String* countryCode, Oxbel::UITexture* flag);
    // The address of the id's picture, or null when the id downloads nothing.
    static Tarnix::String* AddressFor(Tarnix::String* id);
    // RFC 3986: every byte of the UTF-8 text but the unreserved characters as %XX.
    static std::string PercentEncode(const std::string& utf8);

    // The address pattern: "{0}" stands for the encoded id (GameNames' pattern until a test sets
    // its server's).
    static inline Tarnix::String* s_Pattern = nullptr;
};

// The download's callback: the picture onto the row's widget and into the cache.
class AvatarDownload : public Tarnix::Object
{
    TARNIX_CLASS(AvatarDownload, Tarnix::Object)
public:
    void OnTexture(TrelmEngine::Texture2D* texture);

    Tarnix::String* id;
    Oxbel::UITexture* avatar;
};

void RegisterAvatar(Tarnix::Image* game);
} // namespace Game
