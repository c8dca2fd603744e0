// A render pass's validation and the load and store actions its emulation derives per subpass.
#include "Runtime/GfxDevice/RenderPassSetup.h"

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Logging/LogTiers.h"

#include <algorithm>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/RenderPassSetup"

namespace
{
    // Larger than any real subpass index, so std::min takes the first write it meets, and an
    // attachment without writes fails the test first < subpass.
    constexpr int32_t kNeverWritten = 134217727;

    // How the whole pass uses one attachment: first and last are the subpasses that write it, read
    // tells whether any subpass takes it as input.
    struct AttachmentUse
    {
        int32_t first = kNeverWritten;
        int32_t last = 0;
        bool read = false;
    };

    bool IndexInRange(const RenderPassSetup& setup, int32_t index)
    {
        return index >= 0 && size_t(index) < setup.attachments.size();
    }

    // With a Clear action and writes in subpasses 0 and 2, subpass 0 clears and subpass 2 loads; a
    // second clear would wipe the earlier drawing.
    int32_t LoadIn(int32_t action, const AttachmentUse& use, int32_t subpass)
    {
        // An attachment written before keeps what was drawn into it.
        if ((action == kLoadActionClear || action == kLoadActionDontCare) && use.first < subpass)
            return kLoadActionLoad;
        return action;
    }

    int32_t StoreIn(int32_t action, const AttachmentUse& use, int32_t subpass)
    {
        // DontCare holds only once nobody needs the contents: with writes in 0 and 2 and no reads,
        // subpass 0 stores and subpass 2 does not. The read flag covers the whole pass, so an
        // attachment read anywhere is stored each time.
        if (action == kStoreActionDontCare)
            return use.last > subpass || use.read ? kStoreActionStore : kStoreActionDontCare;
        // Resolves happen when the pass ends; until then the samples are kept.
        return kStoreActionStore;
    }
}

// Logs the first problem found and returns false. The order matters: surfaces are tested for null
// first and indices for range before use, so later checks can follow both.
// ComputeRenderSubPassActions repeats none of this and needs a setup that passed.
bool ValidateRenderPassSetup(const RenderPassSetup& setup)
{
    if (setup.attachments.empty())
    {
        TRELM_ERROR("BeginRenderPass: No attachments specified");
        return false;
    }
    if (setup.subpasses.empty())
    {
        TRELM_ERROR("BeginRenderPass: No subpasses specified");
        return false;
    }
    int width = 0, height = 0, samples = 0;
    for (size_t i = 0; i < setup.attachments.size(); ++i)
    {
        const RenderSurfaceBase* surface = setup.attachments[i].surface;
        if (surface == nullptr)
        {
            TRELM_ERROR("BeginRenderPass: Attachment surface == NULL");
            return false;
        }
        // The reference size and sample count come from the first attachment with a real size:
        // after one of 0x0, a 512x512 attachment replaces it instead of being reported as a
        // mismatch.
        if (i == 0 || width == 0 || height == 0)
        {
            width = surface->width;
            height = surface->height;
            samples = surface->samples;
            continue;
        }
        // An attachment without a size is left out of the sample count comparison as well.
        if (surface->width == 0 || surface->height == 0)
            continue;
        if (surface->width != width || surface->height != height)
        {
            TRELM_ERROR("BeginRenderPass: Attachment resolutions must match: (%dx%d) vs (%dx%d) in attachment %d", width, height, surface->width, surface->height, int(i));
            return false;
        }
        if (surface->samples != samples)
        {
            TRELM_ERROR("BeginRenderPass: Attachment AA sample counts must match");
            return false;
        }
    }
    // -1 means the pass has no depth attachment; any other value must be a valid index.
    if (setup.depthIndex != -1)
    {
        if (!IndexInRange(setup, setup.depthIndex))
        {
            TRELM_ERROR("BeginRenderPass: Depth attachment index %d is out of range", int(setup.depthIndex));
            return false;
        }
        if (setup.attachments[setup.depthIndex].surface->colorSurface)
        {
            TRELM_ERROR("BeginRenderPass: Cannot use color surface as depth attachment");
            return false;
        }
    }
    for (const RenderSubPass& subpass : setup.subpasses)
    {
        // Both lists are range-checked here because the colour loop below indexes attachments
        // directly.
        for (const dynamic_array<int32_t>* list : {&subpass.inputs, &subpass.colors})
            for (int32_t index : *list)
                if (!IndexInRange(setup, index))
                {
                    TRELM_ERROR("BeginRenderPass: Attachment index %d is out of range", int(index));
                    return false;
                }
        if (subpass.colors.size() > size_t(kMaxColorRenderTargets))
        {
            TRELM_ERROR("BeginRenderPass: A subpass has %d color attachments (at most %d)", int(subpass.colors.size()), kMaxColorRenderTargets);
            return false;
        }
        for (int32_t index : subpass.colors)
            if (!setup.attachments[index].surface->colorSurface)
            {
                TRELM_ERROR("BeginRenderPass: Cannot use depth surface as color attachment");
                return false;
            }
    }
    return true;
}

// Works in two rounds, since a store action depends on later subpasses: the first collects each
// attachment's use over the whole pass, the second derives the actions. The result has one entry
// per subpass, whose colour actions stand in the order of that subpass's colors.
void ComputeRenderSubPassActions(const RenderPassSetup& setup, dynamic_array<RenderSubPassActions>& actions)
{
    const int32_t count = int32_t(setup.subpasses.size());
    dynamic_array<AttachmentUse> uses(setup.attachments.size(), AttachmentUse(), kMemTempAlloc);
    if (setup.depthIndex != -1)
    {
        // Depth counts as written by every subpass: a Clear takes effect in subpass 0 and becomes
        // a Load after it, and a DontCare store can hold only in the last.
        uses[setup.depthIndex].first = 0;
        uses[setup.depthIndex].last = count - 1;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        for (int32_t index : setup.subpasses[i].inputs)
            uses[index].read = true;
        for (int32_t index : setup.subpasses[i].colors)
        {
            uses[index].first = std::min(uses[index].first, i);
            uses[index].last = std::max(uses[index].last, i);
        }
    }
    // The colour actions are appended below, so entries left from an earlier call must go first or
    // their lists would grow.
    actions.clear();
    actions.resize_initialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        RenderSubPassActions& subpass = actions[i];
        for (int32_t index : setup.subpasses[i].colors)
        {
            const RenderPassAttachment& attachment = setup.attachments[index];
            subpass.colorLoad.push_back(LoadIn(attachment.loadAction, uses[index], i));
            subpass.colorStore.push_back(StoreIn(attachment.storeAction, uses[index], i));
        }
        // Without a depth attachment the entry's depth actions keep their initial values.
        if (setup.depthIndex != -1)
        {
            const RenderPassAttachment& depth = setup.attachments[setup.depthIndex];
            subpass.depthLoad = LoadIn(depth.loadAction, uses[setup.depthIndex], i);
            subpass.depthStore = StoreIn(depth.storeAction, uses[setup.depthIndex], i);
        }
    }
}
