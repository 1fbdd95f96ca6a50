// Pieces shared by the archive forms of the value types (internal to the framework library).
#pragma once

#include <framework/Archive.h>

// Archive form of nCount elements through the archive's own operators, for element types whose
// stored form is not their raw bytes (strings, variants, dates, currencies).
template <class TYPE>
void AfxSerializeElementsThroughArchive(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    for (INT_PTR i = 0; i < nCount; i++)
    {
        if (ar.IsStoring())
            ar << pElements[i];
        else
            ar >> pElements[i];
    }
}

// A stored status word: valid (0), invalid (1) and null (2) come back as they are; anything else
// is taken as invalid rather than kept as a stray enumeration value.
template <typename Status>
Status AfxStatusFromStored(LONG l)
{
    return (l == 0 || l == 1 || l == 2) ? (Status)l : Status::invalid;
}
