// Tables: the rows of a folder's contents, a folder's subfolders or a profile's stores, read a column
// set at a time, narrowed by property restrictions.
#include "MapiStore.h"

#include <algorithm>
#include <cstring>

namespace dmapi
{
namespace
{
// Thrown by Matches for a restriction it cannot judge and caught in Restrict, which answers
// MAPI_E_TOO_COMPLEX. It carries no data because the throw itself is the whole message.
struct CTooComplex
{
};

// Compares the raw bytes and ignores the tags, so both values must already have the same property
// type; Matches converts the cell first. Texts are equal only when they agree in case too.
bool SameValue(const CPropVal& a, const CPropVal& b)
{
    return a.bytes == b.bytes;
}
} // namespace

// The table holds no cell data: m_pfnGetCell is asked for a cell when it is needed, and the shared
// m_context keeps what it reads from alive as long as the table.
CTable::CTable(std::vector<ULONG> defaultColumns, size_t nRows, PFNGETCELL pfnGetCell, std::shared_ptr<void> context)
    : m_columns(std::move(defaultColumns)), m_nRows(nRows), m_pfnGetCell(pfnGetCell), m_context(std::move(context))
{
    // m_rows lists the visible rows as indexes into the full set. It starts with every row, so
    // three rows give 0, 1, 2; Restrict replaces the list while m_nRows keeps the full count.
    for (size_t i = 0; i < m_nRows; i++)
        m_rows.push_back(i);
}

HRESULT CTable::QueryInterface(REFIID riid, LPVOID* ppvObj)
{
    return QueryOneInterface(this, IID_IMAPITable, riid, ppvObj);
}

ULONG CTable::AddRef()
{
    return (ULONG)InterlockedIncrement(&m_cRef);
}

ULONG CTable::Release()
{
    // The count is kept in a local because no member may be read once the object has deleted
    // itself.
    LONG c = InterlockedDecrement(&m_cRef);
    if (c == 0)
        delete this;
    return (ULONG)c;
}

HRESULT CTable::GetLastError(HRESULT, ULONG, LPMAPIERROR* lppMAPIError)
{
    // No error details are kept, so a valid call gets a null structure together with S_OK.
    if (!lppMAPIError)
        return MAPI_E_INVALID_PARAMETER;
    *lppMAPIError = nullptr;
    return S_OK;
}

HRESULT CTable::Advise(ULONG, LPMAPIADVISESINK, ULONG*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CTable::Unadvise(ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CTable::GetStatus(ULONG* lpulTableStatus, ULONG* lpulTableType)
{
    if (!lpulTableStatus || !lpulTableType)
        return MAPI_E_INVALID_PARAMETER;
    *lpulTableStatus = TBLSTAT_COMPLETE;
    *lpulTableType = TBLTYPE_SNAPSHOT;
    return S_OK;
}

HRESULT CTable::SetColumns(LPSPropTagArray lpPropTagArray, ULONG)
{
    DMAPI_TRY
    if (!lpPropTagArray)
        return MAPI_E_INVALID_PARAMETER;
    // The order of the tags becomes the order of the properties in each row of QueryRows. A tag of
    // type PT_UNSPECIFIED is accepted and later yields the value in its stored type.
    m_columns.assign(lpPropTagArray->aulPropTag, lpPropTagArray->aulPropTag + lpPropTagArray->cValues);
    return S_OK;
    DMAPI_CATCH
}

HRESULT CTable::QueryColumns(ULONG, LPSPropTagArray* lpPropTagArray)
{
    DMAPI_TRY
    if (!lpPropTagArray)
        return MAPI_E_INVALID_PARAMETER;
    void* pv = nullptr;
    // The tags go into a single buffer that then belongs to the caller, so later SetColumns calls
    // do not touch it.
    if (FAILED(AllocateBuffer((ULONG)CbNewSPropTagArray(m_columns.size()), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    LPSPropTagArray pTags = static_cast<LPSPropTagArray>(pv);
    pTags->cValues = (ULONG)m_columns.size();
    for (size_t i = 0; i < m_columns.size(); i++)
        pTags->aulPropTag[i] = m_columns[i];
    *lpPropTagArray = pTags;
    return S_OK;
    DMAPI_CATCH
}

HRESULT CTable::GetRowCount(ULONG, ULONG* lpulCount)
{
    // Counts the rows the current restriction lets through, not the full set.
    if (!lpulCount)
        return MAPI_E_INVALID_PARAMETER;
    *lpulCount = (ULONG)m_rows.size();
    return S_OK;
}

HRESULT CTable::SeekRow(BOOKMARK bkOrigin, LONG lRowCount, LONG* lplRowsSought)
{
    // The sum is made in 64 bits, so a large lRowCount cannot wrap before it is clamped.
    long long nFrom;
    switch (bkOrigin)
    {
    case BOOKMARK_BEGINNING:
        nFrom = 0;
        break;
    case BOOKMARK_CURRENT:
        nFrom = (long long)m_nPos;
        break;
    case BOOKMARK_END:
        nFrom = (long long)m_rows.size();
        break;
    default:
        // CreateBookmark hands out no bookmarks, so only the three predefined ones are known.
        return MAPI_E_INVALID_BOOKMARK;
    }
    // The target is held between 0 and the row count, and the caller learns the distance really
    // moved. With 10 rows and the position at 8, a move of 5 aims at 13, stops at 10 and reports
    // 2; from 3, a move of -5 reports -3.
    long long nTo = nFrom + lRowCount;
    if (nTo < 0)
        nTo = 0;
    if (nTo > (long long)m_rows.size())
        nTo = (long long)m_rows.size();
    m_nPos = (size_t)nTo;
    if (lplRowsSought)
        *lplRowsSought = (LONG)(nTo - nFrom);
    return S_OK;
}

HRESULT CTable::SeekRowApprox(ULONG ulNumerator, ULONG ulDenominator)
{
    // A fraction above one would put the position past the end, and QueryRows relies on m_nPos
    // never exceeding the row count.
    if (!ulDenominator || ulNumerator > ulDenominator)
        return MAPI_E_INVALID_PARAMETER;
    // Multiplies before dividing, in 64 bits, and rounds down: 1/3 of 10 rows is row 3.
    m_nPos = (size_t)((unsigned long long)m_rows.size() * ulNumerator / ulDenominator);
    return S_OK;
}

HRESULT CTable::QueryPosition(ULONG* lpulRow, ULONG* lpulNumerator, ULONG* lpulDenominator)
{
    // The fraction is position over row count, which SeekRowApprox turns back into the same row.
    // An empty table reports 0/1, as SeekRowApprox refuses a zero denominator.
    if (!lpulRow || !lpulNumerator || !lpulDenominator)
        return MAPI_E_INVALID_PARAMETER;
    *lpulRow = (ULONG)m_nPos;
    *lpulNumerator = (ULONG)m_nPos;
    *lpulDenominator = m_rows.empty() ? 1 : (ULONG)m_rows.size();
    return S_OK;
}

HRESULT CTable::FindRow(LPSRestriction, BOOKMARK, ULONG)
{
    return MAPI_E_NO_SUPPORT;
}

// Tests one row, given by its index in the full set. An unsupported restriction throws instead of
// returning false, which would look like a row that does not match.
bool CTable::Matches(size_t nRow, const SRestriction* pRes)
{
    // Property comparisons for equality, the ones a client asks to find an object by.
    if (pRes->rt != RES_PROPERTY || (pRes->res.resProperty.relop != RELOP_EQ && pRes->res.resProperty.relop != RELOP_NE) ||
        !pRes->res.resProperty.lpProp)
        throw CTooComplex();
    CPropVal wanted, stored, cell;
    if (!ToPropVal(*pRes->res.resProperty.lpProp, wanted))
        throw CTooComplex();
    // The cell is brought to the type of the wanted value, so a text stored as PT_UNICODE can be
    // compared with a PT_STRING8 one.
    if (!m_pfnGetCell(m_context.get(), nRow, pRes->res.resProperty.ulPropTag, stored) ||
        !ConvertPropVal(stored, PROP_TYPE(wanted.ulTag), cell))
        return false;   // a row without the property matches no comparison
    bool bEqual = SameValue(cell, wanted);
    return pRes->res.resProperty.relop == RELOP_EQ ? bEqual : !bEqual;
}

HRESULT CTable::Restrict(LPSRestriction lpRestriction, ULONG)
{
    DMAPI_TRY
    std::vector<size_t> rows;
    try
    {
        // Walks the full set rather than m_rows, so a new restriction replaces the earlier one
        // instead of narrowing it, and a null restriction brings all rows back.
        for (size_t i = 0; i < m_nRows; i++)
            if (!lpRestriction || Matches(i, lpRestriction))
                rows.push_back(i);
    }
    catch (const CTooComplex&)
    {
        return MAPI_E_TOO_COMPLEX;
    }
    // The new list is put in place only after every row was tested; a restriction that fails
    // leaves rows and position as they were.
    m_rows.swap(rows);
    // The old position counted rows of the old list and could lie beyond the end of the new one.
    m_nPos = 0;
    return S_OK;
    DMAPI_CATCH
}

HRESULT CTable::CreateBookmark(BOOKMARK*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CTable::FreeBookmark(BOOKMARK)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CTable::SortTable(LPSSortOrderSet lpSortCriteria, ULONG)
{
    // The rows keep the order they were made in; only that order is offered.
    return !lpSortCriteria || lpSortCriteria->cSorts == 0 ? S_OK : MAPI_E_NO_SUPPORT;
}

HRESULT CTable::QuerySortOrder(LPSSortOrderSet* lppSortCriteria)
{
    if (!lppSortCriteria)
        return MAPI_E_INVALID_PARAMETER;
    void* pv = nullptr;
    // The block comes zeroed from NewBlock, so the returned set already says that it has no sort
    // orders.
    if (FAILED(AllocateBuffer((ULONG)CbNewSSortOrderSet(0), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    *lppSortCriteria = static_cast<LPSSortOrderSet>(pv);
    return S_OK;
}

// Returns up to lRowCount rows from the current position, each with the set columns converted to their
// asked types; a cell that cannot be read becomes a PT_ERROR value. Advances unless TBL_NOADVANCE.
HRESULT CTable::QueryRows(LONG lRowCount, ULONG ulFlags, LPSRowSet* lppRows)
{
    DMAPI_TRY
    if (!lppRows || lRowCount < 0)
        return MAPI_E_INVALID_PARAMETER;
    *lppRows = nullptr;
    // Depends on m_nPos being at most the row count, or the unsigned subtraction would wrap. At
    // position 8 of 10, a request for 5 rows gives 2; at the end it gives an empty set and S_OK.
    size_t nCount = std::min((size_t)lRowCount, m_rows.size() - m_nPos);
    void* pv = nullptr;
    if (FAILED(AllocateBuffer((ULONG)CbNewSRowSet(nCount ? nCount : 1), &pv)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    LPSRowSet pRows = static_cast<LPSRowSet>(pv);
    // cRows goes up only after a row is complete, so on a failed allocation FreeProws frees
    // exactly the rows already filled.
    pRows->cRows = 0;
    for (size_t i = 0; i < nCount; i++)
    {
        void* pvProps = nullptr;
        // Each row has its own buffer, and FromPropVal chains the row's texts and binaries to it,
        // so freeing lpProps frees them too. Without columns, room for one value is still
        // allocated.
        if (FAILED(AllocateBuffer((ULONG)(sizeof(SPropValue) * (m_columns.size() ? m_columns.size() : 1)), &pvProps)))
        {
            FreeProws(pRows);
            return MAPI_E_NOT_ENOUGH_MEMORY;
        }
        LPSPropValue pProps = static_cast<LPSPropValue>(pvProps);
        // Translates the visible position into the index of the full set that m_pfnGetCell
        // expects.
        size_t nRow = m_rows[m_nPos + i];
        for (size_t c = 0; c < m_columns.size(); c++)
        {
            CPropVal stored, val;
            if (!m_pfnGetCell(m_context.get(), nRow, m_columns[c], stored) ||
                !ConvertPropVal(stored, PROP_TYPE(m_columns[c]), val) || FAILED(FromPropVal(val, pProps[c], pProps)))
            {
                // FromPropVal may have written part of the value before it failed, so the slot is
                // wiped first. The error keeps the column's property id, which tells the caller
                // which column is absent.
                memset(&pProps[c], 0, sizeof(SPropValue));
                pProps[c].ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(m_columns[c]));
                pProps[c].Value.err = MAPI_E_NOT_FOUND;
            }
        }
        pRows->aRow[i].ulAdrEntryPad = 0;
        pRows->aRow[i].cValues = (ULONG)m_columns.size();
        pRows->aRow[i].lpProps = pProps;
        pRows->cRows = (ULONG)(i + 1);
    }
    if (!(ulFlags & TBL_NOADVANCE))
        m_nPos += nCount;
    *lppRows = pRows;
    return S_OK;
    DMAPI_CATCH
}

HRESULT CTable::Abort()
{
    // No method leaves work running in the background, so there is nothing to stop.
    return S_OK;
}

HRESULT CTable::ExpandRow(ULONG, LPBYTE, ULONG, ULONG, LPSRowSet*, ULONG*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CTable::CollapseRow(ULONG, LPBYTE, ULONG, ULONG*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CTable::WaitForCompletion(ULONG, ULONG, ULONG* lpulTableStatus)
{
    if (lpulTableStatus)
        *lpulTableStatus = TBLSTAT_COMPLETE;
    return S_OK;
}

HRESULT CTable::GetCollapseState(ULONG, ULONG, LPBYTE, ULONG*, LPBYTE*)
{
    return MAPI_E_NO_SUPPORT;
}

HRESULT CTable::SetCollapseState(ULONG, ULONG, LPBYTE, BOOKMARK*)
{
    return MAPI_E_NO_SUPPORT;
}
} // namespace dmapi
