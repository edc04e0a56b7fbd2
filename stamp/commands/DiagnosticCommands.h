// The commands for inspecting the stamp data of a drawing (LISTDICT, GETID,
// GETREACTOR), for switching the database reactor on and off
// (STARTREACTOR, STOPREACTOR), and the AutoLISP function PSFIND.
#pragma once

namespace vistag {

void listDict();
void getId();
void getReactor();
void startReactor();
void stopReactor();
/// (PSFIND): a selection set of every stamp text of the drawing, or nil.
int psFind();

} // namespace vistag
