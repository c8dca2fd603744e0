/*
 * Builds the class of an ActionOf instance from the generic definition of its arity and the
 * classes of its type arguments.
 */
#pragma once
// The registration of an ActionOf instance; include only where instances are registered.
#include "Platform/Tarnix/Action.h"
#include "Platform/Tarnix/AsyncResult.h"
#include "Platform/Tarnix/ClassBuilder.h"

namespace Tarnix
{
template<class... T>
Class* ActionOf<T...>::StaticClass()
{
    // Runs once, on the first call, so RegisterActions must come earlier; ActionOf<int32_t> has
    // one type argument and takes Action`1.
    static Class* const s_Class = ClassBuilder<ActionOf>(GetActionDefinition(sizeof...(T)), {ClassOf<T>()...})
                                      .ClassField(&ActionOf::m_Class)
                                      .Method("Invoke", static_cast<void (ActionOf::*)(T...)>(&ActionOf::Invoke))
                                      .Method("BeginInvoke", static_cast<AsyncResult* (ActionOf::*)(T..., AsyncCallback*, Object*)>(&ActionOf::BeginInvoke))
                                      .Method("EndInvoke", &ActionOf::EndInvoke)
                                      .Get();
    return s_Class;
}
} // namespace Tarnix
