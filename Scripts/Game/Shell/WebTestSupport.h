#pragma once
// The game's web tests: the saved-progress fixture with the engine's web requests over the
// platform's URL session (loopback servers answer them), frames run until a condition holds,
// and every request finished before the fixture goes.
#include "Scripts/Game/Shell/SaveTestSupport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Tarnix/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "TestSupport/GfxDevice/RecordingGfxDevice.h"

class LoopbackHttpServer;
struct LoopbackResponse;

namespace Tarnix
{
template<class T>
class List;
}

namespace TrelmEngine
{
class Texture2D;
}

namespace GameTest
{
// The web tests' callbacks: each texture handed over is kept in order (a static field, so the
// collector sees them); Fail raises InvalidOperationException with the text.
class WebRecorder : public Tarnix::Object
{
    TARNIX_CLASS(WebRecorder, Tarnix::Object)
public:
    void OnTexture(TrelmEngine::Texture2D* texture);
    void Fail(Tarnix::String* text);

    // Forgets the kept textures.
    static void Clear();
    static int32_t Count();
    static TrelmEngine::Texture2D* At(int32_t index);

    static inline Tarnix::List<TrelmEngine::Texture2D*>* s_Textures = nullptr;
};

// The upload's record.
class UploadRecord : public Tarnix::Object
{
    TARNIX_CLASS(UploadRecord, Tarnix::Object)
public:
    Tarnix::String* name;
    int32_t score;
    bool online;
};

void RegisterWebTestScripts(Tarnix::Image* game);

// While it lives: a null graphics device whose caps sample and render RGBA8, so scripts can make
// and fill textures.
class TextureDevice
{
public:
    TextureDevice();
    ~TextureDevice();
    TextureDevice(const TextureDevice&) = delete;
    TextureDevice& operator=(const TextureDevice&) = delete;

private:
    RecordingGfxDevice m_Device{GfxDeviceRenderer::kNull};
    GraphicsCaps m_SavedCaps;
};

class WebFixture : public SaveFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Frames, the main thread's jobs and the service answers until the condition holds (at most
    // 2000 rounds of 10 ms); false when it never did.
    bool RunUntil(const std::function<bool()>& condition);
    void RunFrames(int frames);
    // Every request's last step done (it uses the platform's web calls after its result).
    void FinishRequests();

    static std::string Url(const LoopbackHttpServer& server, const char* path);

    std::unique_ptr<TextureDevice> device;
};

LoopbackResponse Answer(int status, const std::string& body, const char* contentType = nullptr);
// The request's body (after the blank line of its head).
std::string BodyOf(const std::string& request);
} // namespace GameTest
