// The leader plug-in's process-wide state between commands: the two note
// databases and where the user's lies, the general note chosen last, the
// "Include Leader" switch, the note of the last dialog, and what the current
// note is about (its kind and the hole context). Made when the module is
// loaded and kept until it is unloaded.
#pragma once

#include "host/dao.h"
#include "host/windows.h"

#include <string>

namespace ui {
class Window;
}

namespace brqldr {

/// The name under which the plug-in announces itself to the splash library.
inline constexpr const char* kProgramName = "BRQ Enhanced Leader Program 1.3";

/// The user database's file name when the family's main plug-in is loaded
/// (a master "BRQ3.MDB" lies beside it) and when it is not.
inline constexpr const char* kCustomerDatabaseName = "BRQ3CUST.MDB";
inline constexpr const char* kLeaderDatabaseName = "BRQLDR.MDB";
inline constexpr const char* kMasterDatabaseName = "BRQ3.MDB";

/// What the note of a leader is taken from.
enum class NoteKind { HoleNote, BlockNote, GeneralNote };

/// The values of a hole or part feature that its note's placeholders read;
/// all blank for a block or general note.
struct HoleContext {
    /// The feature's program (hole or part type), as `prog` of hole_notes.
    std::string Prog;
    /// The diameter with three decimals, only for a "usr" size.
    std::string DiameterText;
    /// The first three characters of the feature's unit system.
    std::string Units;
    /// The size key, as `_siz` of the program's size table.
    std::string Size;
};

struct SplashBinding {
    HMODULE library = nullptr;
    void (*addProgram)(const char* name, ui::Window* owner) = nullptr;
    void (*initDone)(const char* name) = nullptr;
    void (*deleteProgram)(const char* name) = nullptr;
};

struct LeaderState {
    /// The master "BRQ3.MDB" beside the user database; consulted only when
    /// the user database is a "BRQ3CUST.MDB".
    CDaoDatabase MasterDatabase;
    /// The user's own notes (and copies of master tables, which win).
    CDaoDatabase UserDatabase;
    /// The user database's full path, kept as found or chosen: Linux file
    /// names are case-sensitive, so the path is never upper-cased and file
    /// names are compared without regard to case instead.
    std::string UserDatabasePath;
    /// kCustomerDatabaseName or kLeaderDatabaseName.
    std::string UserDatabaseName = kLeaderDatabaseName;
    /// The general note chosen last, offered first by the general dialog.
    std::string LastCategory;
    std::string LastDescription;
    /// Keep the leader with its text (true), or the text alone.
    bool IncludeLeader = true;
    /// The note the last dialog ended with.
    std::string NoteText;
    /// The block/hole dialog's "General Notes" button was pressed.
    bool ToGeneralNotes = false;
    /// What the current run of BRQLDR annotates.
    NoteKind Kind = NoteKind::GeneralNote;
    HoleContext Hole;
    /// Owner of the plug-in's dialogs; null in a host without a main window.
    ui::Window* mainWindow = nullptr;
    /// The plug-in's own module, whose folder holds the help file and may
    /// hold the user database.
    HMODULE module = nullptr;
    SplashBinding splash;
};

/// The one state of the loaded module.
LeaderState& leaderState();

} // namespace brqldr
