// The file access (SQLite's VFS) the layer's connections open their databases with: SQLite's own for
// Windows, but reading and writing pages without an OVERLAPPED structure (see FileAccess.cpp).
#pragma once

namespace ADODB
{
// The name to open a database with; NULL when it could not be registered (SQLite's default then serves).
const char* FileAccessName();
} // namespace ADODB
