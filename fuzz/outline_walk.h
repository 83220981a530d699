// The outline as the harnesses compare it: each node in walk order with its depth.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "storage/node.h"

namespace pmfuzz {

struct Seen {
    int depth = 0;
    ULONG kind = 0;
    std::string name;  // as shown: up to its first zero byte
    std::string content;
    bool operator==(const Seen&) const = default;
};

inline void walkOutline(NodeRecord* node, int depth, std::vector<Seen>& out)
{
    for (; node; node = NextSibling(node)) {
        Seen s;
        s.depth = depth;
        s.kind = node->kind;
        s.name = node->core.pszTree ? node->core.pszTree : "";
        if (node->info && node->info->content)
            s.content.assign(reinterpret_cast<const char*>(node->info->content), node->info->contentSize);
        out.push_back(s);
        walkOutline(FirstChild(node), depth + 1, out);
    }
}

inline Seen seenOf(const NodeFields& f, int depth)
{
    Seen s;
    s.depth = depth;
    s.kind = f.kind;
    s.name.assign(reinterpret_cast<const char*>(f.name), strnlen(reinterpret_cast<const char*>(f.name), f.nameLength));
    if (f.contentSize)
        s.content.assign(reinterpret_cast<const char*>(f.content), f.contentSize);
    return s;
}

}  // namespace pmfuzz
