// A drawing: owner of every object (behind ids and handles), the root
// tables and dictionaries, the header variables, the database reactors,
// and the entry points of the file, clone and undo engines.
#pragma once

#include "platform/cad/db/AcDbConstants.h"
#include "platform/cad/db/AcDbHandle.h"
#include "platform/cad/db/AcDbObjectId.h"
#include "platform/cad/db/ErrorStatus.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/rx/AcRxObject.h"
#include "platform/cad/rx/AdeskTypes.h"

#include <memory>

class AcDbBlockTable;
class AcDbDatabaseReactor;
class AcDbDictionary;
class AcDbIdMapping;
class AcDbLayerTable;
class AcDbObject;
class AcDbRegAppTable;
class AcDbTextStyleTable;
class AcGeMatrix3d;
namespace cad {
class UndoRecorder;
struct DatabaseImpl;
struct DbInternals;
} // namespace cad

class AcDbDatabase : public AcRxObject {
    ACRX_DECLARE_MEMBERS(AcDbDatabase);

public:
    /// buildDefaultDrawing: the objects every drawing has (block table with
    /// "*MODEL_SPACE" and "*PAPER_SPACE", layer table with "0", text style
    /// table with "STANDARD", regapp table with "ACAD", named-objects
    /// dictionary with "ACAD_GROUP"). Without it the database is empty, for
    /// readDwgFile and the DXF reader, which build these from the file.
    /// noDocument is accepted for the host's signature and has no effect.
    explicit AcDbDatabase(Adesk::Boolean buildDefaultDrawing = true,
                          Adesk::Boolean noDocument = false);
    /// Sends goodbye to database reactors, then to the reactors of every
    /// object, then deletes every object. Stops being the working database.
    ~AcDbDatabase() override;
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    // --- objects ----------------------------------------------------------
    /// Adds a new object: it gets an id and the next handle and stays open
    /// for write (the caller closes it, which sends objectAppended). The
    /// owner is the caller's to set (containers do it). eAlreadyInDb,
    /// eNullObjectPointer; eNullHandle when the seed has passed the last
    /// handle (no handle is left: handle 0 is never given).
    [[nodiscard]] Acad::ErrorStatus addAcDbObject(AcDbObjectId& objId, AcDbObject* pObj);
    [[nodiscard]] Acad::ErrorStatus addAcDbObject(AcDbObject* pObj);
    /// The id of a handle. With createIfNotFound a missing handle gets an
    /// id without an object (a forward reference of a file being read; the
    /// object is bound to it when it is added with that handle). eUnknownHandle
    /// when absent and not created, eNullHandle for the null handle.
    [[nodiscard]] Acad::ErrorStatus getAcDbObjectId(AcDbObjectId& retId,
                                                    Adesk::Boolean createIfNotFound,
                                                    const AcDbHandle& objHandle,
                                                    Adesk::UInt32 xRefId = 0);
    /// Number of ids ever made in this database (erased objects included).
    Adesk::Int32 approxNumObjects() const;

    // --- root objects -------------------------------------------------------
    AcDbObjectId blockTableId() const;
    AcDbObjectId layerTableId() const;
    AcDbObjectId textStyleTableId() const;
    AcDbObjectId regAppTableId() const;
    AcDbObjectId namedObjectsDictionaryId() const;
    /// "ACAD_GROUP" of the named-objects dictionary.
    AcDbObjectId groupDictionaryId() const;
    /// The current space's record: paper space when TILEMODE is 0, else
    /// model space.
    AcDbObjectId currentSpaceId() const;
    AcDbObjectId modelSpaceId() const;
    AcDbObjectId paperSpaceId() const;
    [[nodiscard]] Acad::ErrorStatus getBlockTable(AcDbBlockTable*& pTable,
                                                  AcDb::OpenMode mode) const;
    [[nodiscard]] Acad::ErrorStatus getLayerTable(AcDbLayerTable*& pTable,
                                                  AcDb::OpenMode mode) const;
    [[nodiscard]] Acad::ErrorStatus getTextStyleTable(AcDbTextStyleTable*& pTable,
                                                      AcDb::OpenMode mode) const;
    [[nodiscard]] Acad::ErrorStatus getRegAppTable(AcDbRegAppTable*& pTable,
                                                   AcDb::OpenMode mode) const;
    [[nodiscard]] Acad::ErrorStatus getSymbolTable(AcDbBlockTable*& pTable,
                                                   AcDb::OpenMode mode) const {
        return getBlockTable(pTable, mode);
    }
    [[nodiscard]] Acad::ErrorStatus getSymbolTable(AcDbLayerTable*& pTable,
                                                   AcDb::OpenMode mode) const {
        return getLayerTable(pTable, mode);
    }
    [[nodiscard]] Acad::ErrorStatus getSymbolTable(AcDbTextStyleTable*& pTable,
                                                   AcDb::OpenMode mode) const {
        return getTextStyleTable(pTable, mode);
    }
    [[nodiscard]] Acad::ErrorStatus getSymbolTable(AcDbRegAppTable*& pTable,
                                                   AcDb::OpenMode mode) const {
        return getRegAppTable(pTable, mode);
    }
    [[nodiscard]] Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& pDict,
                                                              AcDb::OpenMode mode) const;
    [[nodiscard]] Acad::ErrorStatus getGroupDictionary(AcDbDictionary*& pDict,
                                                       AcDb::OpenMode mode) const;

    // --- reactors -----------------------------------------------------------
    /// Not owned; adding one twice adds it once. Remove before deleting.
    void addReactor(AcDbDatabaseReactor* pReactor) const;
    void removeReactor(AcDbDatabaseReactor* pReactor) const;

    // --- header variables ---------------------------------------------------
    // Typed access; by-name access for system variables and the DXF HEADER
    // is in HeaderVariables.h. Setters notify headerSysVarWillChange /
    // headerSysVarChanged and answer eInvalidInput for values out of range.
    double dimscale() const;
    Acad::ErrorStatus setDimscale(double value);
    double dimtxt() const;
    Acad::ErrorStatus setDimtxt(double value);
    double dimgap() const;
    Acad::ErrorStatus setDimgap(double value);
    double dimasz() const;
    Acad::ErrorStatus setDimasz(double value);
    /// Colour index of dimension text: 0 by block (default), 256 by layer.
    Adesk::UInt16 dimclrt() const;
    Acad::ErrorStatus setDimclrt(Adesk::UInt16 value);
    double textsize() const;
    Acad::ErrorStatus setTextsize(double value);
    /// The current text style record; "STANDARD" in a new drawing.
    AcDbObjectId textstyle() const;
    Acad::ErrorStatus setTextstyle(AcDbObjectId styleId);
    /// Linear units (1..5) and their precision (0..8); angular units (0..4)
    /// and precision (0..8).
    Adesk::Int16 lunits() const;
    Acad::ErrorStatus setLunits(Adesk::Int16 value);
    Adesk::Int16 luprec() const;
    Acad::ErrorStatus setLuprec(Adesk::Int16 value);
    Adesk::Int16 aunits() const;
    Acad::ErrorStatus setAunits(Adesk::Int16 value);
    Adesk::Int16 auprec() const;
    Acad::ErrorStatus setAuprec(Adesk::Int16 value);
    /// True (1) in model space, false (0) when a layout is current.
    Adesk::Boolean tilemode() const;
    Acad::ErrorStatus setTilemode(Adesk::Boolean value);
    /// The current layer record; "0" in a new drawing.
    AcDbObjectId clayer() const;
    Acad::ErrorStatus setClayer(AcDbObjectId layerId);
    AcGePoint3d insbase() const;
    Acad::ErrorStatus setInsbase(const AcGePoint3d& value);
    AcGePoint3d extmin() const;
    Acad::ErrorStatus setExtmin(const AcGePoint3d& value);
    AcGePoint3d extmax() const;
    Acad::ErrorStatus setExtmax(const AcGePoint3d& value);
    AcGePoint2d limmin() const;
    Acad::ErrorStatus setLimmin(const AcGePoint2d& value);
    AcGePoint2d limmax() const;
    Acad::ErrorStatus setLimmax(const AcGePoint2d& value);
    double ltscale() const;
    Acad::ErrorStatus setLtscale(double value);
    /// The current view of the model: the world point at its centre and the
    /// height it shows (VIEWCTR and VIEWSIZE, the active viewport's). A new
    /// drawing shows its limits. Changes notify as header variables do; the
    /// size must be a positive finite number, the centre finite.
    AcGePoint3d viewctr() const;
    Acad::ErrorStatus setViewctr(const AcGePoint3d& value);
    double viewsize() const;
    Acad::ErrorStatus setViewsize(double value);
    /// Mirroring keeps texts readable when false (the default).
    Adesk::Boolean mirrtext() const;
    Acad::ErrorStatus setMirrtext(Adesk::Boolean value);
    /// Colour index of new entities; 256 by layer (default).
    Adesk::UInt16 cecolor() const;
    Acad::ErrorStatus setCecolor(Adesk::UInt16 value);
    /// Linetype of new entities by name: "ByLayer" (default), "ByBlock",
    /// "Continuous", a linetype record of the drawing or a standard
    /// linetype (DASHED, HIDDEN, CENTER...); eKeyNotFound for other names.
    const char* celtype() const;
    Acad::ErrorStatus setCeltype(const char* name);
    /// Linetype scale of new entities; 1 by default, must be positive.
    double celtscale() const;
    Acad::ErrorStatus setCeltscale(double value);
    /// The next handle to give out. Setting it below the highest handle in
    /// use answers eInvalidInput (handles must stay unique).
    AcDbHandle handseed() const;
    Acad::ErrorStatus setHandseed(const AcDbHandle& value);
    /// The code page name of the drawing's texts ("ANSI_1252" by default).
    const char* dwgcodepage() const;
    Acad::ErrorStatus setDwgcodepage(const char* value);

    // --- files (the persistence engine, platform/cad/db/persist/) -----------
    /// Reads a native drawing into this database, which must be empty (built
    /// without the default drawing). On failure lastFileError() says what was
    /// wrong, in which file, where, and the database holds a partial drawing
    /// to be discarded: read into a new database and swap on success.
    [[nodiscard]] Acad::ErrorStatus readDwgFile(const char* fileName);
    /// Writes the drawing atomically (temporary file, flush, <name>.bak of
    /// the previous file, rename) and makes fileName the drawing's name. On
    /// failure the previous file is untouched and lastFileError() says why.
    [[nodiscard]] Acad::ErrorStatus saveAs(const char* fileName);
    /// saveAs under the current file name; eNotApplicable without one.
    [[nodiscard]] Acad::ErrorStatus save();
    /// The file the drawing was read from or last saved to ("" for none).
    Acad::ErrorStatus getFilename(const char*& pOutput) const;
    void setFilename(const char* fileName);
    /// The message of the last failed file operation; "" after a success.
    const char* lastFileError() const;
    void setLastFileError(const char* message);

    // --- cloning (the clone engine, platform/cad/db/persist/) ---------------
    /// Deep-clones the objects into owner (same database), recording pairs
    /// in idMap (context kDcCopy unless set); then translates references
    /// unless deferXlation.
    [[nodiscard]] Acad::ErrorStatus deepCloneObjects(AcDbObjectIdArray& objectIds,
                                                     AcDbObjectId& owner, AcDbIdMapping& idMap,
                                                     Adesk::Boolean deferXlation = false);
    /// Wblock-clones objects of another database into owner of this one.
    [[nodiscard]] Acad::ErrorStatus wblockCloneObjects(AcDbObjectIdArray& objectIds,
                                                       AcDbObjectId& owner, AcDbIdMapping& idMap,
                                                       AcDb::DuplicateRecordCloning drc,
                                                       Adesk::Boolean deferXlation = false);
    /// Inserts the source drawing as a new block named pBlockName.
    [[nodiscard]] Acad::ErrorStatus insert(AcDbObjectId& blockId, const char* pBlockName,
                                           AcDbDatabase* pDb,
                                           Adesk::Boolean preserveSourceDatabase = true);
    /// Merges the source drawing's tables and model space into this one,
    /// its entities transformed by xform.
    [[nodiscard]] Acad::ErrorStatus insert(const AcGeMatrix3d& xform, AcDbDatabase* pDb,
                                           Adesk::Boolean preserveSourceDatabase = true);
    /// A new database (the caller deletes it) with the objects and what they
    /// need, based at basePoint.
    [[nodiscard]] Acad::ErrorStatus wblock(AcDbDatabase*& pOutputDb,
                                           const AcDbObjectIdArray& outObjIds,
                                           const AcGePoint3d& basePoint,
                                           AcDb::DuplicateRecordCloning drc);
    /// A new database whose model space is the block's contents.
    [[nodiscard]] Acad::ErrorStatus wblock(AcDbDatabase*& pOutputDb, AcDbObjectId blockId);
    /// A new database holding a copy of the whole drawing.
    [[nodiscard]] Acad::ErrorStatus wblock(AcDbDatabase*& pOutputDb);

    // --- undo ----------------------------------------------------------------
    /// The undo engine of this database; null when none is installed.
    cad::UndoRecorder* undoRecorder() const;
    void setUndoRecorder(std::unique_ptr<cad::UndoRecorder> recorder);
    /// While disabled, writes are not recorded for undo.
    void disableUndoRecording(Adesk::Boolean disable);
    Adesk::Boolean undoRecording() const;

    /// The drawing's serial number in this process (word 1 of ads names).
    long serialNumber() const;

private:
    friend struct cad::DbInternals;
    std::unique_ptr<cad::DatabaseImpl> m_impl;
};
