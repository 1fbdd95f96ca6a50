// COleDropTarget: makes a window a target of OLE drag and drop. Register hands the system the object's
// IDropTarget for the window; the system's calls arrive as the virtual OnDragEnter, OnDragOver, OnDragLeave and
// OnDrop with the dragged data wrapped in a COleDataObject and the point in the window's client coordinates.
// The thread must have OLE initialised (OleInitialize).
#pragma once

#include <framework/Core.h>
#include <framework/CmdTarget.h>
#include <framework/Geometry.h>
#include <framework/OleData.h>

class CWnd;

typedef DWORD DROPEFFECT;

class COleDropTarget : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    virtual ~COleDropTarget();   // revokes a registration still held

    // FALSE when the system refuses (OLE not initialised, already registered).
    BOOL Register(CWnd* pWnd);
    virtual void Revoke();
    CWnd* GetWindow() const { return m_pWnd; }

    // The default accepts nothing; a drop answers FALSE.
    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // Called first on a drop; (DROPEFFECT)-1 lets OnDrop decide.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);

    BEGIN_INTERFACE_PART(DropTarget, IDropTarget)
        STDMETHOD(DragEnter)(LPDATAOBJECT, DWORD, POINTL, LPDWORD) override;
        STDMETHOD(DragOver)(DWORD, POINTL, LPDWORD) override;
        STDMETHOD(DragLeave)() override;
        STDMETHOD(Drop)(LPDATAOBJECT, DWORD, POINTL, LPDWORD) override;
    END_INTERFACE_PART(DropTarget)

    DECLARE_INTERFACE_MAP()

protected:
    CWnd* m_pWnd;
    LPDATAOBJECT m_lpDataObject;   // the data being dragged over the window (held between enter and leave)
    DWORD m_dwLastEffect;          // the answer of the last enter or over

    // The point in the window's client coordinates.
    CPoint ClientPoint(POINTL pt) const;
};
