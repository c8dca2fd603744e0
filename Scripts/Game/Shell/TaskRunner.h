#pragma once
// TaskRunner: the behaviour the delayed tasks run their coroutines on and that calls their GUI
// actions. An AutoSingleton, so it is made on demand and survives scene loads. Each GUI pass
// walks the list by index, re-reading its length, so a task added during the walk runs in the
// same pass; done tasks leave it in LateUpdate, scanned from the end. Main thread.
#include "Scripts/Game/Shell/Singletons.h"

namespace Tarnix
{
template<class T>
class List;
}

namespace Game
{
class DelayedTask;

class TaskRunner : public AutoSingleton<TaskRunner>
{
    TARNIX_CLASS(TaskRunner, AutoSingleton<TaskRunner>)
public:
    // Appends the task and answers it; a null task is ignored (null).
    DelayedTask* Add(DelayedTask* task);
    int32_t Count();
    // Each GUI pass: a cancelled or done task, or one without a guiAction, is marked done;
    // every other task's guiAction runs (the task decides when it is done).
    void RunAll();
    // Removes the tasks marked done, from the last index down.
    void RemoveDone();
    void OnGUI() { RunAll(); }
    void LateUpdate() { RemoveDone(); }

    Tarnix::List<DelayedTask*>* tasks;

private:
    Tarnix::List<DelayedTask*>* Tasks();
};

void RegisterTaskRunner(Tarnix::Image* game);
} // namespace Game
