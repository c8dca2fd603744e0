#pragma once
// The per-camera culling job graph: scene culling, the visible renderers grouped by type, the
// light culling with the shadow-culling record and the shadow-casting lights' caster culling
// (their fences stay open for the render), then on the main thread the culling-done
// callbacks, "OnWillRenderObject" and the renderer updates. Main thread.

class BaseRenderer;
class CullResults;
template<class T>
class dynamic_array;

void ScheduleCameraCulling(CullResults& results);
// Schedules the grouping after the scene-culling fence; its fence is the results' grouping
// fence.
void GroupVisibleRenderersByType(CullResults& results);
// Sends "OnWillRenderObject" to each renderer's component in list order with the renderer scene
// locked, so renderers enabled or disabled meanwhile wait. A renderer destroyed by an earlier
// message is skipped.
void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
