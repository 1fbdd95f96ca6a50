// Unsigned id lists of events.
#include "calendar/model/QKVCalendarUIntArray.h"

#include "common/QKVPropExchange.h"

#include <cwchar>

CString CQKVCalendarUIntArray::SaveToString() const
{
    CString strText;
    for (int i = 0; i < GetCount(); i++)
    {
        CString strValue;
        strValue.Format(L"%d", (int)m_arElements[i]);
        if (i > 0)
            strText += L",";
        strText += strValue;
    }
    return strText;
}

void CQKVCalendarUIntArray::LoadFromString(LPCTSTR pcszText)
{
    RemoveAll();
    // Read in place: the text may come from a store and be long, and cutting off each part read would
    // copy the rest of it once per number. A number's digits end at its comma.
    for (LPCTSTR pszPart = pcszText; pszPart && *pszPart;)
    {
        Add((UINT)_wtoi(pszPart));
        LPCTSTR pszComma = wcschr(pszPart, L',');
        if (!pszComma)
            break;
        pszPart = pszComma + 1;
    }
}

// Exchanges the numbers as a versioned section with one item per value. A section of another version reads
// as empty, leaving the array empty.
void CQKVCalendarUIntArray::DoPropExchange(CQKVPropExchange* pPX, LPCTSTR pcszSection, LPCTSTR pcszItem)
{
    if (!pPX || !pcszSection || !pcszItem)
        return;

    if (pPX->IsLoading())
    {
        RemoveAll();
        CQKVPropExchangeSection secArray(pPX->GetSection(pcszSection));
        long nVersion = 1;
        QKVExchangeLong(secArray, L"Version", nVersion, 1);
        if (nVersion != 1)
            return;

        CQKVPropExchangeEnumeratorPtr pEnum(secArray->GetEnumerator(pcszItem));
        POSITION pos = pEnum->GetPosition(0, TRUE);
        while (pos)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            long nValue = 0;
            QKVExchangeLong(secItem, L"Value", nValue, 0);
            Add((UINT)nValue);
        }
    }
    else
    {
        CQKVPropExchangeSection secArray(pPX->GetSection(pcszSection));
        secArray->EmptySection();
        long nVersion = 1;
        QKVExchangeLong(secArray, L"Version", nVersion, 1);

        CQKVPropExchangeEnumeratorPtr pEnum(secArray->GetEnumerator(pcszItem));
        POSITION pos = pEnum->GetPosition((DWORD)GetCount(), TRUE);
        for (int i = 0; i < GetCount() && pos; i++)
        {
            CQKVPropExchangeSection secItem(pEnum->GetNext(pos));
            long nValue = (long)m_arElements[i];
            QKVExchangeLongNoDefault(secItem, L"Value", nValue);
        }
    }
}

void CQKVCalendarIconIDs::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVCalendarUIntArray::DoPropExchange(pPX, L"CustomIcons", L"IconID");
}

void CQKVCalendarEventCategoryIDs::DoPropExchange(CQKVPropExchange* pPX)
{
    CQKVCalendarUIntArray::DoPropExchange(pPX, L"EventCategories", L"CategoryID");
}
