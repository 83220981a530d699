// A table view's rows as the sync's tests hold them: ids that stay with the rows across sorts
// and edits, found and listed by the contact's name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/tables.h"
#include "sync/sync_engine.h"
#include "sync/table_rows.h"

namespace synctest {

inline std::string nameOf(const std::string& row)
{
    exchange::AddressEntry e;
    return tablesync::AddressEntryOf(row, e) ? e.name : "?";
}

struct Table {
    std::vector<tablesync::Row> rows;
    uint64_t next = 1;
    void add(const std::string& bytes) { rows.push_back({next++, bytes}); }
    // The rows a sync answered, those it added given ids of the table's own (in the state
    // too), as a view gives its new rows.
    void take(std::vector<tablesync::Row> synced, tablesync::TableState& state)
    {
        rows = std::move(synced);
        for (tablesync::Row& r : rows)
            if (r.id >= tablesync::kNewRowIds) {
                const uint64_t real = next++;
                for (auto& a : state.rows)
                    if (a.rowId == r.id)
                        a.rowId = real;
                r.id = real;
            }
    }
    tablesync::Row* find(const std::string& name)
    {
        for (tablesync::Row& r : rows)
            if (nameOf(r.bytes) == name)
                return &r;
        return nullptr;
    }
    // In the table's order.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const tablesync::Row& r : rows)
            out.push_back(nameOf(r.bytes));
        return out;
    }
    std::vector<std::string> sortedNames() const
    {
        std::vector<std::string> out = names();
        std::sort(out.begin(), out.end());
        return out;
    }
};

}  // namespace synctest
