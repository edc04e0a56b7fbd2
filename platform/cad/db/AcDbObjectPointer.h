// A guard that opens a database object of class T and closes it when it
// goes out of scope, so every open is closed on every path.
#pragma once

#include "platform/cad/db/AcDbOpenObject.h"

template <typename T>
class AcDbObjectPointer {
public:
    AcDbObjectPointer() = default;
    /// Opens id as a T; test openStatus().
    AcDbObjectPointer(AcDbObjectId id, AcDb::OpenMode mode, Adesk::Boolean openErased = false) {
        m_status = acdbOpenObject(m_object, id, mode, openErased);
    }
    /// Takes over an object that is already open (it is closed by the
    /// guard), or a new object not in a database (deleted by the guard unless
    /// released).
    explicit AcDbObjectPointer(T* alreadyOpen) : m_object(alreadyOpen) {
        m_status = alreadyOpen != nullptr ? Acad::eOk : Acad::eNullObjectPointer;
    }
    ~AcDbObjectPointer() { reset(); }
    AcDbObjectPointer(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer& operator=(const AcDbObjectPointer&) = delete;
    AcDbObjectPointer(AcDbObjectPointer&& other) noexcept
        : m_object(other.m_object), m_status(other.m_status) {
        other.m_object = nullptr;
        other.m_status = Acad::eNullObjectPointer;
    }
    /// Closes what it holds and takes over the other's object.
    AcDbObjectPointer& operator=(AcDbObjectPointer&& other) noexcept {
        if (this != &other) {
            reset();
            m_object = other.m_object;
            m_status = other.m_status;
            other.m_object = nullptr;
            other.m_status = Acad::eNullObjectPointer;
        }
        return *this;
    }

    /// Closes what it holds, then opens id.
    Acad::ErrorStatus open(AcDbObjectId id, AcDb::OpenMode mode,
                           Adesk::Boolean openErased = false) {
        reset();
        m_status = acdbOpenObject(m_object, id, mode, openErased);
        return m_status;
    }
    Acad::ErrorStatus openStatus() const { return m_status; }
    T* object() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    /// Closes now; eNullObjectPointer when nothing is held.
    Acad::ErrorStatus close() {
        if (m_object == nullptr)
            return Acad::eNullObjectPointer;
        Acad::ErrorStatus es = closeOrDelete(m_object);
        m_object = nullptr;
        m_status = Acad::eNullObjectPointer;
        return es;
    }
    /// Gives up the object without closing it.
    T* release() {
        T* obj = m_object;
        m_object = nullptr;
        m_status = Acad::eNullObjectPointer;
        return obj;
    }

private:
    static Acad::ErrorStatus closeOrDelete(T* obj) {
        if (obj->objectId().isNull()) {
            delete obj;
            return Acad::eOk;
        }
        return obj->close();
    }
    void reset() {
        if (m_object != nullptr)
            closeOrDelete(m_object);
        m_object = nullptr;
    }

    T* m_object = nullptr;
    Acad::ErrorStatus m_status = Acad::eNullObjectPointer;
};

using AcDbObjectGuard = AcDbObjectPointer<AcDbObject>;
