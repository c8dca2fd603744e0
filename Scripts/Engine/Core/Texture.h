#pragma once
// TrelmEngine.Texture: the script class of every texture the engine hands to script code
// (material textures, camera targets). Its own members come with the texture script API.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Texture : public Object
{
    TARNIX_CLASS(Texture, Object)
};

void RegisterTexture(Tarnix::Image* coreModule);
} // namespace TrelmEngine
