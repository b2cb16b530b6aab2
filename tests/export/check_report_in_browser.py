#!/usr/bin/env python3
"""Renders the fixture report in headless Chromium and checks that it drew: the screenshot is a
non-blank PNG showing the confidence and broken-link colours, the page's script ran without
errors, and the page holds every residue in the sequence and in the strips."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

# Fills the report uses for high, medium and low confidence and for a broken link.
EXPECTED_COLOURS = {
    "high": (0x00, 0x72, 0xB2),
    "medium": (0x56, 0xB4, 0xE9),
    "low": (0xE6, 0x9F, 0x00),
    "broken link": (0xD5, 0x5E, 0x00),
}
WINDOW = (1200, 2000)


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def find_chromium():
    named = os.environ.get("CHROMIUM")
    if named:
        return named if shutil.which(named) else fail(f"CHROMIUM={named} is not an executable program")
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    fail("chromium not found on PATH: run scripts/setup.sh (installs the Debian package chromium) "
         "or set CHROMIUM to the browser's path")


def chromium_command(chromium, profile, extra):
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--hide-scrollbars", f"--user-data-dir={profile}", f"--window-size={WINDOW[0]},{WINDOW[1]}"]
    if os.geteuid() == 0:
        command.append("--no-sandbox")  # Chromium refuses to start sandboxed as root
    return command + extra


def run_chromium(chromium, extra, work):
    with tempfile.TemporaryDirectory(prefix="profile-", dir=work) as profile:
        try:
            return subprocess.run(chromium_command(chromium, profile, extra), capture_output=True, text=True,
                                  timeout=120)
        except subprocess.TimeoutExpired:
            fail("chromium did not finish within 120 s: " + " ".join(extra))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def unfilter(data, width, height, channels):
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = data[at], bytearray(data[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, up_left)) & 0xFF
            elif kind != 0:
                fail(f"screenshot row filter {kind} is not a PNG filter")
        rows.append(bytes(line))
        previous = line
    return rows


def read_png(path):
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        fail(f"{path} is not a PNG file")
    at, header, idat = 8, None, bytearray()
    while at < len(blob):
        length = int.from_bytes(blob[at:at + 4], "big")
        kind, body = blob[at + 4:at + 8], blob[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour_type, interlace = header[8], header[9], header[12]
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        fail(f"{path}: unexpected PNG layout (depth {depth}, colour type {colour_type}, interlace {interlace})")
    channels = 3 if colour_type == 2 else 4
    return width, height, channels, unfilter(zlib.decompress(bytes(idat)), width, height, channels)


def check_screenshot(path):
    if not os.path.isfile(path) or os.path.getsize(path) == 0:
        fail(f"chromium wrote no screenshot {path}")
    width, height, channels, rows = read_png(path)
    if (width, height) != WINDOW:
        fail(f"screenshot is {width}x{height}, expected {WINDOW[0]}x{WINDOW[1]}")
    colours, non_white = set(), 0
    for row in rows:
        for x in range(0, len(row), channels):
            pixel = (row[x], row[x + 1], row[x + 2])
            colours.add(pixel)
            non_white += pixel != (255, 255, 255)
    share = non_white / (width * height)
    if share < 0.03:
        fail(f"screenshot is almost blank: {100 * share:.1f}% of its pixels are not white")
    if len(colours) < 50:
        fail(f"screenshot has only {len(colours)} distinct colours: text and strips did not render")
    missing = [name for name, rgb in EXPECTED_COLOURS.items() if rgb not in colours]
    if missing:
        fail("screenshot shows no pixel of the colour for " + ", ".join(missing))
    print(f"screenshot {width}x{height}: {len(colours)} colours, {100 * share:.1f}% not white")


def check_dom(dom, log, residues):
    errors = [line for line in log.splitlines()
              if re.search(r"Uncaught|SyntaxError|TypeError|ReferenceError|\"console\(error\)", line)]
    if errors:
        fail("the page's script reported errors:\n" + "\n".join(errors))
    if not re.search(r'<th[^>]*class="sortable"', dom):
        fail("the page's script did not run: no table column was made sortable")
    for what, pattern in (("sequence", r'<a class="res"'), ("strips", r'<g class="strip"')):
        found = len(re.findall(pattern, dom))
        if found != residues:
            fail(f"the rendered page shows {found} residues in the {what}, expected {residues}")
    print(f"page: {residues} residues in sequence and strips, script ran without errors")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--writer", required=True, help="program that writes the fixture report")
    parser.add_argument("--work", required=True, help="folder for the page and the screenshot")
    parser.add_argument("--keep-png", help="copy the screenshot here")
    arguments = parser.parse_args()

    chromium = find_chromium()
    work = os.path.abspath(arguments.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    page, png = os.path.join(work, "report.html"), os.path.join(work, "report.png")
    written = subprocess.run([arguments.writer, page], capture_output=True, text=True)
    if written.returncode != 0:
        fail(f"{arguments.writer} failed: {written.stderr.strip()}")
    residues = int(written.stdout.strip())

    url = "file://" + page
    shot = run_chromium(chromium, [f"--screenshot={png}", url], work)
    if shot.returncode != 0:
        fail(f"chromium --screenshot ended with status {shot.returncode}:\n{shot.stderr}")
    check_screenshot(png)
    dumped = run_chromium(chromium, ["--enable-logging=stderr", "--v=0", "--dump-dom", url], work)
    if dumped.returncode != 0:
        fail(f"chromium --dump-dom ended with status {dumped.returncode}:\n{dumped.stderr}")
    check_dom(dumped.stdout, dumped.stderr, residues)
    if arguments.keep_png:
        shutil.copyfile(png, arguments.keep_png)


if __name__ == "__main__":
    main()
