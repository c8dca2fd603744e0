/*
 * Turns values into message bytes by appending them to a MessageBuffer, with compound values
 * broken down into the integer and float writes. Packed integers, used for ids, take one to nine
 * bytes depending on size. A message starts with BeginMessage, which reserves the length field
 * that EndMessage fills in once the payload is there. Texts pass through a scratch array shared by
 * all writers, and oversized texts and byte arrays are refused before their first byte goes out.
 * Object references travel as ids, with 0 for none. The fields carry no type tags, so a reader
 * must ask for them in the order written.
 */
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Matrix4x4.h"
#include "Scripts/Engine/Core/Plane.h"
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Engine/Core/Ray.h"
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Engine/Networking/Transport/LogFilter.h"
#include "Scripts/Engine/Networking/Wire/MessageBody.h"
#include "Scripts/Engine/Networking/Wire/NetDecimal.h"
#include "Scripts/Engine/Networking/Wire/NetIds.h"
#include "Scripts/Engine/Networking/Wire/NetObjectRefs.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <cstring>
#include <string>

namespace TrelmEngine
{
namespace Networking
{

namespace
{
// Asks the engine's own comparison, under which a destroyed object can equal null although its
// pointer does not. That is why callers use it on top of the nullptr test.
bool IsNone(TrelmEngine::Object* object)
{
    return TrelmEngine::Object::CompareEngineObjects(object, nullptr);
}

// false (with the error) for an array the u16 count of a message cannot describe.
bool FitsMessage(int32_t count)
{
    // 65,535 is the largest count that passes; 65,536 would become 0 in the casts to uint16_t that
    // follow in the callers.
    if (count < PackedIntWriter::kMaxByteArray)
        return true;
    // The log level decides whether the error is shown, not whether the array is refused.
    if (LogFilter::ShowsErrors())
        Debug::LogError(Tarnix::String::New((std::string(WireTexts::kBytesTooLong) + std::to_string(count) + WireTexts::kBytesTooLongTail).c_str()));
    return false;
}
} // namespace

void PackedIntWriter::Ctor()
{
    Ctor(Bytes::New(MessageBuffer::kInitialSize));
}

void PackedIntWriter::Ctor(Bytes* bytes)
{
    Tarnix::Collector::Store(&m_Buffer, MessageBuffer::New(bytes));
    // Both constructors come through here, so the scratch exists before a writer can encode a
    // text. Later writers find it and keep it.
    if (s_TextScratch == nullptr)
        Tarnix::Collector::Store(&s_TextScratch, Bytes::New(kTextScratchSize));
}

PackedIntWriter* PackedIntWriter::New()
{
    PackedIntWriter* writer = WireObjects::NewOf<PackedIntWriter>();
    writer->Ctor();
    return writer;
}

PackedIntWriter* PackedIntWriter::New(Bytes* bytes)
{
    PackedIntWriter* writer = WireObjects::NewOf<PackedIntWriter>();
    writer->Ctor(bytes);
    return writer;
}

PackedIntWriter::Bytes* PackedIntWriter::CopyUsedBytes()
{
    // Takes the buffer's cursor and not the writer's GetCursor, which is signed 16-bit: after
    // 40,000 bytes that one would give -25,536 as the array length.
    const int32_t count = static_cast<int32_t>(m_Buffer->GetCursor());
    Bytes* copy = Bytes::New(count);
    if (copy == nullptr)
        throw std::bad_alloc();
    if (count > 0)
        std::memcpy(copy->Data(), m_Buffer->GetBytes()->Data(), static_cast<size_t>(count));
    return copy;
}

void PackedIntWriter::BeginMessage(int16_t kind)
{
    // The order fixes the layout: after the rewind the placeholder fills bytes 0 and 1 and the
    // kind bytes 2 and 3. Whatever the writer held before is given up.
    m_Buffer->Rewind();
    m_Buffer->PutBytes2(0, 0);
    WriteInt16(kind);
}

void PackedIntWriter::WriteBody(MessageBody* body)
{
    body->WriteTo(this);
}

void PackedIntWriter::WritePackedUInt32(uint32_t value)
{
    WritePackedUInt64(value);
}

// Picks the shortest form by range, each starting where the one before ends: one byte up to 240,
// two up to 2287, three up to 67823, then a marker with three to eight value bytes. Changing a
// limit or an offset here breaks the matching reader.
void PackedIntWriter::WritePackedUInt64(uint64_t value)
{
    MessageBuffer& b = *m_Buffer;
    if (value <= 240)
        return b.PutByte(static_cast<uint8_t>(value));
    // The first byte carries the high part: 2287 - 240 = 2047 = 7 * 256 + 255 gives 248 and 255,
    // so this form stays within 241 to 248 and leaves 249 free as the next marker.
    if (value <= 2287)
        return b.PutBytes2(static_cast<uint8_t>((value - 240) / 256 + 241), static_cast<uint8_t>((value - 240) % 256));
    // Here the high byte goes first, unlike the longer forms: 2288 + 256 = 2544 is written as 249,
    // 1, 0.
    if (value <= 67823)
    {
        b.PutByte(249);
        return b.PutBytes2(static_cast<uint8_t>((value - 2288) / 256), static_cast<uint8_t>((value - 2288) % 256));
    }
    // 250 .. 255: the value's low 3 .. 8 bytes, least significant first.
    int bytes = 3;
    // Adds bytes until nothing of the value is left above them: 0x1000000 >> 24 is 1, so it needs
    // four. Testing bytes < 8 first keeps the shift at 56 or less, as shifting a 64-bit value by
    // 64 is undefined.
    while (bytes < 8 && (value >> (8 * bytes)) != 0)
        ++bytes;
    // Three value bytes give the marker 250 and eight give 255, so the marker alone tells a reader
    // how many follow.
    uint8_t encoded[9] = {static_cast<uint8_t>(247 + bytes)};
    for (int i = 0; i < bytes; ++i)
        encoded[1 + i] = static_cast<uint8_t>(value >> (8 * i));
    b.PutSpan(encoded, static_cast<uint16_t>(1 + bytes));
}

void PackedIntWriter::WriteObjectId(NetObjectId id)
{
    WritePackedUInt32(id.m_Value);
}

void PackedIntWriter::WriteSceneObjectId(SceneObjectId id)
{
    WritePackedUInt32(id.m_Value);
}

void PackedIntWriter::WriteUInt16(uint16_t value)
{
    // Low byte first, whatever the machine's own byte order: 0xBEEF goes out as EF BE.
    m_Buffer->PutBytes2(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8));
}

void PackedIntWriter::WriteUInt32(uint32_t value)
{
    m_Buffer->PutBytes4(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24));
}

void PackedIntWriter::WriteUInt64(uint64_t value)
{
    m_Buffer->PutBytes8(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24),
                        static_cast<uint8_t>(value >> 32), static_cast<uint8_t>(value >> 40), static_cast<uint8_t>(value >> 48), static_cast<uint8_t>(value >> 56));
}

void PackedIntWriter::WriteFloat(float value)
{
    // Sends the bit pattern through the integer write, so floats get the same byte order and -0.0f
    // keeps its sign.
    WriteUInt32(FloatBits::FromFloat(value));
}

void PackedIntWriter::WriteDouble(double value)
{
    WriteUInt64(FloatBits::FromDouble(value));
}

void PackedIntWriter::WriteDecimal(const NetDecimal& value)
{
    WriteInt32(value.low);
    WriteInt32(value.middle);
    WriteInt32(value.high);
    // The flags word, with scale and sign, comes last and is not checked on this side.
    WriteInt32(value.flags);
}

void PackedIntWriter::WriteText(Tarnix::String* text)
{
    if (text == nullptr)
        return WriteUInt16(0);
    // Measures the encoded size before touching the buffer, so a text that is too long raises with
    // the message so far unchanged.
    const size_t count = text->GetUtf8Length();
    if (count > static_cast<size_t>(kMaxTextBytes))
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), (WireTexts::kTextTooLong + std::to_string(text->GetLength())).c_str());
    // ToUtf8 ends with a terminator: the scratch's 32,768 bytes hold 32,767 and it.
    const size_t written = text->ToUtf8(reinterpret_cast<char*>(s_TextScratch->Data()), static_cast<size_t>(s_TextScratch->GetLength()));
    // The count has to be in front of the bytes, and encoding into the scratch first makes it
    // known in time. It leaves out the terminator: "abc" gives 03 00 and three bytes.
    WriteUInt16(static_cast<uint16_t>(written));
    m_Buffer->PutSpan(s_TextScratch->Data(), static_cast<uint16_t>(written));
}

void PackedIntWriter::WriteRaw(Bytes* bytes, int32_t count)
{
    // No count is written, so the receiving side must know the length from elsewhere.
    if (FitsMessage(count))
        m_Buffer->PutBytes(bytes, static_cast<uint16_t>(count));
}

void PackedIntWriter::WriteRawAt(Bytes* bytes, int32_t targetOffset, int32_t count)
{
    if (FitsMessage(count))
        m_Buffer->PutBytesAt(bytes, static_cast<uint16_t>(targetOffset), static_cast<uint16_t>(count));
}

void PackedIntWriter::WriteSizedBytes(Bytes* bytes, int32_t count)
{
    // Comes before the size check, so a null array writes an empty count whatever count was
    // passed, and logs nothing.
    if (bytes == nullptr || count == 0)
        return WriteUInt16(0);
    // Must come before the count is written: a count without its bytes would make a reader take
    // the following fields as array contents.
    if (!FitsMessage(count))
        return;
    WriteUInt16(static_cast<uint16_t>(count));
    m_Buffer->PutBytes(bytes, static_cast<uint16_t>(count));
}

void PackedIntWriter::WriteSizedArray(Bytes* bytes)
{
    WriteSizedBytes(bytes, bytes != nullptr ? bytes->GetLength() : 0);
}

void PackedIntWriter::WriteVector2(Vector2 value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
}

void PackedIntWriter::WriteVector3(Vector3 value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
}

void PackedIntWriter::WriteVector4(Vector4 value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
    WriteFloat(value.w);
}

void PackedIntWriter::WriteColor(Color value)
{
    WriteFloat(value.r);
    WriteFloat(value.g);
    WriteFloat(value.b);
    WriteFloat(value.a);
}

void PackedIntWriter::WriteColor32(Color32 value)
{
    // One byte per channel, 4 in all, where the float Color takes 16.
    m_Buffer->PutBytes4(value.r, value.g, value.b, value.a);
}

void PackedIntWriter::WriteQuaternion(Quaternion value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
    WriteFloat(value.w);
}

void PackedIntWriter::WriteRect(Rect value)
{
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.width);
    WriteFloat(value.height);
}

void PackedIntWriter::WritePlane(Plane value)
{
    // The normal's three floats and then the distance, 16 bytes in all.
    WriteVector3(value.m_Normal);
    WriteFloat(value.m_Distance);
}

void PackedIntWriter::WriteRay(Ray value)
{
    WriteVector3(value.m_Origin);
    WriteVector3(value.m_Direction);
}

void PackedIntWriter::WriteMatrix4x4(const Matrix4x4& m)
{
    // Lists the cells by name so the order on the wire does not depend on how the struct is laid
    // out in memory.
    const float rows[16] = {m.m00, m.m01, m.m02, m.m03, m.m10, m.m11, m.m12, m.m13, m.m20, m.m21, m.m22, m.m23, m.m30, m.m31, m.m32, m.m33};
    for (float value : rows)
        WriteFloat(value);
}

void PackedIntWriter::WriteAssetHash(const AssetHash128& value)
{
    // A fixed 16 bytes need no count in front.
    m_Buffer->PutSpan(value.Bytes(), 16);
}

void PackedIntWriter::WriteIdentityRef(NetworkIdentity* identity)
{
    // A destroyed identity has no live game object.
    const NetObjectRefs::Lookups& refs = NetObjectRefs::Get();
    // Looks the game object up through the identity; a null identity skips the lookup and ends at
    // the same 0 below.
    GameObject* object = identity != nullptr ? refs.gameObjectOf(identity) : nullptr;
    if (object == nullptr || IsNone(object))
        return WritePackedUInt32(0);
    WriteObjectId(refs.idOf(identity));
}

// Shared end of the two reference writes below, which have already ruled out null and destroyed
// objects; the warning path calls ToString on the object and relies on that.
void PackedIntWriter::WriteObjectOf(GameObject* object)
{
    NetworkIdentity* identity = NetObjectRefs::Get().identityOf(object);
    if (identity == nullptr)
    {
        if (LogFilter::ShowsWarnings())
            Debug::LogWarning(Tarnix::String::New((WireTexts::kNoIdentityBefore + Tarnix::Utf8Of(object->ToString()) + WireTexts::kNoIdentityAfter).c_str()));
        // The 0 is written even after the warning, so a reader still finds an id in this place.
        return WritePackedUInt32(0);
    }
    WriteObjectId(NetObjectRefs::Get().idOf(identity));
}

void PackedIntWriter::WriteTransformRef(Transform* transform)
{
    if (transform == nullptr || IsNone(transform))
        return WritePackedUInt32(0);
    // A transform has no id of its own: it travels as the id of its game object, which must pass
    // the same two tests.
    GameObject* object = transform->GetGameObject();
    if (object == nullptr || IsNone(object))
        return WritePackedUInt32(0);
    WriteObjectOf(object);
}

void PackedIntWriter::WriteGameObjectRef(GameObject* object)
{
    if (object == nullptr || IsNone(object))
        return WritePackedUInt32(0);
    WriteObjectOf(object);
}

void RegisterPackedIntWriter(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef PackedIntWriter W;
    // Ties each script-side name to a member function. Ctor is overloaded, so its address alone is
    // ambiguous and Member picks the overload by signature; the other methods listed need no such
    // help.
    ClassBuilder<W>(image, WireObjects::kNamespace, "PackedIntWriter", TypeAttributes::Public)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("buffer", &W::m_Buffer, FieldAttributes::Private)
        .StaticField("textScratch", &W::s_TextScratch, kPrivateStatic)
        .Method(".ctor", Member<W, void()>(&W::Ctor), kConstructor)
        .Method(".ctor", Member<W, void(W::Bytes*)>(&W::Ctor), kConstructor)
        .Method("get_cursor", &W::GetCursor, kAccessor)
        .Method("CopyUsedBytes", &W::CopyUsedBytes)
        .Method("BackingArray", &W::BackingArray)
        .Method("Rewind", &W::Rewind)
        .Method("BeginMessage", &W::BeginMessage)
        .Method("EndMessage", &W::EndMessage)
        .Method("WriteBody", &W::WriteBody)
        .Method("WritePackedUInt32", &W::WritePackedUInt32)
        .Method("WritePackedUInt64", &W::WritePackedUInt64)
        .Method("WriteObjectId", &W::WriteObjectId)
        .Method("WriteSceneObjectId", &W::WriteSceneObjectId)
        .Method("WriteByte", &W::WriteByte)
        .Method("WriteSByte", &W::WriteSByte)
        .Method("WriteChar", &W::WriteChar)
        .Method("WriteBool", &W::WriteBool)
        .Method("WriteInt16", &W::WriteInt16)
        .Method("WriteUInt16", &W::WriteUInt16)
        .Method("WriteInt32", &W::WriteInt32)
        .Method("WriteUInt32", &W::WriteUInt32)
        .Method("WriteInt64", &W::WriteInt64)
        .Method("WriteUInt64", &W::WriteUInt64)
        .Method("WriteFloat", &W::WriteFloat)
        .Method("WriteDouble", &W::WriteDouble)
        .Method("WriteText", &W::WriteText)
        .Method("WriteRaw", &W::WriteRaw)
        .Method("WriteRawAt", &W::WriteRawAt)
        .Method("WriteSizedBytes", &W::WriteSizedBytes)
        .Method("WriteSizedArray", &W::WriteSizedArray)
        .Method("WriteVector2", &W::WriteVector2)
        .Method("WriteVector3", &W::WriteVector3)
        .Method("WriteVector4", &W::WriteVector4)
        .Method("WriteColor", &W::WriteColor)
        .Method("WriteColor32", &W::WriteColor32)
        .Method("WriteQuaternion", &W::WriteQuaternion)
        .Method("WriteRect", &W::WriteRect)
        .Method("WritePlane", &W::WritePlane)
        .Method("WriteRay", &W::WriteRay)
        .Method("WriteTransformRef", &W::WriteTransformRef)
        .Method("WriteGameObjectRef", &W::WriteGameObjectRef);
}
} // namespace Networking
} // namespace TrelmEngine
