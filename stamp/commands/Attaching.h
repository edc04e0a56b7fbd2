// Making, changing and breaking the link between a stamp (the slave) and the
// stamp it follows (its master), and how each command flow lets the user
// choose the master.
#pragma once

#include "host/acdb.h"

class AcDbText;
class VistagObj;

namespace vistag {

/// Gives the slave the master's height, rotation, justification, width
/// factor, oblique angle and normal, places it the gap past the master's
/// text and links the two attachments; a master that already had a slave
/// releases it (it stays where it is). A gap of -1.0 asks for it, offering
/// the "Offset" of section "DwgName"; both texts are closed while the user
/// answers and opened again for write afterwards. Both texts come in open
/// for write and go back open; a text that failed to open again is null
/// (after "\nError in SetVistagAttachment function opening Master!" or
/// "...Slave!") and the result is false. On the other failures (the master
/// cannot be measured: "(8)"; an attachment is missing: no message) the
/// slave gets its own properties back.
bool SetVistagAttachment(AcDbText*& master, AcDbText*& slave, double gap);
/// SetVistagAttachment asking for the gap.
bool AttachAskingOffset(AcDbText*& master, AcDbText*& slave);

/// Breaks the slave's link: its master forgets it, it forgets its master
/// (its attachment is `slaveAttachment`). The slave keeps its place.
void DetachStamp(const VistagObj* slave, AcDbObjectId slaveAttachment);

/// Stores a new gap on the slave's master link and has the master's graphics
/// flagged so that the slave moves to it at once. Nothing without a master.
void ChangeOffset(const VistagObj* slave, const char* offsetText);

/// The command flows that choose a master; they differ in how the pick is
/// made and what a cancelled pick or a refused candidate does.
enum class MasterFlow { CreateCommandLine, CreateDialog, ModifyCommandLine, ModifyDialog };

enum class MasterChoice {
    Accepted,
    /// The pick was cancelled ("(6)" already printed for the command-line
    /// modify flow).
    PickCancelled,
    /// Modify, command line: the candidate is the modified stamp's slave
    /// (messages printed, no link).
    Refused,
    /// Cancel at the replace question.
    Cancelled,
};

/// Asks "\nSelect a Plot Stamp entity to attach to: " until a usable master
/// is accepted. `modified` is the text of the stamp being modified (null
/// for a new stamp). On Accepted `master` is its text's id (closed).
MasterChoice chooseMaster(MasterFlow flow, AcDbObjectId modified, AcDbObjectId& master);

} // namespace vistag
