// The default deep and wblock cloning of one object (what
// AcDbObject::deepClone / wblockClone do when a class does not override
// them), installed as the core's clone engine when the library loads.
//
// CLONING ONE OBJECT (source open for read, recorded in the id map):
//   1. A source the map already names (cloned, or mapped to an object of the
//      destination) is not cloned again: eOk with no clone.
//   2. Where the clone goes. With an owner object: into the owner's drawing
//      (a primary entity is appended to an owner block, a primary record
//      added to an owner table; anything else is added to the drawing with
//      the owner as its owner: a dictionary's caller puts it under a key).
//      With an owner database (or none), to the natural place: the
//      destination's counterpart of the source's owner (tables, the
//      named-objects dictionary and the layouts map to the destination's own;
//      an owner not mapped yet is cloned first), under the same dictionary
//      key. An owner that is itself a clone gets its owned objects through
//      the translation of its references.
//   3. A symbol table record whose name the destination table has already,
//      and a dictionary entry whose key it has, follow the map's duplicate
//      record cloning: kDrcIgnore (and kDrcNotApplicable, kDrcUnmangleName)
//      maps the source to the existing one; kDrcReplace overwrites the
//      existing record's fields (blocks are kept as with kDrcIgnore) or
//      replaces the dictionary entry; kDrcMangleName / kDrcXrefMangleName
//      clone under "$0$name" (the first free "$n$name").
//   4. The new object of the source's class reads what the source files
//      through a clone filer; the pair (source, clone, cloned, primary) is
//      assigned; copied(source, clone) goes to the source's reactors.
//   5. The objects the source owns (hard and soft ownership: extension
//      dictionary, dictionary entries, a block's entities, a block
//      reference's attributes) are cloned, not primary, owned by the clone,
//      through their own virtual deepClone / wblockClone; a wblock clone
//      also clones what the source names by hard pointers (layers, styles,
//      blocks of references), each to its natural place. A wblock clone of
//      a named dictionary (not an extension dictionary) brings none of its
//      entries: a plug-in clones the entries it wants into it (the
//      translation puts them under their keys).
//   6. The clone is returned open for write; the caller closes it. The
//      clones of owned objects are closed here.
// References stay the source's until the operation translates them
// (DatabaseCloning.cpp).
#pragma once

#include "platform/cad/db/CloneEngine.h"

namespace cad {

class DefaultCloneEngine final : public CloneEngine {
public:
    Acad::ErrorStatus deepClone(const AcDbObject& source, AcDbObject* pOwner, AcDbObject*& pClone,
                                AcDbIdMapping& idMap, bool isPrimary) override;
    Acad::ErrorStatus wblockClone(const AcDbObject& source, AcRxObject* pOwner, AcDbObject*& pClone,
                                  AcDbIdMapping& idMap, bool isPrimary) override;
};

/// Maps the source drawing's root objects (tables, named-objects and group
/// dictionaries, model and paper space) to the destination's own, unless the
/// map names them already.
void mapRootObjects(AcDbDatabase& source, AcDbDatabase& destination, AcDbIdMapping& idMap);

} // namespace cad
