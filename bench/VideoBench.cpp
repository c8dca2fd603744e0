/*
 * Prepares a clip and an OpenGL ES display once per process, then times a plain FFmpeg
 * decode-and-upload loop against them. The setup result, including any failure text, lives in a
 * function static, so each benchmark that asks for it sees the same outcome. The setup leaves its
 * GL context current, which is why it has to be called before any GL work. Each timed pass opens
 * the clip afresh, pulls frames from the decoder, converts them to BGRA in one reused buffer and
 * uploads them to one texture.
 */
#include "bench/VideoBench.h"

#include "Classes/Trelm/DisplayManager.h"
#include "Classes/Trelm/DisplaySurface.h"
#include "Classes/Trelm/GlesHelper.h"
#include "Classes/TrelmView.h"
#include "Classes/iPhoneGLES.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Tools/DataBuilder/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>
#include <vector>

namespace VideoBench
{
const Setup& SetUpOnce()
{
    // The lambda runs on the first call only. An early return is stored too, so a failed setup is
    // reported to later callers and not tried again.
    static Setup setup = [] {
        Setup made;
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/trelm-video-bench-XXXXXX";
        if (mkdtemp(folder) == nullptr)
        {
            made.failure = "no temporary folder";
            return made;
        }
        made.clip = std::string(folder) + "/clip.mp4";
        MovieClipDesc desc = LossyMovieClipDesc();
        desc.audioCodec.clear();
        desc.width = kWidth;
        desc.height = kHeight;
        desc.framesPerSecond = 30;
        desc.frameCount = kFrames;
        std::string error;
        if (!WriteMovieClip(made.clip, desc, error))
        {
            made.failure = "the clip could not be written";
            return made;
        }
        EAGLContext::hostUseSurfacelessDisplay(true);
        UIScreen::hostSetMainScreen(kWidth, kHeight, 1);
        EAGLContext* context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (context == nullptr)
        {
            made.failure = "no OpenGL ES 3 context";
            return made;
        }
        IPhoneSetMainContextForTesting(context);
        // Made current before the device is initialised, since the currentContext hook below
        // reports whatever context is current.
        EAGLContext::setCurrentContext(context);
        GfxDevicePlatformHooks calls;
        calls.renderingAPI = [] { return GfxRenderingAPI::kOpenGLES3; };
        calls.currentContext = [] { return static_cast<void*>(EAGLContext::currentContext()); };
        calls.glProcAddress = &EAGLContext::getProcAddress;
        SetGfxDevicePlatformHooks(calls);
        if (InitializeGfxDeviceForRenderer(GfxDeviceRenderer::kOpenGLES3x) == nullptr)
        {
            made.failure = "no OpenGL ES device";
            return made;
        }
        SetGlesExtensionsForTesting(true, true, true, {});
        TrelmRenderingView::InitializeForAPI(GfxRenderingAPI::kOpenGLES3);
        const CGRect frame = CGRectMake(0, 0, kWidth, kHeight);
        UIWindow* window = new UIWindow();
        window->initWithFrame(frame);
        TrelmRenderingView* view = new TrelmRenderingView();
        view->initWithFrame(frame);
        DisplayManager::Initialize();
        // The main display gets its window and view first, and only then is its surface created by
        // recreateSurface.
        DisplayManager::Instance()->mainDisplay()->createWithWindow(window, view);
        DisplayManager::Instance()->updateDisplayListCacheInTrelm();
        RenderingSurfaceParams params = {};
        params.msaaSampleCount = 1;
        params.renderW = params.renderH = -1;
        DisplayManager::Instance()->mainDisplay()->recreateSurface(params);
        // The last check: failure stays null only when the main display ended up with a GLES
        // context.
        if (TrelmGetMainGLESContext() == nullptr)
            made.failure = "no main display";
        return made;
    }();
    return setup;
}

void FFmpegTexSubImage(benchmark::State& state)
{
    const Setup& setup = SetUpOnce();
    if (setup.failure != nullptr)
    {
        state.SkipWithError(setup.failure);
        return;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Null data only allocates the storage, so the loop can replace pixels with glTexSubImage2D
    // without reallocating the texture.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    // 640 * 360 * 4 = 921600 bytes, with rows of 2560 bytes and no padding. This must match the
    // stride given to sws_scale and the size given to GL.
    std::vector<uint8_t> bgra(size_t(kWidth) * kHeight * 4);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t frames = 0;
    for (auto _ : state)
    {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, setup.clip.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0)
        {
            state.SkipWithError("FFmpeg cannot open the clip");
            break;
        }
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        codec->thread_count = 1; // as the stand-in decodes
        avcodec_open2(codec, decoder, nullptr);
        SwsContext* scaler = nullptr;
        bool draining = false;
        for (;;)
        {
            // Output is asked for before input: one packet may yield no frame or several, so a new
            // packet is read only when the decoder answers EAGAIN.
            const int got = avcodec_receive_frame(codec, frame);
            if (got == AVERROR_EOF)
                break;
            if (got == AVERROR(EAGAIN))
            {
                // Once draining there is no more input to give, so EAGAIN ends the pass instead of
                // looping.
                if (draining)
                    break;
                if (av_read_frame(format, packet) < 0)
                {
                    // A null packet tells the decoder that the input has ended. It then hands out
                    // the frames it was still holding, followed by AVERROR_EOF.
                    avcodec_send_packet(codec, nullptr);
                    draining = true;
                    continue;
                }
                if (packet->stream_index == stream)
                    avcodec_send_packet(codec, packet);
                // Releases the packet's data whether or not it belonged to the video stream, so
                // the same packet can be filled again.
                av_packet_unref(packet);
                continue;
            }
            // Returns the same scaler while size and format stay unchanged, and otherwise replaces
            // it, so the result must be stored back.
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), kWidth, kHeight, AV_PIX_FMT_BGRA,
                SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_BITEXACT, nullptr, nullptr, nullptr);
            uint8_t* planes[4] = { bgra.data(), nullptr, nullptr, nullptr };
            int strides[4] = { kWidth * 4, 0, 0, 0 };
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, bgra.data());
            av_frame_unref(frame);
            ++frames;
        }
        // Waits for the queued uploads, so their cost falls inside the timed pass.
        glFinish();
        // Accepts null, which is what scaler still is if no frame was decoded.
        sws_freeContext(scaler);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    glDeleteTextures(1, &texture);
    // The counter already runs across all passes, so it is not multiplied by the iterations.
    state.SetItemsProcessed(frames);
}
} // namespace VideoBench
