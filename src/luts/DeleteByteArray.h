#pragma once

// Deletes the byte block *block holds, if any, and clears the pointer.
void deleteByteArray(unsigned char** block);
