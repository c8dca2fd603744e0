#pragma once
// The internal calls of TrelmEngine.ParticleSystem and its MainModule: emit (a count, with
// parameters, one given particle), clear and ask after a system and the systems below it, and
// the start delay. Each call on a system raises NullReferenceException for a null or destroyed
// one and waits for its update work before it reads or changes it. Main thread.

struct InternalCallBindingTable;

const InternalCallBindingTable& GetParticleSystemBindings();
