#pragma once
// Cubemap: a Texture2D whose pixel store holds exactly six square images, one per face (+x, -x,
// +y, -y, +z, -z), each with its mip chain. It keeps the 2-D textures it was built from
// ("m_SourceTextures", loaded, saved and remapped only), uploads as a device cube map with
// clamped wraps, and refuses stored data that is not six square faces. Main thread.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Utilities/dynamic_array.h"

class Cubemap : public Texture2D
{
    TRELM_DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
    TRELM_DECLARE_SERIALIZE(Cubemap)
public:
    static constexpr int32_t kClassID = 89;
    static constexpr int kFaceCount = 6;

    explicit Cubemap(MemLabelId label);

    static void RegisterClass();

    int GetSliceCount() const override { return kFaceCount; }
    int GetDimension() const override { return 4; }
    void FillAsyncUploadRequest(AsyncTextureUploadRequest& request) override;
    void UploadTexture() override;
    void RebuildMipMap() override;

    // Six faces of width x height in a GraphicsFormat (the stored colour space follows its sRGB
    // flag). False, with one error, for non-square or (with mips, unless the device takes them)
    // non-power-of-two faces, and for the 2-D texture's own refusals.
    bool InitTexture(int width, int height, uint32_t graphicsFormat, uint32_t flags, void* nativeTexture, int mipCount);

    const dynamic_array<PPtr<Texture2D> >& GetSourceTextures() const { return m_SourceTextures; }

protected:
    ~Cubemap() override = default;

private:
    // The 2-D form would make other than six faces.
    using Texture2D::InitTexture;

    dynamic_array<PPtr<Texture2D> > m_SourceTextures;
};
