#pragma once
// The layer a view shows a player in. It holds the player and its gravity; nothing is drawn
// into it here (frames reach the screen through an asset reader and a texture). Main thread.

#include "Platform/QuartzCore/CALayer.h"

class AVPlayer;

extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;
extern const char* const AVLayerVideoGravityResize;

class AVPlayerLayer : public CALayer
{
public:
    static const CALayerClass* layerClass();
    AVPlayerLayer();

    AVPlayer* player() const { return m_Player; }
    // Retained.
    void setPlayer(AVPlayer* player);

protected:
    ~AVPlayerLayer() override;

private:
    AVPlayer* m_Player = nullptr;
};
