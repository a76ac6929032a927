"""Checks of the report page that need Python: `parse FILE` parses an HTML
file with html5lib in strict mode; `xml FILE` parses an XML file (the SVG); `ink PNG` prints the share of pixels of a
screenshot that differ from its top-left pixel; `requests NETLOG` prints the
URL of every request that a page (rather than the browser itself) started."""
import json
import struct
import sys
import zlib


def parse(path):
    import html5lib
    with open(path, "rb") as f:
        html5lib.HTMLParser(strict=True, namespaceHTMLElements=False).parse(f)
    print("parsed")


def xml(path):
    import xml.etree.ElementTree
    xml.etree.ElementTree.parse(path)
    print("parsed")


def png_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert depth == 8 and colour in (2, 6), "unexpected PNG format"
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def ink(path):
    width, height, channels, rows = png_pixels(path)
    background = rows[0][:3]
    differing = 0
    for line in rows:
        for x in range(0, width * channels, channels):
            if line[x:x + 3] != background:
                differing += 1
    print("%.6f" % (differing / (width * height)))


def requests(path):
    with open(path) as f:
        log = json.load(f)
    types = {v: k for k, v in log["constants"]["logEventTypes"].items()}
    for event in log["events"]:
        params = event.get("params", {})
        if types.get(event["type"]) == "URL_REQUEST_START_JOB" and "file://" in params.get("network_isolation_key", ""):
            print(params.get("url", "?"))


if __name__ == "__main__":
    {"parse": parse, "xml": xml, "ink": ink, "requests": requests}[sys.argv[1]](sys.argv[2])
