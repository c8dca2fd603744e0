#pragma once
// RenderManager: the lists of cameras the frame renders. Every active and enabled camera is on
// one of two lists in ascending "m_Depth" (equal depths in the order they were added): cameras
// whose target texture resolves on the off-screen list, others on the on-screen list. While a
// pass over the lists runs (m_InsideRenderOrCull), additions and removals wait in the pending
// lists and are applied, removals first, when the pass ends. Entries are instance IDs, so a
// destroyed camera is a failed lookup, never a dangling pointer. Main thread only.
//
// Created and destroyed with the graphics settings' class (InitializeClass / CleanupClass),
// together with the halo manager.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class CameraStackRenderingState;
class Projector;
typedef void CameraRenderCallback(Camera& camera);

class RenderManager
{
public:
    typedef dynamic_array<PPtr<Camera>> CameraContainer;

    RenderManager();

    static void InitializeClass();
    static void CleanupClass();

    // Outside a pass: out of every list, then into its list before the first camera of greater
    // depth. Inside a pass: out of the pending removals, onto the pending additions.
    void AddCamera(Camera* camera);
    // Out of both pending lists; inside a pass onto the pending removals, else out of both lists
    // (the current camera then becomes the first on-screen camera, or none).
    void RemoveCamera(Camera* camera);
    // The pending removals, then the pending additions; both lists end empty.
    void AddRemovePendingCameras();

    void SetCurrentCamera(Camera* camera);
    // The camera and the rendering state of the stack it renders in (null outside a stack).
    void SetCurrentCamera(Camera* camera, CameraStackRenderingState* stackState);
    Camera* GetCurrentCamera() const;
    CameraStackRenderingState* GetCurrentStackState() const { return m_CurrentStackState; }

    // The frame's renders (RenderManagerRender.cpp): the off-screen list, then per display the
    // on-screen list (display 0 only here), each camera in its stack, culled, then rendered.
    void RenderOffscreenCameras();
    void RenderCameras(int displayIndex, CameraRenderCallback* preImageEffects, CameraRenderCallback* postImageEffects);

    // Every on-screen camera whose aspect follows its viewport takes the new screen's aspect.
    void ResetAspectOfAutoCameras();

    // A pass over the lists begins or ends (the pass applies the pending lists when it ends).
    void SetInsideRenderOrCull(bool inside) { m_InsideRenderOrCull = inside; }
    bool IsInsideRenderOrCull() const { return m_InsideRenderOrCull; }

    const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
    const CameraContainer& GetOffscreenCameras() const { return m_OffScreenCameras; }
    const CameraContainer& GetCamerasToAdd() const { return m_CamerasToAdd; }
    const CameraContainer& GetCamerasToRemove() const { return m_CamerasToRemove; }

    // Projectors draw in the order they were added; the owner removes one before destroying it.
    void AddProjector(Projector& projector);
    void RemoveProjector(Projector& projector);
    const dynamic_array<Projector*>& GetProjectors() const { return m_Projectors; }

private:
    void RemoveCameraID(int32_t id);
    void RenderCameraList(const CameraContainer& list, bool offscreen, CameraRenderCallback* preImageEffects, CameraRenderCallback* postImageEffects);

    int32_t m_CurrentCamera = 0;
    CameraStackRenderingState* m_CurrentStackState = nullptr;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    dynamic_array<Projector*> m_Projectors;
    bool m_InsideRenderOrCull = false;
};

// Between InitializeClass and CleanupClass.
RenderManager& GetRenderManager();
// Null outside that time.
RenderManager* GetRenderManagerPtr();

// The script API's camera list: the on-screen list, then the off-screen list, each in render
// order (an entry that no longer resolves is written as null).
namespace CameraScripting
{
    int GetAllCamerasCount();
    // Writes at most capacity entries (the caller may be any C++ code, so the array's length is
    // taken, not assumed); returns the number written.
    int GetAllCameras(Camera** out, int capacity);
}
