/*
 * Builds the block of script metadata stored in a memory snapshot and runs a one-shot callback
 * when the snapshot is finished. PrepareMetadata lets the metadata callback fill a
 * SnapshotMetadata, works out the exact size, allocates one array and fills it front to back, each
 * write handing the next its position. Both callbacks live in static fields and may be null. The
 * registration function at the end publishes the types to the script runtime by name.
 */
#include "Scripts/Engine/Core/MemoryProfiler.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Assert.h"
#include "Scripts/Engine/Core/Events/TrelmActionImpl.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Texture.h"

#include <cstring>

namespace TrelmEngine::Profiling::Memory::Experimental
{
// FinalizeSnapshot sets this back to null, so a callback has to be set again for each snapshot.
MemoryProfiler::SnapshotFinished* MemoryProfiler::s_SnapshotFinished;
// Stays set after use: every PrepareMetadata call runs it again.
MemoryProfiler::CollectMetadata* MemoryProfiler::s_CollectMetadata;

namespace
{
// The 64-bit parameters keep position + count from overflowing: 2147483646 + 4 is refused, not
// wrapped to a negative number. A range ending exactly at the array's length passes.
void RefuseOutside(const MemoryProfiler::Bytes* data, int64_t position, int64_t count)
{
    if (position < 0 || count < 0 || position + count > data->GetLength())
        Tarnix::Array::RaiseIndexOutOfRange();
}
} // namespace

int32_t MemoryProfiler::WriteInt(Bytes* data, int32_t position, int32_t value)
{
    // Checked before the first byte, so a refused write leaves the array untouched.
    RefuseOutside(data, position, 4);
    const uint32_t bits = static_cast<uint32_t>(value);
    // Lowest byte first: -2 is 0xFFFFFFFE and is stored as fe ff ff ff.
    for (int32_t i = 0; i < 4; ++i)
        data->Data()[position + i] = static_cast<uint8_t>(bits >> (8 * i));
    return position + 4;
}

// Writes the UTF-16 units alone, with no length and no terminator; the caller writes the length
// before them.
int32_t MemoryProfiler::WriteString(Bytes* data, int32_t position, Tarnix::String* text)
{
    const int64_t bytes = 2 * static_cast<int64_t>(text->GetLength());
    if (bytes == 0)
        return position;
    RefuseOutside(data, position, bytes);
    std::memcpy(data->Data() + position, text->GetChars(), static_cast<size_t>(bytes));
    return position + static_cast<int32_t>(bytes);
}

MemoryProfiler::Bytes* MemoryProfiler::PrepareMetadata()
{
    CollectMetadata* collect = s_CollectMetadata;
    // No callback gives an array of length 0, whereas a callback that fills in nothing gives
    // twelve zero bytes.
    if (collect == nullptr)
        return Bytes::New(0);
    auto* metadata = static_cast<SnapshotMetadata*>(SnapshotMetadata::StaticClass()->NewObject());
    if (metadata == nullptr)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    collect->Invoke(metadata);
    // The callback may leave a text null. It is replaced by the empty string, since both texts are
    // measured and written below without a null test.
    if (metadata->m_FirstText == nullptr)
        Tarnix::Collector::Store(&metadata->m_FirstText, Tarnix::String::Empty());
    if (metadata->m_SecondText == nullptr)
        Tarnix::Collector::Store(&metadata->m_SecondText, Tarnix::String::Empty());
    Texture2D* picture = metadata->m_Picture;
    // If the picture yields no data, pictureData stays null and the block is laid out as if there
    // were no picture.
    Bytes* pictureData = TrelmEngine::Object::op_Implicit(picture) ? picture->GetRawTextureData() : nullptr;

    const int64_t textBytes = 2 * (static_cast<int64_t>(metadata->m_FirstText->GetLength()) + metadata->m_SecondText->GetLength());
    // Without a picture there are three integers, 12 bytes: two text lengths and a zero. A picture
    // adds width, height and format, making six integers, 24 bytes. The texts "ab" and "" alone
    // take 4 + 12 = 16.
    const int64_t total = textBytes + (pictureData != nullptr ? pictureData->GetLength() + 24 : 12);
    // Checked in 64 bits before the cast below, because an array length is an int32_t.
    if (total > INT32_MAX)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    Bytes* data = Bytes::New(static_cast<int32_t>(total));
    if (data == nullptr)
        Tarnix::RaiseNew(Tarnix::OutOfMemoryException::StaticClass(), "Out of memory.");
    // Text lengths count UTF-16 units, not bytes; the picture's length further down counts bytes.
    int32_t position = WriteInt(data, 0, metadata->m_FirstText->GetLength());
    position = WriteString(data, position, metadata->m_FirstText);
    position = WriteInt(data, position, metadata->m_SecondText->GetLength());
    position = WriteString(data, position, metadata->m_SecondText);
    if (pictureData != nullptr)
    {
        position = WriteInt(data, position, pictureData->GetLength());
        // This copy has no range check of its own; it fits because total already includes the
        // picture's length.
        std::memcpy(data->Data() + position, pictureData->Data(), static_cast<size_t>(pictureData->GetLength()));
        position += pictureData->GetLength();
        position = WriteInt(data, position, picture->GetWidth());
        position = WriteInt(data, position, picture->GetHeight());
        position = WriteInt(data, position, static_cast<int32_t>(picture->GetFormat()));
    }
    else
    {
        // The zero length ends the block; no width, height or format follows it.
        position = WriteInt(data, position, 0);
    }
    // Ties the size formula to the writes: a field added to one must be added to the other.
    Assertions::Assert::AreEqual(position, data->GetLength());
    return data;
}

void MemoryProfiler::FinalizeSnapshot(Tarnix::String* path, bool result)
{
    SnapshotFinished* finished = s_SnapshotFinished;
    if (finished == nullptr)
        return;
    // Cleared before the call, so a callback that finishes a snapshot itself finds null and
    // returns, and one that sets a new callback does not have it wiped afterwards.
    Tarnix::Collector::Store(&s_SnapshotFinished, static_cast<SnapshotFinished*>(nullptr));
    finished->Invoke(path, result);
}
} // namespace TrelmEngine::Profiling::Memory::Experimental

namespace TrelmEngine
{
void RegisterMemoryProfiler(Tarnix::Image* core)
{
    using namespace Profiling::Memory::Experimental;
    using namespace RegistrationHelpers;
    using Tarnix::ClassBuilder;
    constexpr const char* kNamespace = "TrelmEngine.Profiling.Memory.Experimental";
    constexpr uint16_t kPrivate = Tarnix::FieldAttributes::Private;
    ClassBuilder<SnapshotMetadata>(core, kNamespace, "SnapshotMetadata")
        .Field("m_FirstText", &SnapshotMetadata::m_FirstText, kPrivate)
        .Field("m_SecondText", &SnapshotMetadata::m_SecondText, kPrivate)
        .Field("m_Picture", &SnapshotMetadata::m_Picture, kPrivate);
    // The runtime sees the strings, which can differ from the C++ names: s_CollectMetadata is
    // registered as m_MetadataRequest.
    ClassBuilder<MemoryProfiler>(core, kNamespace, "MemoryProfiler", kStaticClass)
        .StaticField("m_SnapshotFinished", &MemoryProfiler::s_SnapshotFinished, kPrivateStatic)
        .StaticField("m_MetadataRequest", &MemoryProfiler::s_CollectMetadata, kPrivateStatic)
        .Method("PrepareMetadata", &MemoryProfiler::PrepareMetadata, kInternal)
        .Method("FinalizeSnapshot", &MemoryProfiler::FinalizeSnapshot, kInternal)
        .Method("WriteInt", &MemoryProfiler::WriteInt, kInternal)
        .Method("WriteString", &MemoryProfiler::WriteString, kInternal);
}
} // namespace TrelmEngine
