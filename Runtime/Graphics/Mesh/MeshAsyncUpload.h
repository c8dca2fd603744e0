#pragma once
// Meshes whose vertices live in a streamed data file. The loading thread fills a request with
// the stored and the device layouts and the draw indices and queues it on the asynchronous
// upload manager; the read lands in the manager's ring, a job re-encodes the vertices when the
// device needs other formats, and the upload callback (where the device is owned) creates and
// fills the vertex and index buffers. The mesh's awake waits for the request and takes the
// buffers over; what it does not take is deleted with the request.
//
// Threads: Acquire, Start and the filling on the loading or main thread; Wait and Release on
// the main thread; the callbacks on the read, job and render threads (Release may end there).

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTypes.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class GfxBuffer;

enum MeshAsyncUploadState : int32_t
{
    kMeshAsyncUploadPending = 0,
    kMeshAsyncUploadReady = 1,
    kMeshAsyncUploadFailed = 2,
};

struct MeshAsyncUploadRequest : AtomicLink
{
    uint32_t fileOffset = 0;
    uint32_t readSize = 0;
    core::string path{kMemFile};
    // Layouts only: the vertices as the file holds them, and as the device buffers get them.
    VertexData sourceLayout;
    VertexData uploadLayout;
    // The index bytes to upload: the stored ones, then quads and strips as triangle lists.
    dynamic_array<uint8_t> indices{kMemGeometry};
    uint32_t indexSize = 2;
    bool dynamic = false;
    core::string name{kMemFile};
    GfxBuffer* vertexBuffers[kMaxVertexStreams] = {};
    GfxBuffer* indexBuffer = nullptr;
    bool needsConversion = false;
    // The mesh cooks collision meshes from its streamed vertices when the upload is done:
    // the read bytes are kept for it (source layout).
    bool keepSourceBytes = false;
    dynamic_array<uint8_t> sourceBytes{kMemGeometry};
    uint8_t* readBuffer = nullptr;
    uint8_t* uploadSource = nullptr;
    std::atomic<int32_t> state{kMeshAsyncUploadPending};
    AsyncUploadHandle handle;
    std::atomic<int32_t> references{0};
};

namespace MeshAsyncUpload
{
    // A cleared request with one reference (the mesh's).
    MeshAsyncUploadRequest* Acquire();
    // Drops one reference; the last deletes the buffers nobody took and returns the record.
    void Release(MeshAsyncUploadRequest* request);
    // Queues the filled request (one more reference, the pipeline's). False without an upload
    // manager or with a read the file's offsets cannot name: nothing is queued.
    bool Start(MeshAsyncUploadRequest& request);
    // Main thread: runs the pipeline until the request is done; ready or failed.
    MeshAsyncUploadState Wait(MeshAsyncUploadRequest& request);

    // The ring size and persistence the forced wait uploads with (the quality settings').
    void SetSettings(const AsyncUploadSettings& settings);
    AsyncUploadSettings GetSettings();
}
