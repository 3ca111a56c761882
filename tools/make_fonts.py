#!/usr/bin/python3
"""Puts the program's five faces into polices/, with their licences beside them.

Sources (see polices/SOURCES.md):
  - Debian packages fonts-allerta, fonts-kaushanscript and fonts-quicksand: copied unchanged;
  - npm packages @fontsource/vt323 and @fontsource/oswald: their "latin" and "latin-ext"
    subsets (WOFF2) are unpacked and merged back into one TrueType file, so that every
    accented French letter (including the rare Y with diaeresis) is in the face.

Needs: apt-get install fonts-allerta fonts-kaushanscript fonts-quicksand python3-fonttools
python3-brotli npm.  Run from anywhere: /usr/bin/python3 tools/make_fonts.py
"""
import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile

from fontTools.merge import Merger
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "polices")

# (output name, Debian font file, Debian copyright file, licence file name)
DEBIAN = [
    ("exo2_stencil.ttf", "/usr/share/fonts/opentype/allerta/allerta_stencil.otf",
     "/usr/share/doc/fonts-allerta/copyright", "LICENCE-AllertaStencil.txt"),
    ("WolfsRain.ttf", "/usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf",
     "/usr/share/doc/fonts-kaushanscript/copyright", "LICENCE-KaushanScript.txt"),
    ("harabara.ttf", "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf",
     "/usr/share/doc/fonts-quicksand/copyright", "LICENCE-Quicksand.txt"),
]

# (output name, npm package with pinned version, file stem, licence file name)
FONTSOURCE = [
    ("digital_7.ttf", "@fontsource/vt323@5.3.0", "vt323", "LICENCE-VT323.txt"),
    ("octin_prison_free.ttf", "@fontsource/oswald@5.3.0", "oswald", "LICENCE-Oswald.txt"),
]


def fetch_package(package, workdir):
    """Returns the members of the npm package tarball, read through `npm pack`."""
    name = subprocess.run(["npm", "pack", "--silent", package], cwd=workdir, check=True,
                          capture_output=True, text=True).stdout.strip().splitlines()[-1]
    return tarfile.open(os.path.join(workdir, name))


def woff2_to_font(data):
    font = TTFont(io.BytesIO(data), recalcTimestamp=False)
    font.flavor = None
    buffer = io.BytesIO()
    font.save(buffer)
    buffer.seek(0)
    return buffer


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, font_path, copyright_path, licence in DEBIAN:
        shutil.copyfile(font_path, os.path.join(OUT, name))
        shutil.copyfile(copyright_path, os.path.join(OUT, licence))
        print("copied", font_path, "->", name)

    with tempfile.TemporaryDirectory() as workdir:
        for name, package, stem, licence in FONTSOURCE:
            tar = fetch_package(package, workdir)
            parts = []
            for subset in ("latin", "latin-ext"):
                member = tar.extractfile(f"package/files/{stem}-{subset}-400-normal.woff2")
                path = os.path.join(workdir, f"{stem}-{subset}.ttf")
                with open(path, "wb") as out:
                    out.write(woff2_to_font(member.read()).getvalue())
                parts.append(path)
            merged = Merger().merge(parts)
            # Keeps the upstream date, so that the output is byte-identical between runs.
            merged.recalcTimestamp = False
            upstream = TTFont(parts[0])["head"]
            merged["head"].created = upstream.created
            merged["head"].modified = upstream.modified
            merged.save(os.path.join(OUT, name))
            with open(os.path.join(OUT, licence), "wb") as out:
                out.write(tar.extractfile("package/LICENSE").read())
            print("merged", package, "latin + latin-ext ->", name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
