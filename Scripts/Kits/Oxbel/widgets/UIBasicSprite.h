#pragma once
// UIBasicSprite: the base of the widgets that draw a textured rectangle (UISprite, UITexture).
// A subclass supplies the texture, its outer and inner texture rectangles, border, padding and
// pixel size; Fill turns them into quads by the sprite's type (simple, sliced, tiled, filled,
// advanced), its flip and gradient (SpriteGeometry.h), in the colour with the cumulative alpha,
// premultiplied when the material wants it. Main thread; fills do not nest (shared scratch).
#include "Scripts/Engine/Core/Rect.h"
#include "Scripts/Kits/Oxbel/widgets/SpriteGeometry.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
class UIBasicSprite : public UIWidget
{
    TARNIX_CLASS(UIBasicSprite, UIWidget)
public:
    using Type = SpriteType;
    using Flip = SpriteFlip;
    // The table's defaults, then the widget's.
    void Ctor();
    static void Cctor();

    // The slots this class adds, in slot order.
    virtual int32_t GetType() { return type; }
    // A different type refills with MarkAsChanged.
    virtual void SetType(int32_t value);
    virtual bool GetPremultipliedAlpha() { return false; }
    virtual float GetPixelSize() { return 1.0f; }
    // Transparent margins of the image in image pixels (left, bottom, right, top).
    virtual TE::Vector4 GetPadding() { return TE::Vector4{0, 0, 0, 0}; }

    // Sliced and advanced sprites are at least their border wide, rounded up to even.
    int32_t GetMinWidth() override;
    int32_t GetMinHeight() override;

    int32_t GetFlip() { return flip; }
    void SetFlip(int32_t value);
    int32_t GetFillDirection() { return fillDirection; }
    void SetFillDirection(int32_t value);
    float GetFillAmount() { return fillAmount; }
    // Held to 0..1.
    void SetFillAmount(float value);
    bool GetInvert() { return invert; }
    void SetInvert(bool value);
    bool GetHasBorder();
    // outerUV as (left, bottom, right, top), the flip's edges swapped.
    TE::Vector4 GetDrawingUVs();
    // The colour with the cumulative alpha, premultiplied when the material wants it.
    TE::Color GetDrawingColor();

    // Appends the geometry of the outer (whole image) and inner (less its border) texture
    // rectangles over the drawing dimensions.
    void Fill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols, TE::Rect outer, TE::Rect inner);
    // The class's radial cuts over four-point arrays (false: nothing left).
    static bool RadialCut(Tarnix::ArrayOf<TE::Vector2>* xy, Tarnix::ArrayOf<TE::Vector2>* uv, float fill, bool invert, int32_t corner);
    static void RadialCut(Tarnix::ArrayOf<TE::Vector2>* xy, float cos, float sin, bool invert, int32_t corner);

    int32_t type;
    int32_t fillDirection;
    float fillAmount;
    bool invert;
    int32_t flip;
    bool applyGradient;
    TE::Color gradientTop;
    TE::Color gradientBottom;
    TE::Rect innerUV;
    TE::Rect outerUV;
    int32_t centerType;
    int32_t leftType;
    int32_t rightType;
    int32_t bottomType;
    int32_t topType;

    static inline Tarnix::ArrayOf<TE::Vector2>* tempPositions = nullptr;
    static inline Tarnix::ArrayOf<TE::Vector2>* tempUVs = nullptr;

private:
    int32_t MinimumFromBorder(float a, float b, int32_t base);
};

void RegisterUIBasicSprite(Tarnix::Image* game);
} // namespace Oxbel
