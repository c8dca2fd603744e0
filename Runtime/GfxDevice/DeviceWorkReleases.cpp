#include "Runtime/GfxDevice/DeviceWorkReleases.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>
#include <new>

namespace DeviceWorkReleasesDetail
{
    void DropReferenceCounts(const SharedObjectReferenceCount* references, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            SharedObject::ReleaseReferences(references[i].object, references[i].count);
    }

    // The references in one block behind the device's shared-object header: the device
    // destroys it when its release comes up, and the destructor drops them.
    struct HandedOverReferences : GfxSharedObject
    {
        explicit HandedOverReferences(size_t n) : count(n) {}
        ~HandedOverReferences() override { DropReferenceCounts(Entries(), count); }
        SharedObjectReferenceCount* Entries() { return reinterpret_cast<SharedObjectReferenceCount*>(this + 1); }

        size_t count;
    };
    static_assert(sizeof(HandedOverReferences) % alignof(SharedObjectReferenceCount) == 0, "the entries follow the header aligned");
}

void ReleaseAfterDeviceWork(GfxDevice& device, const SharedObjectReferenceCount* references, size_t count)
{
    using namespace DeviceWorkReleasesDetail;
    if (references == nullptr || count == 0)
        return;
    const size_t size = sizeof(HandedOverReferences) + count * sizeof(SharedObjectReferenceCount);
    void* block = TRELM_MALLOC_ALIGNED(kMemGfxDevice, size, alignof(HandedOverReferences));
    if (block == nullptr)
    {
        // Taking the device back waits for the render thread to finish what was recorded.
        device.AcquireThreadOwnership();
        DropReferenceCounts(references, count);
        device.ReleaseThreadOwnership();
        return;
    }
    HandedOverReferences* handed = new (block) HandedOverReferences(count);
    handed->label = kMemGfxDevice;
    std::memcpy(static_cast<void*>(handed->Entries()), references, count * sizeof(SharedObjectReferenceCount));
    device.ReleaseSharedMeshData(handed);
}
