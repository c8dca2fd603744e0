#pragma once
// TrelmEngine.Profiling.Memory.Experimental.MemoryProfiler: what a memory snapshot stores from
// script code. The native profiler calls PrepareMetadata for the metadata block (the two texts'
// UTF-16 units and an optional picture, each item length-prefixed, integers little-endian) and
// FinalizeSnapshot when the snapshot is written; the completion callback runs at most once.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class Texture2D;

namespace Profiling::Memory::Experimental
{
class SnapshotMetadata : public Tarnix::Object
{
    TARNIX_CLASS(SnapshotMetadata, Tarnix::Object)
public:
    Tarnix::String* m_FirstText;
    Tarnix::String* m_SecondText;
    Texture2D* m_Picture;
};

class MemoryProfiler : public Tarnix::Object
{
    TARNIX_CLASS(MemoryProfiler, Tarnix::Object)
public:
    using SnapshotFinished = Events::TrelmAction<Tarnix::String*, bool>;
    using CollectMetadata = Events::TrelmAction<SnapshotMetadata*>;
    using Bytes = Tarnix::ArrayOf<uint8_t>;

    // Empty without a metadata callback.
    static Bytes* PrepareMetadata();
    static void FinalizeSnapshot(Tarnix::String* path, bool result);
    // Each answers the position after what it wrote; a position outside the array raises
    // IndexOutOfRangeException.
    static int32_t WriteInt(Bytes* data, int32_t position, int32_t value);
    static int32_t WriteString(Bytes* data, int32_t position, Tarnix::String* text);

    static SnapshotFinished* s_SnapshotFinished;
    static CollectMetadata* s_CollectMetadata;
};
} // namespace Profiling::Memory::Experimental

void RegisterMemoryProfiler(Tarnix::Image* coreModule);
} // namespace TrelmEngine
