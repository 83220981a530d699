// The table views' exchange formats: the CSV export of a 100,000-row address book from its
// File menu (rows read from the view, made UTF-8, written through the safe save), and for
// comparison the CSV and vCard codecs alone; files of 100 MB read by each reader, and one
// imported through the File menu.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "bench/bench_program.h"

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

#include "exchange/icalendar.h"
#include "exchange/tables.h"
#include "exchange/vcard.h"
#include "lists/address_book.h"
#include "lists/list_exchange.h"
#include "platform/pmstddlg.h"
#include "platform/pmtest.h"
#include "program/program_windows.h"
#include "storage/node.h"

namespace {

// The read benchmark demands exactly this many rows back, and the export benchmark passes it as
// the row count of the content it builds.
constexpr int kRows = 100000;

std::vector<exchange::AddressEntry> entries()
{
    // The fixed seed starts each call from the same random sequence, so the codec and export
    // benchmarks work on comparable rows.
    std::mt19937 rng(7);
    std::vector<exchange::AddressEntry> rows;
    rows.reserve(kRows);
    // Line breaks, quotes and commas in the fields make the writers quote or escape. Every fifth
    // row has an extension and every third a note, so empty fields occur too. Days stop at 28 to
    // be valid in every month: row 15 has both optional fields and the date 16 April 2005.
    for (int i = 0; i < kRows; ++i)
        rows.push_back({BenchWord(rng, 4, 10) + " " + BenchWord(rng, 5, 12), std::to_string(200 + rng() % 800),
                        std::to_string(5550000 + rng() % 9999), i % 5 ? "" : std::to_string(rng() % 100),
                        BenchWord(rng, 4, 9) + " Street " + std::to_string(rng() % 200) + "\n" + BenchWord(rng, 5, 10) + ", " +
                            BenchWord(rng, 2, 2),
                        i % 3 ? "" : "Met at the \"fair\", " + BenchWord(rng, 4, 8), exchange::MakeDate(1990 + i % 30, 1 + i % 12, 1 + i % 28)});
    return rows;
}

void BM_AddressCsvWrite(benchmark::State& state)
{
    // Built before the loop, so only the encoding is timed.
    const auto rows = entries();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out = exchange::WriteAddressCsv(rows);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // A megabyte is 10^6 bytes here, while the large files below are sized in units of 2^20.
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_AddressCsvWrite)->Unit(benchmark::kMillisecond);

void BM_AddressCsvRead(benchmark::State& state)
{
    const std::string csv = exchange::WriteAddressCsv(entries());
    for (auto _ : state) {
        // Declared inside the loop, so the count checked belongs to this round alone; freeing the
        // rows is part of the time.
        exchange::Imported<exchange::AddressEntry> got;
        exchange::ReadError error;
        // A reader that lost or split rows could look fast, so the count must match as well.
        if (!exchange::ReadAddressCsv(csv, got, error) || got.rows.size() != kRows)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(got.rows.data());
    }
}
BENCHMARK(BM_AddressCsvRead)->Unit(benchmark::kMillisecond);

void BM_VCardWrite(benchmark::State& state)
{
    const auto rows = entries();
    for (auto _ : state) {
        std::string out = exchange::WriteVCards(rows);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_VCardWrite)->Unit(benchmark::kMillisecond);

// Files of 100 MB: the readers take them whole, parse them once and refuse nothing.
std::string repeatedTo100MB(const std::string& unit, const std::string& head = "", const std::string& tail = "")
{
    // Only whole units are added, and the tail is counted before each one, so no record is cut and
    // the result stays within 104,857,600 bytes as long as head and tail fit by themselves.
    std::string out = head;
    out.reserve(100u << 20);
    while (out.size() + unit.size() + tail.size() <= (100u << 20))
        out += unit;
    return out + tail;
}

// Reads the file once with the reader, counting the rows it gave.
template <typename Entry>
void timeRead(benchmark::State& state, const std::string& file,
              bool (*read)(std::string_view, exchange::Imported<Entry>&, exchange::ReadError&))
{
    for (auto _ : state) {
        exchange::Imported<Entry> got;
        exchange::ReadError error;
        if (!read(file, got, error))
            state.SkipWithError("refused");
        // Set anew each round rather than summed, so it gives the rows of one reading.
        state.counters["rows"] = static_cast<double>(got.rows.size());
    }
}

void BM_Read100MBVCard(benchmark::State& state)
{
    const std::string file = repeatedTo100MB(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nTEL;TYPE=CELL:(212) 555-0100\r\n"
        "EMAIL:ann@example.org\r\nADR;TYPE=HOME:;;1 Main St;Springfield;IL;62701;USA\r\nNOTE:Met at the fair\\, 2019.\r\n"
        "REV:2023-11-05T08:30:00Z\r\nEND:VCARD\r\n");
    timeRead<exchange::AddressEntry>(state, file, exchange::ReadVCards);
}
BENCHMARK(BM_Read100MBVCard)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Read100MBCalendar(benchmark::State& state)
{
    // The calendar is opened once by the head and closed once by the tail; only the to-do between
    // them repeats, with the same UID each time.
    const std::string file = repeatedTo100MB(
        "BEGIN:VTODO\r\nUID:x@example.org\r\nDTSTAMP:20240101T000000Z\r\nSUMMARY:Renew the passport\r\n"
        "DTSTART;VALUE=DATE:20240102\r\nDUE;VALUE=DATE:20240105\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n",
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n", "END:VCALENDAR\r\n");
    timeRead<exchange::TaskEntry>(state, file, exchange::ReadTodoCalendar);
}
BENCHMARK(BM_Read100MBCalendar)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Read100MBCsv(benchmark::State& state)
{
    // A row takes 78 bytes and the head 61, byte order mark included, so the file holds 1,344,327
    // rows. The quoted address spans two lines, so there are more lines than rows.
    const std::string file = repeatedTo100MB("\"Lee, Ann\";212;555-0100;;\"1 Main St\r\nSpringfield\";Met at the fair;15.03.1993\r\n",
                                             "\xEF\xBB\xBFName;Area Code;Phone Number;Extension;Address;Notes;Date\r\n");
    timeRead<exchange::AddressEntry>(state, file, exchange::ReadAddressCsv);
}
BENCHMARK(BM_Read100MBCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

void ensureMainWindow()
{
    if (!MakeBenchMainWindow(1000, 800))
        return;
    WinRegisterClass(1, ADDRESS_CLASS, AddressBookWindowProc, 0, 4);
}

// The File menu's Export CSV... of an open address book of 100,000 rows, the file dialog
// answered with a file in the temporary folder.
void BM_AddressBookExportCsvCommand(benchmark::State& state)
{
    ensureMainWindow();

    // Each row is six NUL-terminated strings, then day, month and the year with its low byte
    // first. An empty string still writes its NUL, which keeps the later fields in place. 16 April
    // 2005 ends as the bytes 10 04 D5 07 in hex.
    std::string content;
    for (const exchange::AddressEntry& e : entries()) {
        for (const std::string* s : {&e.name, &e.areaCode, &e.phone, &e.extension, &e.address, &e.notes})
            content.append(*s).push_back('\0');
        content += static_cast<char>(e.date.day);
        content += static_cast<char>(e.date.month);
        content += static_cast<char>(e.date.year & 0xFF);
        content += static_cast<char>(e.date.year >> 8);
    }
    BenchTableView view(KIND_ADDRESS_BOOK, content, kRows);
    view.open();

    FILEDLG dialog{};
    dialog.cbSize = sizeof dialog;
    // The pointer is to a local, so it is reset before the function returns.
    mainWindow.fileDialog = &dialog;
    char path[] = "/tmp/pmtessary-bench-XXXXXX";
    // mkstemp creates the file as well as naming it, so the target exists even before the first
    // export.
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    // The responder holds path by reference and must be cleared before path goes out of scope.
    pmtest::setResponder([&path](pmtest::ModalEvent& e) -> ULONG {
        if (e.kind == pmtest::ModalEvent::Kind::FileDialog) {
            std::strncpy(static_cast<FILEDLG*>(e.record)->szFullFile, path, CCHMAXPATH - 1);
            return DID_OK;
        }
        return MBID_YES;  // replace the file of the last round
    });
    // WinSendMsg returns only after the window procedure has handled the command, so the export
    // done there falls inside the timed round.
    for (auto _ : state)
        WinSendMsg(view.client, WM_COMMAND, MPFROMSHORT(ADDR_CMD_EXPORT_CSV), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    pmtest::clearResponder();
    unlink(path);
    mainWindow.fileDialog = nullptr;
}
BENCHMARK(BM_AddressBookExportCsvCommand)->Unit(benchmark::kMillisecond)->Iterations(5);

// The File menu's Import CSV... of a 100 MB file into an empty address book: read, decoded,
// 1.3 million rows inserted after the selection.
void BM_AddressBookImport100MBCsvCommand(benchmark::State& state)
{
    char path[] = "/tmp/pmtessary-bench-XXXXXX";
    const int fd = mkstemp(path);
    const std::string file = repeatedTo100MB("\"Lee, Ann\";212;555-0100;;\"1 Main St\r\nSpringfield\";Met at the fair;15.03.1993\r\n",
                                             "Name;Area Code;Phone Number;Extension;Address;Notes;Date\r\n");
    // A short write counts as a failure too, since a truncated file would time a smaller import.
    if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        state.SkipWithError("no file");
        return;
    }
    close(fd);
    ensureMainWindow();
    FILEDLG dialog{};
    dialog.cbSize = sizeof dialog;
    mainWindow.fileDialog = &dialog;
    pmtest::setResponder([&path](pmtest::ModalEvent& e) -> ULONG {
        if (e.kind == pmtest::ModalEvent::Kind::FileDialog) {
            std::strncpy(static_cast<FILEDLG*>(e.record)->szFullFile, path, CCHMAXPATH - 1);
            return DID_OK;
        }
        return MBID_OK;
    });
    for (auto _ : state) {
        state.PauseTiming();
        // Each round gets a new, empty view, created and opened with the clock stopped.
        BenchTableView view(KIND_ADDRESS_BOOK, std::string(), 0);
        view.open();
        state.ResumeTiming();
        WinSendMsg(view.client, WM_COMMAND, MPFROMSHORT(ADDR_CMD_IMPORT_CSV), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        // Work the import leaves in the queue is counted in its time.
        pmtest::processEvents();
        state.PauseTiming();
        view.close();
        // The benchmark loop stops the timer itself when it ends and expects it to be running, so
        // the pause around close() has to be ended here.
        state.ResumeTiming();
    }
    pmtest::clearResponder();
    unlink(path);
    mainWindow.fileDialog = nullptr;
}
BENCHMARK(BM_AddressBookImport100MBCsvCommand)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

PM_BENCHMARK_MAIN();
