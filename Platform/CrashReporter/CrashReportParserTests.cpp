/*
 * Checks the wire encoder and the crash report parser against each other and against hand-written
 * bytes. WriteSampleReport encodes a report with every known field; tests write it through a
 * temporary file, read the bytes back and either parse them whole or damage them first. Nested
 * records are encoded twice, once to count and once to write, so the bodies passed to Record must
 * give the same bytes each time.
 */
#include "Platform/CrashReporter/CrashReportParser.h"
#include "Platform/CrashReporter/ProtobufWire.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
    // Encodes into memory through a pipe-free temporary file, so the tests use the same fd path
    // the crash handler does.
    struct FileSink
    {
        // Declared before sink because members are initialised in this order and sink takes its
        // descriptor from file.
        FILE* file = std::tmpfile();
        wire::Sink sink = wire::Sink::ToFile(fileno(file));

        ~FileSink() { std::fclose(file); }

        std::vector<uint8_t> Bytes()
        {
            // Sized from the sink's own count, so the read below also proves that at least that
            // many bytes reached the file.
            std::vector<uint8_t> bytes(static_cast<size_t>(sink.count));
            std::rewind(file);
            EXPECT_EQ(bytes.size(), std::fread(bytes.data(), 1, bytes.size(), file));
            return bytes;
        }
    };

    template<typename Encode>
    std::vector<uint8_t> Encoded(Encode encode)
    {
        FileSink out;
        encode(out.sink);
        // A failed write is reported here, at the encoding, rather than showing up later as a
        // puzzling parse error.
        EXPECT_FALSE(out.sink.failed);
        return out.Bytes();
    }

    // A nested record: measured first, then written, the way the crash handler writes them.
    template<typename Body>
    void Record(wire::Sink& sink, uint32_t field, Body body)
    {
        // The header holds the payload length and comes before the payload, so the size must be
        // known first. With records inside records the inner body runs twice for each run of the
        // outer one, four times in all for a stack frame.
        wire::Sink measure = wire::Sink::Measuring();
        body(measure);
        wire::WriteRecordHeader(sink, field, measure.count);
        body(sink);
    }

    void WriteSampleReport(wire::Sink& s)
    {
        Record(s, 1, [](wire::Sink& r) {
            wire::WriteText(r, 1, "SIGSEGV");
            wire::WriteText(r, 2, "SEGV_MAPERR");
            wire::WriteVarintField(r, 3, 0xdead0000ull);
        });
        Record(s, 2, [](wire::Sink& r) {
            wire::WriteVarintField(r, 1, 7);
            wire::WriteVarintField(r, 2, 1);
            for (uint64_t pc : {0x401000ull, 0x7f0000001234ull})
                Record(r, 3, [pc](wire::Sink& f) { wire::WriteVarintField(f, 1, pc); });
        });
        // Has neither a crashed field nor frames, so the defaults of a second thread are tested
        // too.
        Record(s, 2, [](wire::Sink& r) { wire::WriteVarintField(r, 1, 8); });
        Record(s, 3, [](wire::Sink& r) {
            wire::WriteText(r, 1, "/opt/game/player");
            wire::WriteText(r, 2, "0badc0de");
            wire::WriteVarintField(r, 3, 0x400000);
            wire::WriteVarintField(r, 4, 0x10000);
        });
        wire::WriteVarintField(s, 9, 42); // a field a newer writer added
        Record(s, 10, [](wire::Sink& r) {
            wire::WriteText(r, 1, "System.Exception");
            wire::WriteText(r, 2, "boom");
            wire::WriteText(r, 3, "at Main()");
        });
        Record(s, 11, [](wire::Sink& r) {
            wire::WriteText(r, 1, "first line");
            wire::WriteVarintField(r, 2, 1700000000123ull);
            wire::WriteVarintField(r, 3, 12);
            wire::WriteVarintField(r, 4, 3);
        });
        Record(s, 12, [](wire::Sink& r) {
            wire::WriteText(r, 1, "level");
            wire::WriteText(r, 2, "4");
        });
    }

    std::unique_ptr<ParsedCrashReport> Parse(const std::vector<uint8_t>& bytes, std::string* error)
    {
        return CrashReportParser::Parse(bytes.data(), bytes.size(), error);
    }
}

TEST(ProtobufWire, EncodesVarintsLowGroupFirst)
{
    struct Case { uint64_t value; std::vector<uint8_t> bytes; };
    // 127 is the last value that fits one byte and 128 the first that needs two. 300 has the low
    // seven bits 0x2C, stored as 0xAC with the continuation bit, and then 2. The largest value
    // fills nine groups of 7 bits and leaves a single bit for the tenth byte.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {UINT64_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.bytes, Encoded([&](wire::Sink& s) { wire::WriteVarint(s, c.value); })) << c.value;
    }
}

TEST(ProtobufWire, MeasuringCountsTheSameBytesAndWritesNothing)
{
    wire::Sink measure = wire::Sink::Measuring();
    WriteSampleReport(measure);
    // Both sides come from a sink's count; it is the read inside Bytes that ties the written one
    // to real file contents.
    EXPECT_EQ(Encoded(WriteSampleReport).size(), measure.count);

    FileSink out;
    out.sink.fd = -1; // a measuring sink given a file still writes nothing
    WriteSampleReport(out.sink);
    std::fflush(out.file);
    // The position is still 0 because nothing went through the file's descriptor.
    EXPECT_EQ(0, std::ftell(out.file));
}

TEST(ProtobufWire, AFailedWriteIsReported)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    close(fds[1]);
    // Writing to the read end fails with an error code; writing to a write end whose reader is
    // closed would raise SIGPIPE and could end the test run.
    wire::Sink sink = wire::Sink::ToFile(fds[0]); // read end: writes fail
    wire::WriteText(sink, 1, "x");
    EXPECT_TRUE(sink.failed);
    close(fds[0]);
}

TEST(CrashReportParser, ReadsEveryFieldBack)
{
    std::string error;
    auto report = Parse(Encoded(WriteSampleReport), &error);
    // Stops the test before a null report is used, and prints the parser's message.
    ASSERT_NE(nullptr, report) << error;
    EXPECT_EQ("SIGSEGV", report->signalInfo.name);
    EXPECT_EQ("SEGV_MAPERR", report->signalInfo.code);
    EXPECT_EQ(0xdead0000ull, report->signalInfo.address);

    // The size checks are assertions, so a short list ends the test instead of being indexed past
    // its end.
    ASSERT_EQ(2u, report->threads.size());
    EXPECT_EQ(7u, report->threads[0].threadNumber);
    EXPECT_TRUE(report->threads[0].crashed);
    ASSERT_EQ(2u, report->threads[0].stackFrames.size());
    EXPECT_EQ(0x401000ull, report->threads[0].stackFrames[0].instructionPointer);
    EXPECT_EQ(0x7f0000001234ull, report->threads[0].stackFrames[1].instructionPointer);
    EXPECT_EQ(8u, report->threads[1].threadNumber);
    EXPECT_FALSE(report->threads[1].crashed);
    EXPECT_TRUE(report->threads[1].stackFrames.empty());

    ASSERT_EQ(1u, report->images.size());
    EXPECT_EQ("/opt/game/player", report->images[0].imageName);
    EXPECT_EQ("0badc0de", report->images[0].imageUUID);
    EXPECT_EQ(0x400000u, report->images[0].imageBaseAddress);
    EXPECT_EQ(0x10000u, report->images[0].imageSize);

    ASSERT_TRUE(report->hasManagedException);
    EXPECT_EQ("System.Exception", report->managedException.type);
    EXPECT_EQ("boom", report->managedException.message);
    EXPECT_EQ("at Main()", report->managedException.stackTrace);

    ASSERT_EQ(1u, report->logMessages.size());
    EXPECT_EQ("first line", report->logMessages[0].message);
    EXPECT_EQ(1700000000123ull, report->logMessages[0].timestamp);
    EXPECT_EQ(12u, report->logMessages[0].framecount);
    EXPECT_EQ(3u, report->logMessages[0].type);

    ASSERT_EQ(1u, report->userMetadata.size());
    EXPECT_EQ("level", report->userMetadata[0].key);
    EXPECT_EQ("4", report->userMetadata[0].value);
}

TEST(CrashReportParser, ARecordWithoutTheExceptionFieldHasNone)
{
    auto bytes = Encoded([](wire::Sink& s) {
        Record(s, 1, [](wire::Sink& r) { wire::WriteText(r, 1, "SIGTRAP"); });
    });
    std::string error;
    auto report = Parse(bytes, &error);
    ASSERT_NE(nullptr, report) << error;
    // Absence is told by the flag, since an exception record with no fields would leave the same
    // empty strings.
    EXPECT_FALSE(report->hasManagedException);
    EXPECT_TRUE(report->logMessages.empty());
}

TEST(CrashReportParser, RefusesDamagedBytesSayingWhy)
{
    const std::vector<uint8_t> whole = Encoded(WriteSampleReport);
    // The three bytes cut off are exactly the last metadata value: tag, length and "4". What
    // remains of that record would parse cleanly as a key, so it is the record's own length, 10
    // with 7 bytes left, that reveals the cut.
    std::vector<uint8_t> truncated(whole.begin(), whole.end() - 3);
    // Field 1 claiming 100 bytes of a 3-byte file.
    std::vector<uint8_t> pastEnd = {0x0A, 0x64, 0x0A};
    // A tag that never ends: 11 continuation bytes.
    std::vector<uint8_t> longVarint(11, 0x80);
    // The parser gives up at the tenth byte, where 0x80 is more than the one bit still free, and
    // so does not reach this final byte.
    longVarint.push_back(0x00);
    // A text field sent as a varint inside the signal record.
    std::vector<uint8_t> wrongType = {0x0A, 0x02, 0x08, 0x01};
    // A group start, which the format never uses.
    std::vector<uint8_t> group = {0x0B};
    // A well-formed report without its signal.
    std::vector<uint8_t> noSignal = {0x12, 0x02, 0x08, 0x01};
    struct Case { const char* name; const std::vector<uint8_t>* bytes; };
    // The signal record in the wrong-type case has a valid length, so its error arises in the
    // nested reader and must be carried out to the top. The group case uses field 1, so it is
    // refused as a record of the wrong type rather than skipped as unknown.
    const Case cases[] = {
        {"truncated", &truncated}, {"length past the end", &pastEnd},
        {"11-byte varint", &longVarint}, {"wrong wire type", &wrongType},
        {"group", &group}, {"no signal", &noSignal},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(nullptr, Parse(*c.bytes, &error)) << c.name;
        // A null result alone is not enough: each refusal must also leave a message.
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    // Null data is refused before any reader is set up on it.
    EXPECT_EQ(nullptr, CrashReportParser::Parse(nullptr, 0, &error));
    EXPECT_EQ("empty crash report", error);
}
