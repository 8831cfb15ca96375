/*
 * Places the abstract file class's virtual destructor in one source file.
 */
#include "fileio/KovaFileIOFileAccessor.h"

KovaFileIO::FileAccessor::~FileAccessor() = default;
