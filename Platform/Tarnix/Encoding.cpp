/*
 * Converts text to bytes and back for UTF-8, US-ASCII and the charsets iconv knows. GetEncoding
 * turns a name into an Encoding whose m_Kind later selects the branch GetBytes and GetString take.
 * The two built-in encodings are made on first use and shared, while an iconv name yields a new
 * object per call. For iconv kinds the stored web name doubles as the charset name, and a
 * Converter is opened afresh for each conversion, so no iconv state outlives a call. Failed
 * allocations surface as std::bad_alloc, bad arguments as script exceptions.
 */
#include "Platform/Tarnix/Encoding.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/Utf8.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <new>
#include <string>
#include <vector>

namespace Tarnix
{
namespace
{
// Null until first asked for. They point at collected objects, so they are filled through
// Collector::StoreReference.
Encoding* s_Utf8 = nullptr;
Encoding* s_Ascii = nullptr;

// The byte order iconv writes and reads the runtime's strings in.
constexpr const char* kUnits = "UTF-16LE";

// Compares and shifts plain bytes rather than calling tolower, so the result does not depend on
// the C locale and the bytes of non-ASCII UTF-8 characters pass through unchanged.
std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// A name iconv may be asked: letters, digits and "-_.:" only, so no "//" option rides along.
bool IsPlainName(const std::string& name)
{
    // An empty name has to go: glibc's iconv takes it to mean the charset of the current locale.
    if (name.empty() || name.size() > 64)
        return false;
    // Upper-case letters are refused too, so the name must have been through LowerAscii first.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':'))
            return false;
    return true;
}

// Does not check the name: for kIconv the caller must already have opened it with iconv, since
// GetBytes and GetString use it as it stands.
Encoding* Make(const char* webName, int32_t codePage, int32_t kind)
{
    Encoding* encoding = static_cast<Encoding*>(Encoding::StaticClass()->NewObject());
    String* name = String::New(webName);
    if (encoding == nullptr || name == nullptr)
        throw std::bad_alloc();
    Collector::StoreReference(&encoding->m_WebName, name);
    encoding->m_CodePage = codePage;
    encoding->m_Kind = kind;
    return encoding;
}

ArrayOf<uint8_t>* BytesOf(const uint8_t* data, size_t size)
{
    // Array lengths are int32_t, so a larger size would turn negative or wrap in the cast below.
    if (size > size_t(INT32_MAX))
        throw std::bad_alloc();
    ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(int32_t(size));
    if (bytes == nullptr)
        throw std::bad_alloc();
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (size != 0)
        std::memcpy(bytes->Data(), data, size);
    return bytes;
}

// Owns one iconv descriptor for one direction. Convert does not test the descriptor itself, so it
// relies on a pair of names that iconv_open accepts.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_Handle(iconv_open(to, from)) {}
    ~Converter()
    {
        if (Valid())
            iconv_close(m_Handle);
    }
    // A copy would hold the same descriptor, and the second destructor would close it again.
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // iconv_open reports failure as the value -1 cast to iconv_t, not as null.
    bool Valid() const { return m_Handle != iconv_t(-1); }

    // Converts the whole input; an input unit it cannot convert (unitSize bytes) is replaced by
    // the replacement bytes and skipped, an incomplete tail replaced once.
    std::vector<uint8_t> Convert(const uint8_t* input, size_t size, size_t unitSize, const std::vector<uint8_t>& replacement)
    {
        // A first guess that suits many charsets; the E2BIG branch grows it. The 16 extra bytes
        // keep it from being empty, so doubling makes progress even for empty input.
        std::vector<uint8_t> out(size * 2 + 16);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(input));
        size_t inLeft = size;
        size_t used = 0;
        while (true)
        {
            // Recomputed on each pass because a resize may have moved the buffer.
            char* at = reinterpret_cast<char*>(out.data()) + used;
            size_t outLeft = out.size() - used;
            const size_t result = inLeft != 0 ? iconv(m_Handle, &in, &inLeft, &at, &outLeft) : iconv(m_Handle, nullptr, nullptr, &at, &outLeft);
            // iconv moves the output position and the input position even when it fails, so what
            // it wrote before the error is counted here, before errno is looked at.
            used = out.size() - outLeft;
            if (result != size_t(-1))
            {
                if (inLeft == 0)
                    break;
                continue;
            }
            if (errno == E2BIG)
                out.resize(out.size() * 2);
            else if (errno == EILSEQ || errno == EINVAL)
            {
                // Makes room before the copy: doubling and adding the replacement's size is enough
                // whatever was left.
                if (out.size() - used < replacement.size())
                    out.resize(out.size() * 2 + replacement.size());
                std::memcpy(out.data() + used, replacement.data(), replacement.size());
                used += replacement.size();
                // EINVAL means the input ends inside a character, so the whole rest goes for one
                // replacement. EILSEQ skips a single unit and conversion resumes right after it:
                // with unitSize 1, the windows-1252 bytes 41 81 E9 lose just 81.
                const size_t skip = errno == EINVAL ? inLeft : std::min(unitSize, inLeft);
                in += skip;
                inLeft -= skip;
                if (inLeft == 0)
                    break;
            }
            else
                break;
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t m_Handle;
};

// The web name is the lower-case name GetEncoding tested with iconv, so it can be handed back to
// iconv_open.
std::string IconvName(Encoding* encoding)
{
    return Utf8Of(encoding->m_WebName);
}
} // namespace

// Callers get the same object each time, so two UTF-8 encodings can be compared by pointer.
Encoding* Encoding::GetUTF8()
{
    if (s_Utf8 == nullptr)
        Collector::StoreReference(&s_Utf8, Make("utf-8", 65001, kUtf8));
    return s_Utf8;
}

Encoding* Encoding::GetASCII()
{
    if (s_Ascii == nullptr)
        Collector::StoreReference(&s_Ascii, Make("us-ascii", 20127, kAscii));
    return s_Ascii;
}

Encoding* Encoding::GetEncoding(String* name)
{
    if (name == nullptr)
        Raise(ArgumentNullException::New("name"));
    const std::string lower = LowerAscii(Utf8Of(name));
    // The built-in names are matched before iconv is asked, so they reach the shared objects with
    // their code pages.
    if (lower == "utf-8" || lower == "utf8")
        return GetUTF8();
    if (lower == "us-ascii" || lower == "ascii" || lower == "ansi_x3.4-1968" || lower == "us")
        return GetASCII();
    // IsPlainName must come first, since the short circuit keeps other names from reaching
    // iconv_open. Both directions are opened because a charset has to serve GetBytes as well as
    // GetString; the temporaries close again at once. The message quotes the name as the caller
    // spelled it.
    if (!IsPlainName(lower) || !Converter(kUnits, lower.c_str()).Valid() || !Converter(lower.c_str(), kUnits).Valid())
        RaiseWithParameter(ArgumentException::StaticClass(), ("'" + Utf8Of(name) + "' is not a supported encoding name.").c_str(), "name");
    return Make(lower.c_str(), 0, kIconv);
}

ArrayOf<uint8_t>* Encoding::GetBytes(String* s)
{
    if (s == nullptr)
        Raise(ArgumentNullException::New("s"));
    const char16_t* units = s->GetChars();
    const size_t count = size_t(s->GetLength());
    if (m_Kind == kUtf8)
    {
        // Measured first, then encoded into a buffer of that size; the count EncodeUtf8 returns
        // sets the array's length.
        std::vector<uint8_t> bytes(Utf8LengthOfUtf16(units, count));
        const size_t written = EncodeUtf8(units, count, reinterpret_cast<char*>(bytes.data()), bytes.size());
        return BytesOf(bytes.data(), written);
    }
    if (m_Kind == kAscii)
    {
        std::vector<uint8_t> bytes(count);
        for (size_t i = 0; i < count; ++i)
            bytes[i] = units[i] < 0x80 ? uint8_t(units[i]) : uint8_t('?');
        return BytesOf(bytes.data(), bytes.size());
    }
    const std::string name = IconvName(this);
    Converter converter(name.c_str(), kUnits);
    // The replacement must be in the target charset's own bytes, which need not be the single byte
    // 3F. A separate converter makes it, leaving the state of the main one untouched. Should '?'
    // itself not convert, the plain byte '?' stands in.
    const std::vector<uint8_t> question = Converter(name.c_str(), kUnits).Convert(reinterpret_cast<const uint8_t*>(u"?"), 2, 2, {'?'});
    const std::vector<uint8_t> bytes = converter.Convert(reinterpret_cast<const uint8_t*>(units), count * 2, 2, question);
    return BytesOf(bytes.data(), bytes.size());
}

String* Encoding::GetString(ArrayOf<uint8_t>* bytes)
{
    if (bytes == nullptr)
        Raise(ArgumentNullException::New("bytes"));
    const uint8_t* data = bytes->Data();
    const size_t size = size_t(bytes->GetLength());
    String* text = nullptr;
    if (m_Kind == kUtf8)
        text = String::NewWithLength(reinterpret_cast<const char*>(data), size);
    else if (m_Kind == kAscii)
    {
        std::vector<char16_t> units(size);
        for (size_t i = 0; i < size; ++i)
            units[i] = data[i] < 0x80 ? char16_t(data[i]) : u'?';
        // The count came from an int32_t array length and each byte gave one unit, so the cast
        // cannot overflow.
        text = String::NewUtf16(units.data(), int32_t(units.size()));
    }
    else
    {
        const std::string name = IconvName(this);
        Converter converter(kUnits, name.c_str());
        // FD FF is U+FFFD in little-endian order, matching kUnits. The input unit is one byte, so
        // decoding resumes at the byte after a bad one.
        const std::vector<uint8_t> units = converter.Convert(data, size, 1, {0xFD, 0xFF});
        // The UTF-16LE bytes are copied unchanged into char16_t, which gives the right units on a
        // little-endian host.
        std::vector<char16_t> chars(units.size() / 2);
        if (!chars.empty())
            std::memcpy(chars.data(), units.data(), chars.size() * 2);
        if (chars.size() > size_t(INT32_MAX))
            throw std::bad_alloc();
        text = String::NewUtf16(chars.data(), int32_t(chars.size()));
    }
    // One check for all three branches: a string that could not be made becomes bad_alloc, not a
    // null result.
    if (text == nullptr)
        throw std::bad_alloc();
    return text;
}

// Publishes the C++ class as System.Text.Encoding in the given image, with the getters under their
// property names get_UTF8, get_ASCII, get_WebName and get_CodePage.
void RegisterEncodings(Image* corlib)
{
    typedef Encoding E;
    ClassBuilder<E>(corlib, "System.Text", "Encoding")
        .Field("m_WebName", &E::m_WebName, FieldAttributes::Private)
        .Field("m_CodePage", &E::m_CodePage, FieldAttributes::Private)
        .Field("m_Kind", &E::m_Kind, FieldAttributes::Private)
        .Method("get_UTF8", &E::GetUTF8)
        .Method("get_ASCII", &E::GetASCII)
        .Method("GetEncoding", &E::GetEncoding)
        .Method("GetBytes", &E::GetBytes)
        .Method("GetString", &E::GetString)
        .Method("get_WebName", &E::GetWebName)
        .Method("get_CodePage", &E::GetCodePage);
}
} // namespace Tarnix
