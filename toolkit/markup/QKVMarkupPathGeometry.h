// CQKVMarkupPathGeometry: the figures of a path's "Data".
#pragma once

#include "markup/QKVMarkupObject.h"

class CQKVMarkupPathGeometry : public CQKVMarkupObject
{
    DECLARE_MARKUPCLASS(CQKVMarkupPathGeometry)
};
