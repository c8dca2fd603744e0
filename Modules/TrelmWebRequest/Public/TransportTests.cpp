/*
 * Tests the URL helpers, the platform error table and the local-file transport. The transport
 * tests write real files to a scratch directory and send them through TransportVFS, with
 * RecordingDownload noting each call in order. That record lets a test check chunk sizes and the
 * order of size and data, and its two knobs, takeAtMost and onLength, provoke failures in the
 * middle of a transfer.
 */
#include "Modules/TrelmWebRequest/Public/DownloadHandler.h"
#include "Modules/TrelmWebRequest/Public/TransportVFS.h"
#include "TestSupport/FileSystem/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Records what the transport hands it; takes fewer bytes than given when told to.
class RecordingDownload : public DownloadHandler
{
public:
    // Size and data calls share one list, so comparing it checks their order too.
    std::vector<std::string> calls;
    std::string body;
    uint32_t takeAtMost = UINT32_MAX;
    // Runs inside ReceiveContentLength, which Send calls between reading the file's size and its
    // first chunk.
    std::function<void()> onLength;

    uint32_t ReceiveData(const void* bytes, uint32_t length) override
    {
        uint32_t taken = std::min(length, takeAtMost);
        // Notes the length offered, while body grows by the length taken; with takeAtMost at 100
        // the entry still reads "data 32768".
        calls.push_back("data " + std::to_string(length));
        body.append(static_cast<const char*>(bytes), taken);
        return taken;
    }
    void ReceiveContentLength(uint64_t length) override
    {
        calls.push_back("length " + std::to_string(length));
        if (onLength)
            onLength();
    }
    void CompleteContent() override {}
    const uint8_t* GetData() const override { return reinterpret_cast<const uint8_t*>(body.data()); }
    uint64_t GetCapacity() const override { return body.size(); }
    uint64_t GetDataSize() const override { return body.size(); }
    float GetProgress() const override { return 0; }
};

class TransportVFSTests : public FileSystemTest
{
protected:
    // Sends in one test share m_Transport, so its status and its aborted state carry over from one
    // to the next.
    TrelmWebRequestError Send(const std::string& url, RecordingDownload* handler, int32_t method = kWebRequestGet)
    {
        WebRequestSendParams params;
        params.url = core::string(url.c_str());
        params.method = method;
        params.downloadHandler = handler;
        return m_Transport.Send(params);
    }

    TransportVFS m_Transport;
};

std::string Bytes(size_t count)
{
    std::string bytes(count, '\0');
    // A repeating a to z pattern rather than one fill byte, so that swapped or misplaced chunks
    // show in the comparison: 26 does not divide 32768.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}
} // namespace

TEST(TransportTests, LocalFileUrlsAndTheirPaths)
{
    struct Case
    {
        const char* url;
        bool local;
        const char* path;
    } cases[] = {
        {"file:///tmp/a b%20c", true, "/tmp/a b%20c"},
        {"FILE:///x", true, "/x"},
        {"file://localhost/x", true, "/x"},
        {"file://LocalHost/x", true, "/x"},
        {"file://127.0.0.1/x?y", true, "/x?y"},
        {"file:////x", false, "//x"},
        {"file://other/x", false, "other/x"},
        {"file://localhostile/x", true, "ile/x"},
        {"http://localhost/x", false, "http://localhost/x"},
        {"file:/x", false, "file:/x"},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsLocalFileUrl(c.url), c.local) << c.url;
        EXPECT_STREQ(GetLocalFilePath(c.url).c_str(), c.path) << c.url;
    }
}

TEST(TransportTests, PlatformErrorsMapByTheTable)
{
    // Neighbouring codes can map differently: 303 has a result of its own while 302 and 304 give
    // kWebErrorUnknown, so the rows list single codes and not ranges.
    struct Case
    {
        int64_t code;
        TrelmWebRequestError result;
    } cases[] = {
        {-999, kWebErrorAborted}, {-1000, kWebErrorUnknown}, {-1001, kWebErrorTimeout}, {-1002, kWebErrorMalformattedUrl},
        {-1003, kWebErrorCannotResolveHost}, {-1004, kWebErrorCannotConnectToHost}, {-1005, kWebErrorCannotConnectToHost},
        {-1006, kWebErrorUnknown}, {-1007, kWebErrorTooManyRedirects}, {-1008, kWebErrorUnknown}, {-1009, kWebErrorNoInternetConnection},
        {-1010, kWebErrorInvalidRedirect}, {-1011, kWebErrorUnknown}, {-1014, kWebErrorUnknown}, {-1015, kWebErrorUnrecognizedContentEncoding},
        {-1016, kWebErrorUnrecognizedContentEncoding}, {-1102, kWebErrorReadError}, {-1200, kWebErrorSSLCannotConnect},
        {-1201, kWebErrorSSLCertificateError}, {-1202, kWebErrorSSLCertificateError}, {-1206, kWebErrorSSLCertificateError},
        {-1207, kWebErrorUnknown}, {-3003, kWebErrorWriteError}, {-72007, kWebErrorTimeout}, {122, kWebErrorLoginFailed},
        {300, kWebErrorSSLNotSupported}, {301, kWebErrorUnknown}, {302, kWebErrorUnknown}, {303, kWebErrorHeaderNameContainsInvalidCharacters},
        {304, kWebErrorUnknown}, {305, kWebErrorMalformattedUrl}, {306, kWebErrorCannotResolveProxy}, {0, kWebErrorUnknown}, {-1021, kWebErrorUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapPlatformError(c.code), c.result) << c.code;
}

// The size first, then 32,768-byte chunks.
TEST_F(TransportVFSTests, AFileIsReadInChunksAfterItsSize)
{
    const std::string bytes = Bytes(70000);
    m_Scratch.Write("data.bin", bytes);
    RecordingDownload handler;
    EXPECT_EQ(Send("file://" + (m_Scratch / "data.bin"), &handler), kWebErrorOK);
    EXPECT_EQ(m_Transport.GetResponseCode(), 200);
    // 70000 = 2 * 32768 + 4464, so the last chunk is a partial one.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"length 70000", "data 32768", "data 32768", "data 4464"}));
    EXPECT_EQ(handler.body, bytes);
    // Without a handler the bytes are read and dropped.
    TransportVFS other;
    WebRequestSendParams params;
    params.url = core::string(("file://localhost" + (m_Scratch / "data.bin")).c_str());
    EXPECT_EQ(other.Send(params), kWebErrorOK);
}

TEST_F(TransportVFSTests, FailuresOfLocalFiles)
{
    m_Scratch.Write("small.txt", "hello");
    m_Scratch.Write("a%20b", "escaped");
    RecordingDownload handler;
    EXPECT_EQ(Send("file://" + (m_Scratch / "small.txt"), &handler, kWebRequestPost), kWebErrorInvalidMethod);
    // The method is refused before the file is opened, so the handler hears nothing, not even a
    // size.
    EXPECT_TRUE(handler.calls.empty());
    EXPECT_EQ(Send("file://" + (m_Scratch / "missing.txt"), &handler), kWebErrorGenericHttpError);
    EXPECT_EQ(m_Transport.GetResponseCode(), 404);
    // The escape is part of the name.
    EXPECT_EQ(Send("file://" + (m_Scratch / "a%20b"), &handler), kWebErrorOK);
    EXPECT_EQ(handler.body, "escaped");
    // An abort stays with the transport: the next Send fails although its file exists and the
    // method is GET. It has to come last here, as later sends on m_Transport would fail the same
    // way.
    m_Transport.Abort();
    EXPECT_EQ(m_Transport.GetError(), kWebErrorAborted);
    EXPECT_EQ(Send("file://" + (m_Scratch / "small.txt"), &handler), kWebErrorAborted);
}

// The file is cut to half its size once the transport has read the size: the read comes up short.
TEST_F(TransportVFSTests, AFileThatShrinksWhileReadIsAShortRead)
{
    m_Scratch.Write("shrinks.bin", Bytes(70000));
    RecordingDownload handler;
    const std::string path = m_Scratch / "shrinks.bin";
    // The lambda holds path by reference, so path must outlive the Send below.
    handler.onLength = [&path] { ASSERT_EQ(::truncate(path.c_str(), 35000), 0); };
    EXPECT_EQ(Send("file://" + path, &handler), kWebErrorReadError);
    // What was left of the file still reached the handler; the error comes from the 35000 bytes
    // that are missing against the announced 70000.
    EXPECT_EQ(handler.body.size(), 35000u);
}

// A handler that takes fewer bytes than given ends the transfer with the next chunk.
TEST_F(TransportVFSTests, AHandlerTakingFewerBytesAbortsTheTransfer)
{
    m_Scratch.Write("data.bin", Bytes(70000));
    RecordingDownload handler;
    handler.takeAtMost = 100;
    EXPECT_EQ(Send("file://" + (m_Scratch / "data.bin"), &handler), kWebErrorAborted);
    // The short take of the first chunk is noticed after the second read, before that chunk is
    // handed over, so there is a single data entry.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"length 70000", "data 32768"}));
    EXPECT_EQ(m_Transport.GetError(), kWebErrorAborted);
}
