#pragma once
// System.Text.Encoding: text to bytes and back under a name. UTF-8 ("utf-8", code page 65001)
// and US-ASCII ("us-ascii", 20127) are built in; GetEncoding answers them for their common
// names and any other name glibc's iconv converts (ASCII case ignored), and raises
// ArgumentException for a name it does not know. A character an encoding cannot write becomes
// '?'; bytes it cannot read become U+FFFD ('?' for US-ASCII); an unpaired surrogate is written
// as U+FFFD in UTF-8. No byte-order mark is written or removed. Not implemented: encoders and
// decoders, counts, preambles, code page lookup, fallbacks of one's own.
#include "Platform/Tarnix/Array.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;

class Encoding : public Object
{
    TARNIX_CLASS(Encoding, Object)

public:
    // m_Kind's values.
    static constexpr int32_t kUtf8 = 0, kAscii = 1, kIconv = 2;

    static Encoding* GetUTF8();
    static Encoding* GetASCII();
    // A null name raises ArgumentNullException naming "name".
    static Encoding* GetEncoding(String* name);

    // A null text raises ArgumentNullException naming "s".
    ArrayOf<uint8_t>* GetBytes(String* s);
    // A null array raises ArgumentNullException naming "bytes".
    String* GetString(ArrayOf<uint8_t>* bytes);
    // The lower-case name: "utf-8", "us-ascii", or the name iconv was asked with.
    String* GetWebName() { return m_WebName; }
    // 65001 and 20127 for the built-in encodings, 0 for iconv's.
    int32_t GetCodePage() const { return m_CodePage; }

    String* m_WebName;
    int32_t m_CodePage;
    int32_t m_Kind;
};

void RegisterEncodings(Image* corlib);
} // namespace Tarnix
