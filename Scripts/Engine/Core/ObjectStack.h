#pragma once
// The immediate-mode GUI's stack of objects: the class library's stack under the engine's name.
#include "Platform/Tarnix/Stack.h"

namespace TrelmEngine
{
class ObjectStack : public Tarnix::Stack
{
    TARNIX_CLASS(ObjectStack, Tarnix::Stack)
public:
    void Ctor() { Tarnix::Stack::Ctor(); }
};

void RegisterObjectStack(Tarnix::Image* coreModule);
} // namespace TrelmEngine
