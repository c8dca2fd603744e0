// System.IO.MemoryStream reads and seeks over its array as script code sees them, the errors
// each call raises, and the base Stream that offers nothing.
#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/Stream.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TarnixTestTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Tarnix;

namespace StreamTest
{
using TarnixTest::RaisedClassName;

// A subclass that overrides nothing: what the base class offers.
class BareStream : public Stream
{
    TARNIX_CLASS(BareStream, Stream)
};

BareStream* NewBareStream()
{
    static Class* klass = ClassBuilder<BareStream>(Image::Create("TarnixStreamTests.dll"), "Game", "BareStream");
    return static_cast<BareStream*>(klass->NewObject());
}

ArrayOf<uint8_t>* Counting(int32_t length)
{
    auto* bytes = ArrayOf<uint8_t>::New(length);
    for (int32_t i = 0; i < length; ++i)
        bytes->Data()[i] = static_cast<uint8_t>(10 + i);
    return bytes;
}

TEST(StreamTests, MemoryStreamReadsAndSeeksOverItsArray)
{
    MemoryStream* stream = MemoryStream::New(Counting(10));
    auto* into = ArrayOf<uint8_t>::New(6);
    EXPECT_TRUE(stream->GetCanRead());
    EXPECT_TRUE(stream->GetCanSeek());
    EXPECT_EQ(10, stream->GetLength());

    EXPECT_EQ(4, stream->Read(into, 1, 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 10, 11, 12, 13, 0}), std::vector<uint8_t>(into->begin(), into->end()));
    EXPECT_EQ(2, stream->Seek(-2, SeekOrigin::Current));
    EXPECT_EQ(7, stream->Seek(-3, SeekOrigin::End));
    EXPECT_EQ(3, stream->Read(into, 0, 6)); // only what is left
    EXPECT_EQ(17, into->Data()[0]);
    EXPECT_EQ(19, into->Data()[2]);
    EXPECT_EQ(0, stream->Read(into, 0, 6));
    EXPECT_EQ(15, stream->Seek(5, SeekOrigin::End)); // past the end is allowed and reads nothing
    EXPECT_EQ(0, stream->Read(into, 0, 1));
    EXPECT_EQ(0, stream->Seek(0, SeekOrigin::Begin));
    EXPECT_EQ(0, stream->Read(into, 6, 0));
}

TEST(StreamTests, TheBaseClassMethodsReachTheSubclass)
{
    // The engine calls the stream through Stream's records; a MemoryStream answers.
    MemoryStream* stream = MemoryStream::New(Counting(5));
    const Method* length = Stream::StaticClass()->FindOwnMethod("get_Length", 0);
    const Method* read = Stream::StaticClass()->FindOwnMethod("Read", 3);
    ASSERT_NE(nullptr, length);
    ASSERT_NE(nullptr, read);
    Exception* error = nullptr;
    EXPECT_EQ(5, UnboxAs<int64_t>(Invoke(GetVirtualMethod(stream->GetClass(), length), stream, nullptr, &error)));
    auto* into = ArrayOf<uint8_t>::New(3);
    int32_t offset = 0;
    int32_t count = 3;
    void* arguments[] = {into, &offset, &count};
    EXPECT_EQ(3, UnboxAs<int32_t>(Invoke(GetVirtualMethod(stream->GetClass(), read), stream, arguments, &error)));
    EXPECT_EQ(nullptr, error);
    EXPECT_EQ(12, into->Data()[2]);
    EXPECT_TRUE(MemoryStream::StaticClass()->HasParent(Stream::StaticClass()));
}

TEST(StreamTests, BadCallsRaiseTheirExceptionAndMoveNothing)
{
    MemoryStream* stream = MemoryStream::New(Counting(4));
    auto* into = ArrayOf<uint8_t>::New(4);
    Stream* plain = NewBareStream();
    const struct
    {
        std::function<void()> call;
        const char* raised;
    } rows[] = {
        {[&] { MemoryStream::New(nullptr); }, "System.ArgumentNullException"},
        {[&] { stream->Read(nullptr, 0, 1); }, "System.ArgumentNullException"},
        {[&] { stream->Read(into, -1, 1); }, "System.ArgumentOutOfRangeException"},
        {[&] { stream->Read(into, 0, -1); }, "System.ArgumentOutOfRangeException"},
        {[&] { stream->Read(into, 2, 3); }, "System.ArgumentException"},
        {[&] { stream->Read(into, std::numeric_limits<int32_t>::max(), 1); }, "System.ArgumentException"},
        {[&] { stream->Seek(-1, SeekOrigin::Begin); }, "System.IO.IOException"},
        {[&] { stream->Seek(-5, SeekOrigin::End); }, "System.IO.IOException"},
        {[&] { stream->Seek(std::numeric_limits<int64_t>::max(), SeekOrigin::End); }, "System.ArgumentOutOfRangeException"},
        {[&] { stream->Seek(int64_t{1} << 31, SeekOrigin::Begin); }, "System.ArgumentOutOfRangeException"},
        {[&] { stream->Seek(0, static_cast<SeekOrigin>(3)); }, "System.ArgumentException"},
        {[&] { plain->Read(into, 0, 1); }, "System.NotSupportedException"},
        {[&] { plain->Seek(0, SeekOrigin::Begin); }, "System.NotSupportedException"},
        {[&] { plain->GetLength(); }, "System.NotSupportedException"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.raised, RaisedClassName(row.call));
    EXPECT_EQ(0, stream->GetPosition());
    EXPECT_FALSE(plain->GetCanRead());
    EXPECT_FALSE(plain->GetCanSeek());
}

TEST(StreamTests, ArgumentErrorsNameTheParameter)
{
    MemoryStream* stream = MemoryStream::New(Counting(1));
    try
    {
        stream->Read(ArrayOf<uint8_t>::New(1), 0, -1);
        FAIL() << "no exception";
    }
    catch (const ManagedException& raised)
    {
        auto* error = raised.As<ArgumentOutOfRangeException>();
        ASSERT_NE(nullptr, error);
        EXPECT_EQ("count", TarnixTest::ToUtf8(error->m_ParamName));
        EXPECT_EQ("Non-negative number required.", TarnixTest::ToUtf8(error->GetMessage()));
    }
}
} // namespace StreamTest
