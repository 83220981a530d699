// Texts as they come from today's machines and from the legacy program, as byte tables:
// the bytes, the encoding they are read in, what a person reads, and the bytes after a
// euro sign is typed at the end (which code page 437 has no byte for).
#pragma once

#include <string>
#include <vector>

#include "platform/text/mle_text.h"

namespace textsamples {

using pm::mle::Encoding;

struct Sample {
    const char* name;
    std::string bytes;
    Encoding enc;
    const char* shown;  // UTF-8
    std::string withEuro;
};

inline const std::vector<Sample>& samples()
{
    static const std::string euro = "\xE2\x82\xAC";
    static const std::vector<Sample> list = {
        {"LegacyGerman", "Gr\x94\xE1" "e aus M\x81nchen: \x8E" "pfel, \x99l, \x9A" "ber", Encoding::Cp437,
         "Größe aus München: Äpfel, Öl, Über", "Größe aus München: Äpfel, Öl, Über€"},
        {"LegacyFrench", "\x82t\x82 \x85 la gar\x87onni\x8Are, s\x96r", Encoding::Cp437, "été à la garçonnière, sûr",
         "été à la garçonnière, sûr€"},
        // Two of its pairs (═╗ and ═╝) happen to be UTF-8 characters.
        {"LegacyBoxDrawing", "\xC9\xCD\xCD\xCD\xBB\n\xBA ok \xBA\n\xC8\xCD\xCD\xCD\xBC", Encoding::Cp437,
         "╔═══╗\n║ ok ║\n╚═══╝", "╔═══╗\n║ ok ║\n╚═══╝€"},
        // Its control bytes stay bytes when the text must become UTF-8.
        {"LegacyControlBytes", "\x1B\x01 caf\x82 \x84", Encoding::Cp437, "←☺ café ä",
         "\x1B\x01 caf\xC3\xA9 \xC3\xA4" + euro},
        {"Utf8Prose", "\xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D \xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87", Encoding::Utf8,
         "“Café” 😀 中文", "“Café” 😀 中文€"},
        {"Utf8WithAStrayLatin1Byte", "na\xC3\xAFve \xE2\x80\x9Cq\xE2\x80\x9D caf\xE9", Encoding::Utf8,
         "naïve “q” café", "na\xC3\xAFve \xE2\x80\x9Cq\xE2\x80\x9D caf\xE9" + euro},
        {"Utf8WithStrayBytesOfEachKind", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \x80\x81 \xE2\x82", Encoding::Utf8,
         "éééé €\xEF\xBF\xBD â‚", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \x80\x81 \xE2\x82" + euro},
        {"Utf8WithControlPicturesAndSeparators",
         "\xE2\x90\x8D \xE2\x90\x80 \xE2\x90\xA1 \xE2\x80\xA9 \xE2\x80\xA8 \xEF\xB7\x90\xEF\xB7\x91", Encoding::Utf8,
         "␍ ␀ ␡ ¶ ␤ \xEF\xBF\xBD\xEF\xBF\xBD",
         "\xE2\x90\x8D \xE2\x90\x80 \xE2\x90\xA1 \xE2\x80\xA9 \xE2\x80\xA8 \xEF\xB7\x90\xEF\xB7\x91" + euro},
        {"CrLfLineEnds", "one\r\ntwo\r\n", Encoding::Utf8, "one␍\ntwo␍\n", "one\r\ntwo\r\n" + euro},
        {"ControlBytes", std::string("a\0b\x7F\tc", 6), Encoding::Utf8, "a␀b␡\tc", std::string("a\0b\x7F\tc", 6) + euro},
    };
    return list;
}

}  // namespace textsamples
