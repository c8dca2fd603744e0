/*
 * Turns byte arrays into URL-escaped bytes and back. EncodeUrl and DecodeUrl choose the URL tables
 * and pass them to EscapeBytes and UnescapeBytes, which do the work. Both collect their output in
 * a std::vector, because the final length is not known up front, and BytesOf then copies it into a
 * new managed array; the input is not changed. The table pointers are null until the type
 * initialiser has run, so the methods that read them call Initialize first.
 */
#include "Scripts/Engine/WebRequest/WebTranscoder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/WebRequest/WebRequestTexts.h"

#include <cstring>
#include <new>
#include <vector>

namespace TrelmEngine
{
namespace
{
typedef WebTranscoder::Bytes Bytes;

Bytes* BytesOf(const char* text)
{
    // strlen leaves out the terminating zero, so a table holds exactly the bytes of its text.
    const size_t length = std::strlen(text);
    Bytes* bytes = Bytes::New(int32_t(length));
    if (bytes == nullptr)
        throw std::bad_alloc();
    std::memcpy(bytes->Data(), text, length);
    return bytes;
}

Bytes* BytesOf(const std::vector<uint8_t>& stream)
{
    Bytes* bytes = Bytes::New(int32_t(stream.size()));
    if (bytes == nullptr)
        throw std::bad_alloc();
    // An empty vector may return null from data(), which memcpy must not be given even for zero
    // bytes.
    if (!stream.empty())
        std::memcpy(bytes->Data(), stream.data(), stream.size());
    return bytes;
}

void RequireInput(Bytes* input)
{
    if (input == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
}

// Accepts both letter cases, although the encoder writes lower case only; -1 marks a byte that is
// no digit.
int HexValue(uint8_t digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

void Initialize()
{
    WebTranscoder::StaticClass()->EnsureInitialized();
}
} // namespace

Bytes* WebTranscoder::s_LowerHexDigits = nullptr;
uint8_t WebTranscoder::s_UrlEscapeByte = 0;
Bytes* WebTranscoder::s_UrlSpaceDecoded = nullptr;
Bytes* WebTranscoder::s_UrlSpaceEncoded = nullptr;
Bytes* WebTranscoder::s_UrlForbidden = nullptr;

void WebTranscoder::Cctor()
{
    // The arrays are references and are stored through the collector; the escape byte is a plain
    // value and is assigned directly.
    Tarnix::Collector::StoreReference(&s_LowerHexDigits, BytesOf("0123456789abcdef"));
    s_UrlEscapeByte = '%';
    Tarnix::Collector::StoreReference(&s_UrlSpaceDecoded, BytesOf(WebRequestTexts::kUrlSpaceDecoded));
    Tarnix::Collector::StoreReference(&s_UrlSpaceEncoded, BytesOf(WebRequestTexts::kUrlSpaceEncoded));
    Tarnix::Collector::StoreReference(&s_UrlForbidden, BytesOf(WebRequestTexts::kUrlForbidden));
}

Bytes* WebTranscoder::EncodeUrl(Bytes* input)
{
    Initialize();
    return EscapeBytes(input, s_UrlEscapeByte, s_UrlSpaceEncoded, s_UrlForbidden);
}

Bytes* WebTranscoder::DecodeUrl(Bytes* input)
{
    Initialize();
    return UnescapeBytes(input, s_UrlEscapeByte, s_UrlSpaceDecoded);
}

Bytes* WebTranscoder::EscapeBytes(Bytes* input, uint8_t escapeByte, Bytes* spaceBytes, Bytes* forbidden)
{
    RequireInput(input);
    std::vector<uint8_t> stream;
    // A first estimate only: input made up entirely of escaped bytes grows to three times its
    // length, and the vector then reallocates.
    stream.reserve(size_t(input->GetLength()) * 2);
    // EscapeBytes is also registered as a method of its own, so it cannot count on EncodeUrl
    // having set s_LowerHexDigits.
    Initialize();
    for (uint8_t byte : *input)
    {
        // Space is tested first, so it becomes spaceBytes even if the forbidden table lists it
        // too.
        if (byte == 32)
            stream.insert(stream.end(), spaceBytes->begin(), spaceBytes->end());
        else if (byte < 32 || byte > 126 || ContainsByte(forbidden, byte))
        {
            stream.push_back(escapeByte);
            // Byte 233 is above 126: 233 >> 4 is 14 and 233 & 15 is 9, so the escape byte is
            // followed by "e9".
            Bytes* pair = ByteToHexPair(byte, s_LowerHexDigits);
            stream.insert(stream.end(), pair->begin(), pair->end());
        }
        else
            stream.push_back(byte);
    }
    return BytesOf(stream);
}

Bytes* WebTranscoder::UnescapeBytes(Bytes* input, uint8_t escapeByte, Bytes* spaceBytes)
{
    RequireInput(input);
    std::vector<uint8_t> stream;
    stream.reserve(size_t(input->GetLength()));
    const int32_t length = input->GetLength();
    int32_t i = 0;
    while (i < length)
    {
        // The space pattern is tried before the escape byte, so it wins where both would match.
        if (MatchesAt(input, i, spaceBytes))
        {
            stream.push_back(32);
            i += spaceBytes->GetLength();
        }
        else if ((*input)[i] == escapeByte && i + 2 < length)
        {
            // The test i + 2 < length keeps both digits inside the array: "%4" has length 2, fails
            // it at i = 0 and is copied as it stands.
            stream.push_back(HexPairToByte(input, i + 1));
            // Three bytes are consumed even when the digits are bad, so "%zz" gives a single '?'.
            i += 3;
        }
        else
            stream.push_back((*input)[i++]);
    }
    return BytesOf(stream);
}

Bytes* WebTranscoder::ByteToHexPair(uint8_t value, Bytes* digits)
{
    Bytes* pair = Bytes::New(2);
    if (pair == nullptr)
        throw std::bad_alloc();
    (*pair)[0] = (*digits)[value >> 4];
    (*pair)[1] = (*digits)[value & 15];
    return pair;
}

uint8_t WebTranscoder::HexPairToByte(Bytes* input, int32_t offset)
{
    const int high = HexValue((*input)[offset]);
    const int low = HexValue((*input)[offset + 1]);
    // Both digits are checked before they are combined, or a -1 would slip into the sum.
    if (high < 0 || low < 0)
        return '?';
    // "4A" gives 4 * 16 + 10 = 74; the largest pair, "FF", gives 255 and still fits the byte.
    return uint8_t(high * 16 + low);
}

bool WebTranscoder::ContainsByte(Bytes* array, uint8_t value)
{
    for (uint8_t byte : *array)
        if (byte == value)
            return true;
    return false;
}

bool WebTranscoder::MatchesAt(Bytes* array, int32_t index, Bytes* pattern)
{
    const int32_t count = pattern->GetLength();
    // Keeps memcmp inside the array: with 5 bytes, index 4 and a pattern of 2, only 1 byte is
    // left, so there is no match.
    if (array->GetLength() - index < count)
        return false;
    return count == 0 || std::memcmp(array->Data() + index, pattern->Data(), size_t(count)) == 0;
}

void RegisterWebTranscoder(Tarnix::Image* module)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef WebTranscoder T;
    ClassBuilder<T>(module, "TrelmEngine", "WebTranscoder", kStaticClass)
        .StaticField("lowerHexDigits", &T::s_LowerHexDigits, kPrivateStatic)
        .StaticField("urlEscapeByte", &T::s_UrlEscapeByte, kPrivateStatic)
        .StaticField("urlSpaceDecoded", &T::s_UrlSpaceDecoded, kPrivateStatic)
        .StaticField("urlSpaceEncoded", &T::s_UrlSpaceEncoded, kPrivateStatic)
        .StaticField("urlForbidden", &T::s_UrlForbidden, kPrivateStatic)
        .TypeInitializer<&T::Cctor>()
        .Method("EncodeUrl", &T::EncodeUrl)
        .Method("DecodeUrl", &T::DecodeUrl)
        .Method("EscapeBytes", &T::EscapeBytes)
        .Method("UnescapeBytes", &T::UnescapeBytes)
        .Method("ByteToHexPair", &T::ByteToHexPair)
        .Method("HexPairToByte", &T::HexPairToByte)
        .Method("ContainsByte", &T::ContainsByte)
        .Method("MatchesAt", &T::MatchesAt);
}
} // namespace TrelmEngine
