/*
 * Turns the changed channels into one system mask for the slot and one for its descendants, then
 * raises both.
 */
#include "Modules/Animation/Constraints/TransformWriteMarking.h"

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

void MarkWrittenTransform(TransformHierarchy& hierarchy, uint32_t index, const TransformChannelChanges& changes)
{
    if (!changes.Any())
        return;
    const uint64_t own = (changes.position ? hierarchy.m_TSystems : 0) | (changes.rotation ? hierarchy.m_RSystems : 0) | (changes.scale ? hierarchy.m_SSystems : 0);
    // A scale alone gives descendants all three masks; a position alone gives them m_TSystems
    // only.
    const uint64_t descendants = own | (changes.rotation || changes.scale ? hierarchy.m_TSystems : 0) | (changes.scale ? hierarchy.m_RSystems : 0);
    RaiseChanges(hierarchy, index, own | hierarchy.m_LocalSystems, descendants);
    GetTransformChangeDispatch().QueueHierarchy(hierarchy);
}
