// A memory file over blocks that may be zlib-compressed.
//
// A compressed block is the signature "ZIP!", the uncompressed size (32-bit little-endian) and a
// zlib stream; anything else is plain data and is read as it is. The command bars keep their saved
// layouts in such blocks, in files and in registry values.
#pragma once

#include <framework/File.h>

class CQKVZipMemFile : public CMemFile
{
public:
    CQKVZipMemFile();
    // Attaches the block without taking it over.
    CQKVZipMemFile(BYTE* pBuffer, UINT nSize);

    // Attaches a plain block as it is, or the inflated bytes of a compressed one (freeing pBuffer
    // when bAutoDelete is set). A compressed block that is damaged, or whose stated size is above
    // the limit or does not match what its stream holds, is unreadable: the file is left empty and
    // the result is FALSE.
    BOOL AttachCompressedBuffer(BYTE* pBuffer, UINT nSize, BOOL bAutoDelete = FALSE);
    // Reads a whole file and attaches it; FALSE when it cannot be opened or read, or is unreadable.
    BOOL OpenCompressedFile(LPCTSTR lpszFileName);
    // Hands out the file's bytes, compressed when that makes them smaller (20 bytes or more); the
    // caller frees pBuffer with free().
    void DetachCompressedBuffer(BYTE*& pBuffer, DWORD& nSize);

    // The largest uncompressed size a block may state.
    static const DWORD kMaxUncompressedSize = 64 * 1024 * 1024;
};
