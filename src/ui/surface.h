// Owning handles for SDL surfaces and fonts, and the few loaders that fill them.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>
#include <string>

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontDeleter {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;

// Any picture SDL_image reads (GIF, JPEG); none when the file does not load.
SurfacePtr loadImage(const std::string& path);

// A BMP read through an SDL stream that the loader closes; none when it does not load.
SurfacePtr loadBmp(const std::string& path);

// One of the program's own pictures, BMP or any other: it cannot go on without it, so one that does
// not load ends the program with its path and the reason, status 1.
SurfacePtr loadPicture(const std::string& path);

// The lamps and the icons share one transparent colour: pure blue, keyed in the image's own format.
void keyOutBlue(SDL_Surface* image);

// Anti-aliased UTF-8 text on a transparent ground; none for empty text or a missing font.
SurfacePtr renderText(TTF_Font* font, const std::string& text, SDL_Color colour);

// A 32-bit surface of SDL's default masks, as the window's boxes and bars are made.
SurfacePtr createSurface(int width, int height);

