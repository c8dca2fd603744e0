#pragma once
// The fixed texts of the web request's script classes, in one place: the request's local base
// and host-name pattern, the URL coder's tables, the form's header, the guarded setters' and the
// arguments' messages, the formats of an HTTP error and of the charset warning, and WWW's.
namespace TrelmEngine
{
namespace WebRequestTexts
{
// TrelmWebRequest.localBaseUrl: what relative and host-name URLs resolve against.
inline constexpr char kLocalBaseUrl[] = "http://localhost/";
// WebRequestUtils.domainPattern: a target that begins with a host name ("example.com/a").
inline constexpr char kDomainPattern[] = "^\\s*\\w+(?:\\.\\w+)+(\\/.*)?$";
// The scheme of archive URLs ("jar:file:///x.apk!/a" names a file in an archive).
inline constexpr char kArchiveScheme[] = "jar";
// The content type's parameter naming the character set.
inline constexpr char kCharsetParameter[] = "charset";

// WebTranscoder: a space is written as '+'; these printable characters are reserved or unsafe
// in URLs and are escaped as well ('(', ')', '*', '-', '.', '_' and '~' are not).
inline constexpr char kUrlSpaceEncoded[] = "+";
inline constexpr char kUrlSpaceDecoded[] = "+";
inline constexpr char kUrlForbidden[] = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

// WebForm's one header.
inline constexpr char kContentTypeHeader[] = "Content-Type";
inline constexpr char kUrlEncodedMediaType[] = "application/x-www-form-urlencoded";

// The guarded setters, refused once the request was sent.
inline constexpr char kMethodAfterSend[] = "Request method can be set only before the request is sent";
inline constexpr char kUrlAfterSend[] = "URL can be set only before the request is sent";
inline constexpr char kChunkedAfterSend[] = "Chunked transfer can be set only before the request is sent";
inline constexpr char kDownloadHandlerAfterSend[] = "The download handler can be set only before the request is sent";
inline constexpr char kUploadHandlerAfterSend[] = "The upload handler can be set only before the request is sent";
inline constexpr char kHeaderAfterSend[] = "Request headers can be set only before the request is sent";

// Refused arguments.
inline constexpr char kEmptyMethod[] = "Cannot set a null or empty request method";
inline constexpr char kEmptyHeaderName[] = "Cannot set a request header with a null or empty name";
inline constexpr char kNullHeaderValue[] = "Cannot set a request header with a null value";
inline constexpr char kEmptyUpload[] = "Cannot create a data handler without payload data";

// TrelmWebRequest.error of an HTTP error: the 64-bit status code, then its phrase.
inline constexpr char kHttpErrorFormat[] = "HTTP/1.1 {0} {1}";
// The warning of a charset the encodings do not know: its name, then the lookup's message.
inline constexpr char kUnknownCharsetFormat[] = "Unsupported encoding '{0}' ({1}); the text is decoded as UTF-8";

inline constexpr char kSendObsolete[] =
    "Use SendWebRequest.  It returns a TrelmWebRequestAsyncOperation which contains a reference to the WebRequest object.";

// WWW.
inline constexpr char kWWWObsolete[] = "Use TrelmWebRequest, a fully featured replacement which is more efficient and has additional features";
inline constexpr char kWWWStatusFormat[] = "HTTP/1.1 {0} {1}";
inline constexpr char kWWWNotDone[] = "The download has not finished: yield the WWW object or wait until isDone is true before reading its result";
inline constexpr char kWWWImageFailed[] = "Cannot load the image into the texture: the download failed";
inline constexpr char kWWWImageNoHandler[] = "Cannot load the image into the texture: the request has no download handler";
} // namespace WebRequestTexts
} // namespace TrelmEngine
