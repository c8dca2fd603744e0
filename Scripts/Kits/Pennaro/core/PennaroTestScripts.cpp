/*
 * These scripts let a test trigger work or destruction from inside an engine callback or a queued
 * commit. Those that destroy copy the reference to a local, clear the field and only then call
 * DestroyImmediate. That order matters because the call may destroy the script itself or run its
 * callbacks again. RegisterTestScripts binds the fields and callbacks by name.
 */
#include "Scripts/Kits/Pennaro/core/PennaroTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Scripts/Kits/Pennaro/core/pnroUpdateHub.h"

namespace PennaroTest
{
void TextMeshDouble::ApplyPendingChanges()
{
    ++commits;
    // Cleared before queueing, so the text comes back for one more commit and not without end.
    if (queueAgain)
    {
        queueAgain = false;
        Pennaro::pnroUpdateHub::QueueCommit(this);
    }
    if (TrelmEngine::GameObject* doomed = destroyOnCommit)
    {
        Tarnix::Collector::StoreReference(&destroyOnCommit, nullptr);
        TrelmEngine::Object::DestroyImmediate(doomed);
    }
}

void DestroyTargetOnDestroy::OnDestroy()
{
    if (TrelmEngine::GameObject* doomed = target)
    {
        Tarnix::Collector::StoreReference(&target, nullptr);
        TrelmEngine::Object::DestroyImmediate(doomed);
    }
}

void DestroyTargetOnAwake::Awake()
{
    // Unless armed, waking leaves the target in place, so a component can be added first and set
    // up afterwards.
    if (TrelmEngine::GameObject* doomed = armed ? target : nullptr)
    {
        Tarnix::Collector::StoreReference(&target, nullptr);
        TrelmEngine::Object::DestroyImmediate(doomed);
    }
}

void DestroyTargetOnDisable::OnDisable()
{
    // The target may be a single component as well as a whole game object.
    if (TrelmEngine::Object* doomed = target)
    {
        Tarnix::Collector::StoreReference(&target, nullptr);
        TrelmEngine::Object::DestroyImmediate(doomed);
    }
}

void RegisterTestScripts(Tarnix::Image* game)
{
    Tarnix::ClassBuilder<TextMeshDouble>(game, "", "TextMeshDouble")
        .Field("commits", &TextMeshDouble::commits)
        .Field("queueAgain", &TextMeshDouble::queueAgain)
        .Field("destroyOnCommit", &TextMeshDouble::destroyOnCommit)
        .Method("ApplyPendingChanges", &TextMeshDouble::ApplyPendingChanges);
    Tarnix::ClassBuilder<DestroyTargetOnDestroy>(game, "", "DestroyTargetOnDestroy")
        .Field("target", &DestroyTargetOnDestroy::target)
        .Method("OnDestroy", &DestroyTargetOnDestroy::OnDestroy);
    Tarnix::ClassBuilder<DestroyTargetOnAwake>(game, "", "DestroyTargetOnAwake")
        .Field("armed", &DestroyTargetOnAwake::armed)
        .Field("target", &DestroyTargetOnAwake::target)
        .Method("Awake", &DestroyTargetOnAwake::Awake);
    Tarnix::ClassBuilder<DestroyTargetOnDisable>(game, "", "DestroyTargetOnDisable")
        .Field("target", &DestroyTargetOnDisable::target)
        .Method("OnDisable", &DestroyTargetOnDisable::OnDisable);
}
} // namespace PennaroTest
