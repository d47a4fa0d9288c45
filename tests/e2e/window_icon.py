#!/usr/bin/python3
"""Compares the icon that window ID hands the window manager (the pixmap and mask of its
WM_HINTS) with the XPM file given, pixel by pixel where the mask shows the icon: each pixel must
be the one the X server itself gives for that colour of the XPM, at whatever depth it runs (on a
24-bit server, the colour exactly). Prints how many pixels differ; exits 0 only when the sizes
agree and none differ."""
import re
import sys

from Xlib import X, Xutil, display


def read_xpm(path):
    """The XPM's size and its pixels as (r, g, b) or None for transparent, row by row."""
    strings = re.findall(r'"([^"]*)"', open(path).read())
    w, h, ncolors, cpp = (int(v) for v in strings[0].split()[:4])
    colours = {}
    for line in strings[1:1 + ncolors]:
        key, spec = line[:cpp], line[cpp:].split()
        value = spec[spec.index("c") + 1]
        colours[key] = None if value.lower() == "none" else tuple(
            int(value[i:i + 2], 16) for i in (1, 3, 5))
    rows = strings[1 + ncolors:1 + ncolors + h]
    return w, h, [[colours[row[x * cpp:(x + 1) * cpp]] for x in range(w)] for row in rows]


def main():
    win_id, xpm_path = int(sys.argv[1], 0), sys.argv[2]
    d = display.Display()
    hints = d.create_resource_object("window", win_id).get_wm_hints()
    if hints is None or not hints.flags & Xutil.IconPixmapHint:
        print("window_icon.py: the window names no icon pixmap", file=sys.stderr)
        return 1
    pixmap = hints.icon_pixmap
    geo = pixmap.get_geometry()
    w, h, want = read_xpm(xpm_path)
    if (geo.width, geo.height) != (w, h):
        print(f"window_icon.py: icon of {geo.width}x{geo.height}, expected {w}x{h}", file=sys.stderr)
        return 1
    # The server's own pixel for each colour, asked as Xlib reads "#RRGGBB": RR in the top byte.
    colour_map = d.screen().default_colormap
    pixel_of = {rgb: colour_map.alloc_color(rgb[0] << 8, rgb[1] << 8, rgb[2] << 8).pixel
                for row in want for rgb in row if rgb is not None}
    image = pixmap.get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF).data
    size = next(f.bits_per_pixel for f in d.display.info.pixmap_formats if f.depth == geo.depth) // 8
    byte_order = "little" if d.display.info.image_byte_order == X.LSBFirst else "big"
    stride = len(image) // h
    mask = None
    if hints.flags & Xutil.IconMaskHint:
        mask = hints.icon_mask.get_image(0, 0, w, h, X.XYPixmap, 1).data
        mask_stride = len(mask) // h
    differ = 0
    for y in range(h):
        for x in range(w):
            shown = mask is None or (mask[y * mask_stride + x // 8] >> (x % 8)) & 1
            at = y * stride + x * size
            got = int.from_bytes(image[at:at + size], byte_order) if shown else None
            differ += got != (None if want[y][x] is None else pixel_of[want[y][x]])
    print(differ)
    return 0 if differ == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
