#pragma once
// The module settings animation may drive, one bindings object per module class: a table of
// rows (the property's path, bool or float, how it is read and written, in index order), each
// path registered by its CRC-32 with the row's index. Reads return the setting as a float (a bool
// 1 or 0) without waiting; every write first waits for the system's update job and then stores
// the value with the field's limit, rebuilding a curve's fast form. Main thread.

#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IParticleSystemModulePropertyBindings;
class ParticleSystem;
class ParticleSystemModules;
struct TypeRecord;

struct PropertyBindingEntry
{
    int32_t hash;
    IParticleSystemModulePropertyBindings* bindings;
    const TypeRecord* valueType;
    int32_t propertyIndex;
};

class IParticleSystemModulePropertyBindings
{
public:
    // One entry per row, in row order.
    virtual void RegisterProperties(dynamic_array<PropertyBindingEntry>& entries) = 0;
    // The setting of the row; 0 for an index outside the table.
    virtual float GetValue(const ParticleSystem& system, int32_t index) const = 0;
    // Waits for the system's job, then stores; nothing for an index outside the table.
    virtual void SetValue(ParticleSystem& system, int32_t index, float value) const = 0;
    // The row's path; null outside the table.
    virtual const char* GetPath(int32_t index) const = 0;

protected:
    ~IParticleSystemModulePropertyBindings() = default;
};

// One bindable setting.
struct ParticlePropertyRow
{
    const char* path;
    bool isBool;
    float (*get)(const ParticleSystemModules& modules);
    void (*set)(ParticleSystemModules& modules, float value);
};

// A module's bindings over its rows.
class ParticleModulePropertyTable : public IParticleSystemModulePropertyBindings
{
public:
    ParticleModulePropertyTable(const ParticlePropertyRow* rows, int32_t count) : m_Rows(rows), m_Count(count) {}
    void RegisterProperties(dynamic_array<PropertyBindingEntry>& entries) override;
    float GetValue(const ParticleSystem& system, int32_t index) const override;
    void SetValue(ParticleSystem& system, int32_t index, float value) const override;
    const char* GetPath(int32_t index) const override { return index >= 0 && index < m_Count ? m_Rows[index].path : nullptr; }

protected:
    ~ParticleModulePropertyTable() = default;

private:
    const ParticlePropertyRow* m_Rows;
    int32_t m_Count;
};

#define TRELM_PARTICLE_PROPERTY_BINDINGS(Name)                       \
    class Name final : public ParticleModulePropertyTable          \
    {                                                               \
    public:                                                         \
        Name();                                                     \
    };

TRELM_PARTICLE_PROPERTY_BINDINGS(ClampVelocityModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(CollisionModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(ColorBySpeedModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(ColorModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(CustomDataModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(EmissionModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(ExternalForcesModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(ForceModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(InheritVelocityModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(LightsModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(NoiseModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(RotationBySpeedModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(RotationModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(ShapeModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(SizeBySpeedModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(SizeModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(TrailModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(TriggerModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(UVModulePropertyBindings)
TRELM_PARTICLE_PROPERTY_BINDINGS(VelocityModulePropertyBindings)

#undef TRELM_PARTICLE_PROPERTY_BINDINGS

// The system's "looping", "simulationSpeed" and "startDelay" (indices 0-2), then the initial
// module's rows.
class InitialModulePropertyBindings final : public IParticleSystemModulePropertyBindings
{
public:
    static constexpr int32_t kMainSettingCount = 3;
    InitialModulePropertyBindings();
    void RegisterProperties(dynamic_array<PropertyBindingEntry>& entries) override;
    float GetValue(const ParticleSystem& system, int32_t index) const override;
    void SetValue(ParticleSystem& system, int32_t index, float value) const override;
    const char* GetPath(int32_t index) const override;

private:
    class ModuleRows final : public ParticleModulePropertyTable
    {
    public:
        using ParticleModulePropertyTable::ParticleModulePropertyTable;
    };
    ModuleRows m_Module;
};
