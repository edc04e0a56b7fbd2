// The stock tables in memory and in their databases: programs with their
// descriptions and sizes from the master database, the lengths of each
// (program, size) pair from the user database (the master's as a fallback),
// and the write-out that replaces the user's lengths.
#pragma once

#include "stockedit/OrderedMap.h"

#include "platform/jet/Database.h"
#include "platform/jet/Variant.h"

#include <chrono>
#include <string>
#include <vector>

namespace jet {
class Recordset;
}

namespace stockedit {

using Lengths = std::vector<double>;
/// Size to lengths, sizes in display order.
using SizeMap = OrderedMap<Lengths>;

/// A row of stock_lengths that belongs to no (program, size) pair of the
/// sizes, or whose length is not a number: not shown, but written back as
/// it was read, so that a write-out never drops it.
struct KeptRow {
    jet::Variant program;
    jet::Variant size;
    jet::Variant length;
};

/// What loading or writing out came to. A failure carries the message to
/// show: the engine's description followed by a line break.
struct [[nodiscard]] Outcome {
    bool ok = true;
    std::string message;
    static Outcome success() { return {}; }
    static Outcome failure(std::string message) { return {false, std::move(message)}; }
};

class StockStore {
public:
    StockStore(std::string masterPath, std::string userPath);
    ~StockStore();
    StockStore(const StockStore&) = delete;
    StockStore& operator=(const StockStore&) = delete;

    const std::string& masterPath() const { return m_masterPath; }
    const std::string& userPath() const { return m_userPath; }

    /// Reads the descriptions and sizes from the master, then the lengths
    /// from the user database, or from the master when the user database
    /// or its table cannot be read. The database the lengths came from stays
    /// open. A failure closes it and leaves nothing loaded.
    Outcome load();

    /// Replaces the user database's lengths by those in memory (and the kept
    /// rows), in one transaction: on any failure nothing of the user
    /// database changes. Creates the user database and its table when the
    /// lengths came from the master and they do not exist. Closes the
    /// database either way; a failure also discards the data.
    Outcome writeOut();

    /// Forgets the data and closes the database.
    void discard();

    /// program code to description, in the order of stock_descr.
    OrderedMap<std::string>& descriptions() { return m_descriptions; }
    /// program code to its sizes, programs in order of first appearance in
    /// stock_sizes.
    OrderedMap<SizeMap>& programs() { return m_programs; }
    const OrderedMap<SizeMap>& programs() const { return m_programs; }
    const std::vector<KeptRow>& kept() const { return m_kept; }
    /// Whether the lengths were read from the user database (which is the
    /// open one) rather than the master.
    bool lengthsFromUser() const { return m_lengthsFromUser; }
    bool isOpen() const { return m_db.isOpen(); }

    /// How long the last successful write-out took, and the part of it spent
    /// inside its transaction (for the benchmarks).
    struct WriteTimes {
        std::chrono::nanoseconds total{0};
        std::chrono::nanoseconds inTransaction{0};
    };
    const WriteTimes& lastWriteTimes() const { return m_writeTimes; }

private:
    void addRows(jet::Recordset& recordset) const;

    std::string m_masterPath;
    std::string m_userPath;
    jet::Database m_db;
    OrderedMap<std::string> m_descriptions;
    OrderedMap<SizeMap> m_programs;
    std::vector<KeptRow> m_kept;
    bool m_lengthsFromUser = false;
    WriteTimes m_writeTimes;
};

/// The text of a field value: the text itself, a number as the engine
/// writes it, "" for no value.
std::string textOf(const jet::Variant& value);

} // namespace stockedit
