#pragma once
// The albedo render queue of the GI runtime manager: each queued system's albedo and emission
// drawn with the meta pass over its renderers (at twice the kit's albedo size, then reduced
// inside the system's charts), copied into the system's images and made into the kit's albedo
// and emission buffers, then queued for their apply. Without asynchronous GPU readback a system
// is rendered and read back at once; with it the render starts a readback that later frames
// poll, never blocking on it. Both paths stop when the frame's budget is spent. Main thread.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GI/AlbedoRenderer.h"
#include "Runtime/GI/Enlighten/GIDataRepository.h"
#include "Runtime/Graphics/AsyncGPUReadback/AsyncGPUReadback.h"
#include "Runtime/Utilities/Hash128.h"

#include <map>

class EnlightenRuntimeManager;
struct EnlightenSceneMapping;
struct RadiosityData;

// Dilation passes over the full-size images before they are halved.
constexpr int kAlbedoDilationPasses = 4;

// One system's renders in flight on the GPU path.
struct AlbedoReadbackRecord
{
    AlbedoReadbackRecord();
    // Waits for copies in flight and gives the textures back to the render-surface pool.
    ~AlbedoReadbackRecord();
    AlbedoReadbackRecord(const AlbedoReadbackRecord&) = delete;
    AlbedoReadbackRecord& operator=(const AlbedoReadbackRecord&) = delete;

    // The textures; readback.albedo and readback.emission point at the two requests below.
    MetaPassReadback readback;
    AsyncReadbackRequest albedo;
    AsyncReadbackRequest emission;
};

// The manager's records by kit GUID.
class AlbedoReadbacks
{
public:
    AlbedoReadbacks() = default;
    ~AlbedoReadbacks() { Clear(); }
    AlbedoReadbacks(const AlbedoReadbacks&) = delete;
    AlbedoReadbacks& operator=(const AlbedoReadbacks&) = delete;

    AlbedoReadbackRecord* Find(const Hash128& guid) const;
    // A new record, replacing any the GUID had.
    AlbedoReadbackRecord* Create(const Hash128& guid);
    void Delete(const Hash128& guid);
    void Clear();
    size_t size() const { return m_Records.size(); }

private:
    std::map<Hash128, AlbedoReadbackRecord*, Hash128Less, stl_allocator<std::pair<const Hash128, AlbedoReadbackRecord*>, kMemGIId>> m_Records;
};

// The meta-pass objects of the system with that kit GUID, in the mapping's order: each
// renderer with its realtime lightmap scale-offset inside the system.
void BuildAlbedoRendererList(const EnlightenSceneMapping& mapping, const Hash128& guid, dynamic_array<MetaPassObject>& out);
// Renders one system's albedo and emission: into its images at once (record null, the CPU path),
// or starting the record's two readbacks (the GPU path). False when its data, a buffer or a
// render is missing.
bool RenderSystemAlbedo(EnlightenRuntimeManager& manager, const Hash128& guid, const EnlightenSceneMapping& mapping, AlbedoReadbackRecord* record);
// True when the walk of the queue completed within the budget (whole milliseconds). The GPU
// path runs when the device has asynchronous readback and the manager allows it.
bool RunAlbedoRenderQueue(EnlightenRuntimeManager& manager, int32_t budgetMilliseconds, const EnlightenSceneMapping& mapping);
// The kit's albedo and emission buffers of the system from its two images; false when either
// initialisation failed.
bool InitialiseAlbedoBuffersFromImages(RadiosityData& data);
