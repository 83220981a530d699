// The MIME types that the program's clipboard formats travel under, shared by the
// clipboard and drag and drop so that both carry a block the same way.
#pragma once

#include <QString>

#include "platform/pmtypes.h"

namespace pm {

QString mimeForClipboardFormat(ULONG fmt);  // empty when the format has none
QString textBytesMime();                   // the exact bytes of CF_TEXT, beside text/plain

}  // namespace pm
