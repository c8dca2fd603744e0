#pragma once
// UITrelm2DSprite ("Oxbel/UI/Trelm2D Sprite"): the basic sprite's geometry over an engine Sprite
// instead of an atlas entry: the sprite's texture is the image, its texture rectangle the
// texture coordinates, its trimmed padding kept out of the drawn rectangle; an optional fixed
// aspect. UITrelm2DSpriteAnimation flips an array of engine sprites at a frame rate, on a
// SpriteRenderer or on this widget of the same object. Main thread.
#include "Scripts/Kits/Oxbel/widgets/UIBasicSprite.h"

namespace TrelmEngine
{
class Sprite;
class SpriteRenderer;
} // namespace TrelmEngine

namespace Oxbel
{
class UITrelm2DSprite : public UIBasicSprite
{
    TARNIX_CLASS(UITrelm2DSprite, UIBasicSprite)
public:
    void Ctor();

    TE::Sprite* GetSprite2D() { return sprite; }
    // A different sprite leaves the panel and joins again (its texture may need another draw call).
    void SetSprite2D(TE::Sprite* value);
    bool GetFixedAspect() { return fixedAspect; }
    void SetFixedAspect(bool value);

    TE::Material* GetMaterial() override;
    void SetMaterial(TE::Material* value) override;
    // The material's shader, else the stored one (the kit's default, found on first need).
    TE::Shader* GetShader() override;
    void SetShader(TE::Shader* value) override;
    TE::Texture* GetMainTexture() override;
    bool GetPremultipliedAlpha() override;
    float GetPixelSize() override { return pixelSize; }
    TE::Vector4 GetBorder() override { return border; }
    void SetBorder(TE::Vector4 value);
    TE::Vector4 GetDrawingDimensions() override;
    void MakePixelPerfect() override;
    void OnUpdate() override;
    void OnFill(Tarnix::List<TE::Vector3>* verts, Tarnix::List<TE::Vector2>* uvs, Tarnix::List<TE::Color>* cols) override;

    TE::Sprite* sprite;
    TE::Shader* shader;
    TE::Vector4 border;
    bool fixedAspect;
    float pixelSize;
    TE::Sprite* nextSprite;
    int32_t pmaState;
};

class UITrelm2DSpriteAnimation : public TE::MonoBehaviour
{
    TARNIX_CLASS(UITrelm2DSpriteAnimation, TE::MonoBehaviour)
public:
    void Ctor();

    bool GetIsPlaying() { return GetEnabled(); }
    int32_t GetFramerate() { return framerate; }
    void SetFramerate(int32_t value) { framerate = value; }
    // Rewinds a stopped, non-looping animation at its end, enables the component and shows the
    // frame.
    void Play();
    void Pause() { SetEnabled(false); }
    void ResetToBeginning();
    void Start() { Play(); }
    void Update();
    // The current frame to the sprite renderer, else to the widget (at its next update).
    void UpdateSprite();

    int32_t frameIndex;
    int32_t framerate;
    bool ignoreTimeScale;
    bool loop;
    Tarnix::ArrayOf<TE::Sprite*>* frames;
    TE::SpriteRenderer* spriteRenderer;
    UITrelm2DSprite* uiSprite;
    float nextFrameTime;

private:
    float Now();
};

void RegisterUITrelm2DSprite(Tarnix::Image* game);
} // namespace Oxbel
