#pragma once
// Grab passes: a pass that draws nothing but copies what has been rendered so far into a
// temporary render texture, published under a texture property (the pass's texture name, else
// "_GrabTexture") for the passes after it to sample. An unnamed grab is taken again each time
// such a pass is applied, into one shared texture; a named grab once per frame, shared by every
// grab pass of that name. Render loops keep a GrabPassSet: Grab as they gather the passes,
// Apply as they draw them; they return the frame's textures with ReleaseFrameTextures when they
// end. Main thread (the device's thread for Apply).

#include "Runtime/Graphics/RenderTexture/RenderTextureDesc.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/dynamic_array.h"

class RenderSurfaceBase;
class RenderTexture;
struct ShaderPassContext;

// What a grab asks of the camera being rendered (the render loop's, or the current one).
struct GrabPassCamera
{
    // The camera's pixel rectangle, rounded: the copy's source.
    RectInt pixelRect = { 0, 0, 0, 0 };
    // The graphics format of the camera's targets for its HDR setting.
    int32_t colorFormat = 0;
    // The camera allows dynamic resolution.
    bool dynamicResolution = false;
};

namespace GrabPasses
{
    // The id of "_GrabTexture", the name of an unnamed grab.
    int32_t GetGrabTextureID();
    // The descriptor of a grab texture now: the active render texture's size and format, else
    // the camera's pixel rectangle in its colour format; no depth; sRGB when the format is not
    // the back buffer's default.
    RenderTextureDesc GetGrabTextureDesc(const GrabPassCamera& camera);
    // The frame's texture of the name (unnamed: a fresh shared one each time, the previous one
    // back to the pool); reused: a named one the frame already had. Null without a texture.
    RenderTexture* GetGrabTexture(const GrabPassCamera& camera, int32_t propertyID, bool unnamed, bool& reused);
    // A grab pass applied outside a render loop: the current camera's pixels into the name's
    // texture, published in the context's sheet. Nothing without a current camera
    // (GrabPassHooks.h).
    void ApplyWithoutSet(int32_t grabTexture, ShaderPassContext& context);
    // The player's frame start: what the last frame still holds (grabs outside a render loop)
    // back to the temporary pool.
    void ResetFrame();
    // The frame's textures back to the temporary pool.
    void ReleaseFrameTextures();
}


// The grabs of one render loop invocation, by texture property.
class GrabPassSet
{
public:
    explicit GrabPassSet(MemLabelId label);
    ~GrabPassSet();
    GrabPassSet(const GrabPassSet&) = delete;
    GrabPassSet& operator=(const GrabPassSet&) = delete;

    // Records a grab for the pass's texture (-1: "_GrabTexture") and publishes the texture in
    // the global pass context's sheet; false without a texture.
    bool Grab(int32_t grabTexture, const GrabPassCamera& camera);
    // The pass is drawn: the copy rectangle of the target into its texture (once per frame for a
    // named texture), and the texture into the context's sheet. Nothing for a grab not recorded.
    void Apply(int32_t grabTexture, ShaderPassContext& context);

    struct Record;

private:
    Record* Find(int32_t name) const;

    MemLabelId m_Label;
    dynamic_array<Record*> m_Records;
};
