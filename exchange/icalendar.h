// iCalendar to-dos (RFC 5545 VTODO), read and written by libical.
//
// A to-do and a to-do list row:
//   SUMMARY (else DESCRIPTION)        <->  the task
//   DTSTART, else CREATED             <->  the entry date (written as DTSTART; as CREATED
//                                          when the target date is earlier, since a DUE may
//                                          not come before its DTSTART)
//   DUE (or DTSTART plus DURATION)    <->  the target date
//   COMPLETED                         <->  the completion date
//   STATUS:COMPLETED or NEEDS-ACTION  <->  the done mark (a COMPLETED without STATUS: done)
// Events, journal entries, alarms, descriptions, priorities and the like are counted as lost.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exchange/tables.h"

namespace exchange {

// Dates a to-do cannot hold, left out of the file and counted.
struct DatesLeftOut {
    size_t late = 0;          // after the year 3000, which libical cannot write
    size_t nonexistent = 0;   // 30 February and the like (from a damaged or foreign row)
};
std::string WriteTodoCalendar(const std::vector<TaskEntry>& rows, DatesLeftOut* leftOut = nullptr);

// False: error names the line and what is wrong there (not an iCalendar file, a component
// that does not end, a to-do libical cannot read, a calendar without to-dos).
bool ReadTodoCalendar(std::string_view bytes, Imported<TaskEntry>& out, ReadError& error);

}  // namespace exchange
