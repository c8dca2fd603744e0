#pragma once
// TrelmEngine.Networking.PackedIntWriter: turns values into the bytes of a network message over
// its MessageBuffer. Every message is framed as a u16 payload length, an i16 kind and the
// payload (BeginMessage, the body, EndMessage). Integers are little-endian; ids and counts take
// the packed form (one byte up to 240); texts are UTF-8 after a u16 byte count of at most
// 32,767, encoded through one class-wide 32,768-byte scratch. Main thread only (the scratch is
// shared without a lock).
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/Wire/MessageBuffer.h"
#include "Scripts/Engine/Networking/Wire/WireValueTypes.h"

#include <cstdint>

namespace TrelmEngine
{
namespace Networking
{
class PackedIntWriter : public Tarnix::Object
{
    TARNIX_CLASS(PackedIntWriter, Tarnix::Object)
public:
    typedef Tarnix::ArrayOf<uint8_t> Bytes;
    static constexpr int32_t kTextScratchSize = 32768;
    static constexpr int32_t kMaxTextBytes = 32767;
    // Byte arrays of this many bytes or more are not written (an error is logged).
    static constexpr int32_t kMaxByteArray = 65536;

    void Ctor();
    // Over the array (shared, not copied).
    void Ctor(Bytes* bytes);
    static PackedIntWriter* New();
    static PackedIntWriter* New(Bytes* bytes);

    MessageBuffer* GetBuffer() { return m_Buffer; }
    // The cursor as signed 16-bit: negative past 32,767 bytes.
    int16_t GetCursor() const { return static_cast<int16_t>(m_Buffer->GetCursor()); }
    uint32_t GetWrittenCount() const { return m_Buffer->GetCursor(); }
    // A new array of exactly the written bytes.
    Bytes* CopyUsedBytes();
    // The whole backing array, spare bytes included.
    Bytes* BackingArray() { return m_Buffer->GetBytes(); }
    ByteSegment UsedSegment() { return m_Buffer->UsedSegment(); }
    void Rewind() { m_Buffer->Rewind(); }

    // Rewinds, then a zero length placeholder and the kind.
    void BeginMessage(int16_t kind);
    // The payload length (cursor - 4) into bytes 0 and 1.
    void EndMessage() { m_Buffer->StampPayloadLength(); }
    void WriteBody(MessageBody* body);

    void WritePackedUInt32(uint32_t value);
    void WritePackedUInt64(uint64_t value);
    void WriteObjectId(NetObjectId id);
    void WriteSceneObjectId(SceneObjectId id);
    void WriteByte(uint8_t value) { m_Buffer->PutByte(value); }
    void WriteSByte(int8_t value) { m_Buffer->PutByte(static_cast<uint8_t>(value)); }
    // The low 8 bits of the character code only.
    void WriteChar(char16_t value) { m_Buffer->PutByte(static_cast<uint8_t>(value & 0xFF)); }
    void WriteBool(bool value) { m_Buffer->PutByte(value ? 1 : 0); }
    void WriteInt16(int16_t value) { WriteUInt16(static_cast<uint16_t>(value)); }
    void WriteUInt16(uint16_t value);
    void WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value) { WriteUInt64(static_cast<uint64_t>(value)); }
    void WriteUInt64(uint64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteDecimal(const NetDecimal& value);
    // Null writes as empty (00 00). More than 32,767 UTF-8 bytes raise IndexOutOfRangeException
    // (the text's length in characters in the message) with nothing written.
    void WriteText(Tarnix::String* text);
    // The first count bytes, no size. 65,536 or more: nothing written, an error logged.
    void WriteRaw(Bytes* bytes, int32_t count);
    // The same at an absolute offset of the buffer (the cursor moves up to its end).
    void WriteRawAt(Bytes* bytes, int32_t targetOffset, int32_t count);
    // A u16 count, then the first count bytes; null or 0 writes only 00 00; 65,536 or more:
    // nothing written, an error logged.
    void WriteSizedBytes(Bytes* bytes, int32_t count);
    void WriteSizedArray(Bytes* bytes);
    void WriteVector2(Vector2 value);
    void WriteVector3(Vector3 value);
    void WriteVector4(Vector4 value);
    void WriteColor(Color value);
    void WriteColor32(Color32 value);
    void WriteQuaternion(Quaternion value);
    void WriteRect(Rect value);
    void WritePlane(Plane value);
    void WriteRay(Ray value);
    // Row by row: m00, m01, m02, m03, m10, ... m33.
    void WriteMatrix4x4(const Matrix4x4& value);
    void WriteAssetHash(const AssetHash128& value);
    // The referenced object's id packed; 0 for none, a destroyed object, or a game object
    // without a NetworkIdentity (which also warns).
    void WriteIdentityRef(NetworkIdentity* identity);
    void WriteTransformRef(Transform* transform);
    void WriteGameObjectRef(GameObject* object);

    MessageBuffer* m_Buffer;

    // Class-wide, made by the first writer.
    static inline Bytes* s_TextScratch = nullptr;

private:
    void WriteObjectOf(GameObject* object);
};

void RegisterPackedIntWriter(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
