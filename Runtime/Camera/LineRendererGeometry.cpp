/*
 * Prepares vertex geometry for a list of line renderers as one batch of jobs. For each line the
 * main loop collects its parameters, points and view frame into a job, and BuildLine later turns
 * that job into vertices. A line's vertex count is non-zero only while its job is in the batch: it
 * starts at zero, is set once the job is complete, and goes back to zero for every line if
 * scheduling fails.
 */
#include "Runtime/Camera/LineRendererGeometry.h"

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LineGeometryBatch.h"
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/LineTransformFrame.h"
#include "Runtime/Graphics/Renderer/SharedLinePositions.h"
#include "Runtime/Logging/LogTiers.h"

#define TRELM_LOG_SOURCE "Runtime/Graphics/LineRenderer"

namespace LineRendererGeometryDetail
{
    // Reads only what the job carries and never the renderer, which may have changed by the time
    // the job runs.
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
            MakeLineAlignedViewToWorld(transform.worldMatrix, transform.worldAABB.m_Extent, job.viewToWorld);
            InvertAffineForLines(job.viewToWorld, job.toView);
        }
        // Local points map into the view frame through the transform.
        if (!line.GetUseWorldSpace())
        {
            // Copied first because the product is written to job.toView, which is also an input.
            // The result takes a local point to world space, then to the view; viewToWorld needs
            // no change.
            const Matrix4x4f toView = job.toView;
            MultiplyMatrices4x4(toView, transform.worldMatrix, job.toView);
        }
    }
}

void PrepareLineRendererGeometry(BaseRenderer* const* renderers, int count, const CullingCameraInfo& info)
{
    using namespace LineRendererGeometryDetail;
    Matrix4x4f viewToWorld;
    // The view is the same for all lines, so it is inverted once, outside the loop.
    Matrix4x4f::Invert_Full(info.viewMatrix, viewToWorld);
    LineGeometryBatch batch(count);
    for (int i = 0; i < count; ++i)
    {
        // The casts are unchecked: the caller must pass only line renderers.
        LineRenderer& line = static_cast<LineRenderer&>(static_cast<Renderer&>(*renderers[i]));
        // Cleared before any test, so a line skipped below doesn't keep an earlier count.
        line.SetVertexCount(0);
        const int32_t points = line.GetBuilderPointCount();
        if (points < 2)
            continue;
        const LineParameters& parameters = line.GetParameters();
        const uint32_t stride = parameters.generateLightingData ? kLineVertexLitStride : kLineVertexStride;
        const int64_t vertices = line.GetBuilderVertexCount();
        // Checked before the line joins the batch, so an oversized line is logged and skipped
        // while the others still get built.
        if (!LineGeometryFits(uint64_t(vertices), stride))
        {
            TRELM_LOG_MODE(LogMode::kAssert, __LINE__, line.GetInstanceID(),
                           "Attempting to render too many vertices in a LineRenderer. Reduce position count, or corner vertex count.");
            continue;
        }
        LineGeometryJob& job = batch.Add(uint32_t(vertices), stride, line.GetWritableDrawRecord());
        job.build = &BuildLine;
        job.parameters = const_cast<LineParameters*>(&parameters);
        // The job takes its own references to the parameters and positions, so they stay alive
        // even if the renderer lets go of them.
        job.parameters->AddRef();
        job.points = const_cast<SharedLinePositions*>(&line.GetPositions());
        job.points->AddRef();
        job.pointCount = points;
        job.loop = line.GetLoop();
        // The bias applies only when fromView is non-zero; otherwise it is 0.
        job.shadowBias = info.fromView != 0 ? parameters.shadowBias : 0.0f;
        FillFrame(job, line, info, viewToWorld);
        line.SetVertexCount(uint64_t(vertices));
    }
    if (batch.GetCount() != 0 && !batch.Schedule())
        for (int i = 0; i < count; ++i)
            static_cast<LineRenderer&>(static_cast<Renderer&>(*renderers[i])).SetVertexCount(0);
}
