#pragma once
// Render nodes of line and trail renderers (rows 6 and 5 of the renderer-type table): a node
// for each visible renderer whose geometry this pass prepared, carrying a copy of its draw
// record, drawn by the dynamic-geometry callbacks. The job fill hands renderers whose materials
// are not in memory to the main thread. RegisterLineRendererCallbacks installs the two rows and
// the two kinds' geometry preparation (start-up, main thread).

void RegisterLineRendererCallbacks();
