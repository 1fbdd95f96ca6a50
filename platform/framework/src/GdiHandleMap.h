// Handle maps shared by CDC, CGdiObject, CImageList and CMenu (internal to the framework library).
//
// Each thread has its own maps, as windows and DCs belong to threads. A handle attached to an
// object is "permanent"; FromHandle on any other handle makes a temporary wrapper that lives until
// the thread's next AfxDeleteTempMaps (or the thread's end). Deleting a temporary wrapper clears
// its handle first, so the Windows object survives.
//
// The map itself must outlive every permanent object of its thread: a static CFont in the main
// thread detaches itself after thread-local objects are gone. So the thread keeps a plain pointer
// and the thread's end only deletes the temporary wrappers (and the map when nothing is attached).
#pragma once

#include <framework/Core.h>
#include <framework/ModuleState.h>

#include <unordered_map>
#include <vector>

template <class TObject, class THandle>
class CGdiHandleMapT
{
public:
    typedef TObject* (*PFN_CREATE)(THandle);   // a new temporary wrapper of the handle
    typedef void (*PFN_CLEAR)(TObject*);       // forgets the handle so the delete leaves it alone

    CGdiHandleMapT(PFN_CREATE pfnCreate, PFN_CLEAR pfnClear) : m_pfnCreate(pfnCreate), m_pfnClear(pfnClear) {}
    ~CGdiHandleMapT() { DeleteTemp(); }

    TObject* LookupPermanent(THandle h) const
    {
        auto it = m_permanent.find(h);
        return it == m_permanent.end() ? nullptr : it->second;
    }
    TObject* LookupTemporary(THandle h) const
    {
        auto it = m_temporary.find(h);
        return it == m_temporary.end() ? nullptr : it->second;
    }

    TObject* FromHandle(THandle h)
    {
        if (h == nullptr)
            return nullptr;
        if (TObject* p = LookupPermanent(h))
            return p;
        if (TObject* p = LookupTemporary(h))
            return p;
        TObject* p = m_pfnCreate(h);
        if (p != nullptr)
            m_temporary[h] = p;
        return p;
    }

    void SetPermanent(THandle h, TObject* p) { m_permanent[h] = p; }

    // Called when p lets go of h. A temporary wrapper that lets go stays alive (callers may still
    // hold it) until the next clean-up, but no longer answers for the handle.
    void RemoveHandle(THandle h, TObject* p)
    {
        auto it = m_permanent.find(h);
        if (it != m_permanent.end() && it->second == p)
            m_permanent.erase(it);
        auto jt = m_temporary.find(h);
        if (jt != m_temporary.end() && jt->second == p)
        {
            m_temporary.erase(jt);
            m_orphans.push_back(p);
        }
    }

    void DeleteTemp()
    {
        // Move everything out first: a wrapper's destructor may touch the map again.
        std::vector<TObject*> doomed;
        doomed.reserve(m_temporary.size() + m_orphans.size());
        for (auto& entry : m_temporary)
            doomed.push_back(entry.second);
        m_temporary.clear();
        doomed.insert(doomed.end(), m_orphans.begin(), m_orphans.end());
        m_orphans.clear();
        for (TObject* p : doomed)
        {
            m_pfnClear(p);
            delete p;
        }
    }

    size_t GetTemporaryCount() const { return m_temporary.size() + m_orphans.size(); }
    bool HasPermanent() const { return !m_permanent.empty(); }

private:
    PFN_CREATE m_pfnCreate;
    PFN_CLEAR m_pfnClear;
    std::unordered_map<THandle, TObject*> m_permanent;
    std::unordered_map<THandle, TObject*> m_temporary;
    std::vector<TObject*> m_orphans;
};

// The calling thread's map of one kind. pfnCleanup (the class's DeleteTempMap) is registered
// with AfxDeleteTempMaps once per process.
template <class TObject, class THandle>
CGdiHandleMapT<TObject, THandle>& AfxGetThreadHandleMap(typename CGdiHandleMapT<TObject, THandle>::PFN_CREATE pfnCreate,
                                                        typename CGdiHandleMapT<TObject, THandle>::PFN_CLEAR pfnClear,
                                                        void (*pfnCleanup)())
{
    typedef CGdiHandleMapT<TObject, THandle> CMapType;
    static thread_local CMapType* t_pMap = nullptr;  // trivial: usable until the thread is gone
    struct CThreadEnd
    {
        ~CThreadEnd()
        {
            if (t_pMap == nullptr)
                return;
            t_pMap->DeleteTemp();
            if (!t_pMap->HasPermanent())
            {
                delete t_pMap;
                t_pMap = nullptr;
            }
        }
    };
    static const bool registered = (AfxRegisterTempMapCleanup(pfnCleanup), true);
    (void)registered;
    if (t_pMap == nullptr)
    {
        t_pMap = new CMapType(pfnCreate, pfnClear);
        static thread_local CThreadEnd threadEnd;
        (void)&threadEnd;
    }
    return *t_pMap;
}
