/*
 * Plays the engine's part around one media loader: callbacks count into the owner's fields, and
 * Frame pulls the current picture into the texture. The callbacks get the owner as a bare pointer,
 * so it has to stay at one address while the loader can call back. The destructor therefore stops
 * the output before it releases the loader.
 */
#include "Modules/Video/Public/Media/AVFoundation/TestSupport/MediaLoaderOwner.h"

#include "Platform/CoreVideo/CVPixelBuffer.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Image/ImageBlit.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

namespace
{
void OnError(void* target, const core::string& message) { static_cast<MediaLoaderOwner*>(target)->errors.push_back(message.c_str()); }
void OnReady(void* target) { ++static_cast<MediaLoaderOwner*>(target)->ready; }
void OnEnded(void* target) { ++static_cast<MediaLoaderOwner*>(target)->ended; }
} // namespace

bool BlitPixelBufferToTexture(CVPixelBuffer* buffer, Texture2D& texture)
{
    if (buffer == nullptr || CVPixelBufferGetPixelFormatType(buffer) != kCVPixelFormatType_32BGRA)
        return false;
    const int width = int(CVPixelBufferGetWidth(buffer));
    const int height = int(CVPixelBufferGetHeight(buffer));
    // The texture is made again only when size or format differs, so frames of one size reuse it.
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != kTexFormatBGRA8)
    {
        if (!texture.InitTexture(width, height, kTexFormatBGRA8, 0, 1, 1, nullptr))
            return false;
    }
    ImageReference destination;
    if (!texture.GetImageReference(destination, 0, 0))
        return false;
    // The buffer's rows run top down, the texture's bottom up: read it as a flipped view.
    const int rowBytes = int(CVPixelBufferGetBytesPerRow(buffer));
    uint8_t* base = static_cast<uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
    // The view starts at the last row and steps backwards. With 4 rows of 256 bytes it starts at
    // base + 768 and reads offsets 768, 512, 256 and 0. The stride comes from the buffer, as its
    // rows may be padded beyond width * 4.
    const ImageReference source(width, height, -rowBytes, kTexFormatBGRA8, base + int64_t(height - 1) * rowBytes);
    BlitImage(destination, source, kImageBlitCopy);
    texture.Apply(false, false);
    return true;
}

MediaLoaderOwner::MediaLoaderOwner(bool hasSplitAlpha)
{
    m_Priv.playback = this;
    m_Priv.loader = new AVFoundationMediaLoader(&m_Priv, hasSplitAlpha);
    m_Priv.loader->SetErrorCallback(&OnError, this);
    m_Priv.loader->SetReadyCallback(&OnReady, this);
    m_Priv.loader->SetReachedEndCallback(&OnEnded, this);
}

MediaLoaderOwner::~MediaLoaderOwner()
{
    m_Priv.loader->StopOutput();
    m_Priv.loader->release();
}

void MediaLoaderOwner::OnSeekCompleted(void* target)
{
    ++static_cast<MediaLoaderOwner*>(target)->seeks;
}

bool MediaLoaderOwner::Frame()
{
    NSRunLoop::mainRunLoop().runTurn();
    AVFoundationMediaLoader* loader = m_Priv.loader;
    // The run-loop turn and this flush come before the early return, so frames without a texture
    // or before readiness still serve the loader; FramesUntilReady relies on that.
    loader->UpdateQueueFlush();
    if (m_Priv.blitter.texture == nullptr || loader->IsTerminated() || !loader->IsReady())
        return false;
    CVPixelBuffer* buffer = loader->copyPixelBufferForItemTime(loader->GetCurrentTime());
    if (buffer == nullptr)
        return false;
    const bool blitted = BlitPixelBufferToTexture(buffer, *m_Priv.blitter.texture);
    // The copy call hands over a reference, which is given back whether or not the blit worked.
    buffer->release();
    blittedFrames += blitted ? 1 : 0;
    return blitted;
}

bool MediaLoaderOwner::FramesUntilReady(int limit)
{
    // Readiness is tested before each frame, so a loader that is already ready gets none.
    for (int i = 0; i < limit && !m_Priv.loader->IsReady(); ++i)
        Frame();
    return m_Priv.loader->IsReady();
}

void MediaLoaderOwner::PlayDeferred()
{
    // Counted even when the loader has terminated and isn't played.
    ++deferredPlays;
    if (!m_Priv.loader->IsTerminated())
        m_Priv.loader->Play();
}
