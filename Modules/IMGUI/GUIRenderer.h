#pragma once
// IGUIRenderer: where the immediate-mode GUI's repaint output goes: the viewport, projection and
// clip-texture matrix a clip level sets up, and the textured quads and text that styles draw.
// Nothing is installed by default, so repaints only compute; the player installs the device's
// renderer (GUIDeviceRenderer.h) with its graphics, a test its own. Main thread.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

namespace TextRendering { class TextMeshGenerator; }


// The four GUI materials, by the hidden shader each is made from.
enum GUIMaterialKind : int
{
    kGUIBlitMaterial,        // "Hidden/Internal-GUITextureBlit"
    kGUIBlendMaterial,       // "Hidden/Internal-GUITextureClip"
    kGUITextMaterial,        // "Hidden/Internal-GUITextureClipText"
    kGUIRoundedRectMaterial  // "Hidden/Internal-GUIRoundedRect"
};

// One textured quad in GUI coordinates; the slice borders are (left, right, top, bottom), all 0
// for a plain quad. textureID 0 is the built-in white texture.
struct GUITextureDraw
{
    Rectf rect;
    int32_t textureID;
    int32_t borderLeft, borderRight, borderTop, borderBottom;
    uint8_t color[4];  // RGBA
    GUIMaterialKind material;
    int32_t pass;      // -1: every pass
};

class IGUIRenderer
{
public:
    virtual ~IGUIRenderer() {}
    virtual void SetViewport(const RectInt& viewport) = 0;
    // The projection (view is identity) that maps GUI coordinates of the current clip level.
    virtual void SetProjection(const Matrix4x4f& projection) = 0;
    // The matrix through which the clip texture is sampled.
    virtual void SetClipTextureMatrix(const Matrix4x4f& matrix) = 0;
    virtual void DrawTexture(const GUITextureDraw& draw) = 0;
    // A text of the text rendering module with its layout origin at point, in the GUI text
    // material over the font's texture (an instance ID). Renderers that draw no text ignore it.
    virtual void DrawText(TextRendering::TextMeshGenerator& generator, const Vector2f& point, int32_t fontTexture)
    {
        (void)generator;
        (void)point;
        (void)fontTexture;
    }
};

// Null when none is installed.
IGUIRenderer* GetGUIRenderer();
void SetGUIRenderer(IGUIRenderer* renderer);
