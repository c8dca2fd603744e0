#pragma once
// The two script class flags state machine behaviours carry in their script cache: the class
// derives from the script API's StateMachineBehaviour, and the class carries its
// SharedBetweenAnimatorsAttribute (one instance serves every animator). Set once per class, when
// its cache is built; the controller playable reads them when it instantiates behaviours.

struct MonoScriptCache;

// The script-cache-created callback the animation module registers at start-up (and removes at
// clean-up). Main thread or a loading thread, as cache building runs.
void MarkStateMachineBehaviourClass(MonoScriptCache* cache);
