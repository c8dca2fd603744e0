#pragma once
// Image: draws a sprite into its rect transform as one quad or the sprite's own mesh (simple), a
// nine-slice whose borders keep their size (sliced), repeated tiles (tiled) or a part cut along
// an axis or around the centre (filled). It reports its sprite's size to layout, filters raycasts
// by the sprite's alpha, picks the alpha-split material for sprites whose alpha lives in a second
// texture, and redraws once a late atlas supplies the texture of its sprite. Main thread.
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/UI/MaskedGraphic.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class Sprite;
namespace U2D
{
class SpriteAtlas;
}
} // namespace TrelmEngine

namespace CanvasUI
{
enum class ImageType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};
TARNIX_ENUM(ImageType)

enum class FillMethod : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};
TARNIX_ENUM(FillMethod)

class Image : public MaskedGraphic
{
    TARNIX_CLASS(Image, MaskedGraphic)
public:
    using ImageList = Tarnix::List<Image*>;

    void Ctor();

    TrelmEngine::Sprite* GetSprite() { return m_Sprite; }
    // A change of sprite skips the layout rebuild once when the size stays, the material
    // rebuild once when the texture stays.
    void SetSprite(TrelmEngine::Sprite* value);
    TrelmEngine::Sprite* GetOverrideSprite() { return GetActiveSprite(); }
    void SetOverrideSprite(TrelmEngine::Sprite* value);
    // The override sprite while it is alive, else the sprite.
    TrelmEngine::Sprite* GetActiveSprite();
    ImageType GetType() { return m_Type; }
    void SetType(ImageType value);
    bool GetPreserveAspect() { return m_PreserveAspect; }
    void SetPreserveAspect(bool value);
    bool GetFillCenter() { return m_FillCenter; }
    void SetFillCenter(bool value);
    FillMethod GetFillMethod() { return m_FillMethod; }
    // A different method starts again from origin 0.
    void SetFillMethod(FillMethod value);
    float GetFillAmount() { return m_FillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float value);
    bool GetFillClockwise() { return m_FillClockwise; }
    void SetFillClockwise(bool value);
    int32_t GetFillOrigin() { return m_FillOrigin; }
    // Not range checked: loading resets an origin out of range.
    void SetFillOrigin(int32_t value);
    float GetAlphaHitTestMinimumThreshold() { return m_AlphaHitTestMinimumThreshold; }
    void SetAlphaHitTestMinimumThreshold(float value) { m_AlphaHitTestMinimumThreshold = value; }
    float GetEventAlphaThreshold() { return 1.0f - m_AlphaHitTestMinimumThreshold; }
    void SetEventAlphaThreshold(float value) { m_AlphaHitTestMinimumThreshold = 1.0f - value; }
    bool GetUseSpriteMesh() { return m_UseSpriteMesh; }
    void SetUseSpriteMesh(bool value);
    // Sprite pixels per canvas unit: the sprite's (100 without one) over the canvas's reference
    // pixels per unit, which it refreshes.
    float GetPixelsPerUnit();
    bool GetHasBorder();

    TrelmEngine::Material* GetMaterial() override;
    TrelmEngine::Texture* GetMainTexture() override;
    void OnPopulateMesh(VertexHelper* vertices) override;
    using Graphic::OnPopulateMesh;
    void ApplyMaterial() override;
    // Anchors together and the size of the sprite in canvas units.
    void SnapToNativeSize() override;
    void ResetSkipFlags();
    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasHierarchyChanged() override;

    // Layout: the sprite's size in canvas units (its border's for sliced and tiled images).
    void CalculateInputHorizontal() {}
    void CalculateInputVertical() {}
    float GetMinWidth() { return 0.0f; }
    float GetPreferredWidth();
    float GetFlexibleWidth() { return -1.0f; }
    float GetMinHeight() { return 0.0f; }
    float GetPreferredHeight();
    float GetFlexibleHeight() { return -1.0f; }
    int32_t GetLayoutPriority() { return 0; }

    // Whether the sprite's alpha under the point reaches the threshold.
    bool AcceptsRaycastAt(TrelmEngine::Vector2 screenPoint, TrelmEngine::Camera* eventCamera);

    void OnBeforeSerialize() {}
    // Resets an origin out of its method's range and clamps the amount; marks nothing.
    void OnAfterDeserialize();

    // Images whose sprite waits for its atlas.
    static void TrackImage(Image* image);
    static void UntrackImage(Image* image);
    // The handler of registered atlases: every tracked image the atlas binds redraws and leaves
    // the list.
    static void RebindToAtlas(TrelmEngine::U2D::SpriteAtlas* atlas);
    static ImageList* TrackedImages();
    static TrelmEngine::Material* DefaultAlphaSplitMaterial();

    TrelmEngine::Sprite* m_Sprite;
    TrelmEngine::Sprite* m_OverrideSprite;
    ImageType m_Type;
    bool m_PreserveAspect;
    bool m_FillCenter;
    FillMethod m_FillMethod;
    float m_FillAmount;
    bool m_FillClockwise;
    int32_t m_FillOrigin;
    float m_AlphaHitTestMinimumThreshold;
    bool m_Tracked;
    bool m_UseSpriteMesh;
    float m_CachedReferencePixelsPerUnit;

    static inline TrelmEngine::Material* s_DefaultAlphaSplitMaterial = nullptr;
    static inline ImageList* s_TrackedImages = nullptr;
    static inline bool s_AtlasHandlerInstalled = false;

private:
    void TrackTexturelessSprite();
    // The mesh builders (ImageMesh.cpp, ImageFill.cpp); each clears the builder first.
    void BuildSimpleMesh(VertexHelper* vertices, bool fit);
    void BuildSpriteShapeMesh(VertexHelper* vertices, bool fit);
    void BuildSlicedMesh(VertexHelper* vertices);
    void BuildTiledMesh(VertexHelper* vertices);
    void BuildFilledMesh(VertexHelper* vertices, bool fit);
    // (x min, y min, x max, y max) of the sprite's drawn area within the snapped rect, padding
    // taken off, fitted to the sprite's aspect when asked.
    TrelmEngine::Vector4 DrawingCorners(bool fit);
    void FitToSpriteAspect(TrelmEngine::Rect& rect, TrelmEngine::Vector2 size);
    // The border (left, bottom, right, top) scaled as the snapped rect is to the own rect, then
    // shrunk in proportion where an axis's two borders pass the rect.
    TrelmEngine::Vector4 AdjustBorders(TrelmEngine::Vector4 border, TrelmEngine::Rect rect);
    // The point in sprite pixels from the rect's lower-left corner.
    TrelmEngine::Vector2 MapToSpritePixel(TrelmEngine::Vector2 local, TrelmEngine::Rect rect);
};

void RegisterImage(Tarnix::Image* image);
} // namespace CanvasUI
