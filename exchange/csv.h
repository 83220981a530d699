// Comma-separated values as RFC 4180 has them, and as spreadsheets write them: fields in
// double quotes where they hold the separator, a quote or a line break, a quote doubled
// inside, records ended by CR LF. Reading also takes a byte order mark, semicolons as the
// separator (told from the first record) and a last record without its line end.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_text.h"

namespace exchange {

struct CsvRecord {
    std::vector<std::string> fields;
    size_t line;  // the line it begins on
};

// The records of UTF-8 (or Windows-1252) bytes, fields in UTF-8 with their line breaks as LF,
// each handed to take as soon as it is read (a large file is never held twice). False: error
// says where and why (a zero byte, a quoted field that does not end, text after a closing
// quote), or take answered false and set it.
bool ReadCsv(std::string_view bytes, const std::function<bool(CsvRecord&, ReadError&)>& take, ReadError& error);
// All the records; none when the file is refused.
bool ReadCsv(std::string_view bytes, std::vector<CsvRecord>& records, ReadError& error);

// A date as spreadsheets write it: 2024-03-15 (what this program writes), 15.03.2024 and
// 3/15/2024, perhaps with a time after it; an empty field is a date not set. False: not a
// date, or one that does not exist.
bool ParseCsvDate(std::string_view s, CDATE& out);

// Appends one record: the fields separated by commas, quoted where they must be, CR LF.
void AppendCsvRecord(std::string& out, const std::vector<std::string_view>& fields);

}  // namespace exchange
