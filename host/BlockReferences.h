// Finding the block references that show a given text, so that they can be
// redrawn when the text changes inside their definition.
#pragma once

#include "platform/cad/db/AcDbObjectId.h"

#include <vector>

class AcDbBlockReference;

/// Whether the reference's block definition holds the text, directly or
/// inside nested references. A failure while walking (the definition, the
/// iterator or an entity cannot be opened) is printed and counts as
/// containing the text, so that callers redraw rather than miss a
/// reference.
bool BlockContains(const AcDbBlockReference* reference, AcDbObjectId textId);

/// Flags for redrawing every block reference of model space whose
/// definition holds the text. References in paper space are left alone.
void RefreshReferencesTo(AcDbObjectId textId);

/// The same for several texts in one walk of model space: each reference
/// that holds any of them is flagged once. Nothing happens for an empty
/// list.
void RefreshReferencesTo(const std::vector<AcDbObjectId>& textIds);
