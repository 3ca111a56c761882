/*
 * Turns the arguments after the program's name into one action, and builds the French texts
 * printed for help, version and misuse. parseCommandLine looks only at the first argument, so any
 * later ones are ignored. misuseText picks its wording from the argument parseCommandLine kept in
 * unknownArgument. usageText splices in the installed runtime folder and the default feed address.
 */
#include "app/command_line.h"

#include "city/feed_files.h"

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    // With no argument, the default action Run is returned and unknownArgument stays empty.
    if (arguments.empty()) {
        return result;
    }
    // Only the first argument decides: "--help extra" gives Help, while "extra --help" gives
    // Misuse with "extra" kept.
    const std::string& first = arguments.front();
    if (first == "--help" || first == "-h") {
        result.action = CommandAction::Help;
    } else if (first == "--version" || first == "-V") {
        result.action = CommandAction::Version;
    } else {
        result.action = CommandAction::Misuse;
        result.unknownArgument = first;
    }
    return result;
}

std::string usageText(const std::string& installedRuntimeFolder) {
    // The adjacent literals join into one array before the first +, so adding
    // installedRuntimeFolder makes the rest of the expression std::string concatenation.
    return "Utilisation : gloamwatch [OPTION]\n"
           "Horloge de bureau pour les joueurs de Hordes : compte à rebours jusqu'à votre prochaine\n"
           "fouille, jusqu'à l'attaque zombie de minuit et jusqu'à la nuit ou au jour, et sonne aux\n"
           "heures à retenir. Sans option, ouvre la fenêtre de l'horloge.\n"
           "\n"
           "  -h, --help       affiche cette aide et quitte\n"
           "  -V, --version    affiche la version et quitte\n"
           "\n"
           "Images, polices et sons (img/, polices/, sons/) : dans le dossier courant s'il les a\n"
           "tous les trois, sinon dans ../share/gloamwatch à côté du programme, sinon dans\n"
           "" + installedRuntimeFolder + ".\n"
           "Vos fichiers : dans data/ si le dossier courant a aussi img/, polices/ et sons/, sinon\n"
           "dans $XDG_DATA_HOME/gloamwatch (par défaut ~/.local/share/gloamwatch). La page des\n"
           "réglages (la flèche du bas) écrit les quatre premiers :\n"
           "  apikey_fr.txt     votre « ID externe pour les apps » (MyHordes : Âme > Réglages >\n"
           "                    Applications externes), seul sur la première ligne\n"
           "  appkey.txt        une clé d'application (facultative), envoyée au serveur MyHordes\n"
           "  pseudo.txt        votre pseudo (facultatif) : dit si vous êtes dehors quand le\n"
           "                    serveur ne le dit pas (sans clé d'application)\n"
           "  feed_address.txt  le serveur (facultatif) : " + std::string(kDefaultFeedBaseAddress) + " sans ce fichier ;\n"
           "                    un autre serveur MyHordes par son adresse (https://myhordes.de),\n"
           "                    un serveur de l'ancien format par une adresse finie par /xml\n"
           "                    (https://www.hordes.fr/xml)\n"
           "  city_fr.xml       la dernière copie des données de votre ville\n"
           "  settings.txt      vos réglages\n"
           "Les heures du jeu (alertes, attaque, nuit) sont celles de Paris, où que vous soyez.\n"
           "Gloamwatch n'est pas un programme officiel de MyHordes.\n";
}

std::string versionText(const std::string& version) {
    return "gloamwatch " + version + "\n";
}

std::string misuseText(const CommandLine& commandLine) {
    const std::string& argument = commandLine.unknownArgument;
    // A leading '-' makes it an unknown option ("-x" or "--foo"); anything else, including an
    // empty argument, is an unexpected argument.
    if (!argument.empty() && argument.front() == '-') {
        return "gloamwatch : option inconnue «\u00a0" + argument + "\u00a0»\n";
    }
    return "gloamwatch : argument inattendu «\u00a0" + argument + "\u00a0»\n";
}
