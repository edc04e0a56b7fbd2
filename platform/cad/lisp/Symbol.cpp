// The process-wide symbol table.
#include "platform/cad/lisp/Symbol.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace cad::lisp {

namespace {

// Keeps every symbol behind one mutex, which each lookup holds while it runs. Interning appends to
// the owning vector and then to the map, and a symbol's id is its position in that vector, so
// fromId is a bounds check and an index. Entries are not removed, so a returned reference stays
// good after the lock is released.
struct SymbolTable {
    std::mutex lock;
    std::unordered_map<std::string_view, const Symbol*> byName;
    // Owns the symbols; the map's keys view the names held here.
    std::vector<std::unique_ptr<Symbol>> symbols;
};

SymbolTable& table() {
    static SymbolTable instance;
    return instance;
}

} // namespace

const Symbol& Symbol::intern(std::string_view name) {
    SymbolTable& t = table();
    std::lock_guard guard(t.lock);
    if (auto found = t.byName.find(name); found != t.byName.end())
        return *found->second;
    auto id = static_cast<std::uint32_t>(t.symbols.size());
    // Each symbol is allocated on its own, so growth of the vector does not move the name that the
    // map key views.
    t.symbols.push_back(std::make_unique<Symbol>(std::string(name), id));
    const Symbol* symbol = t.symbols.back().get();
    t.byName.emplace(symbol->name(), symbol);
    return *symbol;
}

const Symbol* Symbol::find(std::string_view name) {
    SymbolTable& t = table();
    std::lock_guard guard(t.lock);
    auto found = t.byName.find(name);
    return found == t.byName.end() ? nullptr : found->second;
}

const Symbol* Symbol::fromId(std::uint32_t id) {
    SymbolTable& t = table();
    std::lock_guard guard(t.lock);
    return id < t.symbols.size() ? t.symbols[id].get() : nullptr;
}

const Symbol& Symbol::internUpper(std::string_view name) {
    return intern(upperAscii(name));
}

std::string upperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

} // namespace cad::lisp
