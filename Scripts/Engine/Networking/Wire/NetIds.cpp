#include "Scripts/Engine/Networking/Wire/NetIds.h"

#include "Platform/Tarnix/Boxing.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/SerializationCallbacks.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <cstring>
#include <string>

namespace TrelmEngine
{
namespace Networking
{
void AssetHash128::Clear()
{
    std::memset(Bytes(), 0, 16);
}

bool AssetHash128::IsAssigned() const
{
    for (int i = 0; i < 16; ++i)
        if (Bytes()[i] != 0)
            return true;
    return false;
}

int32_t AssetHash128::HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return 0;
}

AssetHash128 AssetHash128::FromHex(Tarnix::String* text)
{
    if (text == nullptr)
        Tarnix::RaiseNew(Tarnix::NullReferenceException::StaticClass(), "text is null");
    char16_t digits[32];
    const int32_t length = text->GetLength();
    const int32_t padding = length < 32 ? 32 - length : 0;
    for (int32_t i = 0; i < 32; ++i)
        digits[i] = i < padding ? u'0' : text->GetChars()[i - padding];
    AssetHash128 hash{};
    for (int i = 0; i < 16; ++i)
        hash.Bytes()[i] = static_cast<uint8_t>(HexDigitValue(digits[2 * i]) * 16 + HexDigitValue(digits[2 * i + 1]));
    return hash;
}

Tarnix::String* AssetHash128::ToString() const
{
    static const char kDigits[] = "0123456789abcdef";
    char text[33];
    for (int i = 0; i < 16; ++i)
    {
        text[2 * i] = kDigits[Bytes()[i] >> 4];
        text[2 * i + 1] = kDigits[Bytes()[i] & 15];
    }
    text[32] = 0;
    return Tarnix::String::New(text);
}

bool AssetHash128::Equals(const AssetHash128& other) const
{
    return std::memcmp(Bytes(), other.Bytes(), 16) == 0;
}

int32_t AssetHash128::GetHashCode() const
{
    // FNV-1a over the sixteen bytes: agrees with the byte-wise equality.
    uint32_t hash = 2166136261u;
    for (int i = 0; i < 16; ++i)
        hash = (hash ^ Bytes()[i]) * 16777619u;
    return static_cast<int32_t>(hash);
}

bool NetObjectId::Equals(Tarnix::Object* other) const
{
    return other != nullptr && other->GetClass() == StaticClass() && static_cast<Tarnix::Boxed<NetObjectId>*>(other)->m_Value.m_Value == m_Value;
}

Tarnix::String* NetObjectId::ToString() const
{
    return Tarnix::String::New(std::to_string(m_Value).c_str());
}

bool SceneObjectId::Equals(Tarnix::Object* other) const
{
    return other != nullptr && other->GetClass() == StaticClass() && static_cast<Tarnix::Boxed<SceneObjectId>*>(other)->m_Value.m_Value == m_Value;
}

Tarnix::String* SceneObjectId::ToString() const
{
    return Tarnix::String::New(std::to_string(m_Value).c_str());
}

namespace
{
NetObjectId GetNone()
{
    return NetObjectId::None;
}

NetObjectId GetMax()
{
    return NetObjectId::Max;
}

bool IdEquals(NetObjectId a, NetObjectId b)
{
    return a == b;
}

bool IdNotEquals(NetObjectId a, NetObjectId b)
{
    return a != b;
}
} // namespace

void RegisterNetIds(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef AssetHash128 H;
    ClassBuilder<H>(image, WireObjects::kNamespace, "AssetHash128", kValueType | TypeAttributes::Serializable)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("i0", &H::i0).Field("i1", &H::i1).Field("i2", &H::i2).Field("i3", &H::i3)
        .Field("i4", &H::i4).Field("i5", &H::i5).Field("i6", &H::i6).Field("i7", &H::i7)
        .Field("i8", &H::i8).Field("i9", &H::i9).Field("i10", &H::i10).Field("i11", &H::i11)
        .Field("i12", &H::i12).Field("i13", &H::i13).Field("i14", &H::i14).Field("i15", &H::i15)
        .Method("Clear", &H::Clear)
        .Method("IsAssigned", &H::IsAssigned)
        .Method("HexDigitValue", &H::HexDigitValue)
        .Method("FromHex", &H::FromHex)
        .Method("ToString", &H::ToString, kOverride);
    typedef NetObjectId N;
    ClassBuilder<N>(image, WireObjects::kNamespace, "NetObjectId", kValueType)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("m_Value", &N::m_Value, FieldAttributes::Private)
        .Method("IsNone", &N::IsNone)
        .Method("GetHashCode", &N::GetHashCode, kOverride)
        .Method("Equals", Member<N, bool(Tarnix::Object*) const>(&N::Equals), kOverride)
        .Method("op_Equality", &IdEquals)
        .Method("op_Inequality", &IdNotEquals)
        .Method("ToString", &N::ToString, kOverride)
        .Method("get_rawValue", &N::GetRawValue, kAccessor)
        .Method("get_None", &GetNone, kAccessor)
        .Method("get_Max", &GetMax, kAccessor);
    typedef SceneObjectId S;
    ClassBuilder<S>(image, WireObjects::kNamespace, "SceneObjectId", kValueType | TypeAttributes::Serializable)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("m_Value", &S::m_Value, FieldAttributes::Private).MemberAttribute<SerializeField>()
        .Method("IsZero", &S::IsZero)
        .Method("GetHashCode", &S::GetHashCode, kOverride)
        .Method("Equals", Member<S, bool(Tarnix::Object*) const>(&S::Equals), kOverride)
        .Method("ToString", &S::ToString, kOverride)
        .Method("get_Value", &S::GetValue, kAccessor);
}
} // namespace Networking
} // namespace TrelmEngine
