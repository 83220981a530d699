// The document's life: new, open, save, save as and close, with the lock and the recovery
// copies that go with each. The main window's commands and start-up call these; they call
// down into the file format (storage/), the outline and recovery/, and tell the main window
// what it must do itself through the listener it registers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pmwin.h"

struct RecoveredCopy;

// What the document asks of the main window.
struct DocumentListener {
    // Save as: the path to save under, asked of the user (empty: cancelled).
    std::string (*chooseSavePath)(HWND owner) = nullptr;
    // A document was opened from its file or a recovery copy (not New).
    void (*documentOpened)() = nullptr;
};
void SetDocumentListener(const DocumentListener& listener);

// ---- The commands ----

// New: asks about unsaved changes, then a fresh document whose root is named from the node
// counter.
void NewDocument();
// Open: checks that path can be a document while the present one is still there, takes its
// lock (asking when another running copy has it), asks about unsaved changes and replaces
// the document. A file that could not be read leaves a new document, never none.
// Answers TRUE when path was opened.
BOOL OpenDocumentFile(HWND owner, const char* path);
// Save: over the document's file (after the check of a change on disk), or Save as when it
// has none. Answers TRUE when saved.
BOOL SaveDocumentCommand(HWND owner);
// Save as: under a path the listener asks for. Answers TRUE when saved.
BOOL SaveDocumentAsCommand(HWND owner);
// Save under path: the one save sequence of both (the check of a change on disk when path
// is the document's own file, the backup, the write, the recovery copy's end).
BOOL SaveDocumentTo(HWND owner, const std::string& path);
// Offers what a copy of the program that no longer runs left unsaved, and opens the one the
// user takes as the document, modified under its original name.
void OfferRecoveredDocument(HWND owner);

// Asks about unsaved changes and discards the document. FALSE: nothing was changed (the
// user cancelled, or chose Yes and the document could not be saved).
BOOL QueryCloseDocument();
// Discards the document and its open views without a question or a store.
void DiscardDocument();

// ---- The file alone (no question, lock or recovery) ----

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
// Whether fileName begins as a document does (its header, whole or cut short), read quietly: a file dropped onto the
// program is told from others by its bytes, not its name (the open checks it all again).
bool BeginsAsDocument(const char* fileName);
