#pragma once
// The geometry preparation of line and trail renderers: the callbacks of renderer kinds 6 and 5
// that culling results call with a pass's visible renderers and its view, once per camera render
// and per shadow-casting pass. Each resets every renderer's vertex count, schedules one geometry
// job per drawable renderer into one vertex buffer of the pass, and leaves the renderers' draw
// records naming where their vertices will be. Main thread.

class BaseRenderer;
struct CullingCameraInfo;

void PrepareLineRendererGeometry(BaseRenderer* const* renderers, int count, const CullingCameraInfo& info);
void PrepareTrailRendererGeometry(BaseRenderer* const* renderers, int count, const CullingCameraInfo& info);
