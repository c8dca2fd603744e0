#pragma once
// The engine's null test for the objects layer: a destroyed engine object counts as none.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace TrelmEngine
{
namespace Networking
{
inline bool Alive(TrelmEngine::Object* object)
{
    return TrelmEngine::Object::op_Implicit(object);
}
} // namespace Networking
} // namespace TrelmEngine
