// The eye images mirrored into the game view or a texture: one eye or both side by side, each
// fitted into its part of the destination with the blit of the built-in copy materials, or both
// through the device's lens-distortion meshes.
#include "Modules/VR/VREyeTextureManager.h"

#include "Modules/VR/VRDevice.h"
#include "Runtime/Rendering/Cameras/ImageFilters.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTargetActivation.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Math/Color.h"

namespace
{
    // One eye's texture and the array slice that eye lies in. The slice is 0 except for the right
    // eye of the array layout.
    struct MirrorSource
    {
        RenderTexture* texture;
        int slice;
    };

    void BlitFitted(const MirrorSource& source, const Vector2f& sourceSize, const Rectf& sourceRect, RenderTexture* destination,
                    const Vector2f& destinationSize, const Rectf& destinationRect, int fit, bool array)
    {
        // A missing eye texture skips its blit, so that eye's part of the destination keeps its
        // old contents.
        if (source.texture == nullptr)
            return;
        // The source size and rectangle must describe the same texture: for double-wide that is
        // both eyes, not one.
        const VRFittedRectangles fitted = FitRectangles(sourceSize, sourceRect, destinationSize, destinationRect, fit);
        ImageFilterFunctions::BlitWithRects(source.texture, fitted.sourceMin, fitted.sourceMax, destination, fitted.destinationMin, fitted.destinationMax,
                                            array ? kBlitMaterialTexArraySlice : kBlitMaterialCopy, source.slice, 0);
    }
}

void VREyeTextureManager::MirrorToTarget(const VRDeviceContext& context, int mode, int fit, const Rectf& leftRect, const Rectf& rightRect,
                                         RenderTexture* destination)
{
    if (m_RenderSet == nullptr || m_RenderSet->layout == 0)
        return;
    // A null destination means the back buffer, whose size comes from the screen manager.
    const Vector2f destinationSize = destination != nullptr ? Vector2f(float(destination->GetDataWidth()), float(destination->GetDataHeight()))
                                                            : Vector2f(float(GetScreenManager().GetWidth()), float(GetScreenManager().GetHeight()));
    // This is the requested eye size without the render scale. Double-wide doubles the width: eyes
    // of 640x720 give 1280x720.
    const Vector2f sourceSize(float(m_Request.eyeWidth) * (m_RenderSet->layout == kVREyeLayoutDoubleWide ? 2.0f : 1.0f), float(m_Request.eyeHeight));
    // The result must be tested first: after false this manager may be gone, and reading
    // m_RenderSet would touch freed memory. After true the set may still have been released, hence
    // the repeated checks.
    if (!NotifyPlugins(*m_RenderSet, mode == 2) || m_RenderSet == nullptr || m_RenderSet->layout == 0)
        return;
    // Read only now, because the plug-in call may have changed the render set.
    const uint32_t layout = m_RenderSet->layout;
    if (mode == 5)
    {
        RenderTexture::SetActive(destination);
        ClearActiveRenderTarget(7, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0, nullptr);
        // The textures are held by ID: the plug-in's calls may release them.
        const PPtr<RenderTexture> left(m_RenderSet->textures[0]), right(m_RenderSet->Get(1));
        // The array layout also goes to DrawEyes, with left and right naming the same texture,
        // since Get(1) returns slot 0 there.
        if (layout == kVREyeLayoutDoubleWide)
            m_Distortion.DrawCombined(context, left);
        else
            m_Distortion.DrawEyes(context, left, right);
        return;
    }
    const bool array = layout == kVREyeLayoutArray;
    const MirrorSource leftSource{m_RenderSet->textures[0], 0};
    // The single texture of the double-wide and array layouts holds both eyes.
    const MirrorSource rightSource =
        layout == kVREyeLayoutSeparate ? MirrorSource{m_RenderSet->textures[1], 0} : MirrorSource{m_RenderSet->textures[0], array ? 1 : 0};
    // Modes 3 and 4 give each eye one half of the destination. In double-wide both sources are the
    // same texture and slice, so only leftRect and rightRect tell the eyes apart. Any mode not
    // handled by name shows the right eye.
    if (mode == 3 || mode == 4)
    {
        BlitFitted(leftSource, sourceSize, leftRect, destination, destinationSize, Rectf(0.0f, 0.0f, 0.5f, 1.0f), fit, array);
        BlitFitted(rightSource, sourceSize, rightRect, destination, destinationSize, Rectf(0.5f, 0.0f, 0.5f, 1.0f), fit, array);
    }
    else if (mode == 1)
        BlitFitted(leftSource, sourceSize, leftRect, destination, destinationSize, Rectf(0.0f, 0.0f, 1.0f, 1.0f), fit, array);
    else
        BlitFitted(rightSource, sourceSize, rightRect, destination, destinationSize, Rectf(0.0f, 0.0f, 1.0f, 1.0f), fit, array);
}
