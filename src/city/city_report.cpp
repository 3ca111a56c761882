#include "city/city_report.h"

#include "base/careful_read.h"
#include "base/fatal.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ParserFree {
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};
struct ContextFree {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct ResultFree {
    void operator()(xmlXPathObject* result) const { xmlXPathFreeObject(result); }
};
struct XmlStringFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;
using ParserPtr = std::unique_ptr<xmlParserCtxt, ParserFree>;
using XPathResultPtr = std::unique_ptr<xmlXPathObject, ResultFree>;
using XmlStringPtr = std::unique_ptr<xmlChar, XmlStringFree>;

const char* const kAbsentText = "?";

// The whole file, or why it cannot be had. A missing file is the normal state before the first
// download and is told apart from the others by its empty reason.
struct FileContents {
    bool present = false;
    std::string bytes;
    std::string problem;
};

FileContents readWholeFile(const char* path) {
    CarefulRead file = readFileCarefully(path, kFeedSizeLimit);
    FileContents contents;
    contents.present = file.problem != ReadProblem::Missing;
    switch (file.problem) {
    case ReadProblem::None:
        contents.bytes = std::move(file.bytes);
        break;
    case ReadProblem::Missing:
        break;
    case ReadProblem::NotAFile:
        contents.problem = "ce n'est pas un fichier";
        break;
    case ReadProblem::TooLarge:
        contents.problem = "fichier trop grand";
        break;
    case ReadProblem::Failed:
        contents.problem = std::strerror(file.error);
        break;
    }
    return contents;
}

// No network, no external DTD or entity, entities left unexpanded in the tree (libxml2 still caps
// what an attribute may expand to), and no word of libxml2's own on standard error. The report
// reads elements and attributes only, so the blanks between elements are not kept as nodes and
// short texts are stored inside their nodes: a feed of a thousand citizens is parsed four times a
// second, and each node less is an allocation and a release less.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                              XML_PARSE_NOBLANKS | XML_PARSE_COMPACT;

std::string parseProblem(xmlParserCtxt* parser) {
    const xmlError* error = xmlCtxtGetLastError(parser);
    if (error == nullptr || error->message == nullptr) {
        return "document XML invalide";
    }
    std::string text = error->message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    // Some messages run on over a second line (the bytes of a bad encoding): the report is one line.
    std::replace(text.begin(), text.end(), '\n', ' ');
    // libxml2 names the line itself in some of its messages.
    if (error->line > 0 && text.find(" line ") == std::string::npos) {
        text += " (ligne " + std::to_string(error->line) + ")";
    }
    return text;
}

// A document the reader accepts as a feed, or why it does not.
struct ParsedFeed {
    DocPtr document;
    std::string problem;
};

ParsedFeed parseFeed(const std::string& bytes, const char* name) {
    ParsedFeed parsed;
    if (bytes.size() > static_cast<std::size_t>(kFeedSizeLimit)) {
        parsed.problem = "fichier trop grand";
        return parsed;
    }
    const ParserPtr parser(xmlNewParserCtxt());
    if (!parser) {
        parsed.problem = "mémoire insuffisante";
        return parsed;
    }
    DocPtr document(xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()), name,
                                      nullptr, kParseOptions));
    if (!document) {
        parsed.problem = parseProblem(parser.get());
        return parsed;
    }
    // Servers answer with well-formed pages of their own (a database error inside <fill>): read as a
    // feed, such a page would be an empty town.
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (root == nullptr || root->ns != nullptr ||
        !xmlStrEqual(root->name, reinterpret_cast<const xmlChar*>("hordes"))) {
        const std::string rootName = root == nullptr ? "" : reinterpret_cast<const char*>(root->name);
        parsed.problem = "pas un flux Hordes (élément racine <" + rootName + ">)";
        return parsed;
    }
    parsed.document = std::move(document);
    return parsed;
}

using XPathContextPtr = std::unique_ptr<xmlXPathContext, ContextFree>;

// One context serves every expression of a read: making a context registers all of XPath's
// functions anew, which costs more than most of the evaluations themselves.
XPathContextPtr newXPathContext(xmlDoc* document) {
    XPathContextPtr context(xmlXPathNewContext(document));
    if (!context) {
        fatalError(-1, "Erreur lors de la création du contexte XPath.\n");
    }
    return context;
}

XPathResultPtr evaluateXPath(xmlXPathContext* feed, const char* expression) {
    XPathResultPtr result(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), feed));
    if (!result) {
        fatalError(-1, "Erreur dans l'expression XPath.\n");
    }
    return result;
}

int nodeCount(const xmlXPathObject* result) {
    return result->nodesetval == nullptr ? 0 : result->nodesetval->nodeNr;
}

XmlStringPtr attributeOf(xmlNode* node, const char* name) {
    return XmlStringPtr(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
}

XmlStringPtr firstNodeAttribute(xmlXPathContext* feed, const char* expression, const char* name) {
    const XPathResultPtr result = evaluateXPath(feed, expression);
    if (nodeCount(result.get()) == 0) {
        return nullptr;
    }
    return attributeOf(result->nodesetval->nodeTab[0], name);
}

const char* asText(const XmlStringPtr& text) {
    return reinterpret_cast<const char*>(text.get());
}

std::string textOrAbsent(const XmlStringPtr& text) {
    return text ? asText(text) : kAbsentText;
}

// Flags in the feed are "1" or "0", compared byte for byte.
bool isOne(const XmlStringPtr& text) {
    return text && xmlStrEqual(text.get(), reinterpret_cast<const xmlChar*>("1"));
}

OwnerPlace ownerPlaceOf(xmlXPathContext* feed) {
    const XmlStringPtr out = firstNodeAttribute(feed, "/hordes/headers/owner/citizen", "out");
    if (!out) {
        return OwnerPlace::Unknown;
    }
    if (isOne(out)) {
        return OwnerPlace::Outside;
    }
    return xmlStrEqual(out.get(), reinterpret_cast<const xmlChar*>("0")) ? OwnerPlace::InTown
                                                                          : OwnerPlace::Unknown;
}

int32_t integerOf(const XmlStringPtr& text) {
    return feedInteger(asText(text));
}

// French agreement: 0 and 1 take the singular, from 2 on the plural, below zero likewise by size.
std::string counted(int32_t count, const char* singular, const char* plural) {
    const bool one = count > -2 && count < 2;
    return std::to_string(count) + " " + (one ? singular : plural);
}

// The total comes as text: only a plain 0 or 1, signed or not, takes the singular.
bool singularText(const std::string& text) {
    const std::size_t sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() == sign + 1 && (text[sign] == '0' || text[sign] == '1');
}

// The feed's figures are 32-bit; arithmetic on them wraps as 32-bit arithmetic would, without the
// undefined behaviour of a signed overflow.
int32_t wrap32(uint32_t value) {
    return static_cast<int32_t>(value);
}

int32_t sumCountAttribute(xmlXPathContext* feed, const char* expression) {
    const XPathResultPtr result = evaluateXPath(feed, expression);
    uint32_t sum = 0;
    for (int i = 0; i < nodeCount(result.get()); ++i) {
        sum += static_cast<uint32_t>(integerOf(attributeOf(result->nodesetval->nodeTab[i], "count")));
    }
    return wrap32(sum);
}

struct DefenceFigures {
    uint32_t base = 0, buildings = 0, upgrades = 0, items = 0, itemsMul = 0, homes = 0,
             guardians = 0;
};

DefenceFigures readDefence(xmlXPathContext* feed) {
    DefenceFigures figures;
    const XPathResultPtr result = evaluateXPath(feed, "/hordes/data/city/defense");
    if (nodeCount(result.get()) == 0) {
        return figures;
    }
    xmlNode* defence = result->nodesetval->nodeTab[0];
    auto figure = [defence](const char* name) {
        return static_cast<uint32_t>(integerOf(attributeOf(defence, name)));
    };
    figures.base = figure("base");
    figures.buildings = figure("buildings");
    figures.upgrades = figure("upgrades");
    figures.items = figure("items");
    figures.itemsMul = figure("itemsMul");
    figures.homes = figure("citizen_homes");
    figures.guardians = figure("citizen_guardians");
    return figures;
}

void readCitizens(CityReport& report, xmlXPathContext* feed) {
    const XPathResultPtr result = evaluateXPath(feed, "/hordes/data/citizens/citizen");
    const int count = nodeCount(result.get());
    report.citizenCount = count;
    report.citizensLine = counted(count, "citoyen", "citoyens") + " en vie :";
    const std::size_t kept = std::min(static_cast<std::size_t>(count), kMaxCitizenNames);
    report.citizenNames.reserve(kept);
    report.citizensOutside.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        xmlNode* citizen = result->nodesetval->nodeTab[i];
        report.citizenNames.push_back(textOrAbsent(attributeOf(citizen, "name")));
        report.citizensOutside.push_back(isOne(attributeOf(citizen, "out")));
    }
}

const char* const kFoodAndDrug =
    "/hordes/data/bank/item[@cat='Food']|/hordes/data/bank/item[@cat='Drug']";
const char* const kBasicResources =
    "/hordes/data/bank/item[@img='metal_bad']|/hordes/data/bank/item[@img='metal']|"
    "/hordes/data/bank/item[@img='metal_beam']|/hordes/data/bank/item[@img='wood2']|"
    "/hordes/data/bank/item[@img='wood_bad']|/hordes/data/bank/item[@img='wood_beam']";

void readTownData(CityReport& report, xmlXPathContext* feed, TTF_Font* panelFont) {
    report.status = ReportStatus::Ready;

    const XmlStringPtr town = firstNodeAttribute(feed, "/hordes/data/city", "city");
    const XmlStringPtr days = firstNodeAttribute(feed, "/hordes/headers/game", "days");
    report.titleLine = textOrAbsent(town) + " (Jour " + textOrAbsent(days) + ")";
    report.dateLine =
        "Date : " + textOrAbsent(firstNodeAttribute(feed, "/hordes/headers/game", "datetime"));

    const XmlStringPtr door = firstNodeAttribute(feed, "/hordes/data/city[@door]", "door");
    const bool open = isOne(door);
    report.gateOpen = open;
    report.gateLine = open ? "La porte est ouverte" : "La porte est fermée";
    report.ownerPlace = ownerPlaceOf(feed);

    const int32_t townWater = integerOf(firstNodeAttribute(feed, "/hordes/data/city", "water"));
    const int32_t bankWater = sumCountAttribute(feed, "/hordes/data/bank/item[@img='water']");
    report.waterLine =
        "- " + counted(wrap32(uint32_t(townWater) + uint32_t(bankWater)), "ration", "rations") + " d'eau";
    const int32_t jerrycans =
        integerOf(firstNodeAttribute(feed, "/hordes/data/bank/item[@id=58]", "count"));
    report.jerrycanLine = "- " + counted(jerrycans, "jerrycan", "jerrycans");

    const std::string total = textOrAbsent(firstNodeAttribute(feed, "/hordes/data/city/defense", "total"));
    report.defenceTotalLine =
        "Nous avons " + total + (singularText(total) ? " point" : " points") + " de défense :";
    const DefenceFigures defence = readDefence(feed);
    report.defenceLines[0] =
        "- Chantiers & évolutions : " +
        counted(wrap32(defence.base + defence.buildings + defence.upgrades), "point", "points");
    report.defenceLines[1] =
        "- Objets de défense : " + counted(wrap32(defence.items * defence.itemsMul), "point", "points");
    report.defenceLines[2] =
        "- Défenses personnelles : " + counted(wrap32(defence.homes + defence.guardians), "point", "points");

    const int32_t foodAndDrug = sumCountAttribute(feed, kFoodAndDrug);
    const int32_t armour = sumCountAttribute(feed, "/hordes/data/bank/item[@cat='Armor']");
    const int32_t weapons = sumCountAttribute(feed, "/hordes/data/bank/item[@cat='Weapon']");
    const int32_t basicResources = sumCountAttribute(feed, kBasicResources);
    const int32_t resources = sumCountAttribute(feed, "/hordes/data/bank/item[@cat='Rsc']");
    report.bankLines[0] =
        "- Regain de PA : " + counted(wrap32(uint32_t(foodAndDrug) - uint32_t(bankWater)), "objet", "objets");
    report.bankLines[1] = "- Objets de défense : " + counted(armour, "objet", "objets");
    report.bankLines[2] = "- Armes : " + counted(weapons, "objet", "objets");
    report.bankLines[3] = "- Ressources basiques : " + counted(basicResources, "objet", "objets");
    report.bankLines[4] =
        "- Ressources rares : " + counted(wrap32(uint32_t(resources) - uint32_t(basicResources)), "objet", "objets");

    readCitizens(report, feed);

    report.gateImage = renderText(panelFont, report.gateLine, kWhite);
}

void clearReport(CityReport& report) {
    std::string reported = std::move(report.reportedProblem);
    report = CityReport{};
    report.reportedProblem = std::move(reported);
    report.refreshLabel = "[Actualiser les données]";
}

void showNoFeed(CityReport& report) {
    report.status = ReportStatus::NoFeed;
    report.messageLines = {"Cliquez ici pour afficher les informations relatives à votre ville.",
                           "Pensez à paramétrer votre pare-feu de façon",
                           "à autoriser le programme à accéder à internet."};
}

// Written once while the file stays wrong in the same way; an empty problem forgets the last one.
void reportProblem(CityReport& report, const char* path, const std::string& problem) {
    if (problem == report.reportedProblem) {
        return;
    }
    report.reportedProblem = problem;
    if (!problem.empty()) {
        std::fprintf(stderr, "Fichier %s illisible : %s\n", path, problem.c_str());
    }
}

}  // namespace

int32_t feedInteger(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

void readCityReport(CityReport& report, TTF_Font* panelFont, const char* path,
                    const std::string& keyPath) {
    clearReport(report);  // the previous gate image goes with it

    const FileContents file = readWholeFile(path);
    if (!file.present || !file.problem.empty()) {
        showNoFeed(report);
        reportProblem(report, path, file.problem);
        return;
    }
    const ParsedFeed parsed = parseFeed(file.bytes, path);
    if (!parsed.document) {
        showNoFeed(report);
        reportProblem(report, path, parsed.problem);
        return;
    }
    reportProblem(report, path, "");

    const XPathContextPtr feed = newXPathContext(parsed.document.get());
    const XmlStringPtr code = firstNodeAttribute(feed.get(), "/hordes/error", "code");
    if (code) {
        report.status = ReportStatus::FeedError;
        report.messageLines[0] = feedErrorMessage(asText(code), keyPath);
        report.messageLines[1] = "Cliquez ici pour actualiser les données...";
        return;
    }
    readTownData(report, feed.get(), panelFont);
}

FeedCheck checkFeedDocument(const std::string& bytes) {
    FeedCheck check;
    const ParsedFeed parsed = parseFeed(bytes, nullptr);
    if (!parsed.document) {
        return check;
    }
    const XPathContextPtr feed = newXPathContext(parsed.document.get());
    const XmlStringPtr code = firstNodeAttribute(feed.get(), "/hordes/error", "code");
    if (code) {
        check.content = FeedContent::Error;
        check.errorCode = asText(code);
    } else {
        check.content = FeedContent::Town;
    }
    return check;
}

FeedCheck checkFeedFile(const char* path) {
    const FileContents file = readWholeFile(path);
    if (!file.present || !file.problem.empty()) {
        return FeedCheck{};
    }
    return checkFeedDocument(file.bytes);
}

std::string feedErrorMessage(const std::string& code, const std::string& keyPath) {
    // The codes real feeds carry; the attack's comes every night, just when players look.
    if (code == "not_in_game") {
        return "Impossible d'afficher les données car vous n'êtes pas en ville.";
    }
    if (code == "horde_attacking") {
        return "La horde attaque : les données reviendront après 00:40.";
    }
    if (code == "invalid_keys" || code == "user_not_found") {
        return "Clé refusée par le serveur : vérifiez " + keyPath + ".";
    }
    if (code == "version_check" || code == "xml_not_found") {
        return "Le serveur ne fournit pas les données pour l'instant.";
    }
    return "Erreur dans la récupération des données : " + code + ".";
}
