#pragma once
// Groups depth-sorted elements into batches (runs of one material) and sub-batches (runs of
// one texture, clipping and clip rectangle within 65,535 vertices), each sub-batch with its
// own property sheet, and writes the geometry item of every element. Any thread (the batch
// generation job); the batch data's lists belong to it meanwhile.

#include "Modules/UI/CanvasBatchTypes.h"

struct CanvasBatchData;

namespace UI
{
    // elements: count visible elements in draw order. The caller has emptied data's batch
    // list and set its sub-batches in use to 0. linearColors converts the items' colours from
    // sRGB to linear. An element of more than 65,535 vertices fits no sub-batch: it gets an
    // invalid item, its geometry reference is dropped and an error names its renderer (once
    // per renderer and build).
    void GenerateBatches(CanvasBatchData& data, const UIBatchElement* elements, UIGeometryItem* items, int count, bool linearColors);
}
