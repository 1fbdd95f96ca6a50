// Structure edits of the text inputs of the fuzz programs (XML and INI): edits that keep the text
// well formed and reach the lists of the property exchange, which byte mutations seldom do. Item names
// are given large numbers (up to 2^32-1), counts are added to any element or section, and counts are
// set just above the number of an item present.
//
// Each editor makes one to three edits and answers whether its only edit added a count where there
// was none and no numbered item lay below it: such an input must read as its seed, since a count must
// never hide the items a list holds (the harness checks that its saved form is the seed's).
#pragma once

#include "FuzzHarness.h"

#include <string>

// XML text, as bytes one per character (UTF-8 and ANSI) or as UTF-16 (with or without its mark).
bool FuzzEditXmlStructure(CFuzzBytes& rInput, CFuzzByteRandom& rnd);
// INI text, in the same forms; sections nest by backslashes, lists are numbered sections below a
// section holding the key "Count".
bool FuzzEditIniStructure(CFuzzBytes& rInput, CFuzzByteRandom& rnd);

// Pieces the editors share, also for a target's own editor of a store of another form.
namespace fuzz_structure
{
// Splits a name ending in a number written as the enumerator writes it ("Item7", never "Item07")
// into the two; false for any other name.
bool SplitNumbered(const std::wstring& strName, std::wstring& rstrBase, unsigned long long& rnIndex);
bool IsNumberedName(const std::wstring& strName);
// The last part of a path of sections or keys (after its last backslash).
std::wstring LastPart(const std::wstring& strPath);
// A number to give an item: mostly large (2^32-1 and its neighbours, the issue's own), now and then
// small or anything.
unsigned long long LargeIndex(CFuzzByteRandom& rnd);
// A count to add: numbers at the edges, negative, not a number.
std::wstring CountText(CFuzzByteRandom& rnd);
// The name with its number replaced by nIndex (or, without one, followed by it).
std::wstring NumberedName(const std::wstring& strName, unsigned long long nIndex);
// The count to set above the item numbered nIndex: mostly one more, now and then two more or the same.
std::wstring CountAbove(unsigned long long nIndex, CFuzzByteRandom& rnd);
} // namespace fuzz_structure
