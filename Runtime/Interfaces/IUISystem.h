#pragma once
// The canvas UI system as the engine's module-interface registry holds it (SetIUISystem). Its
// one operation has no caller in this engine; the canvas manager implements it as nothing.

class IUISystem
{
public:
    virtual void UnusedOperation() = 0;
    virtual ~IUISystem() = default;
};
