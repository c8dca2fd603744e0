/*
 * Turns each request into a coroutine on the WebRequester and reports its outcome through a
 * callback. Get and Post build the engine request and wrap it in a WebRequestRoutine; GetWithQuery
 * only builds the address and goes through Get. The routine yields the request once, and when
 * resumed it copies the outcome into a WebResponse, disposes the request and calls back.
 */
#include "Scripts/Game/Screens/WebRequester.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/WebRequestWWW/WWW.h"
#include "Scripts/Engine/WebRequest/WebForm.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/TextUtilities.h"

#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;

// Takes text and error out of the request, so it has to run before the request is disposed.
WebResponse* WebResponse::New(TE::WWW* request)
{
    auto* response = static_cast<WebResponse*>(StaticClass()->NewObject());
    Collector::StoreReference(&response->text, request->GetText());
    Collector::StoreReference(&response->error, request->GetError());
    return response;
}

WebRequestRoutine* WebRequestRoutine::New(TE::WWW* request, WebRequester::ResponseCallback* callback)
{
    auto* routine = static_cast<WebRequestRoutine*>(StaticClass()->NewObject());
    Collector::StoreReference(&routine->request, request);
    Collector::StoreReference(&routine->callback, callback);
    return routine;
}

// Runs in two steps. In state 0 it hands out the request as the current value and returns true, so
// the coroutine waits on it; the next call finds state 1, delivers the response and ends through
// Finish.
bool WebRequestRoutine::MoveNext()
{
    if (state == 0)
    {
        state = 1;
        Collector::StoreReference(&current, static_cast<Tarnix::Object*>(request));
        return true;
    }
    // Drops the routine's yielded reference to the request, which is finished by now.
    Collector::StoreReference(&current, static_cast<Tarnix::Object*>(nullptr));
    WebResponse* response = WebResponse::New(request);
    // The response already holds its strings, so disposing before the callback means that the
    // callback never sees a live request.
    request->Dispose();
    if (callback != nullptr)
        callback->Invoke(response);
    return Finish();
}

void WebRequester::Get(String* url, ResponseCallback* callback)
{
    StartCoroutine(WebRequestRoutine::New(TE::WWW::New(url), callback)->AsEnumerator());
}

void WebRequester::GetWithQuery(TextMap* parameters, String* url, ResponseCallback* callback)
{
    // The query text is appended as it comes, with no separator added here.
    const std::string full = Tarnix::Utf8Of(url) + Tarnix::Utf8Of(QueryText::ToQuery(parameters));
    Get(String::New(full.c_str()), callback);
}

void WebRequester::Post(TextMap* fields, String* url, ResponseCallback* callback)
{
    // Checked before the form is made, because the loop below dereferences the map.
    if (fields == nullptr)
        Tarnix::Raise(nullptr);
    std::string line = GameNames::kLogWebPost;
    TE::WebForm* form = TE::WebForm::New();
    for (auto& entry : *fields)
    {
        // Entries a=1 and b=2 append " a=1 b=2" to the log prefix, and the same pairs go into the
        // form.
        line += " " + Tarnix::Utf8Of(entry.m_Key) + "=" + Tarnix::Utf8Of(entry.m_Value);
        form->AddField(entry.m_Key, entry.m_Value);
    }
    TE::Debug::Log(String::New(line.c_str()));
    StartCoroutine(WebRequestRoutine::New(TE::WWW::New(url, form), callback)->AsEnumerator());
}

void RegisterWebRequester(Tarnix::Image* game)
{
    using namespace Tarnix;
    using GameNames::kNamespace;
    ClassBuilder<WebResponse>(game, kNamespace, "WebResponse")
        .Field("text", &WebResponse::text)
        .Field("error", &WebResponse::error);
    ClassBuilder<WebRequester> requester(game, kNamespace, "WebRequester");
    requester.Method("Get", &WebRequester::Get).Method("GetWithQuery", &WebRequester::GetWithQuery).Method("Post", &WebRequester::Post);
    // Needs the builder as a named variable, since the singleton's statics are added to the same
    // class.
    RegisterSingletonStatics<WebRequester>(requester);
    ClassBuilder<WebRequestRoutine>(game, kNamespace, "WebRequestRoutine", TypeAttributes::NotPublic)
        .Field("request", &WebRequestRoutine::request, FieldAttributes::Private)
        .Field("callback", &WebRequestRoutine::callback, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &WebRequestRoutine::MoveNext);
}
} // namespace Game
