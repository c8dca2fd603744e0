#pragma once
// The clip-rect keyword of a canvas batch's material, matched to whether the batch clips for
// as long as the scope lasts, then put back as it was. Main thread.

#include "Runtime/Shaders/Material.h"

namespace UI
{
    constexpr const char* kClipRectKeyword = "TRELM_UI_CLIP_RECT";

    class ClipKeywordScope
    {
    public:
        ClipKeywordScope(Material& material, bool clips) : m_Material(material), m_WasEnabled(material.IsKeywordEnabled(kClipRectKeyword))
        {
            m_Changed = clips != m_WasEnabled;
            if (m_Changed)
                Set(clips);
        }
        ~ClipKeywordScope()
        {
            if (m_Changed)
                Set(m_WasEnabled);
        }
        ClipKeywordScope(const ClipKeywordScope&) = delete;
        ClipKeywordScope& operator=(const ClipKeywordScope&) = delete;

    private:
        void Set(bool enabled)
        {
            if (enabled)
                m_Material.EnableKeyword(kClipRectKeyword);
            else
                m_Material.DisableKeyword(kClipRectKeyword);
        }

        Material& m_Material;
        bool m_WasEnabled;
        bool m_Changed;
    };
}
