#pragma once
// TrelmEngine.Graphics: the engine's texture-to-texture copy as scripts call it. Static; each
// member is one internal call. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Material;
class RenderTexture;
class Texture;

class Graphics : public Tarnix::Object
{
    TARNIX_CLASS(Graphics, Tarnix::Object)
public:
    // source into destination (null: the screen) with material's pass (-1: every pass), the
    // destination made the active target; a null material raises ArgumentNullException.
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int32_t pass = -1);
};

void RegisterGraphics(Tarnix::Image* coreModule);
} // namespace TrelmEngine
