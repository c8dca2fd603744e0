#!/usr/bin/env python3
"""The web-fetch run's HTTP server on 127.0.0.1 (port 0: the system picks it; the first line
printed is "port <n>"). It serves "/image.png" (a 3 x 2 PNG written here with zlib, its RGBA
bytes printed as a loaded texture holds them, bottom row first in ARGB order, as "pixels <hex>" on the
second line), "/text.txt" (UTF-8 text with its charset)
and "/failing" (a 500), and logs one line per request: "<method> <path> <status>"."""
import http.server
import struct
import sys
import zlib

WIDTH, HEIGHT = 3, 2
PIXELS = bytes([255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                255, 255, 255, 128, 0, 0, 0, 0, 18, 52, 86, 255])
TEXT = "served text \u2713".encode("utf-8")


def png(width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    rows = b"".join(b"\x00" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


IMAGE = png(WIDTH, HEIGHT, PIXELS)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        answers = {
            "/image.png": (200, "image/png", IMAGE),
            "/text.txt": (200, "text/plain; charset=utf-8", TEXT),
        }
        status, kind, body = answers.get(self.path, (500, "text/plain", b"broken"))
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        print(f"GET {self.path} {status}", flush=True)

    def log_message(self, *arguments):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(f"port {server.server_address[1]}", flush=True)
ARGB_BOTTOM_UP = b"".join(PIXELS[i + 3:i + 4] + PIXELS[i:i + 3]
                          for y in reversed(range(HEIGHT)) for i in range(y * WIDTH * 4, (y + 1) * WIDTH * 4, 4))
print(f"pixels {ARGB_BOTTOM_UP.hex()}", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
sys.exit(0)
