"""Checks of the report page that need Python: `parse FILE` parses an HTML
file with html5lib in strict mode; `xml FILE` parses an XML file (the SVG); `ink PNG` prints the share of pixels of a
screenshot that differ from its top-left pixel; `requests NETLOG` prints the
URL of every request that a page (rather than the browser itself) started;
`csp FILE` checks that the page's Content-Security-Policy admits its style
sheet and script by their hashes; `instrument FILE` writes FILE-measured.html,
the page with layout_check.js added after its own script and admitted by its
hash, and prints its name."""
import base64
import hashlib
import json
import os
import re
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


def csp_hash(text):
    return "sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode()


def policy(html):
    match = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', html)
    assert match, "no Content-Security-Policy"
    return match.group(1)


def csp(path):
    with open(path, encoding="utf-8") as f:
        html = f.read()
    admitted = policy(html)
    for kind, directive in (("style", "style-src"), ("script", "script-src")):
        texts = re.findall(r"<%s>(.*?)</%s>" % (kind, kind), html, re.S)
        assert len(texts) == 1, "%d %s elements" % (len(texts), kind)
        sources = re.search(directive + r" ([^;]*)", admitted).group(1).split()
        assert sources == ["'%s'" % csp_hash(texts[0])], "%s: %s admits %s" % (kind, directive, sources)
        print(kind, "matched")


def instrument(path):
    with open(path, encoding="utf-8") as f:
        html = f.read()
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "layout_check.js"), encoding="utf-8") as f:
        check = f.read()
    old = policy(html)
    new = old.replace("script-src '", "script-src '%s' '" % csp_hash(check), 1)
    html = html.replace(old, new, 1).replace("</body>", "<script>%s</script>\n</body>" % check, 1)
    copy = os.path.splitext(path)[0] + "-measured.html"
    with open(copy, "w", encoding="utf-8") as f:
        f.write(html)
    print(copy)


if __name__ == "__main__":
    {"parse": parse, "xml": xml, "ink": ink, "requests": requests, "csp": csp,
     "instrument": instrument}[sys.argv[1]](sys.argv[2])
