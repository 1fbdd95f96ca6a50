/*
 * Keeps a list of bar pointers in which no bar appears twice, because registering looks for the
 * bar first. The bars are not owned: unregistering drops the pointer and deletes nothing, and an
 * unknown bar is ignored.
 */
#include "commandbars/QKVCustomizeDropSource.h"

CQKVCustomizeDropSource::CQKVCustomizeDropSource(CQKVCommandBars* pCommandBars)
    : m_pCommandBars(pCommandBars), m_pSheet(NULL)
{
}

CQKVCustomizeDropSource::~CQKVCustomizeDropSource()
{
}

void CQKVCustomizeDropSource::Register(CQKVCommandBar* pCommandBar)
{
    if (!IsRegistered(pCommandBar))
        m_arrTargets.Add(pCommandBar);
}

void CQKVCustomizeDropSource::Unregister(CQKVCommandBar* pCommandBar)
{
    for (int i = 0; i < m_arrTargets.GetSize(); i++)
    {
        if (m_arrTargets[i] == pCommandBar)
        {
            m_arrTargets.RemoveAt(i);
            // One removal is enough, and leaving here keeps the loop off the indexes that have
            // just shifted.
            return;
        }
    }
}

BOOL CQKVCustomizeDropSource::IsRegistered(CQKVCommandBar* pCommandBar) const
{
    for (int i = 0; i < m_arrTargets.GetSize(); i++)
        if (m_arrTargets[i] == pCommandBar)
            return TRUE;
    return FALSE;
}
