/*
 * Supplies the fixed French texts shown by the about and history windows, each built anew when its
 * function is called. The release notes start as nested lists and are joined with carriage
 * returns, which HistoryWindow::showNotes turns into line feeds. The donation page is one HTML
 * string that InfoController writes to a file encoded as UTF-8. No state is kept, so the functions
 * can be called in any order.
 */
#include "info/InfoTexts.h"

#include <QStringList>

namespace InfoTexts {

// The same number heads the last release in releaseNotes. Neither is derived from the other, so a
// new release has to change both.
QString version()
{
    return QStringLiteral("1.05-B");
}

QString releaseNotes()
{
    // Each inner list is one release: its heading first, then one string per change. The order
    // here is the order shown, oldest first, so a new release goes at the end.
    const QList<QStringList> releases = {
        {QStringLiteral("Version 1.00-A du 21 juillet 2013:"),
         QStringLiteral("-Toutes les options sont opérationnelles")},
        {QStringLiteral("Version 1.03-A du 23 juillet 2013"), QStringLiteral("-Correctif sur la fiche impression"),
         QStringLiteral("-Modification des paramètres de démarrage")},
        {QStringLiteral("Version 1.03-C du 30 juillet 2013"),
         QStringLiteral("-correctif de divers bugs pour une meilleure compatibilité MacOs X"),
         QStringLiteral("-Ajout de la fenêtre historique")},
        {QStringLiteral("Version 1.04-D du 30 mars 2014"), QStringLiteral("- correctif de bugs"),
         QStringLiteral("-modification de l'interface"), QStringLiteral("-Fusion de l'interface Mac et PC")},
        {QStringLiteral("Version 1.04-E du 5 octobre 2014"),
         QStringLiteral("- correctif de bugs, chargement de l'image de couverture"),
         QStringLiteral("- correctif de bugs, suppression du plusieurs livres à la suite"),
         QStringLiteral("- correctif de bugs,autre")},
        {QStringLiteral("Version 1.05-A du 23 octobre 2014"),
         QStringLiteral("- Mise à jour de la base en version 2.00"), QStringLiteral("-Ajout de la gestion des prêts"),
         QStringLiteral("-Correctifs de bugs mineurs")},
        {QStringLiteral("Version 1.05-B du 31 janvier 2015"),
         QStringLiteral("-Correction de la liste des mises à jour"),
         QStringLiteral("-Correction du bug de classement, si vous changer la catégorie d un livre, Ovidal recalcul "
                        "désormais correctement sa référence."),
         QStringLiteral("- Correction de petit pb d'affichage sous windows"),
         QStringLiteral("- Gestion de plus de standard d'image")},
    };
    // The lines of a release are joined first, then the releases. Two releases {"V1", "-a"} and
    // {"V2", "-b"} give "V1\r-a\r----\rV2\r-b", with no separator before the first or after the
    // last.
    QStringList entries;
    for (const QStringList& lines : releases)
        entries << lines.join(QLatin1Char('\r'));
    return entries.join(QStringLiteral("\r----\r"));
}

QString donationPage()
{
    // Shared by the form's action and both image sources, so the three addresses change together.
    // It has no final slash because each path added to it starts with one.
    const QString payments = QStringLiteral("https://payments.example.org");
    // Attribute values are enclosed in apostrophes, so a text placed inside one, such as the alt
    // text, must not contain an apostrophe itself.
    return QString() +
           QStringLiteral("<Center>Ovidal Tesk est développé par une association à but non lucratif.</Center></BR>") +
           QStringLiteral("<Center>CE LOGICIEL VOUS PLAIT?</Center></BR>") +
           QStringLiteral("<Center>SOUTENEZ SON DEVELOPPEMENT EN FAISANT UN DON!</Center></BR>") +
           QStringLiteral("<Center>MERCI</Center></BR>") + QStringLiteral("</BR><center>") +
           QStringLiteral("<form action='") + payments + QStringLiteral("/donate' method='post' target='_top'>") +
           QStringLiteral("<input type='hidden' name='cmd' value='_s-xclick'>") +
           QStringLiteral("<input type='hidden' name='hosted_button_id' value='EXEMPLE-DON-0001'>") +
           QStringLiteral("<input type='image' src='") + payments +
           QStringLiteral("/images/faire-un-don.gif' border='0' name='submit' "
                          "alt='Le paiement en ligne recommandé, simple et sécurisé'>") +
           QStringLiteral("<img alt='' border='0' src='") + payments +
           QStringLiteral("/images/pixel.gif' width='1' height='1'>") + QStringLiteral("</form>") +
           QStringLiteral("</center>");
}

QString webAddress()
{
    return QStringLiteral("https://www.example.org");
}

// Four entries, as many as AboutWindow::creditLines has labels.
QStringList creditLines()
{
    return {QStringLiteral("Programmation principale"), QStringLiteral("Conception graphique"),
            QStringLiteral("Programmation secondaire"), QStringLiteral("Tous droits réservés")};
}

} // namespace InfoTexts
