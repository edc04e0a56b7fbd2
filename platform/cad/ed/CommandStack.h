// The host's registered commands ("ACAD_REGISTERED_COMMANDS"): commands in
// named groups, each with a global and a local name, flags and a handler. A
// name is looked up in the most recently added group first, so a group added
// later overrides a command of an earlier one until it is removed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad::ed {

/// Command flags, the host's values (ACRX_CMD_...). Modal is no bit at all.
enum class CommandFlag : std::uint32_t {
    Modal = 0,
    /// May start while another command waits for input ("'NAME").
    Transparent = 1,
    /// Takes the objects selected before it started.
    UsePickSet = 2,
    Redraw = 4,
    NoPerspective = 8,
    NoMultiple = 16,
    /// Refused while TILEMODE is 1.
    NoTileMode = 32,
    /// Refused while paper space is current.
    NoPaperSpace = 64,
};
using CommandFlags = std::uint32_t;
constexpr CommandFlags operator|(CommandFlag a, CommandFlag b) {
    return static_cast<CommandFlags>(a) | static_cast<CommandFlags>(b);
}
constexpr bool hasFlag(CommandFlags flags, CommandFlag flag) {
    return (flags & static_cast<CommandFlags>(flag)) != 0;
}

using CommandHandler = std::function<void()>;

struct Command {
    std::string group;
    /// Upper case as registered; lookup ignores case.
    std::string globalName;
    std::string localName;
    CommandFlags flags = 0;
    CommandHandler handler;
    /// The loaded module the handler lives in (null for the host's own),
    /// so unloading a module can drop what it forgot to remove.
    const void* module = nullptr;
};

enum class AddStatus {
    Ok,
    /// The group already has a command of that global or local name.
    DuplicateName,
    /// An empty name or group, a name with a blank, or no handler.
    BadName,
};

class CommandStack {
public:
    /// The process's command stack, registered in the system registry as
    /// "ACAD_REGISTERED_COMMANDS" the first time it is used.
    static CommandStack& instance();

    AddStatus add(std::string_view group, std::string_view globalName, std::string_view localName,
                  CommandFlags flags, CommandHandler handler, const void* module = nullptr);
    /// False when the group has no command of that global name.
    bool remove(std::string_view group, std::string_view globalName);
    /// Removes every command of the group; false when there is no such group.
    bool removeGroup(std::string_view group);
    /// Removes every command whose handler lies in the module; returns how
    /// many there were.
    std::size_t removeModule(const void* module);

    /// The command of that name: a leading "_" matches global names only,
    /// a leading "." is ignored; otherwise local names, then global names.
    /// Null when there is none. The command stays alive while held, even
    /// when its group is removed meanwhile (a command that unloads its own
    /// module's group finishes safely).
    std::shared_ptr<const Command> lookup(std::string_view name) const;
    /// The command of that global name in the group, or null.
    std::shared_ptr<const Command> lookup(std::string_view group,
                                          std::string_view globalName) const;

    /// Group names, most recent first.
    std::vector<std::string> groups() const;
    /// The commands of a group in the order they were added.
    std::vector<std::shared_ptr<const Command>> commands(std::string_view group) const;

private:
    struct Group {
        std::string name;
        std::vector<std::shared_ptr<const Command>> commands;
    };
    Group* findGroup(std::string_view name);
    // Oldest first; lookup walks from the back.
    std::vector<Group> m_groups;
};

} // namespace cad::ed
