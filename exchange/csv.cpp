#include "exchange/csv.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/pmlang.h"

namespace exchange {

namespace {

// The separator of the first record: a semicolon when it has more of them than commas
// outside quotes (what spreadsheets write where the comma is the decimal mark).
char separatorOf(std::string_view text)
{
    size_t commas = 0;
    size_t semicolons = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    return semicolons > commas ? ';' : ',';
}

}  // namespace

bool ReadCsv(std::string_view bytes, std::vector<CsvRecord>& records, ReadError& error)
{
    records.clear();
    std::vector<CsvRecord> out;
    if (!ReadCsv(bytes, [&out](CsvRecord& r, ReadError&) {
            out.push_back(std::move(r));
            return true;
        }, error))
        return false;
    records = std::move(out);
    return true;
}

bool ReadCsv(std::string_view bytes, const std::function<bool(CsvRecord&, ReadError&)>& take, ReadError& error)
{
    if (size_t zero = LineOfZeroByte(bytes)) {
        error = {zero, PmText("holds a zero byte: this is not a text file")};
        return false;
    }
    std::string converted;
    std::string_view text = Utf8TextOf(bytes, converted);
    // The other formats of the views are text too, and would read as one column of CSV.
    for (const char* other : {"BEGIN:VCARD", "BEGIN:VCALENDAR"}) {
        const size_t len = std::strlen(other);
        if (text.size() >= len && std::equal(other, other + len, text.begin(), [](char a, char b) {
                return a == std::toupper(static_cast<unsigned char>(b));
            })) {
            error = {1, PmText("begins a %1 file, which is not CSV", {len == 11 ? "vCard" : "iCalendar"})};
            return false;
        }
    }
    const char sep = separatorOf(text);
    const size_t n = text.size();
    size_t i = 0;
    size_t line = 1;
    while (i < n) {
        CsvRecord record{{}, line};
        for (;;) {
            std::string field;
            if (i < n && text[i] == '"') {
                const size_t opened = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const char c = text[i];
                    if (c == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field.push_back('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == '\r' || c == '\n') {
                        // A line break inside a field is LF, whatever the file wrote.
                        field.push_back('\n');
                        ++line;
                        i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
                        continue;
                    }
                    field.push_back(c);
                    ++i;
                }
                if (!closed) {
                    error = {opened, PmText("begins a quoted field that does not end")};
                    return false;
                }
                if (i < n && text[i] != sep && text[i] != '\r' && text[i] != '\n') {
                    error = {line, PmText("has text after the closing quote of a field")};
                    return false;
                }
            } else {
                // An unquoted field is what stands up to the separator or the line end; a
                // quote inside it is taken as it is.
                const size_t start = i;
                while (i < n && text[i] != sep && text[i] != '\r' && text[i] != '\n')
                    ++i;
                field.assign(text.substr(start, i - start));
            }
            record.fields.push_back(std::move(field));
            if (i < n && text[i] == sep) {
                ++i;
                continue;
            }
            break;
        }
        if (i < n) {  // the line end
            i += text[i] == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
            ++line;
        }
        // A line with nothing on it is no record (spreadsheets end files with one).
        if (record.fields.size() == 1 && record.fields[0].empty())
            continue;
        if (!take(record, error))
            return false;
    }
    return true;
}

void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields)
{
    for (size_t k = 0; k < fields.size(); ++k) {
        if (k > 0)
            out.push_back(',');
        const std::string_view f = fields[k];
        if (f.find_first_of(",\"\r\n") == std::string_view::npos) {
            out.append(f);
            continue;
        }
        out.push_back('"');
        for (char c : f) {
            if (c == '"')
                out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    out.append("\r\n");
}

}  // namespace exchange
