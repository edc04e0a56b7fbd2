// The database layer's exception type.
#include "platform/jet/DaoException.h"

#include <utility>

namespace jet {

DaoException::DaoException(ErrorCode code, std::string description, std::string subject)
    : m_code(code), m_description(std::move(description)), m_subject(std::move(subject)) {}

// Defined here so that the type information lives in this library alone.
DaoException::~DaoException() = default;

const char* DaoException::what() const noexcept {
    return m_description.c_str();
}

} // namespace jet
