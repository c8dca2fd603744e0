#pragma once
// Reads one HTTP/1.1 response from the bytes a connection delivers, over Debian's http-parser:
// the status line, header fields in arrival order, and the body by Content-Length, chunks or
// the connection's close; interim 1xx responses are skipped; a HEAD response has no body.
// Headers are limited to the parser's 80 KiB. One connection, one thread.
#include <http_parser.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using HttpHeaderFields = std::vector<std::pair<std::string, std::string>>;

class HttpResponseEvents
{
public:
    // expectedLength: the Content-Length, -1 when none.
    virtual void OnResponse(int status, const HttpHeaderFields& headers, int64_t expectedLength) = 0;
    virtual void OnData(const char* bytes, size_t length) = 0;

protected:
    ~HttpResponseEvents() = default;
};

class HttpResponseReader
{
public:
    // The URL-loading domain's codes the reader answers with.
    static constexpr int kInProgress = 1;
    static constexpr int kComplete = 0;
    static constexpr int kBadServerResponse = -1011;
    static constexpr int kConnectionLost = -1005;

    explicit HttpResponseReader(bool headRequest);
    HttpResponseReader(const HttpResponseReader&) = delete;
    HttpResponseReader& operator=(const HttpResponseReader&) = delete;

    // Feeds bytes; kInProgress, kComplete (bytes after the response are ignored) or an error.
    int Feed(const char* bytes, size_t length, HttpResponseEvents& events);
    // The connection closed: completes a close-delimited body, else kConnectionLost.
    int FeedEnd(HttpResponseEvents& events);

private:
    static int OnMessageBegin(http_parser* parser);
    static int OnHeaderField(http_parser* parser, const char* at, size_t length);
    static int OnHeaderValue(http_parser* parser, const char* at, size_t length);
    static int OnHeadersComplete(http_parser* parser);
    static int OnBody(http_parser* parser, const char* at, size_t length);
    static int OnMessageComplete(http_parser* parser);
    int Execute(const char* bytes, size_t length);

    http_parser m_Parser;
    http_parser_settings m_Settings;
    HttpResponseEvents* m_Events = nullptr;
    HttpHeaderFields m_Headers;
    bool m_InValue = false;
    bool m_Head;
    bool m_Interim = false;  // the message being read is a 1xx
    int m_State = kInProgress;
};
