#!/usr/bin/python3
"""Draws docs/assets.png: every picture of img/ and a line of every face of polices/.

Each icon is shown four times enlarged on the window's dark red ground (70, 5, 5) and on the
background as the program shows it (fond_ecran.jpg at alpha 130 over that ground); the lamps
have their blue keyed out.  Each face is shown at the size the program uses.  Finally the
background is shown at its own size with a rough mock-up of text over it, to judge contrast.
    /usr/bin/python3 tools/make_contact_sheet.py      (after make_images.py and make_fonts.py)
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
IMG = os.path.join(ROOT, "img")
FONTS = os.path.join(ROOT, "polices")
GROUND = (70, 5, 5)
ZOOM = 4
WIDTH = 980

ICONS = ["small_gather.gif", "h_zombie.gif", "h_camp.gif", "r_cmplst.bmp", "res_rec.gif",
         "h_arrow.gif", "h_arrow_left.gif", "item_lamp.bmp", "h_deco.bmp"]
KEYED = {"item_lamp.bmp", "h_deco.bmp"}

FACES = [
    ("exo2_stencil.ttf", 35, "title", ["Gloamwatch"]),
    ("digital_7.ttf", 25, "countdowns, date", ["23:59:59   00:00:00", "Mercredi 30 septembre 2026 - 23:59:59"]),
    ("octin_prison_free.ttf", 15, "row labels", ["Prochaine fouille automatique : ", "Il fait nuit, la horde approche..."]),
    ("octin_prison_free.ttf", 12, "option labels", ["Le piston-verrou est construit (fermeture des portes à 23h30)"]),
    ("harabara.ttf", 16, "city panel heading", ["Ville : Le Fort des Âmes Perdues"]),
    ("harabara.ttf", 11, "city panel", ["Jour 12 - 38 citoyens en vie - Défense : 245 - Cœur d'été"]),
    ("WolfsRain.ttf", 14, "credits", ["Gloamwatch - une horloge pour les citoyens de Hordes",
                                      "Images et sons générés par nos propres scripts"]),
]
ACCENTS = "àâäçéèêëîïôöùûüÿ ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸ"


def load_picture(name):
    """The picture as RGBA, transparent where the program would not draw it."""
    img = Image.open(os.path.join(IMG, name))
    if name in KEYED:
        rgb = img.convert("RGB")
        alpha = Image.eval(rgb.split()[2], lambda v: 0)  # start opaque below
        px = rgb.load()
        a = Image.new("L", rgb.size, 255)
        ap = a.load()
        for y in range(rgb.height):
            for x in range(rgb.width):
                if px[x, y] == (0, 0, 255):
                    ap[x, y] = 0
        del alpha
        rgb.putalpha(a)
        return rgb
    return img.convert("RGBA")


def shown_background():
    """fond_ecran.jpg blended at alpha 130/255 over the ground, as the window shows it."""
    bg = Image.open(os.path.join(IMG, "fond_ecran.jpg")).convert("RGB")
    return Image.blend(Image.new("RGB", bg.size, GROUND), bg, 130 / 255)


def main():
    small = ImageFont.truetype(os.path.join(FONTS, "harabara.ttf"), 12)
    tiny = ImageFont.truetype(os.path.join(FONTS, "harabara.ttf"), 10)
    heading = ImageFont.truetype(os.path.join(FONTS, "harabara.ttf"), 16)
    shown = shown_background()

    pictures = [(n, load_picture(n)) for n in ICONS]
    cell = 24 * ZOOM + 12
    icons_h = 30 + 2 * (cell + 26) + 10
    face_rows = sum(16 + 6 + len(lines) * (ImageFont.truetype(os.path.join(FONTS, f), s).getbbox("Hg")[3] + 8)
                    + 8 for f, s, _, lines in FACES)
    faces_h = 30 + face_rows + 10
    sheet = Image.new("RGB", (WIDTH, icons_h + faces_h + 40 + 480 + 20), (24, 20, 22))
    d = ImageDraw.Draw(sheet)

    # pictures, each on the plain ground and on the shown background
    y = 8
    d.text((10, y), "img/ - four times enlarged: on the ground (70,5,5), then on the background as shown",
           font=heading, fill=(240, 230, 210))
    y += 30
    for row, label in enumerate(("ground", "background")):
        x = 10
        for i, (name, pic) in enumerate(pictures):
            big = pic.resize((pic.width * ZOOM, pic.height * ZOOM), Image.NEAREST)
            if label == "ground":
                tile = Image.new("RGB", (cell - 8, cell - 8), GROUND)
            else:
                ox, oy = 12 + 60 * i, 140
                tile = shown.crop((ox, oy, ox + (cell - 8) // ZOOM, oy + (cell - 8) // ZOOM))
                tile = tile.resize((cell - 8, cell - 8), Image.NEAREST)
            tile.paste(big, ((tile.width - big.width) // 2, (tile.height - big.height) // 2), big)
            sheet.paste(tile, (x, y))
            if row == 0:
                d.text((x, y + cell - 7), name, font=tiny, fill=(220, 210, 190))
                d.text((x, y + cell + 4), f"{pic.width} x {pic.height}", font=tiny, fill=(170, 160, 140))
            x += cell - 2
        y += cell + 26
    y += 10

    # faces at the sizes the program uses
    d.text((10, y), "polices/ - each face at the size the program uses", font=heading, fill=(240, 230, 210))
    y += 30
    for font_name, size, role, lines in FACES:
        font = ImageFont.truetype(os.path.join(FONTS, font_name), size)
        family = " ".join(font.getname())
        d.text((10, y), f"{font_name} - {family} - {size} pt - {role}", font=small, fill=(200, 180, 150))
        y += 22
        line_h = font.getbbox("Hg")[3] + 8
        box_w = WIDTH - 20
        d.rectangle([10, y - 2, 10 + box_w, y + len(lines) * line_h], fill=GROUND)
        for text in lines:
            if size <= 16:
                text = text + "   " + ACCENTS
            d.text((16, y), text, font=font, fill=(255, 255, 255))
            y += line_h
        y += 8

    # the background as the window shows it, with a rough mock-up of its contents
    y += 10
    d.text((10, y), "img/fond_ecran.jpg as shown (alpha 130 over the ground), with a mock-up of text",
           font=heading, fill=(240, 230, 210))
    y += 30
    mock = shown.copy()
    md = ImageDraw.Draw(mock, "RGBA")
    md.text((150, 8), "Gloamwatch", font=ImageFont.truetype(os.path.join(FONTS, "exo2_stencil.ttf"), 35),
            fill=(255, 255, 255))
    md.text((150, 60), "Mercredi 30 septembre 2026 - 23:59:59",
            font=ImageFont.truetype(os.path.join(FONTS, "digital_7.ttf"), 25), fill=(255, 255, 255))
    row_font = ImageFont.truetype(os.path.join(FONTS, "octin_prison_free.ttf"), 15)
    digit_font = ImageFont.truetype(os.path.join(FONTS, "digital_7.ttf"), 25)
    option_font = ImageFont.truetype(os.path.join(FONTS, "octin_prison_free.ttf"), 12)
    rows = [("small_gather.gif", "Prochaine fouille automatique : ", "00:42:17"),
            ("h_zombie.gif", "Attaque dans : ", "05:12:40"),
            ("h_camp.gif", "Il fait nuit, la horde approche...", "")]
    for i, (icon, label, value) in enumerate(rows):
        ry = 150 + 30 * i
        pic = dict(pictures)[icon]
        mock.paste(pic, (15, ry), pic)
        md.text((45, ry), label, font=row_font, fill=(255, 255, 255))
        md.rectangle([320, ry - 4, 419, ry + 17], fill=(165, 165, 165, 255))
        md.text((330, ry - 4), value, font=digit_font, fill=(0, 0, 0))
    for i, (lit, label) in enumerate(((False, "Le piston-verrou est construit (fermeture des portes à 23h30)"),
                                      (True, "Me prévenir quand il faut rentrer en ville"))):
        pic = dict(pictures)["h_deco.bmp" if lit else "item_lamp.bmp"]
        oy = 265 + 26 * i
        mock.paste(pic, (15, oy), pic)
        md.text((45, oy + 2), label, font=option_font, fill=(255, 255, 255))
    md.rectangle([470, 150, 630, 330], fill=(0, 255, 255, 50))
    panel = ImageFont.truetype(os.path.join(FONTS, "harabara.ttf"), 12)
    md.text((478, 156), "Ville : Fort des Âmes", font=ImageFont.truetype(os.path.join(FONTS, "harabara.ttf"), 16),
            fill=(255, 255, 255))
    for k, text in enumerate(("Jour 12", "38 citoyens", "Défense : 245", "Zombies : 210-260")):
        md.text((478, 184 + 18 * k), text, font=panel, fill=(255, 255, 255))
    credit = ImageFont.truetype(os.path.join(FONTS, "WolfsRain.ttf"), 14)
    md.text((150, 400), "Gloamwatch - une horloge pour les citoyens de Hordes", font=credit, fill=(255, 255, 255))
    md.text((150, 422), "Images et sons générés par nos propres scripts", font=credit, fill=(255, 255, 255))
    arrow = dict(pictures)["h_arrow.gif"]
    mock.paste(arrow, (458, 125), arrow)
    reset = dict(pictures)["res_rec.gif"]
    mock.paste(reset, (430, 150), reset)
    sheet.paste(mock, (10, y))
    os.makedirs(os.path.join(ROOT, "docs"), exist_ok=True)
    sheet.save(os.path.join(ROOT, "docs", "assets.png"), optimize=True)
    print("docs/assets.png", sheet.size)
    return 0


if __name__ == "__main__":
    sys.exit(main())
