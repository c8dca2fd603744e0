#pragma once
// RenderSettings: the scene's lighting and sky settings the render steps read. The least of it
// for now: no skybox material and a black (zero) ambient probe, so the clear step and the
// ambient probe of the render loops have their source. Main thread.

#include "Runtime/Math/SphericalHarmonicsL2.h"

class Material;

class RenderSettings
{
public:
    RenderSettings() { m_AmbientProbe.SetZero(); }

    // Null: no skybox; the clear then uses the camera's background colour.
    Material* GetSkyboxMaterial() const { return nullptr; }
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }

private:
    SphericalHarmonicsL2 m_AmbientProbe;
};

const RenderSettings& GetRenderSettings();
