#pragma once
// Boilerplate of an Object-derived class: its static type record, GetType and its factory.
//
//     class TimeManager : public GlobalGameManager
//     {
//         TRELM_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
//     public:
//         explicit TimeManager(MemLabelId label);
//     };
//
// The .cpp side (factory, record, registration) is in ObjectFactory.h.

#include "Runtime/BaseClasses/Object.h"

#define TRELM_DECLARE_OBJECT_CLASS(ClassName, BaseName) \
public: \
    typedef BaseName Super; \
    static const TypeRecord* GetTypeStatic() { return &s_TypeRecord; } \
    const TypeRecord* GetType() const override { return &s_TypeRecord; } \
    static Object* Produce(MemLabelId label, int mode); \
    static TypeRecord s_TypeRecord; \
private:

