/*
 * Supplies the class records through which a layer can be made without naming its C++ type, and
 * the few layer methods that are not inline. A record pairs a name with a factory, and a layer
 * keeps a pointer to its own.
 */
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

const char* const kEAGLColorFormatRGBA8 = "EAGLColorFormatRGBA8";

void CALayer::setBackgroundColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    m_BackgroundColor[0] = red;
    m_BackgroundColor[1] = green;
    m_BackgroundColor[2] = blue;
    m_BackgroundColor[3] = alpha;
}

// Names its own record, as the base constructor's default would mark it a plain layer.
CAEAGLLayer::CAEAGLLayer() : CALayer(&kEAGLLayerClass) {}

int CAEAGLLayer::pixelWidth() const
{
    // Truncates the product, not the factors: 100.5 points at scale 1.5 are 150.75, so 150 pixels.
    return static_cast<int>(bounds().size.width * contentsScale());
}

int CAEAGLLayer::pixelHeight() const
{
    return static_cast<int>(bounds().size.height * contentsScale());
}

const CALayerClass* CAEAGLLayer::layerClass()
{
    return &kEAGLLayerClass;
}
