#pragma once
// One pass's geometry jobs for the line or trail renderers of one renderer kind: a job per
// accepted renderer writing its ribbon through the line builder into one temporary vertex buffer
// of the pass, one geometry-job slot and one schedule. The records and the job data are one
// allocation of the job-temporary allocator, which the jobs' combine step frees; each job holds
// a reference to its renderer's settings and points and drops it when it has written.
// Main thread, except the jobs.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class LineParameters;
class SharedObject;
struct DynamicGeometryJobData;
struct GeometryJobDrawRecord;
struct LineGeometryJob;

// Writes the job's vertices at vertices (worker thread).
typedef void LineGeometryBuildFunction(const LineGeometryJob& job, uint8_t* vertices);

// What one renderer's job reads.
struct LineGeometryJob
{
    LineGeometryBuildFunction* build = nullptr;
    LineParameters* parameters = nullptr;
    SharedObject* points = nullptr;
    Matrix4x4f toView;
    Matrix4x4f viewToWorld;
    int32_t pointCount = 0;
    bool loop = false;
    float shadowBias = 0.0f;
    // A trail's: the ring's oldest slot, the head (the current position), the time and the
    // points' lifetime, and whether new points are drawn.
    int32_t startIndex = 0;
    Vector3f head = Vector3f::zero;
    float time = 0.0f;
    float lifetime = 0.0f;
    bool emitting = true;
};

class LineGeometryBatch
{
public:
    // Room for capacity renderers; the draw-record list stays on the stack up to 249.
    explicit LineGeometryBatch(int capacity);
    // Frees what was not scheduled (and the references of its jobs).
    ~LineGeometryBatch();
    LineGeometryBatch(const LineGeometryBatch&) = delete;
    LineGeometryBatch& operator=(const LineGeometryBatch&) = delete;

    // The next renderer's job, vertexCount vertices of stride bytes; its draw record gets its
    // byte offset in the pass's buffer (the running total rounded up to the stride) and later
    // the slot and the buffer. The caller fills the job, its references included.
    LineGeometryJob& Add(uint32_t vertexCount, uint32_t stride, GeometryJobDrawRecord& record);
    int GetCount() const { return m_Count; }

    // One buffer, one slot and one schedule for every added job; the draw records get the slot
    // and the buffer. False (nothing drawn: the records' vertex counts are the caller's to clear)
    // when nothing was added or the device refused the buffer.
    bool Schedule();

private:
    static void Run(void* userData, unsigned index);
    static void Free(void* userData);

    static constexpr int kStackRecords = 249;

    void* m_Block = nullptr;
    DynamicGeometryJobData* m_Records = nullptr;
    LineGeometryJob* m_Jobs = nullptr;
    int m_Capacity = 0;
    int m_Count = 0;
    uint64_t m_TotalBytes = 0;
    GeometryJobDrawRecord* m_StackDrawRecords[kStackRecords];
    GeometryJobDrawRecord** m_DrawRecords = m_StackDrawRecords;
};
