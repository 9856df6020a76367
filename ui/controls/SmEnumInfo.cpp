/*
 * Builds the name tables of the smooth controls' enumerations, each a type name followed by its
 * value names. Every table is a function-local static constant, built on the first call and kept
 * for the program's life, so returned references stay valid and concurrent first calls are covered
 * by C++ static initialisation. A table's order is part of its content: reordering or inserting a
 * name moves every later name to a new position.
 */
#include "ui/controls/SmEnumInfo.h"

namespace dcs::smooth {

const TEnumInfo& SmGradientTypeInfo()
{
    // Eleven names: ten fill kinds from gtSolid to gtTexture, then gtNone at the last position,
    // 10.
    static const TEnumInfo info {"TSmGradientType",
                                 {"gtSolid", "gtRadial", "gtVertical", "gtHorizontal", "gtForwardDiagonal",
                                  "gtBackwardDiagonal", "gtAngle", "gtHatch", "gtPath", "gtTexture", "gtNone"}};
    return info;
}

const TEnumInfo& LedValueTypeInfo()
{
    // Two names: vtNormal at position 0 and vtDateTime at position 1.
    static const TEnumInfo info {"TSmoothLedLabelValueType", {"vtNormal", "vtDateTime"}};
    return info;
}

const TEnumInfo& SmoothLabelLocationInfo()
{
    // Ten names: the nine cells of a three-by-three grid row by row from top-left to bottom-right,
    // so plCenterCenter is at position 4, then plCustom at position 9.
    static const TEnumInfo info {"TSmoothLabelLocation",
                                 {"plTopLeft", "plTopCenter", "plTopRight", "plCenterLeft", "plCenterCenter",
                                  "plCenterRight", "plBottomLeft", "plBottomCenter", "plBottomRight", "plCustom"}};
    return info;
}

const TEnumInfo& TrackBarDirectionInfo()
{
    // Two names, dVertical at position 0 and dHorizontal at position 1.
    static const TEnumInfo info {"TSmoothTrackBarDirection", {"dVertical", "dHorizontal"}};
    return info;
}

const TEnumInfo& HatchStyleInfo()
{
    // Fifty-three names, spelled like the engine's HatchStyle constants from HatchStyleHorizontal
    // to HatchStyleSolidDiamond; the percentage names run from 05 to 90 in ascending order.
    static const TEnumInfo info {"HatchStyle",
                                 {"HatchStyleHorizontal",
                                  "HatchStyleVertical",
                                  "HatchStyleForwardDiagonal",
                                  "HatchStyleBackwardDiagonal",
                                  "HatchStyleCross",
                                  "HatchStyleDiagonalCross",
                                  "HatchStyle05Percent",
                                  "HatchStyle10Percent",
                                  "HatchStyle20Percent",
                                  "HatchStyle25Percent",
                                  "HatchStyle30Percent",
                                  "HatchStyle40Percent",
                                  "HatchStyle50Percent",
                                  "HatchStyle60Percent",
                                  "HatchStyle70Percent",
                                  "HatchStyle75Percent",
                                  "HatchStyle80Percent",
                                  "HatchStyle90Percent",
                                  "HatchStyleLightDownwardDiagonal",
                                  "HatchStyleLightUpwardDiagonal",
                                  "HatchStyleDarkDownwardDiagonal",
                                  "HatchStyleDarkUpwardDiagonal",
                                  "HatchStyleWideDownwardDiagonal",
                                  "HatchStyleWideUpwardDiagonal",
                                  "HatchStyleLightVertical",
                                  "HatchStyleLightHorizontal",
                                  "HatchStyleNarrowVertical",
                                  "HatchStyleNarrowHorizontal",
                                  "HatchStyleDarkVertical",
                                  "HatchStyleDarkHorizontal",
                                  "HatchStyleDashedDownwardDiagonal",
                                  "HatchStyleDashedUpwardDiagonal",
                                  "HatchStyleDashedHorizontal",
                                  "HatchStyleDashedVertical",
                                  "HatchStyleSmallConfetti",
                                  "HatchStyleLargeConfetti",
                                  "HatchStyleZigZag",
                                  "HatchStyleWave",
                                  "HatchStyleDiagonalBrick",
                                  "HatchStyleHorizontalBrick",
                                  "HatchStyleWeave",
                                  "HatchStylePlaid",
                                  "HatchStyleDivot",
                                  "HatchStyleDottedGrid",
                                  "HatchStyleDottedDiamond",
                                  "HatchStyleShingle",
                                  "HatchStyleTrellis",
                                  "HatchStyleSphere",
                                  "HatchStyleSmallGrid",
                                  "HatchStyleSmallCheckerBoard",
                                  "HatchStyleLargeCheckerBoard",
                                  "HatchStyleOutlinedDiamond",
                                  "HatchStyleSolidDiamond"}};
    return info;
}

const TEnumInfo& PictureModeInfo()
{
    // Two names: pmStretch at position 0, pmNormal at position 1.
    static const TEnumInfo info {"TPictureMode", {"pmStretch", "pmNormal"}};
    return info;
}

const TEnumInfo& ButtonLayoutInfo()
{
    // Five names: four picture placements, left, right, bottom and top in that order, then blNone
    // at position 4.
    static const TEnumInfo info {"TGDIPButtonLayout",
                                 {"blPictureLeft", "blPictureRight", "blPictureBottom", "blPictureTop", "blNone"}};
    return info;
}

}  // namespace dcs::smooth
