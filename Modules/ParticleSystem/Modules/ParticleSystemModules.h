#pragma once
// One instance of each of the 22 module classes, in construction order; destruction runs in
// reverse, and a constructor that fails unwinds the modules already built. The block lives as
// long as its system's particle buffer (render jobs read the modules through it), so the buffer's
// last release destroys it.

#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Modules/ParticleSystem/Modules/CollisionModule.h"
#include "Modules/ParticleSystem/Modules/ColorBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"
#include "Modules/ParticleSystem/Modules/EmissionModule.h"
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/LightsModule.h"
#include "Modules/ParticleSystem/Modules/NoiseModule.h"
#include "Modules/ParticleSystem/Modules/RotationBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/Modules/SizeBySpeedModule.h"
#include "Modules/ParticleSystem/Modules/SizeModule.h"
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/Modules/TrailModule.h"
#include "Modules/ParticleSystem/Modules/TriggerModule.h"
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/Modules/VelocityModule.h"

// The module class names in the stored order (also the reset order): the trail module after
// the lights module.
inline constexpr const char* kParticleModuleNames[22] = {
    "InitialModule",
    "ShapeModule",
    "EmissionModule",
    "SizeModule",
    "RotationModule",
    "ColorModule",
    "UVModule",
    "VelocityModule",
    "InheritVelocityModule",
    "ForceModule",
    "ExternalForcesModule",
    "ClampVelocityModule",
    "NoiseModule",
    "SizeBySpeedModule",
    "RotationBySpeedModule",
    "ColorBySpeedModule",
    "CollisionModule",
    "TriggerModule",
    "SubModule",
    "LightsModule",
    "TrailModule",
    "CustomDataModule",
};

class ParticleSystemModules
{
public:
    explicit ParticleSystemModules(MemLabelId label);

    // A block in 16-byte aligned memory under label, and its destruction there.
    static ParticleSystemModules* Create(MemLabelId label);
    static void Destroy(ParticleSystemModules* modules, MemLabelId label);

    // f(module, class name) for each module in the stored order.
    template<class F>
    void ForEachInStoredOrder(F&& f);
    // The modules in the stored order, each a field named and typed by its class name; a module
    // whose node a checked read does not find keeps its values.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    NoiseModule noise;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    TrailModule trail;
    TriggerModule trigger;
    SubModule sub;
    LightsModule lights;
    CustomDataModule customData;
};

template<class F>
void ParticleSystemModules::ForEachInStoredOrder(F&& f)
{
    f(initial, kParticleModuleNames[0]);
    f(shape, kParticleModuleNames[1]);
    f(emission, kParticleModuleNames[2]);
    f(size, kParticleModuleNames[3]);
    f(rotation, kParticleModuleNames[4]);
    f(color, kParticleModuleNames[5]);
    f(uv, kParticleModuleNames[6]);
    f(velocity, kParticleModuleNames[7]);
    f(inheritVelocity, kParticleModuleNames[8]);
    f(force, kParticleModuleNames[9]);
    f(externalForces, kParticleModuleNames[10]);
    f(clampVelocity, kParticleModuleNames[11]);
    f(noise, kParticleModuleNames[12]);
    f(sizeBySpeed, kParticleModuleNames[13]);
    f(rotationBySpeed, kParticleModuleNames[14]);
    f(colorBySpeed, kParticleModuleNames[15]);
    f(collision, kParticleModuleNames[16]);
    f(trigger, kParticleModuleNames[17]);
    f(sub, kParticleModuleNames[18]);
    f(lights, kParticleModuleNames[19]);
    f(trail, kParticleModuleNames[20]);
    f(customData, kParticleModuleNames[21]);
}
