// The town figures of the player's feed, turned into the finished lines the city panel draws.
#pragma once

#include "ui/surface.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class ReportStatus { Ready, NoFeed, FeedError };

constexpr const char* kCityFeedFile = "data/city_fr.xml";

struct CityReport {
    ReportStatus status = ReportStatus::NoFeed;
    std::array<std::string, 3> messageLines;  // shown instead of the data unless Ready
    std::string titleLine;
    std::string dateLine;
    std::string refreshLabel;
    std::string gateLine;
    SurfacePtr gateImage;  // gateLine rendered, white
    std::string waterLine;
    std::string jerrycanLine;
    std::string defenceTotalLine;
    std::array<std::string, 3> defenceLines;
    std::array<std::string, 5> bankLines;
    std::string citizensLine;
    int32_t citizenCount = 0;
    std::vector<std::string> citizenNames;  // at most 1000, in document order
};

// Reads the feed file and replaces the whole report.
void readCityReport(CityReport& report, TTF_Font* panelFont, const char* path = kCityFeedFile);
