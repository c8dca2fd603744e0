/*
 * Checks the response reader on fixed byte strings and then on a real socket. Recorder turns the
 * reader's events into strings and joins the body, so one expected row serves however the bytes
 * were cut up. The first test feeds each row whole and byte by byte; the second reads what the
 * loopback server sends in very small pieces.
 */
#include "Platform/Foundation/URLSession/HttpResponseReader.h"
#include "TestSupport/Web/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
// The number and size of the data calls depend on how the bytes were fed, so the tests compare
// only the first call and the joined body.
struct Recorder : HttpResponseEvents
{
    std::vector<std::string> calls;
    std::string body;
    void OnResponse(int status, const HttpHeaderFields& headers, int64_t expected) override
    {
        std::string call = "response " + std::to_string(status) + " " + std::to_string(expected);
        for (const auto& [name, value] : headers)
            call += " [" + name + ": " + value + "]";
        calls.push_back(call);
    }
    void OnData(const char* bytes, size_t length) override
    {
        calls.push_back("data " + std::to_string(length));
        body.append(bytes, length);
    }
};

// An empty response means that OnResponse must not be called at all.
struct Row
{
    const char* name;
    std::string bytes;
    bool head;
    bool close; // the connection closes after the bytes
    int result;
    std::string response;
    std::string body;
};

// Fed whole and one byte at a time: the same calls' result, headers and body.
TEST(HttpResponseReaderTests, ResponsesTable)
{
    // Rows with close set to false must reach their result from the bytes alone. The HEAD row
    // completes without any of its 99 announced bytes, and the 204 ends at its blank line, so the
    // 500 after it is never reported. "2OO" is spelled with letters. The last row's value is 92160
    // bytes, above the parser's limit of 81920.
    const Row rows[] = {
        {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A: 1\r\n\r\nhello", false, false, 0,
         "response 200 5 [Content-Length: 5] [X-A: 1]", "hello"},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", false, false, 0,
         "response 200 -1 [Transfer-Encoding: chunked]", "abcde"},
        {"close-delimited", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", false, true, 0,
         "response 200 -1 [Connection: close]", "until the end"},
        {"HEAD with a length", "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n", true, false, 0, "response 200 99 [Content-Length: 99]", ""},
        {"100 before 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, false, 0,
         "response 200 2 [Content-Length: 2]", "ok"},
        {"404", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", false, false, 0, "response 404 0 [Content-Length: 0]", ""},
        {"bytes after the response ignored", "HTTP/1.1 204 No Content\r\n\r\nHTTP/1.1 500 X\r\n\r\n", false, false, 0, "response 204 -1", ""},
        {"malformed status line", "HTTP/1.1 2OO OK\r\n\r\n", false, false, -1011, "", ""},
        {"not HTTP", "hello\r\n\r\n", false, false, -1011, "", ""},
        {"body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false, true, -1005, "response 200 10 [Content-Length: 10]", "abc"},
        {"nothing at all", "", false, true, -1005, "", ""},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, false, -1011,
         "response 200 -1 [Transfer-Encoding: chunked]", ""},
        {"headers over 80 KiB", "HTTP/1.1 200 OK\r\nX: " + std::string(90 * 1024, 'a') + "\r\n\r\n", false, false, -1011, "", ""},
    };
    for (const Row& row : rows)
    {
        for (bool byteByByte : {false, true})
        {
            HttpResponseReader reader(row.head);
            Recorder recorder;
            int state = HttpResponseReader::kInProgress;
            if (byteByByte)
                for (size_t i = 0; i < row.bytes.size() && state == HttpResponseReader::kInProgress; ++i)
                    state = reader.Feed(&row.bytes[i], 1, recorder);
            else
                state = reader.Feed(row.bytes.data(), row.bytes.size(), recorder);
            // For the close-delimited row this is what completes the response; for the cut-short
            // row it gives -1005.
            if (row.close)
                state = reader.FeedEnd(recorder);
            EXPECT_EQ(state, row.result) << row.name << (byteByByte ? " (byte by byte)" : "");
            std::string response = recorder.calls.empty() ? "" : recorder.calls[0];
            if (row.response.empty())
            {
                // rfind from position 0 matches only at the start, so this asks whether the first
                // call is a response.
                EXPECT_TRUE(recorder.calls.empty() || recorder.calls[0].rfind("response", 0) != 0) << row.name;
            }
            else
            {
                EXPECT_EQ(response, row.response) << row.name;
            }
            // Compared for failed rows as well: the "abc" that came before the connection was lost
            // must have been delivered.
            EXPECT_EQ(recorder.body, row.body) << row.name;
        }
    }
}

// What the loopback server writes, read off a real socket as it arrives.
TEST(HttpResponseReaderTests, ReadsTheLoopbackServersResponses)
{
    // Builds a response with the body "ab" and "cd" and lets each case change only what it is
    // about.
    auto make = [](auto edit) {
        LoopbackResponse response;
        response.bodyParts = {"ab", "cd"};
        edit(response);
        return response;
    };
    // After a reset the first part, "ab", must already have reached the recorder, though the
    // result is an error.
    struct Case
    {
        const char* name;
        LoopbackResponse response;
        int result;
        std::string body;
    } cases[] = {
        {"chunked", make([](LoopbackResponse& r) { r.framing = LoopbackResponse::Framing::Chunked; }), 0, "abcd"},
        {"close-delimited", make([](LoopbackResponse& r) { r.framing = LoopbackResponse::Framing::Close; }), 0, "abcd"},
        {"100 first", make([](LoopbackResponse& r) { r.interimContinue = true; }), 0, "abcd"},
        {"reset mid-body", make([](LoopbackResponse& r) { r.resetMidBody = true; }), -1005, "ab"},
    };
    for (Case& c : cases)
    {
        LoopbackHttpServer server({c.response});
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The server reports its port in host order, while the socket address needs network order.
        address.sin_port = htons(server.Port());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_EQ(::send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
        HttpResponseReader reader(false);
        Recorder recorder;
        int state = HttpResponseReader::kInProgress;
        // Seven bytes hold no more than "HTTP/1.", so the status line and the header fields are
        // spread over several Feeds.
        char buffer[7];
        // Ends as soon as the response is complete, without waiting for the server to close.
        while (state == HttpResponseReader::kInProgress)
        {
            ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
            // recv gives 0 for an orderly close and -1 for an error such as the reset, and both
            // count as the end of the connection. FeedEnd never answers kInProgress, so the loop
            // cannot run on after it.
            state = got > 0 ? reader.Feed(buffer, size_t(got), recorder) : reader.FeedEnd(recorder);
        }
        ::close(fd);
        EXPECT_EQ(state, c.result) << c.name;
        EXPECT_EQ(recorder.body, c.body) << c.name;
    }
}
} // namespace
