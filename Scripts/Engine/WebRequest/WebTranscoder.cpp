#include "Scripts/Engine/WebRequest/WebTranscoder.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"

#include <cstring>
#include <new>
#include <vector>

namespace TrelmEngine
{
namespace
{
typedef WebTranscoder::Bytes Bytes;

const char kLowerHexDigits[] = "0123456789abcdef";
const uint8_t kUrlEscapeByte = '%';
const char kUrlSpaceDecoded[] = "+";
const char kUrlSpaceEncoded[] = "+";
// Reserved or unsafe in URLs (RFC 3986 and the HTML form encoding).
const char kUrlForbidden[] = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";

Bytes* BytesOf(const char* text)
{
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
    if (!stream.empty())
        std::memcpy(bytes->Data(), stream.data(), stream.size());
    return bytes;
}

void RequireInput(Bytes* input)
{
    if (input == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "Object reference not set to an instance of an object");
}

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
} // namespace

Bytes* WebTranscoder::EncodeUrl(Bytes* input)
{
    return EscapeBytes(input, kUrlEscapeByte, BytesOf(kUrlSpaceEncoded), BytesOf(kUrlForbidden));
}

Bytes* WebTranscoder::DecodeUrl(Bytes* input)
{
    return UnescapeBytes(input, kUrlEscapeByte, BytesOf(kUrlSpaceDecoded));
}

Bytes* WebTranscoder::EscapeBytes(Bytes* input, uint8_t escapeByte, Bytes* spaceBytes, Bytes* forbidden)
{
    RequireInput(input);
    std::vector<uint8_t> stream;
    stream.reserve(size_t(input->GetLength()) * 2);
    Bytes* digits = BytesOf(kLowerHexDigits);
    for (uint8_t byte : *input)
    {
        if (byte == 32)
            stream.insert(stream.end(), spaceBytes->begin(), spaceBytes->end());
        else if (byte < 32 || byte > 126 || ContainsByte(forbidden, byte))
        {
            stream.push_back(escapeByte);
            Bytes* pair = ByteToHexPair(byte, digits);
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
        if (MatchesAt(input, i, spaceBytes))
        {
            stream.push_back(32);
            i += spaceBytes->GetLength();
        }
        else if ((*input)[i] == escapeByte && i + 2 < length)
        {
            stream.push_back(HexPairToByte(input, i + 1));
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
    if (high < 0 || low < 0)
        return '?';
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
