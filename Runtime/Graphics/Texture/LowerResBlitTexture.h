#pragma once
// LowerResBlitTexture: the texture that stands for the screen's lower-resolution render
// surface when the present path blits it to the system buffers: its texture ID is the one the
// device's entry for that surface's texture is set on. It holds no pixels: settings, uploads
// and unloads do nothing and nothing can be extracted. The screen manager keeps one
// (GetLowerResBlitTexture). Main thread.

#include "Runtime/Graphics/Texture/Texture.h"

#include <cstdint>

class LowerResBlitTexture : public Texture
{
    TRELM_DECLARE_OBJECT_CLASS(LowerResBlitTexture, Texture)
public:
    static constexpr int32_t kClassID = 1480428607;

    explicit LowerResBlitTexture(MemLabelId label) : Texture(label) {}

    static void RegisterClass();

    // The device's entry for the texture ID goes before the ID does.
    void CleanupOnUnregister() override;
    void ApplySettings() override {}
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    bool ExtractImage(const ImageReference&, int, bool, int) const override { return false; }

    // Pixels of the surface it stands for.
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

protected:
    ~LowerResBlitTexture() override = default;

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
