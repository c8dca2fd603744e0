#pragma once
// The registration of a TrelmAction instance; include only where instances are registered.
#include "Platform/Tarnix/ClassBuilder.h"
#include "Scripts/Engine/Core/Events/TrelmAction.h"

namespace TrelmEngine::Events
{
template<class... T>
Tarnix::Class* TrelmAction<T...>::StaticClass()
{
    static Tarnix::Class* const s_Class =
        Tarnix::ClassBuilder<TrelmAction>(GetActionDefinition(sizeof...(T)), {Tarnix::ClassOf<T>()...})
            .ClassField(&TrelmAction::m_Class)
            .Method("Invoke", static_cast<void (TrelmAction::*)(T...)>(&TrelmAction::Invoke))
            .Get();
    return s_Class;
}
} // namespace TrelmEngine::Events
