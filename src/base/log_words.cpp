/*
 * Turns each log event and its details into the one French sentence said for it on standard error.
 * Paths are set inside guillemets by quoted, and a no-break space comes before the semicolons that
 * join clauses. Two helpers hold the wording shared by the player-folder failures and by the
 * unusable lock. Each event reads only the detail fields it names; the others are ignored.
 */
#include "base/log_words.h"

namespace {

// Inside « », U+00A0 on both sides, as everywhere the clock speaks French.
std::string quoted(const std::string& text) {
    // A path data/x comes out as «, a no-break space, data/x, a no-break space, then ».
    return "«\u00a0" + text + "\u00a0»";
}

// Used before each semicolon that joins two clauses; the colons in these lines keep a plain space.
const char* const kNbsp = "\u00a0";

// The three player-folder failures share this sentence: the folder, the cause naming the part in
// the way, the step the player should take, then what is lost until they relaunch.
std::string playerFolderLine(const LogDetails& details, const std::string& cause, const std::string& step) {
    return "Impossible de créer le dossier de vos fichiers " + quoted(details.path) + " : " + cause + kNbsp + "; " +
           step +
           " (ou donnez un autre dossier par XDG_DATA_HOME), puis relancez l'horloge. D'ici là, votre clé, "
           "votre ville et vos options ne sont pas gardées";
}

// The bad-lock events differ only in the words saying what the lock path is; the advice to delete
// it and relaunch stays the same.
std::string lockLine(const LogDetails& details, const std::string& what) {
    return "Le verrou " + quoted(details.path) + " " + what + " : supprimez-le, puis relancez Gloamwatch.";
}

}  // namespace

std::string logWords(LogEvent event, const LogDetails& details) {
    switch (event) {
    case LogEvent::RuntimeFilesMissing:
        return std::string("Impossible de trouver les images, polices et sons (img/, polices/, sons/) de Gloamwatch") +
               kNbsp + "; cherchés dans : " + details.reason;
    case LogEvent::RuntimeFolderUnenterable:
        return "Impossible d'entrer dans le dossier " + quoted(details.path) + " : " + details.reason;
    case LogEvent::VideoModeFailed:
        return "Impossible de charger le mode vidéo : " + details.reason;
    case LogEvent::TextEngineFailed:
        return "Erreur d'initialisation de TTF_Init : " + details.reason;
    case LogEvent::ImageUnloadable:
        return "Impossible de charger l'image \"" + details.path + "\" : " + details.reason;
    case LogEvent::FontUnloadable:
        return "Impossible de charger la police \"" + details.path + "\" : " + details.reason;
    case LogEvent::SoundUnreadable:
        return "Impossible de lire le son \"" + details.path + "\"";
    case LogEvent::SecondClock:
        return "Gloamwatch tourne déjà sur le dossier " + quoted(details.path) + " : cette horloge-ci s'arrête.";
    case LogEvent::LockIsFolder:
        return lockLine(details, "est un dossier");
    case LogEvent::LockIsLink:
        return lockLine(details, "est un lien symbolique");
    case LogEvent::LockIsFifo:
        return lockLine(details, "est un tube nommé");
    case LogEvent::LockNotAFile:
        return lockLine(details, "n'est pas un fichier");
    case LogEvent::NoPlayerFolder:
        return "Impossible de trouver le dossier de vos fichiers : ni XDG_DATA_HOME ni HOME ne donnent de chemin absolu";
    case LogEvent::PlayerFolderPartIsFile:
        // The part is quoted as well as the folder, so the file standing in the way is named apart
        // from the folder it blocks.
        return playerFolderLine(details, quoted(details.part) + " est un fichier, pas un dossier",
                                "déplacez ou renommez ce fichier");
    case LogEvent::PlayerFolderPartLocked:
        // Locked and NotMade share the cause wording and differ only in the advice: make the
        // parent folder writable, or free space and check the disk.
        return playerFolderLine(details, quoted(details.part) + " ne peut être créé (" + details.reason + ")",
                                "rendez le dossier qui le contient modifiable");
    case LogEvent::PlayerFolderPartNotMade:
        return playerFolderLine(details, quoted(details.part) + " ne peut être créé (" + details.reason + ")",
                                "libérez de la place ou vérifiez le disque");
    case LogEvent::AudioUnavailable:
        return "Impossible d'ouvrir la sortie audio : " + details.reason + kNbsp +
               "; l'horloge continue sans son et réessaie à chaque alerte, vérifiez le son de votre bureau";
    case LogEvent::FrameNotDrawn:
        return "Erreur de blit : " + details.reason;
    case LogEvent::WindowKept:
        // The part is the refused width and the path the kept one: refusing 640 while keeping 320
        // gives « Fenêtre de 640 px … largeur de 320 px ».
        return "Fenêtre de " + details.part + " px impossible à ouvrir : " + details.reason + kNbsp +
               "; l'horloge garde sa largeur de " + details.path + " px";
    case LogEvent::WindowLost:
        return "Impossible de refaire la fenêtre : " + details.reason + kNbsp + "; l'horloge s'arrête.";
    case LogEvent::SettingsIgnored:
        return "Réglages ignorés, options remises à leurs valeurs de départ : " + quoted(details.path) + ", " +
               details.reason;
    case LogEvent::SettingsPassedOver:
        return "Réglages : " + quoted(details.path) + ", passé outre : " + details.reason;
    case LogEvent::SettingsNotSaved:
        return "Options non enregistrées : impossible d'écrire " + quoted(details.path);
    case LogEvent::FeedUnreadable:
        return "Fichier " + details.path + " illisible : " + details.reason;
    case LogEvent::RequestLogNotWritten:
        return "Impossible d'écrire les demandes de la dernière heure dans " + quoted(details.path);
    case LogEvent::FeedHelperMissing:
        return "Programme " + details.path +
               " introuvable à côté de l'horloge : actualisation et lecture du flux impossibles";
    case LogEvent::WaitDivisorIgnored:
        // The part holds the knob's name and the reason its raw value, so the line reads
        // NAME=value followed by the expected range.
        return details.part + "=" + details.reason + " ignoré : un nombre entier de 2 à 100 est attendu.";
    case LogEvent::NoticesUnavailable:
        return "Notifications du bureau indisponibles : " + details.reason;
    case LogEvent::NoticesRefused:
        return "Notifications du bureau refusées par le service du bureau : " + details.reason + kNbsp +
               "; vérifiez ses réglages, ou éteignez la lampe " + quoted("Notifications du bureau");
    }
    // Reached only for a value outside the listed events; passed to logOnce, this empty line says
    // nothing and forgets its key.
    return "";
}
