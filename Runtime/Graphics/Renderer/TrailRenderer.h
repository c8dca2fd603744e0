#pragma once
// TrailRenderer (renderer kind 5): a ribbon behind a moving object whose points live m_Time
// seconds, drawn with the line renderers' shared settings record. This holds the trail's
// settings and their stored form (version 2): lifetime, the settings record, the distance
// between recorded points, self-destruction and emission. Point recording and the ribbon's
// geometry are not part of the engine yet, so a trail draws nothing. Main thread.

#include "Runtime/Graphics/Renderer/Renderer.h"

class LineParameters;

class TrailRenderer : public Renderer
{
    TRELM_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)
    TRELM_DECLARE_SERIALIZE(TrailRenderer)
public:
    static constexpr int kClassID = 96;

    explicit TrailRenderer(MemLabelId label);
    static void RegisterClass();

    // Seconds a point lives; stored as given.
    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    bool GetEmitting() const { return m_Emitting; }

    const LineParameters& GetParameters() const { return *m_Parameters; }
    // The trail's own record, copied first when others still hold it.
    LineParameters& GetWritableParameters();

    // Lifetime 5 s, points 0.1 apart, the settings record back to its defaults; self-
    // destruction and emission keep their values.
    void Reset() override;
    // Validates the settings record (not the renderer base's check).
    void CheckConsistency() override;

protected:
    ~TrailRenderer() override;

private:
    LineParameters* m_Parameters;
    float m_Time = 0.0f;
    float m_MinVertexDistance = 0.0f;
    bool m_Autodestruct = false;
    bool m_Emitting = true;
};
