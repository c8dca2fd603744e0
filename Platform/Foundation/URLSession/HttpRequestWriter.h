#pragma once
// The request head the URL-session stand-in writes: "METHOD target HTTP/1.1", then Host, the
// caller's fields, the body's framing and "Connection: close". Refuses (the URL-loading domain's
// codes) what it cannot write faithfully, before anything is sent.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct HttpUrl
{
    bool secure = false;    // https
    std::string host;       // without brackets
    uint16_t port = 0;
    std::string target;     // path and query, "/" at least
    std::string hostField;  // the Host header's value
};

enum class HttpBody
{
    None,      // no body (or an empty one)
    Streamed,  // pulled from a stream: chunked unless the caller framed it
};

inline constexpr int kHttpBadURL = -1000;       // a request the writer refuses
inline constexpr int kHttpUnsupportedURL = -1002;

// http or https with a host; -1002 otherwise.
int ParseHttpUrl(const std::string& text, HttpUrl& url);

// The head for method, url and fields (in order). Host and Connection from the fields are
// ignored (any case). Of Content-Length and Transfer-Encoding (any case) one valid framing is
// honoured; both, a Content-Length that is not one decimal number or a transfer coding other
// than "chunked" refuse the request. A method that is not a token, a field name that is not one,
// or a value with a line break that is not a folding (CRLF then space or tab) refuse it too; a
// folding is written as one space. 0 and the head, or -1000. chunkedBody: the body must be sent
// chunked.
int WriteHttpRequestHead(const std::string& method, const HttpUrl& url, const std::vector<std::pair<std::string, std::string>>& fields,
                         HttpBody body, std::string& head, bool& chunkedBody);
