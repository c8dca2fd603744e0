/*
 * Copies each solved position, rotation and scale into the engine's math types, then passes
 * WriteLocalTransform a pointer for each channel whose flag bit is set and null for the others.
 */
#include "Modules/Animation/Constraints/ConstraintWriteBack.h"

#include "Modules/Animation/Constraints/ConstraintSolveJob.h"
#include "Modules/Animation/TransformWriteBack.h"

void WriteConstraintResults(const ConstraintJobData& data)
{
    for (size_t i = 0; i < data.records.size(); ++i)
    {
        const TransformAccess& target = data.records[i].target;
        // A record without a hierarchy has nowhere to store its values. The index still advances,
        // so results and flags stay paired with their records.
        if (target.hierarchy == nullptr)
            continue;
        const ConstraintResultTRS& result = data.results[i];
        const int32_t flags = data.resultFlags[i];
        const Vector3f position(result.position.x, result.position.y, result.position.z);
        const Quaternionf rotation(result.rotation.x, result.rotation.y, result.rotation.z, result.rotation.w);
        const Vector3f scale(result.scale.x, result.scale.y, result.scale.z);
        // The channels the job did not produce keep their values.
        WriteLocalTransform(target, (flags & kConstraintResultPosition) ? &position : nullptr, (flags & kConstraintResultRotation) ? &rotation : nullptr,
                            (flags & kConstraintResultScale) ? &scale : nullptr, 0);
    }
}
