#pragma once
// TrelmEngine.WWW, in "TrelmEngine.TrelmWebRequestWWWModule.dll": the one-shot request object.
// Constructing it sends a GET (or a POST of a form or of bytes) at once; a coroutine that yields
// it resumes once the request is done. Reading the result before then logs an error and gives
// an empty result, except for "file://" URLs, which are waited for. After Dispose every member
// but isWaiting raises NullReferenceException. Main thread.
#include "Scripts/Engine/Core/Coroutines.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T> class ArrayOf;
template<class K, class V> class Dictionary;
}

namespace TrelmEngine
{
class Texture2D;
class WebForm;

namespace Networking
{
class TrelmWebRequest;
}

class WWW : public EnumeratorYieldInstruction
{
    TARNIX_CLASS(WWW, EnumeratorYieldInstruction)
public:
    typedef Tarnix::Dictionary<Tarnix::String*, Tarnix::String*> Headers;

    void Ctor(Tarnix::String* url);
    void Ctor(Tarnix::String* url, WebForm* form);
    void Ctor(Tarnix::String* url, Tarnix::ArrayOf<uint8_t>* postData);
    // GET when postData is null, else POST; then each header in the dictionary's order.
    void Ctor(Tarnix::String* url, Tarnix::ArrayOf<uint8_t>* postData, Headers* headers);
    static WWW* New(Tarnix::String* url);
    static WWW* New(Tarnix::String* url, WebForm* form);

    bool GetIsDone();
    Tarnix::String* GetUrl();
    // Null until done and after success; the request's error for a network failure; the status
    // line's code and phrase for a status of 400 or more.
    Tarnix::String* GetError();
    // The body decoded by the response's charset; "" before done or after a network failure
    // (the body of an HTTP error is returned).
    Tarnix::String* GetText();
    // A new texture of the body's PNG or JPEG (2 x 2 before done; null after a network failure).
    Texture2D* GetTexture();
    void LoadImageIntoTexture(Texture2D* texture);
    bool GetIsWaiting();
    void Dispose();
    // True once done; a "file://" request is waited for here; any other one still running logs an
    // error and gives false.
    bool WaitUntilDoneIfPossible();
    // A new texture of the body (2 x 2 when not done, null after a network failure or without a
    // download handler).
    Texture2D* CreateTextureFromDownloadedData(bool markNonReadable);

    Networking::TrelmWebRequest* m_Request;
};

// "TrelmEngine.TrelmWebRequestWWWModule.dll": WWW, over the web request module.
void RegisterTrelmWebRequestWWWModule(Tarnix::Image* module);
} // namespace TrelmEngine
