#pragma once
// RenderTexture as the cameras see it until the texture classes are built: a registered class
// (ID 84) that a camera's "m_TargetTexture" resolves to, with its pixel size. Its surfaces,
// format and stored form arrive with the texture classes, which replace this header.

#include "Runtime/BaseClasses/NamedObject.h"

class RenderTexture : public NamedObject
{
    TRELM_DECLARE_OBJECT_CLASS(RenderTexture, NamedObject)
public:
    static constexpr int32_t kClassID = 84;

    explicit RenderTexture(MemLabelId label) : NamedObject(label) {}

    static void RegisterClass(const char* module);

    // Pixels; 0 until set.
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }

protected:
    ~RenderTexture() override {}

private:
    int m_Width = 0;
    int m_Height = 0;
};
