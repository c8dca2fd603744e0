/*
 * Drains a pass's work items on the calling thread, checking for cancellation only between items.
 */
#include "Platform/Enlighten/ThreadGroup.h"

namespace Enlighten
{
    void RunTask(const Task& task)
    {
        bool worked;
        do
            worked = task.worker->RunNextTask(task.index);
        while (worked && !(task.cancellation && task.cancellation->ShouldStop()));
    }
}
