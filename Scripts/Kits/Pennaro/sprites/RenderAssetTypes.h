#pragma once
// The render assets a collection refers to.
namespace TrelmEngine
{
class Material;
class Texture;
class Texture2D;
} // namespace TrelmEngine

namespace Pennaro
{
using Material = TrelmEngine::Material;
using Texture = TrelmEngine::Texture;
using Texture2D = TrelmEngine::Texture2D;
} // namespace Pennaro
