// CCommandLineInfo: what the command line asks an application to do at start-up: a new document, open a file,
// print it (/p) or print it to a named printer (/pt file printer driver port), or nothing. CWinApp's
// ParseCommandLine fills it, argument by argument, through ParseParam; ProcessShellCommand carries it out.
#pragma once

#include <framework/Core.h>
#include <framework/Object.h>
#include <framework/String.h>

class CCommandLineInfo : public CObject
{
public:
    CCommandLineInfo();
    virtual ~CCommandLineInfo();

    // One argument: a flag (after "/" or "-", without it) or a parameter; bLast for the last argument.
    virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);

    enum
    {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1,
    } m_nShellCommand;

    BOOL m_bShowSplash;
    BOOL m_bRunEmbedded;
    BOOL m_bRunAutomated;
    CString m_strFileName;
    CString m_strPrinterName;
    CString m_strDriverName;
    CString m_strPortName;

protected:
    void ParseParamFlag(const TCHAR* pszParam);
    void ParseParamNotFlag(const TCHAR* pszParam);
    void ParseLast(BOOL bLast);
};
