#pragma once
// UITexture ("Oxbel/UI/Texture"): one texture, or the part of it its uvRect shows, drawn by the
// basic sprite's geometry with its own border; for images outside an atlas. Alone in its draw
// call it changes texture or shader on the draw call itself, without re-batching the panel.
// Main thread.
#include "Scripts/Kits/Oxbel/widgets/UIBasicSprite.h"

namespace Oxbel
{
class UITexture : public UIBasicSprite
{
    TARNIX_CLASS(UITexture, UIBasicSprite)
public:
    void Ctor();

    TE::Texture* GetMainTexture() override;
    void SetMainTexture(TE::Texture* value) override;
    TE::Material* GetMaterial() override;
    void SetMaterial(TE::Material* value) override;
    // The material's shader, else the stored one (the kit's default, found on first need).
    TE::Shader* GetShader() override;
    void SetShader(TE::Shader* value) override;
    bool GetPremultipliedAlpha() override;
    TE::Rect GetUVRect() { return uvRect; }
    void SetUVRect(TE::Rect value);
    TE::Vector4 GetBorder() override { return border; }
    void SetBorder(TE::Vector4 value);
    bool GetFixedAspect() { return fixedAspect; }
    void SetFixedAspect(bool value);
    TE::Vector4 GetDrawingDimensions() override;
    void MakePixelPerfect() override;
    void OnUpdate() override;
    void OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols) override;

    TE::Rect uvRect;
    TE::Texture* texture;
    TE::Shader* shader;
    TE::Vector4 border;
    bool fixedAspect;
    int32_t pmaState;

private:
    // The widget owns its draw call alone and draws with no material of its own.
    bool AloneInDrawCall();
};

void RegisterUITexture(Tarnix::Image* game);
} // namespace Oxbel
