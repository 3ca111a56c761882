// The runtime files under img/, polices/ and sons/: each opens with the loader the program uses,
// has the size the window's layout leaves for it, and the faces fit their lines and write French.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include "test_support.h"
#include "sound/sound_id.h"
#include "ui/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The program's own owning handles.
using Surface = SurfacePtr;
using Font = FontPtr;

constexpr Uint8 kGround[3] = {70, 5, 5};

enum class Loader { Image, Bmp };

Surface load(const std::string& path, Loader loader) {
    if (loader == Loader::Bmp) {
        return Surface(SDL_LoadBMP_RW(SDL_RWFromFile(path.c_str(), "rb"), 1));
    }
    return Surface(IMG_Load(path.c_str()));
}

// Any depth from 8 to 32 bits, as RGB.
void readRgb(SDL_Surface* s, int x, int y, Uint8 rgb[3]) {
    const int bpp = s->format->BytesPerPixel;
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * bpp;
    Uint32 pixel = 0;
    switch (bpp) {
        case 1: pixel = *p; break;
        case 2: pixel = *reinterpret_cast<const Uint16*>(p); break;
        case 3:
            pixel = SDL_BYTEORDER == SDL_BIG_ENDIAN ? (p[0] << 16 | p[1] << 8 | p[2])
                                                    : (p[0] | p[1] << 8 | p[2] << 16);
            break;
        default: pixel = *reinterpret_cast<const Uint32*>(p); break;
    }
    SDL_GetRGB(pixel, s->format, &rgb[0], &rgb[1], &rgb[2]);
}

bool isGround(const Uint8 rgb[3]) {
    return rgb[0] == kGround[0] && rgb[1] == kGround[1] && rgb[2] == kGround[2];
}

// The image blitted, with whatever colour key it has, onto a 32-bit surface of the window's ground.
Surface overGround(SDL_Surface* image) {
    Surface ground(SDL_CreateRGBSurface(SDL_SWSURFACE, image->w, image->h, 32, 0x00FF0000,
                                        0x0000FF00, 0x000000FF, 0));
    SDL_FillRect(ground.get(), nullptr, SDL_MapRGB(ground->format, kGround[0], kGround[1], kGround[2]));
    SDL_BlitSurface(image, nullptr, ground.get(), nullptr);
    return ground;
}

int pixelsOffGround(SDL_Surface* s) {
    int count = 0;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            Uint8 rgb[3];
            readRgb(s, x, y, rgb);
            count += isGround(rgb) ? 0 : 1;
        }
    }
    SDL_UnlockSurface(s);
    return count;
}

struct IconCase {
    const char* path;
    Loader loader;
    int maxWidth;
    bool transparentCorners;  // the GIFs carry their own transparency
};

const IconCase kIcons[] = {
    {"img/small_gather.gif", Loader::Image, 24, true},
    {"img/h_zombie.gif", Loader::Image, 24, true},
    {"img/h_camp.gif", Loader::Image, 24, true},
    {"img/r_cmplst.bmp", Loader::Bmp, 24, false},
    {"img/res_rec.gif", Loader::Image, 18, true},
    {"img/h_arrow.gif", Loader::Image, 18, true},
    {"img/h_arrow_left.gif", Loader::Image, 18, true},
    {"img/item_lamp.bmp", Loader::Bmp, 24, false},
    {"img/h_deco.bmp", Loader::Bmp, 24, false},
};

TEST(Assets, EveryIconLoadsAtItsSizeAndShowsOnTheGround) {
    for (const IconCase& icon : kIcons) {
        SCOPED_TRACE(icon.path);
        Surface image = load(icon.path, icon.loader);
        ASSERT_TRUE(image) << SDL_GetError();
        EXPECT_GE(image->w, 12);
        EXPECT_LE(image->w, icon.maxWidth);
        EXPECT_GE(image->h, 12);
        EXPECT_LE(image->h, 24);
        Surface shown = overGround(image.get());
        // Something is drawn: at least a quarter of the square.
        EXPECT_GE(pixelsOffGround(shown.get()), image->w * image->h / 4);
        if (icon.transparentCorners) {
            Uint8 rgb[3];
            SDL_LockSurface(shown.get());
            for (auto [x, y] : {std::pair{0, 0}, {image->w - 1, 0}, {0, image->h - 1}}) {
                readRgb(shown.get(), x, y, rgb);
                EXPECT_TRUE(isGround(rgb)) << "corner " << x << "," << y << " is not transparent";
            }
            SDL_UnlockSurface(shown.get());
        }
    }
}

// One picture for the window and the desktop's menu: the window's icon is the menu's at 32 px.
TEST(Assets, TheWindowIconIsTheMenusIcon) {
    const std::string window = fileBytes("img/gloamwatch.png");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(window, fileBytes("dist/icons/32x32/gloamwatch.png"));
    Surface image = load("img/gloamwatch.png", Loader::Image);
    ASSERT_TRUE(image) << SDL_GetError();
    EXPECT_EQ(image->w, 32);
    EXPECT_EQ(image->h, 32);
}

TEST(Assets, TheLampsBlueIsTransparentOnceKeyed) {
    for (const char* path : {"img/item_lamp.bmp", "img/h_deco.bmp"}) {
        SCOPED_TRACE(path);
        Surface lamp = load(path, Loader::Bmp);
        ASSERT_TRUE(lamp) << SDL_GetError();
        ASSERT_GE(lamp->format->BitsPerPixel, 24);
        int blueX = -1, blueY = -1, blueCount = 0;
        for (int y = 0; y < lamp->h; ++y) {
            for (int x = 0; x < lamp->w; ++x) {
                Uint8 rgb[3];
                readRgb(lamp.get(), x, y, rgb);
                if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 255) {
                    ++blueCount;
                    if (blueX < 0) {
                        blueX = x;
                        blueY = y;
                    }
                }
            }
        }
        ASSERT_GE(blueX, 0) << "no pure blue background";
        ASSERT_EQ(SDL_SetColorKey(lamp.get(), SDL_SRCCOLORKEY, SDL_MapRGB(lamp->format, 0, 0, 255)), 0);
        Surface shown = overGround(lamp.get());
        Uint8 rgb[3];
        readRgb(shown.get(), blueX, blueY, rgb);
        EXPECT_TRUE(isGround(rgb)) << "reads " << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
        // Exactly the pixels that were not blue stand out from the ground.
        EXPECT_EQ(pixelsOffGround(shown.get()), lamp->w * lamp->h - blueCount);
        EXPECT_GT(lamp->w * lamp->h - blueCount, 0);
    }
}

TEST(Assets, TheBackgroundFillsTheWindowAndStaysDarkUnderWhiteText) {
    Surface background = load("img/fond_ecran.jpg", Loader::Image);
    ASSERT_TRUE(background) << IMG_GetError();
    EXPECT_EQ(background->w, 640);
    EXPECT_EQ(background->h, 480);
    // As shown: alpha 130 over the dark red ground. White labels need a dark picture.
    ASSERT_EQ(SDL_SetAlpha(background.get(), SDL_SRCALPHA, 130), 0);
    Surface shown = overGround(background.get());
    double sum = 0;
    int bright = 0;
    SDL_LockSurface(shown.get());
    for (int y = 0; y < shown->h; ++y) {
        for (int x = 0; x < shown->w; ++x) {
            Uint8 rgb[3];
            readRgb(shown.get(), x, y, rgb);
            const double luma = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
            sum += luma;
            bright += luma > 150 ? 1 : 0;
        }
    }
    SDL_UnlockSurface(shown.get());
    EXPECT_LT(sum / (640.0 * 480.0), 80.0);
    EXPECT_LT(bright, 640 * 480 / 100);  // a moon, not a bright sky
}

// The desktop's icon, one file per size the install lays into the hicolor theme: each is square at
// its size, round (its corners clear, its centre solid), and truly translucent at its edge, not
// keyed, so that it sits on any panel colour.
TEST(Assets, TheDesktopIconIsARoundPictureAtEachInstalledSize) {
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const std::string path =
            "dist/icons/" + std::to_string(size) + "x" + std::to_string(size) + "/gloamwatch.png";
        SCOPED_TRACE(path);
        Surface icon = load(path, Loader::Image);
        ASSERT_TRUE(icon) << IMG_GetError();
        EXPECT_EQ(icon->w, size);
        EXPECT_EQ(icon->h, size);
        ASSERT_NE(icon->format->Amask, 0u) << "no alpha channel";
        SDL_LockSurface(icon.get());
        auto alphaAt = [&](int x, int y) {
            const Uint8* p = static_cast<const Uint8*>(icon->pixels) + y * icon->pitch +
                             x * icon->format->BytesPerPixel;
            Uint8 r, g, b, a;
            SDL_GetRGBA(*reinterpret_cast<const Uint32*>(p), icon->format, &r, &g, &b, &a);
            return a;
        };
        int partial = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const Uint8 a = alphaAt(x, y);
                partial += a > 0 && a < 255 ? 1 : 0;
            }
        }
        EXPECT_EQ(alphaAt(0, 0), 0);
        EXPECT_EQ(alphaAt(size - 1, size - 1), 0);
        EXPECT_EQ(alphaAt(size / 2, size / 2), 255);
        EXPECT_GE(partial, 2 * size) << "no smooth edge round the disc";
        SDL_UnlockSurface(icon.get());
    }
}

// Mean difference, over the rows and the three channels, between two columns of a picture.
double columnDifference(SDL_Surface* s, int xa, int xb) {
    double sum = 0;
    for (int y = 0; y < s->h; ++y) {
        Uint8 a[3];
        Uint8 b[3];
        readRgb(s, xa, y, a);
        readRgb(s, xb, y, b);
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(a[c] - b[c]);
        }
    }
    return sum / (3.0 * s->h);
}

// The wide window lays a second copy of the picture at x = 640, so its last column stands beside
// its first. Columns 639 and 0 lie on either side of a JPEG block edge, where neighbouring columns
// always differ more than inside a block: the seam is held to the pairs that straddle the other
// block edges of the same picture.
TEST(Assets, TheBackgroundRunsOnAcrossTheSeamOfTwoCopies) {
    Surface background = load("img/fond_ecran.jpg", Loader::Image);
    ASSERT_TRUE(background) << IMG_GetError();
    ASSERT_EQ(background->w % 8, 0);
    SDL_LockSurface(background.get());
    const double seam = columnDifference(background.get(), background->w - 1, 0);
    std::vector<double> blockEdges;
    for (int x = 8; x < background->w; x += 8) {
        blockEdges.push_back(columnDifference(background.get(), x - 1, x));
    }
    SDL_UnlockSurface(background.get());
    std::nth_element(blockEdges.begin(), blockEdges.begin() + blockEdges.size() / 2, blockEdges.end());
    const double typical = blockEdges[blockEdges.size() / 2];
    EXPECT_LE(seam, typical) << "the last column differs from the first by " << seam
                             << " on average, neighbouring columns by " << typical;
}

class Faces : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    void TearDown() override { TTF_Quit(); }
};

struct LineCase {
    const char* path;
    int points;
    const char* text;
    int maxWidth;
};

const LineCase kLines[] = {
    {"polices/exo2_stencil.ttf", 35, "Gloamwatch", 335},
    {"polices/digital_7.ttf", 25, "00:00:00", 90},
    {"polices/digital_7.ttf", 25, "Wednesday 30 September 2026 - 23:59:59", 410},
    {"polices/octin_prison_free.ttf", 15, "Prochaine fouille automatique : ", 270},
    {"polices/octin_prison_free.ttf", 15, "Il fait nuit, la horde approche...", 270},
    {"polices/octin_prison_free.ttf", 12, "Le piston-verrou est construit (fermeture des portes à 23h30)", 405},
    {"polices/harabara.ttf", 11, "Défense : 245 - Zombies : 210", 300},
    // The city panel's widest lines with four-digit figures, in its 200 px boxes with 2 px to spare
    // from x 500; the longest known name in a first column of 98 px; the headings in 206 px.
    {"polices/harabara.ttf", 11, "- Chantiers & évolutions : 9999 points", 193},
    {"polices/harabara.ttf", 11, "- Défenses personnelles : 9999 points", 193},
    {"polices/harabara.ttf", 11, "Nous avons 9999 points de défense :", 193},
    {"polices/harabara.ttf", 11, "- Ressources basiques : 9999 objets", 193},
    {"polices/harabara.ttf", 11, "- andrewfletcher53", 98},
    {"polices/harabara.ttf", 16, "Ville : Le Fort des Âmes Perdues", 400},
    {"polices/harabara.ttf", 16, "Date : 2026-12-16 21:42:07", 206},
    {"polices/harabara.ttf", 16, "[Échec de l'actualisation :", 206},
    {"polices/WolfsRain.ttf", 14, "Gloamwatch - une horloge pour les citoyens de Hordes", 380},
};

TEST_F(Faces, EachFaceOpensAtItsSizeAndItsLinesFit) {
    for (const LineCase& line : kLines) {
        SCOPED_TRACE(std::string(line.path) + " " + std::to_string(line.points) + " pt: " + line.text);
        Font font(TTF_OpenFont(line.path, line.points));
        ASSERT_TRUE(font) << TTF_GetError();
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(font.get(), line.text, &w, &h), 0);
        EXPECT_GT(w, 0);
        EXPECT_LE(w, line.maxWidth);
    }
}

struct FaceSize {
    const char* path;
    int points;
    bool accentsBelowAscent;  // SDL_ttf 2.0.11 cuts off whatever rises above the ascent
};

// The title only ever writes "Gloamwatch": its capital accents may rise above the ascent.
const FaceSize kFaceSizes[] = {
    {"polices/exo2_stencil.ttf", 35, false},      {"polices/digital_7.ttf", 25, true},
    {"polices/octin_prison_free.ttf", 15, true},  {"polices/octin_prison_free.ttf", 12, true},
    {"polices/harabara.ttf", 11, true},           {"polices/harabara.ttf", 16, true},
    {"polices/WolfsRain.ttf", 14, true},
};

TEST_F(Faces, EveryFaceWritesEveryAccentedFrenchLetterWhole) {
    // à â ä ç è é ê ë î ï ô ö ù û ü ÿ, their capitals, and Ÿ.
    const std::vector<Uint16> letters = {
        0xE0, 0xE2, 0xE4, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEE, 0xEF, 0xF4, 0xF6, 0xF9, 0xFB, 0xFC, 0xFF,
        0xC0, 0xC2, 0xC4, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCE, 0xCF, 0xD4, 0xD6, 0xD9, 0xDB, 0xDC, 0x178};
    for (const FaceSize& face : kFaceSizes) {
        SCOPED_TRACE(std::string(face.path) + " " + std::to_string(face.points) + " pt");
        Font font(TTF_OpenFont(face.path, face.points));
        ASSERT_TRUE(font) << TTF_GetError();
        std::string missing, cut;
        for (Uint16 code : letters) {
            char name[16];
            std::snprintf(name, sizeof name, " U+%04X", static_cast<unsigned>(code));
            if (!TTF_GlyphIsProvided(font.get(), code)) {
                missing += name;
                continue;
            }
            int minX, maxX, minY, maxY, advance;
            ASSERT_EQ(TTF_GlyphMetrics(font.get(), code, &minX, &maxX, &minY, &maxY, &advance), 0);
            if (face.accentsBelowAscent && maxY > TTF_FontAscent(font.get())) {
                cut += name;
            }
        }
        EXPECT_TRUE(missing.empty()) << "no glyph for" << missing;
        EXPECT_TRUE(cut.empty()) << "accent above the ascent, cut off when rendered:" << cut;
        // The check can fail: a code point no Latin face draws (a CJK ideograph) is absent.
        EXPECT_FALSE(TTF_GlyphIsProvided(font.get(), 0x4E00));
    }
}

// The panel cuts what a feed makes too long with "…": its face must draw it, within the ascent.
TEST_F(Faces, ThePanelFaceHasTheEllipsis) {
    for (int points : {11, 16}) {
        Font font(TTF_OpenFont("polices/harabara.ttf", points));
        ASSERT_TRUE(font) << TTF_GetError();
        EXPECT_TRUE(TTF_GlyphIsProvided(font.get(), 0x2026)) << points;
        int minX, maxX, minY, maxY, advance;
        ASSERT_EQ(TTF_GlyphMetrics(font.get(), 0x2026, &minX, &maxX, &minY, &maxY, &advance), 0);
        EXPECT_GT(maxX, minX) << "an ellipsis that shows";
        EXPECT_LE(maxY, TTF_FontAscent(font.get()));
    }
}

TEST(Assets, EverySoundLoadsIsShortAndLoudWithoutClipping) {
    // The files are under test, not the sound card: no device is needed where none is named.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    ASSERT_EQ(format, AUDIO_S16SYS);
    // Every row of the sounds' table: a sample added there is checked here with no other edit.
    for (const SoundRow& row : kSounds) {
        const char* path = row.file;
        SCOPED_TRACE(path);
        Mix_Chunk* chunk = Mix_LoadWAV(path);
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const int frames = static_cast<int>(chunk->alen / (2 * channels));
        const double seconds = static_cast<double>(frames) / frequency;
        EXPECT_GT(seconds, 0.01);
        EXPECT_LE(seconds, 2.0);
        int peak = 0;
        const Sint16* samples = reinterpret_cast<const Sint16*>(chunk->abuf);
        for (int i = 0; i < frames * channels; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        const double peakDb = 20.0 * std::log10(peak / 32768.0);
        EXPECT_GT(peakDb, -6.0) << "too quiet";
        EXPECT_LT(peakDb, -0.5) << "at the edge of clipping";
        Mix_FreeChunk(chunk);
    }
    // And no sample lies in sons/ that no row plays, nor two rows share one.
    std::vector<std::string> rows;
    for (const SoundRow& row : kSounds) {
        rows.push_back(row.file);
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("sons")) {
        files.push_back("sons/" + entry.path().filename().string());
    }
    std::sort(rows.begin(), rows.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(rows, files);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
