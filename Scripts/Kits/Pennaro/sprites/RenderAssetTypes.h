#pragma once
// The render assets a collection refers to. The script API has no Texture2D class yet, so the
// kit holds 2-D textures as textures; the alias becomes that class when the API has it.
namespace TrelmEngine
{
class Material;
class Texture;
} // namespace TrelmEngine

namespace Pennaro
{
using Material = TrelmEngine::Material;
using Texture = TrelmEngine::Texture;
using Texture2D = TrelmEngine::Texture;
} // namespace Pennaro
