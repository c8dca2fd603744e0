#pragma once
// A component that prints the application messages it receives ("OnApplicationPause true"),
// counting the pause messages, for the life-cycle tests.

#include "Runtime/BaseClasses/Component.h"

class ApplicationMessageLog : public Component
{
    TRELM_DECLARE_OBJECT_CLASS(ApplicationMessageLog, Component)
public:
    explicit ApplicationMessageLog(MemLabelId label) : Component(label) {}

    static int s_PauseTrue;
    static int s_PauseFalse;
    static int s_Focus;
    // The receiver destroys its game object on the next pause message.
    static bool s_DestroyOnPause;
};

void RegisterApplicationMessageLogType();
