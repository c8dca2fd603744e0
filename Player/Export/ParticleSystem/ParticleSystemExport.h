#pragma once
// The internal calls of TrelmEngine.ParticleSystem and its MainModule: emit (a count, with
// parameters, one given particle), clear and ask after a system and the systems below it, and
// the start delay; and the meshes of TrelmEngine.ParticleSystemRenderer. Each call on a system
// or renderer raises NullReferenceException for a null or destroyed one; those on a system wait
// for its update work before they read or change it. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetParticleSystemBindings();
