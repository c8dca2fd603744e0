#pragma once
// The skin-matrix routine of animators without a transform hierarchy: a skinned mesh whose bones
// are no real transforms takes its bone matrices from the animator's evaluated skeleton. The
// renderer fills a record (job-temporary memory, label 3) and hands it to the routine, which fills
// the matrices and frees the record, on a job or on the calling thread; the caller orders it after
// the animator's write pass. The animation module sets the routine while it runs; while the
// pointer is null renderers build no records.

#include <cstdint>

class Animator;
class Matrix4x4f;
class SharedMeshData;
class TransformHierarchy;

struct AnimatorSkinMatricesRecord
{
    Animator* animator;
    const int32_t* boneIndices; // per bone: its node in the animator's avatar skeleton
    int32_t rootBoneIndex;      // the root bone's node
    int32_t boneCount;
    SharedMeshData* sharedMeshData; // its bind poses are applied; may be null
    int32_t raw;                    // non-zero: the skeleton's global matrices as they are
    struct
    {
        TransformHierarchy* hierarchy;
        uint32_t index;
    } transform; // the animator's own transform
    bool releaseSharedMeshData; // the routine drops one reference of sharedMeshData
    Matrix4x4f* output;         // boneCount column-major matrices, 16-byte aligned
};
static_assert(sizeof(AnimatorSkinMatricesRecord) == 72, "the renderer and the routine share the record's layout");

using CalculateAnimatorSkinMatricesFunc = void (*)(AnimatorSkinMatricesRecord* record);

// Null while the animation module is not running.
CalculateAnimatorSkinMatricesFunc GetCalculateAnimatorSkinMatrices();
void SetCalculateAnimatorSkinMatrices(CalculateAnimatorSkinMatricesFunc function);
