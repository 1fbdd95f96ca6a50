// "Internal options": the day-cache mode of the calendar's data provider (not for memory providers).
#pragma once

#include <framework/Controls.h>
#include <framework/Dialog.h>

class CQKVCalendarData;

class CCalendarInternalOptions : public CDialog
{
public:
    CCalendarInternalOptions(CQKVCalendarData* pDataProvider, CWnd* pParent = NULL);

    CQKVCalendarData* m_pDataProvider;
    CComboBox m_cmbCacheMode;
    CStatic m_wndMessage;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};
