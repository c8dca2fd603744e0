/*
 * Runs a fixed series of web requests and prints what each gave and in which frame. Start reads a
 * file request at once, then starts a coroutine that fetches an image, a text and a failing
 * address one after another. Routine and component share the request being waited on and the frame
 * in which Update first saw it done. The last step quits the application; if it isn't reached in
 * time, Update logs an error and quits instead.
 */
#include "Scripts/Game/Online/WebFetch.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Application.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Texture.h"
#include "Scripts/Engine/Core/Time.h"
#include "Scripts/Engine/WebRequestWWW/WWW.h"
#include "Scripts/Game/GameNames.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace Game
{
namespace TE = TrelmEngine;
using Tarnix::Collector;

namespace
{
// Slept in each Update until the run ends, which holds the loop to at most 500 frames a second
// instead of letting it spin.
constexpr auto kWaitingFrameSleep = std::chrono::milliseconds(2);

void FetchLine(const std::string& line)
{
    std::printf("WebFetch: %s\n", line.c_str());
    // Flushed per line, so a reader on a pipe sees it at once and an abrupt exit loses nothing
    // already printed.
    std::fflush(stdout);
}

std::string Frame()
{
    return std::to_string(TE::Time::GetFrameCount());
}

// The quotes tell an empty text, printed as '', from a null one.
std::string TextOrNull(Tarnix::String* text)
{
    return text != nullptr ? "'" + Tarnix::Utf8Of(text) + "'" : std::string("null");
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The first `count` bytes (the top mip level of a 32-bit texture).
std::string Hex(Tarnix::ArrayOf<uint8_t>* bytes, int32_t count)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    // Stops at the shorter of count and array length, and a null array gives an empty text. The
    // high half of a byte comes first.
    if (bytes != nullptr)
        for (int32_t i = 0; i < count && i < bytes->GetLength(); ++i)
        {
            const uint8_t b = (*bytes)[i];
            text += kDigits[b >> 4];
            text += kDigits[b & 15];
        }
    return text;
}

// Starts the next request and waits on it.
bool Wait(WebFetchRoutine& routine, Tarnix::String* url)
{
    // The request is stored twice: in m_Waiting for Update to poll, and in current as the object
    // the coroutine yields. The seen frame goes back to -1 so that the previous request's value
    // isn't taken for this one's.
    TE::WWW* request = TE::WWW::New(url);
    Collector::StoreReference(&routine.owner->m_Waiting, request);
    routine.owner->m_DoneSeenFrame = -1;
    Collector::StoreReference(&routine.current, static_cast<Tarnix::Object*>(request));
    return true;
}

// The request the routine resumed after, let go of.
TE::WWW* Finished(WebFetchRoutine& routine)
{
    // Read into a local before both references are cleared. The caller still has to dispose the
    // request.
    TE::WWW* request = routine.owner->m_Waiting;
    Collector::StoreReference(&routine.owner->m_Waiting, static_cast<TE::WWW*>(nullptr));
    Collector::StoreReference(&routine.current, static_cast<Tarnix::Object*>(nullptr));
    return request;
}
} // namespace

void WebFetch::Start()
{
    // Set before anything else, so the time spent on the file request counts towards the limit
    // too.
    m_StartedAt = SteadySeconds();
    m_DoneSeenFrame = -1;
    const std::string started = Frame();
    TE::WWW* file = TE::WWW::New(fileUrl);
    // Read without yielding to the engine; the two frame numbers in the printed line show whether
    // a frame passed meanwhile.
    const std::string text = Tarnix::Utf8Of(file->GetText());
    FetchLine("file text '" + text + "' in frame " + Frame() + ", started in frame " + started);
    file->Dispose();
    StartCoroutine(WebFetchRoutine::New(this)->AsEnumerator());
}

void WebFetch::Update()
{
    if (m_Done)
        return;
    // The test for a negative value keeps the first frame in which the request was done; later
    // frames don't overwrite it.
    if (m_Waiting != nullptr && m_DoneSeenFrame < 0 && m_Waiting->GetIsDone())
        m_DoneSeenFrame = TE::Time::GetFrameCount();
    if (SteadySeconds() - m_StartedAt >= giveUpSeconds)
    {
        // Makes later updates return early, so the error is logged once.
        m_Done = true;
        TE::Debug::LogError(Tarnix::String::New("WebFetch: no end in time"));
        TE::Application::Quit();
        return;
    }
    std::this_thread::sleep_for(kWaitingFrameSleep);
}

WebFetchRoutine* WebFetchRoutine::New(WebFetch* owner)
{
    auto* routine = static_cast<WebFetchRoutine*>(StaticClass()->NewObject());
    Collector::StoreReference(&routine->owner, owner);
    return routine;
}

bool WebFetchRoutine::MoveNext()
{
    // The state advances before the step runs, so the next resume enters the next case. After
    // cases 0 to 2 the default is the last step.
    switch (state++)
    {
        case 0:
        {
            // Wait's result is dropped here because the error is to be printed while the request
            // has only just been started.
            Wait(*this, owner->imageUrl);
            FetchLine("image requested in frame " + Frame() + ", error before done " + TextOrNull(owner->m_Waiting->GetError()));
            return true;
        }
        case 1:
        {
            // Must be read before the next Wait resets it. It is still -1 if the routine resumed
            // before Update saw the request done.
            const int32_t doneSeen = owner->m_DoneSeenFrame;
            TE::WWW* image = Finished(*this);
            TE::Texture2D* texture = image->GetTexture();
            const int32_t width = texture->GetWidth(), height = texture->GetHeight();
            // Four bytes a pixel: a 2x2 image prints 16 bytes as 32 digits.
            FetchLine("image resumed in frame " + Frame() + ", done seen in frame " + std::to_string(doneSeen) + ": " + std::to_string(width) + "x" +
                      std::to_string(height) + " format " + std::to_string(int32_t(texture->GetFormat())) + " " +
                      Hex(texture->GetRawTextureData(), width * height * 4));
            // Disposed only after the texture's size and bytes have been printed.
            image->Dispose();
            return Wait(*this, owner->textUrl);
        }
        case 2:
        {
            TE::WWW* text = Finished(*this);
            FetchLine("text resumed in frame " + Frame() + ": '" + Tarnix::Utf8Of(text->GetText()) + "'");
            text->Dispose();
            return Wait(*this, owner->failingUrl);
        }
        default:
        {
            // Error, text and texture size are all printed, to show what a failed request leaves
            // to its reader.
            TE::WWW* failing = Finished(*this);
            TE::Texture2D* texture = failing->GetTexture();
            FetchLine("failing resumed in frame " + Frame() + ": error " + TextOrNull(failing->GetError()) + " text '" +
                      Tarnix::Utf8Of(failing->GetText()) + "' texture " + std::to_string(texture->GetWidth()) + "x" + std::to_string(texture->GetHeight()));
            failing->Dispose();
            // Set before quitting, so an Update that still runs doesn't report a timeout.
            owner->m_Done = true;
            TE::Application::Quit();
            return Finish();
        }
    }
}

void RegisterWebFetch(Tarnix::Image* game)
{
    using namespace Tarnix;
    ClassBuilder<WebFetch>(game, GameNames::kNamespace, GameNames::kWebFetchClass)
        .Field("imageUrl", &WebFetch::imageUrl)
        .Field("textUrl", &WebFetch::textUrl)
        .Field("failingUrl", &WebFetch::failingUrl)
        .Field("fileUrl", &WebFetch::fileUrl)
        .Field("giveUpSeconds", &WebFetch::giveUpSeconds)
        .Field("m_Waiting", &WebFetch::m_Waiting, FieldAttributes::Private)
        .Field("m_DoneSeenFrame", &WebFetch::m_DoneSeenFrame, FieldAttributes::Private)
        .Field("m_StartedAt", &WebFetch::m_StartedAt, FieldAttributes::Private)
        .Field("m_Done", &WebFetch::m_Done, FieldAttributes::Private)
        .Method("Start", &WebFetch::Start)
        .Method("Update", &WebFetch::Update);
    // The IEnumerator interface is what Start hands to StartCoroutine.
    ClassBuilder<WebFetchRoutine>(game, GameNames::kNamespace, "WebFetchRoutine", TypeAttributes::NotPublic)
        .Field("owner", &WebFetchRoutine::owner, FieldAttributes::Private)
        .Interface<IEnumerator>()
        .Method("MoveNext", &WebFetchRoutine::MoveNext);
}
} // namespace Game
