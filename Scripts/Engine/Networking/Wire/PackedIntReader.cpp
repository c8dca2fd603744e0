/*
 * Decodes values from a byte buffer in the order they were written, each read moving the shared
 * cursor on. Almost everything is built from ReadByte: fixed-width integers come low byte first,
 * floats reuse the integer reads, and composites reuse the floats. Texts and byte arrays copy a
 * counted block instead, after checking the count. Object references are packed ids resolved
 * through the functions installed in NetObjectRefs. Nothing in the stream tags a value with its
 * type, so the calls must match the writer's sequence exactly.
 */
#include "Scripts/Engine/Networking/Wire/PackedIntReader.h"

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
#include "Scripts/Engine/Networking/Wire/PackedIntWriter.h"
#include "Scripts/Engine/Networking/Wire/WireObjects.h"

#include <cstring>
#include <string>

namespace TrelmEngine
{
namespace Networking
{

namespace
{
// Covers a null pointer and also an object that the engine's own comparison treats as null, which
// a plain pointer test would let through.
bool IsNone(TrelmEngine::Object* object)
{
    return object == nullptr || TrelmEngine::Object::CompareEngineObjects(object, nullptr);
}

// The text is built only when debug logging shows, so a failed lookup otherwise costs no string.
void LogNotFound(const char* before, uint32_t id, const char* after)
{
    if (LogFilter::ShowsDebug())
        Debug::Log(Tarnix::String::New((before + std::to_string(id) + after).c_str()));
}
} // namespace

void PackedIntReader::Ctor()
{
    Ctor(Bytes::New(MessageBuffer::kInitialSize));
}

// The other two constructors end up here. The scratch is made by the first reader constructed and
// then shared by all of them, so a later reader may find it already grown.
void PackedIntReader::Ctor(Bytes* bytes)
{
    Tarnix::Collector::Store(&m_Buffer, MessageBuffer::New(bytes));
    if (s_TextScratch == nullptr)
        Tarnix::Collector::Store(&s_TextScratch, Bytes::New(kTextScratchSize));
}

void PackedIntReader::Ctor(PackedIntWriter* writer)
{
    Ctor(writer->BackingArray());
}

// Each New allocates the object and then runs the matching Ctor, which sets m_Buffer; reads go
// through that pointer, so Ctor must come first.
PackedIntReader* PackedIntReader::New()
{
    PackedIntReader* reader = WireObjects::NewOf<PackedIntReader>();
    reader->Ctor();
    return reader;
}

PackedIntReader* PackedIntReader::New(Bytes* bytes)
{
    PackedIntReader* reader = WireObjects::NewOf<PackedIntReader>();
    reader->Ctor(bytes);
    return reader;
}

PackedIntReader* PackedIntReader::New(PackedIntWriter* writer)
{
    PackedIntReader* reader = WireObjects::NewOf<PackedIntReader>();
    reader->Ctor(writer);
    return reader;
}

// Having exactly count bytes left is enough.
void PackedIntReader::RequireRemaining(uint32_t count)
{
    if (m_Buffer->GetRemaining() < count)
        m_Buffer->RaiseReadPastEnd(count);
}

uint16_t PackedIntReader::ReadUInt16()
{
    // The first byte is read in a statement of its own because C++ does not fix the order in which
    // the two sides of | are evaluated. Bytes 0x34, 0x12 give 0x1234.
    const uint16_t b0 = ReadByte();
    return static_cast<uint16_t>(b0 | (ReadByte() << 8));
}

uint32_t PackedIntReader::ReadUInt32()
{
    uint32_t value = 0;
    // Low byte first. The cast comes before the shift because a byte would otherwise be promoted
    // to a signed int, and the last shift of 24 could reach its sign bit.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(ReadByte()) << (8 * i);
    return value;
}

uint64_t PackedIntReader::ReadUInt64()
{
    uint64_t value = 0;
    // The cast to 64 bits is needed before the shift: from the fifth byte on, the shift is 32 or
    // more, too wide for an int.
    for (int i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(ReadByte()) << (8 * i);
    return value;
}

float PackedIntReader::ReadFloat()
{
    return FloatBits::ToFloat(ReadUInt32());
}

double PackedIntReader::ReadDouble()
{
    return FloatBits::ToDouble(ReadUInt64());
}

NetDecimal PackedIntReader::ReadDecimal()
{
    // The four words are read into locals because the evaluation order of function arguments is
    // unspecified; reading them inside the call could swap them.
    const int32_t low = ReadInt32();
    const int32_t middle = ReadInt32();
    const int32_t high = ReadInt32();
    const int32_t flags = ReadInt32();
    return NetDecimal::FromWords(low, middle, high, flags);
}

// The first byte either is the value, up to 240, or tells how many bytes follow, so small numbers
// take one byte. Each longer form below starts where the shorter one ends.
uint32_t PackedIntReader::ReadPackedUInt32()
{
    const uint32_t a = ReadByte();
    if (a <= 240)
        return a;
    // Two bytes in all, for 240 to 2287: 241 then 5 gives 245, and 248 then 255 gives 240 + 1792 +
    // 255 = 2287.
    if (a <= 248)
        return 240 + 256 * (a - 241) + ReadByte();
    if (a == 249)
    {
        // Here the high byte comes first, unlike the longer forms below. Reading it into a local
        // fixes that order. The range runs from 2288 (0, 0) to 67823 (255, 255).
        const uint32_t high = ReadByte();
        return 2288 + 256 * high + ReadByte();
    }
    // The longer forms carry the plain value, low byte first, with no offset added.
    const int bytes = a == 250 ? 3 : 4;
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(ReadByte()) << (8 * i);
    return value;
}

// The same scheme as the 32-bit form up to a first byte of 249, so values below 67824 are encoded
// alike for both.
uint64_t PackedIntReader::ReadPackedUInt64()
{
    const uint64_t a = ReadByte();
    if (a <= 240)
        return a;
    if (a <= 248)
        return 240 + 256 * (a - 241) + ReadByte();
    if (a == 249)
    {
        const uint64_t high = ReadByte();
        return 2288 + 256 * high + ReadByte();
    }
    // 250 means three bytes, 251 four, and so on up to 255 for all eight.
    const int bytes = static_cast<int>(a) - 247;
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint64_t>(ReadByte()) << (8 * i);
    return value;
}

NetObjectId PackedIntReader::ReadObjectId()
{
    return NetObjectId{ReadPackedUInt32()};
}

SceneObjectId PackedIntReader::ReadSceneObjectId()
{
    return SceneObjectId{ReadPackedUInt32()};
}

Tarnix::String* PackedIntReader::ReadText()
{
    const uint16_t count = ReadUInt16();
    if (count == 0)
        return Tarnix::String::Empty();
    // Checked before the scratch grows, which keeps the doubling below at 32,768 bytes at most.
    if (count >= 32768)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), (WireTexts::kReadTextTooLong + std::to_string(count)).c_str());
    int32_t size = s_TextScratch->GetLength();
    if (size < count)
    {
        // Doubling from the current size: a count of 3000 takes 1024 to 2048 and then to 4096. The
        // larger scratch stays for later texts.
        while (size < count)
            size *= 2;
        Tarnix::Collector::Store(&s_TextScratch, Bytes::New(size));
    }
    m_Buffer->GetBytes(s_TextScratch, count);
    // The count must be passed along: the scratch is not cleared between texts, so bytes of an
    // earlier, longer one may follow.
    return Tarnix::String::NewWithLength(reinterpret_cast<const char*>(s_TextScratch->Data()), count);
}

PackedIntReader::Bytes* PackedIntReader::ReadRaw(int32_t count)
{
    // The sign is tested before the cast to unsigned below, where -1 would become 4294967295.
    if (count < 0)
        Tarnix::RaiseNew(Tarnix::IndexOutOfRangeException::StaticClass(), (WireTexts::kNegativeCount + std::to_string(count)).c_str());
    // Checked before the array is made: a count from the wire cannot make a larger one.
    RequireRemaining(static_cast<uint32_t>(count));
    Bytes* bytes = Bytes::New(count);
    if (bytes == nullptr)
        throw std::bad_alloc();
    m_Buffer->GetBytes(bytes, static_cast<uint32_t>(count));
    return bytes;
}

PackedIntReader::Bytes* PackedIntReader::ReadSizedBytes()
{
    const uint16_t count = ReadUInt16();
    if (count == 0)
    {
        Bytes* empty = Bytes::New(0);
        if (empty == nullptr)
            throw std::bad_alloc();
        return empty;
    }
    // The count is at most 65535, so it never turns negative as an int32_t. The 32,768 limit on
    // texts does not apply here.
    return ReadRaw(count);
}

// The composite reads list their fields in wire order: a braced list evaluates left to right.
Vector2 PackedIntReader::ReadVector2()
{
    return Vector2{ReadFloat(), ReadFloat()};
}

Vector3 PackedIntReader::ReadVector3()
{
    return Vector3{ReadFloat(), ReadFloat(), ReadFloat()};
}

Vector4 PackedIntReader::ReadVector4()
{
    return Vector4{ReadFloat(), ReadFloat(), ReadFloat(), ReadFloat()};
}

Color PackedIntReader::ReadColor()
{
    return Color{ReadFloat(), ReadFloat(), ReadFloat(), ReadFloat()};
}

Color32 PackedIntReader::ReadColor32()
{
    return Color32{ReadByte(), ReadByte(), ReadByte(), ReadByte()};
}

Quaternion PackedIntReader::ReadQuaternion()
{
    return Quaternion{ReadFloat(), ReadFloat(), ReadFloat(), ReadFloat()};
}

Rect PackedIntReader::ReadRect()
{
    return Rect{ReadFloat(), ReadFloat(), ReadFloat(), ReadFloat()};
}

Plane PackedIntReader::ReadPlane()
{
    // The normal is read first into a local, since as call arguments the normal and the distance
    // could be read in either order.
    const Vector3 normal = ReadVector3();
    return Plane::FromNormalAndDistance(normal, ReadFloat());
}

Ray PackedIntReader::ReadRay()
{
    // As for the plane, the local makes sure the origin's three floats are taken before the
    // direction's.
    const Vector3 origin = ReadVector3();
    return Ray::Make(origin, ReadVector3());
}

Matrix4x4 PackedIntReader::ReadMatrix4x4()
{
    Matrix4x4 m;
    // This list is the wire order, row by row: m00, m01, m02, m03, then m10. Going through
    // pointers keeps it independent of how the matrix lays out its fields in memory.
    float* const rows[16] = {&m.m00, &m.m01, &m.m02, &m.m03, &m.m10, &m.m11, &m.m12, &m.m13, &m.m20, &m.m21, &m.m22, &m.m23, &m.m30, &m.m31, &m.m32, &m.m33};
    for (float* value : rows)
        *value = ReadFloat();
    return m;
}

AssetHash128 PackedIntReader::ReadAssetHash()
{
    AssetHash128 hash;
    // The hash starts uninitialised, and the loop fills all sixteen bytes before it is returned.
    for (int i = 0; i < 16; ++i)
        hash.Bytes()[i] = ReadByte();
    return hash;
}

// Folds a destroyed object into null, so callers need only a plain null test. The side is chosen
// on every call, so the same id can resolve differently once the server becomes active or stops.
GameObject* PackedIntReader::FindObject(uint32_t id)
{
    const NetObjectRefs::Lookups& refs = NetObjectRefs::Get();
    GameObject* object = refs.serverActive() ? refs.serverObject(NetObjectId{id}) : refs.clientObject(NetObjectId{id});
    return IsNone(object) ? nullptr : object;
}

Transform* PackedIntReader::ReadTransformRef()
{
    const uint32_t id = ReadPackedUInt32();
    if (id == 0)
        return nullptr;
    // Bypasses FindObject, so an active server makes no difference here, and the none test has to
    // be repeated.
    GameObject* object = NetObjectRefs::Get().clientObject(NetObjectId{id});
    if (IsNone(object))
    {
        LogNotFound(WireTexts::kTransformNotFound, id, "");
        return nullptr;
    }
    return object->GetTransform();
}

// The result is null both for id 0 and for an id that was not found; only the latter is logged.
// The id is consumed either way, so later reads stay aligned.
GameObject* PackedIntReader::ReadGameObjectRef()
{
    const uint32_t id = ReadPackedUInt32();
    if (id == 0)
        return nullptr;
    GameObject* object = FindObject(id);
    if (object == nullptr)
        LogNotFound(WireTexts::kObjectNotFound, id, WireTexts::kObjectNotFoundTail);
    return object;
}

NetworkIdentity* PackedIntReader::ReadIdentityRef()
{
    const uint32_t id = ReadPackedUInt32();
    if (id == 0)
        return nullptr;
    GameObject* object = FindObject(id);
    if (object == nullptr)
    {
        LogNotFound(WireTexts::kObjectNotFound, id, WireTexts::kObjectNotFoundTail);
        return nullptr;
    }
    // This can still be null without a log, when the object was found but has no identity
    // component.
    return NetObjectRefs::Get().identityOf(object);
}

// The body decides how many bytes it takes, and the cursor is left wherever its ReadFrom stops.
void PackedIntReader::ReadBodyInto(MessageBody* body)
{
    body->ReadFrom(this);
}

void RegisterPackedIntReader(Tarnix::Image* image)
{
    using namespace Tarnix;
    using namespace RegistrationHelpers;
    typedef PackedIntReader R;
    // Ctor is overloaded, so Member names the signature wanted for each entry; a bare &R::Ctor
    // would be ambiguous.
    ClassBuilder<R>(image, WireObjects::kNamespace, "PackedIntReader", TypeAttributes::Public)
        .ClassAttribute(WireObjects::Deprecated{})
        .Field("buffer", &R::m_Buffer, FieldAttributes::Private)
        .StaticField("textScratch", &R::s_TextScratch, kPrivateStatic)
        .Method(".ctor", Member<R, void()>(&R::Ctor), kConstructor)
        .Method(".ctor", Member<R, void(R::Bytes*)>(&R::Ctor), kConstructor)
        .Method(".ctor", Member<R, void(PackedIntWriter*)>(&R::Ctor), kConstructor)
        .Method("get_cursor", &R::GetCursor, kAccessor)
        .Method("get_capacity", &R::GetCapacity, kAccessor)
        .Method("Rewind", &R::Rewind)
        .Method("Reset", &R::Reset)
        .Method("ToString", &R::ToString, kOverride)
        .Method("ReadByte", &R::ReadByte)
        .Method("ReadSByte", &R::ReadSByte)
        .Method("ReadBool", &R::ReadBool)
        .Method("ReadChar", &R::ReadChar)
        .Method("ReadInt16", &R::ReadInt16)
        .Method("ReadUInt16", &R::ReadUInt16)
        .Method("ReadInt32", &R::ReadInt32)
        .Method("ReadUInt32", &R::ReadUInt32)
        .Method("ReadInt64", &R::ReadInt64)
        .Method("ReadUInt64", &R::ReadUInt64)
        .Method("ReadFloat", &R::ReadFloat)
        .Method("ReadDouble", &R::ReadDouble)
        .Method("ReadPackedUInt32", &R::ReadPackedUInt32)
        .Method("ReadPackedUInt64", &R::ReadPackedUInt64)
        .Method("ReadObjectId", &R::ReadObjectId)
        .Method("ReadSceneObjectId", &R::ReadSceneObjectId)
        .Method("ReadText", &R::ReadText)
        .Method("ReadRaw", &R::ReadRaw)
        .Method("ReadSizedBytes", &R::ReadSizedBytes)
        .Method("ReadVector2", &R::ReadVector2)
        .Method("ReadVector3", &R::ReadVector3)
        .Method("ReadVector4", &R::ReadVector4)
        .Method("ReadColor", &R::ReadColor)
        .Method("ReadColor32", &R::ReadColor32)
        .Method("ReadQuaternion", &R::ReadQuaternion)
        .Method("ReadRect", &R::ReadRect)
        .Method("ReadPlane", &R::ReadPlane)
        .Method("ReadRay", &R::ReadRay)
        .Method("ReadMatrix4x4", &R::ReadMatrix4x4)
        .Method("ReadAssetHash", &R::ReadAssetHash)
        .Method("ReadTransformRef", &R::ReadTransformRef)
        .Method("ReadGameObjectRef", &R::ReadGameObjectRef)
        .Method("ReadBodyInto", &R::ReadBodyInto);
}
} // namespace Networking
} // namespace TrelmEngine
