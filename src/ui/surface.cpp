#include "ui/surface.h"

#include <SDL_image.h>

SurfacePtr loadImage(const std::string& path) {
    return SurfacePtr(IMG_Load(path.c_str()));
}

SurfacePtr loadBmp(const std::string& path) {
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    return SurfacePtr(SDL_LoadBMP_RW(stream, 1));
}

void keyOutBlue(SDL_Surface* image) {
    if (image != nullptr) {
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 0, 0, 255));
    }
}

SurfacePtr renderText(TTF_Font* font, const std::string& text, SDL_Color colour) {
    if (font == nullptr || text.empty()) {
        return nullptr;
    }
    return SurfacePtr(TTF_RenderUTF8_Blended(font, text.c_str(), colour));
}

SurfacePtr createSurface(int width, int height) {
    return SurfacePtr(SDL_CreateRGBSurface(SDL_HWSURFACE, width, height, 32, 0, 0, 0, 0));
}
