// Encoding of a proxy's DWG values for ACAD_PROXY_OBJECT / ACAD_PROXY_ENTITY.
#include "platform/cad/dxf/ProxyData.h"

#include "platform/cad/db/AcDbDatabase.h"

#include <cstring>

namespace cad::dxf {

namespace {

using cad::DwgItemType;

// Turns a proxy's typed values into one byte stream and back. Encoding writes a type byte and then
// a payload whose form depends on that type; decoding reads the byte, picks the same form and
// moves a position through the input. Both directions classify types through coordinates and isId,
// so a type added to one of these changes both sides together. Decoding also needs the database,
// because ids travel as handles and must become ids again.
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// Copies the bit pattern, so the value comes back exactly, with no rounding through text. 1.0 is
// 0x3FF0000000000000 and is written as six 00 bytes, then F0 3F.
void putReal(std::string& out, double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    put64(out, bits);
}

// A read position over borrowed bytes. `pos` must not pass the end, or the unsigned subtraction in
// get64 would wrap and let a read run out of range. A failed read leaves `pos` where it was.
struct Cursor {
    std::string_view bytes;
    std::size_t pos = 0;
    bool get64(std::uint64_t& v) {
        if (bytes.size() - pos < 8) {
            return false;
        }
        v = 0;
        for (int i = 0; i < 8; ++i) {
            // The step through unsigned char matters: a plain char of 0xFF may be -1 and would
            // widen to set all the higher bits.
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
        }
        pos += 8;
        return true;
    }
    bool getReal(double& v) {
        std::uint64_t bits = 0;
        if (!get64(bits)) {
            return false;
        }
        std::memcpy(&v, &bits, sizeof v);
        return true;
    }
};

// How many reals the type stores; 0 means it is not made of reals, which the callers use as their
// branch test.
int coordinates(DwgItemType type) {
    switch (type) {
    case DwgItemType::kDouble:
        return 1;
    case DwgItemType::kPoint2d:
    case DwgItemType::kVector2d:
        return 2;
    case DwgItemType::kPoint3d:
    case DwgItemType::kVector3d:
        return 3;
    default:
        return 0;
    }
}

bool isId(DwgItemType type) {
    return type == DwgItemType::kHardOwnershipId || type == DwgItemType::kSoftOwnershipId ||
           type == DwgItemType::kHardPointerId || type == DwgItemType::kSoftPointerId;
}

} // namespace

std::string encodeDwgItems(const std::vector<cad::DwgItem>& items) {
    std::string out;
    for (const cad::DwgItem& item : items) {
        out.push_back(static_cast<char>(item.type));
        if (const int n = coordinates(item.type)) {
            for (int i = 0; i < n; ++i) {
                putReal(out, item.real[i]);
            }
        } else if (item.type == DwgItemType::kString || item.type == DwgItemType::kBytes) {
            // The length goes first, low byte first: "abc" becomes the type byte, 03 00 00 00,
            // then the three characters.
            const auto size = static_cast<std::uint32_t>(item.bytes.size());
            for (int i = 0; i < 4; ++i) {
                out.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
            }
            out += item.bytes;
        } else if (item.type == DwgItemType::kHandle) {
            put64(out, item.handle.value());
        } else if (isId(item.type)) {
            // A null id is written as handle 0, which decoding takes as "leave the id null".
            put64(out, item.id.isNull() ? 0 : item.id.handle().value());
        } else {
            // The remaining types share the integer field. A negative value keeps its two's
            // complement bits, so -1 is eight FF bytes and decodes to -1.
            put64(out, static_cast<std::uint64_t>(item.integer));
        }
    }
    return out;
}

// Empty input is a valid stream of no items. On failure `items` keeps what was decoded before the
// bad value, so callers should use it only after true.
bool decodeDwgItems(std::string_view bytes, AcDbDatabase& db, std::vector<cad::DwgItem>& items) {
    Cursor in{bytes};
    items.clear();
    while (in.pos < bytes.size()) {
        cad::DwgItem item;
        const auto type = static_cast<unsigned char>(bytes[in.pos++]);
        // This check relies on the valid types lying between kInt8 and kSoftPointerId in the enum.
        if (type < static_cast<unsigned char>(DwgItemType::kInt8) ||
            type > static_cast<unsigned char>(DwgItemType::kSoftPointerId)) {
            return false;
        }
        item.type = static_cast<DwgItemType>(type);
        std::uint64_t v = 0;
        if (const int n = coordinates(item.type)) {
            for (int i = 0; i < n; ++i) {
                if (!in.getReal(item.real[i])) {
                    return false;
                }
            }
        } else if (item.type == DwgItemType::kString || item.type == DwgItemType::kBytes) {
            if (bytes.size() - in.pos < 4) {
                return false;
            }
            std::uint32_t size = 0;
            for (int i = 0; i < 4; ++i) {
                size |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[in.pos + i]))
                        << (8 * i);
            }
            in.pos += 4;
            // The length is compared with what is left before anything is copied, so a false
            // length cannot cause a huge allocation.
            if (bytes.size() - in.pos < size) {
                return false;
            }
            item.bytes.assign(bytes.substr(in.pos, size));
            in.pos += size;
        } else if (!in.get64(v)) {
            return false;
        } else if (item.type == DwgItemType::kHandle) {
            item.handle = AcDbHandle(v);
        } else if (isId(item.type)) {
            // Passing true asks for an id even when no object has that handle yet, since a proxy
            // may refer to an object that comes later in the file.
            if (v != 0 && db.getAcDbObjectId(item.id, true, AcDbHandle(v)) != Acad::eOk) {
                return false;
            }
        } else {
            item.integer = static_cast<Adesk::Int64>(v);
        }
        items.push_back(std::move(item));
    }
    return true;
}

} // namespace cad::dxf
