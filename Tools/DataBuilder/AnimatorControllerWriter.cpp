/*
 * Turns a controller description into a live AnimatorController in one pass: the runtime builder
 * lays out the constant blob, the blob is checked against the clip count, and then clips, names
 * and blob are handed to the object. The blob is allocated through a wrapper around the
 * controller's own allocator, which adds up the sizes as they are requested. The controller
 * therefore has to exist before the description can be judged, and a refusal destroys it again.
 * Names are gathered from the description separately, since the blob refers to them by hash.
 */
#include "Tools/DataBuilder/AnimatorControllerWriter.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/ObjectFactory.h"

namespace
{
using Description = orvane::ControllerDescription;

// Sums what the builder takes, so the stored size hint is the blob's own.
class MeasuringAllocator final : public RuntimeBaseAllocator
{
public:
    explicit MeasuringAllocator(RuntimeBaseAllocator& inner) : m_Inner(inner) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // Counts the bytes asked for, without alignment padding. Deallocate subtracts nothing, so
        // the total is the sum of all requests: 64 and then 32 bytes give 96.
        m_Total += size;
        return m_Inner.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override { m_Inner.Deallocate(pointer); }
    size_t Total() const { return m_Total; }

private:
    RuntimeBaseAllocator& m_Inner;
    size_t m_Total = 0;
};

void AddName(dynamic_array<AnimatorControllerName>& names, const std::string& text)
{
    // The table is keyed by hash: a name that hashes to 0 gets no entry, and the first text stored
    // for a hash stays, so a tag shared by several states is listed once.
    const uint32_t id = orvane::ControllerConstantBuilder::NameHash(text);
    if (id == 0)
        return;
    for (const AnimatorControllerName& name : names)
        if (name.m_ID == id)
            return;
    AnimatorControllerName& name = names.emplace_back();
    name.m_ID = id;
    name.m_Text = text.c_str();
}

dynamic_array<AnimatorControllerName> NamesOf(const Description& description)
{
    dynamic_array<AnimatorControllerName> names(kMemTempAlloc);
    for (const Description::Parameter& parameter : description.parameters)
        AddName(names, parameter.name);
    for (const Description::StateMachine& machine : description.stateMachines)
    {
        AddName(names, machine.name);
        for (const Description::State& state : machine.states)
        {
            AddName(names, state.name);
            // States are also looked up by full path, so the state "Move" in the machine "Base"
            // adds "Base.Move" beside "Move".
            AddName(names, machine.name + "." + state.name);
            AddName(names, state.tag);
        }
    }
    return names;
}
} // namespace

AnimatorController* AddAnimatorController(const AnimatorControllerDef& def, std::string* error)
{
    AnimatorController* controller = static_cast<AnimatorController*>(
        Object::CreateByType(Object::GetTypeStatic(), AnimatorController::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    controller->Reset();
    controller->SetName(def.name.c_str());
    MeasuringAllocator measure(controller->GetRuntimeAllocator());
    orvane::ControllerConstant* constant = orvane::ControllerConstantBuilder::Build(def.controller, measure);
    const char* refusal = constant == nullptr ? "its description names a state, selector, tree or datum it does not hold" : nullptr;
    // The check dereferences the blob, so it runs only when the builder returned one.
    if (refusal == nullptr)
        refusal = CheckAnimatorControllerData(*constant, uint32_t(def.clipInstanceIDs.size()), StateMachineBehaviourDescription(), 0);
    if (refusal != nullptr)
    {
        *error = "animator controller '" + def.name + "': " + refusal;
        Object::DestroyObject(controller);
        return nullptr;
    }
    dynamic_array<PPtr<AnimationClip>> clips(kMemTempAlloc);
    // The order is kept, because blend trees refer to clips by their position in this list.
    for (int32_t id : def.clipInstanceIDs)
        clips.emplace_back().SetInstanceID(id);
    controller->SetAnimationClips(clips);
    controller->SetNames(NamesOf(def.controller));
    controller->SetControllerConstant(constant, uint32_t(measure.Total()));
    return controller;
}
