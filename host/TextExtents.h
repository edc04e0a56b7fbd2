// Measuring the box of a text's string with the host's text box, relative to
// the text's own insertion point and axes.
#pragma once

#include "platform/cad/rx/adsdef.h"

class AcDbText;

/// The lower-left and upper-right corners of the string's box, from its
/// string, style name, height, width factor and obliquing (position,
/// rotation and justification are not part of it). False, corners
/// unchanged, when the style record cannot be opened or the host cannot
/// measure. An empty string gets whatever box the host gives it.
bool TextExtents(const AcDbText* text, ads_point lowerLeft, ads_point upperRight);
