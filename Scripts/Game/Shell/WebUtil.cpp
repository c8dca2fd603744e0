/*
 * Builds request addresses as text in url and sends them: the path setters start the address anew
 * from baseUrl, the parameter setters extend it through Append, and Send hands the result to
 * WebRequester with a WebSendAnswer that holds the caller's callback. Uploads take their own way:
 * PutJsonRoutine forms its address from its owner's baseUrl, leaves url alone and is stepped as a
 * coroutine. The path goes before the parameters, since url is shared by the whole chain and keeps
 * its value after a Send. The registration at the end makes the classes known to the script
 * runtime.
 */
#include "Scripts/Game/Shell/WebUtil.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/WebRequest/TrelmWebRequest.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Screens/WebRequester.h"
#include "Scripts/Game/Shell/JsonHelper.h"

#include <cstring>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;
using Tarnix::String;

namespace
{
// Char.IsTrimmedSpace's set.
bool IsTrimmedSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 ||
           c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}
} // namespace

String* TrimWhiteSpace(String* text)
{
    if (text == nullptr)
        Tarnix::Raise(nullptr);
    const char16_t* chars = text->GetChars();
    int32_t begin = 0, end = text->GetLength();
    while (begin < end && IsTrimmedSpace(chars[begin]))
        ++begin;
    // Stopping at begin keeps an all-space text in range: for two spaces the first loop ends with
    // begin at 2, this one does not run, and the result is an empty string.
    while (end > begin && IsTrimmedSpace(chars[end - 1]))
        --end;
    // With nothing to cut the caller gets its own string back, not a copy.
    if (begin == 0 && end == text->GetLength())
        return text;
    return String::NewUtf16(chars + begin, end - begin);
}

WebUtil* WebUtil::SetPath(String* segment)
{
    // Starts from baseUrl, not url, so parameters added in an earlier chain are dropped.
    const std::string path = Tarnix::Utf8Of(baseUrl) + GameNames::kWebPathSeparator + Tarnix::Utf8Of(segment) + GameNames::kWebPathEnding;
    Collector::StoreReference(&url, String::New(path.c_str()));
    return this;
}

WebUtil* WebUtil::SetPath(String* first, String* second)
{
    const std::string path = Tarnix::Utf8Of(baseUrl) + GameNames::kWebPathSeparator + Tarnix::Utf8Of(first) + GameNames::kWebPathSeparator + Tarnix::Utf8Of(second) +
                             GameNames::kWebPathEnding;
    Collector::StoreReference(&url, String::New(path.c_str()));
    return this;
}

WebUtil* WebUtil::Append(const char* first, const char* next, const std::string& text)
{
    std::string built = Tarnix::Utf8Of(url);
    // The search covers the whole address, so a query mark in the base counts too. After
    // ".../rooms/7", AddNumberA(5) appends "?a=5" and a following AddNumberB(-3) appends "&b=-3".
    built += built.find(GameNames::kWebQueryMark) != std::string::npos ? next : first;
    built += text;
    Collector::StoreReference(&url, String::New(built.c_str()));
    return this;
}

WebUtil* WebUtil::AddParam(String* text)
{
    return Append(GameNames::kWebParamFirst, GameNames::kWebParamNext, Tarnix::Utf8Of(text) + GameNames::kWebParamEnding);
}

WebUtil* WebUtil::AddNumberA(int32_t value)
{
    return Append(GameNames::kWebParamFirst, GameNames::kWebParamNext, GameNames::kWebNumberA + std::to_string(value));
}

WebUtil* WebUtil::AddNumberB(int32_t value)
{
    return Append(GameNames::kWebParamFirst, GameNames::kWebParamNext, GameNames::kWebNumberB + std::to_string(value));
}

void WebUtil::Send(TextCallback* callback)
{
    // Each Send has its own answer object, so a second Send before the first reply does not
    // replace the first callback.
    auto* answer = static_cast<WebSendAnswer*>(WebSendAnswer::StaticClass()->NewObject());
    Collector::StoreReference(&answer->callback, callback);
    auto* onReply = static_cast<WebRequester::ResponseCallback*>(Tarnix::Delegate::Create(
        WebRequester::ResponseCallback::StaticClass(), answer, WebSendAnswer::StaticClass()->FindOwnMethod("OnReply", 1)));
    // Only the address sent is trimmed; url keeps its white space. A null url raises here.
    WebRequester::GetInstance()->Get(TrimWhiteSpace(url), onReply);
}

void WebSendAnswer::OnReply(WebResponse* response)
{
    // The try covers the caller's callback as well, so a managed exception it raises ends as one
    // error line instead of reaching the requester.
    try
    {
        if (response == nullptr)
            Tarnix::Raise(nullptr);
        String* text = response->text;
        if (callback != nullptr)
            callback->Invoke(text);
    }
    catch (const Tarnix::ManagedException& failure)
    {
        const std::string line = GameNames::kLogWebSendFailed + Tarnix::Utf8Of(failure.GetException()->GetMessage());
        TE::Debug::LogError(String::New(line.c_str()));
    }
}

Tarnix::IEnumerator* WebUtil::NewPutJsonRoutine(Tarnix::Object* data, String* pathPart1, String* pathPart2, Callback* onDone)
{
    // The routine's state is not set here: the first MoveNext needs the 0 of a new object. Nothing
    // is sent until that step.
    auto* routine = static_cast<Game::PutJsonRoutine*>(Game::PutJsonRoutine::StaticClass()->NewObject());
    Collector::StoreReference(&routine->data, data);
    Collector::StoreReference(&routine->owner, this);
    Collector::StoreReference(&routine->pathPart1, pathPart1);
    Collector::StoreReference(&routine->pathPart2, pathPart2);
    Collector::StoreReference(&routine->onDone, onDone);
    // The C++ class does not derive from IEnumerator; the cast relies on the interface declared in
    // RegisterWebUtil.
    return reinterpret_cast<Tarnix::IEnumerator*>(routine);
}

bool PutJsonRoutine::MoveNext()
{
    using TE::Networking::TrelmWebRequest;
    if (state == 0)
    {
        // Set before the work, so that if a step below raises, a later MoveNext returns false
        // instead of sending again.
        state = -1;
        const std::string json = Tarnix::Utf8Of(JsonHelper::ToJson(data));
        // The size is in UTF-8 bytes, not characters.
        auto* body = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(json.size()));
        std::memcpy(body->Data(), json.data(), json.size());
        if (owner == nullptr)
            Tarnix::Raise(nullptr);
        const std::string address = Tarnix::Utf8Of(owner->baseUrl) + GameNames::kWebPathSeparator + Tarnix::Utf8Of(pathPart1) + GameNames::kWebPathSeparator +
                                    Tarnix::Utf8Of(pathPart2) + GameNames::kWebPathEnding;
        // Trims the joined address, so white space goes before the base and after the second part,
        // but stays between the parts.
        Collector::StoreReference(&request, TrelmWebRequest::Put(TrimWhiteSpace(String::New(address.c_str())), body));
        Collector::StoreReference(&current, static_cast<Tarnix::Object*>(request->SendWebRequest()));
        state = 1;
        return true;
    }
    if (state != 1)
        return false;
    // As in the first step, an exception from here on leaves the routine finished, so onDone
    // cannot be invoked twice.
    state = -1;
    Collector::StoreReference(&current, static_cast<Tarnix::Object*>(nullptr));
    const bool succeeded = !request->GetIsNetworkError() && !request->GetIsHttpError();
    // The error text has to be read before Dispose gives up the request.
    String* error = succeeded ? nullptr : request->GetError();
    // The transfer's resources go now rather than at collection.
    request->Dispose();
    if (succeeded)
    {
        TE::Debug::Log(String::New(GameNames::kLogWebPutDone));
        // Invoked after Dispose, so a handler that raises leaves no transfer open.
        if (onDone != nullptr)
            onDone->Invoke();
    }
    else
        TE::Debug::Log(error);
    return false;
}

void PutJsonRoutine::Reset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), "Specified method is not supported.");
}

void RegisterWebUtil(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using GameNames::kNamespace;
    ClassBuilder<WebUtil> util(game, kNamespace, "WebUtil");
    // Both SetPath overloads share one script name, so each is picked by its spelled-out
    // signature.
    util.Field("baseUrl", &WebUtil::baseUrl)
        .Field("url", &WebUtil::url)
        .Method("SetPath", RH::Member<WebUtil, WebUtil*(String*)>(&WebUtil::SetPath))
        .Method("SetPath", RH::Member<WebUtil, WebUtil*(String*, String*)>(&WebUtil::SetPath))
        .Method("AddParam", &WebUtil::AddParam)
        .Method("AddNumberA", &WebUtil::AddNumberA)
        .Method("AddNumberB", &WebUtil::AddNumberB)
        .Method("Send", &WebUtil::Send);
    RegisterSingletonStatics<WebUtil>(util);
    // Send looks up "OnReply" by this name with one argument, so the two places must change
    // together.
    ClassBuilder<WebSendAnswer>(game, kNamespace, "WebSendAnswer", TypeAttributes::NotPublic)
        .Field("callback", &WebSendAnswer::callback, FieldAttributes::Private)
        .Method("OnReply", &WebSendAnswer::OnReply);
    ClassBuilder<Game::PutJsonRoutine>(game, kNamespace, "PutJsonRoutine", TypeAttributes::NotPublic)
        .Field("state", &PutJsonRoutine::state, FieldAttributes::Private)
        .Field("current", &PutJsonRoutine::current, FieldAttributes::Private)
        .Field("data", &PutJsonRoutine::data)
        .Field("owner", &PutJsonRoutine::owner)
        .Field("pathPart1", &PutJsonRoutine::pathPart1)
        .Field("pathPart2", &PutJsonRoutine::pathPart2)
        .Field("onDone", &PutJsonRoutine::onDone)
        .Field("request", &PutJsonRoutine::request, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &PutJsonRoutine::MoveNext)
        .Method("get_Current", &PutJsonRoutine::GetCurrent, RH::kAccessor)
        .Method("Reset", &PutJsonRoutine::Reset);
}
} // namespace Game
