/*
 * Describes the player layer's class to the layer system, with a function that makes one, and
 * keeps one reference to the player a layer shows.
 */
#include "Platform/AVFoundation/AVPlayerLayer.h"

#include "Platform/AVFoundation/AVPlayer.h"

const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const char* const AVLayerVideoGravityResize = "AVLayerVideoGravityResize";

namespace
{
    CALayer* MakePlayerLayer()
    {
        return new AVPlayerLayer();
    }

    const CALayerClass kPlayerLayerClass = { "AVPlayerLayer", &MakePlayerLayer };
}

const CALayerClass* AVPlayerLayer::layerClass()
{
    return &kPlayerLayerClass;
}

AVPlayerLayer::AVPlayerLayer() : CALayer(&kPlayerLayerClass)
{
}

AVPlayerLayer::~AVPlayerLayer()
{
    NSReleaseAndClear(m_Player);
}

void AVPlayerLayer::setPlayer(AVPlayer* player)
{
    // The new player is retained first, so setting the same one again cannot destroy it.
    if (player != nullptr)
        player->retain();
    NSReleaseAndClear(m_Player);
    m_Player = player;
}
