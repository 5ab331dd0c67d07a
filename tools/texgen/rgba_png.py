"""The PNG encoder of our texture tools: 8-bit RGBA, fixed compression, so a tool that draws the
same pixels writes the same bytes on every run."""

import struct
import zlib


def png(width, height, raw):
    """`raw` holds `height` rows, each a filter byte (0) followed by `width` RGBA pixels."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))
