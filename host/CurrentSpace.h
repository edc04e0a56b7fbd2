// Adding a new entity to the space the user works in.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

class AcDbEntity;

/// Appends the entity (new, not in a database) to the current drawing's
/// paper space when TILEMODE is 0 and CVPORT is 1, otherwise to its model
/// space. The drawing owns it then; the result is the entity, still open
/// for write, for the caller to close. On failure an alert box says which
/// step failed, the entity is deleted and the result is null.
[[nodiscard]] AcDbEntity* AppendToCurrentSpace(std::unique_ptr<AcDbEntity> entity);

/// The same for an entity of a known class, answered as that class.
template <typename T, typename = std::enable_if_t<!std::is_same_v<T, AcDbEntity>>>
[[nodiscard]] T* AppendToCurrentSpace(std::unique_ptr<T> entity) {
    return static_cast<T*>(AppendToCurrentSpace(std::unique_ptr<AcDbEntity>(std::move(entity))));
}
