#pragma once
// TrelmEngine.Graphics: the engine's texture-to-texture copy as scripts call it, the texture
// drawing of the immediate-mode GUI, and the most instances one instanced draw takes (read once
// by the static constructor). Static; each member is one internal call. Main thread.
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
struct Internal_DrawTextureArguments;

class Graphics : public Tarnix::Object
{
    TARNIX_CLASS(Graphics, Tarnix::Object)
public:
    // source into destination (null: the screen) with material's pass (-1: every pass), the
    // destination made the active target; a null material raises ArgumentNullException.
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int32_t pass = -1);
    // Draws the record's texture as the GUI's texture drawing does and writes the record back
    // (a texture or material that is gone reads as null afterwards).
    static void Internal_DrawTexture(Internal_DrawTextureArguments& arguments);
    static int32_t Internal_GetMaxDrawMeshInstanceCount();
    static void StaticConstructor();

    static inline int32_t maxDrawMeshInstanceCount = 0;
};

void RegisterGraphics(Tarnix::Image* coreModule);
} // namespace TrelmEngine
