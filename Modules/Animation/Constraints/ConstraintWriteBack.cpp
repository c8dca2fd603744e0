#include "Modules/Animation/Constraints/ConstraintWriteBack.h"

#include "Modules/Animation/Constraints/ConstraintMath.h"
#include "Modules/Animation/Constraints/ConstraintSolveJob.h"
#include "Modules/Animation/Constraints/TransformWriteMarking.h"
#include "Runtime/Transform/TransformScaleKind.h"

namespace
{
// x, y and z only.
bool DiffersFrom(const Vector3f& current, const orvane::float4& value)
{
    return current.x != value.x || current.y != value.y || current.z != value.z;
}
} // namespace

void WriteConstraintResults(const ConstraintJobData& data)
{
    for (size_t i = 0; i < data.records.size(); ++i)
    {
        const TransformAccess& target = data.records[i].target;
        if (target.hierarchy == nullptr)
            continue;
        TransformTRS& local = target.hierarchy->m_Local[target.index];
        const ConstraintResultTRS& result = data.results[i];
        const int32_t flags = data.resultFlags[i];
        const orvane::float4 position = (flags & kConstraintResultPosition) ? result.position : orvane::float4{ local.t.x, local.t.y, local.t.z, 0 };
        const orvane::float4 scale = (flags & kConstraintResultScale) ? result.scale : orvane::float4{ local.s.x, local.s.y, local.s.z, 0 };
        const orvane::float4 rotation = NormalizeOrIdentity((flags & kConstraintResultRotation) ? result.rotation : orvane::float4{ local.q.x, local.q.y, local.q.z, local.q.w });

        TransformChannelChanges changes;
        changes.position = DiffersFrom(local.t, position);
        changes.rotation = local.q.x != rotation.x || local.q.y != rotation.y || local.q.z != rotation.z || local.q.w != rotation.w;
        changes.scale = DiffersFrom(local.s, scale);
        local.t = Vector3f(position.x, position.y, position.z);
        local.q = Quaternionf(rotation.x, rotation.y, rotation.z, rotation.w);
        local.s = Vector3f(scale.x, scale.y, scale.z);
        if (!changes.Any())
            continue;
        if (changes.scale)
            target.hierarchy->m_ScaleKind[target.index] = ComputeScaleKind(local.s);
        MarkWrittenTransform(*target.hierarchy, target.index, changes);
    }
}
