#pragma once
// UISprite ("Oxbel/UI/Sprite"): one named sprite of an atlas drawn by the basic sprite's
// geometry: its texture and material from the atlas, its rectangle, borders and padding from the
// sprite's record (looked up after a change and cached), the atlas's pixel size and
// premultiplied mode. A missing atlas, name or record draws nothing and raises nothing. Main
// thread.
#include "Scripts/Kits/Oxbel/widgets/UIBasicSprite.h"

namespace Oxbel
{
class UISpriteData;

class UISprite : public UIBasicSprite
{
    TARNIX_CLASS(UISprite, UIBasicSprite)
public:
    void Ctor();

    // The stored atlas while it lives and is an atlas; none else.
    TE::Object* GetAtlas();
    // Takes the atlas up afresh: the first sprite when no name is set, the name re-applied.
    void SetAtlas(TE::Object* value);
    Tarnix::String* GetSpriteName() { return spriteName; }
    // A different name drops the cached record and refills; an empty one clears the name.
    void SetSpriteName(Tarnix::String* value);
    bool GetFixedAspect() { return fixedAspect; }
    void SetFixedAspect(bool value);
    UISpriteData* GetSprite(Tarnix::String* name);
    bool GetIsValid() { return GetAtlasSprite() != nullptr; }
    bool GetFillCenter();
    void SetFillCenter(bool value);
    bool GetApplyGradient() { return applyGradient; }
    void SetApplyGradient(bool value);
    TE::Color GetGradientTop() { return gradientTop; }
    void SetGradientTop(TE::Color value);
    TE::Color GetGradientBottom() { return gradientBottom; }
    void SetGradientBottom(TE::Color value);
    // The cached record, else the atlas's record of the name (or its first for no name).
    UISpriteData* GetAtlasSprite();
    void SetAtlasSprite(UISpriteData* sprite);

    void OnInit() override;
    void OnUpdate() override;
    TE::Vector4 GetDrawingDimensions() override;
    TE::Material* GetMaterial() override;
    TE::Texture* GetMainTexture() override;
    void MarkAsChanged() override;
    void MakePixelPerfect() override;
    int32_t GetMinWidth() override;
    int32_t GetMinHeight() override;
    TE::Vector4 GetBorder() override;
    void OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols) override;
    bool GetPremultipliedAlpha() override;
    float GetPixelSize() override;
    TE::Vector4 GetPadding() override;

    TE::Object* atlas;
    Tarnix::String* spriteName;
    bool fixedAspect;
    bool fillCenter;
    UISpriteData* cachedSprite;
    bool spriteSet;

private:
    int32_t MinimumWithPadding(float borderA, float borderB, int32_t paddingA, int32_t paddingB, int32_t base);
    void DropSprite();
};

void RegisterUISprite(Tarnix::Image* game);
} // namespace Oxbel
