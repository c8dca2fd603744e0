/*
 * Turns a pass's visible line and trail renderers into geometry jobs. Both prepare functions treat
 * a renderer alike: zero its vertex count, skip it when it has too few points or too many
 * vertices, otherwise add a job to the batch with its references and view frame, and only then set
 * the count. The jobs later run BuildLine or BuildTrail, which work from the job and the objects
 * it references and write through LineBuilder. If the batch cannot be scheduled, every count
 * returns to zero, so no renderer claims vertices that no job will write.
 */
#include "Runtime/Rendering/RenderNodes/LineRendererGeometry.h"

#include "Runtime/Rendering/Culling/CullResults.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Rendering/RenderNodes/LineGeometryBatch.h"
#include "Runtime/GameCode/TimeSource.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/LineTransformFrame.h"
#include "Runtime/Graphics/Renderer/SharedLinePositions.h"
#include "Runtime/Graphics/Renderer/SharedTrailPoints.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/Graphics/LineRenderer"

namespace LineRendererGeometryDetail
{
    // The cast relies on PrepareLineRendererGeometry pairing this function with a
    // SharedLinePositions. A line passes no per-point widths, hence the null where a trail passes
    // its array.
    void BuildLine(const LineGeometryJob& job, uint8_t* vertices)
    {
        const SharedLinePositions& positions = static_cast<const SharedLinePositions&>(*job.points);
        LineBuilder::Build(vertices, *job.parameters, job.toView, job.viewToWorld, positions.positions.data(), nullptr, job.pointCount, job.loop, job.shadowBias);
    }

    // The view frame the builder works in: the pass's view, or a viewer on the transform's Z axis.
    void FillFrame(LineGeometryJob& job, const LineRenderer& line, const CullingCameraInfo& info, const Matrix4x4f& viewToWorld)
    {
        const TransformInfo& transform = line.GetTransformInfo();
        if (line.GetParameters().alignment == 0)
        {
            job.toView = info.viewMatrix;
            job.viewToWorld = viewToWorld;
        }
        else
        {
            // The frame is built as view-to-world first and inverted to get toView, so the two
            // stay a matching pair.
            MakeLineAlignedViewToWorld(transform.worldMatrix, transform.worldAABB.m_Extent, job.viewToWorld);
            InvertAffineForLines(job.viewToWorld, job.toView);
        }
        // Local points map into the view frame through the transform.
        if (!line.GetUseWorldSpace())
        {
            // Copied first because the product is written back into job.toView, which is also an
            // input. Only toView takes the transform; viewToWorld is left alone, so local points
            // still come out in world space.
            const Matrix4x4f toView = job.toView;
            MultiplyMatrices4x4(toView, transform.worldMatrix, job.toView);
        }
    }
}

void PrepareLineRendererGeometry(BaseRenderer* const* renderers, int count, const CullingCameraInfo& info)
{
    using namespace LineRendererGeometryDetail;
    Matrix4x4f viewToWorld;
    Matrix4x4f::Invert_Full(info.viewMatrix, viewToWorld);
    // Each renderer adds at most one job, so count is room enough.
    LineGeometryBatch batch(count);
    for (int i = 0; i < count; ++i)
    {
        // Unchecked casts: the list must hold only line renderers.
        LineRenderer& line = static_cast<LineRenderer&>(static_cast<Renderer&>(*renderers[i]));
        // Zeroed before any check, so each early continue leaves the renderer drawing nothing
        // instead of keeping the count of an earlier pass.
        line.SetVertexCount(0);
        const int32_t points = line.GetBuilderPointCount();
        if (points < 2)
            continue;
        const LineParameters& parameters = line.GetParameters();
        const uint32_t stride = parameters.generateLightingData ? kLineVertexLitStride : kLineVertexStride;
        const int64_t vertices = line.GetBuilderVertexCount();
        // Tested on the 64-bit count, before it is narrowed for Add. At 24 bytes, 4,385,840
        // vertices come to 105,260,160 bytes, over the 104,857,600 allowed.
        if (!LineGeometryFits(uint64_t(vertices), stride))
        {
            TRELM_LOG_MODE(LogMode::kAssert, __LINE__, line.GetInstanceID(),
                           "Attempting to render too many vertices in a LineRenderer. Reduce position count, or corner vertex count.");
            continue;
        }
        LineGeometryJob& job = batch.Add(uint32_t(vertices), stride, line.GetWritableDrawRecord());
        job.build = &BuildLine;
        job.parameters = const_cast<LineParameters*>(&parameters);
        // The job runs after this function has returned, so it needs its own references;
        // ReleaseJob drops exactly these two. The const_casts are there because counting
        // references modifies the object.
        job.parameters->AddRef();
        job.points = const_cast<SharedLinePositions*>(&line.GetPositions());
        job.points->AddRef();
        job.pointCount = points;
        job.loop = line.GetLoop();
        // Only passes with a nonzero fromView shift the ribbon; an ordinary camera pass gets 0.
        job.shadowBias = info.fromView != 0 ? parameters.shadowBias : 0.0f;
        FillFrame(job, line, info, viewToWorld);
        line.SetVertexCount(uint64_t(vertices));
    }
    // Schedule also returns false for an empty batch, but then all counts are zero already. After
    // a real failure the counts set above must be taken back.
    if (batch.GetCount() != 0 && !batch.Schedule())
        for (int i = 0; i < count; ++i)
            static_cast<LineRenderer&>(static_cast<Renderer&>(*renderers[i])).SetVertexCount(0);
}

namespace TrailRendererGeometryDetail
{
    // Entries that fit on the stack, the head included. The limits apply separately: a trail of
    // 200 entries allocates its positions but keeps its widths on the stack.
    constexpr int32_t kStackPositions = 166;
    constexpr int32_t kStackWidths = 499;

    // The head, then the points newest to oldest, the oldest slid toward the next by the share
    // of its segment that has expired.
    void BuildTrail(const LineGeometryJob& job, uint8_t* vertices)
    {
        const dynamic_array<TrailPoint>& ring = static_cast<const SharedTrailPoints&>(*job.points).points;
        const int32_t count = job.pointCount;
        Vector3f stackPositions[kStackPositions];
        float stackWidths[kStackWidths];
        Vector3f* positions = count <= kStackPositions ? stackPositions : static_cast<Vector3f*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(Vector3f) * size_t(count)));
        float* widths = count <= kStackWidths ? stackWidths : static_cast<float*>(TRELM_MALLOC(kMemTempJobAlloc, sizeof(float) * size_t(count)));
        positions[0] = job.head;
        // Widths here are factors of 1 or 0: a hidden entry stays in the ribbon, pinched to
        // nothing, so its neighbours remain connected.
        widths[0] = job.emitting ? 1.0f : 0.0f;
        const int32_t stored = count - 1;
        for (int32_t k = 0; k < stored; ++k)
        {
            // Walks back from the newest slot and wraps. With startIndex 3, 4 stored points and a
            // ring of 5, the slots read are 1, 0, 4 and 3.
            const TrailPoint& point = ring[size_t(job.startIndex + stored - 1 - k) % ring.size()];
            positions[k + 1] = point.position;
            widths[k + 1] = point.visible != 0 ? 1.0f : 0.0f;
        }
        // Sliding needs two stored points, which with the head makes three entries.
        if (count >= 3)
        {
            const TrailPoint& oldest = ring[size_t(job.startIndex) % ring.size()];
            const TrailPoint& second = ring[size_t(job.startIndex + 1) % ring.size()];
            // With a lifetime of 1, points recorded at 0 and 0.5 and the time at 1.2, the share is
            // 0.2 / 0.5 = 0.4. The floor on the divisor keeps two points with the same time from
            // dividing by zero.
            const float share = (job.time - job.lifetime - oldest.time) / std::max(second.time - oldest.time, 1e-9f);
            const float f = std::clamp(share, 0.0f, 1.0f);
            positions[count - 1] = oldest.position + (second.position - oldest.position) * f;
        }
        LineBuilder::Build(vertices, *job.parameters, job.toView, job.viewToWorld, positions, widths, count, false, job.shadowBias);
        if (positions != stackPositions)
            TRELM_FREE(kMemTempJobAlloc, positions);
        if (widths != stackWidths)
            TRELM_FREE(kMemTempJobAlloc, widths);
    }
}

void PrepareTrailRendererGeometry(BaseRenderer* const* renderers, int count, const CullingCameraInfo& info)
{
    using namespace TrailRendererGeometryDetail;
    Matrix4x4f viewToWorld;
    Matrix4x4f::Invert_Full(info.viewMatrix, viewToWorld);
    // Read once, so expiry and the sliding of the oldest points use the same moment for every
    // trail of the pass.
    const float time = float(GetTimeSource().GetCurTime());
    LineGeometryBatch batch(count);
    for (int i = 0; i < count; ++i)
    {
        TrailRenderer& trail = static_cast<TrailRenderer&>(static_cast<Renderer&>(*renderers[i]));
        trail.SetVertexCount(0);
        // May schedule the game object's destruction (at the next delayed-call pass).
        trail.RemoveExpiredPoints(time, true);
        // Read after the expiry above, which can drop points.
        const int32_t points = trail.GetBuilderPointCount();
        if (points == 0)
            continue;
        const LineParameters& parameters = trail.GetParameters();
        const uint32_t stride = parameters.generateLightingData ? kLineVertexLitStride : kLineVertexStride;
        const int64_t vertices = trail.GetBuilderVertexCount();
        // A long lifetime with a short point distance grows without bound: trails share the cap.
        if (!LineGeometryFits(uint64_t(vertices), stride))
        {
            TRELM_LOG_MODE(LogMode::kAssert, __LINE__, trail.GetInstanceID(),
                           "Attempting to render too many vertices in a TrailRenderer. Reduce position count, or corner vertex count.");
            continue;
        }
        LineGeometryJob& job = batch.Add(uint32_t(vertices), stride, trail.GetWritableDrawRecord());
        job.build = &BuildTrail;
        job.parameters = const_cast<LineParameters*>(&parameters);
        job.parameters->AddRef();
        job.points = const_cast<SharedTrailPoints*>(&trail.GetPoints());
        job.points->AddRef();
        job.pointCount = points;
        // The start index and the count describe the ring as it is now and mean nothing without
        // the points referenced above.
        job.startIndex = trail.GetStartIndex();
        // The head is the transform's present position, not a recorded point, so the ribbon
        // reaches the object between recordings.
        job.head = trail.GetTransformInfo().worldMatrix.GetPosition();
        job.time = time;
        job.lifetime = trail.GetTime();
        job.emitting = trail.GetEmitting();
        job.shadowBias = info.fromView != 0 ? parameters.shadowBias : 0.0f;
        if (parameters.alignment == 0)
        {
            job.toView = info.viewMatrix;
            job.viewToWorld = viewToWorld;
        }
        else
        {
            // A box not yet measured (points added before any transform update) counts as a point.
            const MinMaxAABB& box = trail.GetPointBox();
            const Vector3f extents = box.m_Min.x <= box.m_Max.x ? (box.m_Max - box.m_Min) * 0.5f : Vector3f::zero;
            MakeTrailAlignedViewToWorld(trail.GetTransformInfo().worldMatrix, extents, job.viewToWorld);
            InvertAffineForLines(job.viewToWorld, job.toView);
        }
        trail.SetVertexCount(uint64_t(vertices));
    }
    if (batch.GetCount() != 0 && !batch.Schedule())
        for (int i = 0; i < count; ++i)
            static_cast<TrailRenderer&>(static_cast<Renderer&>(*renderers[i])).SetVertexCount(0);
}
