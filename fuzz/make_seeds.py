#!/usr/bin/env python3
"""Writes the seed corpora of fuzz/corpus/ (run again after a change of a format).

The seeds are small valid inputs of every kind each reader takes, with a few damaged ones
beside them; libFuzzer starts from them and the tests run them on every build."""
import os
import shutil
import struct

ROOT = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(ROOT, "corpus")

KIND_ROOT, BOOK, CHAPTER, SECTION, PAGE, ADDRESS, TODO, LIST = 258, 260, 261, 262, 263, 264, 265, 266
HAS_CHILDREN, EXPANDED, SHOW_ICONS = 1, 2, 8
VIEW_OPEN = 4


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def stamp(day=3, month=1, year=1993, h=14, m=5, s=9):
    return bytes([day, month]) + struct.pack("<H", year) + bytes([h, m, s, 0])


def placement(x=10, y=20, cx=300, cy=200):
    return u32(0) + u32(cy) + u32(cx) + u32(y) + u32(x) + u32(0) * 4


def font(face=b"Helv", size=10):
    return struct.pack("<HHi", 56, 0, 0) + face.ljust(32, b"\0")[:32] + struct.pack("<HHiiHH", 0, 850, size, 0, 0, 0)


def header():
    return b"PMTSY" + u32(101) + placement() + placement(0, 100, 200, 300) + font() + struct.pack("<h", 10)


def record(depth, kind, flags, name, content=None, info_flags=0, split=0):
    b = u32(depth) + u32(kind) + u32(flags) + u32(0) + stamp() + stamp() + stamp()
    b += u32(len(name) + 1) + name + b"\0"
    if not content:
        return b + u32(0)
    return (b + u32(len(content)) + u32(1) + content + u32(info_flags) + u32(0) + placement() + font() +
            struct.pack("<h", 12) + u32(split))


def entry(depth, kind, flags, name, content=None, info_flags=0):
    b = u32(depth) + u32(kind) + u32(flags) + u32(0) + stamp() + stamp() + stamp()
    b += u32(len(name) + 1) + u32(len(content) if content else 0) + name + b"\0"
    if content:
        b += placement() + font() + struct.pack("<h", 12) + b"\0\0" + u32(info_flags) + u32(0) + u32(1) + content
    return b


def end():
    return u32(0xFFFFFFFF) + b"\0" * 44


UTF8_PROSE = "Caf\u00e9 \u201cna\u00efve\u201d \u2013 \u00fcber \u65e5\u672c\u8a9e \U0001F600\n2nd line\n".encode()
CP437_GERMAN = b"Gr\x81\xe1e aus M\x81nchen, \x84rger \x94l\n"
CP437_FRENCH = b"caf\x82 \x85 l'h\x93tel, \x87a va\n"
CP437_BOX = b"\xc9\xcd\xcd\xbb\n\xba\x01\x02\xba\n\xc8\xcd\xcd\xbc\n"
CRLF = b"first\r\nsecond\r\nthird\r\n"
CONTROLS = b"tab\there \x1b[1m esc\x7f del \x0clf\n"

DOCUMENTS = {
    "new": header() + record(0, KIND_ROOT, SHOW_ICONS, b"#0", b"\0"),
    "rich": header() + record(0, KIND_ROOT, SHOW_ICONS | HAS_CHILDREN | EXPANDED, b"Home")
    + record(1, BOOK, HAS_CHILDREN | EXPANDED, b"Recipes")
    + record(2, CHAPTER, HAS_CHILDREN, b"Cakes")
    + record(3, PAGE, 0, b"Chocolate", UTF8_PROSE)
    + record(2, PAGE, 0, b"", b"line one\nline two\xfb")
    + record(1, SECTION, 0, b"Notes")
    + record(1, TODO, 0, b"Tasks")
    + record(1, LIST, 0, b"Pairs", b"a\0b\0", split=123),
    "open-views": header() + record(0, KIND_ROOT, SHOW_ICONS | HAS_CHILDREN | EXPANDED, b"Root")
    + record(1, PAGE, 0, b"Open page", UTF8_PROSE, VIEW_OPEN)
    + record(1, PAGE, 0, b"Legacy", CP437_GERMAN + CP437_BOX, VIEW_OPEN)
    + record(1, PAGE, 0, b"Controls", CONTROLS, VIEW_OPEN),
    "legacy-names": header() + record(0, KIND_ROOT, HAS_CHILDREN, b"Stra\xe1e")
    + record(1, PAGE, 0, b"K\x94ln\0tail", CP437_FRENCH),
    "damaged-truncated": (header() + record(0, KIND_ROOT, HAS_CHILDREN, b"root") + record(1, PAGE, 0, b"child"))[:-3],
    "damaged-orphan": header() + record(0, KIND_ROOT, HAS_CHILDREN, b"root") + record(3, PAGE, 0, b"lost"),
    "second-top-level": header() + record(0, KIND_ROOT, HAS_CHILDREN | EXPANDED, b"Root")
    + record(1, PAGE, 0, b"first") + record(0, PAGE, 0, b"Top without children")
    + record(1, PAGE, 0, b"goes under the root"),
    "header-only": header(),
    "not-a-document": b"PMTSy" + b"\0" * 200,
}

BLOCKS = {
    "one-node": entry(0, PAGE, 0, b"Page", b"text\n") + end(),
    "subtree": entry(0, BOOK, HAS_CHILDREN, b"Book") + entry(1, CHAPTER, HAS_CHILDREN, b"Chapter")
    + entry(2, PAGE, 0, b"Page", UTF8_PROSE, VIEW_OPEN) + entry(1, LIST, 0, b"List", b"x\0y\0") + end(),
    "legacy": entry(0, PAGE, 0, b"M\x81ller", CP437_GERMAN) + end(),
    "empty": end(),
    "two-tops": entry(0, PAGE, 0, b"a") + entry(0, PAGE, 0, b"b") + end(),
    "no-end": entry(0, PAGE, 0, b"a"),
}

HELP_SMALL = b"""PMHELP 1
.usinghelp 2
.panel 1
.title First <b>panel</b> & co
.index Start
Text with **bold** and a [[2|link]] and [[1]].
..a line with a dot
- an item
.h A heading
.panel 2
.title Using help
.rem nothing
Back to [[1|the first]].
.end 2
"""

TEXTS = {
    "utf8-prose": UTF8_PROSE,
    "cp437-german": CP437_GERMAN,
    "cp437-french": CP437_FRENCH,
    "cp437-box": CP437_BOX,
    "crlf": CRLF,
    "controls": CONTROLS,
    "ascii": b"plain ascii text\nsecond line\n",
    "empty": b"",
}


def mle_script(limit, text, ops):
    return bytes([limit, len(text)]) + text + bytes([7]) + ops


def op_import(at, piece, chunk=5):
    return bytes([0]) + struct.pack(">H", at) + bytes([len(piece)]) + piece + bytes([chunk])


def op_type(at, which):
    return bytes([3]) + struct.pack(">H", at) + bytes([which])


def op_search(at, n):
    return bytes([2]) + struct.pack(">H", at) + bytes([n])


def op_clear(at, n):
    return bytes([4]) + struct.pack(">H", at) + bytes([n])


def op_select(at, anchor):
    return bytes([1]) + struct.pack(">H", at) + struct.pack(">H", anchor)


MLE = {
    "ascii-edits": mle_script(0, b"hello world\nsecond", op_type(5, 0) + op_search(6, 4) + op_clear(0, 3)
                              + op_import(2, b"in\nserted") + op_select(3, 9)),
    "utf8-typing": mle_script(0, UTF8_PROSE, op_type(0, 3) + op_type(1, 0) + op_search(30, 3)),
    "legacy-untouched": mle_script(0, CP437_GERMAN, op_select(2, 5) + op_search(0, 3)),
    "limit": mle_script(128 + 6, b"abc", op_import(3, b"defghijk") + op_type(0, 1) + op_clear(0, 2)),
    "crlf-import": mle_script(0, b"", op_import(0, CRLF, 3)),
}


def write(kind, name, data):
    d = os.path.join(CORPUS, kind)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# Inputs that found faults: the entry field's text faults (their mend is under way, so they
# are listed in known_faults.txt until it lands) and those mended already.
REGRESSIONS = {
    "mle_window": {
        "import-utf8-with-stray-byte": mle_script(0, b"abc", op_import(3, "na\u00efve \u201cq\u201d caf".encode() + b"\xe9")),
        "type-into-utf8-with-control-pictures": mle_script(0, "caf\u00e9 \u240d \u2029 x".encode(), op_type(0, 3)),
        "import-cp437-into-ascii": mle_script(0, b"abc", op_import(3, b"caf\x82")),
        "import-control-byte-into-cp437": mle_script(0, b"caf\x82 \x84 \x94", op_import(0, b"x\x1by\rz")),
        "type-euro-into-cp437-with-esc": mle_script(0, b"\x1b caf\x82 \x84", op_type(8, 3)),
        "limit-after-cp437-import": mle_script(129, b"abc", op_import(3, b"\x84")),
        "limit-cuts-a-character": mle_script(129, b"abc", op_import(3, "\u0393x".encode(), 1)),
    },
    "mle_text": {
        "valid-utf8-with-paragraph-separator": bytes([17]) + "caf\u00e9 \u2029 end".encode(),
        "valid-utf8-with-control-picture": bytes([17]) + "caf\u00e9 \u240d \u2421".encode(),
        "pasted-control-pictures": bytes([17]) + "A\u2400B\u240dC".encode(),
        "line-separator-shown": bytes([17]) + "a\u2028b".encode(),
        # Mended: a code point above U+FFFF was cut to 16 bits and taken for a control picture.
        "utf8-above-ffff-not-a-control-picture": bytes([17]) + "\U00012400\U0001240D cuneiform".encode(),
    },
}


# The exchange readers: the first byte chooses vCard (0), iCalendar (1), or the CSV of the
# address book (2), the to-do list (3) or the list (4).
EXCHANGE = {
    "vcard-40": b"\0BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nTEL;VALUE=text:(212) 555-0100 ext. 7\r\n"
                b"ADR;LABEL=\"1 Main St^nSpringfield\":;;1 Main St\\nSpringfield;;;;\r\nNOTE:a\\, b\\; c\r\n"
                b"REV:20200229T120000Z\r\nEND:VCARD\r\n",
    "vcard-21-qp": b"\0BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen=\r\n M\r\n"
                   b"TEL;CELL;PREF:+491701234567\r\nPHOTO;ENCODING=BASE64;JPEG:/9j/4AAQ\r\n  SkZJ\r\n\r\nEND:VCARD\r\n",
    "vcard-30-cut": b"\0BEGIN:VCARD\nVERSION:3.0\nitem1.ADR;TYPE=HOME:;;42 Elm\\nUnit 3;Town;IL;62701;USA\nEMAIL:a@b\nFN:Jo",
    "ics-todos": b"\1BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:a\r\nDTSTAMP:20240101T000000Z\r\n"
                 b"SUMMARY:Milk\\, eggs\r\nDTSTART;VALUE=DATE:20240102\r\nDUE;VALUE=DATE:20240105\r\n"
                 b"COMPLETED:20240104T120000Z\r\nSTATUS:COMPLETED\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                 b"TRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VTODO\r\nBEGIN:VEVENT\r\nUID:e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
    "ics-cut": b"\1BEGIN:VCALENDAR\nBEGIN:VTODO\nSUMMARY:long summary folded\n  here\nDUE:2024",
    "csv-address": b"\2\xef\xbb\xbfName;Notes;Date\r\n\"Lee; Ann\";\"two\r\nlines\";15.03.1993\r\nBob;;\r\n",
    "csv-todo": b"\3Task,Done,Entry Date,Target Date,Completion Date\r\n\"Milk, \"\"eggs\"\"\",yes,2026-01-02,,2026-01-04\r\n",
    "csv-list": b"\4\"Wine\nred\",Year,Date\r\nRioja,2019,2026-02-01\r\n\"open",
}


# Server answers of the sync: a listing with its token, collections, a multiget, an error body,
# and an answer with a document type (refused).
MULTISTATUS = {
    "sync-listing": b'<?xml version="1.0"?><d:multistatus xmlns:d="DAV:"><d:response><d:href>/u/c/a.vcf</d:href>'
                    b'<d:propstat><d:prop><d:getetag>"1"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status>'
                    b'</d:propstat></d:response><d:response><d:href>/u/c/b.vcf</d:href><d:status>HTTP/1.1 404 Not Found'
                    b'</d:status></d:response><d:sync-token>http://x/sync/2</d:sync-token></d:multistatus>',
    "collections": b'<multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><response><href>/u/t/</href>'
                   b'<propstat><prop><resourcetype><collection/><C:calendar/></resourcetype><displayname>T &amp; D'
                   b'</displayname><C:supported-calendar-component-set><C:comp name="VTODO"/>'
                   b'</C:supported-calendar-component-set></prop><status>HTTP/1.1 200 OK</status></propstat>'
                   b'<propstat><prop><current-user-principal/></prop><status>HTTP/1.1 404 Not Found</status>'
                   b'</propstat></response></multistatus>',
    "multiget": b'<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav"><d:response><d:href>/u/c/a.vcf'
                b'</d:href><d:propstat><d:prop><d:getetag>"1"</d:getetag><c:address-data><![CDATA[BEGIN:VCARD\r\n'
                b'FN:Ann\r\nEND:VCARD\r\n]]></c:address-data></d:prop><d:status>HTTP/1.1 200 OK</d:status>'
                b'</d:propstat></d:response></d:multistatus>',
    "error-body": b'<d:error xmlns:d="DAV:"><d:valid-sync-token/></d:error>',
    "doctype": b'<?xml version="1.0"?><!DOCTYPE m [<!ENTITY a "aaaa">]><d:multistatus xmlns:d="DAV:">'
               b'<d:response><d:href>&a;</d:href></d:response></d:multistatus>',
}


def main():
    shutil.rmtree(CORPUS, ignore_errors=True)
    for name, data in EXCHANGE.items():
        write("exchange_readers", name, data)
    for name, data in MULTISTATUS.items():
        write("dav_multistatus", name, data)
    for name, data in DOCUMENTS.items():
        write("document_reader", name, data)
        write("open_path", name, data)
    for name, data in BLOCKS.items():
        write("transfer_block", name, data)
        write("outline_paste", name, data)
    library = open(os.path.join(ROOT, "..", "resources", "data", "qvk.hlp"), "rb").read()
    for kind in ("help_library", "help_window"):
        write(kind, "program-library", library)
        write(kind, "small", HELP_SMALL)
        write(kind, "cut-before-end", HELP_SMALL.rsplit(b".end", 1)[0])
        write(kind, "no-panels", b"PMHELP 1\n.rem nothing yet\n\n.end 0\n")
    for name, data in TEXTS.items():
        write("mle_text", name, bytes([17]) + data)
        write("clipboard_text", name, data)
    write("clipboard_text", "utf16-text", "Gr\u00fc\u00dfe \u2014 \u65e5\u672c\r\nline".encode("utf-16-le"))
    for name, data in MLE.items():
        write("mle_window", name, data)
    doc = DOCUMENTS[sorted(DOCUMENTS)[0]]
    path = b"/home/ann/notes \n odd.TSY"
    recovery = (b"PM Tessary recovery 1\npid 4242\nhost box\ntime 2026-12-20 11:42\npath %d\n%s\n"
                b"identity 1 2049 131 190 1766230970123456789\ndocument %d\n" % (len(path), path, len(doc)))
    write("recovery_files", "copy", recovery + doc)
    write("recovery_files", "copy-cut", recovery + doc[:-7])
    write("recovery_files", "unsaved", b"PM Tessary recovery 1\npid 7\nhost box\ntime 2026-12-20 11:42\npath 0\n\n"
                                     b"identity 0 0 0 0 0\ndocument 0\n")
    write("recovery_files", "lock", b"PM Tessary lock 1\nuser ann\nhost box\npid 4242\ntime 2026-12-20 08:15\n")
    for kind, cases in REGRESSIONS.items():
        d = os.path.join(ROOT, "regressions", kind)
        os.makedirs(d, exist_ok=True)
        for name, data in cases.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
