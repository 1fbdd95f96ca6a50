// Themes of the standard controls.
//
// A themed control does not paint itself: its style host points to a theme (a style object) made by a style
// factory, and the theme does all painting and owns the colours. The process-wide theme manager keeps one
// shared factory per factory class, so all controls of a kind share one theme; a control can also get a
// theme of its own. When a factory's theme is replaced, every control bound to it is told.
#pragma once

#include <framework/Collections.h>
#include <framework/Gdi.h>
#include <framework/Object.h>
#include <framework/Wnd.h>

class CQKThemeManagerStyle;
class CQKThemeManagerStyleHost;

// Makes and owns one theme, and knows the hosts that show it.
class CQKThemeManagerStyleFactory : public CObject
{
    DECLARE_DYNCREATE(CQKThemeManagerStyleFactory)
public:
    CQKThemeManagerStyleFactory();
    virtual ~CQKThemeManagerStyleFactory();

    // A new theme for a theme id; NULL in this base class.
    virtual CQKThemeManagerStyle* CreateStyle(int nTheme);
    // The theme's RefreshMetrics, when there is a theme.
    virtual void RefreshStyle();

    // The theme, made on first use with the manager's current theme id.
    CQKThemeManagerStyle* GetStyle();
    // Replaces the theme (nothing for NULL) and tells every host.
    void SetStyle(CQKThemeManagerStyle* pTheme);

    void AddHost(CQKThemeManagerStyleHost* pHost);
    void RemoveHost(CQKThemeManagerStyleHost* pHost);
    CQKThemeManagerStyleHost* GetFirstHost() const { return m_pHostList; }

public:
    CQKThemeManagerStyle* m_pTheme;
    CQKThemeManagerStyleHost* m_pHostList;
    CQKThemeManagerStyleFactory* m_pNextFactory;
};

// The painting and colours of one look.
class CQKThemeManagerStyle
{
public:
    CQKThemeManagerStyle();
    virtual ~CQKThemeManagerStyle();

    virtual void RefreshMetrics();
    // Copies what the parent shows under the control (from the parent's window DC); FALSE when the control
    // has no parent window.
    virtual BOOL TakeSnapshot(CWnd* pWndOwner);
    // For WS_EX_TRANSPARENT controls: paints the parent's picture under the control.
    virtual BOOL DrawTransparentBackground(CDC* pDC, CWnd* pWndOwner);

public:
    CQKThemeManagerStyleFactory* m_pFactory;
    int m_nTheme;
    CBitmap m_bmpSnapshot;
};

// The second base of a themed control.
class CQKThemeManagerStyleHost
{
public:
    explicit CQKThemeManagerStyleHost(CRuntimeClass* pFactoryClass = NULL);
    virtual ~CQKThemeManagerStyleHost();

    // A new factory of the bound class.
    virtual CQKThemeManagerStyleFactory* CreateFactory();
    virtual void OnThemeChanged();

    // Binds the host to the shared factory of a factory class.
    void BindFactory(CRuntimeClass* pFactoryClass);
    // The own factory when there is one, else the shared one.
    CQKThemeManagerStyleFactory* GetFactory() const;
    CQKThemeManagerStyle* GetStyle();
    // A theme of the host's own (NULL goes back to the shared theme).
    void SetStyle(CQKThemeManagerStyle* pTheme);
    BOOL HasOwnStyle() const { return m_bOwnFactory; }

public:
    BOOL m_bOwnFactory;
    CRuntimeClass* m_pFactoryClass;
    CQKThemeManagerStyleFactory* m_pOwnFactory;
    CQKThemeManagerStyleFactory* m_pSharedFactory;
    CQKThemeManagerStyleHost* m_pNextHost;
};

class CQKThemeManager : public CNoTrackObject
{
public:
    CQKThemeManager();
    virtual ~CQKThemeManager();

    // The shared factory of a factory class, made on first use; NULL for NULL.
    CQKThemeManagerStyleFactory* GetFactory(CRuntimeClass* pFactoryClass);
    int GetTheme() const { return m_nTheme; }

    void AddFactory(CQKThemeManagerStyleFactory* pFactory);
    void RemoveFactory(CQKThemeManagerStyleFactory* pFactory);

public:
    CMapPtrToPtr m_mapFactories;
    int m_nTheme;
    CQKThemeManagerStyleFactory* m_pFactoryList;
};

// The process-wide manager, created on first use.
CQKThemeManager* AFXAPI QKGetThemeManager();
