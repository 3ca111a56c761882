// PLACEHOLDER: replaced by the window work.
#include "ui/main_window.h"
#include "app/app_state.h"
void renderSearchValue(AppState&) {}
void drawMainWindow(AppState& state) { SDL_FillRect(state.screen, nullptr, SDL_MapRGB(state.screen->format, 70, 5, 5)); }
