/*
 * The constructor has the system fill its own base record in one query; if that is refused, the
 * record's five fonts take the stock GUI font, the other metrics getting no replacement.
 */
#include "commandbars/themes/QKVNonClientMetrics.h"

#include "commandbars/bars/QKVCommandBarsDefines.h"

CQKVNonClientMetrics::CQKVNonClientMetrics()
{
    NONCLIENTMETRICS* pncm = this;
    ZeroMemory(pncm, sizeof(NONCLIENTMETRICS));
    cbSize = sizeof(NONCLIENTMETRICS);
    m_bRead = QKVSystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(NONCLIENTMETRICS), pncm, 0);
    if (m_bRead)
        return;
    LOGFONT lf;
    ZeroMemory(&lf, sizeof(lf));
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    lfCaptionFont = lfSmCaptionFont = lfMenuFont = lfStatusFont = lfMessageFont = lf;
}
