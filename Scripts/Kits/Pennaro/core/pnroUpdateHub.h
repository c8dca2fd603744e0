#pragma once
// pnroUpdateHub: the hidden component that batches text-mesh commits, so several changes to one
// text mesh within a frame cost one rebuild. Text meshes queue themselves; every kit camera
// flushes the queue before it culls. The hub lives on a hidden object that survives scene loads;
// a destroyed hub is replaced on the next use. Main thread; the queue is not synchronised.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
template<class T>
class List;
} // namespace Tarnix

namespace Pennaro
{
namespace TE = TrelmEngine;

class pnroUpdateHub : public TE::MonoBehaviour
{
    TARNIX_CLASS(pnroUpdateHub, TE::MonoBehaviour)
public:
    void Ctor();

    // The live hub: the one held, else the first loaded, else a new one on a hidden object.
    static pnroUpdateHub* get_instance();
    // Appends the mesh, duplicates included.
    static void QueueCommit(TE::MonoBehaviour* textMesh);
    static void FlushPending();
    // Commits the meshes queued before the flush began, in queue order, skipping destroyed
    // ones; meshes queued by those commits wait for the next flush.
    void Flush();
    void FlushNow() { Flush(); }
    // Flushes on the next coroutine step.
    void FlushSoon();

    // Held as behaviours: the text mesh's class is registered with the text mesh itself.
    Tarnix::List<TE::MonoBehaviour*>* pendingTextMeshes;

    static inline pnroUpdateHub* hubInstance = nullptr;
};

// The one-step coroutine of FlushSoon.
class pnroFlushStep : public Tarnix::Object
{
    TARNIX_CLASS(pnroFlushStep, Tarnix::Object)
public:
    bool MoveNext();
    Tarnix::Object* GetCurrent() { return nullptr; }
    void Reset() {}

    pnroUpdateHub* hub;
    bool done;
};

inline constexpr char kUpdateHubObjectName[] = "pnroUpdateHub";

void RegisterUpdateHub(Tarnix::Image* game);
} // namespace Pennaro
