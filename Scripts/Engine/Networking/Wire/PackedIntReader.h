#pragma once
// TrelmEngine.Networking.PackedIntReader: reads the encodings PackedIntWriter writes, in order,
// from its MessageBuffer. A read past the end fails with the buffer's IndexOutOfRangeException;
// bytes read before the failure stay read. Texts decode through one class-wide scratch (1,024
// bytes, doubled as needed up to 32,768) with ill-formed UTF-8 as U+FFFD. Main thread only.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Networking/Wire/MessageBuffer.h"
#include "Scripts/Engine/Networking/Wire/WireValueTypes.h"

#include <cstdint>

namespace TrelmEngine
{
namespace Networking
{
class PackedIntWriter;

class PackedIntReader : public Tarnix::Object
{
    TARNIX_CLASS(PackedIntReader, Tarnix::Object)
public:
    typedef Tarnix::ArrayOf<uint8_t> Bytes;
    static constexpr int32_t kTextScratchSize = 1024;

    // A fresh 64-byte buffer.
    void Ctor();
    // Over the array (shared, not copied).
    void Ctor(Bytes* bytes);
    // Over the writer's whole backing array, spare bytes included.
    void Ctor(PackedIntWriter* writer);
    static PackedIntReader* New();
    static PackedIntReader* New(Bytes* bytes);
    static PackedIntReader* New(PackedIntWriter* writer);

    MessageBuffer* GetBuffer() { return m_Buffer; }
    uint32_t GetCursor() const { return m_Buffer->GetCursor(); }
    // The backing array's length.
    int32_t GetCapacity() const { return m_Buffer->GetCapacity(); }
    // Bytes left to read (up to the read bound).
    uint32_t GetRemaining() const { return m_Buffer->GetRemaining(); }
    void Rewind() { m_Buffer->Rewind(); }
    void Reset(Bytes* bytes) { m_Buffer->Reset(bytes); }
    // Reads stop after the first `size` bytes: a received packet in a larger array.
    void BoundReads(uint32_t size) { m_Buffer->BoundReads(size); }
    // The read-past-end failure unless `count` bytes are left: a count read from the wire is
    // checked with it before anything of that size is made.
    void RequireRemaining(uint32_t count);
    Tarnix::String* ToString() override { return m_Buffer->ToString(); }

    uint8_t ReadByte() { return m_Buffer->GetByte(); }
    int8_t ReadSByte() { return static_cast<int8_t>(m_Buffer->GetByte()); }
    // True only for exactly 1.
    bool ReadBool() { return m_Buffer->GetByte() == 1; }
    char16_t ReadChar() { return static_cast<char16_t>(m_Buffer->GetByte()); }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint16_t ReadUInt16();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint32_t ReadUInt32();
    int64_t ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }
    uint64_t ReadUInt64();
    float ReadFloat();
    double ReadDouble();
    // Flags with bits outside the sign and the scale, or a scale above 28, raise ArgumentException.
    NetDecimal ReadDecimal();
    // 251 .. 255 all take four further bytes.
    uint32_t ReadPackedUInt32();
    uint64_t ReadPackedUInt64();
    NetObjectId ReadObjectId();
    SceneObjectId ReadSceneObjectId();
    // 0 bytes: the empty text; 32,768 or more: IndexOutOfRangeException before any text byte.
    Tarnix::String* ReadText();
    // A new array of count bytes; a negative count raises IndexOutOfRangeException with the
    // cursor unmoved.
    Bytes* ReadRaw(int32_t count);
    // A u16 count, then the bytes; 0 gives an empty array (never null).
    Bytes* ReadSizedBytes();
    Vector2 ReadVector2();
    Vector3 ReadVector3();
    Vector4 ReadVector4();
    Color ReadColor();
    Color32 ReadColor32();
    Quaternion ReadQuaternion();
    Rect ReadRect();
    Plane ReadPlane();
    // The direction is normalised.
    Ray ReadRay();
    Matrix4x4 ReadMatrix4x4();
    AssetHash128 ReadAssetHash();
    // Id 0: none without a lookup or a log. An id that names nothing: a debug log and none.
    // The game-object and identity forms look among the server's objects while its hub is
    // active, else the client's; the transform form among the client's only.
    Transform* ReadTransformRef();
    GameObject* ReadGameObjectRef();
    NetworkIdentity* ReadIdentityRef();
    void ReadBodyInto(MessageBody* body);

    MessageBuffer* m_Buffer;

    static inline Bytes* s_TextScratch = nullptr;

private:
    GameObject* FindObject(uint32_t id);
};

void RegisterPackedIntReader(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
