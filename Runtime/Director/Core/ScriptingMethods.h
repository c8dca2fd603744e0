#pragma once
// The script behaviour callbacks a class has, looked up once per class by the director
// (DirectorManager::CacheScriptingMethods); null where the class lacks the method.

#include "Runtime/ScriptingBackend/Tarnix/ScriptingTypes.h"

struct ScriptingMethods
{
    ScriptingMethodPtr prepareData = nullptr;
    ScriptingMethodPtr prepareFrame = nullptr;
    ScriptingMethodPtr processFrame = nullptr;
    ScriptingMethodPtr onPlayableDestroy = nullptr;
    ScriptingMethodPtr onPlayableCreate = nullptr;
    ScriptingMethodPtr onBehaviourDelay = nullptr;
    ScriptingMethodPtr onBehaviourPlay = nullptr;
    ScriptingMethodPtr onBehaviourPause = nullptr;
    ScriptingMethodPtr onGraphStart = nullptr;
    ScriptingMethodPtr onGraphStop = nullptr;

    static constexpr int kCount = 10;
    // The names, in the order of the fields.
    static const char* const kNames[kCount];
    ScriptingMethodPtr& operator[](int index) { return (&prepareData)[index]; }
    ScriptingMethodPtr operator[](int index) const { return (&prepareData)[index]; }
};
