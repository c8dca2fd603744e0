// The snapshot metadata block as the native profiler receives it, and the completion callback
// run at most once.
#include "Scripts/Engine/Core/MemoryProfiler.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Delegate.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TrelmEngine::Profiling::Memory::Experimental;

namespace
{
// Holds the methods behind both callbacks. They are static, so their inputs and the record of
// calls sit in static members that outlive a test; each test sets or clears those it uses.
class SnapshotListener : public Tarnix::Object
{
    TARNIX_CLASS(SnapshotListener, Tarnix::Object)
public:
    static void Collect(SnapshotMetadata* metadata)
    {
        // A null C string stores a null reference, which exercises PrepareMetadata's replacement
        // of missing texts; "" stores a real empty string. No picture is ever set, so the blocks
        // here end in a zero length.
        Tarnix::Collector::Store(&metadata->m_FirstText, s_First != nullptr ? Tarnix::String::New(s_First) : nullptr);
        Tarnix::Collector::Store(&metadata->m_SecondText, s_Second != nullptr ? Tarnix::String::New(s_Second) : nullptr);
    }
    static void Finished(Tarnix::String* path, bool result)
    {
        // Recorded before the nested call, so any further run would add an entry. If the callback
        // were still set at that point, the two functions would call each other without end.
        s_Finished.push_back(Tarnix::Utf8Of(path) + (result ? " ok" : " failed"));
        // A callback that finishes another snapshot from inside itself is not called again.
        MemoryProfiler::FinalizeSnapshot(path, result);
    }
    static inline const char* s_First;
    static inline const char* s_Second;
    static inline std::vector<std::string> s_Finished;
};

Tarnix::Class* ListenerClass()
{
    // Built on the first call and kept, so the image and class are created once for all tests.
    static Tarnix::Class* const s_Class = [] {
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsSnapshotTests.dll");
        return Tarnix::ClassBuilder<SnapshotListener>(image, "Game", "SnapshotListener")
            .Method("Collect", &SnapshotListener::Collect)
            .Method("Finished", &SnapshotListener::Finished)
            .Get();
    }();
    return s_Class;
}

// Makes a delegate of type D with a null target, as the listener's methods are static. The method
// is found by its registered name and parameter count: 1 for Collect, 2 for Finished.
template<class D>
D* Bound(const char* method, int32_t parameters)
{
    return static_cast<D*>(Tarnix::Delegate::Create(D::StaticClass(), nullptr, ListenerClass()->FindOwnMethod(method, parameters)));
}

// Widened to int so that a failed comparison prints numbers, not characters.
std::vector<int> Bytes(MemoryProfiler::Bytes* data)
{
    return std::vector<int>(data->begin(), data->end());
}
} // namespace

TEST(MemoryProfilerTests, MetadataIsLaidOutLengthFirst)
{
    // The callback is static state shared between tests, so it is cleared here instead of being
    // taken as null.
    MemoryProfiler::s_CollectMetadata = nullptr;
    MemoryProfiler::Bytes* none = MemoryProfiler::PrepareMetadata();
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->GetLength());

    // Each block is a length and text, a second length and text, then the picture's zero length.
    // The last case is 4 + 0 + 4 + 2 + 4 = 14 bytes: two UTF-8 bytes become the single unit
    // 0x00e9, stored as e9 00 under a length of 1.
    const struct
    {
        const char* first;
        const char* second;
        std::vector<int> expected;
    } cases[] = {
        {nullptr, nullptr, std::vector<int>(12, 0)},
        {"ab", "", {2, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"", "\xc3\xa9", {0, 0, 0, 0, 1, 0, 0, 0, 0xe9, 0, 0, 0, 0, 0}}, // UTF-16 units as stored
    };
    MemoryProfiler::s_CollectMetadata = Bound<MemoryProfiler::CollectMetadata>("Collect", 1);
    ASSERT_NE(nullptr, MemoryProfiler::s_CollectMetadata);
    for (const auto& c : cases)
    {
        SnapshotListener::s_First = c.first;
        SnapshotListener::s_Second = c.second;
        EXPECT_EQ(c.expected, Bytes(MemoryProfiler::PrepareMetadata()));
    }
    // Later tests must not find this callback still set.
    MemoryProfiler::s_CollectMetadata = nullptr;
}

TEST(MemoryProfilerTests, WritesStayInsideTheArray)
{
    MemoryProfiler::Bytes* data = MemoryProfiler::Bytes::New(6);
    // 2 + 4 is exactly the array's length, the last position where an integer fits.
    EXPECT_EQ(6, MemoryProfiler::WriteInt(data, 2, -2));
    EXPECT_EQ((std::vector<int>{0, 0, 0xfe, 0xff, 0xff, 0xff}), Bytes(data));
    EXPECT_EQ(3, MemoryProfiler::WriteString(data, 3, Tarnix::String::Empty()));
    // -1 starts before the array, 3 would end at 7, one byte past it, and 7 starts beyond it.
    for (int32_t position : {-1, 3, 7})
    {
        Tarnix::Exception* raised = ScriptingTest::RaisedException([data, position] { MemoryProfiler::WriteInt(data, position, 1); });
        ASSERT_NE(nullptr, raised) << position;
        EXPECT_EQ(Tarnix::IndexOutOfRangeException::StaticClass(), raised->GetClass());
    }
    // One character takes two bytes, so from position 5 it would end at 7 in an array of 6.
    EXPECT_NE(nullptr, ScriptingTest::RaisedException([data] { MemoryProfiler::WriteString(data, 5, Tarnix::String::New("x")); }));
}

TEST(MemoryProfilerTests, TheCompletionCallbackRunsAtMostOnce)
{
    SnapshotListener::s_Finished.clear();
    MemoryProfiler::FinalizeSnapshot(Tarnix::String::New("none"), true); // no callback: nothing
    MemoryProfiler::s_SnapshotFinished = Bound<MemoryProfiler::SnapshotFinished>("Finished", 2);
    ASSERT_NE(nullptr, MemoryProfiler::s_SnapshotFinished);
    MemoryProfiler::FinalizeSnapshot(Tarnix::String::New("a.snap"), true);
    // The first call used up the callback, so b.snap leaves no entry.
    MemoryProfiler::FinalizeSnapshot(Tarnix::String::New("b.snap"), false);
    EXPECT_EQ(std::vector<std::string>{"a.snap ok"}, SnapshotListener::s_Finished);
    EXPECT_EQ(nullptr, MemoryProfiler::s_SnapshotFinished);
}
