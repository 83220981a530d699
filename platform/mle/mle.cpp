// The multi-line entry field on a QPlainTextEdit.
//
// The text lives twice: in the editor's document (what the user sees and edits) and as bytes
// in a cache (ByteText) that answers lengths, insertion points and exports. A load keeps the
// bytes it came from in the cache, so an unedited text exports exactly those bytes; an edit
// drops the cache, and the next byte query encodes the document once.
//
// Imports are gathered: consecutive MLM_IMPORT pieces (each beginning where the last one
// ended) only append bytes, and the run goes into the document when anything else needs the
// text. So pieces that split a CR LF pair or a UTF-8 sequence join, the decoding of a load is
// chosen from all of its bytes, and many pieces cost one insertion.
//
// A shown character that stands for a byte or for a character the editor would not keep
// carries its value in a property of its character format (see mle_text.h). Text without
// such characters is encoded from the document's raw text in one pass; only a document
// that has had one is walked fragment by fragment.
#include "platform/pmmle.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QDragEnterEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "mle/mle_spell.h"
#include "platform/pmspell.h"
#include "text/mle_text.h"
#include "text/spell_menu.h"
#include "window/accessibility.h"
#include "window/window_impl.h"

namespace pm {

namespace {

using mle::ByteText;
using mle::Encoding;
using mle::Shown;

// Font selection bits of FATTRS.fsSelection.
constexpr USHORT kSelItalic = 0x0001;
constexpr USHORT kSelUnderscore = 0x0002;
constexpr USHORT kSelStrikeout = 0x0010;
constexpr USHORT kSelBold = 0x0020;

// The largest text an IPT can address.
constexpr size_t kMaxText = static_cast<size_t>(LONG_MAX);

struct PendingImport {
    bool active = false;
    bool crlf = false;      // the format the run's bytes are in
    size_t startIpt = 0;    // where the run goes, in that format
    size_t nextIpt = 0;     // where a continuing piece must begin
    std::string bytes;
    size_t lfLength = 0;    // bytes' length with CR LF pairs as one LF
    bool pageAscii = false;  // the text held only ASCII bytes when the run began: it takes the run's encoding
    // Under a text limit, how the run is read (chosen anew with each piece, unless reading
    // it anew would no longer fit what the limit already let in).
    bool decided = false;
    Encoding dec = Encoding::Utf8;
};

// The property of a marked character's format: its mark value.
constexpr int kMarkProperty = QTextFormat::UserProperty + 13;

// Stand-ins are grey, so a person tells them from the characters they look like (and from
// each other where the font has no glyph for either).
QTextCharFormat markFormat(uint32_t value)
{
    QTextCharFormat f;
    f.setProperty(kMarkProperty, static_cast<int>(value));
    f.setForeground(QColor(0x80, 0x80, 0x80));
    return f;
}

// A fragment's mark value, or -1.
int markOf(const QTextFragment& f)
{
    QTextCharFormat format = f.charFormat();
    return format.hasProperty(kMarkProperty) ? format.intProperty(kMarkProperty) : -1;
}

// Calls f(text, length, mark) for the runs of the document's characters from..to, each run
// of one mark (-1: none); a line break is an unmarked '\n'. With raw (the document's raw
// text) the runs are read from it rather than copied out fragment by fragment.
template <class F>
void walkText(const QTextDocument* doc, int from, int to, F&& f, const QString* raw = nullptr)
{
    static const QChar lineFeed(u'\n');
    int lastFormat = -1;
    int lastMark = -1;
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment fr = it.fragment();
            int start = std::max(fr.position(), from);
            int end = std::min(fr.position() + fr.length(), to);
            if (start >= end)
                continue;
            if (fr.charFormatIndex() != lastFormat) {  // most fragments share one format
                lastFormat = fr.charFormatIndex();
                lastMark = markOf(fr);
            }
            if (raw) {
                f(raw->constData() + start, static_cast<size_t>(end - start), lastMark);
            } else {
                QString text = fr.text();
                f(text.constData() + (start - fr.position()), static_cast<size_t>(end - start), lastMark);
            }
        }
        int separator = b.position() + b.length() - 1;
        if (separator >= from && separator < to && b.next().isValid())
            f(&lineFeed, 1, -1);
    }
}

// Inserts a shown text at the cursor, its marked characters with their marks.
void insertShown(QTextCursor& c, const Shown& s)
{
    const QTextCharFormat plain;
    const auto& m = s.marks;
    qsizetype at = 0;
    for (size_t i = 0; i < m.size();) {
        size_t j = i + 1;
        while (j < m.size() && m[j].at == m[j - 1].at + 1 && m[j].value == m[i].value)
            ++j;
        if (m[i].at > at)
            c.insertText(s.text.mid(at, m[i].at - at), plain);
        c.insertText(s.text.mid(m[i].at, static_cast<qsizetype>(j - i)), markFormat(m[i].value));
        at = m[j - 1].at + 1;
        i = j;
    }
    if (at < s.text.size())
        c.insertText(at == 0 ? s.text : s.text.mid(at), plain);
}

// Bytes of a run of characters in enc (SIZE_MAX: enc cannot hold them).
size_t runLength(const QChar* text, size_t n, int mark, Encoding enc)
{
    if (mark < 0)
        return mle::encodedLength(text, n, enc);
    size_t one = mle::markedLength(static_cast<uint32_t>(mark), enc);
    return one == SIZE_MAX ? SIZE_MAX : one * n;
}

size_t shownLength(const Shown& s, Encoding enc)
{
    size_t total = 0;
    size_t at = 0;
    auto add = [&](size_t n) {
        if (n == SIZE_MAX || total == SIZE_MAX)
            total = SIZE_MAX;
        else
            total += n;
    };
    for (const mle::Mark& m : s.marks) {
        add(runLength(s.text.constData() + at, m.at - at, -1, enc));
        add(mle::markedLength(m.value, enc));
        at = m.at + 1;
    }
    add(runLength(s.text.constData() + at, static_cast<size_t>(s.text.size()) - at, -1, enc));
    return total;
}

// The bytes of the field's lines as a text limit counts them, summed over every line that
// carries a LineBytes.
struct LineTotals {
    size_t utf8 = 0;
    size_t cp437 = 0;
    size_t notCp437 = 0;  // lines with a character code page 437 lacks
};

// One line's bytes with its line break, kept with the line so that an edit measures only the
// lines it touched. A line that goes away takes its bytes out of the totals.
struct LineBytes : QTextBlockUserData {
    LineBytes(std::shared_ptr<LineTotals> t, const QTextBlock& line) : totals(std::move(t))
    {
        utf8 = 1;
        cp437 = 1;
        walkText(line.document(), line.position(), line.position() + line.length() - 1,
                 [&](const QChar* s, size_t n, int mark) {
                     utf8 += runLength(s, n, mark, Encoding::Utf8);
                     size_t c = runLength(s, n, mark, Encoding::Cp437);
                     if (c == SIZE_MAX)
                         cp437Ok = false;
                     else
                         cp437 += c;
                 });
        totals->utf8 += utf8;
        totals->cp437 += cp437;
        totals->notCp437 += cp437Ok ? 0 : 1;
    }
    ~LineBytes() override
    {
        totals->utf8 -= utf8;
        totals->cp437 -= cp437;
        totals->notCp437 -= cp437Ok ? 0 : 1;
    }

    std::shared_ptr<LineTotals> totals;
    size_t utf8 = 0;
    size_t cp437 = 0;
    bool cp437Ok = true;
};

class MleWidget : public QPlainTextEdit {
public:
    MleWidget(HWND hwnd, QWidget* parent) : QPlainTextEdit(parent), hwnd_(hwnd)
    {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setTabChangesFocus(false);
        connect(document(), &QTextDocument::contentsChange, this, [this](int at, int removed, int added) {
            if (limit_ >= 0)
                measureLines(at, added);
            if (internal_ || spellQuiet_ || (removed == 0 && added == 0))
                return;
            cacheValid_ = false;
            changed_ = true;
        });
        connect(document(), &QTextDocument::undoCommandAdded, this, [this] { editAdded(); });
        spell_ = new mle::SpellMarks(this, &spellQuiet_);
    }
    // The marks go first: they point at this field's flag.
    ~MleWidget() override { delete spell_; }

    // ---- Undo ----
    //
    // The document's own undo stack holds the edits; beside it the field keeps what each
    // edit was and the encoding the text had after it, since an import may change the
    // encoding and Undo must give back the same bytes. The document counts an edit block's
    // parts as steps, so the field counts the edits itself and is the only one to call
    // Undo and Redo on the document.

    struct Edit {
        ULONG kind;
        Encoding enc;
    };

    void editAdded()
    {
        edits_.resize(done_);
        edits_.push_back({pendingKind_, fieldEncoding_});
        ++done_;
        historyHadMarks_ = historyHadMarks_ || mayHaveMarks_;
    }

    // The next typing starts a step of its own instead of joining the last one: the document
    // joins typed text to the step before only while it is marked modified.
    void closeStep() { document()->setModified(false); }

    // Runs an edit of this kind as one step.
    template <typename F>
    void asStep(ULONG kind, F&& edit)
    {
        pendingKind_ = kind;
        edit();
        pendingKind_ = MLUNDO_TYPING;
        closeStep();
    }

    ULONG undoKind() const
    {
        return done_ > 0 && document()->isUndoAvailable() ? edits_[done_ - 1].kind : 0;
    }
    ULONG redoKind() const
    {
        return done_ < edits_.size() && document()->isRedoAvailable() ? edits_[done_].kind : 0;
    }

    bool undoEdit()
    {
        flushImport();
        if (!undoKind())
            return false;
        QPlainTextEdit::undo();
        --done_;
        afterHistoryMove(done_ > 0 ? edits_[done_ - 1].enc : baseEnc_);
        return true;
    }

    bool redoEdit()
    {
        flushImport();
        if (!redoKind())
            return false;
        QPlainTextEdit::redo();
        ++done_;
        afterHistoryMove(edits_[done_ - 1].enc);
        return true;
    }

    void afterHistoryMove(Encoding enc)
    {
        fieldEncoding_ = enc;
        // A stand-in taken out may come back: the text is walked for them from now on.
        mayHaveMarks_ = mayHaveMarks_ || historyHadMarks_;
        cacheValid_ = false;
        closeStep();
        ensureCursorVisible();
    }

    // Off, no history is kept (a load costs nothing for it); on, one starts from the text as
    // it stands.
    void setUndo(bool on)
    {
        flushImport();
        QTextDocument* doc = document();
        doc->setUndoRedoEnabled(false);
        undoOn_ = on;
        doc->setUndoRedoEnabled(on);
        edits_.clear();
        done_ = 0;
        baseEnc_ = fieldEncoding_;
        historyHadMarks_ = mayHaveMarks_;
        closeStep();
    }

    void applyStyle(ULONG style)
    {
        setVerticalScrollBarPolicy((style & MLS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy((style & MLS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setFrameShape((style & MLS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    }

    bool crlf() const { return format_ != MLFIE_NOTRANS; }

    // ---- Length under a text limit ----

    // Measures the lines that hold the characters from..from+count anew.
    void measureLines(int from, int count)
    {
        QTextDocument* doc = document();
        from = std::clamp(from, 0, doc->characterCount() - 1);
        for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() <= from + count; b = b.next())
            b.setUserData(new LineBytes(lineTotals_, b));
    }

    void setLimit(LONG limit)
    {
        bool measured = limit_ >= 0;
        flushImport();
        limit_ = limit;
        if (limit_ >= 0 && !measured)
            measureLines(0, document()->characterCount());
    }

    // The text's length in bytes (LF form) in the encoding the bytes would take, from the
    // measured lines; with utf8, as if the text had to become UTF-8.
    size_t limitedLength(bool utf8) const
    {
        bool cp437 = !utf8 && fieldEncoding_ == Encoding::Cp437 && lineTotals_->notCp437 == 0;
        size_t sum = cp437 ? lineTotals_->cp437 : lineTotals_->utf8;
        return sum > 0 ? sum - 1 : 0;  // the last line has no line break
    }

    // ---- Byte cache ----

    const ByteText& bytes()
    {
        flushImport();
        if (!cacheValid_) {
            std::string out;
            std::vector<uint32_t> lone;
            Encoding enc = fieldEncoding_;
            if (!encodeDocument(enc, out, lone)) {
                enc = Encoding::Utf8;  // a character outside code page 437: the text becomes UTF-8
                encodeDocument(enc, out, lone);
            }
            cache_.assign(std::move(out), enc, std::move(lone));
            cacheValid_ = true;
        }
        return cache_;
    }

    // lone gets the offsets of the bytes shown one by one (see ByteText).
    bool encodeDocument(Encoding enc, std::string& out, std::vector<uint32_t>& lone) const
    {
        out.clear();
        lone.clear();
        const QTextDocument* doc = document();
        if (!mayHaveMarks_) {
            QString shown = doc->toRawText();
            out.reserve(static_cast<size_t>(shown.size()));
            return mle::encodeText(shown.constData(), static_cast<size_t>(shown.size()), enc, out);
        }
        const QString raw = doc->toRawText();
        out.reserve(static_cast<size_t>(raw.size()));
        bool ok = true;
        walkText(
            doc, 0, static_cast<int>(raw.size()),
            [&](const QChar* text, size_t n, int mark) {
                if (!ok)
                    return;
                if (mark >= 0x80 && mark < 0x100 && enc == Encoding::Utf8)
                    for (size_t i = 0; i < n; ++i)
                        lone.push_back(static_cast<uint32_t>(out.size() + i));
                ok = mark < 0 ? mle::encodeText(text, n, enc, out)
                              : mle::encodeMarked(static_cast<uint32_t>(mark), n, enc, out);
            },
            &raw);
        return ok;
    }

    size_t iptFromChar(int position)
    {
        const ByteText& t = bytes();
        return t.iptFromByte(t.byteFromChar(static_cast<size_t>(std::max(position, 0))), crlf());
    }

    int charFromIpt(size_t ipt)
    {
        const ByteText& t = bytes();
        return static_cast<int>(t.charFromByte(t.byteFromIpt(ipt, crlf())));
    }

    // ---- Import and export ----

    ULONG import(IPT* pipt, ULONG count)
    {
        if (!pipt || !buffer_ || count == 0)
            return 0;
        count = std::min(count, bufferSize_);
        bool continues = pending_.active && *pipt >= 0 && static_cast<size_t>(*pipt) == pending_.nextIpt &&
                         pending_.crlf == crlf();
        if (!continues) {
            flushImport();
            const ByteText& t = bytes();
            size_t total = t.length(crlf());
            size_t at = *pipt < 0 ? iptFromChar(textCursor().position()) : std::min<size_t>(*pipt, total);
            pending_ = PendingImport();
            pending_.active = true;
            pending_.crlf = crlf();
            pending_.startIpt = at;
            pending_.nextIpt = at;
            pending_.pageAscii = t.ascii();
            baseLength_ = t.length(false);
            // Whatever else happens, the run reaches the document when the loop runs next.
            QTimer::singleShot(0, this, [this] { flushImport(); });
        }
        const char* in = static_cast<const char*>(buffer_);
        if (limit_ >= 0)
            return takeUnderLimit(pipt, in, count);
        size_t have = baseLength_ + pending_.lfLength;
        size_t room = have < kMaxText ? kMaxText - have : 0;
        size_t take = std::min<size_t>(count, room);
        size_t cost = take;
        if (pending_.crlf) {
            // The LF of a CR LF pair costs nothing: the pair is one LF in the text.
            char prev = pending_.bytes.empty() ? 0 : pending_.bytes.back();
            take = 0;
            cost = 0;
            while (take < count) {
                size_t c = in[take] == '\n' && prev == '\r' ? 0 : 1;
                if (cost + c > room)
                    break;
                cost += c;
                prev = in[take++];
            }
        }
        pending_.bytes.append(in, take);
        pending_.lfLength += cost;
        pending_.nextIpt += take;
        *pipt = static_cast<IPT>(pending_.nextIpt);
        return static_cast<ULONG>(take);
    }

    // The encoding an ASCII run is shown in: the page's, or UTF-8 for a load.
    Encoding asciiEncoding() const { return document()->isEmpty() ? Encoding::Utf8 : fieldEncoding_; }

    // What of a piece the text limit lets in, measured on the bytes the whole text will hold
    // with the run in it, in whole characters.
    ULONG takeUnderLimit(IPT* pipt, const char* in, ULONG count)
    {
        std::string candidate = pending_.bytes;
        candidate.append(in, count);
        const size_t have = pending_.bytes.size();
        Encoding dec = mle::chooseEncoding(candidate.data(), candidate.size(), asciiEncoding(), true);
        size_t keep = fitUnderLimit(candidate, dec);
        if (keep < have && pending_.decided && dec != pending_.dec) {
            // Read anew, what came in already would no longer fit: the run stays as it was read.
            dec = pending_.dec;
            keep = fitUnderLimit(candidate, dec);
        }
        pending_.decided = true;
        pending_.dec = dec;
        size_t take = keep > have ? std::min<size_t>(keep - have, count) : 0;
        pending_.bytes.append(in, take);
        pending_.nextIpt += take;
        *pipt = static_cast<IPT>(pending_.nextIpt);
        return static_cast<ULONG>(take);
    }

    // The longest start of a run shown in dec that the limit lets into the text.
    size_t fitUnderLimit(const std::string& run, Encoding dec) const
    {
        const size_t limit = static_cast<size_t>(limit_);
        auto room = [&](Encoding e) {
            size_t sum = e == Encoding::Cp437 ? lineTotals_->cp437 : lineTotals_->utf8;
            size_t have = sum > 0 ? sum - 1 : 0;  // the last line has no line break
            return have < limit ? limit - have : 0;
        };
        bool takesRun = document()->isEmpty() || pending_.pageAscii;
        bool cp437 = takesRun ? dec == Encoding::Cp437
                              : fieldEncoding_ == Encoding::Cp437 && lineTotals_->notCp437 == 0;
        size_t cost = 0, unheld = SIZE_MAX;
        if (!cp437)
            return mle::fitPrefix(run, pending_.crlf, dec, Encoding::Utf8, room(Encoding::Utf8), &cost, &unheld);
        size_t keep = mle::fitPrefix(run, pending_.crlf, dec, Encoding::Cp437, room(Encoding::Cp437), &cost, &unheld);
        if (unheld != SIZE_MAX && keep == unheld) {  // up to a character only UTF-8 holds
            size_t asUtf8 = mle::fitPrefix(run, pending_.crlf, dec, Encoding::Utf8, room(Encoding::Utf8), &cost, &unheld);
            keep = std::max(keep, asUtf8);
        }
        return keep;
    }

    void flushImport()
    {
        if (!pending_.active)
            return;
        PendingImport run = std::move(pending_);
        pending_ = PendingImport();
        std::string canonical = run.crlf ? mle::crlfToLf(run.bytes) : std::move(run.bytes);
        if (canonical.empty())
            return;
        QTextDocument* doc = document();
        bool load = doc->isEmpty();
        int at = load ? 0 : charFromIpt(run.startIpt);
        // A run is shown by its own bytes: the page stays one text, because what it shows
        // is encoded back in the page's encoding (marked bytes as themselves).
        Encoding enc = run.decided ? run.dec : mle::chooseEncoding(canonical.data(), canonical.size(), asciiEncoding());
        Shown shown = mle::decode(canonical.data(), canonical.size(), enc);
        internal_ = true;
        // A text replaced whole is not an edit to undo; an import is one step.
        const bool quiet = !recordImport_ && undoOn_;
        if (quiet)
            doc->setUndoRedoEnabled(false);
        const size_t doneBefore = done_;
        pendingKind_ = MLUNDO_IMPORT;
        QTextCursor c(doc);
        c.setPosition(at);
        c.beginEditBlock();
        insertShown(c, shown);
        c.endEditBlock();
        pendingKind_ = MLUNDO_TYPING;
        if (quiet)
            doc->setUndoRedoEnabled(true);
        internal_ = false;
        if (load) {
            fieldEncoding_ = enc;
            mayHaveMarks_ = !shown.marks.empty();
            cache_.assign(std::move(canonical), enc);
            cacheValid_ = true;
            moveCursor(QTextCursor::Start);
        } else {
            if (run.pageAscii)
                fieldEncoding_ = enc;  // a text of plain ASCII takes the encoding of what comes into it
            mayHaveMarks_ = mayHaveMarks_ || !shown.marks.empty();
            cacheValid_ = false;
        }
        if (done_ > doneBefore) {
            edits_[done_ - 1].enc = fieldEncoding_;  // what the import left
            historyHadMarks_ = historyHadMarks_ || mayHaveMarks_;
        }
        closeStep();
        changed_ = true;
    }

    ULONG exportTo(IPT* pipt, ULONG* pcount)
    {
        if (!pipt || !pcount)
            return 0;
        ULONG want = std::min(*pcount, bufferSize_);
        size_t n = 0;
        if (buffer_ && *pipt >= 0 && want > 0)
            n = bytes().exportFrom(static_cast<size_t>(*pipt), crlf(), static_cast<char*>(buffer_), want);
        *pipt += static_cast<IPT>(n);
        *pcount = static_cast<ULONG>(n);
        return static_cast<ULONG>(n);
    }

    // Replaces the whole text, as a load.
    void setAllText(const char* text, size_t length)
    {
        pending_ = PendingImport();
        internal_ = true;
        document()->setUndoRedoEnabled(false);
        document()->clear();
        document()->setUndoRedoEnabled(undoOn_);
        internal_ = false;
        cache_.assign(std::string(), Encoding::Utf8);
        cacheValid_ = true;
        fieldEncoding_ = Encoding::Utf8;
        mayHaveMarks_ = false;
        if (length > 0) {
            // Accepts LF and CR LF line ends alike.
            std::string canonical = mle::crlfToLf(std::string(text, std::min(length, kMaxText)));
            pending_.active = true;
            pending_.crlf = false;
            pending_.bytes = std::move(canonical);
            recordImport_ = false;
            flushImport();
            recordImport_ = true;
        }
        setUndo(undoOn_);
        changed_ = true;
    }

    // ---- Replace ----

    ULONG replacePlaces(const MLE_REPLACE* places, ULONG count)
    {
        flushImport();
        if (!places)
            return 0;
        struct Place {
            int from, to;
            Shown shown;
        };
        std::vector<Place> todo;
        const size_t total = bytes().length(crlf());
        size_t last = 0;
        for (ULONG i = 0; i < count; ++i) {
            const MLE_REPLACE& p = places[i];
            if (p.iptStart < 0 || p.iptEnd < p.iptStart || static_cast<size_t>(p.iptEnd) > total ||
                static_cast<size_t>(p.iptStart) < last || p.cchText < 0 || (p.cchText > 0 && !p.pchText))
                continue;
            last = static_cast<size_t>(p.iptEnd);
            todo.push_back({charFromIpt(static_cast<size_t>(p.iptStart)), charFromIpt(static_cast<size_t>(p.iptEnd)),
                            mle::fromClipboard(QString::fromUtf8(p.pchText, p.cchText), fieldEncoding_)});
        }
        if (limit_ >= 0)
            keepUnderLimit(todo);
        if (todo.empty())
            return 0;
        QTextCursor c(document());
        int shift = 0;  // what the places before the last one added
        asStep(MLUNDO_REPLACE, [&] {
            c.beginEditBlock();
            for (size_t i = todo.size(); i > 0; --i) {
                Place& p = todo[i - 1];
                c.setPosition(p.from);
                c.setPosition(p.to, QTextCursor::KeepAnchor);
                c.removeSelectedText();
                c.setCharFormat(QTextCharFormat());
                insertShown(c, p.shown);
                if (i < todo.size())
                    shift += static_cast<int>(p.shown.text.size()) - (p.to - p.from);
                mayHaveMarks_ = mayHaveMarks_ || !p.shown.marks.empty();
            }
            c.endEditBlock();
        });
        const Place& end = todo.back();
        c.setPosition(end.from + shift + static_cast<int>(end.shown.text.size()));
        setTextCursor(c);
        ensureCursorVisible();
        return static_cast<ULONG>(todo.size());
    }

    // Leaves out the places whose change would take the text past its limit, counted in the
    // encoding the text will have.
    template <typename Places>
    void keepUnderLimit(Places& todo)
    {
        Encoding enc =
            fieldEncoding_ == Encoding::Cp437 && lineTotals_->notCp437 == 0 ? Encoding::Cp437 : Encoding::Utf8;
        for (const auto& p : todo)
            if (enc == Encoding::Cp437 && shownLength(p.shown, enc) == SIZE_MAX)
                enc = Encoding::Utf8;  // one character outside code page 437 makes the whole text UTF-8
        size_t length = limitedLength(enc == Encoding::Utf8);
        const size_t limit = static_cast<size_t>(limit_);
        Places kept;
        for (auto& p : todo) {
            size_t removed = 0;
            walkText(document(), p.from, p.to,
                     [&](const QChar* s, size_t n, int mark) { removed += runLength(s, n, mark, enc); });
            const size_t added = shownLength(p.shown, enc);
            if (length - removed + added > limit)
                continue;
            length = length - removed + added;
            kept.push_back(std::move(p));
        }
        todo = std::move(kept);
    }

    // ---- Selection and search ----

    size_t querySel(ULONG which)
    {
        QTextCursor c = textCursor();
        switch (which) {
        case MLFQS_MINSEL:
            return iptFromChar(c.selectionStart());
        case MLFQS_MAXSEL:
            return iptFromChar(c.selectionEnd());
        case MLFQS_ANCHORSEL:
            return iptFromChar(c.anchor());
        default:
            return iptFromChar(c.position());
        }
    }

    void setSel(IPT anchor, IPT cursor)
    {
        size_t total = bytes().length(crlf());
        auto clampIpt = [&](IPT i) { return i < 0 ? total : std::min<size_t>(i, total); };
        int a = charFromIpt(clampIpt(anchor));
        int p = charFromIpt(clampIpt(cursor));
        QTextCursor c(document());
        c.setPosition(a);
        c.setPosition(p, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }

    BOOL search(ULONG options, MLE_SEARCHDATA* sd)
    {
        if (!sd)
            return FALSE;
        sd->cchFound = 0;
        if (!sd->pchFind || sd->cchFind <= 0)
            return FALSE;
        size_t n = static_cast<size_t>(sd->cchFind);
        Encoding enc = mle::chooseEncoding(sd->pchFind, n, fieldEncoding_);
        QString needle = mle::decode(sd->pchFind, n, enc).text;
        size_t total = bytes().length(crlf());
        int from = sd->iptStart < 0 ? textCursor().position() : charFromIpt(std::min<size_t>(sd->iptStart, total));
        int stop = sd->iptStop < 0 ? document()->characterCount() : charFromIpt(std::min<size_t>(sd->iptStop, total));
        QTextCursor start(document());
        start.setPosition(std::min(from, document()->characterCount() - 1));
        QTextDocument::FindFlags flags;
        if (options & MLFSEARCH_CASESENSITIVE)
            flags |= QTextDocument::FindCaseSensitively;
        QTextCursor hit = document()->find(needle, start, flags);
        if (hit.isNull() || hit.selectionEnd() > stop)
            return FALSE;
        size_t first = iptFromChar(hit.selectionStart());
        size_t last = iptFromChar(hit.selectionEnd());
        sd->iptStart = static_cast<IPT>(first);
        sd->cchFound = static_cast<LONG>(last - first);
        if (options & MLFSEARCH_SELECTMATCH) {
            setTextCursor(hit);  // anchor at the start, cursor at the end: the next search goes on behind it
            ensureCursorVisible();
        }
        return TRUE;
    }

    BOOL clearSelection()
    {
        QTextCursor c = textCursor();
        if (!c.hasSelection())
            return FALSE;
        asStep(MLUNDO_CLEAR, [&] { c.removeSelectedText(); });
        setTextCursor(c);
        return TRUE;
    }

    // ---- Font ----

    void setFattrs(const FATTRS& fa)
    {
        static const FATTRS zero{};
        internal_ = true;
        if (std::memcmp(&fa, &zero, sizeof zero) == 0) {
            setFont(QFont());
        } else {
            char face[FACESIZE + 1];
            std::memcpy(face, fa.szFacename, FACESIZE);
            face[FACESIZE] = 0;
            QFont f = fontFromFace(face, 10);
            if (fa.lMaxBaselineExt > 0)
                fitHeight(f, fa.lMaxBaselineExt);
            f.setItalic(fa.fsSelection & kSelItalic);
            f.setUnderline(fa.fsSelection & kSelUnderscore);
            f.setStrikeOut(fa.fsSelection & kSelStrikeout);
            if (fa.fsSelection & kSelBold)
                f.setBold(true);
            setFont(f);
        }
        internal_ = false;
    }

    // The pixel size whose line height (ascent plus descent) is closest to the wanted pels.
    static void fitHeight(QFont& f, LONG pels)
    {
        int size = std::max<LONG>(1, std::min<LONG>(pels, 1000));
        f.setPixelSize(size);
        for (int step = 0; step < 4; ++step) {
            int h = QFontMetrics(f).height();
            if (h == pels || h <= 0)
                break;
            int next = std::max(1, static_cast<int>(static_cast<long long>(size) * pels / h));
            if (next == size)
                next = h > pels ? size - 1 : size + 1;
            if (next < 1)
                break;
            size = next;
            f.setPixelSize(size);
        }
    }

    // ---- State ----
    HWND hwnd_;
    ULONG format_ = MLFIE_CFTEXT;
    void* buffer_ = nullptr;
    ULONG bufferSize_ = 0;
    LONG limit_ = -1;
    bool changed_ = false;
    bool internal_ = false;  // our own document changes keep the cache and the changed flag
    bool spellQuiet_ = false;  // spelling marks being drawn: no edit at all
    mle::SpellMarks* spell_ = nullptr;
    Encoding fieldEncoding_ = Encoding::Utf8;  // chosen by the last load; typing into nothing is UTF-8
    bool mayHaveMarks_ = false;  // a marked character went into the document since the last load
    ByteText cache_;
    bool cacheValid_ = true;
    std::shared_ptr<LineTotals> lineTotals_ = std::make_shared<LineTotals>();  // measured only under a limit
    PendingImport pending_;
    size_t baseLength_ = 0;  // bytes (LF form) in the document when the pending run began
    std::vector<Edit> edits_;  // what each step of the document's undo stack was
    size_t done_ = 0;          // edits_[0, done_) are done
    ULONG pendingKind_ = MLUNDO_TYPING;  // the kind an edit now being made gets
    Encoding baseEnc_ = Encoding::Utf8;  // the encoding before the first edit kept
    bool historyHadMarks_ = false;       // a stand-in was in the text since the history began
    bool recordImport_ = true;           // false while a text replaced whole is put in
    bool undoOn_ = true;                 // a history is kept
    int dropMark_ = -1;  // the character place a drop would go to, shown as a bar; -1: none

    // The character place nearest a point of the field (lower-left origin).
    int charAt(const POINTL& pt)
    {
        flushImport();
        return cursorForPosition(viewport()->mapFrom(this, QPoint(pt.x, height() - 1 - pt.y))).position();
    }

    void setDropMark(const POINTL* pt)
    {
        const int mark = pt ? charAt(*pt) : -1;
        if (mark != dropMark_) {
            dropMark_ = mark;
            viewport()->update();
        }
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPlainTextEdit::paintEvent(e);
        if (dropMark_ < 0)
            return;
        QTextCursor c(document());
        c.setPosition(std::min(dropMark_, document()->characterCount() - 1));
        const QRect r = cursorRect(c);
        QPainter(viewport()).fillRect(QRect(r.left(), r.top(), 2, r.height()), palette().text());
    }

    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::FocusIn:
            flushImport();
            break;
        default:
            break;
        }
        return QPlainTextEdit::event(e);
    }

    bool viewportEvent(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::DragEnter:
        case QEvent::Drop:
            flushImport();
            break;
        default:
            break;
        }
        return QPlainTextEdit::viewportEvent(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // Shift+Enter would insert a line separator, which is no line break of the text.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier)) {
            QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(), e->isAutoRepeat(),
                            static_cast<ushort>(e->count()));
            keyPressEvent(&plain);
            e->setAccepted(plain.isAccepted());
            return;
        }
        // The field's own history, not the document's: see undoEdit.
        if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
            if (!(e->matches(QKeySequence::Undo) ? undoEdit() : redoEdit()))
                WinAlarm(HWND_DESKTOP, WA_NOTE);
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Cut)) {
            asStep(MLUNDO_CUT, [&] { QPlainTextEdit::keyPressEvent(e); });
            return;
        }
        const QString text = e->text();
        const bool typed = !text.isEmpty() && (text.at(0).isPrint() || text == QLatin1String("\t"));
        if (limit_ >= 0 && (typed || text == QLatin1String("\r"))) {
            if (!fits(Shown{text == QLatin1String("\r") ? QStringLiteral("\n") : text, {}})) {
                WinAlarm(HWND_DESKTOP, WA_WARNING);
                e->accept();
                return;
            }
        }
        if (typed && atMarked()) {
            // The editor would give the typed character the format, and so the mark, of the
            // stand-in before it.
            QTextCursor c = textCursor();
            c.insertText(text, QTextCharFormat());
            setTextCursor(c);
            ensureCursorVisible();
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    void inputMethodEvent(QInputMethodEvent* e) override
    {
        // An input method talks to the field without changing its text (a preedit shown or
        // cleared, an empty commit: some send one for every key, Ctrl+F too); the editor
        // reports each as a change of the block, which is no edit. A new preedit over a
        // selection does remove the selection.
        const QTextCursor at = textCursor();
        const bool removesSelection =
            at.hasSelection() && e->preeditString() != at.block().layout()->preeditAreaText();
        if (e->commitString().isEmpty() && e->replacementLength() == 0 && !removesSelection) {
            internal_ = true;
            QPlainTextEdit::inputMethodEvent(e);
            internal_ = false;
            return;
        }
        if (!e->commitString().isEmpty() && atMarked()) {
            QTextCursor c = textCursor();
            if (c.hasSelection())
                c.removeSelectedText();
            c.setCharFormat(QTextCharFormat());  // no selection: the format of what comes next
            setTextCursor(c);
        }
        QPlainTextEdit::inputMethodEvent(e);
    }

    bool canInsertFromMimeData(const QMimeData* source) const override { return source && source->hasText(); }

    // Files (a file manager's drag may carry their names as text too) are for the parent.
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData() && e->mimeData()->hasUrls()) {
            e->ignore();
            return;
        }
        QPlainTextEdit::dragEnterEvent(e);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || !source->hasText())
            return;
        Shown shown = mle::fromClipboard(source->text(), fieldEncoding_);
        if (shown.text.isEmpty())
            return;
        if (limit_ >= 0 && !fits(shown)) {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            return;
        }
        mayHaveMarks_ = mayHaveMarks_ || !shown.marks.empty();
        QTextCursor c = textCursor();
        asStep(MLUNDO_PASTE, [&] {
            c.beginEditBlock();
            insertShown(c, shown);
            c.endEditBlock();
        });
        setTextCursor(c);
        ensureCursorVisible();
    }

    // Above the editor's own menu, for a misspelled word: what it may have been meant to be,
    // "Add to dictionary" and "Ignore".
    void addSpellingActions(QMenu* menu, int position)
    {
        int start = 0, length = 0;
        if (!PmSpellInEditors() || !spell_->wordAt(position, &start, &length))
            return;
        QTextCursor word(document());
        word.setPosition(start);
        word.setPosition(start + length, QTextCursor::KeepAnchor);
        spell::addWordActions(menu, word.selectedText(), [this, start, length](const QString& guess) {
            replaceWord(start, length, guess.toStdString());
        });
    }

    // A suggestion taken: the word replaced as a paste would replace it, one step.
    void replaceWord(int start, int length, const std::string& by)
    {
        Shown shown = mle::fromClipboard(QString::fromStdString(by), fieldEncoding_);
        QTextCursor c(document());
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        setTextCursor(c);
        if (limit_ >= 0 && !fits(shown)) {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            return;
        }
        mayHaveMarks_ = mayHaveMarks_ || !shown.marks.empty();
        asStep(MLUNDO_PASTE, [&] {
            c.beginEditBlock();
            insertShown(c, shown);
            c.endEditBlock();
        });
        setTextCursor(c);
    }

    // The editor's own menu, with Undo and Redo through the field's history.
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        flushImport();
        std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
        addSpellingActions(menu.get(), cursorForPosition(e->pos()).position());
        for (QAction* a : menu->actions()) {
            const QString name = a->objectName();
            if (name == QLatin1String("edit-undo") || name == QLatin1String("edit-redo")) {
                const bool isUndo = name == QLatin1String("edit-undo");
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                a->setEnabled(isUndo ? undoKind() != 0 : redoKind() != 0);
                connect(a, &QAction::triggered, this, [this, isUndo] { isUndo ? undoEdit() : redoEdit(); });
            } else if (name == QLatin1String("edit-cut")) {
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, this, [this] { asStep(MLUNDO_CUT, [this] { cut(); }); });
            } else if (name == QLatin1String("edit-delete")) {
                disconnect(a, &QAction::triggered, nullptr, nullptr);
                connect(a, &QAction::triggered, this, [this] { clearSelection(); });
            }
        }
        menu->exec(e->globalPos());
    }

    // The selection as other programs read it: stand-ins as what they stand for.
    QMimeData* createMimeDataFromSelection() const override
    {
        QTextCursor c = textCursor();
        QString text;
        walkText(document(), c.selectionStart(), c.selectionEnd(), [&](const QChar* s, size_t n, int mark) {
            if (mark < 0) {
                text.append(s, static_cast<qsizetype>(n));
                return;
            }
            for (size_t i = 0; i < n; ++i)
                text += mle::clipboardChar(static_cast<uint32_t>(mark), s[i]);
        });
        auto* data = new QMimeData;
        data->setText(text);
        return data;
    }

private:
    // Whether the shown text, replacing the selection, keeps the text within its limit. Costs
    // the size of the change, not of the text.
    bool fits(const Shown& shown)
    {
        flushImport();
        Encoding enc =
            fieldEncoding_ == Encoding::Cp437 && lineTotals_->notCp437 == 0 ? Encoding::Cp437 : Encoding::Utf8;
        size_t added = shownLength(shown, enc);
        if (added == SIZE_MAX) {
            enc = Encoding::Utf8;  // a character outside code page 437 makes the whole text UTF-8
            added = shownLength(shown, enc);
        }
        size_t removed = 0;
        QTextCursor c = textCursor();
        walkText(document(), c.selectionStart(), c.selectionEnd(),
                 [&](const QChar* s, size_t n, int mark) { removed += runLength(s, n, mark, enc); });
        return limitedLength(enc == Encoding::Utf8) - removed + added <= static_cast<size_t>(limit_);
    }

    // Whether what is typed at the cursor would take on a stand-in's format.
    bool atMarked() const { return mayHaveMarks_ && textCursor().charFormat().hasProperty(kMarkProperty); }
};

MleWidget* mleOf(HWND hwnd)
{
    return dynamic_cast<MleWidget*>(widgetOf(hwnd));
}

bool needsText(ULONG msg)
{
    return (msg >= MLM_SETTEXTLIMIT && msg <= MLM_SETUNDO && msg != MLM_IMPORT && msg != MLM_SETIMPORTEXPORT);
}

MRESULT mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    MleWidget* e = mleOf(hwnd);
    if (!e)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    if (needsText(msg))
        e->flushImport();
    else if (msg == WM_DESTROY)
        e->pending_ = PendingImport();
    switch (msg) {
    case MLM_SETTEXTLIMIT:
        e->setLimit(static_cast<LONG>(LONGFROMMP(mp1)) < 0 ? -1 : static_cast<LONG>(LONGFROMMP(mp1)));
        return MRFROMLONG(TRUE);
    case MLM_QUERYTEXTLIMIT:
        return MRFROMLONG(static_cast<ULONG>(e->limit_));
    case MLM_SETCHANGED: {
        bool was = e->changed_;
        e->changed_ = LONGFROMMP(mp1) != 0;
        return MRFROMLONG(was);
    }
    case MLM_QUERYCHANGED:
        return MRFROMLONG(e->changed_);
    case MLM_SETSEL:
        e->setSel(static_cast<IPT>(LONGFROMMP(mp1)), static_cast<IPT>(LONGFROMMP(mp2)));
        return MRFROMLONG(TRUE);
    case MLM_QUERYSEL:
        return MRFROMLONG(static_cast<ULONG>(e->querySel(LONGFROMMP(mp1))));
    case MLM_QUERYTEXTLENGTH:
        return MRFROMLONG(static_cast<ULONG>(e->bytes().length(e->crlf())));
    case MLM_QUERYFORMATTEXTLENGTH: {
        size_t total = e->bytes().length(e->crlf());
        IPT start = static_cast<IPT>(LONGFROMMP(mp1));
        LONG len = static_cast<LONG>(LONGFROMMP(mp2));
        size_t from = start < 0 ? 0 : std::min<size_t>(start, total);
        size_t n = len < 0 ? total - from : std::min<size_t>(len, total - from);
        return MRFROMLONG(static_cast<ULONG>(n));
    }
    case MLM_FORMAT: {
        ULONG f = LONGFROMMP(mp1);
        if (f != MLFIE_CFTEXT && f != MLFIE_NOTRANS && f != MLFIE_WINFMT)
            return MRFROMLONG(FALSE);
        e->format_ = f;
        return MRFROMLONG(TRUE);
    }
    case MLM_SETIMPORTEXPORT:
        e->buffer_ = mp1;
        e->bufferSize_ = mp1 ? LONGFROMMP(mp2) : 0;
        return MRFROMLONG(TRUE);
    case MLM_IMPORT:
        return MRFROMLONG(e->import(static_cast<IPT*>(mp1), LONGFROMMP(mp2)));
    case MLM_EXPORT:
        return MRFROMLONG(e->exportTo(static_cast<IPT*>(mp1), static_cast<ULONG*>(mp2)));
    case MLM_SETDROPMARK:
        e->setDropMark(static_cast<const POINTL*>(mp1));
        return MRFROMLONG(TRUE);
    case MLM_CHARFROMPOINT: {
        const auto* pt = static_cast<const POINTL*>(mp1);
        return MRFROMLONG(pt ? static_cast<ULONG>(e->iptFromChar(e->charAt(*pt))) : 0);
    }
    case MLM_REPLACE:
        return MRFROMLONG(e->replacePlaces(static_cast<const MLE_REPLACE*>(mp1), LONGFROMMP(mp2)));
    case MLM_SEARCH:
        return MRFROMLONG(e->search(LONGFROMMP(mp1), static_cast<MLE_SEARCHDATA*>(mp2)));
    case MLM_CUT:
        if (!e->textCursor().hasSelection())
            return MRFROMLONG(FALSE);
        e->asStep(MLUNDO_CUT, [e] { e->cut(); });
        return MRFROMLONG(TRUE);
    case MLM_COPY:
        if (!e->textCursor().hasSelection())
            return MRFROMLONG(FALSE);
        e->copy();
        return MRFROMLONG(TRUE);
    case MLM_PASTE: {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (!data || !data->hasText())
            return MRFROMLONG(FALSE);
        e->paste();
        return MRFROMLONG(TRUE);
    }
    case MLM_CLEAR:
        return MRFROMLONG(e->clearSelection());
    case MLM_QUERYUNDO:
        return MRFROMLONG(e->undoKind());
    case MLM_QUERYREDO:
        return MRFROMLONG(e->redoKind());
    case MLM_UNDO:
        return MRFROMLONG(e->undoEdit());
    case MLM_REDO:
        return MRFROMLONG(e->redoEdit());
    case MLM_SETUNDO:
        e->setUndo(LONGFROMMP(mp1) != 0);
        return MRFROMLONG(TRUE);
    case WM_SETWINDOWPARAMS: {
        const auto* wp = static_cast<const WNDPARAMS*>(mp1);
        if (wp && (wp->fsStatus & WPM_TEXT))
            e->setAllText(wp->pszText ? wp->pszText : "", wp->pszText ? wp->cchText : 0);
        return MRFROMLONG(TRUE);
    }
    case MLM_SETFONT:
        if (!mp1)
            return MRFROMLONG(FALSE);
        e->setFattrs(*static_cast<const FATTRS*>(mp1));
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

QWidget* makeMle(HWND hwnd, QWidget* parentArea, const CREATESTRUCT& cs)
{
    auto* e = new MleWidget(hwnd, parentArea);
    e->applyStyle(cs.flStyle);
    markTextEditor(e);
    if (cs.pszText && *cs.pszText)
        e->setAllText(cs.pszText, std::strlen(cs.pszText));
    e->changed_ = false;
    nameAfterFrame(hwnd, e);
    return e;
}

}  // namespace

void registerMleClass()
{
    registerBuiltinClass(WC_MLE, mleProc, 4, makeMle);
}

}  // namespace pm
