/*
 * Gives a plane's classification as text and judges a furniture top by its height; both functions
 * depend on their argument alone.
 */
#include "platform/xr/PlaneClassification.h"

namespace platform {

const char* PlaneClassificationName(PlaneClassification classification) {
    switch (classification) {
        case PlaneClassification::Floor:
            return "floor";
        case PlaneClassification::Table:
            return "table";
        case PlaneClassification::Seat:
            return "seat";
        case PlaneClassification::Wall:
            return "wall";
        case PlaneClassification::None:
            break;
    }
    return "none";
}

PlaneClassification ClassifyTop(float heightAboveFloor) {
    // The limits belong to the upper band or stay inside: 0.25 is a seat, 0.6 and 1.2 are tables.
    if (heightAboveFloor < 0.25f || heightAboveFloor > 1.2f) return PlaneClassification::None;
    return heightAboveFloor < 0.6f ? PlaneClassification::Seat : PlaneClassification::Table;
}

}  // namespace platform
