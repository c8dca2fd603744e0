#pragma once
// The scene's triangles for the GI baker's rays (Embree 3): visibility between two points and
// the first surface along a ray. Built once, then queried from one thread.

#include <cstdint>
#include <vector>

struct RTCDeviceTy;
struct RTCSceneTy;

class GIRayScene
{
public:
    GIRayScene();
    ~GIRayScene();
    GIRayScene(const GIRayScene&) = delete;
    GIRayScene& operator=(const GIRayScene&) = delete;

    // World-space triangles (3 floats a position, 3 indices a triangle); returns the mesh's id.
    uint32_t AddMesh(const std::vector<float>& positions, const std::vector<uint32_t>& indices);
    void Commit();

    // Nothing between a and b (both ends excluded by a small margin).
    bool Visible(const float a[3], const float b[3]) const;
    struct Hit
    {
        uint32_t mesh;
        uint32_t triangle;
        float distance;
    };
    // The first triangle along the unit direction; false when the ray leaves the scene.
    bool Intersect(const float origin[3], const float direction[3], Hit& hit) const;

private:
    RTCDeviceTy* m_Device;
    RTCSceneTy* m_Scene;
    uint32_t m_Meshes = 0;
};
