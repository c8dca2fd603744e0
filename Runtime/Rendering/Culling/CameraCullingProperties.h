#pragma once
// The camera part of the culling record: clip values, view rectangle and vectors, the matrices
// (a culling matrix that stays a standard projection for oblique ones), the per-eye matrices,
// the shadow culling planes up to the shadow distance, the per-layer distances and the
// camera's identity. Main thread.

class Camera;
struct SceneCullingParameters;

// Runs the camera's culling set-up on the record, then fills its camera part. False, with
// nothing written, when the camera is not valid to render.
bool ExtractCameraCullingProperties(Camera& camera, SceneCullingParameters& parameters);
