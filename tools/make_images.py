#!/usr/bin/python3
"""Draws every picture of img/ (the icons, the lamps, the window icon and the background) and the
program's icon for the desktop's menus in dist/icons/, at the six sizes the install lays out.

Everything is drawn from code (no input file), deterministically: running it again writes the
same files.  Needs Debian's python3-pil and python3-numpy:
    /usr/bin/python3 tools/make_images.py

Icons are drawn large (SCALE times their size) and reduced with a coverage average, so their
edges are smooth; the edge pixels are then mixed with a dark matte and ringed with a dark
outline, so that the GIF's all-or-nothing transparency leaves no light fringe on the program's
dark red ground.  The lamps are 24-bit BMPs whose pure blue is the colour key.
"""
import math
import os
import random
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "img")
ICONS = os.path.join(ROOT, "dist", "icons")   # the desktop's icon, one folder per size
ICON_SIZES = (16, 32, 48, 64, 128, 256)

SCALE = 16                      # supersampling factor for the icons
MATTE = np.array([38, 10, 8])   # what half-covered edge pixels are mixed with
OUTLINE = (24, 6, 6)            # the one-pixel ring around the icons
KEY_BLUE = (0, 0, 255)          # transparent colour of the lamps
GROUND = (70, 5, 5)             # the window's ground, under the background at alpha 130


# ----------------------------------------------------------------------------------------------
# Drawing helpers


class Icon:
    """A supersampled RGBA canvas addressed in icon pixels (floats)."""

    def __init__(self, width, height, scale=SCALE):
        self.w, self.h, self.s = width, height, scale
        self.img = Image.new("RGBA", (width * scale, height * scale), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.img)

    def p(self, x, y):
        return (x * self.s, y * self.s)

    def poly(self, points, fill):
        self.d.polygon([self.p(x, y) for x, y in points], fill=fill)

    def ellipse(self, cx, cy, rx, ry, fill):
        self.d.ellipse([self.p(cx - rx, cy - ry), self.p(cx + rx, cy + ry)], fill=fill)

    def rect(self, x0, y0, x1, y1, fill):
        self.d.rectangle([self.p(x0, y0), self.p(x1, y1)], fill=fill)

    def line(self, points, width, fill):
        pts = [self.p(x, y) for x, y in points]
        self.d.line(pts, fill=fill, width=max(1, int(width * self.s)), joint="curve")
        r = width * self.s / 2  # round caps
        for x, y in (pts[0], pts[-1]):
            self.d.ellipse([x - r, y - r, x + r, y + r], fill=fill)

    def arc(self, cx, cy, r, start, end, width, fill):
        box = [self.p(cx - r, cy - r), self.p(cx + r, cy + r)]
        self.d.arc(box, start, end, fill=fill, width=int(width * self.s))

    def layer(self, other):
        """Lays another canvas (same size) over this one."""
        self.img = Image.alpha_composite(self.img, other.img)
        self.d = ImageDraw.Draw(self.img)

    def reduce(self):
        """Coverage average of each scale x scale block: premultiplied colour and alpha in 0..1."""
        a = np.asarray(self.img, dtype=np.float64) / 255.0
        alpha = a[..., 3:4]
        pre = a[..., :3] * alpha
        shape = (self.h, self.s, self.w, self.s)
        pre = np.stack([pre[..., c].reshape(shape).mean(axis=(1, 3)) for c in range(3)], axis=-1)
        alpha = alpha[..., 0].reshape(shape).mean(axis=(1, 3))
        return pre * 255.0, alpha


def dilate(mask):
    """Eight-neighbour dilation of a boolean mask."""
    out = mask.copy()
    padded = np.pad(mask, 1)
    h, w = mask.shape
    for dy in (0, 1, 2):
        for dx in (0, 1, 2):
            out |= padded[dy:dy + h, dx:dx + w]
    return out


def harden(icon, threshold=0.4, outline=True):
    """Opaque RGB and a boolean mask: edge pixels mixed with the matte, an optional dark ring."""
    pre, alpha = icon.reduce()
    opaque = alpha >= threshold
    rgb = pre + (1.0 - alpha)[..., None] * MATTE
    rgb = np.clip(np.rint(rgb), 0, 255).astype(np.uint8)
    if outline:
        ring = dilate(opaque) & ~opaque
        rgb[ring] = OUTLINE
        opaque = opaque | ring
    return rgb, opaque


def save_gif(rgb, mask, name):
    """A palette GIF whose last palette entry is transparent (shown as the ground elsewhere)."""
    h, w, _ = rgb.shape
    colours = {}
    indices = np.full((h, w), 255, dtype=np.uint8)
    for y in range(h):
        for x in range(w):
            if mask[y, x]:
                c = tuple(int(v) for v in rgb[y, x])
                indices[y, x] = colours.setdefault(c, len(colours))
    if len(colours) > 255:
        raise SystemExit(f"{name}: too many colours ({len(colours)})")
    palette = [0] * 768
    for c, i in colours.items():
        palette[3 * i:3 * i + 3] = c
    palette[765:768] = GROUND
    img = Image.fromarray(indices, mode="P")
    img.putpalette(palette)
    img.save(os.path.join(OUT, name), transparency=255, optimize=False)


def save_keyed_bmp(rgb, mask, name):
    """A 24-bit BMP: pure blue where the mask is off, and no pure or near blue anywhere else."""
    out = rgb.copy()
    out[~mask] = KEY_BLUE
    shown = out[mask].astype(int)
    bluish = (shown[:, 2] > 150) & (shown[:, 2] > shown[:, 0] + 60) & (shown[:, 2] > shown[:, 1] + 60)
    if bluish.any():
        raise SystemExit(f"{name}: {int(bluish.sum())} shown pixels are close to the key blue")
    Image.fromarray(out, mode="RGB").save(os.path.join(OUT, name))


def lerp(c0, c1, t):
    return tuple(int(round(a + (b - a) * t)) for a, b in zip(c0, c1))


# ----------------------------------------------------------------------------------------------
# Icons


def shovel():
    """A digging shovel, handle up to the right, blade down to the left."""
    ic = Icon(16, 16)
    u = np.array([-1.0, 1.0]) / math.sqrt(2)   # along the shaft, towards the blade
    v = np.array([1.0, 1.0]) / math.sqrt(2)    # across it
    base = np.array([12.6, 3.4])

    def pt(t, s):
        q = base + u * t + v * s
        return (q[0], q[1])

    # D-grip, then the wooden shaft with a lit edge
    ic.line([pt(-1.2, -2.0), pt(-1.2, 2.0)], 1.5, (120, 74, 38, 255))
    ic.line([pt(-1.2, -2.0), pt(0.4, 0)], 1.2, (120, 74, 38, 255))
    ic.line([pt(-1.2, 2.0), pt(0.4, 0)], 1.2, (120, 74, 38, 255))
    ic.line([pt(0, 0), pt(8.2, 0)], 1.8, (150, 96, 50, 255))
    ic.line([pt(0.4, -0.45), pt(8.0, -0.45)], 0.55, (206, 150, 92, 255))
    # collar and blade
    ic.poly([pt(7.6, -1.1), pt(9.2, -1.3), pt(9.2, 1.3), pt(7.6, 1.1)], (96, 98, 104, 255))
    blade = [pt(9.0, -2.9), pt(12.6, -2.9), pt(15.0, 0), pt(12.6, 2.9), pt(9.0, 2.9)]
    ic.poly(blade, (150, 156, 164, 255))
    ic.poly([pt(9.0, -2.9), pt(12.6, -2.9), pt(15.0, 0), pt(9.0, 0)], (200, 206, 212, 255))
    ic.line([pt(9.6, -1.9), pt(12.3, -1.9)], 0.5, (240, 244, 248, 255))
    ic.line([pt(9.4, 0), pt(13.6, 0)], 0.35, (110, 114, 122, 255))
    return harden(ic)


def zombie():
    """A zombie's head: grey-green skin, sunken glowing eyes, a torn mouth and a stitched scar."""
    ic = Icon(16, 16)
    skin_dark, skin, skin_light = (78, 104, 62, 255), (118, 150, 88, 255), (156, 184, 118, 255)
    head = [(3.2, 6.0), (4.0, 3.0), (6.4, 1.4), (9.8, 1.3), (12.2, 2.8), (13.1, 5.6), (12.9, 9.0),
            (12.0, 11.6), (10.4, 14.2), (8.0, 15.0), (5.6, 14.2), (4.0, 11.8), (3.0, 9.0)]
    ic.poly(head, skin_dark)
    inner = [(4.0, 6.0), (4.8, 3.5), (6.8, 2.2), (9.6, 2.1), (11.6, 3.4), (12.2, 5.8), (12.0, 8.8),
             (11.0, 11.0), (9.4, 12.8), (8.0, 13.4), (6.4, 12.8), (5.0, 11.0), (4.0, 8.6)]
    ic.poly(inner, skin)
    ic.ellipse(7.0, 4.4, 2.6, 1.5, skin_light)
    # ragged hair
    ic.poly([(3.4, 5.0), (4.2, 2.4), (6.2, 0.9), (9.6, 0.8), (12.4, 2.2), (13.0, 4.6), (11.6, 3.4),
             (10.6, 4.2), (9.4, 2.8), (8.0, 3.8), (6.6, 2.8), (5.4, 4.0), (4.6, 3.4)], (40, 34, 30, 255))
    # eye sockets and eyes
    ic.ellipse(6.0, 7.4, 1.9, 1.6, (30, 22, 24, 255))
    ic.ellipse(10.2, 7.2, 1.8, 1.7, (30, 22, 24, 255))
    ic.ellipse(6.2, 7.5, 0.85, 0.8, (236, 52, 32, 255))
    ic.ellipse(10.0, 7.3, 0.85, 0.8, (236, 52, 32, 255))
    ic.ellipse(6.4, 7.2, 0.3, 0.3, (255, 200, 150, 255))
    ic.ellipse(10.2, 7.0, 0.3, 0.3, (255, 200, 150, 255))
    # nose holes
    ic.ellipse(7.6, 9.5, 0.4, 0.5, (44, 40, 34, 255))
    ic.ellipse(8.7, 9.5, 0.4, 0.5, (44, 40, 34, 255))
    # torn mouth with teeth
    ic.poly([(5.0, 11.0), (11.4, 10.6), (10.6, 12.6), (8.0, 13.2), (5.6, 12.4)], (34, 16, 18, 255))
    for x in (6.2, 7.7, 9.2):
        ic.rect(x, 11.0, x + 0.9, 11.9, (226, 216, 170, 255))
    ic.rect(8.4, 12.1, 9.2, 12.9, (226, 216, 170, 255))
    # stitched scar across the forehead
    ic.line([(9.0, 3.4), (12.2, 5.4)], 0.45, (90, 30, 30, 255))
    for t in (0.2, 0.5, 0.8):
        x, y = 9.0 + 3.2 * t, 3.4 + 2.0 * t
        ic.line([(x - 0.4, y + 0.6), (x + 0.4, y - 0.6)], 0.35, (60, 24, 24, 255))
    return harden(ic)


def flame_points(cx, base, height, half_width, lean=0.0, steps=28):
    """A flame's outline: round at the bottom, pointed and slightly curled at the top."""
    pts = []
    for i in range(steps + 1):
        t = i / steps * 2 * math.pi
        # teardrop: x = sin(t) * sin(t/2)^1.3, y = cos(t)
        x = math.sin(t) * abs(math.sin(t / 2)) ** 1.3
        y = math.cos(t)
        py = base - (1 - y) / 2 * height
        rise = (base - py) / height
        pts.append((cx + half_width * x + lean * rise * rise, py))
    return pts


def campfire():
    """A camp fire: two crossed logs, a three-colour flame, a few sparks."""
    ic = Icon(16, 16)
    ic.line([(2.6, 13.6), (13.0, 11.2)], 2.0, (104, 62, 34, 255))
    ic.line([(3.0, 11.2), (13.4, 13.6)], 2.0, (128, 78, 42, 255))
    ic.line([(3.4, 10.8), (12.8, 13.0)], 0.5, (170, 110, 64, 255))
    for x, y in ((2.6, 13.6), (13.4, 13.6)):
        ic.ellipse(x, y, 1.0, 1.0, (200, 150, 96, 255))
        ic.ellipse(x, y, 0.45, 0.45, (140, 90, 50, 255))
    ic.ellipse(8.0, 12.6, 3.6, 1.1, (255, 120, 30, 255))     # embers
    ic.poly(flame_points(8.0, 13.0, 11.4, 4.4, lean=0.8), (214, 54, 18, 255))
    ic.poly(flame_points(8.1, 13.0, 8.6, 3.1, lean=0.5), (250, 140, 26, 255))
    ic.poly(flame_points(8.2, 13.0, 5.4, 1.8, lean=0.2), (255, 226, 120, 255))
    ic.ellipse(8.2, 11.6, 0.9, 0.9, (255, 250, 220, 255))
    for x, y in ((3.6, 3.4), (12.6, 2.2), (13.2, 5.4)):
        ic.ellipse(x, y, 0.55, 0.55, (255, 190, 70, 255))
    return harden(ic)


def dawn():
    """The window icon: a sun rising over a dark ridge, under a violet-to-orange sky.

    Fully opaque: window managers ignore a colour key given to SDL_WM_SetIcon without a mask."""
    w = h = 16
    ic = Icon(w, h)
    horizon = 10.5
    top, low = (44, 22, 74), (236, 116, 52)
    for i in range(h * SCALE):
        t = min(1.0, i / (horizon * SCALE))
        ic.d.line([(0, i), (w * SCALE, i)], fill=lerp(top, low, t ** 1.6) + (255,))
    for k in range(5):  # rays
        ang = math.radians(20 + 35 * k)
        ic.line([(8 + 5.3 * math.cos(ang), horizon - 5.3 * math.sin(ang)),
                 (8 + 7.2 * math.cos(ang), horizon - 7.2 * math.sin(ang))], 0.9, (255, 214, 110, 255))
    ic.ellipse(8.0, horizon, 5.0, 5.0, (255, 170, 60, 255))
    ic.ellipse(8.0, horizon, 4.1, 4.1, (255, 212, 96, 255))
    ic.ellipse(7.4, horizon - 1.2, 2.0, 2.0, (255, 240, 180, 255))
    ic.poly([(0, horizon), (3, horizon - 0.8), (6, horizon + 0.2), (10, horizon - 0.5),
             (13, horizon + 0.1), (16, horizon - 0.6), (16, 16), (0, 16)], (40, 16, 26, 255))
    ic.line([(2.0, 13.0), (6.0, 13.0)], 0.5, (120, 56, 40, 255))  # glints on the ground
    ic.line([(9.0, 14.4), (14.0, 14.4)], 0.5, (96, 44, 36, 255))
    rgb, _ = harden(ic, outline=False)
    Image.fromarray(rgb, mode="RGB").save(os.path.join(OUT, "r_cmplst.bmp"))


def reset_button():
    """A circular arrow, turning clockwise, in pale ivory."""
    ic = Icon(16, 16)
    col = (238, 232, 214, 255)
    cx, cy, r = 8.0, 8.4, 5.0
    ic.arc(cx, cy, r + 1.05, -50, 235, 2.1, col)
    a = math.radians(235)          # the arrow's head, at the end of the arc, pointing clockwise
    ex, ey = cx + r * math.cos(a), cy + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)    # tangent in the clockwise direction
    nx, ny = math.cos(a), math.sin(a)
    ic.poly([(ex + nx * 2.9, ey + ny * 2.9), (ex - nx * 2.9, ey - ny * 2.9),
             (ex + tx * 3.3, ey + ty * 3.3)], col)
    return harden(ic)


def arrow_right():
    """A right-pointing arrow: warm light fill with a lit upper edge."""
    ic = Icon(16, 16)
    fill, light = (236, 214, 160, 255), (255, 244, 212, 255)
    ic.poly([(1.6, 6.2), (8.2, 6.2), (8.2, 2.6), (14.4, 8.0), (8.2, 13.4), (8.2, 9.8), (1.6, 9.8)], fill)
    ic.poly([(1.6, 6.2), (8.2, 6.2), (8.2, 2.6), (11.3, 5.3), (9.2, 5.3), (9.2, 7.2), (1.6, 7.2)], light)
    return harden(ic)


def lamp(lit):
    """An oil lantern on blue: dark glass when off, a bright flame and a halo when lit."""
    w = h = 18
    ic = Icon(w, h)
    cx = 9.0
    if lit:
        frame, frame_light = (206, 152, 62, 255), (250, 210, 120, 255)
        # halo: drawn on its own canvas, kept only where it is strong (the key is all or nothing)
        glow = Image.new("RGBA", ic.img.size, (0, 0, 0, 0))
        gd = ImageDraw.Draw(glow)
        for i in range(24, 0, -1):
            r = 3.4 + 5.2 * i / 24
            a = int(255 * (1 - i / 24) ** 1.4)
            gd.ellipse([(cx - r) * SCALE, (9.6 - r) * SCALE, (cx + r) * SCALE, (9.6 + r) * SCALE],
                       fill=(255, 150 + int(60 * (1 - i / 24)), 50, a))
        ic.img = Image.alpha_composite(ic.img, glow)
        ic.d = ImageDraw.Draw(ic.img)
    else:
        frame, frame_light = (118, 86, 52, 255), (150, 116, 76, 255)
    # hanging ring and cap
    ic.arc(cx, 2.6, 1.7, 180, 360, 0.8, frame)
    ic.line([(cx - 1.7, 2.6), (cx - 1.7, 3.6)], 0.8, frame)
    ic.line([(cx + 1.7, 2.6), (cx + 1.7, 3.6)], 0.8, frame)
    ic.poly([(cx - 2.2, 3.6), (cx + 2.2, 3.6), (cx + 3.6, 5.8), (cx - 3.6, 5.8)], frame)
    ic.line([(cx - 1.6, 4.2), (cx + 1.4, 4.2)], 0.45, frame_light)
    # glass globe
    if lit:
        ic.ellipse(cx, 9.6, 3.5, 3.9, (255, 196, 84, 255))
        ic.ellipse(cx, 10.0, 2.5, 3.0, (255, 226, 132, 255))
        ic.poly(flame_points(cx, 12.0, 5.2, 1.5), (255, 246, 206, 255))
        ic.poly(flame_points(cx, 12.0, 3.0, 0.8), (255, 255, 244, 255))
    else:
        ic.ellipse(cx, 9.6, 3.5, 3.9, (72, 62, 58, 255))
        ic.ellipse(cx - 1.3, 8.6, 0.9, 1.9, (118, 108, 100, 255))    # reflection
        ic.rect(cx - 0.35, 10.4, cx + 0.35, 12.4, (46, 38, 34, 255))   # cold wick
    # guard wires and base
    for dx in (-3.7, 3.7):
        ic.line([(cx + dx * 0.7, 5.8), (cx + dx, 9.6), (cx + dx * 0.7, 13.4)], 0.6, frame)
    ic.poly([(cx - 3.2, 13.4), (cx + 3.2, 13.4), (cx + 4.4, 16.4), (cx - 4.4, 16.4)], frame)
    ic.line([(cx - 3.4, 14.4), (cx + 3.0, 14.4)], 0.5, frame_light)
    rgb, mask = harden(ic, threshold=0.45 if not lit else 0.5)
    save_keyed_bmp(rgb, mask, "h_deco.bmp" if lit else "item_lamp.bmp")


# ----------------------------------------------------------------------------------------------
# The program's icon in the desktop's menus: a clock face over the town at dusk, its hands at a
# quarter to midnight, when the gates close


def app_icon(size):
    """Drawn anew at each size on a 64-unit grid; the smallest sizes leave out what would blur."""
    scale = max(4, 256 // size)
    k = size / 64.0
    small = size <= 16
    cx = cy = 32.0

    def canvas():
        return Icon(size, size, scale)

    def at(x, y):
        return (x * k, y * k)

    def stroke(units, least):
        return max(units * k, least)      # a line never thinner than `least` icon pixels

    ic = canvas()
    ic.ellipse(*at(cx, cy), 31.0 * k, 31.0 * k, (24, 6, 6, 255))          # dark outer ring
    ic.ellipse(*at(cx, cy), 30.0 * k, 30.0 * k, (150, 96, 40, 255))       # bronze rim
    ic.arc(*at(cx, cy), 28.6 * k, 200, 340, stroke(1.2, 0.5), (214, 162, 86, 255))  # its lit top

    # the face: the dusk sky, the moon and the town, kept inside a disc
    face_r = 26.0
    face = canvas()
    horizon = 44.0
    top, low = (40, 20, 70), (236, 116, 52)
    for i in range(size * scale):
        t = min(1.0, i / (horizon * k * scale))
        face.d.line([(0, i), (size * scale, i)], fill=lerp(top, low, t ** 1.5) + (255,))
    if not small:
        for x, y in ((14, 20), (22, 12), (30, 19), (48, 30), (19, 28)):
            face.ellipse(*at(x, y), 0.7 * k + 0.3, 0.7 * k + 0.3, (235, 225, 255, 255))
    face.ellipse(*at(44, 17), 5.0 * k, 5.0 * k, (236, 226, 206, 255))
    face.ellipse(*at(42.6, 15.8), 1.3 * k, 1.3 * k, (214, 204, 186, 255))
    town = (30, 10, 22, 255)
    face.poly([at(0, 48), at(64, 48), at(64, 64), at(0, 64)], town)                  # the wall
    face.poly([at(16, 48), at(17, 30), at(25, 30), at(26, 48)], town)                # the tower
    face.poly([at(14.5, 31), at(27.5, 31), at(27.5, 27.5), at(14.5, 27.5)], town)
    face.poly([at(30, 48), at(30, 40), at(35, 35), at(40, 40), at(40, 48)], town)    # houses
    face.poly([at(42, 48), at(42, 42), at(46.5, 38), at(51, 42), at(51, 48)], town)
    if not small:
        for x in range(2, 64, 5):                                                     # crenels
            face.rect(*at(x, 45.5), *at(x + 2.6, 48.5), town)
        for x in (14.5, 19.3, 24.1):                                                  # battlements
            face.rect(*at(x, 25.5), *at(x + 3.4, 28), town)
        face.rect(*at(20, 35), *at(22, 38), (236, 158, 66, 255))                      # a lit window
        face.rect(*at(34, 42), *at(36, 44.5), (236, 158, 66, 255))
    mask = Image.new("L", face.img.size, 0)
    ImageDraw.Draw(mask).ellipse([(cx - face_r) * k * scale, (cy - face_r) * k * scale,
                                  (cx + face_r) * k * scale, (cy + face_r) * k * scale], fill=255)
    face.img.putalpha(Image.composite(face.img.getchannel("A"), mask, mask))
    ic.layer(face)

    # hour marks, then the hands at 23:45 with a dark edge so they read over sky and town alike
    ivory, edge = (242, 234, 212, 255), (24, 6, 6, 255)
    for hour in range(0 if small else 12):
        a = math.radians(hour * 30)
        inner = 22.5 if hour % 3 == 0 else 23.8
        p0 = at(cx + inner * math.sin(a), cy - inner * math.cos(a))
        p1 = at(cx + 25.4 * math.sin(a), cy - 25.4 * math.cos(a))
        ic.line([p0, p1], stroke(1.6 if hour % 3 == 0 else 1.0, 0.9), ivory)
    hands = ((352.5, 14.0, stroke(3.6, 1.9)), (270.0, 20.5, stroke(2.4, 1.4)))  # hour, minute
    for outline in (True, False):
        for angle, length, width in hands:
            a = math.radians(angle)
            tip = at(cx + length * math.sin(a), cy - length * math.cos(a))
            ic.line([at(cx, cy), tip], width + (stroke(1.6, 0.6) if outline else 0), edge if outline else ivory)
    ic.ellipse(*at(cx, cy), stroke(2.6, 1.0), stroke(2.6, 1.0), (206, 150, 70, 255))

    pre, alpha = ic.reduce()
    rgb = np.where(alpha[..., None] > 0, pre / np.maximum(alpha, 1e-9)[..., None], 0)
    rgba = np.dstack([np.clip(np.rint(rgb), 0, 255), np.clip(np.rint(alpha * 255), 0, 255)])
    folder = os.path.join(ICONS, f"{size}x{size}")
    os.makedirs(folder, exist_ok=True)
    Image.fromarray(rgba.astype(np.uint8), "RGBA").save(os.path.join(folder, "gloamwatch.png"), optimize=True)
    if size == 32:
        # The window's own icon is the menu's, at the size window managers ask of SDL.
        Image.fromarray(rgba.astype(np.uint8), "RGBA").save(os.path.join(OUT, "gloamwatch.png"), optimize=True)


# ----------------------------------------------------------------------------------------------
# Background: a walled town at dusk
#
# The wide window lays a second copy of the picture at x = 640, so the scene is periodic across
# its width: every wave has a whole number of periods in 640 px, distances across the seam are
# taken the short way round, what crosses the right edge comes back at the left, and each resize
# sees the picture's neighbours on both sides instead of a clamped edge.


def wrapped(dx, width):
    """The shorter of the two horizontal distances on a strip that repeats every width pixels."""
    return (dx + width / 2) % width - width / 2


def resize_periodic(img, size):
    """Resizes a horizontally repeating picture as the middle of three copies side by side."""
    w, h = img.size
    row = Image.new(img.mode, (3 * w, h))
    for k in range(3):
        row.paste(img, (k * w, 0))
    out_w, out_h = size
    return row.resize((3 * out_w, out_h), Image.LANCZOS if out_w < w else Image.BICUBIC).crop(
        (out_w, 0, 2 * out_w, out_h))


def background():
    W, H = 640, 480
    S = 2                                   # silhouettes drawn at twice the size, then reduced
    rng = random.Random(1789)
    nrng = np.random.RandomState(1789)
    horizon = 318

    # sky: deep violet at the top, wine red, then a low orange band at the horizon
    y = np.arange(H)[:, None].astype(np.float64)
    stops = [(0, (18, 10, 38)), (150, (48, 18, 58)), (250, (104, 34, 52)),
             (300, (168, 66, 42)), (330, (196, 96, 48)), (480, (196, 96, 48))]
    sky = np.zeros((H, W, 3))
    for (y0, c0), (y1, c1) in zip(stops, stops[1:]):
        sel = (y[:, 0] >= y0) & (y[:, 0] < y1) if y1 < H else (y[:, 0] >= y0)
        t = ((y[sel] - y0) / max(1, y1 - y0))
        t = t * t * (3 - 2 * t)
        sky[sel] = np.array(c0) + (np.array(c1) - np.array(c0)) * t[:, :, None] * np.ones((1, W, 1))
    # a warm glow where the sun has set, off to the left
    xx = np.arange(W)[None, :]
    d = np.sqrt((wrapped(xx - 170, W) / 260.0) ** 2 + ((y - horizon) / 120.0) ** 2)
    sky += (np.clip(1 - d, 0, 1) ** 2)[..., None] * np.array([60, 26, 4])

    # thin clouds lit from below
    for _ in range(7):
        cy = rng.uniform(170, 290)
        cx = rng.uniform(-100, W + 100)
        length = rng.uniform(140, 300)
        thick = rng.uniform(3, 7)
        shape = np.exp(-((wrapped(xx - cx, W) / length) ** 2) * 3 - ((y - cy) / thick) ** 2)
        shade = np.array([150, 60, 70]) if cy > 230 else np.array([90, 40, 80])
        sky = sky * (1 - 0.55 * shape[..., None]) + shade * 0.55 * shape[..., None]

    # stars, more of them high up
    for _ in range(140):
        sx, sy = rng.randrange(W), int(rng.random() ** 1.8 * 210)
        b = rng.uniform(0.25, 0.9) * (1 - sy / 260)
        sky[sy, sx] = sky[sy, sx] * (1 - b) + np.array([235, 225, 255]) * b
        if b > 0.7:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx = (sx + dx) % W
                if 0 <= sy + dy < H:
                    sky[sy + dy, nx] = sky[sy + dy, nx] * 0.8 + np.array([200, 190, 230]) * 0.2

    # the moon: a pale disc with a soft halo, a few darker seas
    mx, my, mr = 414, 54, 22      # inside the 475 px of the narrow window, clear of the title
    dm = np.sqrt((xx - mx) ** 2 + (y - my) ** 2)
    halo = np.clip(1 - (dm - mr) / 90, 0, 1) ** 2.2 * 0.35
    sky = sky * (1 - halo[..., None]) + np.array([200, 170, 190]) * halo[..., None]
    disc = np.clip(mr + 0.5 - dm, 0, 1)
    moon = np.array([236, 226, 206]) * np.ones((H, W, 1))
    for sx, sy, sr in ((-7, -5, 7), (6, 4, 9), (-4, 10, 5), (10, -9, 4)):
        dist = np.sqrt((xx - mx - sx) ** 2 + (y - my - sy) ** 2)
        sea = np.clip(1 - dist / sr, 0, 1) ** 0.7      # soft-edged grey seas
        moon -= sea[..., None] * np.array([22, 24, 20])
    limb = np.clip((dm / mr) ** 4, 0, 1) * 26  # darker towards the rim
    moon -= limb[..., None]
    sky = sky * (1 - disc[..., None]) + moon * disc[..., None]

    img = resize_periodic(Image.fromarray(np.clip(sky, 0, 255).astype(np.uint8), "RGB"), (W * S, H * S))
    d = ImageDraw.Draw(img)

    def P(x, yy):
        return (x * S, yy * S)

    def poly(points, fill):
        d.polygon([P(x, yy) for x, yy in points], fill=fill)

    def rect(x0, y0, x1, y1, fill):
        d.rectangle([P(x0, y0), P(x1, y1)], fill=fill)

    # far hills, hazy
    far = (58, 22, 44)
    def hill(x):
        turn = 2 * math.pi * x / W
        return 300 + 10 * math.sin(turn) + 6 * math.sin(4 * turn + 1) + 2 * math.sin(9 * turn + 2)

    pts = [(0, 312)]
    for x in range(0, W + 4, 4):
        pts.append((x, hill(x)))
    pts += [(W, H), (0, H)]
    poly(pts, far)

    # ruined houses on the plain, between the hills and the wall
    mid = (36, 14, 30)
    for x in (20, 62, 470, 520, 590):
        hw, hh = rng.randint(22, 34), rng.randint(14, 24)
        base = 330
        poly([(x, base), (x, base - hh), (x + hw / 2, base - hh - 12), (x + hw, base - hh), (x + hw, base)], mid)
        if rng.random() < 0.6:
            poly([(x + hw * 0.5, base - hh - 12), (x + hw * 0.62, base - hh - 5), (x + hw * 0.5, base - hh - 2)],
                 far)  # a hole in the roof
    # a few of the horde, shambling towards the town with their arms out
    # on the crest of the hills, against the last light
    for zx, facing in ((98, 1), (110, 1), (124, 1), (560, -1), (571, -1), (584, -1)):
        zb = hill(zx) + 1.5
        zh = rng.uniform(9, 12)
        lean = 1.6 * facing
        hip = (zx + lean * 0.5, zb - zh * 0.42)
        d.line([P(*hip), P(zx - 1.8, zb)], fill=far, width=int(1.3 * S))        # legs, mid-stride
        d.line([P(*hip), P(zx + 1.8, zb)], fill=far, width=int(1.3 * S))
        poly([(hip[0] - 1.3, hip[1]), (zx - 1.6 + lean * 1.6, zb - zh * 0.82),
              (zx + 1.6 + lean * 1.6, zb - zh * 0.82), (hip[0] + 1.3, hip[1])], far)  # hunched torso
        d.ellipse([P(zx - 1.4 + lean * 2.2, zb - zh - 0.8), P(zx + 1.4 + lean * 2.2, zb - zh * 0.8)], fill=far)
        arm_y = zb - zh * 0.74
        d.line([P(zx + lean * 1.4, arm_y), P(zx + lean * 1.4 + 5 * facing, arm_y + 0.6)], fill=far, width=S)
    # dead trees
    for tx in (16, 430, 612):
        d.line([P(tx, 334), P(tx + 2, 300)], fill=mid, width=3 * S)
        for k in range(4):
            by = 316 - k * 4
            side = -1 if k % 2 else 1
            d.line([P(tx + 1, by), P(tx + side * (8 - k), by - 8)], fill=mid, width=S)

    # the town wall with crenels, running across, with a gate in the middle
    wall = (22, 8, 18)
    top = 346
    poly([(0, top + 4), (W, top + 4), (W, H), (0, H)], wall)
    for k in range(1, 4):  # courses of stone, barely lighter
        d.line([P(0, top + 4 + 12 * k), P(W, top + 4 + 12 * k)], fill=(28, 11, 22), width=S)
    x = 4  # the seam falls between two crenels
    while x < W:
        poly([(x, top + 4), (x, top - 6), (x + 9, top - 6), (x + 9, top + 4)], wall)
        x += 16
    # houses behind the wall, with pitched roofs
    houses = [(130, 36, 34), (168, 28, 44), (200, 40, 30), (250, 30, 52), (286, 36, 38),
              (360, 34, 46), (398, 42, 32), (446, 30, 40), (480, 38, 30)]
    for hx, hw, hh in houses:
        base = top
        roof = rng.uniform(10, 16)
        poly([(hx, base), (hx, base - hh), (hx + hw / 2, base - hh - roof), (hx + hw, base - hh), (hx + hw, base)], wall)
        if rng.random() < 0.5:
            rect(hx + hw * 0.7, base - hh - roof * 0.8, hx + hw * 0.7 + 4, base - hh - 2, wall)  # chimney
    # the watchtower, left of the gate
    tx = 300
    poly([(tx, top), (tx + 3, 232), (tx + 31, 232), (tx + 34, top)], wall)
    poly([(tx - 6, 232), (tx + 40, 232), (tx + 40, 224), (tx - 6, 224)], wall)      # platform
    for k in range(6):
        rect(tx - 6 + k * 9, 216, tx - 2 + k * 9, 224, wall)                        # battlements
    d.line([P(tx + 17, 216), P(tx + 17, 186)], fill=wall, width=2 * S)               # mast
    poly([(tx + 18, 187), (tx + 34, 192), (tx + 18, 198)], (70, 14, 20))             # pennant
    # the gate
    rect(318 - 24, top - 2, 318 + 24, top + 46, (14, 5, 12))
    d.pieslice([P(318 - 24, top - 26), P(318 + 24, top + 22)], 180, 360, fill=(14, 5, 12))
    for k in range(-3, 4):
        d.line([P(318 + k * 6, top - 20 + abs(k) * 2), P(318 + k * 6, top + 46)], fill=(34, 14, 22), width=S)

    # a few lit windows in the tower and the houses
    lit = [(tx + 14, 252, 5, 7), (tx + 14, 284, 5, 7), (176, 312, 4, 5), (212, 324, 4, 5),
           (262, 306, 4, 6), (372, 318, 4, 5), (410, 326, 5, 5), (456, 318, 4, 5)]
    for lx, ly, lw, lh in lit:
        rect(lx - 1, ly - 1, lx + lw + 1, ly + lh + 1, (90, 38, 20))
        rect(lx, ly, lx + lw, ly + lh, (236, 158, 66))
        rect(lx + 1, ly + 1, lx + lw - 1, ly + 2, (255, 214, 130))

    # a palisade of sharpened stakes in front, and the dark ground
    near = (12, 4, 8)
    poly([(0, 417), (W, 417), (W, H), (0, H)], near)
    x = 0
    while x < W:
        hgt = rng.uniform(40, 64)
        wdt = rng.uniform(7, 10)
        lean = rng.uniform(-2, 2)
        for at in (x, x - W):  # a stake past the right edge stands at the left one too
            poly([(at, 440), (at, 440 - hgt + 10), (at + wdt / 2 + lean, 440 - hgt), (at + wdt, 440 - hgt + 10),
                  (at + wdt, 440)], near)
        x += wdt + rng.uniform(1, 3)
    d.line([P(0, 406), P(W, 406)], fill=near, width=3 * S)       # the cross-beam

    img = resize_periodic(img, (W, H))

    # a low mist over the plain, then a vignette, then a little grain against banding
    arr = np.asarray(img, dtype=np.float64)
    mist = np.exp(-((y - 340) / 14.0) ** 2) * (0.18 + 0.08 * np.sin(2 * math.pi * 3 * xx / W))
    arr = arr * (1 - mist[..., None]) + np.array([130, 70, 90]) * mist[..., None]
    # darker at the top and the bottom only: darker sides would frame each copy of the picture
    vy = (y - H / 2) / (H / 2)
    vignette = 1 - 0.35 * np.clip(vy ** 2 - 0.1, 0, 1.5) * np.ones((1, W))
    arr *= vignette[..., None]
    arr += nrng.normal(0, 1.6, arr.shape)
    out = Image.fromarray(np.clip(np.rint(arr), 0, 255).astype(np.uint8), "RGB")
    out.save(os.path.join(OUT, "fond_ecran.jpg"), quality=85, optimize=True, progressive=False)


def main():
    os.makedirs(OUT, exist_ok=True)
    save_gif(*shovel(), "small_gather.gif")
    save_gif(*zombie(), "h_zombie.gif")
    save_gif(*campfire(), "h_camp.gif")
    dawn()
    save_gif(*reset_button(), "res_rec.gif")
    rgb, mask = arrow_right()
    save_gif(rgb, mask, "h_arrow.gif")
    save_gif(rgb[:, ::-1], mask[:, ::-1], "h_arrow_left.gif")
    lamp(False)
    lamp(True)
    background()
    for size in ICON_SIZES:
        app_icon(size)
    for name in sorted(os.listdir(OUT)):
        print(f"{name:20s} {os.path.getsize(os.path.join(OUT, name)):7d} bytes")
    for size in ICON_SIZES:
        name = os.path.join(f"{size}x{size}", "gloamwatch.png")
        print(f"{name:20s} {os.path.getsize(os.path.join(ICONS, name)):7d} bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
