// Saving, opening and closing the document.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pmwin.h"

// Writes the whole document to fileName through a file beside it that replaces it only
// when every write succeeded. Answers 1, or 0 after telling the user (owner owns the box).
int SaveDocument(HWND owner, const char* fileName);

// Reads a document file and builds the outline from it. Answers 1 when a document was
// read (perhaps only its first part, of a damaged file, which the user is told), 0 when
// the file could not be opened or is not a document.
int OpenDocument(HWND owner, const char* fileName);
// The same from bytes in hand: the document gets the name fileName (empty: none yet), and
// the messages about damage name source, where the bytes came from.
int OpenDocumentBytes(HWND owner, const char* fileName, const char* source, const uint8_t* bytes, size_t size);

// Checks that fileName can be read and begins with a document header, before anything is
// discarded for it. Answers 1, or 0 after telling the user.
int CheckDocumentFile(HWND owner, const char* fileName);

// Asks about unsaved changes and discards the document. FALSE: nothing was changed (the
// user cancelled, or chose Yes and the document could not be saved).
BOOL QueryCloseDocument();

// Discards the document and its open views without a question or a store.
void DiscardDocument();
