#pragma once
// LODGroupManager: one compact record per LOD group, kept in step with the groups' transforms,
// and per camera the LOD mask and fade value of every group. A mask has bit i set while LOD i
// is shown; two adjacent bits are a cross-fade whose fade value is the weight of the more
// detailed LOD; the bit just past the last LOD alone means the group has faded to culled.
//
//   Records ......... AddLODGroup / RemoveLODGroup / UpdateLODGroupParameters
//   Transforms ...... UpdateTransforms (each frame before culling)
//   Cameras ......... CalculateLODMasks / GarbageCollectCameraLODData / RemoveCameraLODData
//   Renderers ....... ComputeRendererLODFade
//
// Main thread, except the move job inside UpdateTransforms.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class LODGroup;
class Transform;

constexpr int kMaximumLODLevels = 8;

struct LODGroupRecord
{
    Vector3f referencePoint = Vector3f::zero;
    // The group's size times the largest absolute lossy world scale component.
    float worldSize = 0.0f;
    float cullDistance = 0.0f;
    int32_t lodCount = 0;
    float distances[kMaximumLODLevels] = {};
    // 0 no fade, > 0 the width of the band at the LOD's far end, or one of the bit patterns
    // of LODFadeEncoding.
    float fadeParameters[kMaximumLODLevels] = {};
    LODGroup* group = nullptr;
    // Not 0: shown regardless of distance.
    uint8_t forcedMask = 0;
};

// The bit patterns a fade parameter may hold instead of a number.
enum LODFadeEncoding : uint32_t
{
    // Negative zero: the LOD fades across its whole range.
    kLODFadeAcrossRange = 0x80000000u,
    kLODFadeAnimated = 0x80000001u,
    // Animated, and the LOD can be faded into from the previous, more detailed one.
    kLODFadeAnimatedFromPrevious = 0x80000003u,
};

struct LODCameraParameters
{
    bool orthographic = false;
    Vector3f position = Vector3f::zero;
    // Degrees.
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
};

struct CameraLODData
{
    int32_t cameraInstanceID = 0;
    // Seconds since start-up of the last evaluation.
    double lastTime = -1.0;
    dynamic_array<uint8_t> masks { kMemRenderer };
    dynamic_array<float> fades { kMemRenderer };
};

// One camera's answer: arrays indexed by group index, valid until the next change of groups.
struct LODMasks
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
};

class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // The manager's LOD data set: what a scene node's LOD data index selects.
    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    // A fresh record for the group; its group index (>= 1).
    int32_t AddLODGroup(LODGroup& group);
    // Moves the last record into the freed place and tells that group its new index.
    void RemoveLODGroup(int32_t groupIndex);
    // Fills the record from the group's LODs (the 8-bit mask limit is warned about here).
    void UpdateLODGroupParameters(int32_t groupIndex, const LODGroup& group, const Vector3f& referencePoint, float worldSize);
    void SetForcedMask(int32_t groupIndex, uint8_t mask);
    // Any thread, one writer per record (the move job).
    void SetReferencePoint(int32_t groupIndex, const Vector3f& point);
    size_t GetRecordCount() const { return m_Records.size(); }
    const LODGroupRecord& GetRecord(int32_t groupIndex) const { return m_Records[size_t(groupIndex)]; }

    // Moved groups get their reference points (a job); rescaled ones their whole record.
    void UpdateTransforms();
    // Starts or stops the two transform systems' interest in the group's transform.
    void SetTransformInterest(Transform& transform, bool interested);

    // At most once a real millisecond per camera; deltaTime drives the animated cross-fades.
    LODMasks CalculateLODMasks(int32_t cameraInstanceID, const LODCameraParameters& camera, float deltaTime);
    // Drops the records of cameras that have not asked for longer than the cross-fade time.
    void GarbageCollectCameraLODData();
    void RemoveCameraLODData(int32_t cameraInstanceID);
    size_t GetCameraLODDataCount() const { return m_CameraLODData.size(); }

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    // Seconds.
    float GetCrossFadeDuration() const { return m_CrossFadeDuration; }

private:
    CameraLODData& FindOrCreateCameraLODData(int32_t cameraInstanceID);

    int32_t m_ManagerIndex;
    dynamic_array<LODGroupRecord> m_Records;
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_CrossFadeDuration = 0.5f;
    dynamic_array<CameraLODData*> m_CameraLODData;
};

// One group's mask and fade for relative distance b (Algorithms of the manager, exposed for
// the direct benchmark and the tests).
void EvaluateLODGroup(const LODGroupRecord& record, float relativeDistance, int32_t firstLOD, float step, uint8_t& mask, float& fade);

// The fade a renderer in LODs rendererMask hands its shader while its group shows groupMask:
// negative across a single LOD, kept away from 0, 0.5 and 1 during a cross-fade, else 0.
float ComputeRendererLODFade(uint8_t rendererMask, uint8_t groupMask, float fade);

void InitializeLODGroupManager();
void CleanupLODGroupManager();
// Null outside its lifetime.
LODGroupManager* GetLODGroupManagerPtr();
LODGroupManager& GetLODGroupManager();
