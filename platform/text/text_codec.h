// Bytes shown in the windows and back: UTF-8 (a few stray bytes shown as Windows-1252),
// else code page 437, by the entry field's rule (text/mle_text.h).
#pragma once

#include <QString>
#include <cstddef>
#include <string>

namespace pm {

QString decodeBytes(const char* data, size_t length);
std::string encodeText(const QString& text);  // UTF-8
// An edited text in the encoding of the bytes it was shown from: code page 437 when they
// were code page 437 text and it holds every character, else UTF-8.
std::string encodeAs(const QString& text, const std::string& original);
QString decodeCp437(const char* data, size_t length);
bool encodeCp437(const QString& text, std::string& out);  // false when a character has no byte
bool isValidUtf8(const char* data, size_t length);

}  // namespace pm
