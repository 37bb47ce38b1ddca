#pragma once

namespace platform {

// What a plane is, as phone frameworks tell it: the floor, a table top or a seat (a sofa, a bed),
// or a wall of the room. None: a top too low or too high to be either, or not known.
enum class PlaneClassification { None, Floor, Table, Seat, Wall };

// The text a room file and the logs use for a classification.
const char* PlaneClassificationName(PlaneClassification classification);

// A furniture top's classification from its height above the floor: seat height (a sofa, a
// bed) from 0.25 m, table height from 0.6 m, neither below or above 1.2 m.
PlaneClassification ClassifyTop(float heightAboveFloor);

}  // namespace platform
