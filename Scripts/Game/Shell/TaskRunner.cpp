/*
 * Holds the delayed tasks in a list made on first use and handles them in two steps: RunAll
 * invokes or marks them, and RemoveDone later drops the marked ones. RunAll itself removes
 * nothing, so its index keeps its place while GUI actions append.
 */
#include "Scripts/Game/Shell/TaskRunner.h"

#include "Platform/Tarnix/List.h"
#include "Scripts/Game/GameNames.h"
#include "Scripts/Game/Shell/DelayedTask.h"

namespace Game
{
Tarnix::List<DelayedTask*>* TaskRunner::Tasks()
{
    // Null until the first call; the other methods go through Tasks() and so need no null check of
    // their own.
    if (tasks == nullptr)
        Tarnix::Collector::StoreReference(&tasks, Tarnix::List<DelayedTask*>::New());
    return tasks;
}

DelayedTask* TaskRunner::Add(DelayedTask* task)
{
    if (task == nullptr)
        return nullptr;
    Tasks()->Add(task);
    return task;
}

int32_t TaskRunner::Count()
{
    return Tasks()->Count();
}

void TaskRunner::RunAll()
{
    Tarnix::List<DelayedTask*>* list = Tasks();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        DelayedTask* task = (*list)[i];
        // Marking a cancelled task done is what gets it removed, since RemoveDone looks at isDone
        // alone.
        if (task->isCancelled || task->isDone || task->guiAction == nullptr)
            task->isDone = true;
        else
            task->guiAction->Invoke();
        // A GUI action may have destroyed the runner with its list.
        if (!TrelmEngine::Object::op_Implicit(this))
            return;
    }
}

void TaskRunner::RemoveDone()
{
    Tarnix::List<DelayedTask*>* list = Tasks();
    // Removing index 2 of 5 shifts only 3 and 4, which were already checked; counting up would
    // skip the task that moves into the gap.
    for (int32_t i = list->Count() - 1; i >= 0; --i)
        if ((*list)[i]->isDone)
            list->RemoveAt(i);
}

void RegisterTaskRunner(Tarnix::Image* game)
{
    Tarnix::List<DelayedTask*>::StaticClass();
    Tarnix::ClassBuilder<TaskRunner> builder(game, GameNames::kNamespace, "TaskRunner");
    builder.Field("tasks", &TaskRunner::tasks, Tarnix::FieldAttributes::Private)
        .Method("Add", &TaskRunner::Add)
        .Method("get_Count", &TaskRunner::Count, TrelmEngine::RegistrationHelpers::kAccessor)
        .Method("RunAll", &TaskRunner::RunAll)
        .Method("RemoveDone", &TaskRunner::RemoveDone)
        .Method("OnGUI", &TaskRunner::OnGUI, Tarnix::MethodAttributes::Private)
        .Method("LateUpdate", &TaskRunner::LateUpdate, Tarnix::MethodAttributes::Private);
    RegisterSingletonStatics<TaskRunner>(builder);
}
} // namespace Game
