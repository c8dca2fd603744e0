// The loader's stream calls over a memory stream and over streams that cannot read or seek, with
// the order of their refusals.
#include "Scripts/Engine/Core/ManagedStreamHelpers.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/Invocation.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/CoreTexts.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

using TrelmEngine::ManagedStreamHelpers;
using namespace TrelmEngine::CoreTexts;

namespace
{
// A stream that answers what it was told it can do and counts the questions it gets.
class TellingStream : public Tarnix::Stream
{
    TARNIX_CLASS(TellingStream, Tarnix::Stream)
public:
    // The comma operator counts the question first and then yields the flag, so a refused question
    // is counted too.
    bool GetCanRead() override { return ++m_Questions, m_CanRead; }
    bool GetCanSeek() override { return ++m_Questions, m_CanSeek; }
    bool m_CanRead;
    bool m_CanSeek;
    int32_t m_Questions;
};

TellingStream* NewTellingStream(bool canRead, bool canSeek)
{
    // The static local registers the class on the first call only; later calls create further
    // objects of the same class.
    static Tarnix::Class* const s_Class = Tarnix::ClassBuilder<TellingStream>(Tarnix::Image::Create("EngineScriptsStreamTests.dll"), "Game",
                                                                              "TellingStream")
                                              .Field("m_CanRead", &TellingStream::m_CanRead)
                                              .Field("m_CanSeek", &TellingStream::m_CanSeek)
                                              .Field("m_Questions", &TellingStream::m_Questions);
    // m_Questions is not set below: the count relies on a new object starting zero-filled.
    auto* stream = static_cast<TellingStream*>(s_Class->NewObject());
    stream->m_CanRead = canRead;
    stream->m_CanSeek = canSeek;
    return stream;
}

// Copies the list into a script array, because the memory stream is built over an array object.
// The stream starts at position 0.
Tarnix::MemoryStream* Bytes(std::initializer_list<uint8_t> bytes)
{
    auto* array = Tarnix::ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), array->begin());
    return Tarnix::MemoryStream::New(array);
}

// "<exception class> <parameter name>: <message>" of what the call raised.
std::string Refusal(const std::function<void()>& call)
{
    Tarnix::Exception* raised = ScriptingTest::RaisedException(call);
    if (raised == nullptr)
        return "nothing";
    // Only argument exceptions carry a parameter name, so the class is tested before the downcast.
    // For other exceptions the name stays empty, which leaves a space before the colon, as in
    // "IOException : ...".
    auto* argument = raised->GetClass()->HasParent(Tarnix::ArgumentException::StaticClass()) ? static_cast<Tarnix::ArgumentException*>(raised)
                                                                                            : nullptr;
    return std::string(raised->GetClass()->GetName()) + " " + (argument ? ScriptingTest::Utf8(argument->m_ParamName) : "") + ": " +
           ScriptingTest::Utf8(raised->GetMessage());
}
} // namespace

TEST(ManagedStreamHelpersTests, ReadsSeeksAndLengthsReachTheAddress)
{
    Tarnix::MemoryStream* stream = Bytes({1, 2, 3, 4, 5, 6, 7});
    int64_t length = 0;
    ManagedStreamHelpers::ManagedStreamLength(stream, &length);
    EXPECT_EQ(7, length);

    // Starts at -1, a value no successful seek gives, so a missing write would show.
    int64_t position = -1;
    // Three back from the end of seven bytes is position 4, and the read below continues from
    // there.
    ManagedStreamHelpers::ManagedStreamSeek(-3, Tarnix::SeekOrigin::End, stream, &position);
    EXPECT_EQ(4, position);

    auto* buffer = Tarnix::ArrayOf<uint8_t>::New(8);
    // The native side hands any address; the 32-bit count lands unaligned too.
    alignas(8) unsigned char cells[8] = {};
    // Six bytes are asked for but only 5, 6 and 7 remain after position 4, so the count is 3 and
    // they land in buffer elements 2 to 4. The count itself fills cells 1 to 4.
    ManagedStreamHelpers::ManagedStreamRead(buffer, 2, 6, stream, cells + 1);
    int32_t read = 0;
    std::memcpy(&read, cells + 1, sizeof read);
    EXPECT_EQ(3, read);
    EXPECT_EQ(5, buffer->Data()[2]);
    EXPECT_EQ(7, buffer->Data()[4]);
    // The cells on either side of the four-byte count must stay zero, which shows that neither a
    // wider value nor a misplaced one was written.
    EXPECT_EQ(0, cells[0]);
    EXPECT_EQ(0, cells[5]);
}

TEST(ManagedStreamHelpersTests, TheLoaderReachesTheHelpersByName)
{
    // As the engine calls them: by the class's records, the address as an IntPtr.
    Tarnix::MemoryStream* stream = Bytes({9, 9});
    // The 2 is the parameter count: the stream and the address.
    const Tarnix::Method* length = ManagedStreamHelpers::StaticClass()->FindOwnMethod("ManagedStreamLength", 2);
    ASSERT_NE(nullptr, length);
    int64_t answer = 0;
    void* address = &answer;
    // An object argument is passed as its own pointer, while a value such as an IntPtr is passed
    // by the address of its storage. Hence stream goes in directly and address goes in as
    // &address.
    void* arguments[] = {stream, &address};
    Tarnix::Exception* error = nullptr;
    Tarnix::Invoke(length, nullptr, arguments, &error);
    EXPECT_EQ(nullptr, error);
    EXPECT_EQ(2, answer);
}

TEST(ManagedStreamHelpersTests, RefusalsComeAddressFirstThenTheStream)
{
    const std::string zeroAddress = std::string("ArgumentException ") + kStreamResultAddressParameter + ": " + kStreamResultAddressZero;
    // The null refusal's message has a second line naming the parameter, so the name appears twice
    // in the expected text.
    const std::string nullStream = std::string("ArgumentNullException ") + kStreamParameter + ": Value cannot be null.\nParameter name: stream";
    const std::string unreadable = std::string("ArgumentException ") + kStreamParameter + ": " + kStreamNotReadable;
    const std::string unseekable = std::string("ArgumentException ") + kStreamParameter + ": " + kStreamNotSeekable;
    int64_t cell = 0;
    auto* buffer = Tarnix::ArrayOf<uint8_t>::New(1);
    // Shared by two rows below so that its question count covers both; the other rows make their
    // own streams.
    TellingStream* neither = NewTellingStream(false, false);
    const struct
    {
        std::function<void()> call;
        std::string refusal;
    } rows[] = {
        {[&] { ManagedStreamHelpers::ManagedStreamLength(nullptr, nullptr); }, zeroAddress},
        {[&] { ManagedStreamHelpers::ManagedStreamLength(neither, nullptr); }, zeroAddress},
        {[&] { ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 1, nullptr, nullptr); }, zeroAddress},
        {[&] { ManagedStreamHelpers::ManagedStreamSeek(0, Tarnix::SeekOrigin::Begin, nullptr, nullptr); }, zeroAddress},
        {[&] { ManagedStreamHelpers::ManagedStreamLength(nullptr, &cell); }, nullStream},
        {[&] { ManagedStreamHelpers::ManagedStreamRead(buffer, 0, 1, NewTellingStream(false, true), &cell); }, unreadable},
        {[&] { ManagedStreamHelpers::ManagedStreamSeek(0, Tarnix::SeekOrigin::Begin, NewTellingStream(true, false), &cell); }, unseekable},
        {[&] { ManagedStreamHelpers::ManagedStreamLength(neither, &cell); }, unreadable},
        {[&] { ManagedStreamHelpers::ValidateStream(NewTellingStream(true, true)); }, "nothing"},
    };
    // The rows run in order and share cell and neither, so the checks after the loop cover the sum
    // of all the calls.
    for (const auto& row : rows)
        EXPECT_EQ(row.refusal, Refusal(row.call));
    EXPECT_EQ(0, cell); // nothing written by a refused call
    // The row with the zero address adds no question. The row with a good address asks GetCanRead,
    // gets false and stops before GetCanSeek, which makes 1 in total.
    EXPECT_EQ(1, neither->m_Questions); // asked only once the address passed, and once more refused
}

TEST(ManagedStreamHelpersTests, TheStreamsOwnErrorsReachTheLoader)
{
    // Both calls pass validation and fail inside the stream operation itself, so the cell must
    // keep its 0: the answer is copied only after the operation returns.
    int64_t cell = 0;
    EXPECT_EQ("IOException : An attempt was made to move the position before the beginning of the stream.",
              Refusal([&] { ManagedStreamHelpers::ManagedStreamSeek(-1, Tarnix::SeekOrigin::Begin, Bytes({1}), &cell); }));
    // TellingStream overrides only the two capability questions, so the length request reaches the
    // base class, which raises this error although GetCanSeek answered true.
    EXPECT_EQ("NotSupportedException : Stream does not support seeking.",
              Refusal([&] { ManagedStreamHelpers::ManagedStreamLength(NewTellingStream(true, true), &cell); }));
    EXPECT_EQ(0, cell);
}
