/*
 * Reads an XML property list from bytes in memory and builds the tree of Foundation objects it
 * describes. One cursor moves forward through the bytes: Document takes the prolog and the <plist>
 * element, Value chooses the object by element name, and Dictionary and Array call Value again for
 * what they contain. The first failure is recorded and a null or false result travels back up to
 * Document, while the half-built containers are released on the way. The file reader at the end
 * sits on top of the in-memory one, with a lower size bound, and accepts a dictionary alone.
 */
#include "Platform/Foundation/PropertyList.h"

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/FoundationValues.h"
#include "Platform/Foundation/UTF8Text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace
{
    constexpr size_t kMaxBytes = size_t(64) << 20;
    // Each nested container costs a Value frame and a Dictionary or Array frame, so this bounds
    // the stack that an input can use.
    constexpr int kMaxDepth = 256;

    bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    bool IsNameChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
    }

    // A value that owns its reference until handed on.
    class Held
    {
    public:
        explicit Held(NSObject* object = nullptr) : m_Object(object) {}
        ~Held() { if (m_Object != nullptr) m_Object->release(); }
        // Two holders of one reference would release it twice, so a Held cannot be copied.
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        NSObject* get() const { return m_Object; }
        // Empties the holder first, so the destructor no longer releases the object and the
        // reference passes to the caller.
        NSObject* take() { NSObject* object = m_Object; m_Object = nullptr; return object; }

    private:
        NSObject* m_Object;
    };

    class Reader
    {
    public:
        // Keeps pointers into the caller's bytes, which must outlive the Reader. No closing zero
        // byte is needed, since reads are bounded by m_End; m_At must never pass it, as the
        // remaining length is taken as an unsigned difference.
        Reader(const char* bytes, size_t size) : m_At(bytes), m_End(bytes + size) {}

        NSObject* Document();
        const std::string& error() const { return m_Error; }

    private:
        // Keeps the first reason, which is the one nearest the damage; callers further up may fail
        // again with a vaguer one. The result is false in every case, so a bool method can return
        // it directly.
        bool Fail(const std::string& reason)
        {
            if (m_Error.empty())
                m_Error = reason;
            return false;
        }
        bool StartsWith(std::string_view text) const
        {
            return size_t(m_End - m_At) >= text.size() && std::memcmp(m_At, text.data(), text.size()) == 0;
        }
        // Moves to just after the next occurrence of text. When there is none the cursor stays
        // where it was.
        bool SkipPast(std::string_view text)
        {
            const std::string_view rest(m_At, size_t(m_End - m_At));
            const size_t found = rest.find(text);
            if (found == std::string_view::npos)
                return false;
            m_At += found + text.size();
            return true;
        }
        // Blanks, comments and (outside values) processing instructions and the document type.
        bool SkipMisc(bool prolog);
        // After '<': the element name, its attributes skipped; selfClosing for "/>".
        bool StartTag(std::string& name, bool& selfClosing);
        bool EndTag(std::string_view name);
        // Character data up to the next tag, entities decoded, CDATA sections kept.
        bool Text(std::string& text);
        bool Entity(std::string& out);
        // depth is the level of the element about to be read, 1 for the one directly inside
        // <plist>. The caller takes over the reference in the result; null means that the read has
        // failed and must stop.
        NSObject* Value(int depth);
        NSObject* Dictionary(int depth);
        NSObject* Array(int depth);
        NSObject* Integer(const std::string& text);

        const char* m_At;
        const char* m_End;
        std::string m_Error;
    };

    // Also answers true at the end of the bytes; the StartTag or EndTag that follows then reports
    // what is absent.
    bool Reader::SkipMisc(bool prolog)
    {
        for (;;)
        {
            while (m_At < m_End && IsBlank(*m_At))
                ++m_At;
            if (StartsWith("<!--"))
            {
                // The opening is stepped over before the search, else "<!-->" would count as a
                // whole comment, its own dashes serving as the end.
                m_At += 4;
                if (!SkipPast("-->"))
                    return Fail("a comment without its end");
                continue;
            }
            if (prolog && StartsWith("<?"))
            {
                if (!SkipPast("?>"))
                    return Fail("a processing instruction without its end");
                continue;
            }
            if (prolog && StartsWith("<!DOCTYPE"))
            {
                // No internal subset: it could define entities.
                const char* close = static_cast<const char*>(std::memchr(m_At, '>', size_t(m_End - m_At)));
                if (close == nullptr)
                    return Fail("a document type without its end");
                // Looking as far as the first '>' is enough: in a type with a subset such as
                // [<!ENTITY a "b">] the bracket comes before any '>' of its declarations.
                if (std::memchr(m_At, '[', size_t(close - m_At)) != nullptr)
                    return Fail("a document type with an internal subset");
                m_At = close + 1;
                continue;
            }
            return true;
        }
    }

    // Leaves the cursor just after '>'. Attributes are stepped over without being kept, so the
    // plist version has no effect on the read.
    bool Reader::StartTag(std::string& name, bool& selfClosing)
    {
        if (m_At >= m_End || *m_At != '<')
            return Fail("expected a tag");
        ++m_At;
        const char* start = m_At;
        while (m_At < m_End && IsNameChar(*m_At))
            ++m_At;
        name.assign(start, size_t(m_At - start));
        if (name.empty())
            return Fail("a tag without a name");
        // Attributes: quoted values may hold '>'.
        char quote = 0;
        for (; m_At < m_End; ++m_At)
        {
            const char c = *m_At;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                // The slash must stand directly before '>', outside quotes: <true/> closes itself,
                // while in <a b="x/"> the character before '>' is the quote.
                selfClosing = m_At[-1] == '/' && m_At - 1 >= start + name.size();
                ++m_At;
                return true;
            }
            else if (c == '<')
                break;
        }
        return Fail("the tag <" + name + "> has no end");
    }

    // The name must be followed by blanks or '>', so </dictionary> does not pass for </dict>.
    bool Reader::EndTag(std::string_view name)
    {
        if (!StartsWith("</") || size_t(m_End - m_At) < name.size() + 2 || std::memcmp(m_At + 2, name.data(), name.size()) != 0)
            return Fail("expected </" + std::string(name) + ">");
        m_At += 2 + name.size();
        while (m_At < m_End && IsBlank(*m_At))
            ++m_At;
        if (m_At >= m_End || *m_At != '>')
            return Fail("expected </" + std::string(name) + ">");
        ++m_At;
        return true;
    }

    bool Reader::Entity(std::string& out)
    {
        // The window of 12 bytes, '&' and ';' included, holds the longest usual form, &#x10FFFF;
        // with its 10, and keeps a stray '&' from searching the rest of a large input.
        const char* semicolon = static_cast<const char*>(std::memchr(m_At, ';', std::min<size_t>(size_t(m_End - m_At), 12)));
        if (semicolon == nullptr)
            return Fail("an entity without its ';'");
        const std::string_view name(m_At + 1, size_t(semicolon - m_At - 1));
        m_At = semicolon + 1;
        static const std::pair<std::string_view, char> kNamed[] = { { "lt", '<' }, { "gt", '>' }, { "amp", '&' }, { "quot", '"' }, { "apos", '\'' } };
        for (const auto& [entity, character] : kNamed)
        {
            if (name == entity)
            {
                out += character;
                return true;
            }
        }
        if (name.size() >= 2 && name[0] == '#')
        {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            errno = 0;
            // strtoul would accept leading blanks or a sign, so the first character must be a
            // digit. When it is not, end stays null and the test below refuses the entity. errno
            // is cleared beforehand because a successful call does not reset it.
            const unsigned long code = digits.empty() || !std::isxdigit(static_cast<unsigned char>(digits[0])) ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            // Zero, values above the last Unicode code point and the surrogate range are refused,
            // as none of them is a character to encode. For example &#x20AC; gives 0x20AC, which
            // is appended as the three bytes E2 82 AC.
            if (errno == 0 && end != nullptr && *end == '\0' && code != 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff))
            {
                AppendUTF8(out, uint32_t(code));
                return true;
            }
        }
        return Fail("an unknown entity '&" + std::string(name) + ";'");
    }

    // Stops on the '<' of the next tag without consuming it. The caller then asks for its own end
    // tag, so a child element inside a <string> is an error. Text on both sides of a comment is
    // joined.
    bool Reader::Text(std::string& text)
    {
        while (m_At < m_End)
        {
            if (StartsWith("<![CDATA["))
            {
                const char* start = m_At + 9;
                m_At = start;
                if (!SkipPast("]]>"))
                    return Fail("a CDATA section without its end");
                // The cursor is now past "]]>", hence the 3 taken off. With <![CDATA[a&b]]> the
                // length is 3 and a&b is appended as it stands, its '&' not read as an entity.
                text.append(start, size_t(m_At - 3 - start));
                continue;
            }
            if (StartsWith("<!--"))
            {
                m_At += 4;
                if (!SkipPast("-->"))
                    return Fail("a comment without its end");
                continue;
            }
            const char c = *m_At;
            if (c == '<')
                return true;
            if (c == '&')
            {
                if (!Entity(text))
                    return false;
                continue;
            }
            text += c;
            ++m_At;
        }
        return Fail("text without the end of its element");
    }

    // Decimal only, with blanks around the number allowed. The whole text must be used up, so
    // "12x" fails, as does an empty <integer/>.
    NSObject* Reader::Integer(const std::string& text)
    {
        size_t first = 0, last = text.size();
        while (first < last && IsBlank(text[first]))
            ++first;
        while (last > first && IsBlank(text[last - 1]))
            --last;
        const std::string digits = text.substr(first, last - first);
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(digits.c_str(), &end, 10);
        // A number outside the 64-bit signed range sets errno: 9223372036854775807 is accepted,
        // 9223372036854775808 is refused and not clamped.
        if (digits.empty() || errno != 0 || *end != '\0' || IsBlank(digits[0]))
        {
            Fail("a bad integer '" + digits.substr(0, 32) + "'");
            return nullptr;
        }
        return NSNumber::numberWithLongLong(value);
    }

    NSObject* Reader::Value(int depth)
    {
        // Level 256 is still read and level 257 is refused. An empty container at level 256 is
        // fine, because its end tag is seen before Value is called again.
        if (depth > kMaxDepth)
        {
            Fail("nested deeper than 256");
            return nullptr;
        }
        if (!SkipMisc(false))
            return nullptr;
        // Reached for a key with no value after it, or an empty <plist>. Without this test
        // StartTag would report a tag without a name.
        if (StartsWith("</"))
        {
            Fail("expected a value");
            return nullptr;
        }
        std::string name;
        bool selfClosing = false;
        if (!StartTag(name, selfClosing))
            return nullptr;
        if (name == "true" || name == "false")
        {
            // No text is read here, so <true></true> is accepted but anything between the two tags
            // is an error.
            if (!selfClosing && !EndTag(name))
                return nullptr;
            return NSNumber::numberWithBool(name == "true");
        }
        if (name == "dict")
            return selfClosing ? new NSDictionary() : Dictionary(depth);
        if (name == "array")
            return selfClosing ? new NSArray() : Array(depth);
        // These four all become an NSString holding their text: a date or a real is not converted
        // or checked here, and a reader of the tree cannot tell them from a <string>.
        const bool textual = name == "string" || name == "date" || name == "real" || name == "data";
        if (!textual && name != "integer")
        {
            Fail("an unknown element <" + name + ">");
            return nullptr;
        }
        std::string text;
        if (!selfClosing && (!Text(text) || !EndTag(name)))
            return nullptr;
        if (name == "integer")
            return Integer(text);
        // The encoded text is kept undecoded; only the blanks and line breaks that wrap it are
        // dropped.
        if (name == "data")
        {
            std::string packed;
            for (char c : text)
                if (!IsBlank(c))
                    packed += c;
            text.swap(packed);
        }
        return new NSString(std::move(text));
    }

    NSObject* Reader::Dictionary(int depth)
    {
        // Held until the end tag has matched, so each early return below releases the dictionary
        // together with what it has gathered.
        Held dictionary(new NSDictionary());
        for (;;)
        {
            if (!SkipMisc(false))
                return nullptr;
            if (StartsWith("</"))
                return EndTag("dict") ? dictionary.take() : nullptr;
            std::string name;
            bool selfClosing = false;
            if (!StartTag(name, selfClosing))
                return nullptr;
            if (name != "key")
            {
                Fail("a <" + name + "> where a dictionary key was expected");
                return nullptr;
            }
            std::string key;
            // <key/> is accepted and stands for the empty key.
            if (!selfClosing && (!Text(key) || !EndTag("key")))
                return nullptr;
            Held value(Value(depth + 1));
            if (value.get() == nullptr)
                return nullptr;
            // value drops its own reference at the end of this turn, so the dictionary must hold
            // one of its own; the same goes for addObject in Array.
            static_cast<NSDictionary*>(dictionary.get())->setObjectForKey(value.get(), key.c_str());
        }
    }

    NSObject* Reader::Array(int depth)
    {
        Held array(new NSArray());
        for (;;)
        {
            if (!SkipMisc(false))
                return nullptr;
            if (StartsWith("</"))
                return EndTag("array") ? array.take() : nullptr;
            // Blanks and comments are already skipped and an end tag ruled out, so a null here is
            // a real failure and not the end of the array.
            Held value(Value(depth + 1));
            if (value.get() == nullptr)
                return nullptr;
            static_cast<NSArray*>(array.get())->addObject(value.get());
        }
    }

    NSObject* Reader::Document()
    {
        // Tested before anything else to give a binary list its own reason in place of "expected a
        // tag".
        if (StartsWith("bplist"))
        {
            Fail("a binary property list (only the XML form is read)");
            return nullptr;
        }
        // A UTF-8 byte order mark is not a blank, so it has to be stepped over before the prolog.
        if (StartsWith("\xef\xbb\xbf"))
            m_At += 3;
        if (!SkipMisc(true))
            return nullptr;
        std::string name;
        bool selfClosing = false;
        // When StartTag itself failed, its more exact reason stands and this one is dropped.
        if (!StartTag(name, selfClosing) || name != "plist" || selfClosing)
        {
            Fail("no <plist> element");
            return nullptr;
        }
        Held top(Value(1));
        // <plist> holds exactly one value: a second one fails at EndTag. Comments and blanks may
        // still follow </plist>, but any other text is refused below and the finished tree
        // released.
        if (top.get() == nullptr || !SkipMisc(false) || !EndTag("plist") || !SkipMisc(false))
            return nullptr;
        if (m_At != m_End)
        {
            Fail("text after </plist>");
            return nullptr;
        }
        return top.take();
    }
}

// On success the caller owns the result. error may be null; otherwise it is emptied on success and
// holds a reason on failure.
NSObject* NSPropertyListSerialization::propertyListWithData(const char* bytes, size_t size, std::string* error)
{
    std::string reason;
    NSObject* result = nullptr;
    if (bytes == nullptr || size == 0)
        reason = "no bytes";
    else if (size > kMaxBytes)
        reason = "larger than 64 MiB";
    else
    {
        Reader reader(bytes, size);
        result = reader.Document();
        reason = reader.error();
        // Makes sure that a null result never comes with an empty reason, which would read as
        // success.
        if (result == nullptr && reason.empty())
            reason = "not a property list";
    }
    if (error != nullptr)
        *error = result != nullptr ? std::string() : reason;
    return result;
}

// Null stands for every failure alike: no path, a file that is not read or is over 4 MiB, a list
// that does not parse, or a top value of another kind. The parser's reason is not passed on.
NSDictionary* NSDictionaryWithContentsOfURL(const NSURL* url)
{
    constexpr size_t kMaxListBytes = size_t(4) << 20;
    const std::string path = url != nullptr ? url->path() : std::string();
    std::string bytes;
    if (path.empty() || ReadFileWithinBound(path.c_str(), kMaxListBytes, bytes, BoundedReadSource::kRegularFile).status != BoundedReadStatus::kRead)
        return nullptr;
    NSObject* list = NSPropertyListSerialization::propertyListWithData(bytes.data(), bytes.size());
    NSDictionary* dictionary = dynamic_cast<NSDictionary*>(list);
    // A list whose top is an array, a number or text parsed well but is not handed out, so its
    // reference has to be released here.
    if (dictionary == nullptr && list != nullptr)
        list->release();
    return dictionary;
}
