// Named variant values carried by events, recurrence patterns and data providers.
//
// The application may keep anything here; the toolkit keeps its own bookkeeping under names that
// begin with "*qkv*" (snoozed reminders, per-occurrence reminders) and "process_" (recurrence data a
// custom provider passes in). Every owner builds the set with lower-case names, so names are
// case-insensitive and saved in lower case. The set travels with its owner through property exchange
// and can be turned into an XML text and back (the database provider keeps it in one column).
//
// Every value SetProperty takes comes back from each stored form with its type: text back ends hold
// the value's text beside its recorded type, and the text is read by that type (an error code as
// "0x80020004", numbers with the digits that give them back, a date past the years a date has a text
// for as its number, a text as it was, even one that looks like a date). A text that an XML document
// cannot hold as it is (control characters) is written in the escaped form of texts and recorded with
// the type VT_LPSTR, which this reader turns back into the text.
#pragma once

#include <framework/CmdTarget.h>
#include <framework/String.h>
#include <framework/OleVariant.h>
#include <framework/Collections.h>

class CQKVPropExchange;

class CQKVCalendarCustomProperties : public CCmdTarget
{
    DECLARE_DYNAMIC(CQKVCalendarCustomProperties)

public:
    explicit CQKVCalendarCustomProperties(BOOL bLowerCaseNames = TRUE);
    virtual ~CQKVCalendarCustomProperties();

    // Copies the value into rValue; FALSE when there is no such name.
    virtual BOOL GetProperty(LPCTSTR pszName, COleVariant& rValue);
    // Inserts or replaces a copy of the value; TRUE. A decimal is kept as currency where that holds
    // it exactly, else as its text, since the files have no decimal form. A value of another type the
    // files cannot store (an object, an array, a reference) is refused: FALSE, and the set is unchanged.
    virtual BOOL SetProperty(LPCTSTR pszName, const VARIANT& value);
    // Inserts or replaces a value of any type that belongs to this run only (a message store's entry
    // id): it is read, copied and removed like any other, but never saved.
    BOOL SetRunOnlyProperty(LPCTSTR pszName, const VARIANT& value);
    BOOL IsRunOnlyProperty(LPCTSTR pszName) const;
    // FALSE when there is no such name.
    virtual BOOL RemoveProperty(LPCTSTR pszName);
    virtual void RemoveAll();
    // Every value, the run-only ones included.
    virtual int GetCount();
    // The section "CustomProperties": loads when the exchange loads, saves otherwise.
    virtual void DoPropExchange(CQKVPropExchange* pPX);

    // Iteration in hash order over every value; NULL for an empty set.
    POSITION GetStartPosition() const;
    void GetNextProperty(POSITION& rPos, CString& rName, COleVariant& rValue) const;

    // Empties pDest and gives it every name and value of this set, run-only ones as run-only;
    // nothing for NULL.
    void CopyTo(CQKVCalendarCustomProperties* pDest);

    // The set as one "Calendar" XML element and back. Loading empties the set first; an empty text
    // gives an empty set, text that is not XML gives FALSE. Both fail where no XML parser can be
    // created (COM not initialised on the thread).
    BOOL LoadFromXml(LPCTSTR pszXml);
    BOOL SaveToXml(CString& rXml);

    BOOL IsLowerCaseNames() const { return m_bLowerCaseNames; }

protected:
    CString PrepareName(LPCTSTR pszName) const;

    CMap<CString, LPCTSTR, COleVariant, const VARIANT&> m_mapProperties;
    // The names of m_mapProperties whose values are not saved.
    CMap<CString, LPCTSTR, BOOL, BOOL> m_mapRunOnly;
    BOOL m_bLowerCaseNames;
};
