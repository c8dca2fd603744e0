/*
 * Creates the canvas UI's four generic definitions and keeps them in file-local pointers that the
 * getters hand out. The getters return null until RegisterCanvasUIGenerics has run, so it must
 * come before any use of an instance. The remaining functions give generic code one shared place
 * for its exceptions and log messages.
 */
#include "Scripts/Engine/UI/CanvasUIGenerics.h"

#include "Platform/Tarnix/ClassFactory.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/MetadataFlags.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/UI/CanvasUITexts.h"

namespace CanvasUI
{
namespace
{
Tarnix::Class* s_InstancePool = nullptr;
Tarnix::Class* s_IndexedList = nullptr;
Tarnix::Class* s_TweenDriver = nullptr;
Tarnix::Class* s_TweenRoutine = nullptr;
} // namespace

Tarnix::Class* GetInstancePoolDefinition()
{
    return s_InstancePool;
}

Tarnix::Class* GetIndexedListDefinition()
{
    return s_IndexedList;
}

Tarnix::Class* GetTweenDriverDefinition()
{
    return s_TweenDriver;
}

Tarnix::Class* GetTweenRoutineDefinition()
{
    return s_TweenRoutine;
}

// The number after the backquote in each name is the count of type parameters and has to agree
// with the argument that follows it. Another call would replace the pointers the getters return.
void RegisterCanvasUIGenerics(Tarnix::Image* image)
{
    using Tarnix::ClassFactory;
    namespace TypeAttributes = Tarnix::TypeAttributes;
    s_InstancePool = ClassFactory::CreateGenericDefinition(image, kNamespace, "InstancePool`1", 1, TypeAttributes::NotPublic);
    s_IndexedList = ClassFactory::CreateGenericDefinition(image, kNamespace, "IndexedList`1", 1, TypeAttributes::NotPublic);
    s_TweenDriver = ClassFactory::CreateGenericDefinition(image, kNamespace, "TweenDriver`1", 1, TypeAttributes::NotPublic);
    s_TweenRoutine = ClassFactory::CreateGenericDefinition(image, kNamespace, "TweenRoutine`1", 1, TypeAttributes::NotPublic);
}

// Does not return; the caller's code after it is never reached.
void RaiseIndexedListInsert()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), kIndexedListInsert);
}

void RaiseIndexedListEnumeration()
{
    Tarnix::RaiseNew(Tarnix::NotImplementedException::StaticClass(), kIndexedListEnumeration);
}

void RaiseTweenRoutineReset()
{
    Tarnix::RaiseNew(Tarnix::NotSupportedException::StaticClass(), kTweenRoutineReset);
}

// Unlike the raises above, this returns, so the caller carries on after the message.
void LogPoolDoubleRelease()
{
    TrelmEngine::Debug::LogError(Tarnix::String::New(kPoolDoubleRelease));
}

void LogTweenWithoutContainer()
{
    TrelmEngine::Debug::LogWarning(Tarnix::String::New(kTweenWithoutContainer));
}
} // namespace CanvasUI
