/*
 * Gives each sprite test a controlled graphics state and plain copies of the resulting meshes.
 * SetUp replaces the global capabilities and device, the Make functions record the instance ID of
 * what they create, and TearDown uses those IDs to destroy what is left before it restores the
 * globals. The mesh readers copy from the shared block of a sprite into vectors, so a test can
 * compare values without holding on to that block.
 */
#include "Runtime/2D/Common/SpriteTestSupport.h"

#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"

#include <cstring>

void SpriteTestFixture::SetUp()
{
    m_Caps = GetGraphicsCaps();
    GetGraphicsCaps().maxTextureSize = 16384;
    GetGraphicsCaps().npotSupport = NPOTSupport::kFull;
    SetGfxDevice(&m_Device);
}

void SpriteTestFixture::TearDown()
{
    // Newest first, so a sprite goes before the texture that was made for it. IDs are kept instead
    // of pointers because a test may already have destroyed an object; its ID then yields null and
    // is skipped.
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::IDToPointer(*it))
            Object::DestroyObject(object);
    // The device is a member of the fixture, so the global must let go of it before the fixture
    // dies, but only after the objects above are gone.
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = m_Caps;
}

Texture2D* SpriteTestFixture::MakeTexture(int width, int height, bool (*opaque)(int x, int y))
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Objects.push_back(texture->GetInstanceID());
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA8, 0, 1, 1, nullptr));
    std::vector<ColorRGBA32> pixels(size_t(width) * height);
    // The red and green ramps wrap at 256: x = 40 gives 280, stored as 24. Only alpha depends on
    // the callback.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = ColorRGBA32(uint8_t(x * 7), uint8_t(y * 5), 255, opaque(x, y) ? 255 : 0);
    SetPixels32(*texture, 0, pixels.data(), int(pixels.size()));
    return texture;
}

Sprite* SpriteTestFixture::MakeSprite()
{
    Sprite* sprite = CreateObjectFromCode<Sprite>();
    m_Objects.push_back(sprite->GetInstanceID());
    return sprite;
}

Sprite* SpriteTestFixture::MakeQuadSprite(Texture2D* texture)
{
    Sprite* sprite = MakeSprite();
    const Rectf rect(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    sprite->Initialize(texture, rect, Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100.f, -1.f, nullptr, nullptr, false,
                       nullptr);
    return sprite;
}

std::vector<Vector3f> SpriteTestFixture::Positions(const Sprite& sprite)
{
    std::vector<Vector3f> result;
    SharedMeshData* shared = sprite.GetRenderData().AcquireSharedData();
    uint32_t stride = 0;
    // A channel that is missing or not three floats gives null, and the result is then empty,
    // which a test sees as a wrong vertex count.
    const uint8_t* data = shared->GetVertexData().GetChannelDataIfFormat(kShaderChannelVertex, kVertexFormatFloat, 3, stride);
    for (uint32_t i = 0; data != nullptr && i < shared->GetVertexData().GetVertexCount(); ++i)
    {
        Vector3f p;
        std::memcpy(&p, data + size_t(i) * stride, sizeof(p));
        result.push_back(p);
    }
    SharedObject::Release(shared);
    return result;
}

std::vector<Vector2f> SpriteTestFixture::UVs(const Sprite& sprite)
{
    std::vector<Vector2f> result;
    SharedMeshData* shared = sprite.GetRenderData().AcquireSharedData();
    uint32_t stride = 0;
    const uint8_t* data = shared->GetVertexData().GetChannelDataIfFormat(kShaderChannelTexCoord0, kVertexFormatFloat, 2, stride);
    for (uint32_t i = 0; data != nullptr && i < shared->GetVertexData().GetVertexCount(); ++i)
    {
        Vector2f p;
        std::memcpy(&p, data + size_t(i) * stride, sizeof(p));
        result.push_back(p);
    }
    SharedObject::Release(shared);
    return result;
}

std::vector<uint16_t> SpriteTestFixture::Indices(const Sprite& sprite)
{
    const SharedMeshData& shared = *sprite.GetRenderData().GetSharedData();
    // Indices are 16-bit, so a buffer of 12 bytes gives 6.
    std::vector<uint16_t> result(shared.indexBuffer.size() / 2);
    if (!result.empty())
        std::memcpy(result.data(), shared.indexBuffer.data(), result.size() * 2);
    return result;
}
