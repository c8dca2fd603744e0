/*
 * Holds the URL parser and the head writer to tables of exact results, down to each CRLF. The
 * first test takes URLs apart. The second parses one URL up front and writes a head against it for
 * each row, so it relies on the parser working. No connection is opened.
 */
#include "Platform/Foundation/URLSession/HttpRequestWriter.h"

#include <gtest/gtest.h>

namespace
{
using Fields = std::vector<std::pair<std::string, std::string>>;

TEST(HttpRequestWriterTests, UrlsTable)
{
    struct Row
    {
        const char* text;
        int result;
        const char* host;
        int port;
        const char* target;
        const char* hostField;
    } rows[] = {
        {"http://127.0.0.1:8080/a?b=1#frag", 0, "127.0.0.1", 8080, "/a?b=1", "127.0.0.1:8080"},
        {"HTTPS://localhost", 0, "localhost", 443, "/", "localhost"},
        {"http://[::1]:81/x", 0, "::1", 81, "/x", "[::1]:81"},
        {"http://host?q", 0, "host", 80, "/?q", "host"},
        {"ftp://host/", -1002, "", 0, "", ""},
        {"http:///path", -1002, "", 0, "", ""},
        {"http://user@host/", -1002, "", 0, "", ""},
        {"http://host:0/", -1002, "", 0, "", ""},
        {"http://host:99999/", -1002, "", 0, "", ""},
        {"http://host/a b", -1002, "", 0, "", ""},
        {"nohost", -1002, "", 0, "", ""},
    };
    for (const Row& row : rows)
    {
        HttpUrl url;
        EXPECT_EQ(ParseHttpUrl(row.text, url), row.result) << row.text;
        // The other columns of a refused row are only fillers, since the parser may have set part
        // of url before it gave up.
        if (row.result != 0)
            continue;
        EXPECT_EQ(url.host, row.host) << row.text;
        EXPECT_EQ(url.port, row.port) << row.text;
        EXPECT_EQ(url.target, row.target) << row.text;
        EXPECT_EQ(url.hostField, row.hostField) << row.text;
    }
}

TEST(HttpRequestWriterTests, HeadsAndRefusals)
{
    HttpUrl url;
    ASSERT_EQ(ParseHttpUrl("http://127.0.0.1:9/up", url), 0);
    // Caller's fields keep their order and the case of their names, while the length " 12 " is
    // written trimmed. In the row "CRLF not followed by a space" the value would otherwise become
    // a header line of its own. The two fields of "both framings" are each valid alone and are
    // refused only once all fields are read. "two lengths" fails although both say 4.
    struct Row
    {
        const char* name;
        std::string method;
        Fields fields;
        HttpBody body;
        int result;
        std::string head;
        bool chunked;
    } rows[] = {
        {"plain GET", "GET", {{"Accept", "*/*"}, {"X-B", "2"}}, HttpBody::None, 0,
         "GET /up HTTP/1.1\r\nHost: 127.0.0.1:9\r\nAccept: */*\r\nX-B: 2\r\nConnection: close\r\n\r\n", false},
        {"Host and Connection of the caller ignored in any case", "GET", {{"host", "evil"}, {"CONNECTION", "keep-alive"}}, HttpBody::None, 0,
         "GET /up HTTP/1.1\r\nHost: 127.0.0.1:9\r\nConnection: close\r\n\r\n", false},
        {"streamed body: chunked", "PUT", {}, HttpBody::Streamed, 0,
         "PUT /up HTTP/1.1\r\nHost: 127.0.0.1:9\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n", true},
        {"streamed body with the caller's length", "PUT", {{"content-length", " 12 "}}, HttpBody::Streamed, 0,
         "PUT /up HTTP/1.1\r\nHost: 127.0.0.1:9\r\ncontent-length: 12\r\nConnection: close\r\n\r\n", false},
        {"the caller's chunked framing in lower case", "POST", {{"transfer-encoding", "chunked"}}, HttpBody::Streamed, 0,
         "POST /up HTTP/1.1\r\nHost: 127.0.0.1:9\r\ntransfer-encoding: chunked\r\nConnection: close\r\n\r\n", true},
        {"folded value", "GET", {{"X-Fold", "a\r\n \tb"}}, HttpBody::None, 0,
         "GET /up HTTP/1.1\r\nHost: 127.0.0.1:9\r\nX-Fold: a b\r\nConnection: close\r\n\r\n", false},
        {"method with a space", "GE T", {}, HttpBody::None, -1000, "", false},
        {"empty method", "", {}, HttpBody::None, -1000, "", false},
        {"bare LF in a value", "GET", {{"X", "a\nb"}}, HttpBody::None, -1000, "", false},
        {"bare CR in a value", "GET", {{"X", "a\rb"}}, HttpBody::None, -1000, "", false},
        {"CRLF not followed by a space", "GET", {{"X", "a\r\nInjected: 1"}}, HttpBody::None, -1000, "", false},
        {"name with a colon", "GET", {{"X:Y", "1"}}, HttpBody::None, -1000, "", false},
        {"both framings", "POST", {{"Content-Length", "4"}, {"transfer-encoding", "chunked"}}, HttpBody::Streamed, -1000, "", false},
        {"length not one number", "POST", {{"Content-Length", "4, 4"}}, HttpBody::Streamed, -1000, "", false},
        {"negative length", "POST", {{"Content-Length", "-1"}}, HttpBody::Streamed, -1000, "", false},
        {"two lengths", "POST", {{"Content-Length", "4"}, {"content-length", "4"}}, HttpBody::Streamed, -1000, "", false},
        {"another coding", "POST", {{"Transfer-Encoding", "gzip, chunked"}}, HttpBody::Streamed, -1000, "", false},
    };
    for (const Row& row : rows)
    {
        // Both start with the wrong value on purpose: the writer must empty head even when it
        // refuses, and must set chunked to false itself for a request without chunks.
        std::string head = "left over";
        bool chunked = true;
        EXPECT_EQ(WriteHttpRequestHead(row.method, url, row.fields, row.body, head, chunked), row.result) << row.name;
        // Compared for refused rows too, whose expected head is empty.
        EXPECT_EQ(head, row.head) << row.name;
        // chunked has a meaning only when there is a head to send.
        if (row.result == 0)
        {
            EXPECT_EQ(chunked, row.chunked) << row.name;
        }
    }
}
} // namespace
