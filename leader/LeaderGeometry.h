// The geometry of a leader note: the note's paragraphs, where its text goes
// beside the leader's end and how tall it is, the leader's end moved to the
// middle of the text block, and the arrow moved onto the circle or arc that
// was picked.
#pragma once

#include "host/acdb.h"
#include "host/acge.h"

#include <string>

class AcDbDatabase;
class AcDbLeader;
class AcDbMText;

namespace brqldr {

/// Carriage returns removed, each line feed made the paragraph code "\P".
std::string ToMTextParagraphs(const std::string& note);

/// Text height and the gap between the leader's end and its text: DIMTXT
/// and DIMGAP times DIMSCALE, or unscaled when DIMSCALE is 0.
struct NoteSize {
    double height = 0.0;
    double gap = 0.0;
};
NoteSize NoteSizeOf(const AcDbDatabase& db);

/// Where the text goes: a gap to the right of the leader's end with its
/// top-left corner half a line above it when the leader runs to the right
/// (the previous vertex not right of the last), mirrored otherwise, so the
/// first line is centred on the end.
struct NotePlacement {
    int attachment = 1; ///< 1 top left, 3 top right (multiline-text values)
    AcGePoint3d location;
};
NotePlacement PlaceBesideLeader(const AcDbLeader& leader, double gap, double halfHeight);

/// Moves the leader's last vertex up by blockHeight/2 - lineHeight/2, to the
/// middle of a text block whose first line was centred on it.
void CenterLeaderOnText(AcDbLeader& leader, double lineHeight, double blockHeight);

/// Moves the leader's first vertex (the arrow) onto the picked circle or arc,
/// on the line from its centre towards the second vertex; `blockId` is the
/// block reference the curve was picked in (its insertion point moves the
/// centre), or null. Nothing changes for a spline leader, a leader of fewer
/// than two vertices, another kind of curve, a second vertex inside the
/// circle, a direction outside the arc, or a reference scaled unevenly.
/// `leader` is open for write.
void FitLeaderToCurve(AcDbLeader& leader, AcDbObjectId curveId, AcDbObjectId blockId);

} // namespace brqldr
