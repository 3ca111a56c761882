// PLACEHOLDER: replaced by the city work.
#include "city/feed_download.h"
#include "app/app_state.h"
std::string readFeedBaseAddress() { return kDefaultFeedBaseAddress; }
void refreshCityFeed(AppState&) {}
