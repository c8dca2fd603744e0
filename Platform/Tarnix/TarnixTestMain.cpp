// Test entry: the runtime starts and checks its metadata before any test runs.
#include "Platform/Tarnix/TarnixTestTypes.h"
#include "Platform/Tarnix/RuntimeTestTypes.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Finalizers.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace Game
{
Tarnix::String* Holder::s_Shared = nullptr;

TagAttribute* TagAttribute::New(int32_t value)
{
    TagAttribute* attribute = static_cast<TagAttribute*>(StaticClass()->NewObject());
    attribute->m_Value = value;
    return attribute;
}
} // namespace Game

namespace TarnixTest
{
namespace
{
std::vector<std::string> s_Lines;
// Number of captures alive. They share s_Lines, so only the change from 0 to 1 and the change back
// to 0 touch the log hook.
int s_Captures = 0;

void CaptureLog(Tarnix::LogLevel, const char* message, const char*, int)
{
    s_Lines.push_back(message);
}
} // namespace

// Describes the test types to the runtime. IDamageable comes before IKillable, which lists it, and
// Settings comes after Holder, whose class it is registered under instead of the image.
void RegisterTestImage()
{
    using namespace Tarnix;
    using namespace Game;
    Image* image = Image::Create(Tarnix::kGameImageFileName);
    constexpr uint32_t kSerializable = TypeAttributes::Public | TypeAttributes::Serializable;
    ClassBuilder<IDamageable>(image, "Game", "IDamageable").AbstractMethod<void(float)>("Damage");
    ClassBuilder<IKillable>(image, "Game", "IKillable").Interface<IDamageable>();
    ClassBuilder<Mode>(image, "Game", "Mode");
    ClassBuilder<Point>(image, "Game", "Point", kSerializable | TypeAttributes::SequentialLayout)
        .Field("x", &Point::x)
        .Field("y", &Point::y);
    ClassBuilder<Tagged>(image, "Game", "Tagged", kSerializable).Field("id", &Tagged::id).Field("tag", &Tagged::tag);
    ClassBuilder<TagAttribute>(image, "Game", "TagAttribute").Field("value", &TagAttribute::m_Value);
    // Attributes are passed as factory functions, not finished objects; the values 3 and 5 tell
    // the class's attribute from the member's. Out(1) counts parameters from zero, so it means
    // TryFind's index, not its string.
    ClassBuilder<Holder>(image, "Game", "Holder", kSerializable)
        .ClassAttribute([] { return TagAttribute::New(3); })
        .Field("name", &Holder::m_Name)
        .Field("numbers", &Holder::m_Numbers)
        .Field("names", &Holder::m_Names, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .MemberAttribute([] { return TagAttribute::New(5); })
        .Field("other", &Holder::m_Other)
        .Field("position", &Holder::m_Position)
        .Field("mode", &Holder::m_Mode)
        .Field("count", &Holder::m_Count, FieldAttributes::Public | FieldAttributes::InitOnly)
        .StaticField("shared", &Holder::s_Shared)
        .Constructor<&Holder::Ctor>()
        .Method("Update", &Holder::Update)
        .Method("TryFind", &Holder::TryFind)
        .Out(1)
        .Method("Sum", &Holder::Sum);
    ClassBuilder<Settings>(Holder::StaticClass(), "Settings").Field("volume", &Settings::m_Volume);
    ClassBuilder<Unit>(image, "Game", "Unit").Field("health", &Unit::m_Health).Interface<IKillable>();
    ClassBuilder<Shape>(image, "Game", "Shape", TypeAttributes::Public | TypeAttributes::Abstract);
}

LogCapture::LogCapture()
{
    // A capture opened inside another leaves the list alone: the count goes from 1 to 2, so the
    // inner one also sees the lines logged before it began.
    if (s_Captures++ == 0)
    {
        s_Lines.clear();
        Tarnix::SetLogHook(&CaptureLog);
    }
}

LogCapture::~LogCapture()
{
    // The captured lines are not dropped here; they remain until the next outermost capture clears
    // them.
    if (--s_Captures == 0)
        Tarnix::SetLogHook(nullptr);
}

const std::vector<std::string>& LogCapture::Lines() const
{
    return s_Lines;
}

// Looks for the text within single lines, so a text that spans two log calls is not found.
bool LogCapture::Contains(const char* text) const
{
    for (const std::string& line : s_Lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Must stay a real call: its 64 KiB frame then lies over the stack that earlier, finished calls
// used. Inlined, the array would become part of the caller's own frame.
__attribute__((noinline)) void ScrubStack()
{
    volatile char dead[64 * 1024];
    std::memset(const_cast<char*>(dead), 0, sizeof(dead));
}

__attribute__((noinline)) void CollectFully()
{
    // Comes first because a stale pointer left on the stack could keep its object alive through
    // both collections.
    ScrubStack();
    Tarnix::Collector::Collect();
    Tarnix::Collector::Collect();
}

std::string ToUtf8(const Tarnix::String* text)
{
    // One byte more than the text needs, for a terminator: "abc" gets a buffer of 4. The resize
    // then cuts the result to the count ToUtf8 returns.
    std::string result(text->GetUtf8Length() + 1, '\0');
    result.resize(text->ToUtf8(result.data(), result.size()));
    return result;
}

// Only script exceptions are turned into a name; another C++ exception passes through to the
// caller.
std::string RaisedClassName(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const Tarnix::ManagedException& e)
    {
        return e.GetException()->GetClass()->GetFullName();
    }
    return "";
}

// Shared by the test's thread and the watchdog thread. The mutex guards done; the thread reaches
// this object through a raw pointer, so it must have ended before the object is freed.
struct Watchdog::State
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};

Watchdog::Watchdog(const char* what, int seconds) : m_State(std::make_unique<State>())
{
    // The watchdog thread touches no script object, so it stays unattached.
    m_State->thread = std::thread([state = m_State.get(), what, seconds] {
        std::unique_lock<std::mutex> lock(state->mutex);
        // The predicate is tested before the first sleep, so a scope that ends before this thread
        // gets here is still noticed. The result is false only when the time is up and done is
        // still false.
        if (!state->finished.wait_for(lock, std::chrono::seconds(seconds), [state] { return state->done; }))
        {
            std::fprintf(stderr, "watchdog: %s did not finish within %d s\n", what, seconds);
            // abort need not flush open streams, so the message is pushed out first.
            std::fflush(stderr);
            std::abort();
        }
    });
}

Watchdog::~Watchdog()
{
    {
        // Setting done under the mutex keeps the change from falling between the watchdog's test
        // of it and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(m_State->mutex);
        m_State->done = true;
    }
    m_State->finished.notify_all();
    // Waits until the thread has let go of State, which the unique_ptr frees next. Destroying a
    // std::thread that is still joinable would also end the process.
    m_State->thread.join();
}
} // namespace TarnixTest

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The internal calls are registered before the runtime starts, the test images after it.
    // Metadata is therefore checked twice, once by Initialize and once with the test classes
    // added, and either failure exits with 1 before a test runs.
    TarnixTest::RegisterTestInternalCalls();
    if (!Tarnix::Initialize())
    {
        std::fprintf(stderr, "the runtime failed its start-up metadata check\n");
        return 1;
    }
    TarnixTest::RegisterTestImage();
    TarnixTest::RegisterRuntimeTestImage();
    if (!Tarnix::VerifyMetadata())
    {
        std::fprintf(stderr, "the test image failed the metadata check\n");
        return 1;
    }
    // Kept in a variable because the clean-up must follow the tests, while the exit code must
    // still be theirs.
    int result = RUN_ALL_TESTS();
    // Lock records (runtime memory) are freed by the finaliser pump once their objects died;
    // pumping here keeps a filtered run free of leak reports.
    TarnixTest::CollectFully();
    Tarnix::Finalizers::RunPending();
    return result;
}
