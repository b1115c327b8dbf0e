#!/usr/bin/env python3
# Regenerates the hand-made seeds of the fuzz corpora (committed; run only to change them). The pack
# database seeds come from the demo pack (wordpacks-pack on assets/demo/manifest-r1.json), cut down
# with the sqlite3 tool; the picture seeds are copies of the media and hostile fixtures. Inputs
# that once failed are kept next to the seeds under their own names and never regenerated.
import os, shutil, stat, struct, zipfile, zlib

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "fixtures")

def corpus(name):
    path = os.path.join(here, "corpus", name)
    os.makedirs(path, exist_ok=True)
    return path

# ---- archives ----
archives = corpus("ArchiveExtract")
def archive(name, entries, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(os.path.join(archives, name), "w", method) as z:
        for entry in entries:
            if isinstance(entry, zipfile.ZipInfo):
                z.writestr(entry, b"../../outside")
            else:
                z.writestr(entry[0], entry[1])

archive("pack.zip", [("database/pack.db", b"SQLite format 3\0" + b"x" * 40), ("media/words/a.png", b"\x89PNG"),
                     ("media/empty/", b""), ("home.png", b"picture")])
archive("stored.zip", [("a.txt", b"stored text"), ("b/c.txt", b"more")], zipfile.ZIP_STORED)
archive("dotdot.zip", [("../escape.txt", b"out")])
archive("inner_dotdot.zip", [("a/../../escape.txt", b"out")])
archive("absolute.zip", [("/tmp/wordpacks-absolute.txt", b"out")])
archive("backslash.zip", [("..\\escape.txt", b"out"), ("a\\b.txt", b"in")])
archive("duplicate.zip", [("same.txt", b"one"), ("same.txt", b"two")])
link = zipfile.ZipInfo("link")
link.external_attr = (stat.S_IFLNK | 0o777) << 16
link.create_system = 3
archive("symlink.zip", [link, ("link/through.txt", b"out")])
archive("file_then_folder.zip", [("a", b"file"), ("a/b.txt", b"below a file")])
with zipfile.ZipFile(os.path.join(archives, "empty.zip"), "w"):
    pass
whole = open(os.path.join(archives, "pack.zip"), "rb").read()
open(os.path.join(archives, "truncated.zip"), "wb").write(whole[: len(whole) // 2])

# ---- pack lists ----
lists = corpus("PackList")
texts = {
    "two_packs.json": '[{"name":"Animals","idText":"animals","versionText":"3","sizeBytes":1234,"languages":["es"],'
                      '"publisher":{"id":7}},{"name":"Plants","idText":"plants two","versionText":null}]',
    "empty.json": "[]",
    "object.json": '{"packs":[]}',
    "null.json": "null",
    "null_entry.json": "[null, 3, \"text\"]",
    "unsafe_names.json": '[{"name":"..","idText":"x"},{"name":"a/b","idText":"c"},{"name":"n","idText":"\\u0000"},'
                         '{"name":"tab\\there","idText":"ok"},{"name":"Ñandú","idText":"ñ"}]',
    "wrong_types.json": '[{"name":5,"idText":["x"],"sizeBytes":"big","formatVersion":1e30,"wordCount":-1,'
                        '"languages":["es",3],"publishedAt":18446744073709551615}]',
    "deep.json": "[" * 200 + "]" * 200,
    "not_json.txt": "<html>maintenance</html>",
}
for name, text in texts.items():
    open(os.path.join(lists, name), "w", encoding="utf-8").write(text)

# ---- pictures ----
pictures = corpus("Picture")
for source in ["media/rgba_3x2.png", "media/blue_4x3.jpg", "media/damaged.png", "hostile/huge.pnm",
               "hostile/huge.tga", "hostile/wide.png", "hostile/many_pixels.png", "hostile/many_pixels.jpg",
               "hostile/empty_first_idat.png"]:
    shutil.copy(os.path.join(fixtures, source), os.path.join(pictures, os.path.basename(source)))

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
def png(width, height, depth, colour, rows, extra=b""):
    header = chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))
    return b"\x89PNG\r\n\x1a\n" + header + extra + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
open(os.path.join(pictures, "palette.png"), "wb").write(
    png(2, 1, 8, 3, b"\0\x00\x01", chunk(b"PLTE", bytes([255, 0, 0, 0, 0, 255])) + chunk(b"tRNS", b"\x80")))
open(os.path.join(pictures, "grey16.png"), "wb").write(png(2, 1, 16, 0, b"\0\x12\x34\xff\xff"))
open(os.path.join(pictures, "no_data.png"), "wb").write(
    b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0)) + chunk(b"IEND", b""))

# ---- preferences and settings ----
prefs = corpus("PrefsSettings")
shutil.copy(os.path.join(fixtures, "hostile", "prefs_numbers.json"), os.path.join(prefs, "prefs_numbers.json"))
texts = {
    "typical.json": '{"installedPacks":"{\\"packs\\":[]}","selectedPackIndex":1,"volume":0.5,'
                    '"ContentApiClient.baseAddress":"http://127.0.0.1:8080","PackManagerScreen.messageSeconds":"2.5"}',
    "empty.json": "{}",
    "damaged.json": '{"selectedPackIndex": 3,',
    "array.json": "[1, 2]",
    "strings.json": '{"a":"line\\nbreak \\u001b[31m","b":"\\ud83d\\ude00","c":"","nan":"nan","inf":"inf","big":"1e39"}',
    "duplicate.json": '{"k":1,"k":"two"}',
    "floats.json": '{"neg0":-0.0,"tiny":1.4e-45,"max":3.4028235e38,"over":3.4028236e38,"exp":1E+2}',
}
for name, text in texts.items():
    open(os.path.join(prefs, name), "w", encoding="utf-8").write(text)
