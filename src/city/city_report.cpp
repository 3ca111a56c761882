// PLACEHOLDER: replaced by the city work.
#include "city/city_report.h"
void readCityReport(CityReport&, TTF_Font*, const char*) {}
