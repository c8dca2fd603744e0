#include "Scripts/Game/Shell/TextureCache.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/WebRequestWWW/WWW.h"
#include "Scripts/Game/GameNames.h"

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

Tarnix::List<CachedTexture*>* TextureCache::s_Entries = nullptr;

namespace
{
// Ordinal, null equal only to null.
bool SameKey(Tarnix::String* a, Tarnix::String* b)
{
    return a == b || (a != nullptr && b != nullptr && a->Equals(b));
}
} // namespace

void TextureCache::TypeInitializer()
{
    Collector::StoreReference(&s_Entries, Tarnix::List<CachedTexture*>::New());
}

CachedTexture* TextureCache::Find(Tarnix::String* key)
{
    StaticClass()->EnsureInitialized();
    CachedTexture* found = nullptr;
    for (int32_t i = 0; i < s_Entries->Count(); ++i)
    {
        CachedTexture* entry = (*s_Entries)[i];
        if (!SameKey(entry->key, key))
            continue;
        if (found != nullptr)
            Tarnix::RaiseNew(Tarnix::InvalidOperationException::StaticClass(), "Sequence contains more than one matching element");
        found = entry;
    }
    return found;
}

void TextureCache::Add(Tarnix::String* key, TE::Texture2D* texture)
{
    if (Find(key) != nullptr)
        return;
    auto* entry = static_cast<CachedTexture*>(CachedTexture::StaticClass()->NewObject());
    Collector::StoreReference(&entry->key, key);
    Collector::StoreReference(&entry->texture, texture);
    s_Entries->Add(entry);
}

Tarnix::IEnumerator* TextureDownloader::Download(Tarnix::String* url, Callback* callback)
{
    auto* routine = static_cast<TextureDownloadRoutine*>(TextureDownloadRoutine::StaticClass()->NewObject());
    Collector::StoreReference(&routine->url, url);
    Collector::StoreReference(&routine->callback, callback);
    return reinterpret_cast<Tarnix::IEnumerator*>(routine);
}

bool TextureDownloadRoutine::MoveNext()
{
    if (state == 0)
    {
        state = -1;
        auto* placeholder = TE::Texture2D::New(GameNames::kPictureSize, GameNames::kPictureSize,
                                               static_cast<TE::TextureFormat>(GameNames::kPictureFormat), false);
        Collector::StoreReference(&texture, placeholder);
        Collector::StoreReference(&download, TE::WWW::New(url));
        Collector::StoreReference(&current, static_cast<Tarnix::Object*>(download));
        state = 1;
        return true;
    }
    if (state != 1)
        return false;
    state = -1;
    Collector::StoreReference(&current, static_cast<Tarnix::Object*>(nullptr));
    download->LoadImageIntoTexture(texture);
    // The transfer's resources go now rather than at collection; the texture holds the image.
    download->Dispose();
    if (callback != nullptr)
        callback->Invoke(texture);
    return false;
}

void TextureDownloadRoutine::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), "Specified method is not supported.");
}

void RegisterTextureCache(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<CachedTexture>(game, kNamespace, "CachedTexture")
        .Field("key", &CachedTexture::key)
        .Field("texture", &CachedTexture::texture);
    ClassBuilder<TextureCache>(game, kNamespace, "TextureCache", RH::kStaticClass)
        .StaticField("s_Entries", &TextureCache::s_Entries, RH::kPrivateStatic)
        .TypeInitializer<&TextureCache::TypeInitializer>()
        .Method("Find", &TextureCache::Find)
        .Method("Add", &TextureCache::Add);
    ClassBuilder<TextureDownloader>(game, kNamespace, "TextureDownloader").Method("Download", &TextureDownloader::Download);
    ClassBuilder<TextureDownloadRoutine>(game, kNamespace, "TextureDownloadRoutine", TypeAttributes::NotPublic)
        .Field("url", &TextureDownloadRoutine::url, FieldAttributes::Private)
        .Field("callback", &TextureDownloadRoutine::callback, FieldAttributes::Private)
        .Field("texture", &TextureDownloadRoutine::texture, FieldAttributes::Private)
        .Field("download", &TextureDownloadRoutine::download, FieldAttributes::Private)
        .Field("state", &TextureDownloadRoutine::state, FieldAttributes::Private)
        .Field("current", &TextureDownloadRoutine::current, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &TextureDownloadRoutine::MoveNext)
        .Method("get_Current", &TextureDownloadRoutine::GetCurrent, RH::kAccessor)
        .Method("Reset", &TextureDownloadRoutine::Reset);
}
} // namespace Game
