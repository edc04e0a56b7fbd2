// Loading and writing out the stock tables.
#include "stockedit/StockStore.h"

#include "platform/jet/DaoException.h"
#include "platform/jet/Recordset.h"
#include "platform/jet/TableDef.h"
#include "platform/jet/Transaction.h"

#include <optional>
#include <sstream>

namespace stockedit {

namespace {

// Keeps the stock tables in memory between load() and writeOut(). Loading builds the programs and
// sizes from the master first, because each length row is then matched against them; rows that do
// not match go to m_kept. Writing sends both through addRows() inside a transaction.
// m_lengthsFromUser links the two steps: it tells which database the lengths came from, and so
// whether writeOut() can go on with the open one or must open or create the user's.
constexpr const char* kLengthsTable = "stock_lengths";

// No value sends the row to m_kept, where a 0 would show up as a real length.
std::optional<double> lengthOf(const jet::Variant& value) {
    if (value.isNumeric())
        return value.numeric();
    return std::nullopt;
}

} // namespace

// Map keys and the lookups in load() both pass through here, so a null program in stock_lengths
// matches one filed under null or under empty text.
std::string textOf(const jet::Variant& value) {
    if (value.kind() == jet::VariantKind::Text)
        return value.asText();
    if (value.isNullish())
        return {};
    std::ostringstream out;
    out << value;
    return out.str();
}

StockStore::StockStore(std::string masterPath, std::string userPath)
    : m_masterPath(std::move(masterPath)), m_userPath(std::move(userPath)) {}

StockStore::~StockStore() = default;

// m_lengthsFromUser is left as it was, which is why writeOut() also asks whether the database is
// open.
void StockStore::discard() {
    m_db.close();
    m_descriptions.clear();
    m_programs.clear();
    m_kept.clear();
}

Outcome StockStore::load() {
    discard();
    // The master is only read; opening it read-only lets it lie on a share
    // the user cannot write.
    try {
        m_db.open(m_masterPath, jet::OpenMode::Shared, jet::Access::ReadOnly);
        jet::Recordset rs;
        rs.open(m_db, jet::RecordsetType::Snapshot,
                "SELECT * FROM stock_descr ORDER BY program, description");
        // A program with several descriptions keeps its first place but shows the last text: "Bar"
        // followed by "Rod" gives "Rod".
        for (; !rs.isEOF(); rs.moveNext())
            m_descriptions.set(textOf(rs.getFieldValue("program")),
                               textOf(rs.getFieldValue("description")));
        rs.close();
        rs.open(m_db, jet::RecordsetType::Snapshot,
                "SELECT * FROM stock_sizes ORDER BY program, sort_number, size");
        // Rows arrive by sort_number and the map keeps insertion order, which gives the display
        // order. A size listed twice stays one entry.
        for (; !rs.isEOF(); rs.moveNext())
            m_programs.getOrAdd(textOf(rs.getFieldValue("program")))
                .set(textOf(rs.getFieldValue("size")), {});
    } catch (const jet::DaoException& e) {
        discard();
        return Outcome::failure(e.description() + "\n");
    }
    // The same database object is opened on the user's file next, so the master is closed first.
    m_db.close();

    m_lengthsFromUser = true;
    jet::Recordset lengths;
    try {
        m_db.open(m_userPath);
        lengths.open(m_db, jet::RecordsetType::Snapshot, "SELECT * FROM stock_lengths");
    } catch (const jet::DaoException&) {
        // Not reported: the master's lengths are shown instead, and are
        // written to the user database on closing.
        m_lengthsFromUser = false;
        lengths.close();
        m_db.close();
        try {
            m_db.open(m_masterPath, jet::OpenMode::Shared, jet::Access::ReadOnly);
            lengths.open(m_db, jet::RecordsetType::Snapshot, "SELECT * FROM stock_lengths");
        } catch (const jet::DaoException& e) {
            lengths.close();
            discard();
            return Outcome::failure(e.description() + "\n");
        }
    }
    // A failure from here on is reported and does not fall back to the master, since some lists
    // may already be filled.
    try {
        for (; !lengths.isEOF(); lengths.moveNext()) {
            // The raw values are held, not their text, so that a kept row goes back with the types
            // it was read with.
            KeptRow row{lengths.getFieldValue("program"), lengths.getFieldValue("size"),
                        lengths.getFieldValue("length")};
            SizeMap* sizes = m_programs.find(textOf(row.program));
            Lengths* list = sizes ? sizes->find(textOf(row.size)) : nullptr;
            std::optional<double> length = lengthOf(row.length);
            // Equal lengths are all kept, as nothing here removes duplicates.
            if (list && length)
                list->push_back(*length);
            else
                m_kept.push_back(std::move(row));
        }
    } catch (const jet::DaoException& e) {
        lengths.close();
        discard();
        return Outcome::failure(e.description() + "\n");
    }
    return Outcome::success();
}

// Needs an open recordset that takes new rows. A size with an empty list yields no row, so a pair
// whose lengths were all deleted adds nothing.
void StockStore::addRows(jet::Recordset& rs) const {
    for (const auto& [program, sizes] : m_programs)
        for (const auto& [size, lengths] : sizes)
            for (double length : lengths) {
                rs.addNew();
                rs.setFieldValue("program", jet::Variant(program));
                rs.setFieldValue("size", jet::Variant(size));
                rs.setFieldValue("length", jet::Variant(length));
                rs.update();
            }
    for (const KeptRow& row : m_kept) {
        rs.addNew();
        rs.setFieldValue("program", row.program);
        rs.setFieldValue("size", row.size);
        rs.setFieldValue("length", row.length);
        rs.update();
    }
}

Outcome StockStore::writeOut() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point started = Clock::now();
    Clock::time_point begun;
    try {
        if (m_lengthsFromUser && m_db.isOpen()) {
            begun = Clock::now();
            // Covers the delete and the inserts together: an exception before commit() brings the
            // deleted rows back.
            jet::Transaction transaction(m_db);
            m_db.execute("DELETE FROM stock_lengths");
            jet::Recordset rs;
            rs.open(m_db, jet::RecordsetType::Dynaset, "SELECT * FROM stock_lengths");
            addRows(rs);
            rs.close();
            transaction.commit();
        } else {
            // Lets go of the database still open from loading, which in the fallback case is the
            // master opened read-only.
            m_db.close();
            try {
                m_db.open(m_userPath);
            } catch (const jet::DaoException&) {
                // A user database that cannot be opened is made anew below;
                // one that exists makes create fail with the reason.
            }
            if (!m_db.isOpen())
                m_db.create(m_userPath, jet::kLangGeneral, jet::kVersion30);
            // Timed from here, so opening or creating the database counts in the total but not in
            // the transaction's share.
            begun = Clock::now();
            jet::Transaction transaction(m_db);
            jet::TableDef table(m_db);
            if (m_db.tableExists(kLengthsTable)) {
                table.open(kLengthsTable);
            } else {
                table.create(kLengthsTable);
                table.createField("program", jet::FieldType::Text, 10, jet::kVariableField | jet::kUpdatableField);
                table.createField("size", jet::FieldType::Text, 10, jet::kVariableField | jet::kUpdatableField);
                table.createField("length", jet::FieldType::Double, 0, jet::kFixedField | jet::kUpdatableField);
                // The fields must be in place before the definition is appended, and the table
                // must exist before the recordset opens on it.
                table.append();
            }
            jet::Recordset rs;
            rs.open(table);
            addRows(rs);
            rs.close();
            table.close();
            transaction.commit();
        }
        // Reached only after a commit, so a failed write-out leaves the earlier times standing.
        m_writeTimes.inTransaction = Clock::now() - begun;
    } catch (const jet::DaoException& e) {
        // The transaction has been rolled back as it went out of scope.
        discard();
        return Outcome::failure(e.description() + "\n");
    }
    m_db.close();
    m_writeTimes.total = Clock::now() - started;
    return Outcome::success();
}

} // namespace stockedit
