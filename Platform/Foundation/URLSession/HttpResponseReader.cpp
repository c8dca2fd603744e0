/*
 * Runs http-parser over the bytes of one response and hands status, headers and body to the
 * caller's HttpResponseEvents. Feed and FeedEnd store the events pointer and call Execute; the
 * static callbacks fire inside it and find the reader through parser->data. Once m_State leaves
 * kInProgress it is final, and later calls return it without parsing.
 */
#include "Platform/Foundation/URLSession/HttpResponseReader.h"

#include <cstring>

HttpResponseReader::HttpResponseReader(bool headRequest)
    : m_Head(headRequest)
{
    http_parser_init(&m_Parser, HTTP_RESPONSE);
    // The parser keeps this address, so the reader must stay where it was built; its deleted copy
    // operations see to that.
    m_Parser.data = this;
    http_parser_settings_init(&m_Settings);
    m_Settings.on_message_begin = &OnMessageBegin;
    m_Settings.on_header_field = &OnHeaderField;
    m_Settings.on_header_value = &OnHeaderValue;
    m_Settings.on_headers_complete = &OnHeadersComplete;
    m_Settings.on_body = &OnBody;
    m_Settings.on_message_complete = &OnMessageComplete;
}

int HttpResponseReader::OnMessageBegin(http_parser* parser)
{
    auto* reader = static_cast<HttpResponseReader*>(parser->data);
    // An interim 1xx and the final response are separate messages, so the first one's fields must
    // not run into the second's.
    reader->m_Headers.clear();
    reader->m_InValue = false;
    return 0;
}

int HttpResponseReader::OnHeaderField(http_parser* parser, const char* at, size_t length)
{
    auto* reader = static_cast<HttpResponseReader*>(parser->data);
    // A name can arrive in pieces when it is split between two Feeds. A new pair starts only for
    // the first field or after a value; otherwise the piece is appended, so "Con" and
    // "tent-Length" make one name.
    if (reader->m_Headers.empty() || reader->m_InValue)
        reader->m_Headers.emplace_back();
    reader->m_InValue = false;
    reader->m_Headers.back().first.append(at, length);
    return 0;
}

int HttpResponseReader::OnHeaderValue(http_parser* parser, const char* at, size_t length)
{
    auto* reader = static_cast<HttpResponseReader*>(parser->data);
    if (reader->m_Headers.empty())
        reader->m_Headers.emplace_back();
    reader->m_InValue = true;
    reader->m_Headers.back().second.append(at, length);
    return 0;
}

int HttpResponseReader::OnHeadersComplete(http_parser* parser)
{
    auto* reader = static_cast<HttpResponseReader*>(parser->data);
    reader->m_Interim = parser->status_code >= 100 && parser->status_code < 200;
    if (reader->m_Interim)
        return 0;
    // The flag tells a missing Content-Length from a real one, 0 included.
    int64_t expected = (parser->flags & F_CONTENTLENGTH) != 0 ? int64_t(parser->content_length) : -1;
    reader->m_Events->OnResponse(int(parser->status_code), reader->m_Headers, expected);
    // 1: the response has no body (the parser's "skip body").
    return reader->m_Head ? 1 : 0;
}

int HttpResponseReader::OnBody(http_parser* parser, const char* at, size_t length)
{
    auto* reader = static_cast<HttpResponseReader*>(parser->data);
    reader->m_Events->OnData(at, length);
    return 0;
}

int HttpResponseReader::OnMessageComplete(http_parser* parser)
{
    auto* reader = static_cast<HttpResponseReader*>(parser->data);
    // The end of a 1xx leaves the state in progress, and the parser goes on to the next message in
    // the same bytes.
    if (reader->m_Interim)
    {
        reader->m_Interim = false;
        return 0;
    }
    reader->m_State = kComplete;
    // Stop here: whatever follows is not this response's.
    http_parser_pause(parser, 1);
    return 0;
}

int HttpResponseReader::Execute(const char* bytes, size_t length)
{
    size_t parsed = http_parser_execute(&m_Parser, &m_Settings, bytes, length);
    http_errno error = HTTP_PARSER_ERRNO(&m_Parser);
    // Asked before the error, because the pause that ends a complete response also shows up as an
    // error and may leave bytes unparsed.
    if (m_State == kComplete)
        return kComplete;
    if (error != HPE_OK || (length != 0 && parsed != length))
        m_State = kBadServerResponse;
    return m_State;
}

int HttpResponseReader::Feed(const char* bytes, size_t length, HttpResponseEvents& events)
{
    // An empty piece must not reach the parser, which takes length 0 as the end of the connection.
    if (m_State != kInProgress || length == 0)
        return m_State;
    m_Events = &events;
    return Execute(bytes, length);
}

int HttpResponseReader::FeedEnd(HttpResponseEvents& events)
{
    if (m_State != kInProgress)
        return m_State;
    m_Events = &events;
    // Replaces the kBadServerResponse that Execute sets for a message cut short: 3 bytes of a
    // promised 10 give -1005, not -1011.
    if (Execute(nullptr, 0) != kComplete)
        m_State = kConnectionLost;
    return m_State;
}
