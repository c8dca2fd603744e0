/*
 * Connects the engine's VR device entries to the Vuforia plug-in through one heap-allocated state
 * that holds the plug-in's function table. VuforiaInitialize creates the state, loads the table
 * and fills the context with fixed settings and callbacks; the engine then works through those
 * callbacks. Each callback that needs the plug-in checks Loaded first, because the shutdown event
 * frees the state while the context may still hold the entries. Distortion takes two steps:
 * UpdateDistortionMaterial fetches the plug-in's mesh records, and GetDistortionMesh checks and
 * copies one eye's record into the caller's grid.
 */
#include "Modules/VR/Vuforia/VRVuforia.h"

#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRDeviceRecords.h"
#include "Modules/VR/VRDeviceRegistry.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/XR/PluginIntegrations.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>

#include "Runtime/Logging/LogTiers.h"
#define TRELM_LOG_SOURCE "Modules/VR/Vuforia/VRVuforia"

namespace
{
    const char* const kDeviceName = "Vuforia";
    constexpr int32_t kShutdownEvent = 16;
    constexpr int32_t kRenderThreadShutdownEvent = 9;

    struct VuforiaState
    {
        VRDeviceContext* context = nullptr;
        VuforiaPluginTable plugin = {};
        bool loaded = false;
        // One record per eye, owned by this state and null until the first distortion update. The
        // vertex and index arrays they point to are the plug-in's and are not freed here.
        VuforiaDistortionMesh* meshData[2] = {};
        // These two flags limit their messages to one per state, as they concern calls that can
        // repeat often; a new initialize starts them afresh.
        bool trackingFailureLogged = false;
        bool meshRefusalLogged = false;
    };
    VuforiaState* s_State = nullptr;

    // False both without a state and while a state exists whose plug-in has not finished loading,
    // so callers may use the table only after a true answer.
    bool Loaded()
    {
        return s_State != nullptr && s_State->loaded;
    }

    void FreeMeshes(VuforiaState& state)
    {
        for (VuforiaDistortionMesh*& mesh : state.meshData)
        {
            TRELM_FREE(kMemVR, mesh);
            mesh = nullptr;
        }
    }

    void FreeState()
    {
        if (s_State == nullptr)
            return;
        // The meshes go first, since only the state holds their pointers.
        FreeMeshes(*s_State);
        TRELM_DELETE(s_State, kMemVR);
        s_State = nullptr;
    }

    void OnEvent(int32_t event, uint64_t)
    {
        // This is where a running device's state ends. Afterwards Loaded is false and the
        // remaining entries refuse or do nothing.
        if (event == kShutdownEvent)
            FreeState();
    }

    void OnRenderThreadEvent(int32_t event, uint64_t, void* services)
    {
        if (event != kRenderThreadShutdownEvent || services == nullptr)
            return;
        const VRDevice::RenderThreadServices* table = static_cast<const VRDevice::RenderThreadServices*>(services);
        // The empty begin and end pair is the whole of the render thread's shutdown work; it does
        // not touch the state, which belongs to the main thread.
        table->beginPluginRendering();
        table->endPluginRendering();
    }

    void SetNode(VRNodeState& node, uint32_t index, const char* name, int32_t type, const float* position, const float* rotation)
    {
        // Clearing the whole record zeroes the fields not set below and keeps the shortened name
        // copy terminated. Only position and rotation are announced as available.
        memset(&node, 0, sizeof(node));
        strncpy(node.name, name, sizeof(node.name) - 1);
        node.nodeType = type;
        memcpy(node.position, position, sizeof(node.position));
        memcpy(node.rotation, rotation, sizeof(node.rotation));
        node.uniqueID = index;
        node.availableFields = kVRNodePosition | kVRNodeRotation;
        node.tracked = 1;
    }

    // The two eyes and the centre eye from one call for the eye poses; later entries keep what
    // the caller put there.
    void GetNodeStates(VRNodeState* states, uint32_t count)
    {
        if (count == 0)
            return;
        if (!Loaded())
        {
            if (s_State != nullptr && !s_State->trackingFailureLogged)
            {
                s_State->trackingFailureLogged = true;
                TRELM_ERROR("VRVuforia: Update tracking failed, can't update tracking from VRVuforia.");
            }
            return;
        }
        float leftPosition[3], leftRotation[4], rightPosition[3], rightRotation[4];
        s_State->plugin.getEyePoses(&leftPosition, &leftRotation, &rightPosition, &rightRotation);
        // The plug-in's eye poses are relative to the centre eye, so the centre eye itself is the
        // origin with no rotation.
        const float origin[3] = {0.0f, 0.0f, 0.0f}, identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        SetNode(states[0], 0, "Left Eye", kVRNodeLeftEye, leftPosition, leftRotation);
        // The caller's array may be shorter than three: a count of 1 fills the left eye only, and
        // 2 leaves out the centre eye.
        if (count > 1)
            SetNode(states[1], 1, "Right Eye", kVRNodeRightEye, rightPosition, rightRotation);
        if (count > 2)
            SetNode(states[2], 2, "Center Eye", kVRNodeCenterEye, origin, identity);
    }

    void RefreshDeviceInfo(VRDeviceContext* context)
    {
        if (!Loaded() || context == nullptr)
        {
            TRELM_ERROR("VRVuforia: Update device info failed, can't update device info from VRVuforia.");
            return;
        }
        const VuforiaPluginTable& plugin = s_State->plugin;
        memset(context->deviceModel, 0, sizeof(context->deviceModel));
        strcpy(context->deviceModel, kDeviceName);
        // The size, field of view and grid queries stay between beginAccess and endAccess; the
        // plug-in is told of the refresh only once access has ended.
        plugin.beginAccess();
        int32_t size[2] = {0, 0};
        plugin.getEyeTextureSize(&size);
        context->aspectRatio = size[1] != 0 ? float(size[0]) / float(size[1]) : 0.0f;
        float angles[2] = {0.0f, 0.0f};
        plugin.getFieldOfView(&angles);
        // Turns the horizontal field into the vertical one in degrees. Half the angle sum goes
        // through the tangent, is divided by the aspect and doubled again: angles of 0.5 and 0.5
        // at an aspect of 2 give about 30.6 degrees, while at an aspect of 1 they give 57.3.
        context->fieldOfView = 2.0f * std::atan(std::tan((angles[0] + angles[1]) * 0.5f) / context->aspectRatio) * 180.0f / 3.1415927f;
        plugin.getDistortionGridSize(&context->distortionGridWidth, &context->distortionGridHeight);
        context->supportedLayouts = 1;
        // A negative size becomes 0 here instead of wrapping to a huge unsigned number.
        context->eyeTextureWidth = uint32_t(size[0] > 0 ? size[0] : 0);
        context->eyeTextureHeight = uint32_t(size[1] > 0 ? size[1] : 0);
        plugin.endAccess();
        plugin.onDeviceInfoRefreshed(1);
        context->eyeTextureCount = 1;
        context->deviceFlags = 0;
    }

    bool OverrideEyeProjection(int32_t eye, float* matrix, float, float)
    {
        if ((eye != 0 && eye != 1) || !Loaded() || matrix == nullptr)
            return false;
        float projection[16];
        // The plug-in writes to a local array, so when it reports no valid projection the caller's
        // matrix is unchanged.
        if (s_State->plugin.getEyeProjection(eye, &projection) == 0)
            return false;
        memcpy(matrix, projection, sizeof(projection));
        return true;
    }

    // projection = the plug-in's, view = its transform x view (column-major).
    bool OverrideCullingProjection(float* view, float* projection)
    {
        // getCullingMatrices is the one entry that may be absent from a loaded table, hence its
        // own null check.
        if (!Loaded() || s_State->plugin.getCullingMatrices == nullptr || view == nullptr || projection == nullptr)
            return false;
        float p[16];
        Matrix4x4f transform, camera, product;
        if (s_State->plugin.getCullingMatrices(&p, &transform.m_Data) == 0)
            return false;
        memcpy(projection, p, sizeof(p));
        // The view is both an input and the output, so it is copied out before the product
        // overwrites it.
        memcpy(camera.m_Data, view, sizeof(camera.m_Data));
        MultiplyMatrices4x4(transform, camera, product);
        memcpy(view, product.m_Data, sizeof(product.m_Data));
        return true;
    }

    bool UpdateDistortionMaterial(Material*)
    {
        // Without new distortion the answer is false and the current mesh records stay in use.
        if (!Loaded() || s_State->plugin.hasNewDistortion() == 0)
            return false;
        // The plug-in's calls may end the device: the state is looked up again after each.
        s_State->plugin.beginAccess();
        if (!Loaded())
            return false;
        // The old records are dropped before new ones are allocated, and the new ones are zeroed,
        // so a field the plug-in leaves unset reads as null or 0.
        FreeMeshes(*s_State);
        for (VuforiaDistortionMesh*& mesh : s_State->meshData)
        {
            mesh = static_cast<VuforiaDistortionMesh*>(TRELM_MALLOC_ALIGNED(kMemVR, sizeof(VuforiaDistortionMesh), 8));
            memset(mesh, 0, sizeof(*mesh));
        }
        s_State->plugin.getDistortionMeshes(s_State->meshData[0], s_State->meshData[1]);
        // If the device ended during the call, its state and these records are already freed, and
        // there is no table left to call endAccess through.
        if (!Loaded())
            return false;
        s_State->plugin.endAccess();
        return true;
    }

    // The plug-in's mesh of the eye into the grid: its positions from -1..1 into 0..1, its
    // texture coordinates, and its indices in whole triangle pairs. The indices are the plug-in's:
    // more than the grid holds, or one naming a vertex past the grid, refuses the copy (the pass
    // keeps its previous mesh).
    bool GetDistortionMesh(int32_t eye, uint32_t width, uint32_t height, float* positions, float* uvs, int32_t* indices)
    {
        if (!Loaded())
        {
            TRELM_ERROR("VRVuforia: Get distortion mesh failed, can't get distortion mesh from VRVuforia.");
            return false;
        }
        // Eye 0 takes the first record and any other value the second.
        const VuforiaDistortionMesh* mesh = s_State->meshData[eye == 0 ? 0 : 1];
        if (mesh == nullptr)
            return true;
        const size_t vertexCount = size_t(width) * height;
        // A grid has (width - 1) x (height - 1) cells of two triangles, six indices each: 20 x 20
        // gives 6 x 19 x 19 = 2166. Sides below 2 have no cells and are caught first, as the
        // unsigned subtraction would wrap at 0.
        const size_t capacity = width < 2 || height < 2 ? 0 : 6 * size_t(width - 1) * (height - 1);
        // Rounded down to whole cells: 20 indices count as 18, and a negative count or one below 6
        // as none.
        const size_t count = mesh->indexCount >= 6 ? 6 * size_t(mesh->indexCount / 6) : 0;
        bool sound = count <= capacity && (vertexCount == 0 || (mesh->positions != nullptr && mesh->uvs != nullptr)) &&
                     (count == 0 || mesh->indices != nullptr);
        // The count and pointer checks come first, so the loop reads indices only from an array
        // that is present, and it stops at the first bad one. Nothing has been written to the
        // caller's buffers yet, so a refusal leaves them as they were.
        for (size_t i = 0; sound && i < count; ++i)
            sound = mesh->indices[i] < vertexCount;
        if (!sound)
        {
            if (!s_State->meshRefusalLogged)
            {
                s_State->meshRefusalLogged = true;
                TRELM_WARNING("VRVuforia: the plug-in's distortion mesh holds %d indices or names a vertex past its %ux%u grid; it is not used",
                              int(mesh->indexCount), width, height);
            }
            return false;
        }
        for (size_t k = 0; k < vertexCount; ++k)
        {
            uvs[2 * k] = mesh->uvs[2 * k];
            uvs[2 * k + 1] = mesh->uvs[2 * k + 1];
            // Three source floats become two and z is dropped; -1 maps to 0, 0 to 0.5 and 1 to 1.
            positions[2 * k] = float(double(mesh->positions[3 * k]) * 0.5 + 0.5);
            positions[2 * k + 1] = float(double(mesh->positions[3 * k + 1]) * 0.5 + 0.5);
        }
        // Widens the 16-bit indices. Entries beyond the count keep the caller's values.
        for (size_t i = 0; i < count; ++i)
            indices[i] = int32_t(mesh->indices[i]);
        // Reported only after the last read of the plug-in's arrays.
        s_State->plugin.onDistortionMeshRead();
        return true;
    }

    void WriteContext(VRDeviceContext& context)
    {
        context.supportedLayouts = 1;
        // The eye size and the 20 x 20 grid are starting values; RefreshDeviceInfo replaces them
        // with the plug-in's own.
        context.eyeTextureWidth = 1024;
        context.eyeTextureHeight = 1024;
        context.eyeTextureCount = 1;
        context.deviceFlags = 0;
        context.distortionGridWidth = 20;
        context.distortionGridHeight = 20;
        context.mirrorEye = 5;
        context.mirrorEyeLocked = 0;
        context.gpuSyncMode = 2;
        context.noCameraEffects = 1;
        context.swapEyeOffsets = 0;
        context.eyePosesFromTracking = 1;
        context.ownsFieldOfView = 1;
        context.ownsAspect = 1;
        context.ownsStereoSeparation = 1;
        context.hasMirrorViewports = 0;
        context.noPauseHandling = 0;
        context.cannotUnload = 0;
        context.inputTableA = nullptr;
        context.onEvent = &OnEvent;
        context.onRenderThreadEvent = &OnRenderThreadEvent;
        context.getNodeStates = &GetNodeStates;
        context.refreshDeviceInfo = &RefreshDeviceInfo;
        context.overrideEyeProjection = &OverrideEyeProjection;
        context.overrideCullingProjection = &OverrideCullingProjection;
        context.getDistortionMesh = &GetDistortionMesh;
        context.updateDistortionMaterial = &UpdateDistortionMaterial;
    }
}

void RegisterVuforiaDevice()
{
    VRDeviceDefinition definition;
    // Entries not set below stay null. No shutdown entry is given: the state is freed by the
    // shutdown event or by the next initialize.
    memset(&definition, 0, sizeof(definition));
    strcpy(definition.deviceName, kDeviceName);
    strcpy(definition.deviceAlias, kDeviceName);
    definition.capabilityA = 1;
    definition.initialize = &VuforiaInitialize;
    definition.isConnected = &VuforiaIsConnected;
    GetVRPluginInterface().RegisterVRDeviceDefinition(&definition);
}

bool VuforiaInitialize(VRDeviceContext* context)
{
    // Starting again over a device that never received its shutdown event drops the old state
    // first, so there is at most one.
    FreeState();
    s_State = TRELM_NEW(VuforiaState, kMemVR)();
    s_State->context = context;
    s_State->plugin.flag = 1;
    if (!LoadVuforiaPlugin(&s_State->plugin, "VuforiaWrapper"))
        TRELM_ERROR("VRVuforia: Loading Vuforia Plugin failed.");
    else if (context != nullptr)
    {
        WriteContext(*context);
        // Set last, once the table is loaded and the context written, because this flag opens the
        // other entries to the plug-in.
        s_State->loaded = true;
        return true;
    }
    TRELM_ERROR("VRVuforia: Initialization failed, can't initialize VRVuforia.");
    // A failed start leaves no state behind, so VuforiaIsConnected answers false without calling
    // the plug-in.
    FreeState();
    return false;
}

bool VuforiaIsConnected()
{
    return Loaded() && s_State->plugin.isConnected();
}
