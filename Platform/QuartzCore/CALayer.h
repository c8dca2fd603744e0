#pragma once
// Layers behind views: a view makes its layer from its layer class when first asked. This
// system's layers carry no content of their own; the rendering surfaces (EAGL, display layer)
// read their size from them. Main thread.

#include "Platform/Foundation/NSObject.h"
#include "Platform/QuartzCore/CGGeometry.h"

class CALayer;

// A layer class: its name and how to make one.
struct CALayerClass
{
    const char* name;
    CALayer* (*make)();
};

class CALayer : public NSObject
{
public:
    static const CALayerClass* layerClass();

    const CALayerClass* classOf() const { return m_Class; }
    CGRect bounds() const { return m_Bounds; }
    void setBounds(CGRect bounds) { m_Bounds = bounds; }
    CGFloat contentsScale() const { return m_ContentsScale; }
    void setContentsScale(CGFloat scale) { m_ContentsScale = scale; }

    explicit CALayer(const CALayerClass* ofClass = layerClass()) : m_Class(ofClass) {}

private:
    const CALayerClass* m_Class;
    CGRect m_Bounds{};
    CGFloat m_ContentsScale = 1.0;
};

// The layer of an OpenGL ES rendering view.
class CAEAGLLayer : public CALayer
{
public:
    static const CALayerClass* layerClass();

    CAEAGLLayer();
};
