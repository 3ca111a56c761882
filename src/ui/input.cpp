// PLACEHOLDER: replaced by the input work.
#include "ui/input.h"
#include "app/app_state.h"
void handlePress(AppState&) {}
void handleEditKey(AppState&, const SDL_keysym&) {}
void handleEditKeys(AppState&) {}
bool pointInZone(int, int, const SDL_Rect&, int) { return false; }
