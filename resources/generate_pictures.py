#!/usr/bin/python3
"""Draws the 40 built-in pictures of Ovidal Tesk and the program's icon.

Writes resources/pictures/NN.png|jpg, resources/icons/SIZE.png (the icon of the
menu entry and of the windows, one file per size) and resources/resources.qrc.
Output is reproducible byte for byte: no randomness without a fixed seed,
no timestamps, no metadata.

Usage: /usr/bin/python3 resources/generate_pictures.py
"""

import math
import os
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, "pictures")
ICON_DIR = os.path.join(HERE, "icons")
QRC_PATH = os.path.join(HERE, "resources.qrc")

SS = 4  # supersampling factor, downsampled with LANCZOS

# ---------------------------------------------------------------- palette

BLUE = (16, 62, 251)
BLUE_DEEP = (4, 50, 255)
RED = (146, 19, 9)
VIOLET = (148, 55, 255)
TEAL = (0, 144, 145)

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
BRIGHT_RED = (222, 48, 36)
GREEN = (58, 170, 70)
GREEN_DARK = (22, 110, 38)
PAPER = (252, 247, 234)
PAPER_EDGE = (196, 182, 152)
GOLD = (226, 184, 84)
BROWN = (156, 98, 54)
BROWN_DARK = (112, 66, 36)
SKIN = (244, 206, 172)
HAIR = (92, 58, 36)
SHEET_LINE = (112, 118, 130)
GHOST = (150, 156, 168)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def light(c, t=0.35):
    return mix(c, WHITE, t)


def dark(c, t=0.35):
    return mix(c, BLACK, t)


# ---------------------------------------------------------------- fonts

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SERIF_BOLD = "DejaVuSerif-Bold.ttf"
SANS = "DejaVuSans.ttf"
SANS_BOLD = "DejaVuSans-Bold.ttf"
_fonts = {}


def load_font(name, px):
    key = (name, px)
    if key not in _fonts:
        try:
            _fonts[key] = ImageFont.truetype(os.path.join(FONT_DIR, name), px)
        except OSError:
            _fonts[key] = ImageFont.load_default()
    return _fonts[key]


# ---------------------------------------------------------------- masks

def _morph(mask, d, grow):
    """Round dilation (grow) or erosion of a binary mask by d pixels."""
    if d <= 0:
        return mask
    bbox = mask.getbbox()
    if bbox is None:
        return mask
    m = int(d * 2) + 4
    box = (bbox[0] - m, bbox[1] - m, bbox[2] + m, bbox[3] + m)
    crop = mask.crop(box).filter(ImageFilter.GaussianBlur(d / 1.92))
    crop = crop.point(lambda v: 255 if (v >= 7 if grow else v >= 248) else 0)
    out = Image.new("L", mask.size, 0)
    out.paste(crop, box[:2])
    return out


def erode(mask, d):
    return _morph(mask, d, False)


def dilate(mask, d):
    return _morph(mask, d, True)


class Grad:
    """Two-colour linear gradient spanning the bounding box of a shape."""

    def __init__(self, c1, c2, horizontal=False):
        self.c1, self.c2, self.horizontal = c1, c2, horizontal

    def render(self, w, h):
        ramp = Image.linear_gradient("L")
        if self.horizontal:
            ramp = ramp.rotate(90, expand=True).transpose(Image.FLIP_LEFT_RIGHT)
        ramp = ramp.resize((max(w, 1), max(h, 1)), Image.BILINEAR)
        a = Image.new("RGBA", ramp.size, self.c1 + (255,))
        b = Image.new("RGBA", ramp.size, self.c2 + (255,))
        return Image.composite(b, a, ramp)


# ---------------------------------------------------------------- canvas

class Canvas:
    """Supersampled RGBA drawing surface working in design units.

    The canvas width spans `design_w` units; `at()` nests an offset and a
    scale so that motifs drawn in a 100-unit box can be reused anywhere.
    """

    def __init__(self, w, h, design_w=100, bg=None):
        self.w, self.h = w, h
        self.k = SS * w / design_w
        self.size = (w * SS, h * SS)
        self.img = Image.new("RGBA", self.size, (0, 0, 0, 0) if bg is None else bg + (255,))
        self.ox, self.oy, self.sc = 0.0, 0.0, 1.0

    # --- coordinates

    def at(self, x, y, scale=1.0):
        canvas = self

        class _Ctx:
            def __enter__(self):
                self.saved = (canvas.ox, canvas.oy, canvas.sc)
                canvas.ox += x * canvas.sc
                canvas.oy += y * canvas.sc
                canvas.sc *= scale

            def __exit__(self, *exc):
                canvas.ox, canvas.oy, canvas.sc = self.saved

        return _Ctx()

    def s(self, v):
        return v * self.sc * self.k

    def pt(self, x, y):
        return ((self.ox + x * self.sc) * self.k, (self.oy + y * self.sc) * self.k)

    def pts(self, points):
        return [self.pt(x, y) for x, y in points]

    def box(self, x0, y0, x1, y1):
        return list(self.pt(x0, y0)) + list(self.pt(x1, y1))

    # --- painting

    def _paint(self, mask, fill, alpha=255):
        bbox = mask.getbbox()
        if bbox is None:
            return
        m = mask.crop(bbox)
        w, h = m.size
        if isinstance(fill, Grad):
            layer = fill.render(w, h)
        else:
            layer = Image.new("RGBA", (w, h), fill + (255,))
        if alpha < 255:
            m = m.point(lambda v: v * alpha // 255)
        layer.putalpha(m)
        self.img.alpha_composite(layer, bbox[:2])

    def paint_mask(self, mask, fill=None, outline=None, ow=0, alpha=255,
                   halo=None, hw=0, rnd=0, blur=0):
        if rnd:
            mask = dilate(erode(mask, self.s(rnd)), self.s(rnd))
        if blur:
            mask = mask.filter(ImageFilter.GaussianBlur(self.s(blur)))
        if halo is not None and hw:
            self._paint(dilate(mask, self.s(hw)), halo, alpha)
        inner = mask
        if outline is not None and ow:
            inner = erode(mask, self.s(ow))
            self._paint(ImageChops.subtract(mask, inner), outline, alpha)
        if fill is not None:
            self._paint(inner, fill, alpha)

    def shape(self, draw_fn, **style):
        """draw_fn(draw) paints 255 (and 0 for holes) on an L mask."""
        mask = Image.new("L", self.size, 0)
        draw_fn(ImageDraw.Draw(mask))
        self.paint_mask(mask, **style)

    # --- primitives (design units)

    def rect(self, x0, y0, x1, y1, r=0, **style):
        b, rr = self.box(x0, y0, x1, y1), self.s(r)
        if rr > 0:
            self.shape(lambda d: d.rounded_rectangle(b, rr, fill=255), **style)
        else:
            self.shape(lambda d: d.rectangle(b, fill=255), **style)

    def ellipse(self, cx, cy, rx, ry=None, **style):
        ry = rx if ry is None else ry
        b = self.box(cx - rx, cy - ry, cx + rx, cy + ry)
        self.shape(lambda d: d.ellipse(b, fill=255), **style)

    def poly(self, points, **style):
        p = self.pts(points)
        self.shape(lambda d: d.polygon(p, fill=255), **style)

    def _stroke_on(self, d, points, width):
        p = self.pts(points)
        w = self.s(width)
        if len(p) > 1:
            d.line(p, fill=255, width=max(1, round(w)), joint="curve")
        for x, y in (p[0], p[-1]):
            d.ellipse([x - w / 2, y - w / 2, x + w / 2, y + w / 2], fill=255)

    def strokes(self, polylines, width, **style):
        """Round-capped polylines painted as one shape."""
        def draw(d):
            for points in polylines:
                self._stroke_on(d, points, width)
        self.shape(draw, **style)

    def stroke(self, points, width, **style):
        self.strokes([points], width, **style)

    def text(self, x, y, s, size, font=SERIF_BOLD, **style):
        """Text centred on (x, y)."""
        f = load_font(font, max(1, round(self.s(size))))

        def draw(d):
            l, t, r, b = d.textbbox((0, 0), s, font=f)
            cx, cy = self.pt(x, y)
            d.text((cx - (l + r) / 2, cy - (t + b) / 2), s, font=f, fill=255)
        self.shape(draw, **style)

    def fit_text_size(self, s, size, max_w, font=SERIF_BOLD):
        while size > 4:
            f = load_font(font, max(1, round(self.s(size))))
            if f.getlength(s) <= self.s(max_w):
                break
            size -= 1
        return size

    def drop_shadow(self, dx=1.5, dy=2.5, blur=2.0, opacity=0.35):
        a = self.img.getchannel("A").point(lambda v: round(v * opacity))
        a = a.filter(ImageFilter.GaussianBlur(self.s(blur)))
        shadow = Image.new("RGBA", self.size, (20, 20, 40, 0))
        shadow.putalpha(a)
        base = Image.new("RGBA", self.size, (0, 0, 0, 0))
        base.alpha_composite(shadow, (round(self.s(dx)), round(self.s(dy))))
        base.alpha_composite(self.img)
        self.img = base

    def finish(self):
        return self.img.resize((self.w, self.h), Image.LANCZOS)


def greyed(img):
    """Disabled look: light desaturated grey, partly transparent."""
    r, g, b, a = img.split()
    lum = Image.merge("RGB", (r, g, b)).convert("L").point(lambda v: round(110 + v * 0.52))
    a = a.point(lambda v: round(v * 0.7))
    return Image.merge("RGBA", (lum, lum, lum, a))


def rot_rect(cx, cy, w, h, deg):
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    corners = [(-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)]
    return [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in corners]


def quad(p0, p1, p2, n=24):
    """Points of a quadratic Bezier curve."""
    out = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        out.append((u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0],
                    u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]))
    return out


# ---------------------------------------------------------------- signs
# All icon motifs draw in a 100 x 100 unit box.

def sign_cross(c, cx=50, cy=50, r=30, w=20, halo=False):
    c.strokes([[(cx - r, cy - r), (cx + r, cy + r)], [(cx - r, cy + r), (cx + r, cy - r)]], w,
              fill=Grad(light(BRIGHT_RED, 0.25), mix(BRIGHT_RED, RED, 0.6)),
              outline=RED, ow=w * 0.15, halo=WHITE if halo else None, hw=w * 0.3)


def sign_plus(c, cx=50, cy=50, r=32, w=24, halo=False, colors=None):
    top, bottom, edge = colors or ((128, 216, 112), GREEN, GREEN_DARK)
    c.strokes([[(cx - r, cy), (cx + r, cy)], [(cx, cy - r), (cx, cy + r)]], w,
              fill=Grad(top, bottom), outline=edge, ow=w * 0.14,
              halo=WHITE if halo else None, hw=w * 0.3)


def sign_check(c, cx=50, cy=50, r=32, w=20, halo=False):
    c.stroke([(cx - r, cy + r * 0.02), (cx - r * 0.28, cy + r * 0.68), (cx + r, cy - r * 0.72)], w,
             fill=Grad((128, 216, 112), GREEN), outline=GREEN_DARK, ow=w * 0.15,
             halo=WHITE if halo else None, hw=w * 0.3)


def gloss(c, cx, cy, r):
    c.ellipse(cx, cy - r * 0.42, r * 0.72, r * 0.42, fill=WHITE, alpha=60)


def sheet(c, x0=18, y0=6, x1=76, y1=94, fold=18, ow=3, line_step=10, line_w=3.5):
    body = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    c.poly(body, fill=Grad(WHITE, (216, 221, 230)), outline=SHEET_LINE, ow=ow)
    c.poly([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)],
           fill=Grad((236, 239, 244), (192, 199, 210)), outline=SHEET_LINE, ow=ow)
    y = y0 + fold + line_step
    while y < y1 - line_step * 0.6:
        c.stroke([(x0 + 10, y), (x1 - 10, y)], line_w, fill=(176, 183, 196))
        y += line_step


def icon_sheet_cross(c):
    sheet(c)
    sign_cross(c, 70, 72, 17, 13, halo=True)


def icon_sheet_plus(c):
    sheet(c)
    sign_plus(c, 70, 70, 21, 14, halo=True)


def icon_sheet_check(c):
    sheet(c)
    sign_check(c, 66, 70, 23, 13, halo=True)


def icon_small_sheet_plus(c):
    sheet(c, 16, 4, 78, 96, fold=22, ow=4, line_step=14, line_w=5)
    sign_plus(c, 68, 68, 24, 17, halo=True)


def icon_plus(c):
    sign_plus(c, 50, 50, 33, 26)


def icon_no_entry(c):
    c.ellipse(50, 50, 43, fill=Grad((242, 90, 70), (170, 24, 14)), outline=RED, ow=3)
    gloss(c, 50, 50, 43)
    c.rect(22, 41, 78, 59, r=4, fill=WHITE, outline=(232, 226, 226), ow=1)


def icon_info(c):
    c.ellipse(50, 50, 43, fill=Grad(light(BLUE, 0.35), dark(BLUE_DEEP, 0.2)),
              outline=dark(BLUE, 0.45), ow=3)
    gloss(c, 50, 50, 43)
    c.ellipse(51, 27, 7.5, fill=WHITE)
    c.poly([(38, 41), (57, 41), (57, 71), (63, 71), (63, 78), (38, 78), (38, 71), (44, 71),
            (44, 48), (38, 48)], fill=WHITE)


def printer(c, body=VIOLET):
    paper = Grad(WHITE, (226, 230, 238))
    c.rect(28, 6, 72, 44, r=1.5, fill=paper, outline=SHEET_LINE, ow=3)
    c.rect(8, 36, 92, 76, r=9, fill=Grad(light(body, 0.4), dark(body, 0.3)),
           outline=dark(body, 0.55), ow=3)
    c.rect(15, 40, 85, 47, r=3, fill=WHITE, alpha=70)
    c.ellipse(80, 53, 4, fill=(120, 236, 130), outline=(40, 120, 60), ow=1)
    c.rect(20, 62, 80, 70, r=3, fill=dark(body, 0.65))
    c.rect(27, 66, 73, 95, r=1.5, fill=paper, outline=SHEET_LINE, ow=3)
    c.strokes([[(35, 76), (65, 76)], [(35, 85), (58, 85)]], 3.5, fill=light(body, 0.45))


def icon_printer(c):
    printer(c)


def icon_small_cross(c):
    sign_cross(c, 50, 50, 30, 22)


def icon_small_check(c):
    sign_check(c, 50, 52, 36, 20)


def floppy(c):
    body = [(10, 8), (80, 8), (92, 20), (92, 92), (10, 92)]
    c.poly(body, rnd=3, fill=Grad((34, 178, 150), (12, 88, 178)), outline=(8, 62, 110), ow=3)
    c.rect(26, 8, 72, 37, r=2, fill=Grad((240, 242, 246), (180, 188, 200)),
           outline=(96, 104, 118), ow=2.5)
    c.rect(54, 13, 64, 32, r=1.5, fill=(60, 70, 88))
    c.rect(20, 50, 82, 92, r=3, fill=Grad(WHITE, (226, 234, 240)), outline=(8, 62, 110), ow=2.5)
    c.strokes([[(28, 62), (74, 62)], [(28, 72), (74, 72)], [(28, 82), (60, 82)]], 3.5,
              fill=(120, 170, 200))


def icon_floppy(c):
    floppy(c)


# ---------------------------------------------------------------- corner pictures

def puzzle(c, color=VIOLET):
    def piece(d):
        d.rectangle(c.box(16, 28, 76, 88), fill=255)
        d.ellipse(c.box(35, 9, 57, 31), fill=255)
        d.rectangle(c.box(40, 24, 52, 30), fill=255)
        d.ellipse(c.box(73, 47, 95, 69), fill=255)
        d.rectangle(c.box(74, 52, 80, 64), fill=255)
        d.ellipse(c.box(36, 78, 56, 98), fill=0)
        d.ellipse(c.box(6, 48, 26, 68), fill=0)

    c.shape(piece, rnd=1.5, fill=Grad(light(color, 0.35), dark(color, 0.25)),
            outline=dark(color, 0.55), ow=3)
    c.ellipse(40, 46, 16, 9, fill=WHITE, alpha=55)


def folder(c, papers=True, color=TEAL):
    back = [(6, 20), (36, 20), (44, 29), (92, 29), (92, 88), (6, 88)]
    c.poly(back, rnd=2.5, fill=Grad(light(color, 0.1), dark(color, 0.35)),
           outline=dark(color, 0.55), ow=2.5)
    if papers:
        for cx, cy, deg in ((56, 46, -6), (63, 44, 5)):
            c.poly(rot_rect(cx, cy, 50, 50, deg), fill=Grad(WHITE, (226, 230, 236)),
                   outline=SHEET_LINE, ow=2)
        c.strokes([[(46, 32), (80, 32)], [(46, 40), (80, 40)]], 3, fill=(176, 183, 196))
    front = [(16, 44), (98, 44), (90, 90), (8, 90)]
    c.poly(front, rnd=2.5, fill=Grad(light(color, 0.5), color),
           outline=dark(color, 0.55), ow=2.5)
    c.stroke([(20, 49), (92, 49)], 2.5, fill=WHITE, alpha=90)


def icon_puzzle(c):
    puzzle(c)


def icon_folder_papers(c):
    folder(c, papers=True)


def icon_folder(c):
    folder(c, papers=False)


# ---------------------------------------------------------------- books

def book_front(c, x0, y0, x1, y1, color):
    """A closed book seen from the front, pages peeking out right and below."""
    c.rect(x0 + 3, y0 + 3, x1 + 3, y1 + 3, r=2, fill=PAPER, outline=PAPER_EDGE, ow=1.5)
    c.rect(x0, y0, x1, y1, r=3, fill=Grad(light(color, 0.18), dark(color, 0.2)),
           outline=dark(color, 0.5), ow=2)
    c.rect(x0, y0, x0 + 10, y1, r=3, fill=Grad(dark(color, 0.45), dark(color, 0.15), horizontal=True))
    c.strokes([[(x0 + 1, y0 + 8), (x0 + 9, y0 + 8)], [(x0 + 1, y1 - 8), (x0 + 9, y1 - 8)]], 2,
              fill=GOLD)
    w = x1 - x0
    c.rect(x0 + 16, y0 + 12, x1 - 7, y0 + 12 + w * 0.32, r=2, fill=dark(color, 0.15),
           outline=GOLD, ow=1.5)
    c.stroke([(x0 + 22, y0 + 12 + w * 0.16), (x1 - 13, y0 + 12 + w * 0.16)], 2.2, fill=GOLD)


def icon_two_books(c):
    book_front(c, 36, 6, 86, 78, BROWN_DARK)
    book_front(c, 14, 22, 66, 94, BROWN)


def book_lying(c, x0, x1, y1, h, color, fore_edge=False):
    """A book lying flat: spine (or page edges) facing the viewer."""
    y0 = y1 - h
    c.rect(x0, y0, x1, y1, r=h * 0.22, fill=Grad(light(color, 0.25), dark(color, 0.3)),
           outline=dark(color, 0.55), ow=max(1.2, h * 0.08))
    if fore_edge:
        c.rect(x0 + h * 0.25, y0 + h * 0.2, x1 - 1, y1 - h * 0.2, fill=Grad(PAPER, (230, 220, 196)))
        for t in (0.42, 0.62):
            c.stroke([(x0 + h * 0.4, y0 + h * t), (x1 - 2, y0 + h * t)], h * 0.05, fill=PAPER_EDGE)
    else:
        bw = max(1.0, h * 0.08)
        for x in (x0 + (x1 - x0) * 0.1, x0 + (x1 - x0) * 0.14, x1 - (x1 - x0) * 0.14,
                  x1 - (x1 - x0) * 0.1):
            c.stroke([(x, y0 + h * 0.18), (x, y1 - h * 0.18)], bw, fill=GOLD)
        cx = (x0 + x1) / 2
        c.rect(cx - (x1 - x0) * 0.18, y0 + h * 0.3, cx + (x1 - x0) * 0.18, y1 - h * 0.3,
               r=h * 0.06, fill=dark(color, 0.3), outline=GOLD, ow=max(0.8, h * 0.05))


STACK = [  # (x offset, width, thickness, colour, shows page edges)
    (0, 100, 20, RED, False),
    (8, 86, 16, TEAL, True),
    (-3, 94, 18, VIOLET, False),
    (10, 80, 15, (198, 146, 52), True),
]


def book_stack(c, x, y_bottom, books=STACK):
    y = y_bottom
    for dx, w, h, color, fore in books:
        book_lying(c, x + dx, x + dx + w, y, h, color, fore)
        y -= h


def icon_book_stack(c):
    book_stack(c, 0, 92, [(0, 96, 20, RED, False), (8, 84, 17, TEAL, True),
                          (2, 92, 18, BLUE, False), (12, 78, 16, VIOLET, True)])


# ---------------------------------------------------------------- people

def bust(c, cx=50, body=BLUE):
    def torso(d):
        d.ellipse(c.box(cx - 34, 60, cx + 34, 132), fill=255)
        d.rectangle(c.box(cx - 40, 95, cx + 40, 140), fill=0)

    c.shape(torso, fill=Grad(light(body, 0.3), dark(body, 0.3)), outline=dark(body, 0.55), ow=2.5)
    c.poly([(cx - 9, 61), (cx, 76), (cx + 9, 61)], fill=WHITE, outline=(190, 196, 206), ow=1.5)
    c.rect(cx - 6, 48, cx + 6, 64, fill=dark(SKIN, 0.08))
    c.ellipse(cx, 36, 18, 19, fill=Grad(light(SKIN, 0.2), dark(SKIN, 0.08)),
              outline=dark(SKIN, 0.35), ow=2)

    def hair(d):
        d.chord(c.box(cx - 19.5, 15, cx + 19.5, 49), 180, 360, fill=255)
        d.ellipse(c.box(cx - 8, 24, cx + 22, 36), fill=255)

    c.shape(hair, fill=Grad(light(HAIR, 0.2), dark(HAIR, 0.2)), outline=dark(HAIR, 0.4), ow=1.5)


def pencil(c, tail, tip, w):
    (x0, y0), (x1, y1) = tail, tip
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    nx, ny = -uy * w / 2, ux * w / 2

    def seg(a, b, taper=False):
        p, q = (x0 + ux * length * a, y0 + uy * length * a), (x0 + ux * length * b, y0 + uy * length * b)
        if taper:
            return [(p[0] + nx, p[1] + ny), q, (p[0] - nx, p[1] - ny)]
        return [(p[0] + nx, p[1] + ny), (q[0] + nx, q[1] + ny), (q[0] - nx, q[1] - ny),
                (p[0] - nx, p[1] - ny)]

    edge = (90, 70, 40)
    c.poly(seg(0.0, 0.12), fill=(240, 150, 160), outline=edge, ow=1.5)
    c.poly(seg(0.12, 0.2), fill=Grad((230, 232, 236), (160, 166, 176)), outline=edge, ow=1.5)
    c.poly(seg(0.2, 0.8), fill=Grad((255, 214, 90), (232, 160, 30)), outline=edge, ow=1.5)
    c.poly(seg(0.8, 1.0, taper=True), fill=(236, 200, 150), outline=edge, ow=1.5)
    c.poly(seg(0.93, 1.0, taper=True), fill=(60, 60, 70))


def icon_author(c):
    bust(c, 44, BLUE)
    pencil(c, (95, 46), (60, 92), 11)


def icon_person(c):
    bust(c, 50, TEAL)


def icon_ghost_author(c):
    def silhouette(d):
        d.ellipse(c.box(28, 60, 72, 140), fill=255)
        d.rectangle(c.box(0, 95, 100, 140), fill=0)
        d.ellipse(c.box(33, 16, 67, 54), fill=255)
    c.ellipse(50, 35, 17, 19, fill=WHITE)
    c.shape(silhouette, fill=(240, 242, 246), alpha=200)
    c.shape(silhouette, outline=GHOST, ow=3)
    sign_plus(c, 74, 74, 15, 9, halo=True,
              colors=(light(BLUE, 0.45), BLUE, dark(BLUE, 0.4)))


def icon_blank_cover(c):
    c.rect(22, 8, 80, 92, r=4, fill=(244, 246, 250), alpha=210, outline=GHOST, ow=3)
    c.stroke([(32, 10), (32, 90)], 2.5, fill=GHOST)
    sign_plus(c, 56, 50, 14, 9, colors=(light(BLUE, 0.45), BLUE, dark(BLUE, 0.4)))


# ---------------------------------------------------------------- logos
# Logos draw in a 400 x 300 unit box.

def fountain_pen(c, tail, tip, w):
    (x0, y0), (x1, y1) = tail, tip
    length = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / length, (y1 - y0) / length
    nx, ny = -uy, ux

    def at(t, off):
        return (x0 + ux * length * t + nx * off, y0 + uy * length * t + ny * off)

    body = [at(0, -w * 0.4), at(0.72, -w / 2), at(0.72, w / 2), at(0, w * 0.4)]
    c.poly(body, rnd=w * 0.12, fill=Grad((60, 64, 84), (18, 18, 30)), outline=(8, 8, 14), ow=w * 0.08)
    c.poly([at(0.72, -w * 0.42), at(0.78, -w * 0.42), at(0.78, w * 0.42), at(0.72, w * 0.42)],
           fill=Grad(light(GOLD, 0.3), dark(GOLD, 0.2)))
    c.poly([at(0.78, -w * 0.4), at(1.0, 0), at(0.78, w * 0.4)],
           fill=Grad(light(GOLD, 0.35), dark(GOLD, 0.25)), outline=dark(GOLD, 0.5), ow=w * 0.06)
    c.stroke([at(0.86, 0), at(0.97, 0)], w * 0.06, fill=dark(GOLD, 0.6))
    c.stroke([at(0.1, -w * 0.1), at(0.45, -w * 0.14)], w * 0.16, fill=light(GOLD, 0.1))
    c.stroke([at(0.06, 0), at(0.66, 0)], w * 0.08, fill=WHITE, alpha=50)


def logo(c, variant=None):
    c.rect(3, 3, 397, 297, r=30, fill=Grad(light(BLUE, 0.1), dark(BLUE_DEEP, 0.5)),
           outline=dark(BLUE, 0.6), ow=3)
    c.rect(12, 12, 388, 140, r=24, fill=WHITE, alpha=22)
    stack_x = 120 if variant is None else 74
    c.ellipse(stack_x + 80, 180, 96, 9, fill=(0, 0, 30), alpha=110, blur=5)
    with c.at(stack_x, 22, 1.6):
        book_stack(c, 0, 100)
    if variant == "pen":
        fountain_pen(c, (352, 52), (262, 176), 20)
    elif variant == "printer":
        with c.at(250, 66, 1.12):
            printer(c)
    title = "Ovidal Tesk"
    size = c.fit_text_size(title, 54, 340)
    c.text(202, 219, title, size, fill=(0, 0, 40), alpha=120, blur=1.5)
    c.text(200, 216, title, size, fill=Grad(WHITE, (214, 226, 255)))
    c.stroke([(140, 248), (260, 248)], 2, fill=GOLD)
    c.text(200, 270, "Bibliothèque privée", 19, font=SANS, fill=(206, 218, 255))


# ---------------------------------------------------------------- scenes (JPEG)

SPINE_COLOURS = [RED, TEAL, VIOLET, BLUE, (70, 110, 60), (180, 128, 50), (110, 40, 60),
                 (40, 60, 120), (150, 70, 40)]


def upright_book(c, x0, x1, y1, h, color, rng):
    y0 = y1 - h
    c.rect(x0, y0, x1, y1, r=1.5, fill=Grad(light(color, 0.3), dark(color, 0.45), horizontal=True),
           outline=dark(color, 0.6), ow=1)
    band = light(GOLD, 0.1)
    for y in (y0 + 7, y0 + 10, y1 - 9):
        c.stroke([(x0 + 1.5, y), (x1 - 1.5, y)], 1.2, fill=band)
    if rng.random() < 0.6:
        c.rect(x0 + 2.5, y0 + 16, x1 - 2.5, y0 + 16 + min(h * 0.28, 24), r=1, fill=dark(color, 0.4),
               outline=band, ow=0.8)


def scene_bookshelf(c):
    rng = random.Random(38)
    c.rect(0, 0, 500, 125, fill=Grad((92, 58, 34), (48, 28, 16)))
    c.rect(0, 0, 500, 6, fill=Grad((140, 92, 54), (92, 58, 34)))
    x = 10
    while x < 470:
        w = rng.randint(12, 24)
        if x > 330 and x < 360:
            # a leaning book, then a short gap
            h = 82
            c.poly(rot_rect(x + 16, 108 - h / 2 + 3, 16, h, 14),
                   fill=Grad(light(TEAL, 0.3), dark(TEAL, 0.45), horizontal=True),
                   outline=dark(TEAL, 0.6), ow=1)
            x += 38
            continue
        h = rng.randint(66, 96)
        upright_book(c, x, x + w, 108, h, rng.choice(SPINE_COLOURS), rng)
        x += w + (1 if rng.random() < 0.8 else 0)
    c.rect(0, 106, 500, 125, fill=Grad((164, 112, 66), (98, 62, 34)))
    c.rect(0, 106, 500, 108.5, fill=(196, 146, 96))


def open_book(c, cx, top, width, height):
    """An open book centred on its spine at x = cx."""
    half = width / 2

    def page(sign, dy=0.0):
        top_curve = quad((cx, top + 6 + dy), (cx + sign * half * 0.45, top - 14 + dy),
                         (cx + sign * half, top + dy))
        bottom_curve = quad((cx + sign * half, top + height + dy),
                            (cx + sign * half * 0.5, top + height - 12 + dy),
                            (cx, top + height + 8 + dy))
        return top_curve, bottom_curve

    cover = [(cx - half - 8, top + 2), (cx, top + 14), (cx + half + 8, top + 2),
             (cx + half + 8, top + height + 10), (cx, top + height + 18), (cx - half - 8, top + height + 10)]
    c.poly(cover, rnd=3, fill=Grad(light(RED, 0.15), dark(RED, 0.3)), outline=dark(RED, 0.5), ow=1.5)
    for sign in (-1, 1):
        for dy, shade in ((6, (214, 200, 170)), (3, (232, 220, 194))):
            tc, bc = page(sign, dy)
            c.poly(tc + bc, fill=shade, outline=PAPER_EDGE, ow=0.8)
        tc, bc = page(sign)
        c.poly(tc + bc, fill=Grad(PAPER, (240, 230, 206)), outline=PAPER_EDGE, ow=1)
        # text lines follow the curve of the page
        for i in range(9):
            v = 0.14 + i * 0.085
            length = 0.78 if i % 4 != 3 else 0.45
            start = 0.1 if sign > 0 else 0.9 - length  # lines start on the reading side
            line = []
            for j in range(13):
                u = start + length * j / 12
                a = tc[round(u * 24)]
                b = bc[24 - round(u * 24)]
                line.append((a[0] + (b[0] - a[0]) * v, a[1] + (b[1] - a[1]) * v))
            c.stroke(line, 1.6, fill=(150, 138, 118), alpha=200)
    c.poly([(cx - 10, top + 4), (cx + 10, top + 4), (cx + 10, top + height + 6), (cx - 10, top + height + 6)],
           fill=(90, 70, 40), alpha=70, blur=4)
    c.stroke([(cx, top + 7), (cx, top + height + 8)], 1, fill=PAPER_EDGE)


def scene_about(c):
    c.rect(0, 0, 500, 375, fill=Grad(light(BLUE, 0.05), dark(BLUE_DEEP, 0.65)))
    c.ellipse(250, 232, 230, 100, fill=(170, 190, 255), alpha=70, blur=30)
    c.rect(0, 300, 500, 375, fill=Grad((132, 86, 50), (76, 46, 24)))
    c.rect(0, 300, 500, 303, fill=(170, 120, 76))
    c.ellipse(250, 318, 170, 12, fill=BLACK, alpha=110, blur=6)
    open_book(c, 250, 200, 300, 104)
    with c.at(24, 196, 0.9):
        book_stack(c, 0, 118, STACK[:3])
    fountain_pen(c, (470, 262), (392, 322), 12)
    # Title on the left; on the right a card on which the window writes its credit lines (280..470 x 30..120).
    c.ellipse(135, 70, 120, 50, fill=BLACK, alpha=40, blur=20)
    for y, word in ((46, "Ovidal"), (100, "Tesk")):
        c.text(137, y + 3, word, 50, fill=(0, 0, 30), alpha=150, blur=2)
        c.text(134, y, word, 50, fill=Grad((255, 244, 210), GOLD))
    c.stroke([(44, 132), (224, 132)], 2, fill=GOLD, alpha=200)
    c.text(134, 150, "Le catalogue de votre bibliothèque", 13, font=SANS, fill=(214, 224, 255))
    c.rect(274, 26, 480, 128, r=6, fill=BLACK, alpha=90, blur=6)
    c.rect(272, 22, 478, 124, r=6, fill=(254, 255, 255), outline=GOLD, ow=2)


def clock(c, cx, cy, r):
    c.ellipse(cx, cy, r, fill=Grad(light(GOLD, 0.2), dark(GOLD, 0.45)), outline=dark(GOLD, 0.6), ow=1.5)
    c.ellipse(cx, cy, r * 0.82, fill=Grad((252, 246, 228), (228, 214, 184)), outline=dark(GOLD, 0.4), ow=1)
    for i in range(12):
        a = math.radians(i * 30)
        r0 = r * (0.62 if i % 3 == 0 else 0.68)
        c.stroke([(cx + math.sin(a) * r0, cy - math.cos(a) * r0),
                  (cx + math.sin(a) * r * 0.74, cy - math.cos(a) * r * 0.74)],
                 2 if i % 3 == 0 else 1.2, fill=(70, 52, 34))
    for deg, length, w in ((-60, 0.42, 2.6), (60, 0.6, 1.8)):
        a = math.radians(deg)
        c.stroke([(cx, cy), (cx + math.sin(a) * r * length, cy - math.cos(a) * r * length)], w,
                 fill=(50, 36, 24))
    c.ellipse(cx, cy, 2.4, fill=dark(GOLD, 0.3))


def scene_history(c):
    c.rect(0, 0, 200, 150, fill=Grad((242, 228, 198), (206, 182, 142)))
    c.ellipse(100, 60, 110, 60, fill=WHITE, alpha=60, blur=14)
    c.rect(0, 126, 200, 150, fill=Grad((136, 92, 56), (92, 58, 32)))
    c.rect(0, 126, 200, 127.5, fill=(168, 120, 78))
    c.ellipse(70, 130, 62, 5, fill=BLACK, alpha=90, blur=3)
    old = [(0, 104, 20, (120, 56, 40), False), (6, 90, 16, (150, 126, 84), True),
           (-2, 98, 18, (74, 92, 66), False), (8, 84, 15, (96, 62, 90), True),
           (2, 92, 14, (140, 98, 52), False)]
    book_stack(c, 16, 129, old)
    c.ellipse(156, 128, 30, 4, fill=BLACK, alpha=80, blur=3)
    clock(c, 156, 88, 38)


# ---------------------------------------------------------------- program icon

def icon_program(c):
    """The logo's blue tile with its stack of books and a fountain pen, in a 100-unit box."""
    c.rect(6, 6, 94, 94, r=18, fill=Grad(light(BLUE, 0.1), dark(BLUE_DEEP, 0.5)),
           outline=dark(BLUE, 0.6), ow=2.5)
    c.rect(10, 10, 90, 46, r=14, fill=WHITE, alpha=26)
    with c.at(17, 18, 0.64):
        book_stack(c, 0, 100)
    fountain_pen(c, (88, 12), (56, 54), 8.5)


# ---------------------------------------------------------------- catalogue

def icon(size, motif, grey=False, shadow=True):
    def make():
        c = Canvas(size, size)
        motif(c)
        if shadow:
            c.drop_shadow()
        img = c.finish()
        return greyed(img) if grey else img
    return make


def logo_picture(w, h, variant=None):
    def make():
        c = Canvas(w, h, design_w=400)
        logo(c, variant)
        return c.finish()
    return make


def scene(w, h, motif):
    def make():
        c = Canvas(w, h, design_w=w, bg=BLACK)
        motif(c)
        return c.finish().convert("RGB")
    return make


PICTURES = [  # (number, format, width, height, maker)
    (1, "png", 48, 48, icon(48, icon_sheet_cross)),
    (2, "png", 199, 149, logo_picture(199, 149)),
    (3, "png", 128, 128, icon(128, icon_two_books)),
    (4, "png", 128, 128, icon(128, icon_author)),
    (5, "png", 48, 48, icon(48, icon_plus)),
    (6, "png", 48, 48, icon(48, icon_sheet_check)),
    (7, "png", 48, 48, icon(48, icon_no_entry)),
    (8, "png", 48, 48, icon(48, icon_printer)),
    (9, "png", 48, 48, icon(48, icon_info)),
    (10, "png", 128, 128, icon(128, icon_puzzle)),
    (11, "png", 128, 128, icon(128, icon_folder_papers)),
    (12, "png", 400, 300, logo_picture(400, 300)),
    (13, "png", 48, 48, icon(48, icon_sheet_plus)),
    (14, "png", 24, 24, icon(24, icon_small_cross)),
    (15, "png", 400, 300, logo_picture(400, 300, "pen")),
    (16, "png", 128, 128, icon(128, icon_blank_cover, shadow=False)),
    (17, "png", 48, 48, icon(48, icon_floppy)),
    (18, "png", 48, 48, icon(48, icon_sheet_check, grey=True)),
    (19, "png", 48, 48, icon(48, icon_no_entry, grey=True)),
    (20, "png", 48, 48, icon(48, icon_printer, grey=True)),
    (21, "png", 128, 128, icon(128, icon_ghost_author, shadow=False)),
    (22, "png", 199, 149, logo_picture(199, 149, "pen")),
    (23, "png", 32, 32, icon(32, icon_small_sheet_plus, grey=True)),
    (24, "png", 400, 300, logo_picture(400, 300, "printer")),
    (25, "png", 199, 149, logo_picture(199, 149, "printer")),
    (26, "png", 128, 128, icon(128, icon_book_stack)),
    (27, "png", 128, 128, icon(128, icon_person)),
    (28, "png", 48, 48, icon(48, icon_plus, grey=True)),
    (29, "png", 48, 48, icon(48, icon_sheet_check, grey=True)),
    (30, "png", 48, 48, icon(48, icon_no_entry, grey=True)),
    (31, "png", 48, 48, icon(48, icon_printer, grey=True)),
    (32, "png", 48, 48, icon(48, icon_info)),
    (33, "png", 128, 128, icon(128, icon_puzzle)),
    (34, "png", 128, 128, icon(128, icon_folder)),
    (35, "png", 32, 32, icon(32, icon_small_sheet_plus, grey=True)),
    (36, "png", 24, 24, icon(24, icon_small_check)),
    (37, "png", 24, 24, icon(24, icon_small_cross)),
    (38, "jpg", 500, 125, scene(500, 125, scene_bookshelf)),
    (39, "jpg", 500, 375, scene(500, 375, scene_about)),
    (40, "jpg", 200, 150, scene(200, 150, scene_history)),
]


# The program's icon at the sizes of the icon theme's folders; a small size is drawn on its own, not scaled down.
ICON_SIZES = [16, 32, 48, 64, 128, 256]


def file_name(number, fmt):
    return "%02d.%s" % (number, fmt)


def write_pictures():
    os.makedirs(OUT_DIR, exist_ok=True)
    for number, fmt, w, h, make in PICTURES:
        img = make()
        path = os.path.join(OUT_DIR, file_name(number, fmt))
        if fmt == "png":
            img.save(path, "PNG")
        else:
            img.save(path, "JPEG", quality=90)


def write_icons():
    os.makedirs(ICON_DIR, exist_ok=True)
    for size in ICON_SIZES:
        icon(size, icon_program)().save(os.path.join(ICON_DIR, "%d.png" % size), "PNG")


def write_qrc():
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">', '<qresource prefix="/pictures">']
    for number, fmt, _, _, _ in PICTURES:
        name = file_name(number, fmt)
        lines.append('    <file alias="%s">pictures/%s</file>' % (name, name))
    lines += ["</qresource>", '<qresource prefix="/icons">']
    for size in ICON_SIZES:
        lines.append('    <file alias="%d.png">icons/%d.png</file>' % (size, size))
    lines += ["</qresource>", "</RCC>", ""]
    with open(QRC_PATH, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))


def check_pictures():
    assert len(PICTURES) == 40
    assert [p[0] for p in PICTURES] == list(range(1, 41))
    for number, fmt, w, h, _ in PICTURES:
        path = os.path.join(OUT_DIR, file_name(number, fmt))
        with Image.open(path) as img:
            expected = {"png": ("PNG", "RGBA"), "jpg": ("JPEG", "RGB")}[fmt]
            assert (img.format, img.mode) == expected, (path, img.format, img.mode)
            assert img.size == (w, h), (path, img.size)
            assert not img.info.get("exif"), path
    for size in ICON_SIZES:
        with Image.open(os.path.join(ICON_DIR, "%d.png" % size)) as img:
            assert (img.format, img.mode, img.size) == ("PNG", "RGBA", (size, size)), (size, img.size)


if __name__ == "__main__":
    write_pictures()
    write_icons()
    write_qrc()
    check_pictures()
    print("wrote %d pictures to %s and %d icons to %s" % (len(PICTURES), OUT_DIR, len(ICON_SIZES), ICON_DIR))
