#pragma once
// Registers the camera area's classes with the type manager. Before the type indices are built.

void RegisterCameraTypes();
