// The one exception type of the database layer: an error code, the engine's
// description text, and the file or table the failure concerns.
#pragma once

#include "platform/jet/Export.h"

#include <exception>
#include <string>

namespace jet {

/// What went wrong. The numbers are those that DAO callers know for the same
/// failures, so the facade can hand them on unchanged.
enum class ErrorCode : long {
    Engine = 3000,              ///< any other engine failure; the description is the engine's
    InvalidArgument = 3001,     ///< a call the layer cannot carry out as asked
    UpdateWithoutAddNew = 3020, ///< setFieldValue or update with no pending addNew
    NoCurrentRecord = 3021,     ///< a field read or move at end of file
    FileNotFound = 3024,        ///< the database file does not exist
    NotUpdatable = 3027,        ///< a write to a read-only database or recordset
    TableExists = 3010,         ///< appending a table definition whose name is taken
    CannotOpen = 3051,          ///< the file exists but cannot be opened as asked (permissions)
    TooFewParameters = 3061,    ///< the statement's parameter count differs from the values given
    SelectInExecute = 3065,     ///< execute was given a statement that returns rows
    TableNotFound = 3078,       ///< a table or query that the schema does not have
    InvalidName = 3125,         ///< a table or field name that cannot be created
    TrailingText = 3142,        ///< more than one statement in one call
    FieldTooSmall = 3163,       ///< a text longer than its field's declared size
    DuplicateField = 3191,      ///< a field name given twice in one table definition
    AlreadyExists = 3204,       ///< create on a path that is already taken
    Locked = 3260,              ///< another connection held the file longer than the busy timeout
    FieldNotFound = 3265,       ///< a column that the table or recordset does not have
    NotADatabase = 3343,        ///< the file is not a database this layer reads
    NumericOverflow = 3349,     ///< a number outside its field's range
    NotOpen = 3420,         ///< an operation on a closed database, table definition or recordset
    ConversionError = 3421, ///< a value that the field's type cannot hold
};

class JET_EXPORT DaoException : public std::exception {
public:
    /// `subject` is the file or table the failure concerns (empty when none);
    /// `description` is the whole text shown to a user and already names it.
    DaoException(ErrorCode code, std::string description, std::string subject = {});
    ~DaoException() override;

    ErrorCode code() const { return m_code; }
    const std::string& description() const { return m_description; }
    const std::string& subject() const { return m_subject; }
    const char* what() const noexcept override;

private:
    ErrorCode m_code;
    std::string m_description;
    std::string m_subject;
};

} // namespace jet
