/*
 * Parses JSON text into a RapidJSON document during construction and then serves its values to
 * typed fields. While parsing, ReadHandler stands between RapidJSON's reader and the document to
 * convert numbers and to stop on deep nesting or lone surrogates. Afterwards the object works as a
 * cursor: m_CurrentNode, m_CurrentTypeName and the top of m_MetaFlags describe the field being
 * read. BeginField moves them to a member and EndField puts them back, so a successful BeginField
 * needs its EndField. The TransferBasicData and TransferStringData overloads convert whatever the
 * cursor stands on.
 */
#include "Modules/JSONSerialize/Public/JSONRead.h"

#include "Modules/JSONSerialize/Public/JSONDocument.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/Word.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

#define TRELM_LOG_SOURCE "Modules/JSONSerialize/Public/JSONRead"

namespace
{
    // Logged as the line by both BeginArray and BeginKeyedMap.
    const int kReadLineUnexpectedNodeType = 322;
    const char* const kReadTooDeepMessage = "The JSON text nests objects and arrays too deeply.";
    // Numbers reach the handler as text (see ReadHandler::RawNumber); the input's UTF-8 is
    // validated, and the handler refuses what escapes make of it that is not UTF-8.
    const unsigned kReadParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag |
                                     rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag;
    // PPtr members: the meta flags of a reference's two fields.
    const uint32_t kReadPPtrMemberMetaFlags = 0x800001;

    // The correctly rounded double of a JSON number text (digits, or NaN and the infinities).
    // RapidJSON's own conversion is off by an ulp or two for about one double in seven, and
    // its full-precision mode still misrounds next to the smallest subnormal.
    double DoubleOf(std::string_view text)
    {
        // The flag doubles as an index, 0 or 1, that skips the sign: "-Infinity" is recognised by
        // text[1]. The text must not be empty.
        const bool minus = text[0] == '-';
        if (text[minus] == 'N')
            return std::numeric_limits<double>::quiet_NaN();
        if (text[minus] == 'I')
            return minus ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        // from_chars ignores the locale and needs no terminating NUL, so it can work on the view
        // directly.
        double value = 0.0;
        if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc())
            return value;
        // Out of range: strtod rounds to zero or infinity as the text says; in the C locale,
        // whose decimal point JSON uses.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // strtod_l needs a terminated string, which a view does not promise. "1e400" arrives here
        // and becomes infinity.
        const core::string terminated(text.data(), text.size(), kMemTempAlloc);
        return strtod_l(terminated.c_str(), nullptr, cLocale);
    }

    // Whether UTF-8 from validated input holds an encoded surrogate: only a lone surrogate
    // escape ("\udc00"; RapidJSON refuses a lone high one itself) makes one.
    bool HoldsSurrogate(const char* text, size_t length)
    {
        const char* end = text + length;
        for (const char* at = text; (at = static_cast<const char*>(memchr(at, 0xED, size_t(end - at)))) != nullptr; ++at)
            if (at + 1 < end && (uint8_t(at[1]) & 0xE0) == 0xA0)
                return true;
        return false;
    }

    // Forwards the parse events to the document, refusing nesting beyond the reader's limit
    // (the document's values are freed, and written, recursively) and strings that are not
    // UTF-8, and turning number texts into numbers.
    class ReadHandler
    {
    public:
        explicit ReadHandler(JSONDocument& document) : m_Document(document) {}

        bool Null() { return m_Document.Null(); }
        bool Bool(bool value) { return m_Document.Bool(value); }
        bool Int(int value) { return m_Document.Int(value); }
        bool Uint(unsigned value) { return m_Document.Uint(value); }
        bool Int64(int64_t value) { return m_Document.Int64(value); }
        bool Uint64(uint64_t value) { return m_Document.Uint64(value); }
        bool Double(double value) { return m_Document.Double(value); }
        // Integers give RapidJSON's events (32-bit unless they need 64; "-0" is the integer
        // 0); every other number its correctly rounded double.
        bool RawNumber(const char* text, rapidjson::SizeType length, bool)
        {
            const std::string_view number(text, length);
            const bool minus = number[0] == '-';
            const std::string_view digits = number.substr(minus);
            uint64_t magnitude = 0;
            const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
            // The number is an integer only if the conversion used up all the digits. "12" does;
            // "1.5" and "1e3" stop early, and 18446744073709551616 overflows, so these become
            // doubles.
            if (parsed.ec == std::errc() && parsed.ptr == digits.data() + digits.size())
            {
                if (!minus)
                    return magnitude <= 0xFFFFFFFFu ? m_Document.Uint(unsigned(magnitude)) : m_Document.Uint64(magnitude);
                // The negation is done unsigned because the lowest values have no positive
                // counterpart. For "-5", ~5 + 1 ends in FFFFFFFB, which is -5 as int32_t; a
                // magnitude of 80000000 hexadecimal gives -2147483648.
                if (magnitude <= 0x80000000u)
                    return m_Document.Int(int32_t(uint32_t(~magnitude + 1)));
                // Below the smallest int64_t no integer fits, and the number falls through to a
                // double.
                if (magnitude <= 0x8000000000000000u)
                    return m_Document.Int64(int64_t(~magnitude + 1));
            }
            return m_Document.Double(DoubleOf(number));
        }
        // Returning false makes RapidJSON stop the parse, so a refused string never reaches the
        // document.
        bool String(const char* text, rapidjson::SizeType length, bool copy) { return Encoded(text, length) && m_Document.String(text, length, copy); }
        bool Key(const char* text, rapidjson::SizeType length, bool copy) { return Encoded(text, length) && m_Document.Key(text, length, copy); }
        bool StartObject() { return Enter() && m_Document.StartObject(); }
        bool EndObject(rapidjson::SizeType count) { --m_Depth; return m_Document.EndObject(count); }
        bool StartArray() { return Enter() && m_Document.StartArray(); }
        bool EndArray(rapidjson::SizeType count) { --m_Depth; return m_Document.EndArray(count); }

        bool TooDeep() const { return m_TooDeep; }
        bool LoneSurrogate() const { return m_LoneSurrogate; }

    private:
        bool Enter()
        {
            // Objects and arrays count alike. A container exactly at the limit is accepted and the
            // next one inside it ends the parse; the depth is not taken back then, since no
            // further event follows.
            if (++m_Depth <= JSONRead::kMaxNestingDepth)
                return true;
            m_TooDeep = true;
            return false;
        }

        bool Encoded(const char* text, size_t length)
        {
            // Overwritten for each string and key, yet a true value survives because the parse
            // stops at the first refusal.
            m_LoneSurrogate = HoldsSurrogate(text, length);
            return !m_LoneSurrogate;
        }

        JSONDocument& m_Document;
        unsigned m_Depth = 0;
        bool m_TooDeep = false;
        bool m_LoneSurrogate = false;
    };

    uint32_t Truncated(double value)
    {
        if (!(value > 0.0))
            return 0;  // negative, zero and NaN
        // Capped before the cast, since converting a double outside the target's range is
        // undefined. 3.9 gives 3 and 5e9 gives 4294967295.
        if (value >= 4294967295.0)
            return 4294967295u;
        return uint32_t(value);
    }

    std::string_view StringOf(const JSONValue& value) { return std::string_view(value.GetString(), value.GetStringLength()); }

    int32_t ToInt32(const JSONValue& value)
    {
        if (value.IsInt())
            return value.GetInt();
        // Whatever is not stored as an int32_t passes through the unsigned conversion: 2.9 gives
        // 2, and -2.5 gives 0.
        if (value.IsNumber())
            return int32_t(Truncated(value.GetDouble()));
        if (value.IsString())
            return StringToInt(StringOf(value));
        return 0;
    }

    uint32_t ToUInt32(const JSONValue& value, uint32_t metaFlags)
    {
        if (value.IsUint())
            return value.GetUint();
        if (value.IsNumber())
            return Truncated(value.GetDouble());
        if (value.IsString())
        {
            // The words count as 1 and 0 only for fields with this flag; for others the text goes
            // straight to the number conversion.
            if ((metaFlags & kTreatIntegerValueAsBoolean) != 0)
            {
                if (StrICmp(value.GetString(), "true") == 0)
                    return 1;
                if (StrICmp(value.GetString(), "false") == 0)
                    return 0;
            }
            return uint32_t(StringToInt(StringOf(value)));
        }
        // Null, booleans, objects and arrays all end up as 0. The uint8_t read deals with booleans
        // before it calls this.
        return 0;
    }

    // Exactly 16 hexadecimal digits, two per byte in memory order; false for anything else.
    bool ReadHex64(const JSONValue& value, void* out)
    {
        if (!value.IsString() || value.GetStringLength() != 16)
            return false;
        const char* text = value.GetString();
        for (int i = 0; i < 16; ++i)
        {
            // All digits are checked before any byte is written, so refused text leaves the output
            // as it was.
            const char c = text[i];
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                return false;
        }
        HexToBytes(text, 8, out);
        return true;
    }

    // 64-bit fields keep their value for null, booleans, objects and arrays.
    template<class T>
    void ReadInteger64(const JSONValue* node, uint32_t metaFlags, T& value)
    {
        if (node == nullptr)
            return;
        // With this flag nothing but hexadecimal text is accepted. The result is ignored on
        // purpose of the rule above: any other node keeps the old value.
        if ((metaFlags & kTransferHex64) != 0)
        {
            ReadHex64(*node, &value);
            return;
        }
        if constexpr (std::is_signed_v<T>)
        {
            if (node->IsInt64())
            {
                value = node->GetInt64();
                return;
            }
        }
        else if (node->IsUint64())
        {
            value = node->GetUint64();
            return;
        }
        // Reached by numbers that T cannot hold as stored: 2.5 gives 2, and -1 read into a
        // uint64_t gives 0.
        if (node->IsNumber())
            value = T(Truncated(node->GetDouble()));
        else if (node->IsString())
            value = T(StringToInt64(StringOf(*node)));
    }

    double ToDouble(const JSONValue& value)
    {
        if (value.IsNumber())
            return value.GetDouble();
        if (value.IsString())
            return double(ParseSimpleFloat(value.GetString()));
        return 0.0;
    }

    // Takes the place of a missing node, so that the type tests need no separate null check.
    const JSONValue kReadNullValue;

    // The callback with which FindAllowedNameConversion asks whether a former name is present;
    // this is why the node comes as a plain pointer.
    bool HasChild(const char* name, const void* node)
    {
        return JSONRead::GetChild(static_cast<const JSONValue*>(node), name) != nullptr;
    }
}

struct JSONReadDocument
{
    // Declared before the document, which keeps its address and frees its values through it:
    // members are destroyed in reverse order, so the allocator goes last.
    JSONAllocator allocator;
    JSONDocument document { &allocator, 1024, &allocator };
    rapidjson::ParseResult result;
    bool tooDeep = false;
};

// With parseInPlace the text is overwritten and the document's strings point into it, so the
// buffer must be writable and outlive this object. Otherwise the strings are copied.
JSONRead::JSONRead(char* text, uint32_t options, MemLabelId label, bool parseInPlace)
    : m_Options(options)
    , m_Label(label)
    , m_UserContext(nullptr)
    , m_DeclaredVersion(1)
    , m_CurrentTypeName(nullptr)
    , m_DidReadLastField(false)
    , m_CurrentNode(nullptr)
    , m_MetaFlags(kMemTempAlloc)
    , m_Document(TRELM_NEW(JSONReadDocument, kMemTempAlloc)())
    , m_RefusedFieldClasses(kMemTempAlloc)
{
    Parse(text, parseInPlace);
}

bool JSONRead::FirstRefusalFor(const void* fieldClass)
{
    // True exactly once for each class, so a caller can tell the first refusal from repeats. The
    // search is linear.
    if (std::find(m_RefusedFieldClasses.begin(), m_RefusedFieldClasses.end(), fieldClass) != m_RefusedFieldClasses.end())
        return false;
    m_RefusedFieldClasses.push_back(fieldClass);
    return true;
}

// Casting away const is sound because a parse that is not in place only reads the text.
JSONRead::JSONRead(const char* text, uint32_t options, MemLabelId label)
    : JSONRead(const_cast<char*>(text), options, label, false)
{
}

JSONRead::~JSONRead()
{
    TRELM_DELETE(m_Document, kMemTempAlloc);
}

namespace
{
    // A text stream that never moves past the terminating NUL: RapidJSON's UTF-8 check takes a
    // multi-byte character's continuation bytes without looking at them, so a lead byte just
    // before the end would otherwise read (and, in place, write) up to three bytes past the text.
    template<class Stream>
    struct NulBoundedStream : Stream
    {
        using Stream::Stream;
        typename Stream::Ch Take()
        {
            // At the NUL the position stays put and each further call returns 0 again, which ends
            // a truncated multi-byte character there.
            const typename Stream::Ch c = *this->src_;
            if (c != 0)
                ++this->src_;
            return c;
        }
    };

    // In place the output also never overtakes the input.
    struct NulBoundedInsituStream : NulBoundedStream<rapidjson::GenericInsituStringStream<rapidjson::UTF8<char>>>
    {
        using NulBoundedStream::NulBoundedStream;
        void Put(char c)
        {
            // A character is put after one was taken, so dst_ normally trails src_. Once Take
            // stands still at the NUL, this test drops the surplus bytes that would otherwise land
            // on or behind it.
            if (dst_ < src_)
                *dst_++ = c;
        }
    };
}

// The bounded streams are read as the streams they wrap (a raw number's text is measured
// by the wrapped stream's rules).
template<class Stream>
struct rapidjson::StreamTraits<NulBoundedStream<Stream>> : rapidjson::StreamTraits<Stream>
{
};
// A partial specialisation does not match a class derived from its type, so the in-place stream
// needs its own; without it the default traits would apply.
template<>
struct rapidjson::StreamTraits<NulBoundedInsituStream> : rapidjson::StreamTraits<rapidjson::GenericInsituStringStream<rapidjson::UTF8<char>>>
{
};

void JSONRead::Parse(char* text, bool inPlace)
{
    m_MetaFlags.reserve(64);
    // This bottom entry is never popped by a field. PushMetaFlag and GetDataVersion read the last
    // entry, so the stack must not be empty even at the root.
    m_MetaFlags.push_back(MetaFlagEntry { -1, 0 });
    JSONReadDocument& state = *m_Document;
    // Populate calls this to feed the document. If it returns false, the half-built values are
    // dropped and the root stays null.
    auto generator = [&](JSONDocument& document) {
        rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>, JSONAllocator> reader(&state.allocator);
        ReadHandler handler(document);
        if (inPlace)
        {
            NulBoundedInsituStream stream(text);
            state.result = reader.Parse<kReadParseFlags | rapidjson::kParseInsituFlag>(stream, handler);
        }
        else
        {
            NulBoundedStream<rapidjson::GenericStringStream<rapidjson::UTF8<char>>> stream(text);
            state.result = reader.Parse<kReadParseFlags>(stream, handler);
        }
        // A refusal by the handler leaves RapidJSON only a general termination error, so the
        // reason is copied out before the handler goes out of scope.
        state.tooDeep = handler.TooDeep();
        // Both halves of a surrogate pair alone are refused alike.
        if (handler.LoneSurrogate())
            state.result.Set(rapidjson::kParseErrorStringUnicodeSurrogateInvalid, state.result.Offset());
        return !state.result.IsError();
    };
    if (text != nullptr)
        state.document.Populate(generator);
    else
        state.result.Set(rapidjson::kParseErrorDocumentEmpty, 0);
    // Set after a failed parse too: the cursor then stands on a null root, in which BeginField
    // finds no member.
    m_CurrentNode = &state.document;
}

bool JSONRead::HasParseError() const { return m_Document->result.IsError(); }
int JSONRead::GetParseErrorCode() const { return int(m_Document->result.Code()); }
size_t JSONRead::GetParseErrorOffset() const { return m_Document->result.Offset(); }
bool JSONRead::IsRootObject() const { return m_Document->document.IsObject(); }

const char* JSONRead::GetParseErrorMessage() const
{
    if (!HasParseError())
        return "";
    // Checked first because the stored code only says that the parse was terminated.
    if (m_Document->tooDeep)
        return kReadTooDeepMessage;
    return rapidjson::GetParseError_En(m_Document->result.Code());
}

// --- Lookup ------------------------------------------------------------------------------------

const JSONValue* JSONRead::GetChild(const JSONValue* node, const char* name)
{
    if (node == nullptr || !node->IsObject())
        return nullptr;
    // Length and bytes must both match, so the case matters. If an object repeats a name, the
    // first member wins.
    const rapidjson::SizeType length = rapidjson::SizeType(strlen(name));
    for (auto member = node->MemberBegin(); member != node->MemberEnd(); ++member)
        if (member->name.GetStringLength() == length && memcmp(member->name.GetString(), name, length) == 0)
            return &member->value;
    return nullptr;
}

const JSONValue* JSONRead::FindField(const char* typeName, const JSONValue* node, const char* name) const
{
    if (const JSONValue* found = GetChild(node, name))
        return found;
    if (typeName == nullptr || node == nullptr || !node->IsObject())
        return nullptr;
    // Tried only when the present name is absent, so data that holds both names yields the present
    // one. Without a type name there are no conversions to look up.
    const char* formerName = FindAllowedNameConversion(typeName, name, HasChild, node);
    return formerName != nullptr ? GetChild(node, formerName) : nullptr;
}

// --- Field frame -------------------------------------------------------------------------------

bool JSONRead::BeginField(Field& field, const char* name, uint32_t metaFlags, const char* typeName)
{
    // Cleared before any early return. On false the cursor has not moved and the field is not
    // filled in, so EndField must not be called.
    m_DidReadLastField = false;
    if ((metaFlags & kIgnoreInJSONWithOption2) != 0 && (m_Options & 2) != 0)
        return false;
    if (m_CurrentNode == nullptr || !m_CurrentNode->IsObject())
        return false;
    // The conversions belong to the type that contains the field, hence the current type name; the
    // typeName argument describes the member and takes effect afterwards for its own children.
    const JSONValue* member = FindField(m_CurrentTypeName, m_CurrentNode, name);
    if (member == nullptr)
        return false;
    field.node = m_CurrentNode;
    field.typeName = m_CurrentTypeName;
    m_CurrentNode = member;
    m_CurrentTypeName = typeName;
    PushMetaFlag(metaFlags);
    return true;
}

void JSONRead::EndField(Field& field)
{
    // Set at the end because fields nested in this one have changed it meanwhile.
    m_DidReadLastField = true;
    PopMetaFlag();
    m_CurrentNode = field.node;
    m_CurrentTypeName = field.typeName;
}

void JSONRead::PushMetaFlag(uint32_t flags)
{
    // Flags are inherited: a field read inside another has its own plus all those around it. A
    // data version of -1 means not looked up yet.
    m_MetaFlags.push_back(MetaFlagEntry { -1, flags | m_MetaFlags.back().flags });
}

void JSONRead::PopMetaFlag()
{
    m_MetaFlags.pop_back();
}

int JSONRead::GetDataVersion()
{
    MetaFlagEntry& top = m_MetaFlags.back();
    if (top.dataVersion == -1)
    {
        // Without the member the version is 1. The result is kept in the entry, so the lookup
        // happens once for it.
        const JSONValue* member = GetChild(m_CurrentNode, "serializedVersion");
        top.dataVersion = member != nullptr ? ToInt32(*member) : 1;
    }
    return top.dataVersion;
}

bool JSONRead::BeginArray(size_t& count)
{
    const JSONValue& node = m_CurrentNode != nullptr ? *m_CurrentNode : kReadNullValue;
    // A null or missing node counts as an empty array and succeeds; another type logs an error and
    // leaves count untouched.
    if (node.IsNull())
    {
        count = 0;
        return true;
    }
    if (node.IsArray())
    {
        count = node.Size();
        return true;
    }
    TRELM_ERROR_AT_LINE(kReadLineUnexpectedNodeType, 0, "Unexpected node type.");
    return false;
}

void JSONRead::SelectElement(const JSONValue* array, size_t index, const char* typeName)
{
    // The index must be below the count from BeginArray. The previous position is not saved here,
    // so the caller holds on to the array and relies on EndField to go back.
    m_CurrentNode = &(*array)[rapidjson::SizeType(index)];
    m_CurrentTypeName = typeName;
}

JSONRead::MapForm JSONRead::BeginKeyedMap(bool acceptObject, size_t& count)
{
    const JSONValue& node = m_CurrentNode != nullptr ? *m_CurrentNode : kReadNullValue;
    // Zeroed first, so the null and refused forms report no entries.
    count = 0;
    if (node.IsNull())
        return MapForm::kNull;
    if (node.IsArray())
    {
        count = node.Size();
        return MapForm::kArray;
    }
    if (acceptObject && node.IsObject())
    {
        count = node.MemberCount();
        return MapForm::kObject;
    }
    TRELM_ERROR_AT_LINE(kReadLineUnexpectedNodeType, 0, "Unexpected node type.");
    return MapForm::kRefused;
}

bool JSONRead::SelectKeyedMapEntry(const JSONValue* map, MapForm form, size_t index, core::string& key)
{
    // In this form the member name is the key, taken with its length, so a NUL inside it is kept.
    if (form == MapForm::kObject)
    {
        const auto member = map->MemberBegin() + rapidjson::SizeType(index);
        key.assign(member->name.GetString(), member->name.GetStringLength());
        m_CurrentNode = &member->value;
        return true;
    }
    // An array entry is an object such as {"first": "a", "second": 3}: the key becomes "a" and the
    // cursor ends on 3. Without "first" the key keeps what the caller had in it.
    const JSONValue* element = &(*map)[rapidjson::SizeType(index)];
    if (const JSONValue* first = GetChild(element, "first"))
    {
        m_CurrentNode = first;
        TransferStringData(key);
    }
    // Without "second" the cursor becomes null and the result is false, so the caller has to
    // select another node before reading on.
    m_CurrentNode = GetChild(element, "second");
    return m_CurrentNode != nullptr;
}

// --- Scalars -----------------------------------------------------------------------------------

void JSONRead::TransferBasicData(bool& value)
{
    // Of the strings only "true" in any case counts, so "1" is false while the number 1 is true.
    const JSONValue& node = m_CurrentNode != nullptr ? *m_CurrentNode : kReadNullValue;
    if (node.IsBool())
        value = node.GetBool();
    else if (node.IsString())
        value = StrICmp(node.GetString(), "true") == 0;
    else if (node.IsNumber())
        value = node.GetDouble() != 0.0;
    else
        value = false;
}

void JSONRead::TransferBasicData(int32_t& value)
{
    value = m_CurrentNode != nullptr ? ToInt32(*m_CurrentNode) : 0;
}

void JSONRead::TransferBasicData(int16_t& value)
{
    int32_t wide = 0;
    TransferBasicData(wide);
    // Keeps the low 16 bits instead of capping: 70000 becomes 4464.
    value = int16_t(uint16_t(uint32_t(wide)));
}

void JSONRead::TransferBasicData(int8_t& value)
{
    int32_t wide = 0;
    TransferBasicData(wide);
    // Here the low 8 bits remain, so 200 becomes -56.
    value = int8_t(uint8_t(uint32_t(wide)));
}

void JSONRead::TransferBasicData(char& value)
{
    int32_t wide = 0;
    TransferBasicData(wide);
    value = char(uint8_t(uint32_t(wide)));
}

void JSONRead::TransferBasicData(uint32_t& value)
{
    value = m_CurrentNode != nullptr ? ToUInt32(*m_CurrentNode, GetMetaFlags()) : 0;
}

void JSONRead::TransferBasicData(uint16_t& value)
{
    uint32_t wide = 0;
    TransferBasicData(wide);
    value = uint16_t(wide);
}

void JSONRead::TransferBasicData(uint8_t& value)
{
    if (m_CurrentNode != nullptr && m_CurrentNode->IsBool())
    {
        // A JSON true gives 1 only if the field is flagged as a boolean, otherwise 0.
        value = (GetMetaFlags() & kTreatIntegerValueAsBoolean) != 0 && m_CurrentNode->GetBool() ? 1 : 0;
        return;
    }
    uint32_t wide = 0;
    TransferBasicData(wide);
    value = uint8_t(wide);
}

void JSONRead::TransferBasicData(int64_t& value)
{
    // Unlike the narrower reads, this one can leave the value unchanged, so the caller must have
    // initialised it.
    ReadInteger64(m_CurrentNode, GetMetaFlags(), value);
}

void JSONRead::TransferBasicData(uint64_t& value)
{
    ReadInteger64(m_CurrentNode, GetMetaFlags(), value);
}

void JSONRead::TransferBasicData(float& value)
{
    value = m_CurrentNode != nullptr ? float(ToDouble(*m_CurrentNode)) : 0.0f;
}

void JSONRead::TransferBasicData(double& value)
{
    value = m_CurrentNode != nullptr ? ToDouble(*m_CurrentNode) : 0.0;
}

void JSONRead::TransferStringData(core::string& value)
{
    const JSONValue& node = m_CurrentNode != nullptr ? *m_CurrentNode : kReadNullValue;
    // Large enough for "%f" of the largest double: a sign, 309 digits, the point, 6 decimals and
    // the NUL make 318.
    char number[400];
    const char* text = "";
    if (node.IsString())
        text = node.GetString();
    else if (node.IsBool())
        text = node.GetBool() ? "true" : "false";
    else if (node.IsNumber())
    {
        // The tests overlap, since 5 is both an int and an unsigned; the order picks the narrowest
        // fitting format. Doubles get six decimals, so 0.5 becomes "0.500000".
        if (node.IsInt())
            snprintf(number, sizeof(number), "%i", node.GetInt());
        else if (node.IsUint())
            snprintf(number, sizeof(number), "%u", node.GetUint());
        else if (node.IsInt64())
            snprintf(number, sizeof(number), "%lli", static_cast<long long>(node.GetInt64()));
        else if (node.IsUint64())
            snprintf(number, sizeof(number), "%llu", static_cast<unsigned long long>(node.GetUint64()));
        else
            snprintf(number, sizeof(number), "%f", node.GetDouble());
        text = number;
    }
    // Measured by strlen, so a string with an escaped NUL ends there. Null, objects and arrays
    // give an empty string.
    value.assign(text, strlen(text));
}

void JSONRead::TransferStringData(ConstantString& value)
{
    // The text is collected in temporary memory, then assigned under the reader's own label.
    core::string text(kMemTempAlloc);
    TransferStringData(text);
    value.Assign(text.c_str(), text.size(), m_Label);
}

void JSONRead::ReadPPtr(int32_t& instanceID)
{
    if ((m_Options & 1) == 0)
    {
        // Without option 1, "m_FileID" is the instance ID itself; "m_PathID" is read and dropped.
        int64_t pathID = 0;
        Transfer(instanceID, "m_FileID", kReadPPtrMemberMetaFlags);
        Transfer(pathID, "m_PathID", kReadPPtrMemberMetaFlags);
        return;
    }
    LocalSerializedObjectIdentifier identifier;
    Transfer(identifier.localSerializedFileIndex, "m_FileID", kReadPPtrMemberMetaFlags);
    Transfer(identifier.localIdentifierInFile, "m_PathID", kReadPPtrMemberMetaFlags);
    // With option 1 the two members identify an object within a file, and the instance ID is
    // looked up from the pair.
    Object::FileAndPathIDToInstanceID(identifier, instanceID);
}
