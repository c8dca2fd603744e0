#pragma once
// Player pictures fetched by URL once per process. TextureDownloader::Download is the coroutine
// a caller starts on one of its own behaviours: a 4 x 4 placeholder texture, the download, then
// the image loaded into that texture (the placeholder kept after a network failure, which the
// engine logs) and the callback once. A stopped coroutine never calls back. TextureCache keeps
// the textures by key (ordinal) for the whole process, the first texture of a key winning; it is
// never trimmed. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T>
class List;
} // namespace Tarnix

namespace TrelmEngine
{
class Texture2D;
class WWW;
} // namespace TrelmEngine

namespace Game
{
class CachedTexture : public Tarnix::Object
{
    TARNIX_CLASS(CachedTexture, Tarnix::Object)
public:
    Tarnix::String* key;
    TrelmEngine::Texture2D* texture;
};

class TextureCache : public Tarnix::Object
{
    TARNIX_CLASS(TextureCache, Tarnix::Object)
public:
    static void TypeInitializer();
    // The one entry of the key, or null; two entries of one key raise InvalidOperationException.
    static CachedTexture* Find(Tarnix::String* key);
    // Nothing when the key is present (the first texture stays).
    static void Add(Tarnix::String* key, TrelmEngine::Texture2D* texture);

    static Tarnix::List<CachedTexture*>* s_Entries;
};

class TextureDownloader : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(TextureDownloader, TrelmEngine::MonoBehaviour)
public:
    using Callback = TrelmEngine::Events::TrelmAction<TrelmEngine::Texture2D*>;
    // The coroutine for StartCoroutine; callback may be null.
    static Tarnix::IEnumerator* Download(Tarnix::String* url, Callback* callback);
};

// The download coroutine: state 0 makes the texture and yields the download, state 1 loads the
// image, disposes the download and calls back, -1 is done.
class TextureDownloadRoutine : public Tarnix::Object
{
    TARNIX_CLASS(TextureDownloadRoutine, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return current; }
    // NotSupportedException.
    void Reset();

    Tarnix::String* url;
    TextureDownloader::Callback* callback;
    TrelmEngine::Texture2D* texture;
    TrelmEngine::WWW* download;
    int32_t state;
    Tarnix::Object* current;
};

void RegisterTextureCache(Tarnix::Image* game);
} // namespace Game
