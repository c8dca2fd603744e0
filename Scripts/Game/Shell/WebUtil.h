#pragma once
// The game's web service addresses and calls. WebUtil (a scene singleton) builds a request
// address from its base URL, each setter returning the utility for chaining, and sends it
// through WebRequester's GET; a failure of the reply's handler is logged, never passed on.
// PutJsonRoutine uploads a record as JSON by HTTP PUT to base/part1/part2 and calls onDone after
// a success only (a failure is logged at information level). Main thread.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/Shell/Singletons.h"

#include <cstdint>
#include <string>

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine::Networking
{
class TrelmWebRequest;
}

namespace Game
{
class WebResponse;

class WebUtil : public Singleton<WebUtil>
{
    TARNIX_CLASS(WebUtil, Singleton<WebUtil>)
public:
    using TextCallback = TrelmEngine::Events::TrelmAction<Tarnix::String*>;
    using Callback = TrelmEngine::Events::TrelmAction<>;

    // url := base + separator + segment(s joined by the separator) + ending.
    WebUtil* SetPath(Tarnix::String* segment);
    WebUtil* SetPath(Tarnix::String* first, Tarnix::String* second);
    // The first form before the URL holds the query mark, the follow-up form after.
    WebUtil* AddParam(Tarnix::String* text);
    WebUtil* AddNumberA(int32_t value);
    WebUtil* AddNumberB(int32_t value);
    // GETs the URL trimmed of white space; the reply's text to the callback (may be null).
    void Send(TextCallback* callback);

    // The upload coroutine for StartCoroutine: data's JSON (T a serialisable script record).
    template<class T>
    Tarnix::IEnumerator* PutJsonRoutine(T* data, Tarnix::String* pathPart1, Tarnix::String* pathPart2, Callback* onDone)
    {
        return NewPutJsonRoutine(data, pathPart1, pathPart2, onDone);
    }
    Tarnix::IEnumerator* NewPutJsonRoutine(Tarnix::Object* data, Tarnix::String* pathPart1, Tarnix::String* pathPart2, Callback* onDone);
    // The upload started on this utility's own behaviour; its coroutine handle.
    template<class T>
    TrelmEngine::Coroutine* PutJson(T* data, Tarnix::String* pathPart1, Tarnix::String* pathPart2, Callback* onDone)
    {
        return StartCoroutine(PutJsonRoutine(data, pathPart1, pathPart2, onDone));
    }

    Tarnix::String* baseUrl;
    Tarnix::String* url;

private:
    WebUtil* Append(const char* first, const char* next, const std::string& text);
};

// Send's reply handler.
class WebSendAnswer : public Tarnix::Object
{
    TARNIX_CLASS(WebSendAnswer, Tarnix::Object)
public:
    void OnReply(WebResponse* response);

    WebUtil::TextCallback* callback;
};

// The upload coroutine: state 0 sends the PUT and yields its operation, 1 reports, -1 done.
class PutJsonRoutine : public Tarnix::Object
{
    TARNIX_CLASS(PutJsonRoutine, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return current; }
    // NotSupportedException.
    void Reset();

    int32_t state;
    Tarnix::Object* current;
    Tarnix::Object* data;
    WebUtil* owner;
    Tarnix::String* pathPart1;
    Tarnix::String* pathPart2;
    WebUtil::Callback* onDone;
    TrelmEngine::Networking::TrelmWebRequest* request;
};

// The text without white space at either end (the runtime's white-space set).
Tarnix::String* TrimWhiteSpace(Tarnix::String* text);

void RegisterWebUtil(Tarnix::Image* game);
} // namespace Game
