// The image-effect lists and their chain between pooled temporaries.
#include "Runtime/Rendering/Cameras/ImageFilters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/CameraStack.h"
#include "Runtime/Rendering/Loops/RenderLoop.h"
#include "Runtime/Rendering/Cameras/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/RenderTexture/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture/RenderTexture.h"
#include "Runtime/Graphics/RenderTexture/RenderTextureCameraHooks.h"
#include "Runtime/Math/RectInt.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace ImageFiltersDetail
{
    const ProfilerMarker s_ImageEffectsMarker(0, "Camera.ImageEffects", 8);
    const char* const kTempName = "ImageEffects Temp";

    // The position that orders filters of one kind. Null, an object that is not a component and a
    // component without a game object all count as 0.
    int ComponentIndex(Object* object)
    {
        Component* component = dynamic_cast<Component*>(object);
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
            return 0;
        return component->GetGameObject().GetComponentIndex(component);
    }

    void Insert(dynamic_array<ImageFilter>& list, const ImageFilter& filter)
    {
        const int index = ComponentIndex(filter.component);
        // After the last filter of lower kind, or of its kind at or before its component.
        size_t at = 0;
        // Searching from the back finds the last entry the new filter must follow. With components
        // 1 and 3 of one kind listed, component 2 stops at 1 and goes between them. Equal
        // positions keep their order of arrival, and if nothing matches the filter goes to the
        // front.
        for (size_t i = list.size(); i-- > 0;)
        {
            const ImageFilter& other = list[i];
            if (other.kind < filter.kind || (other.kind == filter.kind && ComponentIndex(other.component) <= index))
            {
                at = i + 1;
                break;
            }
        }
        list.insert(list.begin() + at, filter);
    }

    size_t RemoveFrom(dynamic_array<ImageFilter>& list, Object* component, ImageFilterCallback* callback, int32_t& commandBufferCount)
    {
        size_t removed = 0;
        // Walking backwards means an erase moves only entries that were already visited.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].component == component && list[i].callback == callback)
            {
                // The counter spans both lists, so it has to drop with each removed entry to stay
                // equal to the number of command-buffer filters.
                if (list[i].usesCommandBuffer)
                    --commandBufferCount;
                list.erase(list.begin() + i);
                ++removed;
            }
        return removed;
    }

    // The device's default render format for HDR or LDR pictures.
    int DefaultColorFormat(bool hdr)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // A device without a default HDR format reports 0 and gets the LDR default even for HDR
        // pictures.
        return int(hdr && caps.defaultHDRFormat != 0 ? caps.defaultHDRFormat : caps.defaultFormat);
    }

    // The current camera's pixel rect, else none.
    bool CurrentCameraRect(RectInt& rect)
    {
        const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
        return hooks.currentCameraPixelRect != nullptr && hooks.currentCameraPixelRect(rect);
    }

    // Returns null when there is no current camera to take the size from, so callers must be ready
    // for that. The caller owns the buffer and has to release it.
    RenderTexture* ScreenSizeTemporary(bool hdr, bool array)
    {
        RectInt rect{};
        if (!CurrentCameraRect(rect))
            return nullptr;
        RenderTextureDesc desc;
        desc.width = rect.width;
        desc.height = rect.height;
        desc.depthFormat = kRTDepthNone;
        desc.antiAliasing = 1;
        desc.colorFormat = DefaultColorFormat(hdr);
        desc.dimension = array ? kRTDimension2DArray : kRTDimension2D;
        desc.volumeDepth = array ? 2 : 1;
        desc.flags = kRTFlagAutoGenerateMips | kRTFlagAllowVerticalFlip;
        if (IsSRGBFormat(uint32_t(desc.colorFormat)))
            desc.flags |= kRTFlagSRGB;
        RenderTexture* rt = GetRenderBufferManager().GetTempBufferFromDesc(desc);
        if (rt != nullptr)
            rt->SetName(kTempName);
        return rt;
    }

    // The output of a filter: the current source's shape, its colour format following hdr.
    RenderTexture* OutputTemporary(RenderTexture* current, bool hdr, bool nextAfterScale)
    {
        // Without a source texture there is no description to copy, so the size comes from the
        // current camera.
        if (current == nullptr)
            return ScreenSizeTemporary(hdr, false);
        RenderTextureDesc desc = current->GetDesc();
        // The next filter runs after dynamic scaling, so the picture it reads must be at full
        // size.
        if (nextAfterScale)
            desc.flags &= ~kRTFlagDynamicallyScalable;
        if (GetActiveColorSpaceOrNone() == ColorSpace::Linear)
            desc.flags |= kRTFlagSRGB;
        // Replaces the source's format, so that a chain which has turned to LDR stops carrying HDR
        // buffers.
        desc.colorFormat = DefaultColorFormat(hdr);
        // A picture between effects: no depth, one sample (the source may be the stack's
        // multisampled intermediate).
        desc.depthFormat = kRTDepthNone;
        desc.antiAliasing = 1;
        // These flags describe where the source came from and would be wrong on a pooled buffer.
        desc.flags &= ~(kRTFlagCreatedFromScript | kRTFlagEyeTexture);
        RenderTexture* rt = GetRenderBufferManager().GetTempBufferFromDesc(desc);
        if (rt != nullptr)
            rt->SetName(kTempName);
        return rt;
    }

    // keep is the chain's source, which belongs to the caller and must not go back to the pool.
    // Null is accepted, so a step that got no buffer needs no special case.
    void Release(RenderTexture* rt, RenderTexture* keep)
    {
        if (rt != nullptr && rt != keep)
            GetRenderBufferManager().ReleaseTempBuffer(rt);
    }

    // A filter with the instance ID of its component when the chain began: a callback may
    // destroy any component, its own camera included.
    struct PendingFilter
    {
        ImageFilter filter;
        int32_t componentID;
    };

    bool CallFilter(const PendingFilter& pending, RenderTexture* source, RenderTexture* destination)
    {
        // An earlier callback may have destroyed this component, and then its pointer must not be
        // used. The ID and the address must both still match.
        if (!Object::IsRegistered(pending.componentID, pending.filter.component))
            return false;
        if (destination != nullptr && destination->GetAntiAliasing() > 1)
            RenderTexture::DiscardContents(destination, true, true);
        ProfilerMarkerScope marker(s_ImageEffectsMarker);
        pending.filter.callback(pending.filter.component, source, destination);
        return true;
    }
}

ImageFilters::ImageFilters()
    : m_Opaque(kMemRenderer), m_Final(kMemRenderer)
{
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    // Adding a known pair again replaces it. This also keeps the command-buffer count right and
    // lets a filter change its kind, as the old entry may be in the other list.
    RemoveImageFilter(filter.component, filter.callback);
    if (filter.usesCommandBuffer)
        ++m_CommandBufferCount;
    ImageFiltersDetail::Insert(filter.kind == kImageFilterOpaque ? m_Opaque : m_Final, filter);
}

void ImageFilters::RemoveImageFilter(Object* component, ImageFilterCallback* callback)
{
    // The caller does not say which kind the filter had, so both lists are searched; a pair that
    // is in neither changes nothing.
    ImageFiltersDetail::RemoveFrom(m_Opaque, component, callback, m_CommandBufferCount);
    ImageFiltersDetail::RemoveFrom(m_Final, component, callback, m_CommandBufferCount);
}

void Camera::AddImageFilter(const ImageFilter& filter)
{
    m_RenderLoop->GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageFilter(Object* component, ImageFilterCallback* callback)
{
    m_RenderLoop->GetImageFilters().RemoveImageFilter(component, callback);
}

bool Camera::HasImageFilters() const
{
    return m_RenderLoop->GetImageFilters().HasFilters();
}

bool Camera::HasCommandBufferImageFilters() const
{
    return m_RenderLoop->GetImageFilters().GetCommandBufferFilterCount() > 0;
}

const ImageFilters& Camera::GetImageFilters() const
{
    return m_RenderLoop->GetImageFilters();
}

namespace ImageFilterFunctions
{
    // Runs the filters in list order from source to destination. With three filters the first
    // writes source to T1, the second T1 to T2 and the third T2 to destination; each temporary is
    // released once it has been read, so at most two of them are held at a time. An empty list
    // becomes a plain copy.
    void RenderImageFilters(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, const dynamic_array<ImageFilter>& list)
    {
        using namespace ImageFiltersDetail;
        ProfilerMarkerScope marker(s_ImageEffectsMarker);
        GfxDevice& device = GetGfxDevice();
        const Vector2f one(1.0f, 1.0f), zero(0.0f, 0.0f);
        if (list.empty())
        {
            if (source == destination)
                return;
            // The copy changes the active target and perhaps the viewport, so the viewport is put
            // back afterwards.
            const RectInt savedViewport = device.GetViewport();
            uint32_t flags = kBlitSetActiveTarget;
            CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
            Camera* camera = stack != nullptr ? stack->GetCurrentCamera() : nullptr;
            if (destination != nullptr)
                RenderTexture::DiscardContents(destination, true, true);
            // For the last camera of a stack that ends in a texture, the copy is limited to the
            // camera's own pixel rectangle.
            if (stack != nullptr && camera != nullptr && stack->IsLastCamera() && destination != nullptr)
            {
                device.SetViewport(camera->GetPixelRectRounded());
                flags = kBlitSetActiveTarget | kBlitTargetFlag;
            }
            const int slice = destination != nullptr && destination->GetDimension() == kRTDimension2DArray ? -1 : 0;
            Blit(context, source, destination, 0, slice, one, zero, flags);
            device.SetViewport(savedViewport);
            return;
        }

        // The list is copied along with the component IDs before any callback runs, while the
        // pointers can still be followed. Callbacks may then add or remove filters without
        // upsetting this loop.
        dynamic_array<PendingFilter> pending(kMemTempAlloc);
        pending.reserve(list.size());
        for (const ImageFilter& filter : list)
            pending.push_back(PendingFilter{ filter, filter.component != nullptr ? filter.component->GetInstanceID() : 0 });

        // Starts from the source's format and can only go from true to false: once a filter has
        // turned the picture to LDR, the later buffers stay LDR.
        bool hdr = source != nullptr && IsFloatFormat(uint32_t(source->GetColorFormat()));
        const size_t count = pending.size();
        RenderTexture* current = source;
        // A chain that begins after scaling first copies its source to a screen-sized buffer. A
        // single filter working in place skips this, because the last step below already gives it
        // a separate output. If no buffer can be had, the filter reads the source directly.
        if (pending[0].filter.kind == kImageFilterAfterScale && !(source == destination && count == 1))
        {
            RenderTexture* temp = ScreenSizeTemporary(hdr, source != nullptr && source->GetDimension() == kRTDimension2DArray);
            if (temp != nullptr)
            {
                RenderTexture::DiscardContents(temp, true, true);
                Blit(context, source, temp, 0, 0, one, zero, kBlitSetActiveTarget);
                current = temp;
            }
        }
        // Covers every filter but the last, which is handled below because it has to end in
        // destination. With one filter the loop does not run.
        for (size_t i = 0; i + 1 < count; ++i)
        {
            // Applied before the output is made, so the filter that converts to LDR already writes
            // into an LDR buffer.
            if (pending[i].filter.transformsToLDR)
                hdr = false;
            RenderTexture* output = OutputTemporary(current, hdr, pending[i + 1].filter.kind == kImageFilterAfterScale);
            if (output != nullptr)
                RenderTexture::DiscardContents(output, true, true);
            CallFilter(pending[i], current, output);
            // Released only after the filter has read it. The first time round current may be the
            // source itself, which is kept.
            Release(current, source);
            current = output;
        }
        const PendingFilter& last = pending[count - 1];
        // The usual end: the last filter reads one picture and writes another, so it can draw
        // straight into destination.
        if (destination != current)
        {
            CallFilter(last, current, destination);
            Release(current, source);
            return;
        }
        if (last.filter.transformsToLDR)
            hdr = false;
        // The last filter would read and write the same target, as with one filter and source
        // equal to destination. It draws into a temporary instead, which is then copied back.
        RenderTexture* output = OutputTemporary(current, hdr, false);
        if (output != nullptr)
            RenderTexture::DiscardContents(output, true, true);
        CallFilter(last, current, output);
        Blit(context, output, destination, 0, 0, one, zero, kBlitSetActiveTarget);
        // The output is always a pooled buffer here, so there is nothing to keep.
        Release(output, nullptr);
        Release(current, source);
    }

    RenderTexture* RenderOpaqueImageFilters(Camera& camera)
    {
        CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
        // Within a camera stack the picture is in the stack's working target; outside one it is in
        // the camera's own target.
        RenderTexture* target = stack != nullptr ? stack->GetWorkingTarget() : camera.GetCurrentTargetTexture();
        const ImageFilters& filters = camera.GetImageFilters();
        if (filters.GetOpaqueFilters().empty())
            return target;
        // The chain works on its own copy: a filter may change the camera's lists.
        RenderImageFilters(GetDefaultPassContext(), target, target, filters.GetOpaqueFilters());
        return target;
    }

    RenderTexture* RenderFinalImageFilters(Camera& camera)
    {
        CameraStackRenderingState* stack = GetRenderManager().GetCurrentStackState();
        RenderTexture* source = stack != nullptr ? stack->GetWorkingTarget() : camera.GetCurrentTargetTexture();
        RenderTexture* destination = stack != nullptr ? stack->GetFinalTarget() : camera.GetCurrentTargetTexture();
        // Done before the chain draws into destination, so that the result is read the same way up
        // as the source. A null destination has no such state to set.
        if (destination != nullptr && source != nullptr)
            destination->SetVerticallyFlipped(source->IsVerticallyFlipped());
        // Called even with no filters, since the empty list is what copies the working target to
        // the final one. When both are the same target, nothing is drawn.
        RenderImageFilters(GetDefaultPassContext(), source, destination, camera.GetImageFilters().GetFinalFilters());
        return destination;
    }
}
