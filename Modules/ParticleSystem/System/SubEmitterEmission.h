#pragma once
// One emission into a sub-emitter, made when a parent particle fires one of its records
// (ParticleSystem::TriggerSubEmitter) and carried out by ParticleSystem::EmitFromSubEmitter.

#include "Modules/ParticleSystem/Modules/EmissionModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>

struct SubEmitterEmission
{
    size_t count = 0;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);  // world space
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);  // world space; the emission looks along it
    // The axis of rotation handed on; (near) zero lets the shape choose the new particles' axes.
    Vector3f axis = Vector3f(0.0f, 0.0f, 0.0f);
    // Spreads the first spreadCount particles over the step as the target's own emission does.
    ParticleSystemEmissionState emission;
    size_t spreadCount = 0;
    float step = 0.0f;  // seconds the new particles were born over
    float t0 = 0.0f;    // normalised times of the step's start and end for the start values
    float t1 = 0.0f;
    float age = 0.0f;   // seconds since the event
    InheritedStartValues inherited;
};
