// A progress bar among the controls of a command bar. The range and position logic is a small mix-in
// that knows nothing of windows; the progress paint manager of the command-bar paint manager draws it.
#pragma once

#include "commandbars/controls/QKVControl.h"

class CQKVProgressPaintManager;

class CQKVProgressBase
{
public:
    CQKVProgressBase() : m_nLower(0), m_nUpper(100), m_nPos(0) {}
    virtual ~CQKVProgressBase() {}

    virtual void GetProgressRect(RECT* pRect) = 0;
    virtual void RedrawProgress() = 0;
    virtual CQKVProgressPaintManager* GetProgressPaintManager() const = 0;

    // Stores and redraws unless both are unchanged; the position is left as it is.
    void SetRange(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const
    {
        nLower = m_nLower;
        nUpper = m_nUpper;
    }
    // Clamps into the range; redraws only when the position changes.
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }

protected:
    int m_nLower;
    int m_nUpper;
    int m_nPos;
};

class CQKVControlProgress : public CQKVControl, public CQKVProgressBase
{
    DECLARE_SERIAL(CQKVControlProgress)

public:
    CQKVControlProgress();

    virtual void GetProgressRect(RECT* pRect) override;
    virtual void RedrawProgress() override;
    virtual CQKVProgressPaintManager* GetProgressPaintManager() const override;

    // The own width; the own height, else the paint manager's default bar height.
    virtual CSize GetSize(CDC* pDC) override;
    virtual void Draw(CDC* pDC) override;
    virtual void DoPropExchange(CQKVPropExchange* pPX) override;
    virtual void Copy(CQKVControl* pControl, BOOL bRecursive = FALSE) override;
};
