#pragma once
// ComponentQuery: the script API's search for components by a managed type object (an engine
// class, a script class or an interface), on one game object, down its children or up its
// parents, for one match or all of them, into a new array or a given script list. Main thread:
// the walk reads the object model without locks.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

#include <cstdint>

class GameObject;

struct ComponentQuery
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr searchType = nullptr; // System.Type
    ScriptingObjectPtr resultList = nullptr; // List<T> or null: results go there instead of a new array
    bool recursive = false;
    bool singleResult = false;
    bool includeInactive = false;
    int32_t searchParents = 0; // 0: the object and its children; 1: the object and its parents
    bool useSearchTypeAsArrayType = false; // else the arrays are of TrelmEngine.Component

    // Single: the first match's wrapper or null. Multiple: a new array, or null when the
    // results went into resultList. A null type ("Type cannot be null.") or an unloaded part of
    // the hierarchy stores its exception in *exception (results found before stay).
    ScriptingObjectPtr Execute(ScriptingExceptionPtr* exception) const;
    // The same; a stored exception is raised into the calling script.
    ScriptingObjectPtr ExecuteOrRaise() const;
};

namespace Scripting
{
    // The first match of a single-result query, or null; a stored exception is raised into the
    // calling script.
    ScriptingObjectPtr GetSingleComponent(GameObject& gameObject, ScriptingObjectPtr searchType, bool recursive, bool includeInactive,
                                          int32_t searchParents);
    // The first component of the type on the game object itself (inactive or not), or null.
    ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, ScriptingObjectPtr searchType);
}
