#pragma once
// The script API's immediate-mode begin and end: the modes of the GL class to the device's
// topologies, drawn with the vertex channels of the pass the last material SetPass applied.
// Main thread, from the GL internal calls.

// Modes 1 lines, 2 line strip, 4 triangles, 5 triangle strip, 7 quads; any other raises the
// script ArgumentException "Invalid mode for GL.Begin: <mode>" and records nothing.
void GLBegin(int mode);
// The device draws what was recorded since GLBegin.
void GLEnd();
