/*
 * Decodes a to-do list's stored rows, picks those that are due and words the reminder for them.
 * ReadDueTasks reduces each due row to its date, one line from FirstLineOf and its index; the
 * functions after it turn such results into text and keep no state between calls.
 */
#include "reminders/due_tasks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lists/todo_list.h"
#include "platform/pmlang.h"
#include "platform/pmtext.h"
#include "storage/byte_io.h"

namespace {

// The body shows this many tasks; a longer list ends with how many more it holds.
constexpr size_t kBodyTasks = 5;

}  // namespace

std::vector<DueTask> ReadDueTasks(const uint8_t* content, size_t size, ULONG entries, const CDATE& today, int days,
                                  bool* complete)
{
    std::vector<DueTask> due;
    if (!content)
        size = 0;
    const ListKind& kind = TodoListKind();
    ByteReader in(content, size);
    TodoRecord row{};
    bool whole = true;
    for (ULONG index = 0; index < entries; ++index) {
        // Cleared each round so that pointers freed with the last row are not seen again.
        std::memset(&row, 0, sizeof row);
        if (kind.decodeRow(in, &row.core) != RowRead::Ok) {
            whole = false;
            break;
        }
        // FirstLineOf returns its own string, so the text outlives the row; freeRow has to come
        // after this. The index counts rows that are not due as well.
        if (TodoDueWithin(row, today, days))
            due.push_back({row.targetDate, FirstLineOf(row.taskText, std::strlen(row.taskText)), index});
        kind.freeRow(&row.core);
    }
    if (complete)
        *complete = whole && in.remaining() == 0;
    return due;
}

std::string FirstLineOf(const char* bytes, size_t length)
{
    if (!bytes)
        return std::string();
    size_t end = 0;
    while (end < length && bytes[end] != 0 && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    std::string line = PmDisplayUtf8(bytes, end);
    // The cast matters: where char is signed, UTF-8 bytes above 127 would be negative and pass for
    // control characters.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    // Trimming follows the replacement, so control characters at either end go as well.
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string JoinListPath(const std::vector<std::string>& names)
{
    std::string path;
    for (const std::string& name : names) {
        if (!path.empty())
            path += " / ";
        path += name;
    }
    return path;
}

std::string DueSummary(size_t count, const std::string& listPath)
{
    return PmTextN(count, "%n task due in %1", "%n tasks due in %1", {listPath});
}

std::string DueBody(const std::vector<DueTask>& tasks)
{
    std::string body;
    for (size_t i = 0; i < tasks.size() && i < kBodyTasks; ++i) {
        if (!body.empty())
            body += '\n';
        body += tasks[i].text;
    }
    // Seven tasks give five lines and then "and 2 more"; exactly five give no such line.
    if (tasks.size() > kBodyTasks)
        body += "\n" + PmText("and %1 more", {std::to_string(tasks.size() - kBodyTasks)});
    return body;
}

std::string DueDateText(const CDATE& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{date.year}, unsigned{date.month}, unsigned{date.day});
    return text;
}
