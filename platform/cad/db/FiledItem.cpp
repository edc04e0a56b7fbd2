// Filed values in memory and their result-buffer forms.
#include "platform/cad/db/FiledItem.h"

#include "platform/cad/db/AcDbDwgFiler.h"
#include "platform/cad/db/AcDbOpenObject.h"
#include "platform/cad/ge/AcGePoint2d.h"
#include "platform/cad/ge/AcGePoint3d.h"
#include "platform/cad/ge/AcGeVector2d.h"
#include "platform/cad/ge/AcGeVector3d.h"

#include <cstring>

namespace cad {

// Compares every field, including those the type does not use, so a kBool item with a leftover
// real differs from one without. Code that fills items must leave unused fields at their defaults.
// Reals compare exactly, without a tolerance, and a NaN makes an item unequal even to itself.
bool operator==(const DwgItem& a, const DwgItem& b) {
    return a.type == b.type && a.integer == b.integer && a.real[0] == b.real[0] &&
           a.real[1] == b.real[1] && a.real[2] == b.real[2] && a.bytes == b.bytes &&
           a.handle == b.handle && a.id == b.id;
}

// As for DwgItem, fields that the code's kind does not use take part too, and reals compare
// without a tolerance.
bool operator==(const DxfItem& a, const DxfItem& b) {
    return a.code == b.code && a.integer == b.integer && a.real[0] == b.real[0] &&
           a.real[1] == b.real[1] && a.real[2] == b.real[2] && a.text == b.text && a.id == b.id;
}

// The casts narrow the 64-bit integer back to the filed width. An unsigned 64-bit value is held as
// its signed counterpart and restored by the cast: 2^64 - 1 sits in integer as -1 and is written
// as 2^64 - 1 again.
Acad::ErrorStatus writeDwgItem(AcDbDwgFiler& filer, const DwgItem& item) {
    const double* r = item.real;
    switch (item.type) {
    case DwgItemType::kInt8:
        return filer.writeInt8(static_cast<Adesk::Int8>(item.integer));
    case DwgItemType::kInt16:
        return filer.writeInt16(static_cast<Adesk::Int16>(item.integer));
    case DwgItemType::kInt32:
        return filer.writeInt32(static_cast<Adesk::Int32>(item.integer));
    case DwgItemType::kInt64:
        return filer.writeInt64(item.integer);
    case DwgItemType::kUInt8:
        return filer.writeUInt8(static_cast<Adesk::UInt8>(item.integer));
    case DwgItemType::kUInt16:
        return filer.writeUInt16(static_cast<Adesk::UInt16>(item.integer));
    case DwgItemType::kUInt32:
        return filer.writeUInt32(static_cast<Adesk::UInt32>(item.integer));
    case DwgItemType::kUInt64:
        return filer.writeUInt64(static_cast<Adesk::UInt64>(item.integer));
    case DwgItemType::kBool:
        return filer.writeBool(item.integer != 0);
    case DwgItemType::kDouble:
        return filer.writeDouble(r[0]);
    case DwgItemType::kString:
        return filer.writeString(item.bytes);
    case DwgItemType::kBytes:
        return filer.writeBytes(item.bytes.data(), static_cast<Adesk::UInt32>(item.bytes.size()));
    case DwgItemType::kPoint2d:
        return filer.writePoint2d(AcGePoint2d(r[0], r[1]));
    case DwgItemType::kPoint3d:
        return filer.writePoint3d(AcGePoint3d(r[0], r[1], r[2]));
    case DwgItemType::kVector2d:
        return filer.writeVector2d(AcGeVector2d(r[0], r[1]));
    case DwgItemType::kVector3d:
        return filer.writeVector3d(AcGeVector3d(r[0], r[1], r[2]));
    case DwgItemType::kHandle:
        return filer.writeAcDbHandle(item.handle);
    case DwgItemType::kHardOwnershipId:
        return filer.writeHardOwnershipId(item.id);
    case DwgItemType::kSoftOwnershipId:
        return filer.writeSoftOwnershipId(item.id);
    case DwgItemType::kHardPointerId:
        return filer.writeHardPointerId(item.id);
    case DwgItemType::kSoftPointerId:
        return filer.writeSoftPointerId(item.id);
    }
    // Reached only when type holds a number outside the enum. The filer gets the error as well, so
    // a caller that looks only at filerStatus notices it.
    filer.setFilerStatus(Acad::eFilerError);
    return Acad::eFilerError;
}

/// Longest binary value a filed group may claim.
constexpr Adesk::UInt32 kMaxBinaryGroup = 1u << 20;

// The code goes first because the reader chooses the layout of the value from it. Order and widths
// here must match readDxfItemFromDwg case by case; changing one side alone makes the reader lose
// its place in the data.
Acad::ErrorStatus writeDxfItemToDwg(AcDbDwgFiler& filerRef, const DxfItem& item) {
    AcDbDwgFiler* filer = &filerRef;
    filer->writeInt16(item.code);
    switch (acutResbufKind(item.code)) {
    case ResbufKind::kString:
        return filer->writeString(item.text);
    case ResbufKind::kBinary:
        // The bytes carry no end mark, so their count precedes them: a chunk of 3 bytes is filed
        // as the code, the number 3, then the 3 bytes.
        filer->writeUInt32(static_cast<Adesk::UInt32>(item.text.size()));
        return filer->writeBytes(item.text.data(), static_cast<Adesk::UInt32>(item.text.size()));
    case ResbufKind::kPoint:
        filer->writeDouble(item.real[0]);
        filer->writeDouble(item.real[1]);
        return filer->writeDouble(item.real[2]);
    case ResbufKind::kReal:
        return filer->writeDouble(item.real[0]);
    case ResbufKind::kShort:
        return filer->writeInt16(static_cast<Adesk::Int16>(item.integer));
    case ResbufKind::kLong:
        return filer->writeInt32(static_cast<Adesk::Int32>(item.integer));
    case ResbufKind::kEntityName:
        return filer->writeSoftPointerId(item.id);
    case ResbufKind::kNone:
        break;
    }
    return filer->filerStatus();
}

Acad::ErrorStatus readDxfItemFromDwg(AcDbDwgFiler& filerRef, DxfItem& item) {
    AcDbDwgFiler* filer = &filerRef;
    Adesk::Int16 code = 0;
    // Without a code there is no telling what follows, so the item is left untouched and nothing
    // more is read.
    if (filer->readInt16(&code) != Acad::eOk)
        return filer->filerStatus();
    item.code = code;
    switch (acutResbufKind(code)) {
    case ResbufKind::kString:
        return filer->readString(item.text);
    case ResbufKind::kBinary: {
        Adesk::UInt32 n = 0;
        if (filer->readUInt32(&n) != Acad::eOk)
            return filer->filerStatus();
        // The length comes from the filed data, so it is checked before memory is allocated for
        // it. 1,048,576 bytes are accepted, 1,048,577 are refused with the error set on the filer
        // too.
        if (n > kMaxBinaryGroup) {
            filer->setFilerStatus(Acad::eXdataSizeExceeded);
            return Acad::eXdataSizeExceeded;
        }
        // readBytes fills memory that already exists, so the string gets its full size first.
        item.text.assign(n, '\0');
        return filer->readBytes(item.text.data(), n);
    }
    case ResbufKind::kPoint:
        filer->readDouble(&item.real[0]);
        filer->readDouble(&item.real[1]);
        return filer->readDouble(&item.real[2]);
    case ResbufKind::kReal:
        return filer->readDouble(&item.real[0]);
    case ResbufKind::kShort: {
        // Read into a variable of exactly the filed width, then widened with its sign: a filed -5
        // is -5 in the 64-bit field.
        Adesk::Int16 v = 0;
        Acad::ErrorStatus es = filer->readInt16(&v);
        item.integer = v;
        return es;
    }
    case ResbufKind::kLong: {
        Adesk::Int32 v = 0;
        Acad::ErrorStatus es = filer->readInt32(&v);
        item.integer = v;
        return es;
    }
    case ResbufKind::kEntityName: {
        // The filer's reader takes a soft pointer id, while the item keeps the plain id type,
        // hence the local.
        AcDbSoftPointerId id;
        Acad::ErrorStatus es = filer->readSoftPointerId(&id);
        item.id = id;
        return es;
    }
    case ResbufKind::kNone:
        break;
    }
    // A code without a kind gives no length for its value, so the reader cannot skip to the next
    // group and has to fail here.
    filer->setFilerStatus(Acad::eInvalidResBuf);
    return Acad::eInvalidResBuf;
}

// Only the field that belongs to the code's kind is filled. The others keep their defaults, so two
// buffers with the same code and value give items that compare equal.
DxfItem dxfItemFromResbuf(const resbuf& rb) {
    DxfItem item;
    item.code = rb.restype;
    switch (acutResbufKind(rb.restype)) {
    case ResbufKind::kReal:
        item.real[0] = rb.resval.rreal;
        break;
    case ResbufKind::kPoint:
        for (int i = 0; i < 3; ++i)
            item.real[i] = rb.resval.rpoint[i];
        break;
    case ResbufKind::kShort:
        item.integer = rb.resval.rint;
        break;
    case ResbufKind::kLong:
        item.integer = rb.resval.rlong;
        break;
    case ResbufKind::kString:
        // A std::string must not be built from a null pointer, so a null string is read as an
        // empty one.
        item.text = rb.resval.rstring != nullptr ? rb.resval.rstring : "";
        break;
    case ResbufKind::kBinary:
        // The length is tested before the cast, since a negative one would turn into a huge
        // size_t. A null buffer or a length of 0 or less leaves the text empty.
        if (rb.resval.rbinary.buf != nullptr && rb.resval.rbinary.clen > 0)
            item.text.assign(rb.resval.rbinary.buf,
                             static_cast<std::size_t>(rb.resval.rbinary.clen));
        break;
    case ResbufKind::kEntityName:
        acdbGetObjectId(item.id, rb.resval.rlname);
        break;
    case ResbufKind::kNone:
        break;
    }
    return item;
}

// Clears the whole buffer first, including its link to the next one, so fill a buffer before
// chaining it.
void dxfItemToResbufView(const DxfItem& item, resbuf& rb) {
    std::memset(&rb, 0, sizeof(rb));
    rb.restype = item.code;
    switch (acutResbufKind(item.code)) {
    case ResbufKind::kReal:
        rb.resval.rreal = item.real[0];
        break;
    case ResbufKind::kPoint:
        for (int i = 0; i < 3; ++i)
            rb.resval.rpoint[i] = item.real[i];
        break;
    case ResbufKind::kShort:
        rb.resval.rint = static_cast<short>(item.integer);
        break;
    case ResbufKind::kLong:
        rb.resval.rlong = static_cast<std::int32_t>(item.integer);
        break;
    case ResbufKind::kString:
        // The cast is needed only because resbuf has non-const pointers. Nobody may write through
        // them, as the memory belongs to the item's string; changing that string can also leave
        // the pointer dangling.
        rb.resval.rstring = const_cast<char*>(item.text.c_str());
        break;
    case ResbufKind::kBinary:
        rb.resval.rbinary.clen = static_cast<short>(item.text.size());
        rb.resval.rbinary.buf = const_cast<char*>(item.text.data());
        break;
    case ResbufKind::kEntityName:
        // The null id is written as the name (0, 0) directly, without asking acdbGetAdsName for
        // it.
        if (item.id.isNull()) {
            rb.resval.rlname[0] = 0;
            rb.resval.rlname[1] = 0;
        } else {
            acdbGetAdsName(rb.resval.rlname, item.id);
        }
        break;
    case ResbufKind::kNone:
        break;
    }
}

// Fills the new buffer as a view first, then swaps the borrowed pointers for copies. Afterwards
// the buffer no longer depends on the item and can be released on its own. Returns null when no
// buffer could be made.
resbuf* dxfItemToNewResbuf(const DxfItem& item) {
    resbuf* rb = acutNewRb(item.code);
    if (rb == nullptr)
        return nullptr;
    dxfItemToResbufView(item, *rb);
    // Only strings and binary chunks point into the item. Numbers, points and entity names lie in
    // the buffer itself and are complete after the view. A new kind that holds a pointer needs its
    // own case here, or the release would hit the item's memory.
    switch (acutResbufKind(item.code)) {
    case ResbufKind::kString:
        rb->resval.rstring = acutNewString(item.text.c_str());
        break;
    case ResbufKind::kBinary: {
        // The view has already set clen, so only the pointer is replaced.
        char* copy = new char[item.text.size() + 1];
        std::memcpy(copy, item.text.data(), item.text.size());
        rb->resval.rbinary.buf = copy;
        break;
    }
    default:
        break;
    }
    return rb;
}

} // namespace cad
