/*
 * Finds the components that fit a script type on a game object, and on request down through its
 * children or up through its parents. Execute classifies the type once, lets a walk gather matches
 * in a temporary array, and then returns one wrapper, fills the caller's list or builds an array.
 * Errors go into an exception slot; ExecuteOrRaise raises them only after Execute has returned and
 * its temporary array is gone.
 */
#include "Player/Export/Scripting/ComponentQuery.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ManagedReference/IManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Player/Export/Marshalling/ArrayArguments.h"
#include "Player/Export/Marshalling/ListResult.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
    // The kind decides what is compared: native type records, the class of the script instance, or
    // the interfaces of a managed class.
    enum class SearchKind
    {
        kNative,
        kScriptClass,
        kInterface
    };

    // What a query looks for, classified once.
    struct Search
    {
        SearchKind kind;
        ScriptingClassPtr klass;
        // Set exactly when the kind is kNative, so Matches may use it there without a null test.
        const TypeRecord* nativeType;
    };

    // Null both for a component that hosts no managed object and for a host that has no instance
    // at present; neither can match a script class.
    ScriptingClassPtr ScriptClassOf(Trelm::Component& component)
    {
        IManagedObjectHost* host = IManagedObjectHost::FromObject(&component);
        if (host == nullptr)
            return nullptr;
        ScriptingObjectPtr instance = host->GetManagedReference().GetInstance(component);
        return instance != nullptr ? Scripting::GetObjectClass(instance) : nullptr;
    }

    bool Matches(const Search& search, Trelm::Component& component)
    {
        switch (search.kind)
        {
            case SearchKind::kNative:
                // Compares native type records only, so no managed instance is needed.
                return component.GetType()->IsDerivedFrom(search.nativeType);
            case SearchKind::kScriptClass:
            {
                ScriptingClassPtr klass = ScriptClassOf(component);
                return klass != nullptr && Scripting::HasParentClass(klass, search.klass);
            }
            case SearchKind::kInterface:
            {
                // A script component stands for its script class, any other for its native type's.
                ScriptingClassPtr klass = nullptr;
                // The choice depends on whether the component is a host, not on whether a class
                // was found. A script component without an instance thus matches no interface
                // instead of falling back to its native type's class.
                if (IManagedObjectHost::FromObject(&component) != nullptr)
                    klass = ScriptClassOf(component);
                else if (const MonoManager* manager = GetMonoManager())
                    klass = manager->GetScriptingClassForRuntimeType(component.GetType()->runtimeTypeIndex);
                return klass != nullptr && Scripting::IsSubclassOf(klass, search.klass);
            }
        }
        return false;
    }

    // Holds references to the search, match array and exception slot of the running Execute, so it
    // must not outlive that call.
    struct Walk
    {
        const Search& search;
        bool single;
        bool includeInactive;
        dynamic_array<Object*>& matches;
        ScriptingExceptionPtr* exception;

        // True when the walk is over (a single match found, or the hierarchy is unloaded).
        bool Visit(GameObject& gameObject)
        {
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                Trelm::Component* component = gameObject.GetComponentPtrAtIndex(i);
                if (component == nullptr || !Matches(search, *component))
                    continue;
                // Memory is reserved at the first match, so a visit that finds nothing reserves
                // none.
                if (matches.empty())
                    matches.reserve(10);
                matches.push_back(component);
                if (single)
                    return true;
            }
            return false;
        }

        // Goes depth first and takes a child's own components before its descendants. With
        // children A and B, and A1 below A, the order is A, A1, B. The transform passed in is not
        // visited itself; Execute has done that for the starting object.
        bool Down(Transform& transform)
        {
            for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            {
                Transform& child = transform.GetChild(i);
                GameObject* childObject = child.GetGameObjectPtr();
                if (childObject == nullptr)
                {
                    ScriptingReferenceWrapper::Assign(exception, reinterpret_cast<ScriptingObjectPtr>(Scripting::CreateInvalidOperationException(
                        "Accessing game object transform hiearchy before loading of scene has completed. This is not allowed.")));
                    // True stops every level of the recursion, as a single match does; the
                    // exception slot tells the two endings apart.
                    return true;
                }
                // An inactive child is skipped together with everything below it, so an active A1
                // under an inactive A is not found. The child's own flag is enough because the
                // descent never passes through an inactive child.
                if (!includeInactive && !childObject->IsSelfActive())
                    continue;
                if (Visit(*childObject) || Down(child))
                    return true;
            }
            return false;
        }

        // The object itself is a level like its ancestors: without includeInactive, a level
        // that is not active in the hierarchy contributes nothing.
        void Up(GameObject& start)
        {
            if ((includeInactive || start.IsActive()) && Visit(start))
                return;
            // A starting object without a transform has no parents to climb to, so the loop ends
            // at once.
            for (Transform* level = start.GetTransformPtr() != nullptr ? start.GetTransformPtr()->GetParent() : nullptr; level != nullptr;
                 level = level->GetParent())
            {
                GameObject* levelObject = level->GetGameObjectPtr();
                // A skipped level does not end the climb: above an inactive object, an active
                // parent is still searched. A level without a game object is passed over too,
                // whereas Down reports it as an exception.
                if (levelObject == nullptr || (!includeInactive && !levelObject->IsActive()))
                    continue;
                if (Visit(*levelObject))
                    return;
            }
        }
    };

    // A list's backing array is of the list's own element class (what the list adds later must
    // fit it): a replacement keeps the present array's, and a list without one takes the class
    // of its items field. The search's class only for a list whose field names no array.
    ScriptingClassPtr ListGrowClass(ScriptingObjectPtr list, ScriptingClassPtr elementClass)
    {
        ScriptingArrayPtr items = Marshalling::GetListItems(list);
        if (items != nullptr)
            return Scripting::GetEnumBaseType(Scripting::GetObjectClass(reinterpret_cast<ScriptingObjectPtr>(items)));
        // The declared type of the field stands in when there is no array to take the element
        // class from.
        ScriptingFieldPtr field = Scripting::FindField(Scripting::GetObjectClass(list), "_items");
        ScriptingClassPtr fieldClass = field != nullptr ? Scripting::GetTypeClassOrElementClass(Scripting::GetFieldType(field)) : nullptr;
        return fieldClass != nullptr ? fieldClass : elementClass;
    }
}

// The slot is written only on failure and not cleared here, so the caller must start it at null. A
// null result alone proves no failure: it is also the answer for a single search without a match
// and for results stored in a list.
ScriptingObjectPtr ComponentQuery::Execute(ScriptingExceptionPtr* exception) const
{
    if (searchType == nullptr)
    {
        ScriptingReferenceWrapper::Assign(exception, reinterpret_cast<ScriptingObjectPtr>(Scripting::CreateArgumentException("Type cannot be null.")));
        return nullptr;
    }
    ScriptingClassPtr klass = Scripting::GetClassFromTypeObject(searchType);
    const MonoManager* manager = GetMonoManager();
    // Without a manager or a class there is no native type, and the kind stays kScriptClass unless
    // the class is an interface. A native type takes precedence over the interface test.
    Search search{SearchKind::kScriptClass, klass, manager != nullptr && klass != nullptr ? manager->GetNativeTypeForClass(klass) : nullptr};
    if (search.nativeType != nullptr)
        search.kind = SearchKind::kNative;
    else if (klass != nullptr && Scripting::IsInterface(klass))
        search.kind = SearchKind::kInterface;

    dynamic_array<Object*> matches(kMemTempAlloc);
    // A missing class or game object leaves the matches empty, and the result is still built
    // below.
    if (klass != nullptr && gameObject != nullptr)
    {
        Walk walk{search, singleResult, includeInactive, matches, exception};
        // A single engine type on the object alone needs no walk. Like Visit on the starting
        // object, this lookup does not test whether the object is active.
        if (search.kind == SearchKind::kNative && singleResult && !recursive)
        {
            if (Trelm::Component* found = gameObject->FindComponentByTypeIndex(search.nativeType))
                matches.push_back(found);
        }
        else if (recursive && searchParents == 1)
            walk.Up(*gameObject);
        else if (!walk.Visit(*gameObject) && recursive)
        {
            // Reached only when the visit to the object itself did not end the search. The
            // starting object was searched whatever its active state; includeInactive first
            // matters for its children.
            if (Transform* transform = gameObject->GetTransformPtr())
                walk.Down(*transform);
        }
    }

    // A single result is decided before the list is looked at, so resultList has no effect on such
    // a query.
    if (singleResult)
        return matches.empty() ? nullptr : Scripting::ScriptingWrapperFor(matches[0]);
    ScriptingClassPtr elementClass = useSearchTypeAsArrayType ? klass : GetCoreScriptingClasses().GetClass(CoreScriptingClassSlot::kComponent);
    if (resultList != nullptr)
    {
        // The class passed last is for a replacement backing array, so this list can receive more
        // matches than its present array holds.
        Marshalling::StoreObjectsInList(resultList, matches.data(), matches.size(), ListGrowClass(resultList, elementClass));
        return nullptr;
    }
    return reinterpret_cast<ScriptingObjectPtr>(Marshalling::ObjectArrayResult(elementClass, matches.data(), matches.size()));
}

ScriptingObjectPtr ComponentQuery::ExecuteOrRaise() const
{
    // Starts at null because Execute leaves the slot alone on success.
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = Execute(&exception);
    if (exception != nullptr)
        Scripting::RaiseManagedException(exception);
    return result;
}

namespace Scripting
{
    ScriptingObjectPtr GetSingleComponent(GameObject& gameObject, ScriptingObjectPtr searchType, bool recursive, bool includeInactive,
                                          int32_t searchParents)
    {
        ComponentQuery query;
        query.gameObject = &gameObject;
        query.searchType = searchType;
        query.recursive = recursive;
        query.singleResult = true;
        query.includeInactive = includeInactive;
        query.searchParents = searchParents;
        // Has no effect on a single result, which Execute returns before it chooses an element
        // class.
        query.useSearchTypeAsArrayType = true;
        return query.ExecuteOrRaise();
    }

    // The query itself looks an engine type up directly on the object.
    ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr searchType)
    {
        // With recursive false the search stays on this object, so the last two arguments do not
        // change the answer.
        return GetSingleComponent(gameObject, searchType, false, true, 0);
    }
}
