/*
 * Puts a player's picture and country flag onto the widgets of a row. Show asks the texture cache
 * first; on a miss AddressFor builds the address and the row runs the download as a coroutine. An
 * AvatarDownload object carries the id and the widget to OnTexture, which fills both widget and
 * cache, so a later Show can find the picture there. The flag does not wait for any of this.
 */
#include "Scripts/Game/Screens/Avatar.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Resources.h"
#include "Scripts/Engine/Core/Sprite.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/TextureCache.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

// Works byte by byte, so a character outside ASCII becomes several escapes: "a/é" gives
// "a%2F%C3%A9". The unsigned type keeps c >> 4 within 0 to 15 for bytes from 0x80 up.
std::string Avatar::PercentEncode(const std::string& utf8)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : utf8)
    {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved)
            out += char(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

Tarnix::String* Avatar::AddressFor(Tarnix::String* id)
{
    // The limit applies to the id before encoding, which can make each byte three characters long.
    if (id == nullptr || id->GetLength() == 0 || id->GetLength() > kMaxIdLength)
        return nullptr;
    std::string address = s_Pattern != nullptr ? Tarnix::Utf8Of(s_Pattern) : GameNames::kAvatarPattern;
    const std::string encoded = PercentEncode(Tarnix::Utf8Of(id));
    const size_t at = address.find("{0}");
    if (at == std::string::npos)
        return nullptr;
    // Only the first "{0}" is replaced: the pattern "x/{0}.png" with the id "a b" gives
    // "x/a%20b.png".
    address.replace(at, 3, encoded);
    return Tarnix::String::New(address.c_str());
}

void Avatar::Show(TE::MonoBehaviour* row, Tarnix::String* id, Tarnix::String* countryCode, Oxbel::UITexture* avatar, Oxbel::UITexture* flag)
{
    // A cached picture ends the search even when the widget is gone; no download starts then.
    if (CachedTexture* cached = TextureCache::Find(id); cached != nullptr)
    {
        if (TE::Object::op_Implicit(avatar))
            avatar->SetMainTexture(cached->texture);
    }
    else if (Tarnix::String* address = AddressFor(id); address != nullptr && TE::Object::op_Implicit(row))
    {
        auto* download = static_cast<AvatarDownload*>(AvatarDownload::StaticClass()->NewObject());
        Collector::StoreReference(&download->id, id);
        Collector::StoreReference(&download->avatar, avatar);
        // The method is looked up by name and parameter count, so it must stay registered as
        // "OnTexture" in RegisterAvatar.
        auto* callback = static_cast<TextureDownloader::Callback*>(Tarnix::Delegate::Create(
            TextureDownloader::Callback::StaticClass(), download, AvatarDownload::StaticClass()->FindOwnMethod("OnTexture", 1)));
        row->StartCoroutine(TextureDownloader::Download(address, callback));
    }
    ShowFlag(countryCode, flag);
}

// With no country the flag object is also activated; with one, its active state is left as it was.
// Only ASCII capitals are lowered, so "DE" loads the prefix followed by "de". If no sprite is
// found, the widget keeps its texture.
void Avatar::ShowFlag(Tarnix::String* countryCode, Oxbel::UITexture* flag)
{
    std::string path;
    if (countryCode == nullptr || countryCode->GetLength() == 0)
    {
        if (TE::Object::op_Implicit(flag))
            flag->GetGameObject()->SetActive(true);
        path = GameNames::kFlagDefault;
    }
    else
    {
        path = GameNames::kFlagPrefix;
        for (char c : Tarnix::Utf8Of(countryCode))
            path += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    auto* sprite = TE::Resources::Load<TE::Sprite>(Tarnix::String::New(path.c_str()));
    if (TE::Object::op_Implicit(sprite) && TE::Object::op_Implicit(flag))
        flag->SetMainTexture(sprite->GetTexture());
}

void AvatarDownload::OnTexture(TE::Texture2D* texture)
{
    // A failed download caches nothing, so a later Show can try again.
    if (!TE::Object::op_Implicit(texture))
        return;
    if (TE::Object::op_Implicit(avatar))
        avatar->SetMainTexture(texture);
    // Cached even if the widget was destroyed meanwhile, so the download still serves other rows.
    TextureCache::Add(id, texture);
}

void RegisterAvatar(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    ClassBuilder<Avatar>(game, GameNames::kNamespace, "Avatar", RH::kStaticClass)
        .StaticField("s_Pattern", &Avatar::s_Pattern, RH::kPrivateStatic)
        .Method("Show", &Avatar::Show)
        .Method("ShowFlag", &Avatar::ShowFlag);
    ClassBuilder<AvatarDownload>(game, GameNames::kNamespace, "AvatarDownload", TypeAttributes::NotPublic)
        .Field("id", &AvatarDownload::id, FieldAttributes::Private)
        .Field("avatar", &AvatarDownload::avatar, FieldAttributes::Private)
        .Method("OnTexture", &AvatarDownload::OnTexture);
}
} // namespace Game
