#pragma once
// The halo manager's lifetime: it exists from the render manager's creation to its
// destruction. What it draws arrives with the halos.

class HaloManager;

void CreateHaloManager();
void DestroyHaloManager();
// Null outside the render manager's lifetime.
HaloManager* GetHaloManagerPtr();
