#include "Platform/QuartzCore/CALayer.h"

namespace
{
    CALayer* MakePlainLayer()
    {
        return new CALayer(CALayer::layerClass());
    }

    CALayer* MakeEAGLLayer()
    {
        return new CAEAGLLayer();
    }

    const CALayerClass kPlainLayerClass = { "CALayer", &MakePlainLayer };
    const CALayerClass kEAGLLayerClass = { "CAEAGLLayer", &MakeEAGLLayer };
}

const CALayerClass* CALayer::layerClass()
{
    return &kPlainLayerClass;
}

CAEAGLLayer::CAEAGLLayer() : CALayer(&kEAGLLayerClass) {}

const CALayerClass* CAEAGLLayer::layerClass()
{
    return &kEAGLLayerClass;
}
