// The node flag bits that travel in the document file and the transfer buffer. The node
// model includes this header instead of defining them again, so the two never disagree.
#pragma once

#include "platform/pmtypes.h"

// Node flags (a node's `flags` word).
constexpr ULONG NF_HAS_CHILDREN = 1;
constexpr ULONG NF_EXPANDED = 2;
constexpr ULONG NF_SHOW_ICONS = 8;
constexpr ULONG NF_SHOW_STATS = 32;

// Information flags (a node's `infoFlags` word).
constexpr ULONG IF_VIEW_OPEN = 4;
