#include "ui/surface.h"

#include "base/fatal.h"
#include "base/log_words.h"
#include "ui/layout.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

SurfacePtr loadImage(const std::string& path) {
    // SDL_image tells the format by trying each in turn, seeking back and forth at every try; on
    // a file each seek is a system call. The pictures are small, so each is read whole and the
    // tries happen in memory.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        SDL_SetError("%s", std::strerror(errno));
        return nullptr;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    const std::string bytes = contents.str();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (stream == nullptr) {
        return nullptr;
    }
    // As IMG_Load does, the extension is the hint for the formats that have no signature.
    const std::size_t dot = path.rfind('.');
    std::string type = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    return SurfacePtr(IMG_LoadTyped_RW(stream, 1, dot == std::string::npos ? nullptr : type.data()));
}

SurfacePtr loadBmp(const std::string& path) {
    SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
    if (stream == nullptr) {
        return nullptr;
    }
    return SurfacePtr(SDL_LoadBMP_RW(stream, 1));
}

SurfacePtr loadPicture(const std::string& path) {
    const bool bmp = path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0;
    SurfacePtr picture = bmp ? loadBmp(path) : loadImage(path);
    if (!picture) {
        fatalError(1, "%s\n", logWords(LogEvent::ImageUnloadable, {path, "", SDL_GetError()}).c_str());
    }
    return picture;
}

void keyOutBlue(SDL_Surface* image) {
    if (image != nullptr) {
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, kKeyedOut.r, kKeyedOut.g, kKeyedOut.b));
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
