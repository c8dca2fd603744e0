#pragma once
// TrelmEngine.WebTranscoder, in "TrelmEngine.TrelmWebRequestModule.dll": the byte-level URL coder.
// Escaping writes a space as "+" and every control byte, byte above 126 and reserved or unsafe
// printable character as '%' with two lower-case hexadecimal digits; unescaping turns "+" into a
// space and "%XX" into its byte ('?' for digits that are not hexadecimal; a '%' with fewer than
// two bytes after it stays). Null input raises NullReferenceException. The tables are statics its
// type initialiser sets (the texts are in WebRequestTexts.h).
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
template<class T> class ArrayOf;
}

namespace TrelmEngine
{
class WebTranscoder : public Tarnix::Object
{
    TARNIX_CLASS(WebTranscoder, Tarnix::Object)
public:
    typedef Tarnix::ArrayOf<uint8_t> Bytes;
    static Bytes* EncodeUrl(Bytes* input);
    static Bytes* DecodeUrl(Bytes* input);
    static Bytes* EscapeBytes(Bytes* input, uint8_t escapeByte, Bytes* spaceBytes, Bytes* forbidden);
    static Bytes* UnescapeBytes(Bytes* input, uint8_t escapeByte, Bytes* spaceBytes);
    static Bytes* ByteToHexPair(uint8_t value, Bytes* digits);
    static uint8_t HexPairToByte(Bytes* input, int32_t offset);
    static bool ContainsByte(Bytes* array, uint8_t value);
    static bool MatchesAt(Bytes* array, int32_t index, Bytes* pattern);
    static void Cctor();

    static Bytes* s_LowerHexDigits;
    static uint8_t s_UrlEscapeByte;
    static Bytes* s_UrlSpaceDecoded;
    static Bytes* s_UrlSpaceEncoded;
    static Bytes* s_UrlForbidden;
};

void RegisterWebTranscoder(Tarnix::Image* module);
} // namespace TrelmEngine
