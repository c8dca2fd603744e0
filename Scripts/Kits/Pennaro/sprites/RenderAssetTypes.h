#pragma once
// The render assets a collection refers to. The script API has no Material, Texture or
// Texture2D class yet, so the kit holds them as engine objects; the aliases become those
// classes when the API has them, and every field and signature follows.
namespace TrelmEngine
{
class Object;
}

namespace Pennaro
{
using Material = TrelmEngine::Object;
using Texture = TrelmEngine::Object;
using Texture2D = TrelmEngine::Object;
} // namespace Pennaro
