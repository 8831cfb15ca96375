#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class ErrorValue;
class KovaRawHeader;
struct KorinMetadataRecord;
struct RawConverterMetaData;

// Readers of raw camera headers out of raw frames and out of the maker's DPX
// user data. The caller opens and closes the stream; nothing is thrown, and
// no read leaves the file (or the user data, or the chunk it belongs to).
// Older 512-byte headers (versions 1 and 2) become version 3 headers, and a
// version 3 header's monochrome look LUT is read with it.

// The header at the stream's current position, where a raw frame begins.
ErrorValue readMetadataFromFile(KovaRawHeader& holder, std::FILE* file);
// The header and the raw converter's settings of a DPX file, in either the
// single-block or the chunk layout. rendererFound is set when a settings
// block was found, and record and text are filled from it (the text of the
// chunk form is appended to). A DPX without the maker's user data leaves
// everything as it was and succeeds.
ErrorValue readMetadataFromDpxFile(KovaRawHeader& holder, bool& rendererFound, RawConverterMetaData& record,
                                   std::string& text, std::FILE* file);
// The snapshot record of a DPX file's "KOVA.KORINMETADATA" chunk; found is
// set when one was read (a later one wins).
ErrorValue readMetadataFromDpxFile(bool& found, KorinMetadataRecord& record, std::FILE* file);

// The step after a header was read into the holder from offset: version 1 and
// 2 headers are converted, version 3 gets its look LUT, other versions fail.
ErrorValue extractMetaData(int version, KovaRawHeader& holder, std::FILE* file, int64_t offset);
ErrorValue extractOlderMetaData(KovaRawHeader& holder, std::FILE* file, int64_t offset);
// The 6144-byte monochrome look LUT at the header's "Look LUT Offset" from the
// start of the file, when the header declares one.
ErrorValue extractLookLut(KovaRawHeader& holder, std::FILE* file);

// One block at the stream's current position (readOldRendererSettings: at
// byte 6176, where the single-block layout keeps it).
ErrorValue readRendererSettings(RawConverterMetaData& record, std::string& text, std::FILE* file);
ErrorValue readRendererSettingsChunk(RawConverterMetaData& record, std::string& text, std::FILE* file);
ErrorValue readOldRendererSettings(RawConverterMetaData& record, std::string& text, std::FILE* file);
ErrorValue readKorinMetadataChunk(KorinMetadataRecord& record, std::FILE* file);
