#pragma once
// The player's --movie-texture option: a movie decoded into a texture (VideoPlayer's
// playToTexture) and drawn on a quad over the middle half of every rendered frame, just before
// the present. Its clip time is the engine's clock (seconds since start), so a headless run shows
// the same frame of the clip at the same frame of the run. A render plug-in of the application
// controller. Main thread.

#include "Classes/PluginBase/RenderPluginDelegate.h"

#include <string>

class VideoPlayer;
class MovieTextureOverlayPlayerDelegate;

class MovieTextureOverlay : public RenderPluginDelegate
{
public:
    explicit MovieTextureOverlay(std::string path);

    void mainDisplayInited(TrelmDisplaySurfaceBase* surface) override;
    void onFrameResolved() override;
    bool respondsToSelector(std::string_view selector) const override;

    // The player's ready: plays to the texture from the engine clock's time.
    void PlayerReady();

protected:
    ~MovieTextureOverlay() override;

private:
    bool MakeProgram();
    void Draw(unsigned texture);

    std::string m_Path;
    VideoPlayer* m_Player = nullptr;                          // retained
    MovieTextureOverlayPlayerDelegate* m_PlayerDelegate = nullptr; // retained
    unsigned m_Program = 0;
    unsigned m_Buffer = 0;
    bool m_ProgramFailed = false;
};
