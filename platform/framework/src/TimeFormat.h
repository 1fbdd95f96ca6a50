// Text forms shared by CTime/CTimeSpan and COleDateTime/COleDateTimeSpan (internal to the
// framework library; defined in OleDateTime.cpp).
#pragma once

#include <framework/String.h>

#include <time.h>

// strftime-style pictures over a broken-down time (any year).
CString AfxFormatTimePicture(const struct tm& t, LPCTSTR pFormat);

// Span pictures: %D days, %H hours, %M minutes and %S seconds of totalSeconds, %% a percent sign;
// a negative span gets its minus sign before the first number.
CString AfxFormatSpanPicture(unsigned long long totalSeconds, bool negative, LPCTSTR pFormat);
