// Which tasks of a to-do list are due, and how a reminder says so. Pure: bytes in, text
// out; the command line and the running program read lists through these alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pmtypes.h"

struct DueTask {
    CDATE target;
    std::string text;  // the task's first line, UTF-8
    ULONG row = 0;     // its place in the list, from 0
};

// The tasks of a to-do list's stored rows (as its view stores them) not done whose target
// date is no later than days after today (0: today and overdue), in the list's order. The
// rows stop at one that does not decode, as the view's would.
// *complete (when given) tells whether every row decoded, with no bytes after the last.
std::vector<DueTask> ReadDueTasks(const uint8_t* content, size_t size, ULONG entries, const CDATE& today, int days,
                                  bool* complete = nullptr);

// A stored name or text as one line of UTF-8: up to its first line break, control
// characters as spaces, blanks at either end dropped.
std::string FirstLineOf(const char* bytes, size_t length);

// The outline's path of a list, its names from the top-level entry down: "Home / To do".
std::string JoinListPath(const std::vector<std::string>& names);

// The notification of a list's due tasks: "3 tasks due in Home / To do", and the tasks'
// first lines, one a line, the first few of many followed by how many more there are.
std::string DueSummary(size_t count, const std::string& listPath);
std::string DueBody(const std::vector<DueTask>& tasks);

// A date as the command line prints it (YYYY-MM-DD).
std::string DueDateText(const CDATE& date);
