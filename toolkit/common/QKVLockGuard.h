// The toolkit's scoped lock: holds a critical section for the life of a block.
#pragma once

#include <framework/Core.h>

class CQKVLockGuard
{
public:
    explicit CQKVLockGuard(CRITICAL_SECTION* pcs) : m_pcs(pcs)
    {
        if (m_pcs)
            ::EnterCriticalSection(m_pcs);
    }
    ~CQKVLockGuard()
    {
        if (m_pcs)
            ::LeaveCriticalSection(m_pcs);
    }

private:
    CRITICAL_SECTION* m_pcs;
    CQKVLockGuard(const CQKVLockGuard&) = delete;
    CQKVLockGuard& operator=(const CQKVLockGuard&) = delete;
};
