/*
 * Finds a text mesh's commit method by name at run time and invokes it, handing any exception back
 * as a value.
 */
#include "Scripts/Kits/Pennaro/core/TextMeshCommit.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Invocation.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Pennaro
{
void ApplyPendingChanges(TrelmEngine::MonoBehaviour* textMesh, Tarnix::Exception** raised)
{
    *raised = nullptr;
    // The walk starts at the object's own class, so a derived class's method wins over its
    // parent's.
    for (const Tarnix::Class* klass = textMesh->GetClass(); klass != nullptr; klass = klass->GetParent())
        if (const Tarnix::Method* commit = klass->FindOwnMethod("ApplyPendingChanges", 0))
        {
            Tarnix::Invoke(commit, textMesh, nullptr, raised);
            return;
        }
    *raised = Tarnix::Exception::Create(Tarnix::MissingMethodException::StaticClass(), "ApplyPendingChanges");
}
} // namespace Pennaro
