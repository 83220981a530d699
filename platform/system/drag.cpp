// Drag and drop on Qt's QDrag and QMimeData. A drag carries each block under its clipboard
// format's MIME type and the text as text/plain with its exact bytes beside it, so another
// running copy reads the blocks as its clipboard would. Qt's drag events reach the window
// under the pointer as DM_DRAGOVER, DM_DRAGLEAVE and DM_DROP (window/frame_widgets.cpp).
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "platform/pmdrag.h"
#include "system/drag_impl.h"
#include "system/format_mime.h"
#include "text/text_codec.h"
#include "window/window_impl.h"

namespace {

// The drag this program started and has not ended, to name its source to a receiver here.
struct Outgoing {
    const QMimeData* data = nullptr;
    HWND source = NULLHANDLE;
};
Outgoing g_outgoing;
pm::DragLoop g_loop;

struct Offered {
    HWND source = NULLHANDLE;
    QPixmap pixmap;
    QPoint hotSpot;
};
// Made at first use: a pixmap needs the application.
Offered& offered()
{
    static Offered o;
    return o;
}

const QMimeData* mimeOf(PDRAGINFO info)
{
    return info ? static_cast<const QMimeData*>(info->impl) : nullptr;
}

Qt::DropActions actionsFor(USHORT allowed)
{
    Qt::DropActions actions;
    if (allowed & DO_COPY)
        actions |= Qt::CopyAction;
    if (allowed & DO_MOVE)
        actions |= Qt::MoveAction;
    return actions;
}

USHORT operationOf(Qt::DropAction action)
{
    return action == Qt::MoveAction ? DO_MOVE : action == Qt::CopyAction ? DO_COPY : DO_NONE;
}

ULONG copyOut(const QByteArray& bytes, void* buffer, ULONG size)
{
    if (!buffer)
        return static_cast<ULONG>(bytes.size());
    const ULONG n = std::min<ULONG>(size, static_cast<ULONG>(bytes.size()));
    if (n)
        std::memcpy(buffer, bytes.constData(), n);
    return n;
}

// A file: URI of this machine as the path's bytes, percent-escapes decoded; empty for any
// other URI. A path is what the file functions open: absolute, without a zero byte, and
// without a query or fragment that would make it something else than a file's name.
QByteArray localPathOf(const QUrl& url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0 ||
        url.hasQuery() || url.hasFragment())
        return QByteArray();
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0 || host.compare(QString::fromLocal8Bit(name), Qt::CaseInsensitive) != 0)
            return QByteArray();
    }
    // The encoded form keeps an escape of a byte that is no UTF-8 as that escape, so the
    // name's bytes come back exactly.
    const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/') || path.contains('\0'))
        return QByteArray();
    return path;
}

// The drag's files, or none when anything it lists is not a local file.
std::vector<QByteArray> localFilesOf(PDRAGINFO info)
{
    const QMimeData* data = mimeOf(info);
    if (!data || !data->hasUrls())
        return {};
    // The list's own lines where it has them: its comment lines are no files (Qt's own
    // reading takes them for names).
    QList<QUrl> urls;
    const QString uriList = QStringLiteral("text/uri-list");
    if (data->hasFormat(uriList)) {
        for (const QByteArray& line : data->data(uriList).split('\n')) {
            const QByteArray uri = line.trimmed();
            if (!uri.isEmpty() && !uri.startsWith('#'))
                urls.append(QUrl::fromEncoded(uri));  // tolerant: a raw space is a space
        }
    } else {
        urls = data->urls();
    }
    std::vector<QByteArray> files;
    for (const QUrl& url : urls) {
        QByteArray path = localPathOf(url);
        if (path.isEmpty())
            return {};
        files.push_back(std::move(path));
    }
    return files;
}

}  // namespace

QMimeData* pm::dragMimeData(const DRAGBLOCK* blocks, ULONG count, const char* text)
{
    auto* data = new QMimeData;
    for (ULONG i = 0; blocks && i < count; ++i) {
        const QString mime = mimeForClipboardFormat(blocks[i].format);
        if (!mime.isEmpty() && mime != QLatin1String("text/plain"))
            data->setData(mime, QByteArray(static_cast<const char*>(blocks[i].data),
                                           static_cast<qsizetype>(blocks[i].size)));
    }
    if (text) {
        const size_t length = std::strlen(text);
        data->setText(decodeBytes(text, length));
        data->setData(textBytesMime(), QByteArray(text, static_cast<qsizetype>(length)));
    }
    return data;
}

DRAGINFO pm::dragInfoFor(const QMimeData* data, Qt::DropActions allowed, Qt::KeyboardModifiers keys, POINTL pt)
{
    DRAGINFO info{};
    info.pt = pt;
    info.allowed = static_cast<USHORT>((allowed & Qt::CopyAction ? DO_COPY : 0) | (allowed & Qt::MoveAction ? DO_MOVE : 0));
    // Ctrl asks for a copy; a source that only copies is a copy whatever the keys.
    info.operation = (keys & Qt::ControlModifier) || !(info.allowed & DO_MOVE) ? DO_COPY : DO_MOVE;
    info.source = data && data == g_outgoing.data ? g_outgoing.source : NULLHANDLE;
    info.impl = data;
    return info;
}

void pm::offerDragImage(HWND source, const QPixmap& pixmap, const QPoint& hotSpot)
{
    offered() = Offered{pixmap.isNull() ? NULLHANDLE : source, pixmap, hotSpot};
}

void pm::setDragLoop(DragLoop loop)
{
    g_loop = std::move(loop);
}

Qt::DropAction pm::dropActionOf(USHORT operation)
{
    return operation == DO_MOVE ? Qt::MoveAction : operation == DO_COPY ? Qt::CopyAction : Qt::IgnoreAction;
}

USHORT DrgDragBlocks(HWND source, const DRAGBLOCK* blocks, ULONG count, const char* text, USHORT allowed)
{
    QWidget* widget = pm::widgetOf(source);
    if (!widget || !actionsFor(allowed) || g_outgoing.data)
        return DO_NONE;
    auto* drag = new QDrag(widget);
    QMimeData* data = pm::dragMimeData(blocks, count, text);
    drag->setMimeData(data);
    if (offered().source == source) {
        drag->setPixmap(offered().pixmap);
        drag->setHotSpot(offered().hotSpot);
    }
    g_outgoing = {data, source};
    Qt::DropAction done = Qt::IgnoreAction;
    if (g_loop) {
        done = g_loop(data, actionsFor(allowed));
        delete drag;
    } else {
        // Qt runs the drag in a loop of its own and cancels it on Escape.
        done = drag->exec(actionsFor(allowed), (allowed & DO_MOVE) ? Qt::MoveAction : Qt::CopyAction);
    }
    g_outgoing = Outgoing();
    return operationOf(done);
}

BOOL DrgHasFormat(PDRAGINFO info, ULONG format)
{
    const QMimeData* data = mimeOf(info);
    const QString mime = pm::mimeForClipboardFormat(format);
    if (!data || mime.isEmpty())
        return FALSE;
    return mime == QLatin1String("text/plain") ? data->hasText() : data->hasFormat(mime);
}

ULONG DrgQueryFormatData(PDRAGINFO info, ULONG format, void* buffer, ULONG size)
{
    const QMimeData* data = mimeOf(info);
    const QString mime = pm::mimeForClipboardFormat(format);
    if (!data || mime.isEmpty() || mime == QLatin1String("text/plain") || !data->hasFormat(mime))
        return 0;
    return copyOut(data->data(mime), buffer, size);
}

ULONG DrgQueryText(PDRAGINFO info, char* buffer, ULONG size)
{
    const QMimeData* data = mimeOf(info);
    if (!data || !data->hasText())
        return 0;
    // Our own bytes when another copy sent them, else the text as the program keeps text.
    const QByteArray bytes = data->hasFormat(pm::textBytesMime())
                                 ? data->data(pm::textBytesMime())
                                 : QByteArray::fromStdString(pm::encodeText(data->text()));
    return copyOut(bytes, buffer, size);
}

ULONG DrgQueryFileCount(PDRAGINFO info)
{
    return static_cast<ULONG>(localFilesOf(info).size());
}

ULONG DrgQueryFileName(PDRAGINFO info, ULONG index, char* buffer, ULONG size)
{
    const std::vector<QByteArray> files = localFilesOf(info);
    if (index >= files.size())
        return 0;
    const QByteArray& path = files[index];
    const auto length = static_cast<ULONG>(path.size());
    if (buffer && size > length) {
        std::memcpy(buffer, path.constData(), length);
        buffer[length] = 0;
    }
    return length;
}
