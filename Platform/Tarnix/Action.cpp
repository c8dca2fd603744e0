/*
 * Registers Action and its four generic definitions with the core library; RegisterActions fills
 * the table that GetActionDefinition reads, so until it has run even a valid arity answers null.
 */
#include "Platform/Tarnix/Action.h"

#include "Platform/Tarnix/AsyncResult.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/ClassFactory.h"

namespace Tarnix
{
namespace
{
Class* s_Definitions[4] = {};
} // namespace

Class* GetActionDefinition(int32_t arity)
{
    return arity >= 1 && arity <= 4 ? s_Definitions[arity - 1] : nullptr;
}

void RegisterActions(Image* corlib)
{
    constexpr uint32_t kFlags = TypeAttributes::Public | TypeAttributes::Sealed;
    // Invoke and BeginInvoke are overloaded through the inherited versions, so the casts choose
    // which address is registered.
    ClassBuilder<Action>(corlib, "System", "Action", kFlags)
        .Method("Invoke", static_cast<void (Action::*)()>(&Action::Invoke))
        .Method("BeginInvoke", static_cast<AsyncResult* (Action::*)(AsyncCallback*, Object*)>(&Action::BeginInvoke))
        .Method("EndInvoke", &Action::EndInvoke);
    const char* names[] = {"Action`1", "Action`2", "Action`3", "Action`4"};
    for (int32_t i = 0; i < 4; ++i)
        s_Definitions[i] = ClassFactory::CreateGenericDefinition(corlib, "System", names[i], i + 1, kFlags);
}
} // namespace Tarnix
