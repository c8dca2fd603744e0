#pragma once
// RawImage: draws any texture, not only a sprite, as one quad over its rect, showing the part of
// it a UV rectangle selects. Main thread.
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Engine/UI/MaskedGraphic.h"

namespace Tarnix
{
class Image;
}

namespace CanvasUI
{
class RawImage : public MaskedGraphic
{
    TARNIX_CLASS(RawImage, MaskedGraphic)
public:
    void Ctor();

    TrelmEngine::Texture* GetTexture() { return m_Texture; }
    // A different texture marks the vertices and the material dirty.
    void SetTexture(TrelmEngine::Texture* value);
    TrelmEngine::Rect GetUVRect() { return m_UVRect; }
    // A rectangle differing in any value marks the vertices dirty.
    void SetUVRect(TrelmEngine::Rect value);

    // The texture while alive, else the material's, else white.
    TrelmEngine::Texture* GetMainTexture() override;
    // Nothing without a texture: the quad stays empty.
    void OnPopulateMesh(VertexHelper* vertices) override;
    using Graphic::OnPopulateMesh;
    // Anchors together and the size of the shown part of the texture in texels.
    void SnapToNativeSize() override;

    TrelmEngine::Texture* m_Texture;
    TrelmEngine::Rect m_UVRect;
};

void RegisterRawImage(Tarnix::Image* image);
} // namespace CanvasUI
