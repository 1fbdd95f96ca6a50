// CQKVNonClientMetrics: the system's non-client metrics, read whole and checked.
//
// The record is always asked for at its full size: some systems write all of it whatever a smaller size
// claims, others refuse a size they do not know. When the system refuses, every font of the record is
// the stock GUI font, so callers always get usable fonts.
#pragma once

#include <framework/Core.h>

class CQKVNonClientMetrics : public NONCLIENTMETRICS
{
public:
    CQKVNonClientMetrics();

    // FALSE when the system refused the record (the fonts are then the stock GUI font).
    BOOL IsRead() const { return m_bRead; }

    // Menu and caption fonts are never smaller than 11 pixels: heights -10 .. -1 become -11.
    static LONG AFX_CDECL AdjustFontHeight(LONG lfHeight) { return lfHeight < 0 && lfHeight >= -10 ? -11 : lfHeight; }

protected:
    BOOL m_bRead;
};
