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
    bool opaque() const { return m_Opaque; }
    void setOpaque(bool opaque) { m_Opaque = opaque; }
    // Device-RGB components, (0, 0, 0, 0) until set.
    const CGFloat* backgroundColor() const { return m_BackgroundColor; }
    void setBackgroundColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);

    explicit CALayer(const CALayerClass* ofClass = layerClass()) : m_Class(ofClass) {}

private:
    const CALayerClass* m_Class;
    CGRect m_Bounds{};
    CGFloat m_ContentsScale = 1.0;
    CGFloat m_BackgroundColor[4] = {};
    bool m_Opaque = false;
};

// Colour formats of a drawable.
extern const char* const kEAGLColorFormatRGBA8;

// What a drawable's storage is like: kept between presents or not, and its colour format.
struct EAGLDrawableProperties
{
    bool retainedBacking = false;           // kEAGLDrawablePropertyRetainedBacking
    const char* colorFormat = kEAGLColorFormatRGBA8; // kEAGLDrawablePropertyColorFormat
};

// The layer of an OpenGL ES rendering view: its pixel size (bounds x contentsScale) sizes the
// renderbuffer storage a context gives from it.
class CAEAGLLayer : public CALayer
{
public:
    static const CALayerClass* layerClass();

    CAEAGLLayer();

    const EAGLDrawableProperties& drawableProperties() const { return m_DrawableProperties; }
    void setDrawableProperties(const EAGLDrawableProperties& properties) { m_DrawableProperties = properties; }
    // Pixels: bounds times contentsScale, truncated.
    int pixelWidth() const;
    int pixelHeight() const;

    // --- Host side ---
    // The layer shown in the host's window (the main screen's rendering view); the others are
    // hidden screens.
    bool hostShownInWindow() const { return m_ShownInWindow; }
    void hostSetShownInWindow(bool shown) { m_ShownInWindow = shown; }

private:
    EAGLDrawableProperties m_DrawableProperties;
    bool m_ShownInWindow = false;
};
