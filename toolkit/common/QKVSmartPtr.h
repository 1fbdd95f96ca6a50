// Holding shared, reference-counted toolkit objects.
//
// CQKVSmartPtrInternalT holds a CCmdTarget-derived object through the framework's reference count:
// built from a raw pointer it takes over the caller's reference, copies add one, moves hand theirs over
// (the source is left empty), and destruction or reassignment releases one. CQKVAutoResetValue writes a
// saved value back into a variable when a block is left, however it is left.
#pragma once

#include <framework/CmdTarget.h>

template <class TObject>
class CQKVSmartPtrInternalT
{
public:
    // Takes over one reference the caller already owns (a factory's new object, count 1).
    CQKVSmartPtrInternalT(TObject* pObject = NULL) : m_pObject(pObject) {}

    // Holds pObject, adding a reference of its own when asked to.
    CQKVSmartPtrInternalT(TObject* pObject, BOOL bAddRef) : m_pObject(pObject)
    {
        if (bAddRef && m_pObject)
            m_pObject->InternalAddRef();
    }

    CQKVSmartPtrInternalT(const CQKVSmartPtrInternalT& other) : m_pObject(other.m_pObject)
    {
        if (m_pObject)
            m_pObject->InternalAddRef();
    }

    // A move hands the reference over without touching the object: arrays of holders that grow or
    // shift move every element, and a crowded day's objects are not in the processor's cache.
    CQKVSmartPtrInternalT(CQKVSmartPtrInternalT&& other) noexcept : m_pObject(other.m_pObject)
    {
        other.m_pObject = NULL;
    }

    // A holder of a derived class converts to a holder of its base.
    template <class TOther>
    CQKVSmartPtrInternalT(const CQKVSmartPtrInternalT<TOther>& other) : m_pObject(other.GetInterface(FALSE))
    {
        if (m_pObject)
            m_pObject->InternalAddRef();
    }

    virtual ~CQKVSmartPtrInternalT()
    {
        TObject* pObject = m_pObject;
        m_pObject = NULL;
        if (pObject)
            pObject->InternalRelease();
    }

    // The new object gets its reference before the old one is released, so assigning a holder to itself
    // or to another holder of the same object never destroys it.
    CQKVSmartPtrInternalT& operator=(const CQKVSmartPtrInternalT& other)
    {
        SetPtr(other.m_pObject, TRUE);
        return *this;
    }

    // Takes over the other holder's reference; the old object is released last, as above. (Moving a
    // holder into itself detaches the object and takes it back, so it keeps it.)
    CQKVSmartPtrInternalT& operator=(CQKVSmartPtrInternalT&& other) noexcept
    {
        SetPtr(other.Detach(), FALSE);
        return *this;
    }

    // Takes over the caller's reference, like construction from a raw pointer.
    CQKVSmartPtrInternalT& operator=(TObject* pObject)
    {
        SetPtr(pObject, FALSE);
        return *this;
    }

    void SetPtr(TObject* pObject, BOOL bAddRef)
    {
        TObject* pOld = m_pObject;
        m_pObject = pObject;
        if (bAddRef && m_pObject)
            m_pObject->InternalAddRef();
        if (pOld)
            pOld->InternalRelease();
    }

    // Lends the pointer, or hands out a reference of its own when asked to.
    TObject* GetInterface(BOOL bWithAddRef = FALSE) const
    {
        if (bWithAddRef && m_pObject)
            m_pObject->InternalAddRef();
        return m_pObject;
    }

    // Gives up the held reference to the caller.
    TObject* Detach()
    {
        TObject* pObject = m_pObject;
        m_pObject = NULL;
        return pObject;
    }

    BOOL IsNull() const { return m_pObject == NULL; }
    operator TObject*() const { return m_pObject; }
    TObject* operator->() const { return m_pObject; }
    TObject& operator*() const { return *m_pObject; }

private:
    TObject* m_pObject;
};

template <class TValue>
class CQKVAutoResetValue
{
public:
    CQKVAutoResetValue(TValue& rVariable, TValue valueToRestore)
        : m_valueToRestore(valueToRestore), m_rVariable(rVariable)
    {
    }
    virtual ~CQKVAutoResetValue() { m_rVariable = m_valueToRestore; }

    CQKVAutoResetValue(const CQKVAutoResetValue&) = delete;
    CQKVAutoResetValue& operator=(const CQKVAutoResetValue&) = delete;

private:
    TValue m_valueToRestore;
    TValue& m_rVariable;
};
