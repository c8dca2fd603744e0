#pragma once
// Which controller parameters an animator's curves drive: a float curve on the animator itself
// (path hash 0) whose attribute is a parameter's name hash.

#include <cstdint>

namespace orvane
{
struct AnimationSetBindings;
struct ValueArrayConstant;
} // namespace orvane

// map[p] for each parameter p of parameters: the entry of the set's values (float binding b is
// entry b) that animates it, -1 when none. map holds parameters.m_Count entries.
void MapParameterCurves(const orvane::ValueArrayConstant& parameters, const orvane::AnimationSetBindings& set, int32_t* map);
