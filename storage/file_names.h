// The names the file dialogs start with: files go where the document is, named after the
// document or the entry they come from.
#pragma once

#include <string>

// name (a file name or a pattern) in the document's folder; without a file yet, name alone,
// and the dialog starts in the user's home.
std::string InDocumentFolder(const std::string& name);

// A file name made of an entry's name (its stored bytes) and an extension such as "vcf":
// UTF-8, one line, no folder separators. An empty name gives "" (the dialog's field stays
// empty).
std::string FileNameForEntry(const char* name, const char* extension);

// The document's file name with extension in place of its own; "" without a file.
std::string FileNameForDocument(const char* extension);

// path with ".extension" added when its file name has none (a trailing dot takes the
// extension without another dot).
std::string WithExtension(std::string path, const char* extension);
