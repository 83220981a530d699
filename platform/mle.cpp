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
#include "platform/pmmle.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "platform/mle_text.h"
#include "platform/window_impl.h"

namespace pm {

namespace {

using mle::ByteText;
using mle::Encoding;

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
    size_t lfLength = 0;    // bytes' length with CR LF pairs as one LF, as the text limit counts
};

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
    LineBytes(std::shared_ptr<LineTotals> t, const QString& line) : totals(std::move(t))
    {
        std::string out;
        cp437Ok = mle::encode(line.constData(), static_cast<size_t>(line.size()), Encoding::Cp437, out);
        cp437 = out.size() + 1;
        mle::encode(line.constData(), static_cast<size_t>(line.size()), Encoding::Utf8, out);
        utf8 = out.size() + 1;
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
            if (internal_ || (removed == 0 && added == 0))
                return;
            cacheValid_ = false;
            changed_ = true;
        });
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
            b.setUserData(new LineBytes(lineTotals_, b.text()));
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
            QString shown = document()->toRawText();
            std::string out;
            Encoding enc = fieldEncoding_;
            if (!mle::encode(shown.constData(), static_cast<size_t>(shown.size()), enc, out)) {
                enc = Encoding::Utf8;  // a character outside code page 437: the text becomes UTF-8
                mle::encode(shown.constData(), static_cast<size_t>(shown.size()), enc, out);
            }
            cache_.assign(std::move(out), enc);
            cacheValid_ = true;
        }
        return cache_;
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
            size_t total = bytes().length(crlf());
            size_t at = *pipt < 0 ? iptFromChar(textCursor().position()) : std::min<size_t>(*pipt, total);
            pending_.active = true;
            pending_.crlf = crlf();
            pending_.startIpt = at;
            pending_.nextIpt = at;
            pending_.bytes.clear();
            pending_.lfLength = 0;
            baseLength_ = cache_.length(false);
            // Whatever else happens, the run reaches the document when the loop runs next.
            QTimer::singleShot(0, this, [this] { flushImport(); });
        }
        size_t have = baseLength_ + pending_.lfLength;
        size_t room = have < kMaxText ? kMaxText - have : 0;
        if (limit_ >= 0)
            room = std::min(room, have < static_cast<size_t>(limit_) ? static_cast<size_t>(limit_) - have : 0);
        const char* in = static_cast<const char*>(buffer_);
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
        Encoding enc = mle::chooseEncoding(canonical.data(), canonical.size());
        QString shown = mle::decode(canonical.data(), canonical.size(), enc);
        internal_ = true;
        doc->setUndoRedoEnabled(false);  // a loaded text is not an edit to undo, and would cost its size again
        QTextCursor c(doc);
        c.setPosition(at);
        c.beginEditBlock();
        c.insertText(shown);
        c.endEditBlock();
        doc->setUndoRedoEnabled(true);
        internal_ = false;
        if (load) {
            fieldEncoding_ = enc;
            cache_.assign(std::move(canonical), enc);
            cacheValid_ = true;
            moveCursor(QTextCursor::Start);
        } else {
            cacheValid_ = false;
        }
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
        document()->setUndoRedoEnabled(true);
        internal_ = false;
        cache_.assign(std::string(), Encoding::Utf8);
        cacheValid_ = true;
        fieldEncoding_ = Encoding::Utf8;
        if (length > 0) {
            // Accepts LF and CR LF line ends alike.
            std::string canonical = mle::crlfToLf(std::string(text, std::min(length, kMaxText)));
            pending_.active = true;
            pending_.crlf = false;
            pending_.bytes = std::move(canonical);
            flushImport();
        }
        changed_ = true;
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
        Encoding enc = mle::chooseEncoding(sd->pchFind, n);
        QString needle = mle::decode(sd->pchFind, n, enc);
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
        c.removeSelectedText();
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
    Encoding fieldEncoding_ = Encoding::Utf8;  // chosen by the last load; typing into nothing is UTF-8
    ByteText cache_;
    bool cacheValid_ = true;
    std::shared_ptr<LineTotals> lineTotals_ = std::make_shared<LineTotals>();  // measured only under a limit
    PendingImport pending_;
    size_t baseLength_ = 0;  // bytes (LF form) in the document when the pending run began

protected:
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
        if (limit_ >= 0 && !e->text().isEmpty() && (e->text().at(0).isPrint() || e->text() == QLatin1String("\r") ||
                                                     e->text() == QLatin1String("\t"))) {
            if (!fits(e->text() == QLatin1String("\r") ? QStringLiteral("\n") : e->text())) {
                WinAlarm(HWND_DESKTOP, WA_WARNING);
                e->accept();
                return;
            }
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    bool canInsertFromMimeData(const QMimeData* source) const override { return source && source->hasText(); }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || !source->hasText())
            return;
        QString shown = mle::fromClipboard(source->text(), fieldEncoding_);
        if (shown.isEmpty())
            return;
        if (limit_ >= 0 && !fits(shown)) {
            WinAlarm(HWND_DESKTOP, WA_WARNING);
            return;
        }
        textCursor().insertText(shown);
        ensureCursorVisible();
    }

    QMimeData* createMimeDataFromSelection() const override
    {
        auto* data = new QMimeData;
        data->setText(mle::toClipboard(textCursor().selectedText()));
        return data;
    }

private:
    // Whether the shown text, replacing the selection, keeps the text within its limit. Costs
    // the size of the change, not of the text.
    bool fits(const QString& shown)
    {
        flushImport();
        QString selected = textCursor().selectedText();
        std::string added, removed;
        Encoding enc =
            fieldEncoding_ == Encoding::Cp437 && lineTotals_->notCp437 == 0 ? Encoding::Cp437 : Encoding::Utf8;
        if (!mle::encode(shown.constData(), static_cast<size_t>(shown.size()), enc, added)) {
            enc = Encoding::Utf8;  // a character outside code page 437 makes the whole text UTF-8
            mle::encode(shown.constData(), static_cast<size_t>(shown.size()), enc, added);
        }
        bool utf8 = enc == Encoding::Utf8;
        mle::encode(selected.constData(), static_cast<size_t>(selected.size()), enc, removed);
        return limitedLength(utf8) - removed.size() + added.size() <= static_cast<size_t>(limit_);
    }
};

MleWidget* mleOf(HWND hwnd)
{
    return dynamic_cast<MleWidget*>(widgetOf(hwnd));
}

bool needsText(ULONG msg)
{
    return (msg >= MLM_SETTEXTLIMIT && msg <= MLM_SETFONT && msg != MLM_IMPORT && msg != MLM_SETIMPORTEXPORT);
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
    case MLM_SEARCH:
        return MRFROMLONG(e->search(LONGFROMMP(mp1), static_cast<MLE_SEARCHDATA*>(mp2)));
    case MLM_CUT:
        if (!e->textCursor().hasSelection())
            return MRFROMLONG(FALSE);
        e->cut();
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
    return e;
}

}  // namespace

void registerMleClass()
{
    registerBuiltinClass(WC_MLE, mleProc, 4, makeMle);
}

}  // namespace pm
