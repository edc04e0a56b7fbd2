// The editor's system variables: those it keeps itself, those computed from
// its state, and the drawing's header variables (read from and written to
// the current drawing through HeaderVariables.h).
#include "platform/cad/ed/Editor.h"

#include "platform/base/Ascii.h"

#include "platform/cad/db/AcDbDatabase.h"
#include "platform/cad/db/HeaderVariables.h"
#include "platform/cad/ed/FileSearch.h"
#include "platform/cad/ed/Ucs.h"
#include "platform/cad/rx/adsdef.h"
#include "platform/win/Profile.h"
#include "platform/win/UserFolders.h"

#include <memory>

namespace cad::ed {

namespace {

// Where TRUSTEDPATHS is kept: the per-user settings of the host.
constexpr const char* kTrustFile = "cadhost.ini";
// The startup read and the TRUSTEDPATHS setter both go through this section, so changing it
// orphans lists already saved.
constexpr const char* kTrustSection = "General";

// A list of folders separated by ";", blanks around each entry dropped.
std::vector<std::filesystem::path> splitFolders(std::string_view text) {
    std::vector<std::filesystem::path> out;
    std::size_t start = 0;
    // The bound includes text.size() so that the last entry is handled like the others. For "/a;
    // /b" (6 characters) the first pass takes "/a" and sets start to 3, the second takes " /b",
    // trims it and sets start to 7, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view item = text.substr(start, end - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        // Empty entries are dropped, so "/a;;/b" and a trailing ";" add no empty path, and empty
        // text gives an empty list.
        if (!item.empty())
            out.emplace_back(std::string(item));
        start = end + 1;
    }
    return out;
}

// The counterpart of splitFolders: the separator goes only between entries, and an empty list
// gives "", which splitFolders turns back into an empty list.
std::string joinFolders(const std::vector<std::filesystem::path>& folders) {
    std::string out;
    for (const auto& folder : folders) {
        if (!out.empty())
            out += ';';
        out += folder.string();
    }
    return out;
}

std::string readTrustedPaths() {
    std::vector<char> buffer(64 * 1024);
    // The returned count leaves out the terminating null, so it is the exact length of the string
    // built below; a missing file or key yields the empty default.
    DWORD n = GetPrivateProfileString(kTrustSection, "TRUSTEDPATHS", "", buffer.data(),
                                      static_cast<DWORD>(buffer.size()), kTrustFile);
    return std::string(buffer.data(), n);
}

// Copies the value out, strings included, so the caller may release rb right afterwards. Null and
// types without a case give nullopt, meaning there is no value to report.
std::optional<VarValue> fromResbuf(const resbuf* rb) {
    if (!rb)
        return std::nullopt;
    switch (rb->restype) {
    case RTSHORT:
        return VarValue(static_cast<long>(rb->resval.rint));
    case RTLONG:
        return VarValue(static_cast<long>(rb->resval.rlong));
    case RTREAL:
    case RTANG:
        return VarValue(rb->resval.rreal);
    case RTSTR:
        // A null string pointer reads as "", since std::string must not be built from null.
        return VarValue(std::string(rb->resval.rstring ? rb->resval.rstring : ""));
    case RTPOINT:
    case RT3DPOINT:
        return VarValue(
            AcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
    default:
        return std::nullopt;
    }
}

// Result buffers come from the ADS allocator, so they must go back through acutRelRb and not
// through delete.
struct ResbufDeleter {
    void operator()(resbuf* rb) const { acutRelRb(rb); }
};
using ResbufPtr = std::unique_ptr<resbuf, ResbufDeleter>;

// The value must already hold the alternative that type calls for: long for both integer types,
// double, string or point. With any other, std::get throws std::bad_variant_access. Null means
// that no buffer could be made or that the type has no case here; the header variable setter turns
// it into BadValue.
ResbufPtr toResbuf(const VarValue& value, short type) {
    ResbufPtr rb(acutNewRb(type));
    if (!rb)
        return nullptr;
    switch (type) {
    case RTSHORT:
        rb->resval.rint = static_cast<short>(std::get<long>(value));
        break;
    case RTLONG:
        rb->resval.rlong = static_cast<std::int32_t>(std::get<long>(value));
        break;
    case RTREAL:
        rb->resval.rreal = std::get<double>(value);
        break;
    case RTSTR:
        // The buffer needs its own copy from acutNewString, because acutRelRb frees the string
        // along with the buffer.
        rb->resval.rstring = acutNewString(std::get<std::string>(value).c_str());
        break;
    case RTPOINT:
    case RT3DPOINT: {
        const AcGePoint3d& p = std::get<AcGePoint3d>(value);
        rb->resval.rpoint[0] = p.x;
        rb->resval.rpoint[1] = p.y;
        rb->resval.rpoint[2] = p.z;
        break;
    }
    default:
        return nullptr;
    }
    return rb;
}

// The types without a case, RTREAL and RTANG among them, count as Real.
VarType typeOf(short resultType) {
    switch (resultType) {
    case RTSHORT:
        return VarType::Short;
    case RTLONG:
        return VarType::Long;
    case RTSTR:
        return VarType::String;
    case RTPOINT:
        return VarType::Point2d;
    case RT3DPOINT:
        return VarType::Point3d;
    default:
        return VarType::Real;
    }
}

// The drawing's name is the path of its file as the user reaches it, with
// its folder and without the extension of whichever drawing format it came
// from: a drawing opened from "w1.dxf" is "w1", as one from "w1.dwg".
std::string drawingName(const std::filesystem::path& path) {
    // The path is cleaned up as text only, so symbolic links stay as the user gave them. With
    // /home/u current, "../w1.dxf" becomes "/home/w1.dxf" here and "/home/w1" in the end.
    std::filesystem::path full = std::filesystem::absolute(path).lexically_normal();
    std::string ext = base::lowerAscii(full.extension().string());
    // The comparison uses the lowered extension, so "W1.DWG" loses it too. Only the last extension
    // goes: "a.b.dwg" gives "a.b", while "w1.bak" keeps its whole name.
    if ((ext == ".dwg" || ext == ".dxf") && full.stem() != "")
        full.replace_extension();
    return full.string();
}

} // namespace

// m_fileSearch must exist before this runs, because the last step hands it the saved folders. The
// getters capture this and look at the editor's members when a variable is read, so they follow a
// change of drawing without being defined again.
void Editor::defineSysVars() {
    SysVars& v = m_sysvars;
    auto stored = [&](std::string name, VarType type, VarValue value, double lo = 0,
                      double hi = 0) {
        SysVarDefinition d;
        d.name = std::move(name);
        d.type = type;
        d.defaultValue = std::move(value);
        d.minimum = lo;
        d.maximum = hi;
        v.define(std::move(d));
    };
    // Defines a variable whose value is worked out at each read. Without a setter it is read-only.
    auto computed = [&](std::string name, VarType type,
                        std::function<std::optional<VarValue>()> get,
                        std::function<SetStatus(const VarValue&)> set = {}) {
        SysVarDefinition d;
        d.name = std::move(name);
        d.type = type;
        // The access has to be decided before set is moved from below.
        d.access = set ? VarAccess::ReadWrite : VarAccess::ReadOnly;
        d.get = std::move(get);
        d.set = std::move(set);
        v.define(std::move(d));
    };

    // Every header variable of the drawing is a system variable of the same
    // name, read from and written to the current drawing.
    for (const HeaderVariableInfo& info : headerVariables()) {
        if (!info.editorVariable)
            continue;
        // The lambdas below capture name and type by value, as they run long after this loop
        // iteration is over.
        std::string name = info.name;
        short type = info.resultType;
        SysVarDefinition d;
        d.name = name;
        d.type = typeOf(type);
        d.access = info.writable ? VarAccess::ReadWrite : VarAccess::ReadOnly;
        d.get = [this, name]() -> std::optional<VarValue> {
            if (!m_database)
                return std::nullopt;
            // The smart pointer releases the buffer on return, after fromResbuf has copied the
            // value out of it.
            ResbufPtr rb(getHeaderVariable(*m_database, name.c_str()));
            return fromResbuf(rb.get());
        };
        if (info.writable)
            d.set = [this, name, type](const VarValue& value) {
                if (!m_database)
                    return SetStatus::BadValue;
                ResbufPtr rb = toResbuf(value, type);
                if (!rb)
                    return SetStatus::BadValue;
                Acad::ErrorStatus es = setHeaderVariable(*m_database, name.c_str(), *rb);
                // A variable listed as writable can still be refused by the drawing; that is
                // reported as read-only, so the user isn't told that the value was wrong.
                if (es == Acad::eNotApplicable)
                    return SetStatus::ReadOnly;
                return es == Acad::eOk ? SetStatus::Ok : SetStatus::BadValue;
            };
        v.define(std::move(d));
    }

    computed("CMDNAMES", VarType::String, [this] { return VarValue(commandNames()); });
    computed("CMDACTIVE", VarType::Short,
             [this] { return VarValue(static_cast<long>(commandActive())); });
    // The count of changes is reduced to a flag: after three changes this still reads 1.
    computed("DBMOD", VarType::Short,
             [this] { return VarValue(static_cast<long>(isModified() ? 1 : 0)); });
    computed("DWGNAME", VarType::String, [this] {
        return VarValue(m_drawingPath.empty() ? std::string("UNNAMED")
                                              : drawingName(m_drawingPath));
    });
    computed("DWGPREFIX", VarType::String, [this] {
        // An unnamed drawing has no folder, so the process's current directory stands in.
        std::string folder = m_drawingPath.empty() ? std::filesystem::current_path().string()
                                                   : drawingFolder().string();
        // The prefix ends in exactly one added slash: "/home/u" becomes "/home/u/", while "/"
        // stays as it is. DWGNAME already contains the folder, so the two are not meant to be
        // joined.
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        return VarValue(folder);
    });
    computed("DWGTITLED", VarType::Short,
             [this] { return VarValue(static_cast<long>(m_drawingPath.empty() ? 0 : 1)); });
    computed("UCSORG", VarType::Point3d, [this] { return VarValue(m_ucs->origin()); });
    // The axis is a direction, but it is handed out as a point because that is the form a Point3d
    // value takes.
    computed("UCSXDIR", VarType::Point3d, [this] {
        AcGeVector3d x = m_ucs->xAxis();
        return VarValue(AcGePoint3d(x.x, x.y, x.z));
    });
    computed("UCSYDIR", VarType::Point3d, [this] {
        AcGeVector3d y = m_ucs->yAxis();
        return VarValue(AcGePoint3d(y.x, y.y, y.z));
    });
    computed("WORLDUCS", VarType::Short,
             [this] { return VarValue(static_cast<long>(m_ucs->isWorld() ? 1 : 0)); });
    computed("ACADVER", VarType::String, [] { return VarValue(std::string("13.0 cadhost")); });

    // Kept by the editor.
    stored("CMDDIA", VarType::Short, 1L, 0, 1);
    stored("FILEDIA", VarType::Short, 1L, 0, 1);
    stored("CMDECHO", VarType::Short, 1L, 0, 1);
    stored("PICKBOX", VarType::Short, 3L, 0, 50);
    stored("PICKFIRST", VarType::Short, 1L, 0, 1);
    stored("APERTURE", VarType::Short, 10L, 1, 50);
    stored("OSMODE", VarType::Short, 0L, 0, 16383);
    stored("ANGBASE", VarType::Real, 0.0);
    stored("ANGDIR", VarType::Short, 0L, 0, 1);
    stored("ELEVATION", VarType::Real, 0.0);
    stored("LASTPOINT", VarType::Point3d, AcGePoint3d(0, 0, 0));
    stored("EXPERT", VarType::Short, 0L, 0, 5);
    // The name is looked up once, when the variable is defined, and serves as its default.
    stored("LOGINNAME", VarType::String, win::logonUserName());
    // The viewport: 2 is the model-space viewport, 1 the paper-space
    // layout's own (the current space is paper space when TILEMODE is 0 and
    // CVPORT is 1).
    stored("CVPORT", VarType::Short, 2L, 1, 32767);
    // Built from the search folders at each read, so it shows the list as it stands then.
    computed("ACAD", VarType::String, [this] {
        std::string path;
        for (const auto& folder : m_fileSearch->folders()) {
            if (!path.empty())
                path += ';';
            path += folder.string();
        }
        return VarValue(path);
    });
    // DIASTAT is read-only for users; dialogs set it with Force::Yes.
    SysVarDefinition diastat;
    // Filled in by hand because stored() has no parameter for the access.
    diastat.name = "DIASTAT";
    diastat.type = VarType::Short;
    diastat.access = VarAccess::ReadOnly;
    diastat.defaultValue = 1L;
    diastat.minimum = 0;
    diastat.maximum = 1;
    v.define(std::move(diastat));

    // TRUSTEDPATHS: the folders the user trusts with code besides the
    // per-user and module folders, kept per user. A drawing's folder can
    // hold scripts and AutoLISP as easily as it holds code, so only a user
    // typing may widen the trust.
    SysVarDefinition trusted;
    trusted.name = "TRUSTEDPATHS";
    trusted.type = VarType::String;
    trusted.defaultValue = std::string();
    // FileSearch holds the list in force, so a read shows what it uses and not a separate copy.
    trusted.get = [this] { return VarValue(joinFolders(m_fileSearch->trustedFolders())); };
    trusted.set = [this](const VarValue& value) {
        const std::string* text = std::get_if<std::string>(&value);
        if (!text)
            return SetStatus::BadValue;
        // The two bits make the mask 36. A command typed by the user (CMDACTIVE 1) passes, which
        // SETVAR needs as it is a command itself; one run from a script (1 + 4 = 5) is refused, as
        // is anything under AutoLISP.
        const int programs = static_cast<int>(Activity::Script) | static_cast<int>(Activity::Lisp);
        if ((commandActive() & programs) != 0)
            return SetStatus::TypedOnly;
        std::vector<std::filesystem::path> folders = splitFolders(*text);
        // Every entry is checked before the list is applied, so "/a;lib" is refused as a whole and
        // the previous list stays. A relative folder would change its meaning with the current
        // directory.
        for (const auto& folder : folders)
            if (!folder.is_absolute())
                return SetStatus::BadValue;
        m_fileSearch->setTrustedFolders(folders);
        // The list is already in force at this point, so a failed write only brings a warning and
        // the setter still returns Ok. What is saved is the rejoined list, without the blanks and
        // empty entries of the typed text.
        if (!WritePrivateProfileString(kTrustSection, "TRUSTEDPATHS", joinFolders(folders).c_str(),
                                       kTrustFile))
            write("\nTRUSTEDPATHS holds for this session only: it could not be written to " +
                  (win::cadhostHome() / kTrustFile).string() + ".");
        return SetStatus::Ok;
    };
    v.define(std::move(trusted));
    // The saved list goes straight to FileSearch; going through the setter would write back to the
    // file what was just read from it.
    m_fileSearch->setTrustedFolders(splitFolders(readTrustedPaths()));
}

} // namespace cad::ed
