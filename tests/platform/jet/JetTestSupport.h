// Shared helpers of the database layer's tests: a fresh database in a
// temporary folder, and a check that a call fails with a given code and a
// description that names what it should.
#pragma once

#include "platform/jet/DaoException.h"
#include "platform/jet/Database.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace jet_test {

/// Runs `call`, which must raise DaoException with `code` and a description
/// holding every one of `words`. Returns the description for further checks.
template <typename Call>
std::string expectDaoError(Call&& call, jet::ErrorCode code,
                           std::initializer_list<std::string> words = {}) {
    try {
        call();
    } catch (const jet::DaoException& error) {
        EXPECT_EQ(static_cast<long>(error.code()), static_cast<long>(code))
            << "description: " << error.description();
        for (const std::string& word : words)
            EXPECT_NE(error.description().find(word), std::string::npos)
                << "'" << word << "' missing from: " << error.description();
        return error.description();
    }
    ADD_FAILURE() << "no DaoException was raised";
    return {};
}

/// A database file created through the layer in a folder of its own.
struct ScratchDatabase {
    testing_support::TempDir folder{"jet"};
    std::string path = (folder / "TEST.MDB").string();
    jet::Database db;

    ScratchDatabase() { db.create(path); }
};

} // namespace jet_test
