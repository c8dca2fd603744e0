#pragma once
// Game.CanvasTextDrawer, the behaviour of the canvas-text canvas scene: on every
// Canvas.beforeCanvasRender it prints "frame <n>: will render" (n the engine's frame count) and
// gives the image's canvas renderer a quad over its rect in this frame's colour (imageColors[0]
// in odd frames, [1] in even ones), so a frame that shows the colour shows the event ran before
// the canvases were batched. The first event also lays text out in font with a TextGenerator
// over the label's rect, gives the label's canvas renderer a mesh of the generator's vertices
// (the default canvas material with the glyph page) and prints
// "frame <n>: label extents <width> x <height>" of the generator's rectExtents.
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/UIModule/Canvas.h"

namespace Tarnix
{
class String;
}

namespace TrelmEngine
{
class CanvasRenderer;
class Font;
class Mesh;
class TextGenerator;
class Texture;
} // namespace TrelmEngine

namespace Game
{
class CanvasTextDrawer : public TrelmEngine::MonoBehaviour
{
    TARNIX_CLASS(CanvasTextDrawer, TrelmEngine::MonoBehaviour)
public:
    void OnEnable();
    void OnDisable();
    void WillRender();

    TrelmEngine::Font* font;
    TrelmEngine::Texture* glyphPage;
    Tarnix::String* text;
    TrelmEngine::Color labelColor;
    TrelmEngine::CanvasRenderer* label;
    TrelmEngine::CanvasRenderer* image;
    // A white texel of the glyph page, which the image's quad samples.
    TrelmEngine::Vector2 whiteUV;
    TrelmEngine::Color oddFrameColor;
    TrelmEngine::Color evenFrameColor;

    // Run time.
    TrelmEngine::Canvas::CanvasRenderHandler* m_Handler;
    TrelmEngine::TextGenerator* m_Generator;
    TrelmEngine::Mesh* m_LabelMesh;
    TrelmEngine::Mesh* m_ImageMesh;

private:
    void DrawImage(int32_t frame);
    void DrawLabel(int32_t frame);
};

void RegisterCanvasTextDrawer(Tarnix::Image* game);
} // namespace Game
