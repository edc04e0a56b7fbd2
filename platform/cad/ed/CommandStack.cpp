// The command stack and its name rules.
#include "platform/cad/ed/CommandStack.h"

#include "platform/base/Ascii.h"

#include <algorithm>
#include <cctype>

namespace cad::ed {

namespace {

// Blanks would end a name while it is typed, and the apostrophe marks a transparent call and
// separates the names in CMDNAMES.
bool validName(std::string_view name) {
    if (name.empty())
        return false;
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\'')
            return false;
    return true;
}

} // namespace

// The pointer goes into m_groups, so adding or erasing a group makes it invalid.
CommandStack::Group* CommandStack::findGroup(std::string_view name) {
    for (Group& g : m_groups)
        if (base::equalsCaseless(g.name, name))
            return &g;
    return nullptr;
}

AddStatus CommandStack::add(std::string_view group, std::string_view globalName,
                            std::string_view localName, CommandFlags flags, CommandHandler handler,
                            const void* module) {
    // The default is filled in before the checks, so the local name always passes through
    // validName and the duplicate test.
    if (localName.empty())
        localName = globalName;
    if (group.empty() || !validName(globalName) || !validName(localName) || !handler)
        return AddStatus::BadName;
    Group* g = findGroup(group);
    if (g) {
        // Global names are compared with global names and local with local, within this group
        // only. The same name in another group is allowed; lookup decides which one wins.
        for (const auto& c : g->commands)
            if (base::equalsCaseless(c->globalName, globalName) ||
                base::equalsCaseless(c->localName, localName))
                return AddStatus::DuplicateName;
    } else {
        // The group is made only after every check has passed, so a refused command leaves no
        // empty group behind.
        m_groups.push_back(Group{std::string(group), {}});
        g = &m_groups.back();
    }
    auto command = std::make_shared<Command>();
    // The command takes the group's spelling from its first registration, whatever case this call
    // used.
    command->group = g->name;
    command->globalName = base::upperAscii(globalName);
    command->localName = base::upperAscii(localName);
    command->flags = flags;
    command->handler = std::move(handler);
    command->module = module;
    g->commands.push_back(std::move(command));
    return AddStatus::Ok;
}

bool CommandStack::remove(std::string_view group, std::string_view globalName) {
    Group* g = findGroup(group);
    if (!g)
        return false;
    auto it = std::find_if(g->commands.begin(), g->commands.end(), [&](const auto& c) {
        return base::equalsCaseless(c->globalName, globalName);
    });
    if (it == g->commands.end())
        return false;
    g->commands.erase(it);
    // An emptied group goes away with its place in the order. If a command is added to it later,
    // the group starts again as the newest and is searched first.
    if (g->commands.empty())
        m_groups.erase(m_groups.begin() + (g - m_groups.data()));
    return true;
}

bool CommandStack::removeGroup(std::string_view group) {
    auto it = std::find_if(m_groups.begin(), m_groups.end(),
                           [&](const Group& g) { return base::equalsCaseless(g.name, group); });
    if (it == m_groups.end())
        return false;
    m_groups.erase(it);
    return true;
}

std::size_t CommandStack::removeModule(const void* module) {
    // Null marks the host's own commands, so matching on it would remove all of the built-in ones.
    if (!module)
        return 0;
    std::size_t removed = 0;
    for (Group& g : m_groups) {
        // remove_if moves the kept commands forward without changing their order, and the distance
        // from the new end to the old one is the number dropped.
        auto end = std::remove_if(g.commands.begin(), g.commands.end(),
                                  [&](const auto& c) { return c->module == module; });
        removed += static_cast<std::size_t>(g.commands.end() - end);
        g.commands.erase(end, g.commands.end());
    }
    // Empty groups are erased after the loop, since erasing inside it would disturb the iteration
    // over m_groups.
    std::erase_if(m_groups, [](const Group& g) { return g.commands.empty(); });
    return removed;
}

std::shared_ptr<const Command> CommandStack::lookup(std::string_view name) const {
    bool globalOnly = false;
    // Prefixes may come in any mix and number: "._LINE" and "_.LINE" both become LINE with
    // globalOnly set. A name of prefixes alone becomes empty and finds nothing.
    while (!name.empty() && (name.front() == '_' || name.front() == '.')) {
        if (name.front() == '_')
            globalOnly = true;
        name.remove_prefix(1);
    }
    if (name.empty())
        return nullptr;
    // Local names are tried through all groups before any global name, so a local name in the
    // oldest group beats a global name in the newest.
    if (!globalOnly)
        for (auto g = m_groups.rbegin(); g != m_groups.rend(); ++g)
            for (const auto& c : g->commands)
                if (base::equalsCaseless(c->localName, name))
                    return c;
    for (auto g = m_groups.rbegin(); g != m_groups.rend(); ++g)
        for (const auto& c : g->commands)
            if (base::equalsCaseless(c->globalName, name))
                return c;
    return nullptr;
}

// Takes the plain global name: the prefixes "_" and "." are not stripped here.
std::shared_ptr<const Command> CommandStack::lookup(std::string_view group,
                                                    std::string_view globalName) const {
    for (const Group& g : m_groups)
        if (base::equalsCaseless(g.name, group))
            for (const auto& c : g.commands)
                if (base::equalsCaseless(c->globalName, globalName))
                    return c;
    return nullptr;
}

std::vector<std::string> CommandStack::groups() const {
    std::vector<std::string> names;
    for (auto g = m_groups.rbegin(); g != m_groups.rend(); ++g)
        names.push_back(g->name);
    return names;
}

std::vector<std::shared_ptr<const Command>> CommandStack::commands(std::string_view group) const {
    for (const Group& g : m_groups)
        if (base::equalsCaseless(g.name, group))
            return g.commands;
    // An unknown group answers an empty list, the same type of result as a known one, so callers
    // need no separate check.
    return {};
}

} // namespace cad::ed
