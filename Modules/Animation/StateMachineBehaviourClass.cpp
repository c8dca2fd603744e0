/*
 * Sets two flags in a script class's cache by testing the class against the script API's behaviour
 * base class and sharing attribute.
 */
#include "Modules/Animation/StateMachineBehaviourClass.h"

#include "Modules/Animation/AnimationScriptingClasses.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"

void MarkStateMachineBehaviourClass(MonoScriptCache* cache)
{
    using namespace AnimationScriptingClasses;
    ScriptingClassPtr behaviour = GetClass(kStateMachineBehaviour);
    ScriptingClassPtr shared = GetClass(kSharedBetweenAnimatorsAttribute);
    ScriptingClassPtr klass = cache->klass;
    // The base class itself does not count. If the lookup gave null, the flag is false.
    cache->isStateMachineBehaviour = behaviour != nullptr && klass != behaviour && Scripting::HasParentClass(klass, behaviour);
    cache->isSharedBetweenAnimators = shared != nullptr && Scripting::ClassHasAttribute(klass, shared);
}
