// PLACEHOLDER: replaced by the city work.
#include "city/city_panel.h"
#include "app/app_state.h"
void drawCityPanel(AppState&) {}
