#pragma once
// The start-up services' HTTP requests: WebRequester (a scene singleton) runs each as a
// coroutine on itself over the engine's legacy request object, and hands the finished request
// to the callback as a WebResponse (a null callback is skipped). Main thread.
#include "Scripts/Engine/Core/Events/TrelmAction.h"
#include "Scripts/Game/Shell/DelayedTaskRoutines.h"
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
class Image;
class String;
template<class K, class V>
class Dictionary;
} // namespace Tarnix

namespace TrelmEngine
{
class WWW;
class WebForm;
} // namespace TrelmEngine

namespace Game
{
// What one finished request gave (its request is then disposed: the transfer's resources go at
// once, not at collection).
class WebResponse : public Tarnix::Object
{
    TARNIX_CLASS(WebResponse, Tarnix::Object)
public:
    static WebResponse* New(TrelmEngine::WWW* request);

    // The reply's body as text ("" after a network failure).
    Tarnix::String* text;
    // Null unless the request failed (a network failure, or a status of 400 or more).
    Tarnix::String* error;
};

class WebRequester : public Singleton<WebRequester>
{
    TARNIX_CLASS(WebRequester, Singleton<WebRequester>)
public:
    using TextMap = Tarnix::Dictionary<Tarnix::String*, Tarnix::String*>;
    using ResponseCallback = TrelmEngine::Events::TrelmAction<WebResponse*>;

    void Get(Tarnix::String* url, ResponseCallback* callback);
    // url followed by QueryText::ToQuery of the parameters.
    void GetWithQuery(TextMap* parameters, Tarnix::String* url, ResponseCallback* callback);
    // Logs the fields, then POSTs them as a form, one text field per entry in the map's order.
    void Post(TextMap* fields, Tarnix::String* url, ResponseCallback* callback);
};

// One request: yields it until done, then calls back.
class WebRequestRoutine : public TaskRoutine
{
    TARNIX_CLASS(WebRequestRoutine, TaskRoutine)
public:
    static WebRequestRoutine* New(TrelmEngine::WWW* request, WebRequester::ResponseCallback* callback);
    bool MoveNext();

    TrelmEngine::WWW* request;
    WebRequester::ResponseCallback* callback;
};

void RegisterWebRequester(Tarnix::Image* game);
} // namespace Game
