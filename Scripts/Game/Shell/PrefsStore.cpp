#include "Scripts/Game/Shell/PrefsStore.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/List.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/PlayerPrefs.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Game/GameNames.h"

#include <bit>
#include <cstring>
#include <string>

namespace Game
{
namespace TE = TrelmEngine;
using Bytes = Tarnix::ArrayOf<uint8_t>;

namespace
{
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const uint8_t* bytes, int32_t length)
{
    std::string text;
    text.reserve(static_cast<size_t>(length + 2) / 3 * 4);
    for (int32_t i = 0; i < length; i += 3)
    {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < length ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < length ? bytes[i + 2] : 0;
        const uint32_t triple = (b0 << 16) | (b1 << 8) | b2;
        text += kBase64Alphabet[(triple >> 18) & 63];
        text += kBase64Alphabet[(triple >> 12) & 63];
        text += i + 1 < length ? kBase64Alphabet[(triple >> 6) & 63] : '=';
        text += i + 2 < length ? kBase64Alphabet[triple & 63] : '=';
    }
    return text;
}

int32_t Base64Digit(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    if (c == u'+')
        return 62;
    if (c == u'/')
        return 63;
    return -1;
}

[[noreturn]] void RaiseNotBase64()
{
    Tarnix::RaiseNew(Tarnix::FormatException::StaticClass(), "The input is not a valid Base-64 string.");
}

// The standard alphabet with "=" fill, no white space; anything else is the format error. The
// result is never longer than three quarters of the text.
Bytes* FromBase64(const char16_t* text, int32_t length)
{
    if (length % 4 != 0)
        RaiseNotBase64();
    int32_t fill = 0;
    if (length > 0 && text[length - 1] == u'=')
        fill = length > 1 && text[length - 2] == u'=' ? 2 : 1;
    Bytes* bytes = Bytes::New(length / 4 * 3 - fill);
    uint8_t* out = bytes->Data();
    int32_t written = 0;
    for (int32_t i = 0; i < length; i += 4)
    {
        uint32_t quad = 0;
        for (int32_t j = 0; j < 4; ++j)
        {
            const bool filled = i + j >= length - fill;
            const int32_t digit = filled ? 0 : Base64Digit(text[i + j]);
            if (digit < 0)
                RaiseNotBase64();
            quad = (quad << 6) | static_cast<uint32_t>(digit);
        }
        for (int32_t j = 0; j < 3 && written < bytes->GetLength(); ++j)
            out[written++] = static_cast<uint8_t>(quad >> (16 - 8 * j));
    }
    return bytes;
}

Tarnix::String* Suffixed(Tarnix::String* key, const char* suffix)
{
    if (key == nullptr)
        Tarnix::Raise(nullptr);
    std::u16string text(key->GetChars(), static_cast<size_t>(key->GetLength()));
    for (const char* c = suffix; *c != 0; ++c)
        text += static_cast<char16_t>(*c);
    return Tarnix::String::NewUtf16(text.data(), static_cast<int32_t>(text.size()));
}

std::string KeyText(Tarnix::String* key)
{
    return key != nullptr ? Tarnix::Utf8Of(key) : std::string();
}

void LogError(const std::string& message)
{
    TE::Debug::LogError(Tarnix::String::New(message.c_str()));
}

void LogCorrupt(Tarnix::String* key)
{
    LogError(GameNames::kLogPrefsCorrupt + KeyText(key));
}

const char* KindName(int32_t kind)
{
    return kind >= 0 && kind < static_cast<int32_t>(std::size(GameNames::kPrefsArrayKindNames)) ? GameNames::kPrefsArrayKindNames[kind] : nullptr;
}

template<class T>
Tarnix::ArrayOf<T>* Filled(T value, int32_t size)
{
    auto* array = Tarnix::ArrayOf<T>::New(size);
    for (int32_t i = 0; i < array->GetLength(); ++i)
        array->Data()[i] = value;
    return array;
}

template<class T>
Tarnix::ArrayOf<T>* ToArray(Tarnix::List<T>* list)
{
    auto* array = Tarnix::ArrayOf<T>::New(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        array->Data()[i] = (*list)[i];
    return array;
}

template<class T>
void CheckArray(const Tarnix::ArrayOf<T>* values)
{
    if (values == nullptr)
        Tarnix::Raise(nullptr);
}
} // namespace

void PrefsStore::ResetCursor()
{
    s_Cursor = 1;
    if constexpr (std::endian::native == std::endian::little)
    {
        s_EndianOffset1 = 0;
        s_EndianOffset2 = 0;
    }
    else
    {
        s_EndianOffset1 = 3;
        s_EndianOffset2 = 1;
    }
    if (s_Scratch == nullptr)
        Tarnix::Collector::StoreReference(&s_Scratch, Bytes::New(4));
}

void PrefsStore::PutWord(uint8_t* bytes)
{
    const uint8_t* scratch = s_Scratch->Data();
    bytes[s_Cursor] = scratch[s_EndianOffset1];
    bytes[s_Cursor + 1] = scratch[1 + s_EndianOffset2];
    bytes[s_Cursor + 2] = scratch[2 - s_EndianOffset2];
    bytes[s_Cursor + 3] = scratch[3 - s_EndianOffset1];
    s_Cursor += 4;
}

void PrefsStore::TakeWord(const uint8_t* bytes)
{
    uint8_t* scratch = s_Scratch->Data();
    scratch[s_EndianOffset1] = bytes[s_Cursor];
    scratch[1 + s_EndianOffset2] = bytes[s_Cursor + 1];
    scratch[2 - s_EndianOffset2] = bytes[s_Cursor + 2];
    scratch[3 - s_EndianOffset1] = bytes[s_Cursor + 3];
    s_Cursor += 4;
}

void PrefsStore::PutInt32(uint8_t* bytes, int32_t value)
{
    std::memcpy(s_Scratch->Data(), &value, 4);
    PutWord(bytes);
}

void PrefsStore::PutFloat(uint8_t* bytes, float value)
{
    std::memcpy(s_Scratch->Data(), &value, 4);
    PutWord(bytes);
}

int32_t PrefsStore::TakeInt32(const uint8_t* bytes)
{
    TakeWord(bytes);
    int32_t value;
    std::memcpy(&value, s_Scratch->Data(), 4);
    return value;
}

float PrefsStore::TakeFloat(const uint8_t* bytes)
{
    TakeWord(bytes);
    float value;
    std::memcpy(&value, s_Scratch->Data(), 4);
    return value;
}

bool PrefsStore::StoreBytes(Tarnix::String* key, const Bytes* bytes)
{
    const std::string text = Base64(bytes->Data(), bytes->GetLength());
    return TE::PlayerPrefs::TrySetSetString(key, Tarnix::String::New(text.c_str()));
}

template<class Writer>
bool PrefsStore::SaveElements(Tarnix::String* key, int32_t count, PrefsArrayKind kind, int32_t words, Writer writer)
{
    Bytes* bytes = Bytes::New(1 + words * count * 4);
    bytes->Data()[0] = static_cast<uint8_t>(kind);
    ResetCursor();
    for (int32_t i = 0; i < count; ++i)
        writer(bytes->Data(), i);
    return StoreBytes(key, bytes);
}

template<class T, class Reader>
void PrefsStore::LoadElements(Tarnix::String* key, Tarnix::List<T>* list, PrefsArrayKind kind, int32_t words, Reader reader)
{
    if (!TE::PlayerPrefs::HasKey(key))
        return;
    Tarnix::String* text = TE::PlayerPrefs::GetString(key);
    Bytes* bytes = FromBase64(text->GetChars(), text->GetLength());
    const int32_t length = bytes->GetLength();
    if (length < 1 || (length - 1) % (4 * words) != 0)
    {
        LogCorrupt(key);
        return;
    }
    if (bytes->Data()[0] != static_cast<uint8_t>(kind))
    {
        LogError(KeyText(key) + GameNames::kLogPrefsKindMismatch + KindName(static_cast<int32_t>(kind)));
        return;
    }
    ResetCursor();
    for (int32_t i = 0; i < (length - 1) / (4 * words); ++i)
        list->Add(reader(bytes->Data()));
}

// --- scalars ------------------------------------------------------------------------------------

bool PrefsStore::SetBool(Tarnix::String* key, bool value)
{
    return TE::PlayerPrefs::TrySetInt(key, value ? 1 : 0);
}

bool PrefsStore::GetBool(Tarnix::String* key)
{
    return TE::PlayerPrefs::GetInt(key) == 1;
}

bool PrefsStore::GetBool(Tarnix::String* key, bool defaultValue)
{
    return TE::PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PrefsStore::SplitLong(int64_t value, int32_t& low, int32_t& high)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    low = static_cast<int32_t>(static_cast<uint32_t>(bits));
    high = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
}

void PrefsStore::SetLong(Tarnix::String* key, int64_t value)
{
    int32_t low;
    int32_t high;
    SplitLong(value, low, high);
    TE::PlayerPrefs::SetInt(Suffixed(key, GameNames::kPrefsLowSuffix), low);
    TE::PlayerPrefs::SetInt(Suffixed(key, GameNames::kPrefsHighSuffix), high);
}

namespace
{
int64_t JoinLong(int32_t low, int32_t high)
{
    return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | static_cast<uint32_t>(low));
}
} // namespace

int64_t PrefsStore::GetLong(Tarnix::String* key)
{
    return JoinLong(TE::PlayerPrefs::GetInt(Suffixed(key, GameNames::kPrefsLowSuffix)),
                    TE::PlayerPrefs::GetInt(Suffixed(key, GameNames::kPrefsHighSuffix)));
}

int64_t PrefsStore::GetLong(Tarnix::String* key, int64_t defaultValue)
{
    int32_t low;
    int32_t high;
    SplitLong(defaultValue, low, high);
    return JoinLong(TE::PlayerPrefs::GetInt(Suffixed(key, GameNames::kPrefsLowSuffix), low),
                    TE::PlayerPrefs::GetInt(Suffixed(key, GameNames::kPrefsHighSuffix), high));
}

namespace
{
template<size_t N>
bool SetFloats(Tarnix::String* key, const float (&values)[N])
{
    auto* array = Tarnix::ArrayOf<float>::New(N);
    std::memcpy(array->Data(), values, sizeof values);
    return PrefsStore::SetFloatArray(key, array);
}

// The first N floats under the key; false when there are fewer.
template<size_t N>
bool GetFloats(Tarnix::String* key, float (&values)[N])
{
    Tarnix::ArrayOf<float>* array = PrefsStore::GetFloatArray(key);
    if (array->GetLength() < static_cast<int32_t>(N))
        return false;
    std::memcpy(values, array->Data(), sizeof values);
    return true;
}
} // namespace

bool PrefsStore::SetVector2(Tarnix::String* key, Vector2 value)
{
    return SetFloats(key, {value.x, value.y});
}

bool PrefsStore::SetVector3(Tarnix::String* key, Vector3 value)
{
    return SetFloats(key, {value.x, value.y, value.z});
}

bool PrefsStore::SetQuaternion(Tarnix::String* key, Quaternion value)
{
    return SetFloats(key, {value.x, value.y, value.z, value.w});
}

bool PrefsStore::SetColor(Tarnix::String* key, Color value)
{
    return SetFloats(key, {value.r, value.g, value.b, value.a});
}

PrefsStore::Vector2 PrefsStore::GetVector2(Tarnix::String* key)
{
    float v[2];
    return GetFloats(key, v) ? Vector2{v[0], v[1]} : Vector2{0, 0};
}

PrefsStore::Vector3 PrefsStore::GetVector3(Tarnix::String* key)
{
    float v[3];
    return GetFloats(key, v) ? Vector3{v[0], v[1], v[2]} : Vector3{0, 0, 0};
}

PrefsStore::Quaternion PrefsStore::GetQuaternion(Tarnix::String* key)
{
    float v[4];
    return GetFloats(key, v) ? Quaternion{v[0], v[1], v[2], v[3]} : Quaternion{0, 0, 0, 1};
}

PrefsStore::Color PrefsStore::GetColor(Tarnix::String* key)
{
    float v[4];
    return GetFloats(key, v) ? Color{v[0], v[1], v[2], v[3]} : Color{0, 0, 0, 0};
}

PrefsStore::Vector2 PrefsStore::GetVector2(Tarnix::String* key, Vector2 defaultValue)
{
    return TE::PlayerPrefs::HasKey(key) ? GetVector2(key) : defaultValue;
}

PrefsStore::Vector3 PrefsStore::GetVector3(Tarnix::String* key, Vector3 defaultValue)
{
    return TE::PlayerPrefs::HasKey(key) ? GetVector3(key) : defaultValue;
}

PrefsStore::Quaternion PrefsStore::GetQuaternion(Tarnix::String* key, Quaternion defaultValue)
{
    return TE::PlayerPrefs::HasKey(key) ? GetQuaternion(key) : defaultValue;
}

PrefsStore::Color PrefsStore::GetColor(Tarnix::String* key, Color defaultValue)
{
    return TE::PlayerPrefs::HasKey(key) ? GetColor(key) : defaultValue;
}

// --- packed arrays ------------------------------------------------------------------------------

namespace
{
// The element's words in table order, as floats (one word for an int is its bits).
template<class T>
constexpr int32_t kWords = sizeof(T) / 4;

template<class T>
constexpr PrefsArrayKind KindOf()
{
    if constexpr (std::is_same_v<T, float>) return PrefsArrayKind::Floats;
    else if constexpr (std::is_same_v<T, int32_t>) return PrefsArrayKind::Ints;
    else if constexpr (std::is_same_v<T, TE::Vector2>) return PrefsArrayKind::Vector2s;
    else if constexpr (std::is_same_v<T, TE::Vector3>) return PrefsArrayKind::Vector3s;
    else if constexpr (std::is_same_v<T, TE::Quaternion>) return PrefsArrayKind::Quaternions;
    else return PrefsArrayKind::Colors;
}
} // namespace

// Elements of one to four float or int words, in their declared order (x, y, z, w; r, g, b, a).
template<class T>
struct PackedArray
{
    static bool Set(Tarnix::String* key, Tarnix::ArrayOf<T>* values)
    {
        CheckArray(values);
        return PrefsStore::SaveElements(key, values->GetLength(), KindOf<T>(), kWords<T>, [values](uint8_t* bytes, int32_t i) {
            const T& element = values->Data()[i];
            for (int32_t word = 0; word < kWords<T>; ++word)
            {
                if constexpr (std::is_same_v<T, int32_t>)
                    PrefsStore::PutInt32(bytes, element);
                else
                    PrefsStore::PutFloat(bytes, reinterpret_cast<const float*>(&element)[word]);
            }
        });
    }
    static Tarnix::ArrayOf<T>* Get(Tarnix::String* key)
    {
        auto* list = Tarnix::List<T>::New();
        PrefsStore::LoadElements(key, list, KindOf<T>(), kWords<T>, [](const uint8_t* bytes) {
            T element{};
            for (int32_t word = 0; word < kWords<T>; ++word)
            {
                if constexpr (std::is_same_v<T, int32_t>)
                    element = PrefsStore::TakeInt32(bytes);
                else
                    reinterpret_cast<float*>(&element)[word] = PrefsStore::TakeFloat(bytes);
            }
            return element;
        });
        return ToArray(list);
    }
    static Tarnix::ArrayOf<T>* Get(Tarnix::String* key, T defaultValue, int32_t defaultSize)
    {
        return TE::PlayerPrefs::HasKey(key) ? Get(key) : Filled(defaultValue, defaultSize);
    }
};

#define TRELM_PACKED_ARRAY(Name, T)                                                                                            \
    bool PrefsStore::Set##Name##Array(Tarnix::String* key, Array<T>* values) { return PackedArray<T>::Set(key, values); }     \
    PrefsStore::Array<T>* PrefsStore::Get##Name##Array(Tarnix::String* key) { return PackedArray<T>::Get(key); }              \
    PrefsStore::Array<T>* PrefsStore::Get##Name##Array(Tarnix::String* key, T defaultValue, int32_t defaultSize)              \
    {                                                                                                                          \
        return PackedArray<T>::Get(key, defaultValue, defaultSize);                                                            \
    }
TRELM_PACKED_ARRAY(Int, int32_t)
TRELM_PACKED_ARRAY(Float, float)
TRELM_PACKED_ARRAY(Vector2, TE::Vector2)
TRELM_PACKED_ARRAY(Vector3, TE::Vector3)
TRELM_PACKED_ARRAY(Quaternion, TE::Quaternion)
TRELM_PACKED_ARRAY(Color, TE::Color)
#undef TRELM_PACKED_ARRAY

// --- bool arrays --------------------------------------------------------------------------------

bool PrefsStore::SetBoolArray(Tarnix::String* key, Array<bool>* values)
{
    CheckArray(values);
    const int32_t count = values->GetLength();
    Bytes* bytes = Bytes::New(5 + (count + 7) / 8);
    uint8_t* data = bytes->Data();
    data[0] = static_cast<uint8_t>(PrefsArrayKind::Bools);
    for (int32_t i = 0; i < count; ++i)
        if (values->Data()[i])
            data[5 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
    ResetCursor();
    PutInt32(data, count);
    return StoreBytes(key, bytes);
}

PrefsStore::Array<bool>* PrefsStore::GetBoolArray(Tarnix::String* key)
{
    if (!TE::PlayerPrefs::HasKey(key))
        return Array<bool>::New(0);
    Tarnix::String* text = TE::PlayerPrefs::GetString(key);
    Bytes* bytes = FromBase64(text->GetChars(), text->GetLength());
    const int32_t length = bytes->GetLength();
    if (length < 5)
    {
        LogCorrupt(key);
        return Array<bool>::New(0);
    }
    const uint8_t* data = bytes->Data();
    if (data[0] != static_cast<uint8_t>(PrefsArrayKind::Bools))
    {
        LogError(KeyText(key) + GameNames::kLogPrefsNotBoolArray);
        return Array<bool>::New(0);
    }
    ResetCursor();
    const int32_t count = TakeInt32(data);
    if (count < 0)
        Tarnix::RaiseNew(Tarnix::ArgumentOutOfRangeException::StaticClass(), "The stored bool array count is negative.");
    // A count the stored bits cannot hold is corrupt, not an allocation to believe.
    if (static_cast<int64_t>(count) > 8 * static_cast<int64_t>(length - 5))
    {
        LogCorrupt(key);
        return Array<bool>::New(0);
    }
    Array<bool>* values = Array<bool>::New(count);
    for (int32_t i = 0; i < count; ++i)
        values->Data()[i] = (data[5 + i / 8] >> (i % 8)) & 1;
    return values;
}

PrefsStore::Array<bool>* PrefsStore::GetBoolArray(Tarnix::String* key, bool defaultValue, int32_t defaultSize)
{
    return TE::PlayerPrefs::HasKey(key) ? GetBoolArray(key) : Filled(defaultValue, defaultSize);
}

// --- string arrays ------------------------------------------------------------------------------

bool PrefsStore::SetStringArray(Tarnix::String* key, Array<Tarnix::String*>* values)
{
    CheckArray(values);
    const int32_t count = values->GetLength();
    Bytes* header = Bytes::New(count + 1);
    header->Data()[0] = static_cast<uint8_t>(PrefsArrayKind::Strings);
    ResetCursor();
    std::u16string joined;
    for (int32_t i = 0; i < count; ++i)
    {
        Tarnix::String* element = values->Data()[i];
        if (element == nullptr || element->GetLength() >= 256)
        {
            LogError(GameNames::kLogPrefsStringRefused + KeyText(key));
            return false;
        }
        header->Data()[s_Cursor++] = static_cast<uint8_t>(element->GetLength());
        joined.append(element->GetChars(), static_cast<size_t>(element->GetLength()));
    }
    const std::string base64 = Base64(header->Data(), header->GetLength());
    std::u16string text(base64.begin(), base64.end());
    text += GameNames::kPrefsStringSeparator;
    text += joined;
    return TE::PlayerPrefs::TrySetSetString(key, Tarnix::String::NewUtf16(text.data(), static_cast<int32_t>(text.size())));
}

PrefsStore::Array<Tarnix::String*>* PrefsStore::GetStringArray(Tarnix::String* key)
{
    using Strings = Array<Tarnix::String*>;
    if (!TE::PlayerPrefs::HasKey(key))
        return Strings::New(0);
    Tarnix::String* text = TE::PlayerPrefs::GetString(key);
    const char16_t* chars = text->GetChars();
    const int32_t length = text->GetLength();
    int32_t separator = 0;
    while (separator < length && chars[separator] != GameNames::kPrefsStringSeparator)
        ++separator;
    if (separator == length || separator < 4)
    {
        LogCorrupt(key);
        return Strings::New(0);
    }
    Bytes* header = FromBase64(chars, separator);
    if (header->GetLength() < 1 || header->Data()[0] != static_cast<uint8_t>(PrefsArrayKind::Strings))
    {
        LogError(KeyText(key) + GameNames::kLogPrefsNotStringArray);
        return Strings::New(0);
    }
    ResetCursor();
    auto* list = Tarnix::List<Tarnix::String*>::New();
    int32_t position = separator + 1;
    for (int32_t i = 1; i < header->GetLength(); ++i)
    {
        const int32_t elementLength = header->Data()[s_Cursor++];
        if (position + elementLength > length)
        {
            LogCorrupt(key);
            return Strings::New(0);
        }
        list->Add(Tarnix::String::NewUtf16(chars + position, elementLength));
        position += elementLength;
    }
    return ToArray(list);
}

PrefsStore::Array<Tarnix::String*>* PrefsStore::GetStringArray(Tarnix::String* key, Tarnix::String* defaultValue, int32_t defaultSize)
{
    return TE::PlayerPrefs::HasKey(key) ? GetStringArray(key) : Filled(defaultValue, defaultSize);
}

void PrefsStore::LogArrayKind(Tarnix::String* key)
{
    Tarnix::String* text = TE::PlayerPrefs::GetString(key);
    // A string array's text is its Base64 header, then the separator and the elements.
    int32_t end = 0;
    while (end < text->GetLength() && text->GetChars()[end] != GameNames::kPrefsStringSeparator)
        ++end;
    Bytes* bytes = FromBase64(text->GetChars(), end);
    if (bytes->GetLength() == 0)
        return;
    const int32_t kind = bytes->Data()[0];
    const char* name = KindName(kind);
    const std::string message = KeyText(key) + GameNames::kLogPrefsKind + (name != nullptr ? std::string(name) : std::to_string(kind));
    TE::Debug::Log(Tarnix::String::New(message.c_str()));
}

void RegisterPrefsStore(Tarnix::Image* game)
{
    namespace RH = TE::RegistrationHelpers;
    Tarnix::ClassBuilder<PrefsArrayKind>(game, GameNames::kNamespace, "PrefsArrayKind");
    Tarnix::ClassBuilder<PrefsStore>(game, GameNames::kNamespace, "PrefsStore", RH::kStaticClass)
        .StaticField("cursor", &PrefsStore::s_Cursor, RH::kPrivateStatic)
        .StaticField("endianOffset1", &PrefsStore::s_EndianOffset1, RH::kPrivateStatic)
        .StaticField("endianOffset2", &PrefsStore::s_EndianOffset2, RH::kPrivateStatic)
        .StaticField("scratch", &PrefsStore::s_Scratch, RH::kPrivateStatic);
}
} // namespace Game
